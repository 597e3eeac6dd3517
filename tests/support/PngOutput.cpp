/*
 * Saves test pictures as PNG files into the folder an environment variable names, and does nothing
 * when it is unset or empty.
 */
#include "support/PngOutput.h"

#include "platform/PngWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

std::string TestPictureFolder() {
    const char* folder = std::getenv("SCOPELINE_TEST_PNG_DIR");
    if (folder == nullptr || *folder == '\0') {
        return {};
    }
    std::error_code error;
    // The error_code overload reports failure instead of throwing, and a folder that already
    // exists is no error.
    std::filesystem::create_directories(folder, error);
    EXPECT_FALSE(error) << folder << ": " << error.message();
    return folder;
}

void SaveTestPicture(const gdi::Bitmap& bitmap, const std::string& name) {
    const std::string folder = TestPictureFolder();
    if (folder.empty()) {
        return;
    }
    const std::string path = folder + "/" + name + ".png";
    const gdi::PngResult result = gdi::WritePng(bitmap, path);
    EXPECT_TRUE(result.ok) << result.error;
}

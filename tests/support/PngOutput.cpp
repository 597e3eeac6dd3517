#include "support/PngOutput.h"

#include "platform/PngWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>

void SaveTestPicture(const gdi::Bitmap& bitmap, const std::string& name) {
    const char* folder = std::getenv("SCOPELINE_TEST_PNG_DIR");
    if (folder == nullptr || *folder == '\0') {
        return;
    }
    const std::string path = std::string(folder) + "/" + name + ".png";
    const gdi::PngResult result = gdi::WritePng(bitmap, path);
    EXPECT_TRUE(result.ok) << result.error;
}

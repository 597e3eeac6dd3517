#include "platform/PngWriter.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <png.h>

#include <cstring>
#include <vector>

namespace {

// Reads a PNG back as 8-bit RGB with libpng; false when it cannot be read.
bool ReadRgb(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgb) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        return false;
    }
    image.format = PNG_FORMAT_RGB;
    rgb.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return false;
    }
    width = int(image.width);
    height = int(image.height);
    return true;
}

} // namespace

TEST(PngWriter, PicturesRoundTripExactly) {
    gdi::Bitmap bitmap(37, 23); // odd sizes catch row-stride mistakes
    for (int y = 0; y < bitmap.Height(); ++y) {
        for (int x = 0; x < bitmap.Width(); ++x) {
            bitmap.SetPixel(x, y, gdi::Rgb(uint8_t(x * 7), uint8_t(y * 11), uint8_t((x * y) & 0xFF)));
        }
    }
    TempDir dir;
    const std::string path = dir.File("round.png");
    const gdi::PngResult result = gdi::WritePng(bitmap, path);
    ASSERT_TRUE(result) << result.error;
    EXPECT_TRUE(result.error.empty());

    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(ReadRgb(path, width, height, rgb));
    ASSERT_EQ(width, 37);
    ASSERT_EQ(height, 23);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
            ASSERT_EQ(gdi::Rgb(p[0], p[1], p[2]), bitmap.GetPixel(x, y)) << x << ", " << y;
        }
    }
}

TEST(PngWriter, FailuresAreReportedNotThrown) {
    TempDir dir;
    const gdi::PngResult empty = gdi::WritePng(gdi::Bitmap(), dir.File("empty.png"));
    EXPECT_FALSE(empty);
    EXPECT_FALSE(empty.error.empty());

    const gdi::PngResult missingFolder = gdi::WritePng(gdi::Bitmap(4, 4), dir.File("no/such/folder/x.png"));
    EXPECT_FALSE(missingFolder);
    EXPECT_NE(missingFolder.error.find("no/such/folder/x.png"), std::string::npos) << missingFolder.error;
}

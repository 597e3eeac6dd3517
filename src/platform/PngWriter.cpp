#include "platform/PngWriter.h"

#include <png.h>

#include <cstring>
#include <vector>

namespace gdi {

PngResult WritePng(const Bitmap& bitmap, const std::string& path) {
    PngResult result;
    if (bitmap.IsEmpty()) {
        result.error = "the picture is empty";
        return result;
    }
    // The simplified libpng interface reports errors in the image record instead of jumping out of C++.
    std::vector<uint8_t> rgb(size_t(bitmap.Width()) * size_t(bitmap.Height()) * 3);
    size_t o = 0;
    for (int32_t y = 0; y < bitmap.Height(); ++y) {
        const uint32_t* row = bitmap.Row(y);
        for (int32_t x = 0; x < bitmap.Width(); ++x) {
            rgb[o++] = uint8_t(row[x] >> 16);
            rgb[o++] = uint8_t(row[x] >> 8);
            rgb[o++] = uint8_t(row[x]);
        }
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(bitmap.Width());
    image.height = png_uint_32(bitmap.Height());
    image.format = PNG_FORMAT_RGB;
    if (png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), png_int_32(bitmap.Width()) * 3,
                                nullptr) == 0) {
        result.error = image.message[0] != '\0' ? std::string(image.message) : std::string("unknown error");
        result.error = "cannot write " + path + ": " + result.error;
        png_image_free(&image);
        return result;
    }
    png_image_free(&image);
    result.ok = true;
    return result;
}

} // namespace gdi

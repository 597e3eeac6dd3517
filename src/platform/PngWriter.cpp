#include "platform/PngWriter.h"

#include <png.h>

#include <cstring>
#include <utility>

namespace gdi {

PngResult EncodePng(const Bitmap& bitmap, std::vector<uint8_t>& png) {
    PngResult result;
    png.clear();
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
    // Room for the largest file the encoder can make of this picture, so one pass fills it.
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
    png.resize(size_t(size));
    if (png_image_write_to_memory(&image, png.data(), &size, 0, rgb.data(), png_int_32(bitmap.Width()) * 3,
                                  nullptr) == 0) {
        result.error = image.message[0] != '\0' ? std::string(image.message) : std::string("unknown error");
        png_image_free(&image);
        png.clear();
        return result;
    }
    png_image_free(&image);
    png.resize(size_t(size));
    result.ok = true;
    return result;
}

PngResult WritePng(const Bitmap& bitmap, const std::string& path, ExistingFile existing) {
    std::vector<uint8_t> png;
    PngResult result = EncodePng(bitmap, png);
    if (!result) {
        result.error = "cannot write " + path + ": " + result.error;
        return result;
    }
    AtomicFileOptions options;
    options.existing = existing;
    AtomicFile file(std::move(options));
    if (!file.Open(path) || !file.Write(png.data(), png.size()) || !file.Commit()) {
        result.ok = false;
        result.error = "cannot write " + path + ": " + std::strerror(file.Error());
    }
    return result;
}

} // namespace gdi

#pragma once

#include "platform/Bitmap.h"

#include <string>

namespace gdi {

// The outcome of writing a picture: ok, or the reason it failed.
struct PngResult {
    bool ok = false;
    std::string error;

    explicit operator bool() const { return ok; }
};

// Writes the bitmap to `path` as an 8-bit RGB PNG (libpng), replacing the file. An empty bitmap, a path
// that cannot be written or a failure of the encoder is reported, never thrown.
PngResult WritePng(const Bitmap& bitmap, const std::string& path);

} // namespace gdi

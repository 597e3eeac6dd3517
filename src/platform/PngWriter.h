#pragma once

#include "platform/AtomicFile.h"
#include "platform/Bitmap.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gdi {

// The outcome of writing a picture: ok, or the reason it failed.
struct PngResult {
    bool ok = false;
    std::string error;

    explicit operator bool() const { return ok; }
};

// The bitmap as the bytes of an 8-bit RGB PNG file (libpng). An empty bitmap or a failure of the encoder is
// reported, never thrown.
PngResult EncodePng(const Bitmap& bitmap, std::vector<uint8_t>& png);

// Writes the bitmap to `path` as a PNG file through an AtomicFile: the picture appears whole or not at all.
// By default it replaces an existing file; `existing` Keep gives it a numbered name instead. On failure the
// error names the path and the system's or the encoder's reason ("cannot write PATH: REASON"); whatever
// `path` held stays.
PngResult WritePng(const Bitmap& bitmap, const std::string& path,
                   ExistingFile existing = ExistingFile::Replace);

} // namespace gdi

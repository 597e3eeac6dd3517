#pragma once

#include "platform/Bitmap.h"

#include <string>

// Writes the bitmap to `path` as a PNG file, replacing what `path` held, without ever leaving a half-written
// picture there: the picture is written to a temporary file in the same folder (unnamed where the system
// allows) that then takes the place of `path` in one rename. On failure `path` keeps what it held (or stays
// absent), nothing else is left, and `error` says why.
bool WritePictureFile(const gdi::Bitmap& bitmap, const std::string& path, std::string& error);

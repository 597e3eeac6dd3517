#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The instrument model name stored in a fixed-size header field: the bytes up to the first NUL, or the
// whole field when it holds none, decoded from Windows-1252 (the instruments' ANSI code page) to UTF-8.
std::string DecodeModelName(const uint8_t* field, size_t fieldSize);

// Windows-1252 text to UTF-8. Bytes the code page leaves unassigned keep their own code point.
std::string Windows1252ToUtf8(const uint8_t* text, size_t size);

#include "formats/ModelName.h"

#include "platform/Utf8.h"

#include <cstring>

namespace {

// Code points of the bytes 0x80 to 0x9F; the other bytes of Windows-1252 are their own code points.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

std::string Windows1252ToUtf8(const uint8_t* text, size_t size) {
    std::string out;
    out.reserve(size);
    for (size_t i = 0; i < size; ++i) {
        const uint8_t byte = text[i];
        AppendUtf8(out, byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : char32_t{byte});
    }
    return out;
}

std::string DecodeModelName(const uint8_t* field, size_t fieldSize) {
    // A field without a NUL ends with the field: the name never runs on into the bytes that follow it.
    const void* nul = std::memchr(field, 0, fieldSize);
    const size_t length =
        nul != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - field) : fieldSize;
    return Windows1252ToUtf8(field, length);
}

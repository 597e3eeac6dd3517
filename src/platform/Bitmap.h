#pragma once

#include "platform/Geometry.h"

#include <cstdint>
#include <vector>

namespace gdi {

// A colour as 0x00RRGGBB: red in bits 16-23, green in bits 8-15, blue in bits 0-7, the top byte zero.
// (Unlike the Windows COLORREF, red is the high byte, so a colour compares directly with the low 24 bits of
// an alpha-red-green-blue word and of a Bitmap pixel.)
using ColorRef = uint32_t;

constexpr ColorRef Rgb(uint8_t red, uint8_t green, uint8_t blue) {
    return (ColorRef(red) << 16) | (ColorRef(green) << 8) | ColorRef(blue);
}
// The colour of a 32-bit alpha-red-green-blue word (the alpha byte is dropped).
constexpr ColorRef ColorFromArgb(uint32_t argb) {
    return argb & 0x00FFFFFFu;
}
constexpr uint8_t RedOf(ColorRef c) {
    return uint8_t(c >> 16);
}
constexpr uint8_t GreenOf(ColorRef c) {
    return uint8_t(c >> 8);
}
constexpr uint8_t BlueOf(ColorRef c) {
    return uint8_t(c);
}

// What GetPixel returns for a pixel outside the bitmap (the platform's CLR_INVALID).
constexpr ColorRef kInvalidColor = 0xFFFFFFFFu;

// A picture of 32-bit pixels, rows top to bottom, each row left to right, no padding (stride = width).
// Every pixel word is 0xFFRRGGBB: the colour in the low 24 bits and an opaque alpha byte on top, the layout
// of QImage::Format_RGB32, so the Qt shell can show the pixels without converting them. A new bitmap is
// black. Sizes are limited (kMaxPixels); a bitmap asked for a size it cannot have is empty (0 x 0).
class Bitmap {
public:
    static constexpr int64_t kMaxPixels = int64_t(1) << 28;

    Bitmap() = default;
    Bitmap(int32_t width, int32_t height);

    // Makes the bitmap width x height and black; false (and an empty bitmap) for a size it cannot have:
    // zero or negative sides, or more than kMaxPixels pixels.
    bool Create(int32_t width, int32_t height);

    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    Size GetSize() const { return {m_width, m_height}; }
    Rect Bounds() const { return {0, 0, m_width, m_height}; }
    bool IsEmpty() const { return m_width <= 0 || m_height <= 0; }

    // The colour at (x, y), kInvalidColor outside the bitmap.
    ColorRef GetPixel(int32_t x, int32_t y) const;
    // Sets (x, y) to the colour; nothing outside the bitmap.
    void SetPixel(int32_t x, int32_t y, ColorRef color);
    // Paints every pixel with the colour.
    void Fill(ColorRef color);

    // Raw pixel words (0xFFRRGGBB), Width() x Height() of them.
    uint32_t* Data() { return m_pixels.data(); }
    const uint32_t* Data() const { return m_pixels.data(); }
    uint32_t* Row(int32_t y) { return m_pixels.data() + size_t(y) * size_t(m_width); }
    const uint32_t* Row(int32_t y) const { return m_pixels.data() + size_t(y) * size_t(m_width); }

    // The pixel word of a colour.
    static constexpr uint32_t PixelOf(ColorRef color) { return 0xFF000000u | (color & 0x00FFFFFFu); }

private:
    int32_t m_width = 0;
    int32_t m_height = 0;
    std::vector<uint32_t> m_pixels;
};

} // namespace gdi

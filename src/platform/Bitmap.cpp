/*
 * Sizes the bitmap and reads and writes single pixels. Create empties it before checking the size,
 * so a refused size leaves it 0 x 0. Accesses outside the bounds change nothing or return
 * kInvalidColor.
 */
#include "platform/Bitmap.h"

#include <algorithm>

namespace gdi {

Bitmap::Bitmap(int32_t width, int32_t height) {
    Create(width, height);
}

bool Bitmap::Create(int32_t width, int32_t height) {
    m_width = 0;
    m_height = 0;
    m_pixels.clear();
    // The product is taken in 64 bits: 65536 x 65536 is 2^32, which would overflow int32, and here
    // it is correctly refused as above 2^28.
    if (width <= 0 || height <= 0 || int64_t(width) * int64_t(height) > kMaxPixels) {
        m_pixels.shrink_to_fit();
        return false;
    }
    m_pixels.assign(size_t(width) * size_t(height), PixelOf(Rgb(0, 0, 0)));
    m_width = width;
    m_height = height;
    return true;
}

ColorRef Bitmap::GetPixel(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
        return kInvalidColor;
    }
    return Row(y)[x] & 0x00FFFFFFu;
}

void Bitmap::SetPixel(int32_t x, int32_t y, ColorRef color) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
        return;
    }
    Row(y)[x] = PixelOf(color);
}

void Bitmap::Fill(ColorRef color) {
    std::fill(m_pixels.begin(), m_pixels.end(), PixelOf(color));
}

} // namespace gdi

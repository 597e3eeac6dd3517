#include "render/KQMWFRender.h"

#include "platform/DC.h"
#include "render/PixelMath.h"

#include <cstring>

int64_t DecodeRunLength(const uint8_t* input, size_t inputLength, uint8_t* output, size_t capacity,
                        size_t valueSize, size_t countSize) {
    if (valueSize == 0 || countSize == 0 || countSize > inputLength || valueSize > inputLength - countSize) {
        return -1; // also keeps valueSize + countSize from wrapping round
    }
    const size_t recordSize = valueSize + countSize;
    if (input == nullptr || output == nullptr || capacity == 0 || inputLength % recordSize != 0) {
        return -1;
    }
    size_t total = 0;
    for (size_t record = 0; record < inputLength; record += recordSize) {
        const uint8_t* value = input + record;
        const size_t count = input[record + valueSize];
        const size_t bytes = count * valueSize;
        if (bytes > capacity - total) {
            return -2;
        }
        for (size_t k = 0; k < count; ++k) {
            std::memcpy(output + total, value, valueSize);
            total += valueSize;
        }
    }
    return static_cast<int64_t>(total);
}

void KQMWFRender::SetLayout(int32_t columns, int32_t rows, const gdi::Rect& rect, int32_t bankCount) {
    m_columns = columns;
    m_rows = rows;
    m_rect = rect;
    m_bankCount = bankCount;
    m_cellWidth = columns > 0 ? double(rect.right - rect.left) / columns : 0.0;
    m_cellHeight = rows > 0 ? double(rect.bottom - rect.top) / rows : 0.0;
}

bool KQMWFRender::LoadPalette(bool twoByteFormat, const uint8_t* data, size_t length) {
    m_paletteFormat = twoByteFormat ? 1 : 0;
    const size_t colourSize = twoByteFormat ? 2 : 3;
    if (data == nullptr || m_bankCount <= 0 ||
        length != size_t(m_bankCount) * size_t(m_entriesPerBank) * colourSize) {
        return false;
    }
    // The renderer keeps four banks; a palette that claims more has the right length but only its first
    // four banks are used.
    const int32_t banks = m_bankCount < kBanks ? m_bankCount : kBanks;
    const uint8_t* p = data;
    for (int32_t b = 0; b < banks; ++b) {
        for (Rgb8& colour : m_banks[size_t(b)]) {
            if (twoByteFormat) {
                const uint32_t v = uint32_t(p[0]) | (uint32_t(p[1]) << 8);
                colour.red = uint8_t((v >> 11) * 8);
                colour.green = uint8_t(((v >> 5) * 4) % 256);
                colour.blue = uint8_t((v * 8) % 256);
            } else {
                // Stored blue, green, red.
                colour.red = p[2];
                colour.green = p[1];
                colour.blue = p[0];
            }
            p += colourSize;
        }
    }
    return true;
}

std::optional<gdi::ColorRef> KQMWFRender::ColourOf(uint8_t code) const {
    const int32_t entry = code & 0x3F;
    const int32_t bank = code >> 6;
    if (entry == 0 || bank >= kBanks || entry >= kEntriesPerBank) {
        return std::nullopt;
    }
    const Rgb8& c = m_banks[size_t(bank)][size_t(entry)];
    return gdi::Rgb(c.red, c.green, c.blue);
}

void KQMWFRender::Paint(const uint8_t* pixels, size_t length, gdi::DC* context, int32_t skipRows) const {
    if (pixels == nullptr || context == nullptr || length == 0 || skipRows < 0 || m_columns <= 0 ||
        m_rows <= 0 || m_rect.IsEmpty()) {
        return;
    }
    const auto xAt = [this](int64_t column) { return tb::TruncToInt32(column * m_cellWidth + m_rect.left); };
    const auto yAt = [this](int64_t row) { return tb::TruncToInt32(row * m_cellHeight + m_rect.top); };
    const size_t columns = size_t(m_columns);
    const size_t start = size_t(skipRows) * columns;
    // FillSolidRect leaves its colour as the background colour; painting pixels must not change it.
    struct KeepBkColor {
        gdi::DC& dc;
        gdi::ColorRef colour;
        ~KeepBkColor() { dc.SetBkColor(colour); }
    } keep{*context, context->GetBkColor()};

    for (int32_t i = 0; i < m_rows; ++i) {
        const size_t rowStart = start + size_t(i) * columns;
        if (rowStart >= length) {
            return;
        }
        const size_t available = length - rowStart < columns ? length - rowStart : columns;
        const int32_t top = yAt(i);
        const int32_t bottom = yAt(int64_t(i) + 1);
        if (bottom <= top) {
            continue;
        }
        const uint8_t* row = pixels + rowStart;
        // Neighbouring cells of one colour are painted as one rectangle: the cells share their edges, so
        // the union covers exactly the pixels of the cells.
        size_t j = 0;
        while (j < available) {
            const std::optional<gdi::ColorRef> colour = ColourOf(row[j]);
            size_t end = j + 1;
            while (end < available && (row[end] == row[j] || ColourOf(row[end]) == colour)) {
                ++end;
            }
            if (colour) {
                const int32_t left = xAt(int64_t(j));
                const int32_t right = xAt(int64_t(end));
                if (right > left) {
                    context->FillSolidRect(gdi::Rect{left, top, right, bottom}, *colour);
                }
            }
            j = end;
        }
    }
}

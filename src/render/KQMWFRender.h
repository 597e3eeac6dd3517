#pragma once

#include "platform/Bitmap.h"
#include "platform/Geometry.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace gdi {
class DC;
}

// Expands run-length coded records of `valueSize` value bytes followed by a one-byte repeat count (the
// record being valueSize + countSize bytes long) into `output`. Returns the number of bytes written; −1 for
// a missing buffer, a zero capacity, or an input that is not a whole, non-zero number of records; −2 when
// the output would overflow its capacity (what fits before the overflowing record stays written).
int64_t DecodeRunLength(const uint8_t* input, size_t inputLength, uint8_t* output, size_t capacity,
                        size_t valueSize, size_t countSize);

// Paints an instrument's own screen picture: a block of 8-bit pixel codes, each choosing a colour from one
// of four banks of 64, every source pixel stretched to a cell of the paint rectangle.
//
// A pixel code's bits 0-5 select the entry (entry 0 is not painted), bits 6-7 the bank.
class KQMWFRender {
public:
    static constexpr int32_t kBanks = 4;
    static constexpr int32_t kEntriesPerBank = 64;

    // One palette colour.
    struct Rgb8 {
        uint8_t red = 0;
        uint8_t green = 0;
        uint8_t blue = 0;
    };
    using Bank = std::array<Rgb8, kEntriesPerBank>;

    KQMWFRender() = default;
    virtual ~KQMWFRender() = default;
    KQMWFRender(const KQMWFRender&) = default;
    KQMWFRender& operator=(const KQMWFRender&) = default;

    // The source picture's size, the rectangle it is painted into and how many banks the palette holds.
    void SetLayout(int32_t columns, int32_t rows, const gdi::Rect& rect, int32_t bankCount);
    // Loads a palette of bankCount × 64 colours, 3 bytes (blue, green, red) or 2 bytes (little-endian
    // 5-6-5) each. The length must match the bank count exactly, or nothing changes and false is returned.
    // Banks beyond the fourth are checked for length but not kept; banks the palette does not hold keep
    // their colours.
    bool LoadPalette(bool twoByteFormat, const uint8_t* data, size_t length);
    // The colour of a pixel code; none for entry 0.
    std::optional<gdi::ColorRef> ColourOf(uint8_t code) const;
    // Paints rows × columns codes starting at row `skipRows` of the picture into the paint rectangle. Only
    // codes inside `length` are read: a short picture paints what it holds.
    void Paint(const uint8_t* pixels, size_t length, gdi::DC* context, int32_t skipRows) const;

    // The colours of bank 0 … 3.
    const Bank& BankAt(int32_t bank) const { return m_banks[size_t(bank) % kBanks]; }
    int32_t BankCount() const { return m_bankCount; }
    int32_t PaletteFormat() const { return m_paletteFormat; }
    double CellWidth() const { return m_cellWidth; }
    double CellHeight() const { return m_cellHeight; }
    const gdi::Rect& PaintRect() const { return m_rect; }

private:
    int32_t m_bankCount = kBanks;
    int32_t m_entriesPerBank = kEntriesPerBank;
    std::array<Bank, kBanks> m_banks{};
    gdi::Rect m_rect;
    int32_t m_columns = 0;
    int32_t m_rows = 0;
    double m_cellWidth = 0.0;  // pixels per source column
    double m_cellHeight = 0.0; // pixels per source row
    int32_t m_paletteFormat = 0;
};

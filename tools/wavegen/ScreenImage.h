#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wavegen {

// Screen pictures as the instruments store them: one byte per pixel, 700 pixels per row, the bits 0-5
// select a colour entry (0 is not lit) and the bits 6-7 one of four colour banks.
constexpr int kScreenColumns = 700;
constexpr int kScreenRows = 200;    // displayed rows
constexpr int kScreenSkipRows = 28; // rows above the display in the pictures of most models

// One trace on a screen picture: codes in display codes (28 at the bottom row to 227 at the top row, 25
// per division), spread over the 700 columns; consecutive columns are joined by vertical runs.
struct ScreenTrace {
    std::vector<int16_t> codes;
    uint8_t bank = 0;  // 0..3, the channel in the export's reading
    uint8_t entry = 1; // 1..63
};

// A picture of skipRows + 200 rows of 700 pixels. The skipped rows hold a bar of bank 0, entry 2 so a
// reader that forgets to skip them sees it; `grid` dots the graticule (every 50 columns and 25 rows) in
// bank 0, entry 3.
std::string RenderScreenImage(const std::vector<ScreenTrace>& traces, int skipRows, bool grid);

// Run-length codes pixels as records of four pixel bytes and a repeat count (1..255). A length that is not a
// multiple of four is padded with zero pixels.
std::string RunLengthEncode(const std::string& pixels);

// A colour table of `groups` banks of 64 colours: three bytes (blue, green, red) per colour, or, when
// twoByte, 16-bit little-endian 5-6-5 colours. Bank 0 is yellow, 1 cyan, 2 magenta, 3 green, brighter
// with the entry.
std::string MakePalette(int groups, bool twoByte);

} // namespace wavegen

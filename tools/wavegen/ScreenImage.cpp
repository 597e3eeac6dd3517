/*
 * Draws oscilloscope screen pictures at one byte per pixel, packs them into four-pixel run records
 * and builds the colour tables those bytes index. RenderScreenImage fills the skipped rows, dots
 * the graticule and then draws the traces in order, so later traces overwrite the grid and earlier
 * traces. Each pixel byte packs a bank in bits 6-7 and an entry in bits 0-5, matching the bank and
 * entry layout MakePalette writes, and RunLengthEncode takes the rendered bytes as they are.
 */
#include "wavegen/ScreenImage.h"

#include <algorithm>
#include <cstddef>

namespace wavegen {

namespace {

// Keeps a colour component within a byte; MakePalette's levels run only from 64 to 253, so they
// pass through unchanged.
uint8_t Clamp8(int value) {
    return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

} // namespace

std::string RenderScreenImage(const std::vector<ScreenTrace>& traces, int skipRows, bool grid) {
    skipRows = std::max(skipRows, 0);
    std::string pixels(static_cast<size_t>(skipRows + kScreenRows) * kScreenColumns, '\0');
    // A negative skipRows counts as none; the skipped rows come before display row 0, so at()
    // shifts every display row down by them.
    std::fill(pixels.begin(), pixels.begin() + static_cast<ptrdiff_t>(skipRows) * kScreenColumns, '\x02');
    auto at = [&](int column, int row) -> char& {
        return pixels[static_cast<size_t>(skipRows + row) * kScreenColumns + static_cast<size_t>(column)];
    };
    if (grid) {
        for (int row = 0; row < kScreenRows; ++row) {
            for (int column = 0; column < kScreenColumns; ++column) {
                // Vertical lines every 50 columns are dotted every 5 rows; horizontal lines every
                // 25 rows are dotted every 10 columns.
                const bool onColumnLine = column % 50 == 0 && row % 5 == 0;
                const bool onRowLine = row % 25 == 0 && column % 10 == 0;
                if (onColumnLine || onRowLine) {
                    at(column, row) = '\x03';
                }
            }
        }
    }
    for (const ScreenTrace& trace : traces) {
        if (trace.codes.empty()) {
            continue;
        }
        const char pixel = static_cast<char>(((trace.bank & 3) << 6) | (trace.entry & 0x3F));
        const size_t n = trace.codes.size();
        int previousRow = -1;
        for (int column = 0; column < kScreenColumns; ++column) {
            // Spreads the codes over the columns: 1400 codes show every second code, while 350
            // codes give each code two columns.
            const size_t index = static_cast<size_t>(column) * n / kScreenColumns;
            // Code 227 lands on row 0 and code 28 on row 199; codes outside that range stick to
            // the top or bottom row.
            const int row = std::clamp(227 - static_cast<int>(trace.codes[index]), 0, kScreenRows - 1);
            // The first column draws a single pixel; each later column fills from the previous row
            // to its own, so steep edges stay connected.
            const int from = previousRow < 0 ? row : std::min(previousRow, row);
            const int to = previousRow < 0 ? row : std::max(previousRow, row);
            for (int r = from; r <= to; ++r) {
                at(column, r) = pixel;
            }
            previousRow = row;
        }
    }
    return pixels;
}

std::string RunLengthEncode(const std::string& pixels) {
    std::string padded = pixels;
    // Ten bytes become twelve, the last two zero.
    padded.resize((padded.size() + 3) / 4 * 4, '\0');
    std::string out;
    size_t i = 0;
    while (i < padded.size()) {
        unsigned count = 1;
        // Counts the following four-byte groups equal to the one at i, up to 255: 700 zero pixels
        // (175 groups) make one record of count 175, and 2000 zero pixels make two records of 255
        // and 245.
        while (count < 255 && i + 4 * count < padded.size() &&
               padded.compare(i + 4 * count, 4, padded, i, 4) == 0) {
            ++count;
        }
        out.append(padded, i, 4);
        out += static_cast<char>(count);
        i += 4 * count;
    }
    return out;
}

std::string MakePalette(int groups, bool twoByte) {
    std::string out;
    for (int bank = 0; bank < groups; ++bank) {
        for (int entry = 0; entry < 64; ++entry) {
            // Entry 0 gives 64 and entry 63 gives 253.
            const int level = 64 + entry * 3;
            int red = 0;
            int green = 0;
            int blue = 0;
            if (bank == 0 && (entry == 2 || entry == 3)) {
                red = green = blue = 128; // bars and graticule
            } else {
                // Banks past 3 repeat the four colours.
                switch (bank % 4) {
                case 0:
                    red = green = level;
                    break;
                case 1:
                    green = blue = level;
                    break;
                case 2:
                    red = blue = level;
                    break;
                default:
                    green = level;
                    break;
                }
            }
            if (twoByte) {
                // Packs 5 bits of red, 6 of green and 5 of blue; the grey 128 becomes 0x8410,
                // written as 0x10 then 0x84.
                const unsigned value = (static_cast<unsigned>(Clamp8(red)) >> 3) << 11 |
                                       (static_cast<unsigned>(Clamp8(green)) >> 2) << 5 |
                                       static_cast<unsigned>(Clamp8(blue)) >> 3;
                out += static_cast<char>(value & 0xFF);
                out += static_cast<char>(value >> 8);
            } else {
                out += static_cast<char>(Clamp8(blue));
                out += static_cast<char>(Clamp8(green));
                out += static_cast<char>(Clamp8(red));
            }
        }
    }
    return out;
}

} // namespace wavegen

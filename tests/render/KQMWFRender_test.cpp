/*
 * Tests the run-length decoder and the banked colour renderer that paints a screen image of
 * palette codes into a drawing context. DecodeRunLength reads fixed-size records (4 data bytes,
 * then a 1-byte repeat count) into a bounded buffer and returns the bytes written, −1 for unusable
 * input and −2 when a record would not fit. KQMWFRender takes its grid and bank count from
 * SetLayout and its colours from LoadPalette, then maps each code to a colour in Paint. Paint is
 * checked pixel for pixel against PaintNaive, a plain per-cell loop that uses the same ColourOf
 * lookup.
 */
#include "render/KQMWFRender.h"

#include "platform/DC.h"

#include "RenderFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

using gdi::Rect;
using namespace renderfix;

namespace {

// A three-byte palette of `banks` banks where bank b, entry e is stored as (blue, green, red) =
// (e, 4 b, 255 − e).
std::vector<uint8_t> ThreeBytePalette(int banks) {
    std::vector<uint8_t> data;
    // Each bank holds 64 entries of 3 bytes, so 4 banks take 4 × 64 × 3 = 768 bytes.
    for (int b = 0; b < banks; ++b) {
        for (int e = 0; e < 64; ++e) {
            data.push_back(uint8_t(e));
            data.push_back(uint8_t(4 * b));
            data.push_back(uint8_t(255 - e));
        }
    }
    return data;
}

gdi::ColorRef ThreeByteColour(int bank, int entry) {
    // Rgb takes red first, so the stored (blue, green, red) bytes are reversed; bank 1, entry 1
    // gives Rgb(254, 4, 1).
    return gdi::Rgb(uint8_t(255 - entry), uint8_t(4 * bank), uint8_t(entry));
}

// The per-pixel rule: every pixel of every non-empty cell set on its own.
void PaintNaive(const KQMWFRender& render, const std::vector<uint8_t>& pixels, gdi::DC& dc, int columns,
                int rows, Rect rect, int skipRows) {
    // Cell sizes stay fractional: 760 pixels over 700 columns gives about 1.086, and 497 over 700
    // gives about 0.71, so some cells cover no pixel at all.
    const double cw = double(rect.right - rect.left) / columns;
    const double ch = double(rect.bottom - rect.top) / rows;
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            // The first shown row is row skipRows of the buffer, so screen row i reads buffer row
            // skipRows + i.
            const size_t at = size_t(skipRows + i) * size_t(columns) + size_t(j);
            // Later cells have larger indices, so a short buffer ends the whole paint rather than
            // skipping one cell.
            if (at >= pixels.size()) {
                return;
            }
            const auto colour = render.ColourOf(pixels[at]);
            // Codes with no colour, such as entry 0 of any bank, leave the background as it was.
            if (!colour) {
                continue;
            }
            // Both edges are truncated the same way, so neighbouring cells meet without overlap;
            // with ch = 2 and top = 20, row 0 covers y = 20 and 21.
            for (int y = int(std::trunc(i * ch + rect.top)); y < int(std::trunc((i + 1) * ch + rect.top));
                 ++y) {
                for (int x = int(std::trunc(j * cw + rect.left));
                     x < int(std::trunc((j + 1) * cw + rect.left)); ++x) {
                    dc.SetPixelV(x, y, *colour);
                }
            }
        }
    }
}

bool SameBitmaps(const gdi::Bitmap& a, const gdi::Bitmap& b) {
    if (a.GetSize() != b.GetSize()) {
        return false;
    }
    for (int y = 0; y < a.Height(); ++y) {
        for (int x = 0; x < a.Width(); ++x) {
            // Pixels are compared row by row, and only the first mismatch is reported.
            if (a.GetPixel(x, y) != b.GetPixel(x, y)) {
                ADD_FAILURE() << "first difference at (" << x << ", " << y << ")";
                return false;
            }
        }
    }
    return true;
}

} // namespace

TEST(DecodeRunLength, ThreeOutcomes) {
    // With records of 4 data bytes and 1 count byte: (1, 2, 3, 4) repeated 2 times gives 8 bytes,
    // and (5, 6, 7, 8) with count 0 gives none, so the result is 8.
    const std::vector<uint8_t> input{0x01, 0x02, 0x03, 0x04, 0x02, 0x05, 0x06, 0x07, 0x08, 0x00};
    std::vector<uint8_t> output(16, 0xEE);
    EXPECT_EQ(DecodeRunLength(input.data(), input.size(), output.data(), output.size(), 4, 1), 8);
    EXPECT_EQ(std::vector<uint8_t>(output.begin(), output.begin() + 8),
              (std::vector<uint8_t>{1, 2, 3, 4, 1, 2, 3, 4}));
    EXPECT_EQ(output[8], 0xEE); // a count of 0 writes nothing

    // Capacity 4: the first record needs 8 bytes: −2 before anything is written.
    std::vector<uint8_t> small(4, 0xEE);
    // Capacity is checked before a record is copied, so an overflow leaves the buffer untouched.
    EXPECT_EQ(DecodeRunLength(input.data(), input.size(), small.data(), small.size(), 4, 1), -2);
    EXPECT_EQ(small, std::vector<uint8_t>(4, 0xEE));

    // Nine bytes are not a whole number of records.
    EXPECT_EQ(DecodeRunLength(input.data(), 9, output.data(), output.size(), 4, 1), -1);
}

TEST(DecodeRunLength, RefusesMissingBuffersAndKeepsWhatFits) {
    const std::vector<uint8_t> input{9, 9, 9, 9, 1, 7, 7, 7, 7, 3};
    std::vector<uint8_t> output(8, 0);
    struct Case {
        const char* what;
        const uint8_t* in;
        size_t n;
        uint8_t* out;
        size_t capacity;
        int64_t result;
    } cases[] = {
        {"no input", nullptr, 10, output.data(), 8, -1},
        {"no output", input.data(), 10, nullptr, 8, -1},
        {"zero capacity", input.data(), 10, output.data(), 0, -1},
        {"shorter than a record", input.data(), 4, output.data(), 8, -1},
        {"exact capacity", input.data(), 5, output.data(), 4, 4},
        {"second record overflows", input.data(), 10, output.data(), 8, -2},
    };
    // All cases share one output buffer. "exact capacity" decodes (9, 9, 9, 9) once into 4 bytes.
    // "second record overflows" writes those 4 bytes, then needs 4 × 3 = 12 more than the
    // remaining 4.
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeRunLength(c.in, c.n, c.out, c.capacity, 4, 1), c.result) << c.what;
    }
    // What fitted before the overflow stays written.
    EXPECT_EQ(std::vector<uint8_t>(output.begin(), output.begin() + 4), (std::vector<uint8_t>{9, 9, 9, 9}));

    // Record sizes whose sum wraps round to a small number are refused before anything is read.
    EXPECT_EQ(DecodeRunLength(input.data(), 1, output.data(), 8, SIZE_MAX, 2), -1);
    // 4 + (SIZE_MAX − 3) wraps round to 0.
    EXPECT_EQ(DecodeRunLength(input.data(), 10, output.data(), 8, 4, SIZE_MAX - 3), -1);
    // A record with no data bytes is refused.
    EXPECT_EQ(DecodeRunLength(input.data(), 10, output.data(), 8, 0, 1), -1);
}

TEST(KQMWFRender, ThreeBytePaletteOfFourBanks) {
    KQMWFRender render;
    // Without SetLayout the render has four banks.
    EXPECT_EQ(render.BankCount(), 4);
    const std::vector<uint8_t> palette = ThreeBytePalette(4);
    ASSERT_EQ(palette.size(), 768u);
    ASSERT_TRUE(render.LoadPalette(false, palette.data(), palette.size()));
    EXPECT_EQ(render.PaletteFormat(), 0);
    // The top two bits of a code pick the bank and the low six bits pick the entry: 0x41 is bank
    // 1, entry 1, and 0xFF is bank 3, entry 63.
    EXPECT_EQ(render.ColourOf(0x41), ThreeByteColour(1, 1)); // bank 1, entry 1
    EXPECT_EQ(render.ColourOf(0xFF), ThreeByteColour(3, 63));
    EXPECT_EQ(render.ColourOf(0x05), ThreeByteColour(0, 5));
    for (const uint8_t code : {0x00, 0x40, 0x80, 0xC0}) {
        EXPECT_FALSE(render.ColourOf(code).has_value()) << int(code);
    }

    // 767 bytes: refused, the previous colours stay.
    std::vector<uint8_t> other(767, 0x33);
    // One byte short of 768: the call fails and the loaded colours are kept.
    EXPECT_FALSE(render.LoadPalette(false, other.data(), other.size()));
    EXPECT_EQ(render.ColourOf(0x41), ThreeByteColour(1, 1));
    EXPECT_FALSE(render.LoadPalette(false, nullptr, 768));
}

TEST(KQMWFRender, TwoBytePalette) {
    KQMWFRender render;
    std::vector<uint8_t> palette(4 * 64 * 2, 0);
    // Each entry is a 16-bit value stored low byte first.
    const auto put = [&palette](int bank, int entry, uint16_t v) {
        palette[size_t(2 * (bank * 64 + entry))] = uint8_t(v & 0xFF);
        palette[size_t(2 * (bank * 64 + entry)) + 1] = uint8_t(v >> 8);
    };
    // 5-6-5 values are widened by shifting: red 31 << 3 = 248, green 63 << 2 = 252, blue 31 << 3 =
    // 248.
    put(0, 1, 0xF800);
    put(0, 2, 0x07E0);
    put(0, 3, 0x001F);
    put(2, 9, 0xFFFF);
    // 768 is a three-byte length; two bytes per entry over four banks needs 512, so the call is
    // refused.
    EXPECT_FALSE(render.LoadPalette(true, palette.data(), 768));
    ASSERT_TRUE(render.LoadPalette(true, palette.data(), palette.size()));
    EXPECT_EQ(render.PaletteFormat(), 1);
    EXPECT_EQ(render.ColourOf(0x01), gdi::Rgb(248, 0, 0));
    EXPECT_EQ(render.ColourOf(0x02), gdi::Rgb(0, 252, 0));
    EXPECT_EQ(render.ColourOf(0x03), gdi::Rgb(0, 0, 248));
    // 0x80 | 9 is bank 2, entry 9, and 0xFFFF gives full red, green and blue after widening.
    EXPECT_EQ(render.ColourOf(0x80 | 9), gdi::Rgb(248, 252, 248));
}

TEST(KQMWFRender, BankCountsOtherThanFour) {
    // Six banks claimed: the length must cover all six, only the first four are kept.
    KQMWFRender render;
    // Six banks of three bytes need 6 × 192 = 1152 bytes, so the 768-byte palette is too short.
    render.SetLayout(700, 200, Rect{0, 0, 700, 400}, 6);
    const std::vector<uint8_t> four = ThreeBytePalette(4);
    EXPECT_FALSE(render.LoadPalette(false, four.data(), four.size()));
    const std::vector<uint8_t> six = ThreeBytePalette(6);
    ASSERT_TRUE(render.LoadPalette(false, six.data(), six.size()));
    // 0xC0 | 7 reads bank 3, which came from the fourth bank of the six-bank data.
    EXPECT_EQ(render.ColourOf(0xC0 | 7), ThreeByteColour(3, 7));

    // Two banks: banks 2 and 3 keep their colours.
    render.SetLayout(700, 200, Rect{0, 0, 700, 400}, 2);
    // 384 bytes fill banks 0 and 1; every byte is 0x10, so byte order cannot change the expected
    // grey.
    std::vector<uint8_t> two(2 * 64 * 3, 0x10);
    ASSERT_TRUE(render.LoadPalette(false, two.data(), two.size()));
    EXPECT_EQ(render.ColourOf(0x41), gdi::Rgb(0x10, 0x10, 0x10));
    EXPECT_EQ(render.ColourOf(0xC0 | 7), ThreeByteColour(3, 7));

    // No banks at all: nothing to load.
    render.SetLayout(700, 200, Rect{0, 0, 700, 400}, 0);
    EXPECT_FALSE(render.LoadPalette(false, two.data(), 0));
}

TEST(KQMWFRender, CellsOfAPlotSevenHundredByFourHundred) {
    KQMWFRender render;
    // 700 columns over 700 pixels and 200 rows over 400 pixels give cells of 1 × 2 pixels.
    render.SetLayout(700, 200, Rect{60, 20, 760, 420}, 4);
    EXPECT_DOUBLE_EQ(render.CellWidth(), 1.0);
    EXPECT_DOUBLE_EQ(render.CellHeight(), 2.0);
    const std::vector<uint8_t> palette = ThreeBytePalette(4);
    ASSERT_TRUE(render.LoadPalette(false, palette.data(), palette.size()));

    // Row 28 (the first shown with skipRows 28), column 5 holds code 0x41: window pixels (65, 20) and (65,
    // 21).
    std::vector<uint8_t> pixels(size_t(228) * 700, 0);
    pixels[28 * 700 + 5] = 0x41;
    pixels[0] = 0x42; // a skipped row: never painted
    // Buffer row 227 is shown row 199 and column 699 lands at x = 60 + 699 = 759, y = 20 + 199 × 2
    // = 418 and 419; 0x80 | 3 is bank 2, entry 3.
    pixels[size_t(227) * 700 + 699] = 0x80 | 3;
    gdi::DC dc(860, 500);
    dc.SetBkColor(kWhite);
    render.Paint(pixels.data(), pixels.size(), &dc, 28);
    EXPECT_EQ(dc.GetBkColor(), kWhite); // painting pixels leaves the context's state alone
    const gdi::Bitmap& bmp = *dc.GetBitmap();
    EXPECT_EQ(bmp.GetPixel(65, 20), ThreeByteColour(1, 1));
    EXPECT_EQ(bmp.GetPixel(65, 21), ThreeByteColour(1, 1));
    EXPECT_EQ(bmp.GetPixel(759, 418), ThreeByteColour(2, 3));
    EXPECT_EQ(bmp.GetPixel(759, 419), ThreeByteColour(2, 3));
    // Two painted cells of 2 pixels each; every other code is 0, and row 0 is skipped.
    EXPECT_EQ(CountOther(bmp, kBlack, bmp.Bounds()), 4);
}

TEST(KQMWFRender, PaintMatchesThePerPixelRule) {
    // Cells of 760 / 700 × 2 pixels, and 700 / 700 × 400 / 228 ones, over random codes with runs.
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> code(0, 255);
    std::uniform_int_distribution<int> run(1, 12);
    std::vector<uint8_t> pixels;
    while (pixels.size() < size_t(228) * 700) {
        // About half the runs are code 0; the rest redraw a code, which can itself be an entry 0.
        const uint8_t c = uint8_t(code(rng) < 128 ? 0 : code(rng));
        pixels.insert(pixels.end(), size_t(run(rng)), c);
    }
    // The last run can overshoot, so the buffer is cut to exactly 228 rows.
    pixels.resize(size_t(228) * 700);
    const std::vector<uint8_t> palette = ThreeBytePalette(4);

    struct Case {
        Rect rect;
        int rows;
        int skipRows;
    } cases[] = {{kPlot, 200, 28}, {Rect{10, 10, 710, 410}, 228, 0}, {Rect{3, 7, 500, 301}, 200, 0}};
    for (const Case& c : cases) {
        // Each case gets a fresh render so that no layout or palette carries over.
        KQMWFRender render;
        render.SetLayout(700, c.rows, c.rect, 4);
        ASSERT_TRUE(render.LoadPalette(false, palette.data(), palette.size()));
        gdi::DC fast(860, 500);
        gdi::DC naive(860, 500);
        render.Paint(pixels.data(), pixels.size(), &fast, c.skipRows);
        PaintNaive(render, pixels, naive, 700, c.rows, c.rect, c.skipRows);
        EXPECT_TRUE(SameBitmaps(*fast.GetBitmap(), *naive.GetBitmap()));
    }
}

TEST(KQMWFRender, ShortImagePaintsOnlyWhatItHolds) {
    KQMWFRender render;
    render.SetLayout(700, 200, Rect{60, 20, 760, 420}, 4);
    const std::vector<uint8_t> palette = ThreeBytePalette(4);
    ASSERT_TRUE(render.LoadPalette(false, palette.data(), palette.size()));

    // 30 rows and a half: with skipRows 28, two full rows and half a row are shown; the buffer is exactly
    // that long, so a read beyond it would be caught by the sanitizer build.
    std::vector<uint8_t> pixels(size_t(30) * 700 + 350, 0x01);
    gdi::DC dc(860, 500);
    render.Paint(pixels.data(), pixels.size(), &dc, 28);
    const gdi::Bitmap& bmp = *dc.GetBitmap();
    // With 1 × 2 pixel cells: 2 rows × 700 × 2 + 350 × 2 = 3500 pixels of code 0x01.
    EXPECT_EQ(CountColour(bmp, ThreeByteColour(0, 1)), 2 * 700 * 2 + 350 * 2);
    // Shown row 2 starts at y = 20 + 2 × 2 = 24. Column 349 is the last one present (x = 409), so
    // x = 410 stays black.
    EXPECT_EQ(bmp.GetPixel(409, 24), ThreeByteColour(0, 1));
    EXPECT_EQ(bmp.GetPixel(410, 24), kBlack);

    // Shorter than the skipped rows: nothing.
    gdi::DC dc2(860, 500);
    // Exactly 28 rows, all of them skipped.
    render.Paint(pixels.data(), size_t(28) * 700, &dc2, 28);
    EXPECT_EQ(CountOther(*dc2.GetBitmap(), kBlack, dc2.GetBitmap()->Bounds()), 0);
}

TEST(KQMWFRender, NothingPaintedWithoutPixelsContextOrLayout) {
    KQMWFRender render;
    const std::vector<uint8_t> pixels(size_t(228) * 700, 0x01);
    const std::vector<uint8_t> palette = ThreeBytePalette(4);
    ASSERT_TRUE(render.LoadPalette(false, palette.data(), palette.size()));
    gdi::DC dc(860, 500);
    render.Paint(pixels.data(), pixels.size(), &dc, 0); // no layout yet: 0 columns
    render.SetLayout(700, 200, Rect{60, 20, 760, 420}, 4);
    render.Paint(nullptr, pixels.size(), &dc, 0);
    render.Paint(pixels.data(), 0, &dc, 0);
    render.Paint(pixels.data(), pixels.size(), nullptr, 0);
    // A negative skipRows paints nothing.
    render.Paint(pixels.data(), pixels.size(), &dc, -1);
    render.SetLayout(700, 200, Rect{760, 420, 60, 20}, 4); // reversed rectangle
    render.Paint(pixels.data(), pixels.size(), &dc, 0);
    // A layout with 0 columns and 0 rows paints nothing.
    render.SetLayout(0, 0, Rect{60, 20, 760, 420}, 4);
    render.Paint(pixels.data(), pixels.size(), &dc, 0);
    // None of the calls above changed a pixel.
    EXPECT_EQ(CountOther(*dc.GetBitmap(), kBlack, dc.GetBitmap()->Bounds()), 0);
}

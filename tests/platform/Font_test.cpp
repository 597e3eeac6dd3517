#include "platform/DC.h"
#include "platform/Font.h"
#include "platform/UserMessages.h"

#include "support/PngOutput.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>

using gdi::Bitmap;
using gdi::DC;
using gdi::Rect;
using gdi::Rgb;

namespace {

constexpr gdi::ColorRef kBlack = Rgb(0, 0, 0);
constexpr gdi::ColorRef kWhite = Rgb(255, 255, 255);

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The smallest rectangle holding every pixel that is not `background`; empty when there is none.
Rect InkBox(const Bitmap& bitmap, gdi::ColorRef background) {
    Rect box{bitmap.Width(), bitmap.Height(), 0, 0};
    for (int y = 0; y < bitmap.Height(); ++y) {
        for (int x = 0; x < bitmap.Width(); ++x) {
            if (bitmap.GetPixel(x, y) != background) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
        }
    }
    return box.IsEmpty() ? Rect{} : box;
}

// The smallest rectangle inside `area` holding every pixel whose colour `counts`; empty when none.
template <typename Predicate> Rect BoxWhere(const Bitmap& bitmap, const Rect& area, Predicate counts) {
    Rect box{area.right, area.bottom, area.left, area.top};
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            if (counts(bitmap.GetPixel(x, y))) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
        }
    }
    return box.IsEmpty() ? Rect{} : box;
}

// The same for every pixel that is not `background`.
Rect InkBoxOf(const Bitmap& bitmap, gdi::ColorRef background, const Rect& area) {
    return BoxWhere(bitmap, area, [background](gdi::ColorRef c) { return c != background; });
}

// How many pixels of `area` have exactly the colour.
int CountColour(const Bitmap& bitmap, gdi::ColorRef colour, const Rect& area) {
    int count = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            count += bitmap.GetPixel(x, y) == colour ? 1 : 0;
        }
    }
    return count;
}

// How many pixels of `area` are within 64 of the colour in each of red, green and blue: the text colour
// where antialiasing left it (nearly) whole.
int CountNear(const Bitmap& bitmap, gdi::ColorRef colour, const Rect& area) {
    const auto near = [](int a, int b) { return std::abs(a - b) < 64; };
    int count = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            const gdi::ColorRef c = bitmap.GetPixel(x, y);
            count += near(gdi::RedOf(c), gdi::RedOf(colour)) && near(gdi::GreenOf(c), gdi::GreenOf(colour)) &&
                             near(gdi::BlueOf(c), gdi::BlueOf(colour))
                         ? 1
                         : 0;
        }
    }
    return count;
}

bool InsideOf(const Rect& inner, const Rect& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

} // namespace

TEST(Font, FacesResolveToTheFontsWeShip) {
    const gdi::Font arial("Arial", 15);
    ASSERT_TRUE(arial.IsAvailable()) << arial.Problem();
    EXPECT_EQ(arial.ResolvedFamily(), "Liberation Sans");
    EXPECT_TRUE(Contains(arial.ResolvedFile(), "LiberationSans")) << arial.ResolvedFile();
    EXPECT_TRUE(arial.Problem().empty());
    EXPECT_TRUE(Contains(arial.FallbackFile(), "wqy-microhei")) << arial.FallbackFile();

    // Latin from the face, Chinese from WenQuanYi Micro Hei.
    EXPECT_EQ(arial.FileForCodePoint(U'A'), arial.ResolvedFile());
    EXPECT_TRUE(Contains(arial.FileForCodePoint(U'文'), "wqy-microhei"));
    EXPECT_TRUE(Contains(arial.FileForCodePoint(U'件'), "wqy-microhei"));

    for (const char* chinese : {"宋体", "微软雅黑"}) {
        const gdi::Font font(chinese, 12);
        ASSERT_TRUE(font.IsAvailable()) << chinese;
        EXPECT_TRUE(Contains(font.ResolvedFile(), "wqy-microhei")) << chinese << ": " << font.ResolvedFile();
    }
    const gdi::Font shellDlg("MS Shell Dlg", -11);
    EXPECT_EQ(shellDlg.ResolvedFamily(), "Liberation Sans");

    // Absurd heights are refused, not rendered.
    for (int32_t height :
         {std::numeric_limits<int32_t>::min(), -2049, 2049, std::numeric_limits<int32_t>::max()}) {
        const gdi::Font huge("Arial", height);
        EXPECT_FALSE(huge.IsAvailable()) << height;
        EXPECT_NE(huge.Problem().find("out of range"), std::string::npos) << huge.Problem();
        EXPECT_EQ(huge.GetTextExtent("x"), (gdi::Size{0, 0}));
    }
    EXPECT_TRUE(gdi::Font("Arial", 2048).IsAvailable());
}

TEST(Font, HeightsFollowTheGdiConvention) {
    EXPECT_EQ(gdi::PointsToHeight(7), -9);
    EXPECT_EQ(gdi::PointsToHeight(9), -12);
    EXPECT_EQ(gdi::PointsToHeight(8), -11);
    EXPECT_EQ(gdi::PointsToHeight(12), -16);

    // A positive height is the cell: ascent + descent exactly. Liberation Sans' cell is
    // (1854 + 434) / 2048 of its em, as Arial's.
    const gdi::FontMetrics cell = gdi::Font("Arial", 15).GetMetrics();
    EXPECT_EQ(cell.height, 15);
    EXPECT_EQ(cell.ascent + cell.descent, 15);
    EXPECT_EQ(cell.emPixels, 13); // 15 * 2048 / 2288 = 13.4
    EXPECT_EQ(cell.ascent, 12);   // 1854 / 2048 * 13.4 = 12.2

    // A negative height is the em; the cell comes out larger.
    const gdi::FontMetrics em = gdi::Font("Arial", gdi::PointsToHeight(9)).GetMetrics();
    EXPECT_EQ(em.emPixels, 12);
    EXPECT_EQ(em.height, em.ascent + em.descent);
    EXPECT_GE(em.height, 13);
    EXPECT_LE(em.height, 14);
}

TEST(Font, ExtentsFollowTheFaceMetrics) {
    const gdi::Font arial("Arial", 15);
    // Digits are 1139/2048 em wide in Arial and Liberation Sans: 7.47 px at 13.43 px per em.
    const double em = 15.0 * 2048.0 / 2288.0;
    const gdi::Size digits = arial.GetTextExtent("0123456789");
    EXPECT_EQ(digits.cy, 15);
    EXPECT_NEAR(digits.cx, 10 * 1139.0 / 2048.0 * em, 10.0);
    // Whole-pixel advances, no kerning: a text is as wide as its parts.
    EXPECT_EQ(arial.GetTextExtent("AVAV").cx, 2 * arial.GetTextExtent("AV").cx);
    EXPECT_EQ(arial.GetTextExtent("").cx, 0);
    EXPECT_EQ(arial.GetTextExtent("").cy, 15);
    // A Chinese character is about one em wide.
    const gdi::Size chinese = arial.GetTextExtent("文件");
    EXPECT_NEAR(chinese.cx, 2 * em, 3.0);
    // Bad UTF-8 measures (as U+FFFD each) and never reads past the text.
    const std::string bad = std::string("A\xC3", 2);
    EXPECT_GT(arial.GetTextExtent(bad).cx, arial.GetTextExtent("A").cx);
    EXPECT_GT(arial.GetTextExtent("\xE6\x96").cx, 0);
    // Glyphs are rendered once: the same text lays out to the same cached glyphs.
    std::vector<gdi::PlacedGlyph> first;
    std::vector<gdi::PlacedGlyph> second;
    arial.Layout("CH1", first);
    arial.Layout("CH1", second);
    ASSERT_EQ(first.size(), 3u);
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].glyph, second[i].glyph);
        EXPECT_EQ(first[i].x, second[i].x);
    }
}

TEST(DCText, CalcRectMeasuresWithoutDrawing) {
    DC dc(200, 100);
    dc.SelectObject(gdi::Font("Arial", 15));
    Rect rect{10, 20, 10, 20};
    const int height = dc.DrawText("1.00ms/div", rect, gdi::DT_CALCRECT | gdi::DT_SINGLELINE);
    EXPECT_EQ(height, 15);
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.top, 20);
    EXPECT_EQ(rect.Width(), dc.GetTextExtent("1.00ms/div").cx);
    EXPECT_EQ(rect.Height(), 15);
    EXPECT_TRUE(InkBox(*dc.GetBitmap(), kBlack).IsEmpty());
}

TEST(DCText, AlignmentFlagsPlaceTheTextBox) {
    const std::string text = "Wg|";
    const Rect area{100, 50, 300, 110};
    const gdi::Font font("Arial", 15);
    const gdi::Size extent = font.GetTextExtent(text);
    struct Case {
        uint32_t flags;
        int left; // expected top-left of the text cell
        int top;
    };
    const Case cases[] = {
        {gdi::DT_LEFT | gdi::DT_TOP, 100, 50},
        {gdi::DT_CENTER | gdi::DT_TOP, 100 + (200 - extent.cx) / 2, 50},
        {gdi::DT_RIGHT | gdi::DT_TOP, 300 - extent.cx, 50},
        {gdi::DT_LEFT | gdi::DT_VCENTER | gdi::DT_SINGLELINE, 100, 50 + (60 - 15) / 2},
        {gdi::DT_RIGHT | gdi::DT_BOTTOM | gdi::DT_SINGLELINE, 300 - extent.cx, 110 - 15},
        {gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_SINGLELINE, 100 + (200 - extent.cx) / 2,
         50 + (60 - 15) / 2},
    };
    for (const Case& c : cases) {
        Bitmap bitmap(400, 200);
        DC dc(&bitmap);
        dc.SelectObject(font);
        dc.SetTextColor(kWhite);
        dc.SetBkMode(gdi::TRANSPARENT);
        Rect rect = area;
        dc.DrawText(text, rect, c.flags);
        const Rect cell{c.left, c.top, c.left + extent.cx, c.top + 15};
        const Rect ink = InkBox(bitmap, kBlack);
        SCOPED_TRACE(testing::Message() << "flags " << c.flags);
        ASSERT_FALSE(ink.IsEmpty());
        EXPECT_TRUE(InsideOf(ink, cell))
            << "ink " << ink.left << "," << ink.top << "," << ink.right << "," << ink.bottom;
        // The ink fills most of the cell: W starts at its left, g reaches below the baseline, | spans it.
        EXPECT_LE(ink.left - cell.left, 1);
        EXPECT_LE(cell.right - ink.right, 3);
        EXPECT_LE(ink.top - cell.top, 3);
        EXPECT_LE(cell.bottom - ink.bottom, 2);
        EXPECT_EQ(rect, area); // only DT_CALCRECT changes the rectangle
    }
    // With DT_VCENTER or DT_BOTTOM the result is the offset from the top to the bottom of the text.
    DC dc(400, 200);
    dc.SelectObject(font);
    Rect rect = area;
    EXPECT_EQ(dc.DrawText(text, rect, gdi::DT_BOTTOM | gdi::DT_SINGLELINE), 60);
    EXPECT_EQ(dc.DrawText(text, rect, gdi::DT_TOP), 15);
}

TEST(DCText, TextIsBlendedClippedAndBackgroundedAsAsked) {
    Bitmap bitmap(160, 40);
    DC dc(&bitmap);
    bitmap.Fill(Rgb(0, 0, 128));
    dc.SelectObject(gdi::Font("Arial", 15));
    dc.SetTextColor(Rgb(255, 255, 0));
    dc.SetBkMode(gdi::TRANSPARENT);
    Rect rect{4, 4, 150, 30};
    dc.DrawText("Sample 文字 0.5V", rect, gdi::DT_LEFT);
    // Antialiased: some pixels lie strictly between background and text colour; the rest of the area
    // keeps the background.
    int between = 0;
    int full = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 160; ++x) {
            const gdi::ColorRef c = bitmap.GetPixel(x, y);
            if (c == Rgb(255, 255, 0)) {
                ++full;
            } else if (c != Rgb(0, 0, 128)) {
                EXPECT_EQ(gdi::RedOf(c), gdi::GreenOf(c));
                EXPECT_GT(gdi::RedOf(c), 0);
                EXPECT_LT(gdi::BlueOf(c), 128);
                ++between;
            }
        }
    }
    EXPECT_GT(between, 20);
    EXPECT_GT(full, 20);

    // Clipped to the rectangle unless DT_NOCLIP.
    DC small(60, 30);
    small.SelectObject(gdi::Font("Arial", 15));
    small.SetTextColor(kWhite);
    Rect box{10, 10, 20, 16};
    small.SetBkMode(gdi::TRANSPARENT);
    small.DrawText("1234", box, gdi::DT_LEFT);
    EXPECT_TRUE(InsideOf(InkBox(*small.GetBitmap(), kBlack), box));
    small.DrawText("1234", box, gdi::DT_LEFT | gdi::DT_NOCLIP);
    EXPECT_FALSE(InsideOf(InkBox(*small.GetBitmap(), kBlack), box));

    // Opaque mode paints the text cell in the background colour first.
    DC opaque(100, 40);
    opaque.SelectObject(gdi::Font("Arial", 15));
    opaque.SetBkMode(gdi::OPAQUE);
    opaque.SetBkColor(Rgb(0, 128, 0));
    opaque.SetTextColor(kWhite);
    Rect cellRect{5, 5, 100, 40};
    opaque.DrawText("ab", cellRect, gdi::DT_LEFT);
    const int width = opaque.GetTextExtent("ab").cx;
    EXPECT_EQ(InkBox(*opaque.GetBitmap(), kBlack), (Rect{5, 5, 5 + width, 20}));
    EXPECT_EQ(opaque.GetPixel(5, 5), Rgb(0, 128, 0));

    // Text partly outside the bitmap is clipped to it.
    DC edge(30, 10);
    edge.SelectObject(gdi::Font("Arial", 15));
    EXPECT_TRUE(edge.TextOut(-5, -7, "Wide text running out"));
    Rect outside{-50, -50, 200, 200};
    edge.DrawText("Wide text running out", outside, gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_NOCLIP);

    SaveTestPicture(bitmap, "text_sample_blended");
}

// Without any font the text layer degrades: nothing is drawn, every text measures 0, the reason is known and
// reaches the user through the messages (once per face), never through standard error. Runs in a fresh
// process (the font system is set up once per process) that sees an empty fontconfig.
[[noreturn]] void DrawWithoutFonts(const std::string& config) {
    setenv("FONTCONFIG_FILE", config.c_str(), 1);
    const gdi::Font font("Arial", 15);
    DC dc(40, 20);
    dc.SelectObject(font);
    Rect rect{0, 0, 40, 20};
    Rect calc{3, 4, 3, 4};
    bool ok = !font.IsAvailable() && !font.Problem().empty();
    ok = ok && font.GetTextExtent("abc") == gdi::Size{0, 0};
    ok = ok && dc.DrawText("abc", rect, gdi::DT_LEFT) == 0 && !dc.TextOut(0, 0, "abc");
    ok = ok && dc.DrawText("abc", calc, gdi::DT_CALCRECT) == 0 && calc == Rect{3, 4, 3, 4};
    ok = ok && InkBox(*dc.GetBitmap(), kBlack).IsEmpty();
    RecordingUserMessages messages;
    ok = ok && gdi::ReportFontProblems(messages) == 1 &&
         messages.Boxes().at(0).text.find("no font for face \"Arial\"") != std::string::npos;
    const gdi::Font again("Arial", 12);
    ok = ok && gdi::ReportFontProblems(messages) == 0;
    std::exit(ok ? 0 : 1);
}

TEST(FontDeathTest, WithoutFontsTextDrawsNothingAndMeasuresZero) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempDir dir;
    const std::string config = dir.File("fonts.conf");
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig><cachedir>" << dir.Path()
                          << "</cachedir></fontconfig>\n";
    EXPECT_EXIT(DrawWithoutFonts(config), testing::ExitedWithCode(0), testing::IsEmpty());
}

// A picture of everything the layer draws, for a person to look at (SCOPELINE_TEST_PNG_DIR).
TEST(DCSample, SavesAPictureOfLinesShapesAndText) {
    Bitmap bitmap(420, 240);
    DC dc(&bitmap);
    dc.FillSolidRect(Rect{0, 0, 420, 240}, Rgb(16, 16, 16));
    dc.Draw3dRect(Rect{10, 10, 410, 230}, Rgb(128, 128, 128), Rgb(128, 128, 128));
    // A fan of 1-pixel lines in every octant and a few wide ones.
    for (int i = 0; i < 24; ++i) {
        const double angle = i * 3.14159265358979 / 12.0;
        gdi::ScopedSelect pen(dc, gdi::Pen(1, Rgb(uint8_t(100 + i * 6), 200, uint8_t(255 - i * 8))));
        dc.MoveTo(80, 80);
        dc.LineTo(80 + int(60 * std::cos(angle)), 80 + int(60 * std::sin(angle)));
    }
    for (int w = 1; w <= 5; ++w) {
        gdi::ScopedSelect pen(dc, gdi::Pen(w, Rgb(255, 80, 80)));
        dc.MoveTo(160, 30 + w * 18);
        dc.LineTo(260, 20 + w * 22);
    }
    // The level marker and the cursor handle.
    {
        gdi::ScopedSelect pen(dc, gdi::Pen(1, Rgb(255, 255, 0)));
        gdi::ScopedSelect brush(dc, gdi::Brush(Rgb(255, 255, 0)));
        const std::vector<gdi::Point> marker = {{280, 34}, {290, 34}, {300, 40},
                                                {290, 46}, {280, 46}, {280, 34}};
        dc.Polygon(marker);
        dc.SetTextColor(kBlack);
        dc.SetBkMode(gdi::TRANSPARENT);
        Rect label{280, 34, 290, 46};
        dc.DrawText("1", label, gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_SINGLELINE);
    }
    {
        gdi::ScopedSelect pen(dc, gdi::Pen(2, Rgb(255, 0, 0)));
        dc.MoveTo(340, 20);
        dc.LineTo(340, 140);
    }
    {
        gdi::ScopedSelect pen(dc, gdi::Pen(1, Rgb(0, 255, 255)));
        gdi::ScopedSelect brush(dc, gdi::Brush::Null());
        dc.RoundRect(337, 77, 343, 83, 6, 6);
        dc.RoundRect(360, 30, 400, 60, 12, 12);
    }
    // Text: the view font, the 7- and 9-point annotation fonts, Chinese, opaque background.
    dc.SetBkMode(gdi::TRANSPARENT);
    dc.SetTextColor(Rgb(0, 255, 0));
    dc.SelectObject(gdi::Font("Arial", 15));
    Rect r{20, 150, 400, 170};
    dc.DrawText("CH1 500mV/div  1.00ms/div  Wave analysis", r, gdi::DT_LEFT);
    dc.SelectObject(gdi::Font("Arial", gdi::PointsToHeight(9)));
    dc.SetTextColor(kWhite);
    r = Rect{20, 172, 400, 190};
    dc.DrawText("9 pt: -2.50ms  0  2.50ms  5.00ms  (V)", r, gdi::DT_LEFT);
    dc.SelectObject(gdi::Font("Arial", gdi::PointsToHeight(7)));
    r = Rect{20, 190, 400, 204};
    dc.DrawText("7 pt: dT=1.250ms  1/dT=800.0Hz", r, gdi::DT_LEFT);
    dc.SelectObject(gdi::Font("Arial", 15));
    dc.SetBkMode(gdi::OPAQUE);
    dc.SetBkColor(Rgb(0, 0, 160));
    dc.SetTextColor(Rgb(255, 255, 0));
    r = Rect{20, 206, 400, 226};
    dc.DrawText("波形分析 文件信息 Chinese via WenQuanYi", r, gdi::DT_LEFT);
    SaveTestPicture(bitmap, "gdi_sample");

    // Every element is where it was drawn, in its colour.
    const gdi::ColorRef background = Rgb(16, 16, 16);
    EXPECT_EQ(bitmap.GetPixel(0, 0), background);
    EXPECT_EQ(bitmap.GetPixel(419, 239), background);
    // The frame: the 400 x 220 outline in grey, with the background just inside it.
    const gdi::ColorRef grey = Rgb(128, 128, 128);
    EXPECT_EQ(CountColour(bitmap, grey, Rect{10, 10, 410, 11}), 400);
    EXPECT_EQ(CountColour(bitmap, grey, Rect{10, 229, 410, 230}), 400);
    EXPECT_EQ(CountColour(bitmap, grey, Rect{10, 10, 11, 230}), 220);
    EXPECT_EQ(CountColour(bitmap, grey, Rect{409, 10, 410, 230}), 220);
    EXPECT_EQ(CountColour(bitmap, background, Rect{11, 11, 409, 12}), 398);
    EXPECT_EQ(CountColour(bitmap, background, Rect{11, 228, 409, 229}), 398);
    // The fan: each ray passes within a pixel of its point 40 pixels out, takes one pixel per step along
    // its longer axis and stops before its end point; later rays cover a few pixels next to the centre.
    for (int i = 0; i < 24; ++i) {
        SCOPED_TRACE(i);
        const double angle = i * 3.14159265358979 / 12.0;
        const gdi::ColorRef colour = Rgb(uint8_t(100 + i * 6), 200, uint8_t(255 - i * 8));
        const int x = 80 + int(std::lround(40 * std::cos(angle)));
        const int y = 80 + int(std::lround(40 * std::sin(angle)));
        EXPECT_GT(CountColour(bitmap, colour, Rect{x - 1, y - 1, x + 2, y + 2}), 0);
        const int dx = int(60 * std::cos(angle));
        const int dy = int(60 * std::sin(angle));
        const int steps = std::max(std::abs(dx), std::abs(dy));
        const int drawn = CountColour(bitmap, colour, Rect{0, 0, 420, 240});
        EXPECT_LE(drawn, steps);
        EXPECT_GE(drawn, steps - 3);
        EXPECT_EQ(bitmap.GetPixel(80 + dx, 80 + dy), background);
    }
    // The wide lines: at x = 210, halfway, line w lies about y = 25 + 20 w and is w pixels thick.
    for (int w = 1; w <= 5; ++w) {
        SCOPED_TRACE(w);
        const int middle = 25 + 20 * w;
        EXPECT_EQ(CountColour(bitmap, Rgb(255, 80, 80), Rect{210, middle - 8, 211, middle + 8}), w);
    }
    // The marker is filled, with its label in black inside it.
    EXPECT_EQ(bitmap.GetPixel(296, 40), Rgb(255, 255, 0));
    EXPECT_EQ(bitmap.GetPixel(281, 44), Rgb(255, 255, 0));
    const Rect label = BoxWhere(bitmap, Rect{270, 25, 310, 55}, [background](gdi::ColorRef c) {
        return c != background && c != Rgb(255, 255, 0);
    });
    EXPECT_TRUE(InsideOf(label, Rect{280, 34, 290, 46}));
    EXPECT_GE(label.Height(), 6);
    // The cursor line: the two-pixel pen stamps its dot (this column and the one left of it, this row and
    // the one above) on every pixel of the path from y = 20 to 139, the end point left out.
    const Rect red =
        BoxWhere(bitmap, Rect{300, 0, 420, 240}, [](gdi::ColorRef c) { return c == Rgb(255, 0, 0); });
    EXPECT_EQ(red, (Rect{339, 19, 341, 140}));
    // The handle drawn over it later takes four of its pixels, where its outline crosses at rows 77 and 82.
    EXPECT_EQ(CountColour(bitmap, Rgb(255, 0, 0), red), 2 * 121 - 4);
    EXPECT_EQ(CountColour(bitmap, Rgb(0, 255, 255), Rect{339, 77, 341, 78}), 2);
    EXPECT_EQ(CountColour(bitmap, Rgb(0, 255, 255), Rect{339, 82, 341, 83}), 2);
    // The hollow rounded rectangles: outlines only.
    for (const gdi::Point p : {gdi::Point{380, 30}, gdi::Point{380, 59}, gdi::Point{360, 45},
                               gdi::Point{399, 45}, gdi::Point{337, 80}, gdi::Point{342, 80}}) {
        EXPECT_EQ(bitmap.GetPixel(p.x, p.y), Rgb(0, 255, 255)) << p.x << "," << p.y;
    }
    EXPECT_EQ(bitmap.GetPixel(380, 45), background);
    // Each text starts at its rectangle's left and top and is as wide as its font measures it: a wrong
    // font or size shows here.
    const struct {
        const char* text;
        int32_t height;
        Rect band; // where its ink may lie: its rectangle
        gdi::ColorRef colour;
    } texts[] = {
        {"CH1 500mV/div  1.00ms/div  Wave analysis", 15, Rect{20, 150, 400, 170}, Rgb(0, 255, 0)},
        {"9 pt: -2.50ms  0  2.50ms  5.00ms  (V)", gdi::PointsToHeight(9), Rect{20, 172, 400, 190}, kWhite},
        {"7 pt: dT=1.250ms  1/dT=800.0Hz", gdi::PointsToHeight(7), Rect{20, 190, 400, 204}, kWhite},
    };
    for (const auto& t : texts) {
        SCOPED_TRACE(t.text);
        const gdi::Size extent = gdi::Font("Arial", t.height).GetTextExtent(t.text);
        const Rect ink = InkBoxOf(bitmap, background, t.band);
        EXPECT_GT(CountNear(bitmap, t.colour, t.band), 20);
        EXPECT_LE(ink.left - t.band.left, 2);
        EXPECT_LE(ink.top - t.band.top, 4);
        EXPECT_NEAR(ink.Width(), extent.cx, 3);
        EXPECT_LE(ink.Height(), extent.cy);
    }
    // The opaque line: its whole cell in the background colour, the Chinese characters drawn on it.
    const std::string chinese = "波形分析 文件信息 Chinese via WenQuanYi";
    const gdi::Size cell = gdi::Font("Arial", 15).GetTextExtent(chinese);
    EXPECT_EQ(InkBoxOf(bitmap, background, Rect{11, 205, 409, 228}),
              (Rect{20, 206, 20 + cell.cx, 206 + cell.cy}));
    const int32_t ideographs = gdi::Font("Arial", 15).GetTextExtent("波形分析").cx;
    EXPECT_GT(ideographs, 4 * 10) << "four ideographs of the fallback font";
    EXPECT_GT(CountNear(bitmap, Rgb(255, 255, 0), Rect{20, 206, 20 + ideographs, 206 + cell.cy}), 40);
}

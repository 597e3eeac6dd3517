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
    EXPECT_EQ(bitmap.GetPixel(10, 10), Rgb(128, 128, 128));
}

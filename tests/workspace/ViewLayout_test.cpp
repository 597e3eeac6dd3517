// Texts of the views where their usual places would put two of them on top of each other, or run one off the
// window.

#include "workspace/WorkspaceFixture.h"

#include "support/PngOutput.h"
#include "workspace/ViewText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using wsfix::Channel;
using wsfix::OneFrame;
using wsfix::Sine;
using wsfix::Workspace;
using wsfix::Write;

constexpr gdi::ColorRef kWhite = gdi::Rgb(255, 255, 255);
constexpr gdi::ColorRef kRed = gdi::Rgb(255, 0, 0);
constexpr gdi::ColorRef kYellow = gdi::Rgb(255, 255, 0);

int CountColour(const gdi::Bitmap& bitmap, gdi::ColorRef colour, gdi::Rect rect) {
    rect = gdi::Rect::Intersect(rect, bitmap.Bounds());
    int count = 0;
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        for (int32_t x = rect.left; x < rect.right; ++x) {
            count += bitmap.GetPixel(x, y) == colour ? 1 : 0;
        }
    }
    return count;
}

// How many pixels of the rectangle are not black: text in a margin, whatever its antialiased edges.
int CountLit(const gdi::Bitmap& bitmap, gdi::Rect rect) {
    rect = gdi::Rect::Intersect(rect, bitmap.Bounds());
    return rect.Width() * rect.Height() - CountColour(bitmap, gdi::Rgb(0, 0, 0), rect);
}

class ViewLayoutTest : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(ViewLayoutTest, AxisLabelsThatWouldTouchAreLeftOut) {
    // 10 GS/s: the spectrum reaches 5000 MHz, its x labels ("357.14M", "714.29M" …) are wider than a
    // division.
    wavegen::SavChannel fast = Channel(0, Sine(2800, 140, 50));
    fast.samplePeriod = 100;
    fast.timePerDiv = 5000;
    Workspace ws;
    ASSERT_TRUE(ws.analysis.LoadFile(Write(dir, "fast.sav", OneFrame({fast})), false));
    ws.analysis.ComputeSpectrum(2);
    ASSERT_EQ(ws.analysis.GetCurrentView(), &ws.analysis.SpectrumView());
    const WaveView& view = ws.View();
    ASSERT_EQ(view.XAxisLabels()[1], "357.14M");
    SaveTestPicture(ws.Screen(), "layout_ghz_labels");
    const std::vector<int32_t>& lines = view.VerticalLines();
    const int32_t labelTop = view.PlotRect().bottom + 5;
    // Every second label: none under line 1, one under line 2; every line keeps its tick.
    EXPECT_EQ(CountLit(ws.Screen(), {lines[1] - 10, labelTop, lines[1] + 10, labelTop + 14}), 0);
    EXPECT_GT(CountLit(ws.Screen(), {lines[2] - 10, labelTop, lines[2] + 10, labelTop + 14}), 10);
    EXPECT_EQ(ws.Screen().GetPixel(lines[1], view.PlotRect().bottom + 2), kYellow);

    // The same rule for a window too small for every label, in both directions.
    Workspace small(300, 200);
    ASSERT_TRUE(
        small.analysis.LoadFile(Write(dir, "sine.sav", OneFrame({Channel(0, Sine(700, 3, 60))})), false));
    SaveTestPicture(small.Screen(), "layout_small_labels");
    const WaveView& smallView = small.View();
    const int32_t left = smallView.PlotRect().left;
    const std::vector<int32_t>& rows = smallView.HorizontalLines();
    // 12 pixels between lines: the label of line 1 (above the bottom one) is left out, line 2's is drawn.
    ASSERT_LT(rows[0] - rows[1], 14);
    // (Right of the y unit "V" at the margin's left.)
    EXPECT_EQ(CountLit(small.Screen(), {30, rows[1] - 3, left - 5, rows[1] + 3}), 0);
    EXPECT_GT(CountLit(small.Screen(), {30, rows[2] - 3, left - 5, rows[2] + 3}), 0);
}

} // namespace

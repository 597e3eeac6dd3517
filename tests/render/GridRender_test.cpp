#include "render/GridRender.h"

#include "platform/DC.h"
#include "support/PngOutput.h"

#include "RenderFixtures.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

using gdi::Point;
using gdi::Rect;
using namespace renderfix;
using tb::dso::GridArgs;
using tb::dso::GridRender;

namespace {

GridArgs ViewArgs(gdi::DC* dc, Rect rect, int32_t style) {
    GridArgs args;
    args.context = dc;
    args.rect = rect;
    args.rows = 8;
    args.columns = 14;
    args.rowSubdivisions = 5;
    args.columnSubdivisions = 5;
    args.colour = kGrey;
    args.style = style;
    return args;
}

} // namespace

TEST(GridRender, NewGraticuleIsEmptyAndDrawsNothing) {
    gdi::DC dc(100, 100);
    dc.FillSolidRect(Rect{0, 0, 100, 100}, kWhite);
    GridRender grid;
    EXPECT_FALSE(grid.IsConfigured());
    EXPECT_EQ(grid.DotCount(), 0u);
    grid.Draw(&dc);
    EXPECT_EQ(CountColour(*dc.GetBitmap(), kWhite), 100 * 100);
}

TEST(GridRender, DotsOfTheViewGraticule) {
    gdi::DC dc(800, 500);
    GridRender grid;
    grid.Configure(ViewArgs(&dc, Rect{0, 0, 700, 400}, 7));
    ASSERT_TRUE(grid.IsConfigured());
    EXPECT_FLOAT_EQ(grid.MinorWidth(), 10.0f);
    EXPECT_FLOAT_EQ(grid.MinorHeight(), 10.0f);
    EXPECT_EQ(grid.Args().rect, (Rect{0, 0, 700, 400})); // snapped rectangle unchanged
    ASSERT_EQ(grid.DotCount(), 7u * 70u + 13u * 40u);
    ASSERT_EQ(grid.DotCount(), 1010u);

    // Expected positions: along y = 50 … 350 every 10 pixels from x = 0, along x = 50 … 650 every 10 pixels
    // from y = 0. The outer edges carry none.
    std::multiset<std::pair<int, int>> expected;
    for (int i = 1; i < 8; ++i) {
        for (int k = 0; k < 70; ++k) {
            expected.insert({10 * k, 50 * i});
        }
    }
    for (int k = 1; k < 14; ++k) {
        for (int l = 0; l < 40; ++l) {
            expected.insert({50 * k, 10 * l});
        }
    }
    std::multiset<std::pair<int, int>> actual;
    for (const Point& p : grid.Dots()) {
        actual.insert({p.x, p.y});
    }
    EXPECT_EQ(actual, expected);
}

TEST(GridRender, DotsArePaintedAsGreyPixelsOnBlack) {
    gdi::DC dc(730, 430);
    dc.FillSolidRect(Rect{0, 0, 730, 430}, kWhite);
    GridRender grid;
    const Rect area{10, 10, 710, 410};
    grid.Configure(ViewArgs(&dc, area, tb::dso::kGridDots));
    grid.Draw(&dc);
    const gdi::Bitmap& bmp = *dc.GetBitmap();
    // 1010 dots, of which the 7 x 13 crossings of horizontal and vertical division lines coincide.
    EXPECT_EQ(CountColour(bmp, kGrey), 1010 - 7 * 13);
    EXPECT_EQ(CountColour(bmp, kGrey) + CountColour(bmp, kBlack, area), 700 * 400);
    EXPECT_EQ(bmp.GetPixel(10 + 50, 10 + 10), kGrey);  // first inner vertical line
    EXPECT_EQ(bmp.GetPixel(10 + 10, 10 + 50), kGrey);  // first inner horizontal line
    EXPECT_EQ(bmp.GetPixel(10 + 55, 10 + 10), kBlack); // between two dots
    EXPECT_EQ(bmp.GetPixel(10, 10), kBlack);           // no frame in this style
    // Nothing outside the area.
    EXPECT_EQ(CountColour(bmp, kWhite), 730 * 430 - 700 * 400);
}

TEST(GridRender, StyleZeroDrawsNothingNotEvenTheFill) {
    gdi::DC dc(730, 430);
    dc.FillSolidRect(Rect{0, 0, 730, 430}, kWhite);
    GridRender grid;
    grid.Configure(ViewArgs(&dc, Rect{10, 10, 710, 410}, 0));
    EXPECT_TRUE(grid.IsConfigured());
    EXPECT_EQ(grid.DotCount(), 1010u);
    grid.Draw(&dc);
    EXPECT_EQ(CountColour(*dc.GetBitmap(), kWhite), 730 * 430);
}

TEST(GridRender, InvalidConfigurationsAreIgnored) {
    gdi::DC dc(730, 430);
    GridRender grid;
    grid.Configure(ViewArgs(&dc, Rect{10, 10, 710, 410}, 7));
    const std::vector<Point> dots = grid.Dots();

    struct Case {
        const char* what;
        GridArgs args;
    } cases[] = {
        {"rows 0", ViewArgs(&dc, Rect{0, 0, 100, 100}, 7)},
        {"columns 0", ViewArgs(&dc, Rect{0, 0, 100, 100}, 7)},
        {"row subdivisions 0", ViewArgs(&dc, Rect{0, 0, 100, 100}, 7)},
        {"column subdivisions 0", ViewArgs(&dc, Rect{0, 0, 100, 100}, 7)},
        {"negative style", ViewArgs(&dc, Rect{0, 0, 100, 100}, -1)},
        {"no context", ViewArgs(nullptr, Rect{0, 0, 100, 100}, 7)},
    };
    cases[0].args.rows = 0;
    cases[1].args.columns = 0;
    cases[2].args.rowSubdivisions = 0;
    cases[3].args.columnSubdivisions = 0;
    for (const Case& c : cases) {
        grid.Configure(c.args);
        EXPECT_EQ(grid.Args().rect, (Rect{10, 10, 710, 410})) << c.what;
        EXPECT_EQ(grid.Args().rows, 8) << c.what;
        EXPECT_EQ(grid.Args().style, 7) << c.what;
        EXPECT_EQ(grid.Dots(), dots) << c.what;
    }
}

TEST(GridRender, EmptyRectangleGetsNoDotsAndDrawsNothing) {
    gdi::DC dc(100, 100);
    dc.FillSolidRect(Rect{0, 0, 100, 100}, kWhite);
    for (const Rect rect : {Rect{50, 50, 50, 90}, Rect{50, 50, 90, 50}, Rect{90, 90, 10, 10}}) {
        GridRender grid;
        grid.Configure(ViewArgs(&dc, rect, 7));
        EXPECT_TRUE(grid.IsConfigured());
        EXPECT_EQ(grid.DotCount(), 0u);
        EXPECT_EQ(grid.MinorWidth(), 0.0f);
        grid.Draw(&dc);
    }
    EXPECT_EQ(CountColour(*dc.GetBitmap(), kWhite), 100 * 100);
}

TEST(GridRender, ResizeKeepsTheTopLeftAndRecomputes) {
    gdi::DC dc(800, 500);
    GridRender grid;
    grid.Resize(100, 100); // unconfigured: nothing
    EXPECT_FALSE(grid.IsConfigured());

    grid.Configure(ViewArgs(&dc, Rect{60, 20, 760, 420}, 7));
    grid.Resize(350, 200);
    EXPECT_EQ(grid.Args().rect, (Rect{60, 20, 410, 220}));
    EXPECT_FLOAT_EQ(grid.MinorWidth(), 5.0f);
    EXPECT_FLOAT_EQ(grid.MinorHeight(), 5.0f);
    EXPECT_EQ(grid.DotCount(), 1010u);
    EXPECT_EQ(grid.Dots().front(), (Point{60, 20 + 25}));
}

TEST(GridRender, CentreCrossTicksStopOneMinorStepShort) {
    gdi::DC dc(730, 430);
    GridRender grid;
    const Rect area{10, 10, 710, 410};
    grid.Configure(ViewArgs(&dc, area, tb::dso::kGridCross));
    grid.Draw(&dc);
    const gdi::Bitmap& bmp = *dc.GetBitmap();
    const int yAxis = (10 + 410) / 2;
    const int xAxis = (10 + 710) / 2;

    // The horizontal axis runs from left to the snapped right edge, which the line excludes.
    EXPECT_EQ(CountColour(bmp, kGrey, Rect{0, yAxis, 730, yAxis + 1}), 700);
    EXPECT_EQ(bmp.GetPixel(709, yAxis), kGrey);
    EXPECT_EQ(bmp.GetPixel(710, yAxis), kBlack);
    // Ticks at x = 10, 20, … 700, each from y − 3 to y + 2 (end excluded); none at the far edge 710.
    for (int x = 10; x < 710; x += 10) {
        if (x == xAxis) {
            continue; // the vertical axis runs through this tick
        }
        EXPECT_EQ(CountColour(bmp, kGrey, Rect{x, yAxis - 4, x + 1, yAxis + 5}), 6) << x;
    }
    EXPECT_EQ(bmp.GetPixel(705, yAxis - 3), kBlack);
    EXPECT_EQ(bmp.GetPixel(710, yAxis - 3), kBlack);
    EXPECT_EQ(bmp.GetPixel(710, yAxis + 2), kBlack);

    EXPECT_EQ(CountColour(bmp, kGrey, Rect{xAxis, 0, xAxis + 1, 430}), 400);
    EXPECT_EQ(bmp.GetPixel(xAxis, 410), kBlack);
    for (int y = 10; y < 410; y += 10) {
        if (y == yAxis) {
            continue;
        }
        EXPECT_EQ(CountColour(bmp, kGrey, Rect{xAxis - 4, y, xAxis + 5, y + 1}), 6) << y;
    }
    EXPECT_EQ(bmp.GetPixel(xAxis - 3, 410), kBlack);
}

TEST(GridRender, FrameWithEdgeTicks) {
    gdi::DC dc(730, 430);
    GridRender grid;
    const Rect area{10, 10, 710, 410};
    grid.Configure(ViewArgs(&dc, area, tb::dso::kGridFrame));
    grid.Draw(&dc);
    const gdi::Bitmap& bmp = *dc.GetBitmap();

    // The frame includes the right and bottom edge pixels.
    EXPECT_EQ(CountColour(bmp, kGrey, Rect{10, 10, 711, 11}), 701);
    EXPECT_EQ(CountColour(bmp, kGrey, Rect{10, 410, 711, 411}), 701);
    EXPECT_EQ(CountColour(bmp, kGrey, Rect{10, 10, 11, 411}), 401);
    EXPECT_EQ(CountColour(bmp, kGrey, Rect{710, 10, 711, 411}), 401);
    EXPECT_EQ(bmp.GetPixel(711, 411), kBlack);

    struct Probe {
        const char* what;
        Point p;
        gdi::ColorRef colour;
    } probes[] = {
        {"top short tick", {20, 12}, kGrey},
        {"top short tick end excluded", {20, 13}, kBlack},
        {"top long tick (i = 5)", {60, 15}, kGrey},
        {"top long tick end excluded", {60, 16}, kBlack},
        {"top i = 10 long", {110, 15}, kGrey},
        {"top i = 6 short", {70, 15}, kBlack},
        {"bottom short tick", {20, 408}, kGrey},
        {"bottom short tick end excluded", {20, 407}, kBlack},
        {"bottom long tick", {60, 405}, kGrey},
        {"bottom long tick end excluded", {60, 404}, kBlack},
        {"left short tick", {12, 20}, kGrey},
        {"left short tick end excluded", {13, 20}, kBlack},
        {"left long tick", {15, 60}, kGrey},
        {"left long end excluded", {16, 60}, kBlack},
        {"right short tick", {708, 20}, kGrey},
        {"right short tick end excluded", {707, 20}, kBlack},
        {"right long tick", {705, 60}, kGrey},
        {"right long tick end excluded", {704, 60}, kBlack},
        {"no tick at the far edge", {708, 410 - 1}, kBlack},
        {"inside", {300, 300}, kBlack},
    };
    for (const Probe& probe : probes) {
        EXPECT_EQ(bmp.GetPixel(probe.p.x, probe.p.y), probe.colour) << probe.what;
    }
}

TEST(GridRender, FullGraticulePicture) {
    gdi::DC dc(860, 500);
    GridRender grid;
    grid.Configure(ViewArgs(&dc, kPlot, 7));
    grid.Draw(&dc);
    const gdi::Bitmap& bmp = *dc.GetBitmap();
    // 760 x 400 with 14 x 5 columns: minor steps of 760 / 70 pixels; the snapped right edge stays 820.
    EXPECT_EQ(grid.Args().rect, kPlot);
    EXPECT_EQ(bmp.GetPixel(820, 420), kGrey);
    EXPECT_EQ(bmp.GetPixel(440, 220), kGrey);
    SaveTestPicture(bmp, "graticule");
}

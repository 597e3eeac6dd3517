#include "workspace/PlotLayout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct LayoutCase {
    const char* what;
    gdi::Rect client;
    ViewMargins margins;
    int32_t columns;
    int32_t rows;
    // Worked out by hand: the plot is the client less the margins; line k of n across a width w lies at
    // trunc(k × (w / n)) in single precision from the plot's left (top) edge, and the right and bottom
    // edges move onto the last lines.
    gdi::Rect plot;
    int32_t expectedColumns;
    int32_t expectedRows;
    std::vector<int32_t> vertical;   // left to right
    std::vector<int32_t> horizontal; // bottom to top
};

TEST(PlotLayout, PlotRectangleAndDivisionLinesForAFewWindows) {
    const LayoutCase cases[] = {
        {"the workspace's 860 x 500 window: 760 / 14 = 54.29 pixels a column, 400 / 8 = 50 a row",
         {0, 0, 860, 500},
         {60, 20, 40, 80},
         14,
         8,
         {60, 20, 820, 420},
         14,
         8,
         {60, 114, 168, 222, 277, 331, 385, 440, 494, 548, 602, 657, 711, 765, 820},
         {420, 370, 320, 270, 220, 170, 120, 70, 20}},
        {"640 x 400: 540 / 14 = 38.57 a column, 300 / 8 = 37.5 a row",
         {0, 0, 640, 400},
         {60, 20, 40, 80},
         14,
         8,
         {60, 20, 600, 320},
         14,
         8,
         {60, 98, 137, 175, 214, 252, 291, 330, 368, 407, 445, 484, 522, 561, 600},
         {320, 282, 245, 207, 170, 132, 95, 57, 20}},
        {"a client away from the origin; 11 × (52 / 11) falls short of 52, so the right edge moves to 81",
         {10, 5, 112, 125},
         {20, 10, 30, 15},
         11,
         5,
         {30, 15, 81, 110},
         11,
         5,
         {30, 34, 39, 44, 48, 53, 58, 63, 67, 72, 77, 81},
         {110, 91, 72, 53, 34, 15}},
        {"no columns: the default 14 x 8",
         {0, 0, 200, 100},
         {30, 10, 30, 10},
         0,
         8,
         {30, 10, 170, 90},
         14,
         8,
         {30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160, 170},
         {90, 80, 70, 60, 50, 40, 30, 20, 10}},
        {"more than 100 rows: the default 14 x 8 (the columns asked for are dropped too)",
         {0, 0, 200, 100},
         {30, 10, 30, 10},
         10,
         101,
         {30, 10, 170, 90},
         14,
         8,
         {30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160, 170},
         {90, 80, 70, 60, 50, 40, 30, 20, 10}},
    };
    for (const LayoutCase& c : cases) {
        PlotLayout layout;
        layout.SetMargins(c.margins);
        layout.Place(c.client);
        layout.SetDivisions(c.columns, c.rows);
        EXPECT_EQ(layout.ClientRect(), c.client) << c.what;
        EXPECT_EQ(layout.PlotRect(), c.plot) << c.what;
        EXPECT_EQ(layout.Columns(), c.expectedColumns) << c.what;
        EXPECT_EQ(layout.Rows(), c.expectedRows) << c.what;
        EXPECT_EQ(layout.VerticalLines(), c.vertical) << c.what;
        EXPECT_EQ(layout.HorizontalLines(), c.horizontal) << c.what;
    }
}

TEST(PlotLayout, PlacingAgainStartsFromTheClientLessTheMargins) {
    PlotLayout layout;
    layout.SetMargins({20, 10, 30, 15});
    layout.Place({10, 5, 112, 125});
    layout.SetDivisions(11, 5);
    ASSERT_EQ(layout.PlotRect().right, 81); // snapped
    layout.Place({10, 5, 112, 125});
    EXPECT_EQ(layout.PlotRect(), (gdi::Rect{30, 15, 82, 110}));
}

TEST(PlotLayout, PointsAreClampedOntoThePlotAndTheMarginsSurroundIt) {
    PlotLayout layout;
    layout.SetMargins({60, 20, 40, 80});
    layout.Place({0, 0, 860, 500});
    layout.SetDivisions(14, 8);
    struct {
        gdi::Point in;
        gdi::Point out;
    } const points[] = {
        {{400, 200}, {400, 200}}, // inside
        {{0, 0}, {60, 20}},       // above left
        {{900, 600}, {820, 420}}, // below right: the edges are included
        {{820, 10}, {820, 20}},   // on the right edge, above the top
    };
    for (const auto& p : points) {
        EXPECT_EQ(layout.ClampToPlot(p.in), p.out) << p.in.x << "," << p.in.y;
    }
    // The right and bottom margins start one pixel beyond the plot, which the graticule's frame covers.
    const tb::PageSpaceRect margins = layout.MarginRects();
    EXPECT_EQ(margins.Left(), (gdi::Rect{0, 0, 60, 500}));
    EXPECT_EQ(margins.Top(), (gdi::Rect{60, 0, 820, 20}));
    EXPECT_EQ(margins.Right(), (gdi::Rect{821, 0, 860, 500}));
    EXPECT_EQ(margins.Bottom(), (gdi::Rect{60, 421, 820, 500}));
}

} // namespace

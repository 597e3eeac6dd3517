#include "workspace/ZoomDrag.h"

#include <gtest/gtest.h>

namespace {

// The workspace's plot in an 860 x 500 window.
constexpr gdi::Rect kPlot{60, 20, 820, 420};

constexpr ZoomDrag::BandAxes kAlongX{true, false};
constexpr ZoomDrag::BandAxes kAlongY{false, true};
constexpr ZoomDrag::BandAxes kAlongXY{true, true};

struct BandCase {
    const char* what;
    ZoomDrag::BandAxes axes;
    gdi::Point down;
    gdi::Point up; // on the plot, as the view clamps it
    // The corners the zoom goes from and to, and the band drawn between them.
    gdi::Point start;
    gdi::Point end;
    gdi::Rect band;
};

TEST(ZoomDrag, TheBandSpansThePlotAlongAnAxisItDoesNotZoom) {
    const BandCase cases[] = {
        {"along x: the whole height",
         kAlongX,
         {100, 100},
         {300, 200},
         {100, 20},
         {300, 420},
         {100, 20, 300, 420}},
        {"along y: the whole width",
         kAlongY,
         {100, 100},
         {300, 200},
         {60, 100},
         {820, 200},
         {60, 100, 820, 200}},
        {"both: the mouse's rectangle",
         kAlongXY,
         {100, 100},
         {300, 200},
         {100, 100},
         {300, 200},
         {100, 100, 300, 200}},
        {"dragged up and left: the band is normalised, the corners keep their order",
         kAlongXY,
         {300, 200},
         {100, 100},
         {300, 200},
         {100, 100},
         {100, 100, 300, 200}},
        {"from the plot's top-left corner to its bottom-right one",
         kAlongX,
         {60, 20},
         {820, 420},
         {60, 20},
         {820, 420},
         {60, 20, 820, 420}},
    };
    for (const BandCase& c : cases) {
        ZoomDrag drag;
        drag.Begin(c.down, kPlot, c.axes);
        ASSERT_TRUE(drag.IsDragging()) << c.what;
        EXPECT_EQ(drag.Start(), c.start) << c.what;
        EXPECT_FALSE(drag.HasBand()) << c.what;
        EXPECT_EQ(drag.Drag(c.up, kPlot, c.axes), c.band) << c.what;
        EXPECT_EQ(drag.Band(), c.band) << c.what;
        EXPECT_TRUE(drag.HasBand()) << c.what;
        EXPECT_EQ(ZoomDrag::EndPoint(c.up, kPlot, c.axes), c.end) << c.what;
        drag.End();
        EXPECT_FALSE(drag.HasBand()) << c.what;
    }
}

TEST(ZoomDrag, OnlyAPressOnThePlotStartsABandAndOnlyABandWithAnAreaZooms) {
    ZoomDrag drag;
    drag.Begin({30, 100}, kPlot, kAlongXY); // in the left margin
    EXPECT_FALSE(drag.IsDragging());
    // The plot's right and bottom edges lie outside it, as for every rectangle.
    drag.Begin({820, 100}, kPlot, kAlongXY);
    EXPECT_FALSE(drag.IsDragging());
    drag.Begin({100, 420}, kPlot, kAlongXY);
    EXPECT_FALSE(drag.IsDragging());

    drag.Begin({200, 200}, kPlot, kAlongXY);
    ASSERT_TRUE(drag.IsDragging());
    // Back to where it started, or along one line only: a band without an area zooms nothing.
    drag.Drag({200, 200}, kPlot, kAlongXY);
    EXPECT_FALSE(drag.HasBand());
    drag.Drag({300, 200}, kPlot, kAlongXY);
    EXPECT_FALSE(drag.HasBand());
    // Along x the band has the plot's height however flat the mouse's path is.
    drag.Begin({200, 200}, kPlot, kAlongX);
    drag.Drag({300, 200}, kPlot, kAlongX);
    EXPECT_TRUE(drag.HasBand());
}

TEST(ZoomDrag, ANewBandForgetsTheLastOne) {
    ZoomDrag drag;
    drag.Begin({100, 100}, kPlot, kAlongXY);
    drag.Drag({300, 200}, kPlot, kAlongXY);
    drag.End();
    drag.Begin({400, 300}, kPlot, kAlongXY);
    EXPECT_EQ(drag.Start(), (gdi::Point{400, 300}));
    EXPECT_TRUE(drag.Band().IsEmpty());
    EXPECT_FALSE(drag.HasBand());
}

} // namespace

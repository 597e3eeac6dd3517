#include "render/MeasureReferenceLine.h"
#include "render/ReferenceLine.h"

#include "platform/DC.h"
#include "platform/HeadlessWindow.h"

#include "RenderFixtures.h"

#include <gtest/gtest.h>

#include <vector>

using gdi::Point;
using gdi::Rect;
using namespace renderfix;

namespace {

// A line configured over the views' plot rectangle (60, 20, 820, 420).
template <class Line> Line Configured(gdi::DC* dc, int32_t orientation, HeadlessWindow* window = nullptr) {
    Line line;
    line.Configure(kPlot, orientation, nullptr, nullptr, dc, window);
    return line;
}

} // namespace

TEST(ReferenceLine, ALineWithoutAContextGrabsNothingAndDrawsNothing) {
    // A new line has no place yet: no click grabs it, and painting has nothing to paint on.
    ReferenceLine line;
    EXPECT_FALSE(line.IsDragging());
    for (const Point p : {Point{0, 0}, Point{60, 20}, Point{440, 200}, Point{-1, -1}}) {
        EXPECT_FALSE(line.HitTest(p)) << p.x << ", " << p.y;
    }
    line.Paint();

    // A configuration without a context is ignored entirely: the line keeps its vertical orientation and
    // its empty bounds, so a move places it at the origin and nothing is drawn with the offered pen.
    const gdi::Pen pen(1, kYellow);
    line.Configure(kPlot, ReferenceLine::kHorizontal, &pen, &pen, nullptr);
    EXPECT_EQ(line.Bounds(), Rect{});
    EXPECT_EQ(line.Orientation(), ReferenceLine::kVertical);
    line.MoveThrough({440, 200});
    EXPECT_FALSE(line.HitTest({440, 200}));
    line.Paint();

    // Given a context, the same line is placed in the bounds and drawn with the default red pen.
    gdi::DC dc(860, 500);
    line.Configure(kPlot, ReferenceLine::kVertical, nullptr, nullptr, &dc);
    line.MoveThrough({440, 200});
    EXPECT_TRUE(line.HitTest({440, 200}));
    line.Paint();
    EXPECT_EQ(dc.GetBitmap()->GetPixel(440, 200), kRed);
    EXPECT_EQ(CountColour(*dc.GetBitmap(), kRed, Rect{0, 0, 439, 500}), 0);
}

TEST(ReferenceLine, ConfigureCopiesPensOrDefaultsToRedTwoPixels) {
    gdi::DC dc(860, 500);
    const ReferenceLine plain = Configured<ReferenceLine>(&dc, 1);
    EXPECT_EQ(plain.PenWidth(), 2);
    EXPECT_EQ(plain.LinePen(), gdi::Pen(2, kRed));
    EXPECT_EQ(plain.Bounds(), kPlot);
    EXPECT_EQ(plain.Context(), &dc);

    ReferenceLine custom;
    const gdi::Pen line(3, kYellow);
    const gdi::Pen second(1, kCyan);
    custom.Configure(kPlot, 0, &line, &second, &dc);
    EXPECT_EQ(custom.PenWidth(), 3);
    EXPECT_EQ(custom.LinePen(), line);
    EXPECT_EQ(custom.SecondPen(), second);
    EXPECT_EQ(custom.Orientation(), 0);
}

TEST(ReferenceLine, MoveThroughClampsIntoTheBounds) {
    gdi::DC dc(860, 500);
    ReferenceLine line = Configured<ReferenceLine>(&dc, 1);
    struct Case {
        const char* what;
        int32_t orientation;
        Point through;
        Point start;
        Point end;
        Rect hit;
    } cases[] = {
        {"vertical beyond right", 1, {900, 100}, {819, 20}, {819, 420}, {814, 20, 824, 420}},
        {"vertical at right", 1, {820, 100}, {819, 20}, {819, 420}, {814, 20, 824, 420}},
        {"vertical left of the bounds", 1, {-5, 100}, {60, 20}, {60, 420}, {55, 20, 65, 420}},
        {"vertical inside", 1, {440, 999}, {440, 20}, {440, 420}, {435, 20, 445, 420}},
        {"horizontal below", 0, {100, 500}, {60, 419}, {820, 419}, {60, 414, 820, 424}},
        {"horizontal above", 0, {100, 0}, {60, 20}, {820, 20}, {60, 15, 820, 25}},
        {"horizontal inside", 0, {100, 200}, {60, 200}, {820, 200}, {60, 195, 820, 205}},
    };
    for (const Case& c : cases) {
        line.Configure(kPlot, c.orientation, nullptr, nullptr, &dc);
        EXPECT_EQ(line.MoveThrough(c.through), 5) << c.what;
        EXPECT_EQ(line.StartPoint(), c.start) << c.what;
        EXPECT_EQ(line.EndPoint(), c.end) << c.what;
        EXPECT_EQ(line.HitRect(), c.hit) << c.what;
    }
    // Another orientation moves nothing and returns the whole tolerance.
    line.Configure(kPlot, 2, nullptr, nullptr, &dc);
    EXPECT_EQ(line.MoveThrough({100, 100}), 10);
    EXPECT_EQ(line.StartPoint(), (Point{60, 200}));
}

TEST(ReferenceLine, HitTestExcludesTheRightEdge) {
    gdi::DC dc(860, 500);
    ReferenceLine line = Configured<ReferenceLine>(&dc, 1);
    line.MoveThrough({900, 100});
    EXPECT_FALSE(line.HitTest({824, 100}));
    EXPECT_TRUE(line.HitTest({814, 100}));
    EXPECT_TRUE(line.HitTest({823, 419}));
    EXPECT_FALSE(line.HitTest({819, 420}));
    EXPECT_FALSE(line.HitTest({813, 100}));
}

TEST(ReferenceLine, DragFollowsOnlyWhileDraggingOrForced) {
    gdi::DC dc(860, 500);
    ReferenceLine line = Configured<ReferenceLine>(&dc, 1);
    line.MoveThrough({440, 0});
    line.Drag({500, 0}, false);
    EXPECT_EQ(line.StartPoint().x, 440);
    line.Drag({500, 0}, true);
    EXPECT_EQ(line.StartPoint().x, 500);
    line.BeginDrag(true);
    EXPECT_TRUE(line.IsDragging());
    line.Drag({600, 0}, false);
    EXPECT_EQ(line.StartPoint().x, 600);
    line.EndDrag();
    EXPECT_FALSE(line.IsDragging());
    line.Drag({700, 0}, false);
    EXPECT_EQ(line.StartPoint().x, 600);
}

TEST(ReferenceLine, CursorShapesGoToTheWindow) {
    gdi::DC dc(860, 500);
    HeadlessWindow window(860, 500);
    ReferenceLine vertical = Configured<ReferenceLine>(&dc, 1, &window);
    vertical.BeginDrag(true);
    EXPECT_EQ(window.CurrentCursor(), CursorShape::SizeWE);
    vertical.EndDrag();
    EXPECT_EQ(window.CurrentCursor(), CursorShape::Arrow);
    vertical.EndDrag(); // not dragging: no cursor change
    EXPECT_EQ(window.CursorHistory().size(), 2u);

    ReferenceLine horizontal = Configured<ReferenceLine>(&dc, 0, &window);
    horizontal.SetDragCursor(true);
    EXPECT_EQ(window.CurrentCursor(), CursorShape::SizeNS);
    horizontal.SetDragCursor(false);
    EXPECT_EQ(window.CurrentCursor(), CursorShape::Arrow);

    ReferenceLine other = Configured<ReferenceLine>(&dc, 3, &window);
    other.SetDragCursor(true); // no sizing cursor for another orientation
    EXPECT_EQ(window.CursorHistory(), (std::vector<CursorShape>{CursorShape::SizeWE, CursorShape::Arrow,
                                                                CursorShape::SizeNS, CursorShape::Arrow}));
    // BeginDrag(false) shows the arrow.
    vertical.BeginDrag(false);
    EXPECT_EQ(window.CursorHistory().back(), CursorShape::Arrow);
    EXPECT_EQ(window.CursorHistory().size(), 5u);
}

TEST(ReferenceLine, PaintDrawsTheLineWithItsPen) {
    gdi::DC dc(860, 500);
    ReferenceLine line = Configured<ReferenceLine>(&dc, 1);
    line.MoveThrough({900, 100});
    line.Paint();
    const gdi::Bitmap& bmp = *dc.GetBitmap();
    // A 2-pixel red pen along x = 819 from y = 20, the end point excluded.
    EXPECT_EQ(bmp.GetPixel(819, 200), kRed);
    EXPECT_EQ(CountColour(bmp, kRed, Rect{817, 200, 822, 201}), 2);
    EXPECT_EQ(CountColour(bmp, kRed, Rect{0, 421, 860, 500}), 0);
    EXPECT_EQ(dc.GetPen(), gdi::Pen()); // the previous pen is restored
    EXPECT_EQ(dc.GetBkMode(), gdi::TRANSPARENT);

    gdi::DC dc2(100, 100);
    ReferenceLine hidden;
    hidden.Configure(Rect{0, 0, 100, 100}, 2, nullptr, nullptr, &dc2);
    hidden.MoveThrough({50, 50});
    hidden.Paint();
    EXPECT_EQ(CountColour(*dc2.GetBitmap(), kBlack), 100 * 100);
}

TEST(MeasureReferenceLine, DrawsAroundTheRoundHandle) {
    gdi::DC dc(860, 500);
    MeasureReferenceLine cursor;
    const gdi::Pen pen(1, kRed);
    cursor.Configure(kPlot, 1, &pen, &pen, &dc);
    EXPECT_EQ(cursor.HandleColour(), 0xFFFFFF00u);
    cursor.MoveThrough({440, 220});
    ValueProbe value;
    value.point = {440, 200};
    cursor.SetValue(value);
    cursor.Paint();
    const gdi::Bitmap& bmp = *dc.GetBitmap();

    // Line from the top down to the handle's top (excluded), and from its bottom down to the end (excluded).
    EXPECT_EQ(CountColour(bmp, kRed, Rect{440, 20, 441, 197}), 177);
    EXPECT_EQ(CountColour(bmp, kRed, Rect{440, 203, 441, 420}), 217);
    EXPECT_EQ(bmp.GetPixel(440, 420), kBlack);
    EXPECT_EQ(bmp.GetPixel(440, 19), kBlack);
    // The handle: a hollow yellow circle over (437, 197)-(443, 203).
    const Rect handle{437, 197, 443, 203};
    EXPECT_GT(CountColour(bmp, kYellow, handle), 8);
    EXPECT_EQ(CountColour(bmp, kYellow), CountColour(bmp, kYellow, handle));
    EXPECT_EQ(bmp.GetPixel(440, 200), kBlack); // hollow: the null brush
    EXPECT_EQ(bmp.GetPixel(437, 197), kBlack); // round: no corner
    EXPECT_EQ(CountColour(bmp, kRed, handle), 0);
    // Pen and brush restored.
    EXPECT_EQ(dc.GetPen(), gdi::Pen());
    EXPECT_EQ(dc.GetBrush(), gdi::Brush());
}

TEST(MeasureReferenceLine, HorizontalMeasureLineMovesButDrawsNothing) {
    gdi::DC dc(860, 500);
    MeasureReferenceLine cursor = Configured<MeasureReferenceLine>(&dc, 0);
    cursor.MoveThrough({100, 200});
    EXPECT_TRUE(cursor.HitTest({300, 200}));
    cursor.Paint();
    EXPECT_EQ(CountOther(*dc.GetBitmap(), kBlack, dc.GetBitmap()->Bounds()), 0);
}

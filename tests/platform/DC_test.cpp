#include "platform/DC.h"

#include "support/PngOutput.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <set>
#include <utility>
#include <vector>

using gdi::Bitmap;
using gdi::DC;
using gdi::Point;
using gdi::Rect;
using gdi::Rgb;

namespace {

constexpr gdi::ColorRef kBlack = Rgb(0, 0, 0);
constexpr gdi::ColorRef kWhite = Rgb(255, 255, 255);
constexpr gdi::ColorRef kRed = Rgb(255, 0, 0);
constexpr gdi::ColorRef kGreen = Rgb(0, 255, 0);
constexpr gdi::ColorRef kBlue = Rgb(0, 0, 255);

using PixelSet = std::set<std::pair<int, int>>;

// Every pixel that is not black.
PixelSet Lit(const Bitmap& bitmap) {
    PixelSet lit;
    for (int y = 0; y < bitmap.Height(); ++y) {
        for (int x = 0; x < bitmap.Width(); ++x) {
            if (bitmap.GetPixel(x, y) != kBlack) {
                lit.insert({x, y});
            }
        }
    }
    return lit;
}

// A plain line drawer written from the rule itself: for every step along the major axis, the pixel on the
// minor axis nearest the ideal line, the smaller one on a tie; the end point left out; clipped per pixel.
PixelSet ReferenceLine(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int width, int height) {
    PixelSet pixels;
    const int64_t dx = x1 - x0;
    const int64_t dy = y1 - y0;
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const int64_t n = xMajor ? std::llabs(dx) : std::llabs(dy);
    for (int64_t i = 0; i < n; ++i) {
        // Ideal minor coordinate = (minor0 * n + i * dMinor) / n, compared exactly in integers.
        const int64_t major = (xMajor ? x0 : y0) + (((xMajor ? dx : dy) > 0) ? i : -i);
        const long double ideal = (long double)(xMajor ? y0 : x0) + (long double)(i) * (xMajor ? dy : dx) / n;
        const int64_t below = int64_t(std::floor(ideal));
        const int64_t numerator = (xMajor ? y0 : x0) * n + i * (xMajor ? dy : dx);
        // Distances in units of 1/n from the two candidates below and below + 1.
        const int64_t dBelow = numerator - below * n;
        const int64_t dAbove = (below + 1) * n - numerator;
        const int64_t minor = (dBelow <= dAbove) ? below : below + 1;
        const int64_t x = xMajor ? major : minor;
        const int64_t y = xMajor ? minor : major;
        if (x >= 0 && y >= 0 && x < width && y < height) {
            pixels.insert({int(x), int(y)});
        }
    }
    return pixels;
}

PixelSet DrawLine(Point from, Point to, int width = 64, int height = 48) {
    Bitmap bitmap(width, height);
    DC dc(&bitmap);
    dc.SelectObject(gdi::Pen(1, kWhite));
    dc.MoveTo(from);
    dc.LineTo(to);
    return Lit(bitmap);
}

} // namespace

TEST(DCLine, KnownPixelSetsExcludeTheEndPoint) {
    struct Case {
        const char* what;
        Point from;
        Point to;
        PixelSet expected;
    };
    const Case cases[] = {
        {"flat, ties go up", {0, 0}, {4, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {"same line backwards, ties still go up", {4, 2}, {0, 0}, {{4, 2}, {3, 1}, {2, 1}, {1, 0}}},
        {"steep, ties go left", {0, 0}, {2, 4}, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
        {"steep backwards", {2, 4}, {0, 0}, {{2, 4}, {1, 3}, {1, 2}, {0, 1}}},
        {"horizontal", {2, 3}, {6, 3}, {{2, 3}, {3, 3}, {4, 3}, {5, 3}}},
        {"horizontal leftwards", {6, 3}, {2, 3}, {{6, 3}, {5, 3}, {4, 3}, {3, 3}}},
        {"vertical", {5, 1}, {5, 4}, {{5, 1}, {5, 2}, {5, 3}}},
        {"diagonal", {1, 1}, {4, 4}, {{1, 1}, {2, 2}, {3, 3}}},
        {"anti-diagonal", {4, 1}, {1, 4}, {{4, 1}, {3, 2}, {2, 3}}},
        {"no length draws nothing", {3, 3}, {3, 3}, {}},
        {"one step", {3, 3}, {4, 3}, {{3, 3}}},
        {"shallow 1 in 3", {0, 5}, {6, 3}, {{0, 5}, {1, 5}, {2, 4}, {3, 4}, {4, 4}, {5, 3}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DrawLine(c.from, c.to), c.expected) << c.what;
    }
}

TEST(DCLine, EveryOctantStepsOncePerMajorPixelAndLeavesTheEndOut) {
    const Point centre{32, 24};
    const Point offsets[] = {{9, 4},  {4, 9},  {-4, 9},  {-9, 4},  {-9, -4}, {-4, -9}, {4, -9},  {9, -4},
                             {10, 0}, {0, 10}, {-10, 0}, {0, -10}, {7, 7},   {-7, 7},  {-7, -7}, {7, -7}};
    for (const Point& d : offsets) {
        const Point end{centre.x + d.x, centre.y + d.y};
        const PixelSet lit = DrawLine(centre, end);
        SCOPED_TRACE(testing::Message() << "to (" << d.x << ", " << d.y << ")");
        EXPECT_EQ(lit.size(), size_t(std::max(std::abs(d.x), std::abs(d.y))));
        EXPECT_EQ(lit.count({centre.x, centre.y}), 1u);
        EXPECT_EQ(lit.count({end.x, end.y}), 0u);
        // Every pixel lies within half a pixel of the ideal line along the minor axis.
        for (const auto& [x, y] : lit) {
            if (std::abs(d.x) >= std::abs(d.y)) {
                const double ideal = centre.y + double(x - centre.x) * d.y / d.x;
                EXPECT_LE(std::abs(y - ideal), 0.5);
            } else {
                const double ideal = centre.x + double(y - centre.y) * d.x / d.y;
                EXPECT_LE(std::abs(x - ideal), 0.5);
            }
        }
        EXPECT_EQ(lit, ReferenceLine(centre.x, centre.y, end.x, end.y, 64, 48));
    }
}

TEST(DCLine, ClippedLinesMatchTheReferenceOnRandomLines) {
    std::mt19937 random(20261212);
    std::uniform_int_distribution<int> near(-20, 84);
    std::uniform_int_distribution<int> far(-6000, 6000);
    for (int i = 0; i < 3000; ++i) {
        const bool farOut = i % 2 == 1;
        const Point from{farOut ? far(random) : near(random), farOut ? far(random) : near(random)};
        const Point to{near(random), near(random)};
        const Point a = (i % 4 == 3) ? to : from; // both directions
        const Point b = (i % 4 == 3) ? from : to;
        ASSERT_EQ(DrawLine(a, b), ReferenceLine(a.x, a.y, b.x, b.y, 64, 48))
            << "(" << a.x << ", " << a.y << ") to (" << b.x << ", " << b.y << ")";
    }
}

TEST(DCLine, LinesAtTheExtremesOfTheCoordinateRangeDoNotOverflow) {
    const int32_t big = std::numeric_limits<int32_t>::max();
    const int32_t small = std::numeric_limits<int32_t>::min();
    // Through the bitmap and far beyond both ends: only the visible pixels are set, nothing crashes.
    const PixelSet across = DrawLine({small, 10}, {big, 10});
    EXPECT_EQ(across.size(), 64u);
    const PixelSet corner = DrawLine({small, small}, {big, big});
    EXPECT_FALSE(corner.empty());
    for (const auto& [x, y] : corner) {
        EXPECT_LE(std::abs(x - y), 1);
    }
    EXPECT_TRUE(DrawLine({small, small}, {small, big}).empty());
}

TEST(DCLine, PolylineDrawsEverySegmentButTheLastPoint) {
    Bitmap bitmap(20, 20);
    DC dc(&bitmap);
    dc.SelectObject(gdi::Pen(1, kRed));
    const std::vector<Point> points = {{2, 2}, {10, 2}, {10, 10}, {2, 10}};
    dc.MoveTo(15, 15);
    EXPECT_TRUE(dc.Polyline(points));
    EXPECT_EQ(dc.GetCurrentPosition(), (Point{15, 15})); // Polyline neither uses nor moves it
    PixelSet expected;
    for (int x = 2; x < 10; ++x) {
        expected.insert({x, 2});       // first segment: (2,2)..(9,2)
        expected.insert({12 - x, 10}); // third segment: (10,10)..(3,10)
    }
    for (int y = 2; y < 10; ++y) {
        expected.insert({10, y}); // second: (10,2)..(10,9)
    }
    EXPECT_EQ(Lit(bitmap), expected);
    EXPECT_EQ(bitmap.GetPixel(2, 10), kBlack); // the last point

    EXPECT_FALSE(dc.Polyline(points.data(), 1));
    EXPECT_FALSE(dc.Polyline(nullptr, 4));
}

TEST(DCLine, MillionPointPolylineFarOutsideIsClippedBeforeStepping) {
    // Each segment spans billions of pixels but crosses the bitmap: stepping them unclipped would never end.
    std::vector<Point> points(1000000);
    for (size_t i = 0; i < points.size(); ++i) {
        const int32_t x = int32_t(i % 860);
        points[i] = {x, (i % 2 == 0) ? -2000000000 : 2000000000};
    }
    Bitmap bitmap(860, 50);
    DC dc(&bitmap);
    dc.SelectObject(gdi::Pen(1, kGreen));
    EXPECT_TRUE(dc.Polyline(points));
    // (400, -2e9) to (401, 2e9) passes y = 0 exactly half-way between x = 400 and 401: the left one is lit;
    // below that row the line is nearer to 401 (and its neighbours nearer to 399 and 401).
    EXPECT_EQ(bitmap.GetPixel(400, 0), kGreen);
    EXPECT_EQ(bitmap.GetPixel(401, 25), kGreen);
    EXPECT_EQ(bitmap.GetPixel(400, 25), kBlack);
}

TEST(DCLine, NullPenAndNoBitmapDrawNothing) {
    Bitmap bitmap(10, 10);
    DC dc(&bitmap);
    dc.SelectObject(gdi::Pen::Null());
    dc.MoveTo(0, 0);
    EXPECT_TRUE(dc.LineTo(9, 9));
    EXPECT_TRUE(Lit(bitmap).empty());
    EXPECT_EQ(dc.GetCurrentPosition(), (Point{9, 9}));

    DC empty;
    empty.MoveTo(0, 0);
    EXPECT_TRUE(empty.LineTo(5, 5));
    EXPECT_EQ(empty.SetPixel(1, 1, kRed), gdi::kInvalidColor);
    EXPECT_EQ(empty.GetPixel(1, 1), gdi::kInvalidColor);
    empty.FillSolidRect(Rect{0, 0, 4, 4}, kRed);
    EXPECT_EQ(empty.GetSize(), (gdi::Size{0, 0}));
}

TEST(DCLine, WidePenStampsARoundDotAlongThePath) {
    struct Case {
        int width;
        int rowsCovered;    // height of a horizontal line
        int firstRowOffset; // its top row relative to the path
    };
    const Case cases[] = {{2, 2, -1}, {3, 3, -1}, {4, 4, -2}, {5, 5, -2}};
    for (const Case& c : cases) {
        Bitmap bitmap(40, 30);
        DC dc(&bitmap);
        dc.SelectObject(gdi::Pen(c.width, kBlue));
        dc.MoveTo(10, 15);
        dc.LineTo(30, 15);
        SCOPED_TRACE(c.width);
        // Away from the ends every column covers exactly the pen width, placed as documented.
        for (int y = 0; y < 30; ++y) {
            const bool inside = y >= 15 + c.firstRowOffset && y < 15 + c.firstRowOffset + c.rowsCovered;
            EXPECT_EQ(bitmap.GetPixel(20, y) == kBlue, inside) << "row " << y;
        }
        // Nothing beyond the dot stamped on the last path pixel (29, 15).
        const int reach = c.width - 1 - c.width / 2;
        EXPECT_EQ(bitmap.GetPixel(29 + reach, 15), kBlue);
        EXPECT_EQ(bitmap.GetPixel(29 + reach + 1, 15), kBlack);
    }

    // A wide pen clips at the borders without losing the visible part of a dot.
    Bitmap bitmap(10, 10);
    DC dc(&bitmap);
    dc.SelectObject(gdi::Pen(3, kRed));
    dc.MoveTo(-1, -5);
    dc.LineTo(-1, 20);
    for (int y = 0; y < 10; ++y) {
        EXPECT_EQ(bitmap.GetPixel(0, y), kRed);
        EXPECT_EQ(bitmap.GetPixel(1, y), kBlack);
    }
}

TEST(DCRect, FillSolidRectCoversLeftToRightMinusOne) {
    Bitmap bitmap(20, 20);
    DC dc(&bitmap);
    dc.FillSolidRect(Rect{3, 4, 8, 6}, kRed);
    PixelSet expected;
    for (int y = 4; y < 6; ++y) {
        for (int x = 3; x < 8; ++x) {
            expected.insert({x, y});
        }
    }
    EXPECT_EQ(Lit(bitmap), expected);
    EXPECT_EQ(dc.GetBkColor(), kRed); // left set, as the framework's FillSolidRect does

    // Negative sizes are normalised; parts outside are clipped; empty rectangles paint nothing.
    Bitmap second(10, 10);
    DC dc2(&second);
    dc2.FillSolidRect(5, 5, -2, -2, kGreen); // (3,3)-(5,5)
    EXPECT_EQ(second.GetPixel(3, 3), kGreen);
    EXPECT_EQ(second.GetPixel(4, 4), kGreen);
    EXPECT_EQ(second.GetPixel(5, 5), kBlack);
    dc2.FillSolidRect(Rect{-100, 8, 100, 200}, kBlue);
    EXPECT_EQ(second.GetPixel(0, 9), kBlue);
    EXPECT_EQ(second.GetPixel(9, 8), kBlue);
    EXPECT_EQ(second.GetPixel(9, 7), kBlack);
    dc2.FillSolidRect(Rect{2, 2, 2, 9}, kRed);
    EXPECT_EQ(second.GetPixel(2, 2), kBlack);
}

TEST(DCRect, Draw3dRectIsAOnePixelFrameInsideTheRectangle) {
    Bitmap bitmap(12, 12);
    DC dc(&bitmap);
    dc.Draw3dRect(Rect{2, 3, 8, 9}, kRed, kBlue); // covers x 2..7, y 3..8
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x) {
            gdi::ColorRef expected = kBlack;
            const bool inX = x >= 2 && x <= 7;
            const bool inY = y >= 3 && y <= 8;
            if (inX && inY) {
                if (x == 7 || y == 8) {
                    expected =
                        kBlue; // right and bottom edges, including the top-right and bottom-left corners
                } else if (x == 2 || y == 3) {
                    expected = kRed;
                }
            }
            EXPECT_EQ(bitmap.GetPixel(x, y), expected) << x << ", " << y;
        }
    }
    // The graticule's frame trick: right + 1 and bottom + 1 include the right and bottom edge pixels.
    Bitmap frame(10, 10);
    DC frameDC(&frame);
    frameDC.Draw3dRect(Rect{1, 1, 8 + 1, 6 + 1}, kGreen, kGreen);
    EXPECT_EQ(frame.GetPixel(8, 6), kGreen);
    EXPECT_EQ(frame.GetPixel(8, 1), kGreen);
    EXPECT_EQ(frame.GetPixel(1, 6), kGreen);
    EXPECT_EQ(frame.GetPixel(9, 7), kBlack);
    EXPECT_EQ(frame.GetPixel(4, 4), kBlack);
}

TEST(DCPixel, SetPixelClipsAndReports) {
    Bitmap bitmap(4, 3);
    DC dc(&bitmap);
    EXPECT_EQ(dc.SetPixel(3, 2, kRed), kRed);
    EXPECT_TRUE(dc.SetPixelV(0, 0, kGreen));
    EXPECT_FALSE(dc.SetPixelV(4, 0, kGreen));
    EXPECT_FALSE(dc.SetPixelV(0, -1, kGreen));
    EXPECT_EQ(dc.SetPixel(-1, 0, kGreen), gdi::kInvalidColor);
    EXPECT_EQ(dc.GetPixel(3, 2), kRed);
    EXPECT_EQ(dc.GetPixel(0, 0), kGreen);
    EXPECT_EQ(dc.GetPixel(0, 3), gdi::kInvalidColor);
    EXPECT_EQ(Lit(bitmap).size(), 2u);
    // The pixel words carry an opaque alpha byte.
    EXPECT_EQ(bitmap.Row(2)[3], 0xFFFF0000u);
    EXPECT_EQ(gdi::ColorFromArgb(0xFFFF0000u), kRed);
}

TEST(DCSelect, SelectReturnsThePreviousObjectAndGuardsRestoreIt) {
    DC dc(4, 4);
    EXPECT_EQ(dc.GetPen(), gdi::Pen(1, kBlack));
    EXPECT_EQ(dc.GetBrush(), gdi::Brush(kWhite));
    EXPECT_EQ(dc.GetBkMode(), gdi::OPAQUE);
    const gdi::Pen red(2, kRed);
    EXPECT_EQ(dc.SelectObject(red), gdi::Pen(1, kBlack));
    {
        gdi::ScopedSelect pen(dc, gdi::Pen(1, kGreen));
        gdi::ScopedSelect brush(dc, gdi::Brush::Null());
        gdi::ScopedSelect font(dc, gdi::Font("Arial", 15));
        EXPECT_EQ(dc.GetPen(), gdi::Pen(1, kGreen));
        EXPECT_TRUE(dc.GetBrush().IsNull());
        EXPECT_EQ(dc.GetFont().Height(), 15);
        EXPECT_EQ(pen.Previous(), red);
    }
    EXPECT_EQ(dc.GetPen(), red);
    EXPECT_EQ(dc.GetBrush(), gdi::Brush(kWhite));
    EXPECT_EQ(dc.GetFont().Height(), 16);
    EXPECT_EQ(dc.SetTextColor(kRed), kBlack);
    EXPECT_EQ(dc.SetBkMode(gdi::TRANSPARENT), gdi::OPAQUE);
    EXPECT_EQ(dc.MoveTo(5, 6), (Point{0, 0}));
    EXPECT_EQ(dc.MoveTo(1, 1), (Point{5, 6}));
    EXPECT_EQ(gdi::Pen(0, kRed).Width(), 1); // a zero width draws one pixel wide
}

TEST(DCShape, PolygonFillsWithTheBrushAndOutlinesWithThePen) {
    Bitmap bitmap(30, 30);
    DC dc(&bitmap);
    dc.SelectObject(gdi::Pen(1, kWhite));
    dc.SelectObject(gdi::Brush(kRed));
    // The level marker shape: an arrow pointing right at (20, 15).
    const std::vector<Point> marker = {{0, 9}, {10, 9}, {20, 15}, {10, 21}, {0, 21}, {0, 9}};
    EXPECT_TRUE(dc.Polygon(marker));
    EXPECT_EQ(bitmap.GetPixel(5, 15), kRed);    // inside
    EXPECT_EQ(bitmap.GetPixel(14, 15), kRed);   // inside the point
    EXPECT_EQ(bitmap.GetPixel(0, 9), kWhite);   // a vertex
    EXPECT_EQ(bitmap.GetPixel(20, 15), kWhite); // the tip: closed outline covers every vertex
    EXPECT_EQ(bitmap.GetPixel(5, 21), kWhite);  // bottom edge
    EXPECT_EQ(bitmap.GetPixel(21, 15), kBlack);
    EXPECT_EQ(bitmap.GetPixel(5, 22), kBlack);
    EXPECT_EQ(bitmap.GetPixel(15, 10), kBlack); // outside the slanted upper edge
    SaveTestPicture(bitmap, "dc_polygon_marker");

    // With the null pen the fill alone covers left..right-1 and top..bottom-1 of a square.
    Bitmap square(12, 12);
    DC squareDC(&square);
    squareDC.SelectObject(gdi::Pen::Null());
    squareDC.SelectObject(gdi::Brush(kGreen));
    const std::vector<Point> corners = {{2, 2}, {8, 2}, {8, 8}, {2, 8}};
    squareDC.Polygon(corners);
    PixelSet expected;
    for (int y = 2; y < 8; ++y) {
        for (int x = 2; x < 8; ++x) {
            expected.insert({x, y});
        }
    }
    EXPECT_EQ(Lit(square), expected);

    // Alternate fill: the inner square of a doubled outline stays empty.
    Bitmap holes(20, 20);
    DC holesDC(&holes);
    holesDC.SelectObject(gdi::Pen::Null());
    holesDC.SelectObject(gdi::Brush(kBlue));
    const std::vector<Point> ring = {{0, 0}, {16, 0}, {16, 16}, {0, 16}, {0, 0},
                                     {4, 4}, {12, 4}, {12, 12}, {4, 12}, {4, 4}};
    holesDC.Polygon(ring);
    EXPECT_EQ(holes.GetPixel(2, 8), kBlue);
    EXPECT_EQ(holes.GetPixel(8, 8), kBlack);
    EXPECT_EQ(holes.GetPixel(14, 8), kBlue);

    // A null brush leaves the inside as it was.
    Bitmap hollow(12, 12);
    DC hollowDC(&hollow);
    hollowDC.SelectObject(gdi::Pen(1, kRed));
    hollowDC.SelectObject(gdi::Brush::Null());
    hollowDC.Polygon(corners);
    EXPECT_EQ(hollow.GetPixel(5, 5), kBlack);
    EXPECT_EQ(hollow.GetPixel(8, 8), kRed);
    EXPECT_FALSE(hollowDC.Polygon(corners.data(), 1));
}

TEST(DCShape, PolygonFarOutsideIsClipped) {
    Bitmap bitmap(10, 10);
    DC dc(&bitmap);
    dc.SelectObject(gdi::Brush(kRed));
    dc.SelectObject(gdi::Pen::Null());
    const std::vector<Point> huge = {{-2000000000, -2000000000}, {2000000000, -2000000000}, {0, 2000000000}};
    dc.Polygon(huge);
    EXPECT_EQ(Lit(bitmap).size(), 100u);
}

TEST(DCShape, RoundRectHandleIsAHollowCircleSixPixelsAcross) {
    Bitmap bitmap(16, 16);
    DC dc(&bitmap);
    bitmap.Fill(kBlue); // what lies under a hollow handle must stay
    dc.SelectObject(gdi::Brush::Null());
    dc.SelectObject(gdi::Pen(1, kRed));
    // The handle rectangle of a cursor at (8, 8): (hx - 3, hy - 3, hx + 3, hy + 3).
    EXPECT_TRUE(dc.RoundRect(5, 5, 11, 11, 6, 6));
    PixelSet red;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const gdi::ColorRef c = bitmap.GetPixel(x, y);
            ASSERT_TRUE(c == kRed || c == kBlue);
            if (c == kRed) {
                red.insert({x, y});
            }
        }
    }
    // Inside 5..10 in both directions, touching all four sides, symmetric, corners cut, centre untouched.
    int minX = 99, maxX = -1, minY = 99, maxY = -1;
    for (const auto& [x, y] : red) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
        EXPECT_EQ(red.count({15 - x, y}), 1u) << "mirror in x of " << x << ", " << y;
        EXPECT_EQ(red.count({x, 15 - y}), 1u) << "mirror in y of " << x << ", " << y;
    }
    EXPECT_EQ(minX, 5);
    EXPECT_EQ(maxX, 10);
    EXPECT_EQ(minY, 5);
    EXPECT_EQ(maxY, 10);
    EXPECT_EQ(red.count({5, 5}), 0u);
    EXPECT_EQ(red.count({10, 10}), 0u);
    EXPECT_EQ(red.count({7, 5}), 1u);
    EXPECT_EQ(red.count({5, 7}), 1u);
    EXPECT_EQ(red.count({7, 7}), 0u);
    EXPECT_EQ(red.count({8, 8}), 0u);
    // The ring is closed: a flood from the centre through non-red pixels does not escape.
    PixelSet seen;
    std::vector<std::pair<int, int>> todo = {{7, 7}};
    bool escaped = false;
    while (!todo.empty()) {
        const auto p = todo.back();
        todo.pop_back();
        if (red.count(p) || seen.count(p)) {
            continue;
        }
        if (p.first <= 4 || p.first >= 11 || p.second <= 4 || p.second >= 11) {
            escaped = true;
            break;
        }
        seen.insert(p);
        todo.push_back({p.first + 1, p.second});
        todo.push_back({p.first - 1, p.second});
        todo.push_back({p.first, p.second + 1});
        todo.push_back({p.first, p.second - 1});
    }
    EXPECT_FALSE(escaped);

    // With a brush the inside is filled; with square corners it is a plain framed rectangle.
    Bitmap filled(16, 16);
    DC filledDC(&filled);
    filledDC.SelectObject(gdi::Brush(kGreen));
    filledDC.SelectObject(gdi::Pen(1, kRed));
    filledDC.RoundRect(2, 2, 10, 8, 0, 0);
    EXPECT_EQ(filled.GetPixel(2, 2), kRed);
    EXPECT_EQ(filled.GetPixel(9, 7), kRed);
    EXPECT_EQ(filled.GetPixel(10, 8), kBlack);
    EXPECT_EQ(filled.GetPixel(5, 5), kGreen);
}

TEST(DCShape, RectangleOutlinesAndFills) {
    Bitmap bitmap(12, 12);
    DC dc(&bitmap);
    dc.SelectObject(gdi::Pen(1, kRed));
    dc.SelectObject(gdi::Brush(kGreen));
    dc.Rectangle(Rect{1, 1, 6, 5});
    EXPECT_EQ(bitmap.GetPixel(1, 1), kRed);
    EXPECT_EQ(bitmap.GetPixel(5, 4), kRed);
    EXPECT_EQ(bitmap.GetPixel(5, 1), kRed);
    EXPECT_EQ(bitmap.GetPixel(1, 4), kRed);
    EXPECT_EQ(bitmap.GetPixel(3, 2), kGreen);
    EXPECT_EQ(bitmap.GetPixel(6, 5), kBlack);
    EXPECT_EQ(Lit(bitmap).size(), 20u);
}

TEST(DCBlit, BitBltCopiesTheBlockAndClipsBothSides) {
    DC source(8, 8);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            source.SetPixelV(x, y, Rgb(uint8_t(x * 30), uint8_t(y * 30), 7));
        }
    }
    DC target(10, 10);
    EXPECT_TRUE(target.BitBlt(4, 5, 4, 3, &source, 2, 1, gdi::SRCCOPY));
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            const bool inside = x >= 4 && x < 8 && y >= 5 && y < 8;
            const gdi::ColorRef expected =
                inside ? Rgb(uint8_t((x - 4 + 2) * 30), uint8_t((y - 5 + 1) * 30), 7) : kBlack;
            EXPECT_EQ(target.GetPixel(x, y), expected) << x << ", " << y;
        }
    }
    // Blocks reaching outside either bitmap copy only the common part.
    DC clipped(6, 6);
    EXPECT_TRUE(clipped.BitBlt(-2, 4, 20, 20, &source, 0, 6, gdi::SRCCOPY));
    EXPECT_EQ(clipped.GetPixel(0, 4), Rgb(60, 180, 7));
    EXPECT_EQ(clipped.GetPixel(5, 5), Rgb(210, 210, 7));
    EXPECT_EQ(clipped.GetPixel(0, 3), kBlack);
    EXPECT_FALSE(clipped.BitBlt(0, 0, 2, 2, nullptr, 0, 0, gdi::SRCCOPY));
    EXPECT_FALSE(clipped.BitBlt(0, 0, 2, 2, &source, 0, 0, 0x00EE0086));

    // Within one bitmap an overlapping move keeps the source content.
    DC self(1, 6);
    for (int y = 0; y < 6; ++y) {
        self.SetPixelV(0, y, Rgb(uint8_t(y), 0, 0));
    }
    self.BitBlt(0, 2, 1, 4, &self, 0, 0, gdi::SRCCOPY);
    for (int y = 2; y < 6; ++y) {
        EXPECT_EQ(self.GetPixel(0, y), Rgb(uint8_t(y - 2), 0, 0));
    }
}

TEST(DCBitmap, SizesThatCannotBeMadeGiveAnEmptyBitmap) {
    struct Case {
        int width;
        int height;
        bool ok;
    };
    const Case cases[] = {
        {1, 1, true}, {860, 500, true}, {0, 10, false}, {10, -1, false}, {1 << 20, 1 << 20, false}};
    for (const Case& c : cases) {
        Bitmap bitmap;
        EXPECT_EQ(bitmap.Create(c.width, c.height), c.ok) << c.width << " x " << c.height;
        EXPECT_EQ(bitmap.IsEmpty(), !c.ok);
        if (c.ok) {
            EXPECT_EQ(bitmap.GetPixel(c.width - 1, c.height - 1), kBlack);
        }
    }
}

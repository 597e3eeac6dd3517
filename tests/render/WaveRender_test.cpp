#include "render/WaveRender.h"

#include "platform/DC.h"
#include "support/PngOutput.h"

#include "RenderFixtures.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>
#include <vector>

using gdi::Point;
using gdi::Rect;
using namespace renderfix;

namespace {

using Render = DSOWaveformRender<float>;

// The renderer example: page (60, 20)-(760, 420), index range 0 … 700, y range −4 … 4.
Render ExampleRender(gdi::DC* dc, int32_t kind = tb::kOriginBottomLeft) {
    Render render;
    render.Setup(dc, kind, 0, 700, -4.0f, 4.0f, Rect{60, 20, 760, 420});
    return render;
}

} // namespace

TEST(WaveRender, SetupComputesOriginAndScales) {
    const Render render = ExampleRender(nullptr);
    EXPECT_EQ(render.Origin(), (Point{60, 420}));
    EXPECT_FLOAT_EQ(render.XPixelsPerIndex(), 1.0f);
    EXPECT_FLOAT_EQ(render.YPixelsPerUnit(), 50.0f);

    struct Case {
        int32_t kind;
        Point origin;
    } cases[] = {{0, {60, 20}}, {1, {60, 420}}, {2, {760, 20}}, {3, {760, 420}}};
    for (const Case& c : cases) {
        EXPECT_EQ(ExampleRender(nullptr, c.kind).Origin(), c.origin) << c.kind;
    }
    // Another kind leaves the origin as it was.
    Render render2 = ExampleRender(nullptr, 3);
    render2.Setup(nullptr, 7, 0, 700, -4.0f, 4.0f, Rect{0, 0, 10, 10});
    EXPECT_EQ(render2.Origin(), (Point{760, 420}));
}

TEST(WaveRender, ExampleMappingSampleIAtSixtyPlusI) {
    const Render render = ExampleRender(nullptr);
    std::vector<float> values(700, 0.0f);
    values[100] = 4.0f;
    values[200] = -4.0f;
    values[300] = 1.0f;
    for (int32_t i = 0; i < 700; ++i) {
        const auto p = render.MapPointStrict(values.data(), 700, i, 0);
        ASSERT_TRUE(p.has_value()) << i;
        EXPECT_EQ(p->x, 60 + i);
    }
    EXPECT_EQ(render.MapPointStrict(values.data(), 700, 0, 0)->y, 220); // 420 − trunc(4 × 50)
    EXPECT_EQ(render.MapPointStrict(values.data(), 700, 100, 0)->y, 20);
    EXPECT_EQ(render.MapPointStrict(values.data(), 700, 200, 0)->y, 420);
    EXPECT_EQ(render.MapPointStrict(values.data(), 700, 300, 0)->y, 170);
    // An offset moves the point along the index axis.
    EXPECT_EQ(render.MapPointStrict(values.data(), 700, 0, 25)->x, 85);
}

TEST(WaveRender, OriginKindsOrientTheMapping) {
    // Value 1 above yMin −4 at index 10: 10 pixels along x, 250 along y, in the corner's directions.
    struct Case {
        int32_t kind;
        Point expected;
    } cases[] = {
        {0, {60 + 10, 20 + 250}},
        {1, {60 + 10, 420 - 250}},
        {2, {760 - 10, 20 + 250}},
        {3, {760 - 10, 420 - 250}},
    };
    for (const Case& c : cases) {
        const Render render = ExampleRender(nullptr, c.kind);
        Point p{-1, -1};
        render.MapPoint(1.0f, 50.0f, 10, 1.0f - (-4.0f), p, 0);
        EXPECT_EQ(p, c.expected) << c.kind;
    }
    // An unknown kind writes nothing.
    Render render = ExampleRender(nullptr);
    render.Setup(nullptr, 9, 0, 700, -4.0f, 4.0f, Rect{60, 20, 760, 420});
    Point p{-1, -1};
    render.MapPoint(1.0f, 50.0f, 10, 5.0f, p, 0);
    EXPECT_EQ(p, (Point{-1, -1}));
}

TEST(WaveRender, UndefinedScaleIsErrorParam) {
    gdi::DC dc(800, 500);
    Render render;
    render.Setup(&dc, 1, 0, 700, 2.0f, 2.0f, Rect{60, 20, 760, 420}); // yMax == yMin
    EXPECT_FLOAT_EQ(render.YPixelsPerUnit(), -1.0f);
    std::vector<float> values(700, 2.0f);
    EXPECT_FALSE(render.MapPointStrict(values.data(), 700, 0, 0).has_value());
    std::vector<Point> points{{1, 1}};
    EXPECT_FALSE(render.MapPoints(values.data(), 700, points, 0));
    EXPECT_TRUE(points.empty());
    EXPECT_FALSE(render.DrawSeries(values.data(), 700, tb::kTraceLines, kCyan));
    EXPECT_EQ(CountColour(*dc.GetBitmap(), kCyan), 0);

    // yMax below yMin, and an empty index range.
    render.Setup(&dc, 1, 0, 700, 4.0f, -4.0f, Rect{60, 20, 760, 420});
    EXPECT_FLOAT_EQ(render.YPixelsPerUnit(), -1.0f);
    render.Setup(&dc, 1, 5, 5, -4.0f, 4.0f, Rect{60, 20, 760, 420});
    EXPECT_FLOAT_EQ(render.XPixelsPerIndex(), -1.0f);
    EXPECT_FALSE(render.DrawSeries(values.data(), 700, tb::kTraceLines, kCyan));

    // An index beyond the values.
    const Render good = ExampleRender(nullptr);
    EXPECT_FALSE(good.MapPointStrict(values.data(), 700, 700, 0).has_value());
    EXPECT_FALSE(good.MapPointStrict(values.data(), 700, -1, 0).has_value());
}

TEST(WaveRender, TwentyEightSampleWindowPutsVerticesEveryTwentyFivePixels) {
    Render render;
    render.Setup(nullptr, 1, 0, 28, -4.0f, 4.0f, Rect{60, 20, 760, 420});
    EXPECT_FLOAT_EQ(render.XPixelsPerIndex(), 25.0f);
    std::vector<float> values(28, 0.0f);
    std::vector<Point> points;
    int32_t count = 0;
    ASSERT_TRUE(render.MapSeries(values.data(), 28, points, count));
    ASSERT_EQ(count, 28);
    for (int i = 0; i < 28; ++i) {
        EXPECT_EQ(points[size_t(i)], (Point{60 + 25 * i, 220})) << i;
    }
}

TEST(WaveRender, BulkMappingMatchesStrictMapping) {
    // The bulk mapping checks the scales once; every point must equal the strict, one-by-one mapping.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> value(-6.0f, 6.0f);
    std::vector<float> values(3000);
    for (float& v : values) {
        v = value(rng);
    }
    for (int32_t kind = 0; kind < 4; ++kind) {
        Render render;
        render.Setup(nullptr, kind, 100, 1317, -4.5f, 3.25f, Rect{13, 7, 851, 493});
        std::vector<Point> points;
        ASSERT_TRUE(render.MapPoints(values.data(), int32_t(values.size()), points, 17));
        ASSERT_EQ(points.size(), values.size());
        for (int32_t i = 0; i < int32_t(values.size()); ++i) {
            const auto strict = render.MapPointStrict(values.data(), int32_t(values.size()), i, 17);
            ASSERT_TRUE(strict.has_value());
            ASSERT_EQ(points[size_t(i)], *strict) << "kind " << kind << " index " << i;
        }
    }
}

TEST(WaveRender, PairsAndTwoSeries) {
    const Render render0 = ExampleRender(nullptr);
    Render render = render0;
    std::vector<float> buffer(1404, 0.0f);
    buffer[0] = 1.0f;
    buffer[704] = -1.0f;
    const float* first = nullptr;
    const float* second = nullptr;
    int32_t firstCount = 0;
    int32_t secondCount = 0;
    ASSERT_TRUE(render.SplitPairs(buffer.data(), buffer.size(), first, firstCount, second, secondCount));
    EXPECT_EQ(first, buffer.data());
    EXPECT_EQ(second, buffer.data() + 704);
    EXPECT_EQ(firstCount, 700);
    EXPECT_EQ(secondCount, 700);

    std::vector<Point> a;
    std::vector<Point> b;
    int32_t count = 0;
    ASSERT_TRUE(render.MapPairs(buffer.data(), buffer.size(), a, b, count));
    EXPECT_EQ(count, 700);
    EXPECT_EQ(a[0], (Point{60, 170}));
    EXPECT_EQ(b[0], (Point{60, 270}));

    // Too short to hold both halves: refused, nothing read.
    std::vector<float> shortBuffer(1403, 0.0f);
    first = nullptr;
    EXPECT_FALSE(
        render.SplitPairs(shortBuffer.data(), shortBuffer.size(), first, firstCount, second, secondCount));
    EXPECT_EQ(first, nullptr);
    EXPECT_FALSE(render.MapPairs(shortBuffer.data(), shortBuffer.size(), a, b, count));
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(render.SplitPairs(nullptr, 5000, first, firstCount, second, secondCount));

    ASSERT_TRUE(render.MapTwoSeries(buffer.data(), buffer.data() + 704, 3, a, b, count));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(a[0], (Point{60, 170}));
    EXPECT_EQ(b[0], (Point{60, 270}));
}

TEST(WaveRender, SinglePointMappings) {
    const Render render = ExampleRender(nullptr);
    Point p;
    render.MapPointOffset(1.0f, 2.0f, 10, 50.0f, p, 5);
    EXPECT_EQ(p, (Point{75, 320}));
    render.MapPointPlain(1.0f, 2.0f, 10, 50.0f, p);
    EXPECT_EQ(p, (Point{70, 320}));
    EXPECT_EQ(render.IndexToPixel(123), 183);
    EXPECT_EQ(render.ValueToPixel(0.0f), 220);
    EXPECT_EQ(render.ValueToPixel(2047.0f), INT32_MAX);
    EXPECT_EQ(render.ValueToPixel(2046.0f), 420 - 2050 * 50);
}

TEST(WaveRender, ValuesBeyondThePixelRangeSaturate) {
    // Origin (60, 420), 50 pixels per unit above yMin = -4: a huge value lies 2^31 or more pixels up, which
    // no int32 holds; NaN has no offset at all. Each lands on a defined pixel, and the trace still draws.
    gdi::DC dc(800, 500);
    Render render = ExampleRender(&dc);
    const float huge = 1.0e30f;
    const std::vector<float> values = {huge, -huge, std::nanf(""), INFINITY, 0.0f};
    std::vector<Point> points;
    ASSERT_TRUE(render.MapPoints(values.data(), int32_t(values.size()), points, 0));
    EXPECT_EQ(points[0], (Point{60, 420 - INT32_MAX}));
    EXPECT_EQ(points[1], (Point{61, INT32_MAX})); // 420 + 2^31 held at the top of the range
    EXPECT_EQ(points[2], (Point{62, 420}));
    EXPECT_EQ(points[3], (Point{63, 420 - INT32_MAX}));
    EXPECT_EQ(points[4], (Point{64, 220}));
    EXPECT_EQ(render.IndexToPixel(INT32_MAX), INT32_MAX);
    Point envelope;
    render.MapEnvelopePoint(0, -huge, envelope);
    EXPECT_EQ(envelope, (Point{60, INT32_MAX}));

    ASSERT_TRUE(render.DrawSeries(values.data(), int32_t(values.size()), tb::kTraceLines, kCyan));
    // Each far segment steps one column half-way along, far outside the bitmap: the far-below and far-above
    // segments through (62, 420) fill column 62 from top to bottom, and the last one comes down column 64
    // and stops just above its end point (64, 220).
    EXPECT_EQ(dc.GetPixel(62, 0), kCyan);
    EXPECT_EQ(dc.GetPixel(62, 499), kCyan);
    EXPECT_EQ(dc.GetPixel(64, 0), kCyan);
    EXPECT_EQ(dc.GetPixel(64, 219), kCyan);
    EXPECT_EQ(dc.GetPixel(64, 220), kBlack);
    EXPECT_EQ(dc.GetPixel(63, 100), kBlack);
}

TEST(WaveRender, DrawSeriesLineExcludesItsLastPoint) {
    gdi::DC dc(800, 500);
    Render render = ExampleRender(&dc);
    std::vector<float> values(700, 0.0f);
    ASSERT_TRUE(render.DrawSeries(values.data(), 700, tb::kTraceLines, kCyan));
    const gdi::Bitmap& bmp = *dc.GetBitmap();
    EXPECT_EQ(CountColour(bmp, kCyan, Rect{60, 220, 759, 221}), 699);
    EXPECT_EQ(bmp.GetPixel(759, 220), kBlack); // the polyline's last point
    EXPECT_EQ(CountColour(bmp, kCyan), 699);
    // The pen is restored.
    EXPECT_EQ(dc.GetPen(), gdi::Pen());
}

TEST(WaveRender, DrawPointsStyles) {
    gdi::DC dc(100, 100);
    Render render;
    render.Setup(&dc, 1, 0, 10, 0.0f, 100.0f, Rect{0, 0, 100, 100});
    const std::vector<Point> points{{10, 10}, {20, 30}, {40, 30}};
    render.DrawPoints(points.data(), 3, tb::kTraceDots, kYellow);
    EXPECT_EQ(CountColour(*dc.GetBitmap(), kYellow), 3);
    EXPECT_EQ(dc.GetPixel(20, 30), kYellow);
    render.DrawPoints(points.data(), 3, 3, kRed); // unknown style
    render.DrawPoints(nullptr, 3, tb::kTraceLines, kRed);
    EXPECT_EQ(CountColour(*dc.GetBitmap(), kRed), 0);
    render.DrawPoints(points.data(), 3, tb::kTraceLines, kRed);
    // (10,10)→(20,30): 20 pixels, (20,30)→(40,30): 20 pixels; (40,30) itself is excluded.
    EXPECT_EQ(CountColour(*dc.GetBitmap(), kRed), 40);
    EXPECT_EQ(dc.GetPixel(40, 30), kYellow); // the last point is not drawn over
}

TEST(WaveRender, NothingDrawnOnAnEmptyPageOrWithoutContextOrValues) {
    gdi::DC dc(800, 500);
    std::vector<float> values(700, 0.0f);
    for (const Rect page : {Rect{60, 20, 60, 420}, Rect{60, 20, 760, 20}, Rect{760, 420, 60, 20}}) {
        Render render;
        render.Setup(&dc, 1, 0, 700, -4.0f, 4.0f, page);
        EXPECT_TRUE(render.DrawSeries(values.data(), 700, tb::kTraceLines, kCyan));
        render.SetPointCounts(350, 350);
        render.DrawEnvelope(values.data(), 700, tb::kTraceLines, kCyan);
    }
    Render render = ExampleRender(nullptr);
    EXPECT_TRUE(render.DrawSeries(values.data(), 700, tb::kTraceLines, kCyan));
    render = ExampleRender(&dc);
    EXPECT_TRUE(render.DrawSeries(nullptr, 700, tb::kTraceLines, kCyan));
    EXPECT_TRUE(render.DrawSeries(values.data(), 0, tb::kTraceLines, kCyan));
    EXPECT_EQ(CountColour(*dc.GetBitmap(), kCyan), 0);
}

namespace {

// An envelope page where column i lies at x = 10 i and value v at y = 100 − trunc(v + 1).
struct EnvelopePage {
    gdi::DC dc{120, 110};
    Render render;

    EnvelopePage(int32_t half, int32_t columns) {
        render.Setup(&dc, 1, 0, 10, 0.0f, 100.0f, Rect{0, 0, 100, 100});
        render.SetPointCounts(half, columns);
    }
    // Lower values then upper values.
    void Draw(const std::vector<float>& lower, const std::vector<float>& upper,
              int32_t style = tb::kTraceLines) {
        values = lower;
        values.insert(values.end(), upper.begin(), upper.end());
        render.DrawEnvelope(values.data(), int32_t(values.size()), style, kCyan);
    }
    const gdi::Bitmap& Bitmap() const { return *dc.GetBitmap(); }
    std::vector<float> values;
};

} // namespace

TEST(WaveRender, WithoutPointCountsAFrameIsTheInstrumentsPairOf700Columns) {
    // An instrument's replay frame holds 700 lower values and then 700 upper ones; a renderer not told
    // otherwise draws column i from values i and 700 + i. With the example page (50 pixels per volt, an
    // envelope point one volt above its value) 0.5 V lies at y = 145 and 1.5 V at y = 95: a stroke between
    // them in every column across the page, and nothing outside those rows or beyond the page.
    gdi::DC dc(800, 500);
    Render render = ExampleRender(&dc);
    std::vector<float> values(700, 0.5f);
    values.resize(1400, 1.5f);
    render.DrawEnvelope(values.data(), int32_t(values.size()), tb::kTraceLines, kCyan);
    const gdi::Bitmap& bmp = *dc.GetBitmap();
    for (const int x : {60, 61, 300, 700, 758}) {
        EXPECT_EQ(bmp.GetPixel(x, 120), kCyan) << x;
    }
    EXPECT_EQ(CountColour(bmp, kCyan, Rect{0, 0, 800, 93}), 0);
    EXPECT_EQ(CountColour(bmp, kCyan, Rect{0, 148, 800, 500}), 0);
    EXPECT_EQ(CountColour(bmp, kCyan, Rect{760, 0, 800, 500}), 0);
}

TEST(WaveRender, EnvelopePointMarksAbsentValues) {
    EnvelopePage page(700, 700);
    struct Case {
        float value;
        bool valid;
        int y;
    } cases[] = {{2047.0f, false, 100 - 2048},
                 {-1.0f, false, 100},
                 {255.0f, false, 100 - 256},
                 {0.0f, false, 99},
                 {20.0f, true, 79},
                 {0.5f, true, 99}};
    for (const Case& c : cases) {
        Point p{-7, -7};
        EXPECT_EQ(page.render.MapEnvelopePoint(3, c.value, p), c.valid) << c.value;
        EXPECT_EQ(p, (Point{30, c.y})) << c.value; // written in both cases
    }
}

TEST(WaveRender, EnvelopeEqualLowerAndUpperJoinsColumnsByLines) {
    EnvelopePage page(10, 10);
    const std::vector<float> level(10, 20.0f); // y = 79
    page.Draw(level, level);
    const gdi::Bitmap& bmp = page.Bitmap();
    for (int x = 0; x < 89; ++x) {
        EXPECT_EQ(bmp.GetPixel(x, 79), kCyan) << x;
    }
    // The last column gets no stroke of its own; the join into it excludes its point.
    EXPECT_EQ(bmp.GetPixel(90, 79), kBlack);
    EXPECT_EQ(CountColour(bmp, kCyan, Rect{0, 0, 120, 77}), 0);
    EXPECT_EQ(CountColour(bmp, kCyan, Rect{0, 81, 120, 110}), 0);

    // Other styles: one pixel for each of the two (equal) points of columns 0 … 8.
    EnvelopePage dots(10, 10);
    dots.Draw(level, level, tb::kTraceDots);
    EXPECT_EQ(CountColour(dots.Bitmap(), kCyan), 9);
}

TEST(WaveRender, EnvelopeJoinStates) {
    // Column 0: low 10 (y 89), high 50 (y 49). Column 1: low 60 (y 39), high 70 (y 29), 10 pixels tall and
    // its low point moved more than its high point: the join runs from L0 to H1 and the state becomes 0.
    // Column 1 then starts its join from its low point (state 0, taller than 5) towards column 2's low.
    EnvelopePage page(3, 3);
    page.Draw({10.0f, 60.0f, 65.0f}, {50.0f, 70.0f, 66.0f});
    const gdi::Bitmap& bmp = page.Bitmap();
    EXPECT_TRUE(HasColourNear(bmp, {5, 59}, kCyan));              // L0 → H1
    EXPECT_EQ(CountColour(bmp, kCyan, Rect{2, 40, 6, 49}), 0);    // not H0 → L1
    EXPECT_TRUE(HasColourNear(bmp, {15, 36}, kCyan));             // L1 → L2
    EXPECT_EQ(CountColour(bmp, kCyan, Rect{14, 29, 17, 33}), 0);  // not H1 → L2
    EXPECT_TRUE(HasColourNear(bmp, {0, 70}, kCyan));              // column 0's stroke
    EXPECT_LE(CountColour(bmp, kCyan, Rect{19, 0, 120, 110}), 2); // column 2 has no stroke
}

TEST(WaveRender, EnvelopeUpperZeroStillDrawsTheColumn) {
    EnvelopePage page(2, 2);
    page.Draw({20.0f, 20.0f}, {0.0f, 0.0f}); // every upper point absent, every lower point present
    const gdi::Bitmap& bmp = page.Bitmap();
    // Column 0's stroke runs from L0 (0, 79) to H0's mapped point (0, 99).
    EXPECT_EQ(bmp.GetPixel(0, 95), kCyan);
    EXPECT_EQ(bmp.GetPixel(0, 85), kCyan);
}

TEST(WaveRender, EnvelopeColumnWithBothPointsAbsentLeavesAGap) {
    EnvelopePage page(4, 4);
    page.Draw({20.0f, 0.0f, 20.0f, 20.0f}, {20.0f, -1.0f, 20.0f, 20.0f});
    const gdi::Bitmap& bmp = page.Bitmap();
    EXPECT_EQ(CountColour(bmp, kCyan, Rect{0, 0, 19, 110}), 0); // columns 0 and 1 skipped
    EXPECT_EQ(bmp.GetPixel(25, 79), kCyan);                     // column 2 joined to column 3
}

TEST(WaveRender, EnvelopeNeverReadsBeyondItsValues) {
    // The counts claim 700 columns but only 10 values exist: nothing is read past them (checked by the
    // sanitizer build) and nothing is drawn.
    EnvelopePage page(700, 700);
    page.Draw(std::vector<float>(5, 20.0f), std::vector<float>(5, 20.0f));
    EXPECT_EQ(CountColour(page.Bitmap(), kCyan), 0);
    // Half 3, 10 columns, 8 values: columns 0 … 3 read up to index 7.
    EnvelopePage partial(3, 10);
    partial.values.assign(8, 20.0f);
    partial.render.DrawEnvelope(partial.values.data(), 8, tb::kTraceLines, kCyan);
    EXPECT_EQ(partial.Bitmap().GetPixel(35, 79), kCyan);
    EXPECT_EQ(partial.Bitmap().GetPixel(45, 79), kBlack);
}

TEST(WaveRender, TraceDrawingMatchesAPlainPolylineOfEverySample) {
    // DrawSeries shortens the polyline of a trace before drawing it; the pixels must be exactly those of a
    // polyline through every mapped sample. Traces with many samples per column (noise, random walks, flat
    // stretches, values far outside the page) and few (a zoomed window), in every origin corner, on pages
    // partly outside the bitmap.
    std::mt19937 rng(2024);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int round = 0; round < 120; ++round) {
        const int32_t count = round % 3 == 0 ? 40 : 200 + int32_t(unit(rng) * 6000);
        std::vector<float> values(static_cast<size_t>(count));
        float walk = 0.0f;
        for (float& v : values) {
            switch (round % 4) {
            case 0:
                v = unit(rng) * 2.0f - 1.0f; // noise
                break;
            case 1:
                walk += (unit(rng) - 0.5f) * 0.2f; // random walk
                v = walk;
                break;
            case 2:
                v = unit(rng) < 0.9f ? 0.25f : unit(rng) * 8.0f - 4.0f; // flat with spikes beyond the page
                break;
            default:
                v = std::round((unit(rng) * 2.0f - 1.0f) * 3.0f) / 3.0f; // few levels
                break;
            }
        }
        const int32_t kind = round % 4 == 1 ? round / 4 % 4 : tb::kOriginBottomLeft;
        const Rect page = round % 5 == 0 ? Rect{-50, -20, 350, 250} : Rect{10, 10, 290, 190};
        gdi::DC fast(300, 200);
        gdi::DC plain(300, 200);
        Render render;
        render.Setup(&fast, kind, 0, uint32_t(count), -1.0f, 1.0f, page);
        ASSERT_TRUE(render.DrawSeries(values.data(), count, tb::kTraceLines, kCyan, uint32_t(round % 7)));

        std::vector<Point> points;
        ASSERT_TRUE(render.MapPoints(values.data(), count, points, uint32_t(round % 7)));
        gdi::ScopedSelect<gdi::Pen> pen(plain, gdi::Pen(1, kCyan));
        plain.Polyline(points);

        const gdi::Bitmap& a = *fast.GetBitmap();
        const gdi::Bitmap& b = *plain.GetBitmap();
        int differences = 0;
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 300; ++x) {
                differences += a.GetPixel(x, y) != b.GetPixel(x, y) ? 1 : 0;
            }
        }
        ASSERT_EQ(differences, 0) << "round " << round << ", " << count << " samples";
    }
}

// Connected traces drawn from their codes, per pixel column through the summary, against the plain polyline
// through every mapped sample: the pictures must be the same pixel for pixel.

#include "render/TraceDecimator.h"

#include "model/CodeSummary.h"
#include "platform/DC.h"
#include "render/WaveRender.h"

#include "RenderFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

using gdi::Point;
using gdi::Rect;
using namespace renderfix;

namespace {

using Render = DSOWaveformRender<float>;

enum class Shape { Sine, Noise, Steps, Spikes, Walk, FullRange, Flat };

const char* NameOf(Shape shape) {
    switch (shape) {
    case Shape::Sine:
        return "sine";
    case Shape::Noise:
        return "noise";
    case Shape::Steps:
        return "steps";
    case Shape::Spikes:
        return "single spikes";
    case Shape::Walk:
        return "random walk";
    case Shape::FullRange:
        return "noise over every code";
    case Shape::Flat:
        return "flat";
    }
    return "";
}

std::vector<int16_t> Codes(Shape shape, int64_t count, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> noise(-200, 200);
    std::uniform_int_distribution<int> any(-32768, 32767);
    std::uniform_int_distribution<int64_t> where(0, count - 1);
    std::vector<int16_t> codes(static_cast<size_t>(count), 0);
    int walk = 0;
    for (int64_t i = 0; i < count; ++i) {
        const double phase = 2.0 * 3.14159265358979 * 23.0 * double(i) / double(count);
        int16_t& code = codes[size_t(i)];
        switch (shape) {
        case Shape::Sine:
            code = int16_t(std::lround(150.0 * std::sin(phase)));
            break;
        case Shape::Noise:
            code = int16_t(noise(rng));
            break;
        case Shape::Steps:
            code = int16_t(-120 + 80 * int(i * 7 / count % 4));
            break;
        case Shape::Walk:
            walk = std::clamp(walk + noise(rng) / 40, -200, 200);
            code = int16_t(walk);
            break;
        case Shape::FullRange:
            code = int16_t(any(rng));
            break;
        case Shape::Spikes:
        case Shape::Flat:
            code = 10;
            break;
        }
    }
    if (shape == Shape::Spikes) {
        // One-sample spikes up and down, at the ends and in between.
        codes.front() = 180;
        codes.back() = -170;
        for (int k = 0; k < 5; ++k) {
            codes[size_t(where(rng))] = int16_t(k % 2 == 0 ? 190 : -190);
        }
    }
    return codes;
}

// A drawing of codes[begin … begin + count − 1] at indices offset … in a window of the renderer.
struct Geometry {
    const char* what;
    Rect page;
    int32_t kind;
    double windowPerSample; // index span of the window per drawn sample (1: the samples fill the page)
    double yScale;          // physical units per code
    float yMin;
    float yMax;
    double first;    // the first drawn sample, as a fraction of the record
    double part;     // the drawn part of the record
    uint32_t offset; // index offset of the first drawn sample
};

constexpr float kUnlimited = std::numeric_limits<float>::infinity();

// The y range from the drawn values, with a margin, unless the geometry gives one.
void YRange(const Geometry& g, const std::vector<float>& values, float& yMin, float& yMax) {
    if (g.yMin != kUnlimited) {
        yMin = g.yMin;
        yMax = g.yMax;
        return;
    }
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    const float margin = std::max(1.0f, (*hi - *lo) * 0.1f);
    yMin = *lo - margin;
    yMax = *hi + margin;
}

constexpr int32_t kWidth = 820;
constexpr int32_t kHeight = 460;

// Draws the geometry's part of the codes three ways: through the summary, from the codes without it, and as
// the plain polyline of every mapped sample. Returns the differing pixels of the first two from the third.
std::pair<int64_t, int64_t> Compare(const Geometry& g, const std::vector<int16_t>& codes) {
    const int64_t n = int64_t(codes.size());
    const CodeSummary summary(codes.data(), n);
    const TraceValues values(codes.data(), n, 0, g.yScale, &summary);
    const TraceValues unsummarised(codes.data(), n, 0, g.yScale, nullptr);
    const std::vector<float> all = Materialize(values);
    const int64_t begin = std::min<int64_t>(n - 1, int64_t(g.first * double(n)));
    const int64_t count = std::max<int64_t>(1, std::min<int64_t>(n - begin, int64_t(g.part * double(n))));
    const std::vector<float> drawn(all.begin() + begin, all.begin() + begin + count);
    float yMin = 0.0f;
    float yMax = 0.0f;
    YRange(g, drawn, yMin, yMax);
    const uint32_t span = uint32_t(std::max(1.0, std::round(g.windowPerSample * double(count))));

    gdi::DC fast(kWidth, kHeight);
    gdi::DC exact(kWidth, kHeight);
    gdi::DC plain(kWidth, kHeight);
    Render render;
    render.Setup(&fast, g.kind, 7, 7 + span, yMin, yMax, g.page);
    EXPECT_TRUE(render.DrawTrace(values, begin, count, tb::kTraceLines, kCyan, g.offset));
    render.Setup(&exact, g.kind, 7, 7 + span, yMin, yMax, g.page);
    EXPECT_TRUE(render.DrawTrace(unsummarised, begin, count, tb::kTraceLines, kCyan, g.offset));

    std::vector<Point> points;
    EXPECT_TRUE(render.MapPoints(drawn.data(), int32_t(count), points, g.offset));
    gdi::ScopedSelect<gdi::Pen> pen(plain, gdi::Pen(1, kCyan));
    plain.Polyline(points);
    return {CountDifferences(*fast.GetBitmap(), *plain.GetBitmap()),
            CountDifferences(*exact.GetBitmap(), *plain.GetBitmap())};
}

} // namespace

TEST(TraceDecimator, DrawsThePixelsOfThePolylineThroughEverySample) {
    const Rect plot{60, 20, 760, 420};
    const Geometry geometries[] = {
        {"whole record on the views' plot", plot, 1, 1.0, 32.0, kUnlimited, 0, 0.0, 1.0, 0},
        {"odd page width, window wider than the record",
         {13, 9, 346, 300},
         1,
         2.7,
         32.0,
         kUnlimited,
         0,
         0.0,
         1.0,
         0},
        {"window narrower than the record: samples run past the page", plot, 1, 0.61, 32.0, kUnlimited, 0,
         0.0, 1.0, 0},
        {"zoomed part in the middle with an index offset", plot, 1, 1.0, 32.0, kUnlimited, 0, 0.37, 0.21, 17},
        {"page partly outside the bitmap", {-50, -20, 350, 250}, 1, 1.0, 32.0, kUnlimited, 0, 0.0, 1.0, 0},
        {"x reversed (top-right origin)", plot, 2, 1.0, 32.0, kUnlimited, 0, 0.0, 1.0, 3},
        {"both reversed (bottom-right origin)", plot, 3, 1.3, 32.0, kUnlimited, 0, 0.1, 0.8, 0},
        {"y downwards (top-left origin)", plot, 0, 1.0, 32.0, kUnlimited, 0, 0.0, 1.0, 0},
        {"inverted values (negative volts per code)", plot, 1, 1.0, -32.0, kUnlimited, 0, 0.0, 1.0, 0},
        {"y range narrower than the trace", plot, 1, 1.0, 32.0, -1500.0f, 900.0f, 0.0, 1.0, 0},
        {"flat values (no volts per code)", plot, 1, 1.0, 0.0, -1.0f, 1.0f, 0.0, 1.0, 0},
        {"values beyond the float range", plot, 1, 1.0, 1.0e300, -1.0f, 1.0f, 0.0, 1.0, 0},
        {"undefined values (NaN volts per code)", plot, 1, 1.0, std::nan(""), -1.0f, 1.0f, 0.0, 1.0, 0},
        {"indices that wrap past 2^32", plot, 1, 1.0, 32.0, kUnlimited, 0, 0.0, 1.0, 0xFFFFFF00u},
        {"a narrow page, many samples per column",
         {300, 30, 341, 400},
         1,
         1.0,
         32.0,
         kUnlimited,
         0,
         0.0,
         1.0,
         0},
    };
    const Shape shapes[] = {Shape::Sine, Shape::Noise,     Shape::Steps, Shape::Spikes,
                            Shape::Walk, Shape::FullRange, Shape::Flat};
    // About 5, 60 and 200 samples per column on the views' plot; the longer one beyond 32767 samples.
    const int64_t lengths[] = {3501, 41999, 140003};
    uint32_t seed = 1;
    for (const Geometry& g : geometries) {
        for (const Shape shape : shapes) {
            for (const int64_t n : lengths) {
                const std::vector<int16_t> codes = Codes(shape, n, seed++);
                const auto [fast, exact] = Compare(g, codes);
                EXPECT_EQ(fast, 0) << g.what << ", " << NameOf(shape) << ", " << n << " samples";
                EXPECT_EQ(exact, 0) << g.what << ", " << NameOf(shape) << ", " << n << " samples, no summary";
            }
        }
    }
}

TEST(TraceDecimator, LastColumnRowsAreExact) {
    // The trace's last pixel column has no segment out of it, so whether its last sample's row is drawn
    // depends on the samples before the run that ends on that row. About 60 samples per column; the last 20
    // samples (all in the last column) end the record as each row says, after noise within 0 … 100.
    struct Case {
        const char* what;
        std::vector<int16_t> tail;
    } cases[] = {
        {"a run at a new maximum", std::vector<int16_t>(20, 150)},
        {"a run at a new minimum", std::vector<int16_t>(20, -50)},
        {"one sample at a new maximum", {50, 50, 150}},
        {"one sample at a new minimum", {50, 50, -50}},
        {"a run at the maximum reached before", {50, 160, 50, 160, 160, 160}},
        {"a run at the minimum reached before", {50, -60, 50, -60, -60}},
        {"a run inside the range", {0, 100, 40, 40, 40}},
        {"the whole column on one row", std::vector<int16_t>(200, 33)},
        {"one row above the rest", {20, 20, 20, 21}},
        {"the first sample of the column is the extreme", std::vector<int16_t>(120, 70)},
    };
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> noise(0, 100);
    for (const Case& c : cases) {
        for (const int32_t kind : {1, 0}) {
            std::vector<int16_t> codes(42000);
            for (int16_t& code : codes) {
                code = int16_t(noise(rng));
            }
            std::copy(c.tail.begin(), c.tail.end(), codes.end() - int64_t(c.tail.size()));
            if (c.tail.size() == 120) {
                codes[codes.size() - 121] = 170; // just before the run, likely the column's first sample
            }
            // 700 pixels with a y range of about 1 pixel per code, so neighbouring codes lie on neighbouring
            // rows; the fine geometry (0.25 pixel per code) puts several codes on one row.
            for (const double yScale : {1.0, 0.25}) {
                const Geometry g{"", {60, 20, 760, 420}, kind, 1.0, yScale, -100.0f, 300.0f, 0.0, 1.0, 0};
                const auto [fast, exact] = Compare(g, codes);
                EXPECT_EQ(fast, 0) << c.what << ", origin " << kind << ", " << yScale << " per code";
                EXPECT_EQ(exact, 0) << c.what;
            }
        }
    }
}

TEST(TraceDecimator, RecordsBeyondTwoToTheTwentyFour) {
    // Beyond 2^24 a sample index is not exact in single precision, so neighbouring samples share a mapped
    // index and columns hold uneven counts. The plain path here is DrawSeries over every value (which draws
    // the polyline's pixels, see WaveRender's tests) to keep memory down.
    const int64_t n = (int64_t(1) << 24) + 4099;
    std::vector<int16_t> codes(static_cast<size_t>(n));
    std::mt19937 rng(24);
    std::uniform_int_distribution<int> noise(-40, 40);
    for (int64_t i = 0; i < n; ++i) {
        codes[size_t(i)] = int16_t(std::lround(200.0 * std::sin(double(i) * 1.0e-6)) + noise(rng));
    }
    codes[size_t(n - 1)] = 300;
    const CodeSummary summary(codes.data(), n);
    const TraceValues values(codes.data(), n, 0, 16.0, &summary);
    const std::vector<float> all = Materialize(values);
    struct Case {
        const char* what;
        int64_t begin;
        int64_t count;
        uint32_t offset;
        uint32_t span;
    } cases[] = {
        {"whole record", 0, n, 0, uint32_t(n)},
        {"the last part, at indices beyond 2^24", n - 3000000, 3000000, uint32_t(n - 3000000), uint32_t(n)},
    };
    for (const Case& c : cases) {
        gdi::DC fast(kWidth, kHeight);
        gdi::DC plain(kWidth, kHeight);
        Render render;
        render.Setup(&fast, 1, 0, c.span, -5000.0f, 5000.0f, Rect{60, 20, 760, 420});
        ASSERT_TRUE(render.DrawTrace(values, c.begin, c.count, tb::kTraceLines, kCyan, c.offset));
        render.Setup(&plain, 1, 0, c.span, -5000.0f, 5000.0f, Rect{60, 20, 760, 420});
        ASSERT_TRUE(
            render.DrawSeries(all.data() + c.begin, int32_t(c.count), tb::kTraceLines, kCyan, c.offset));
        EXPECT_EQ(CountDifferences(*fast.GetBitmap(), *plain.GetBitmap()), 0) << c.what;
    }
}

TEST(TraceDecimator, DotsAndFailuresAsDrawSeries) {
    // Dots are drawn per sample; an undefined scale fails as DrawSeries does; ranges beyond the values are
    // cut to them.
    const std::vector<int16_t> codes = Codes(Shape::Noise, 5000, 9);
    const CodeSummary summary(codes.data(), 5000);
    const TraceValues values(codes.data(), 5000, 0, 32.0, &summary);
    const std::vector<float> all = Materialize(values);
    gdi::DC fast(kWidth, kHeight);
    gdi::DC plain(kWidth, kHeight);
    Render render;
    render.Setup(&fast, 1, 0, 5000, -8000.0f, 8000.0f, Rect{60, 20, 760, 420});
    ASSERT_TRUE(render.DrawTrace(values, 0, 5000, tb::kTraceDots, kYellow));
    render.Setup(&plain, 1, 0, 5000, -8000.0f, 8000.0f, Rect{60, 20, 760, 420});
    ASSERT_TRUE(render.DrawSeries(all.data(), 5000, tb::kTraceDots, kYellow));
    EXPECT_EQ(CountDifferences(*fast.GetBitmap(), *plain.GetBitmap()), 0);

    render.Setup(&fast, 1, 0, 5000, 3.0f, 3.0f, Rect{60, 20, 760, 420}); // empty y range
    EXPECT_FALSE(render.DrawTrace(values, 0, 5000, tb::kTraceLines, kRed));
    EXPECT_FALSE(render.DrawTrace(values, 0, 5000, tb::kTraceDots, kRed));
    render.Setup(&fast, 1, 0, 5000, -8000.0f, 8000.0f, Rect{60, 20, 760, 420});
    EXPECT_TRUE(render.DrawTrace(values, 4990, 100, tb::kTraceLines, kRed, 4990)); // cut to 10 values
    EXPECT_TRUE(render.DrawTrace(values, 5000, 10, tb::kTraceLines, kRed));        // nothing left
    EXPECT_TRUE(render.DrawTrace(values, -1, 10, tb::kTraceLines, kRed));
    EXPECT_TRUE(render.DrawTrace(TraceValues(), 0, 10, tb::kTraceLines, kRed));
    EXPECT_GT(CountColour(*fast.GetBitmap(), kRed), 0);
    EXPECT_EQ(CountColour(*fast.GetBitmap(), kRed, Rect{0, 0, 750, kHeight}), 0);
}

// Replay envelopes drawn from their codes with the strokes of each pixel column gathered (DrawEnvelopeTrace)
// against the plain drawing of every stroke (DrawEnvelope on the values): the same pixels, and the same
// current position afterwards.

#include "render/EnvelopeRaster.h"

#include "model/CodeSummary.h"
#include "platform/DC.h"
#include "render/WaveRender.h"

#include "RenderFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

using gdi::Point;
using gdi::Rect;
using namespace renderfix;

namespace {

using Render = DSOWaveformRender<float>;

enum class Envelope {
    NoisySine,   // a sine with noise: lower and upper halves around it, tall and short columns
    Crossing,    // lower and upper halves swap now and then (the low point drawn above the high point)
    WithGaps,    // the zero code (an absent value) in stretches of both halves
    Markers,     // codes whose values are the other absent markers (−1, 255, 2047 with one unit per code)
    Flat,        // lower equal to upper: every column a pair of pixels
    FullRange,   // any codes
    TallColumns, // columns more than 5 pixels tall whose low point moves more than the high point
    Spikes,      // a narrow band with one column far above or below it in every stretch of 64 columns, at
                 // every offset within those stretches in turn
    Staircase,   // a narrow band stepping up nine times, then down nine times, one step in every stretch of
                 // 64 columns at every offset in turn; now and then a step column reaches back to the old
                 // band and is followed by an absent column, so only the join into it draws the step
};

// Codes of a replay record: `half` lower values, then `half` upper values.
std::vector<int16_t> EnvelopeCodes(Envelope shape, int64_t half, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> noise(0, 40);
    std::uniform_int_distribution<int> any(-32768, 32767);
    std::uniform_int_distribution<int> percent(0, 99);
    std::vector<int16_t> codes(static_cast<size_t>(2 * half));
    int16_t* low = codes.data();
    int16_t* high = codes.data() + half;
    bool gap = false;
    for (int64_t i = 0; i < half; ++i) {
        const double centre =
            128.0 + 70.0 * std::sin(2.0 * 3.14159265358979 * 9.0 * double(i) / double(half));
        const int spread = noise(rng);
        int lo = int(centre) - spread / 2 - noise(rng) / 8;
        int hi = int(centre) + spread / 2 + noise(rng) / 8;
        switch (shape) {
        case Envelope::NoisySine:
            break;
        case Envelope::Crossing:
            if (percent(rng) < 30) {
                std::swap(lo, hi);
            }
            break;
        case Envelope::WithGaps:
            if (percent(rng) < 2) {
                gap = !gap;
            }
            if (gap) {
                lo = 0;
                hi = percent(rng) < 50 ? 0 : hi;
            }
            break;
        case Envelope::Markers: {
            const int markers[] = {-1, 255, 2047, 0};
            if (percent(rng) < 10) {
                lo = markers[percent(rng) % 4];
            }
            if (percent(rng) < 10) {
                hi = markers[percent(rng) % 4];
            }
            break;
        }
        case Envelope::Flat:
            hi = lo = int(centre);
            break;
        case Envelope::FullRange:
            lo = any(rng);
            hi = any(rng);
            break;
        case Envelope::TallColumns:
            lo = 60 + (i % 2 == 0 ? 0 : 30) + noise(rng) / 10;
            hi = 150 + noise(rng) / 20;
            break;
        case Envelope::Spikes:
        case Envelope::Staircase: {
            const int64_t stretch = i / 64;
            const int64_t steps = stretch + (i % 64 >= (stretch * 7) % 64 ? 1 : 0);
            const int level =
                shape == Envelope::Staircase ? 15 * int(steps % 18 < 9 ? steps % 18 : 18 - steps % 18) : 0;
            lo = 100 + level + noise(rng) / 10;
            hi = 106 + level + noise(rng) / 10;
            const int64_t stepAt = (stretch * 7) % 64;
            if (shape == Envelope::Staircase && stretch % 4 == 1 && i % 64 == stepAt) {
                hi = 106 + 15 * int((steps - 1) % 18 < 9 ? (steps - 1) % 18 : 18 - (steps - 1) % 18);
            } else if (shape == Envelope::Staircase && stretch % 4 == 1 && i % 64 == stepAt + 1) {
                lo = hi = 0; // absent: the step column is not drawn, only the join into it
            }
            if (i % 64 == stepAt) {
                const bool up = stretch % 3 != 0;
                if (shape == Envelope::Staircase) {
                    break;
                }
                lo = up ? 200 : 10;
                hi = up ? 210 : 16;
                if (stretch % 5 == 0) {
                    std::swap(lo, hi);
                }
            }
            break;
        }
        }
        low[i] = int16_t(lo);
        high[i] = int16_t(hi);
    }
    return codes;
}

constexpr int32_t kWidth = 820;
constexpr int32_t kHeight = 460;

struct Drawing {
    int64_t differences;
    Point fastPosition;
    Point plainPosition;
};

// Draws the first `count` values of the codes both ways with the renderer set up by `setup`.
template <class Setup>
Drawing Compare(const std::vector<int16_t>& codes, int64_t count, double yScale, int32_t style,
                Setup&& setup) {
    const int64_t n = int64_t(codes.size());
    const CodeSummary summary(codes.data(), n);
    const TraceValues values(codes.data(), n, 0, yScale, &summary);
    const std::vector<float> all = Materialize(values);
    gdi::DC fast(kWidth, kHeight);
    gdi::DC plain(kWidth, kHeight);
    Render render;
    setup(render, &fast);
    render.DrawEnvelopeTrace(values, count, style, kCyan);
    setup(render, &plain);
    render.DrawEnvelope(all.data(), int32_t(count), style, kCyan);
    return {CountDifferences(*fast.GetBitmap(), *plain.GetBitmap()), fast.MoveTo(0, 0), plain.MoveTo(0, 0)};
}

} // namespace

TEST(EnvelopeRaster, DrawsThePixelsOfEveryStroke) {
    struct Geometry {
        const char* what;
        Rect page;
        double columnsPerWindow; // the window's index span as a fraction of the columns (1: all on the page)
        float yMin;
        float yMax;
    } geometries[] = {
        {"the views' plot", {60, 20, 760, 420}, 1.0, -100.0f, 300.0f},
        {"zoomed in: columns beyond the page", {60, 20, 760, 420}, 0.3, -100.0f, 300.0f},
        {"zoomed out: columns in the left part", {60, 20, 760, 420}, 2.5, -100.0f, 300.0f},
        {"page partly outside the bitmap", {-40, -30, 500, 300}, 1.0, -100.0f, 300.0f},
        {"a tall y range: short columns", {60, 20, 760, 420}, 1.0, -2000.0f, 2300.0f},
        {"a narrow y range: tall clipped columns", {60, 20, 760, 420}, 1.0, 90.0f, 170.0f},
    };
    const Envelope shapes[] = {Envelope::NoisySine,   Envelope::Crossing, Envelope::WithGaps,
                               Envelope::Markers,     Envelope::Flat,     Envelope::FullRange,
                               Envelope::TallColumns, Envelope::Spikes,   Envelope::Staircase};
    // An instrument frame of 700 columns, and long acquisitions opened as replay data: a few envelope columns
    // per pixel, and (on the first two geometries, the plain drawing being slow) about a hundred; one record
    // of several hundred per pixel on the views' plot.
    uint32_t seed = 1;
    for (const Geometry& g : geometries) {
        const bool longRecords = &g - geometries < 2;
        for (const Envelope shape : shapes) {
            std::vector<int64_t> halves{700, 4999};
            if (longRecords) {
                halves.push_back(70001);
            }
            if (&g == geometries && shape == Envelope::NoisySine) {
                halves.push_back(300001);
            }
            for (const int64_t half : halves) {
                const std::vector<int16_t> codes = EnvelopeCodes(shape, half, seed++);
                const double yScale = shape == Envelope::Markers ? 1.0 : 1.25;
                for (const int32_t style : {tb::kTraceLines, tb::kTraceDots}) {
                    const Drawing d =
                        Compare(codes, 2 * half, yScale, style, [&](Render& render, gdi::DC* dc) {
                            const uint32_t span = uint32_t(std::max(1.0, g.columnsPerWindow * double(half)));
                            render.Setup(dc, 1, 0, span, g.yMin, g.yMax, g.page);
                            render.SetPointCounts(int32_t(half), int32_t(half));
                        });
                    EXPECT_EQ(d.differences, 0)
                        << g.what << ", shape " << int(shape) << ", " << half << " columns, style " << style;
                    EXPECT_EQ(d.fastPosition, d.plainPosition) << g.what << ", shape " << int(shape);
                }
            }
        }
    }
}

TEST(EnvelopeRaster, CountsAndShortValuesAsDrawEnvelope) {
    // Column and half counts that differ from the values: fewer columns than the half, a half beyond the
    // values, fewer values than the counts claim, an empty trace.
    const std::vector<int16_t> codes = EnvelopeCodes(Envelope::NoisySine, 3000, 77);
    struct Case {
        const char* what;
        int32_t half;
        int32_t columns;
        int64_t count;
    } cases[] = {
        {"fewer columns than the half", 3000, 1200, 6000},
        {"the counts claim more than the values", 3000, 3000, 4500},
        {"a half beyond the values", 7000, 7000, 6000},
        {"a small half: the halves overlap", 1000, 3000, 6000},
        {"no values", 3000, 3000, 0},
        {"a negative half", -5, 3000, 6000},
    };
    for (const Case& c : cases) {
        const Drawing d = Compare(codes, c.count, 1.25, tb::kTraceLines, [&](Render& render, gdi::DC* dc) {
            render.Setup(dc, 1, 0, 3000, -100.0f, 300.0f, Rect{60, 20, 760, 420});
            render.SetPointCounts(c.half, c.columns);
        });
        EXPECT_EQ(d.differences, 0) << c.what;
        EXPECT_EQ(d.fastPosition, d.plainPosition) << c.what;
    }
    // Zero values (a device-image channel) are all absent: nothing is drawn.
    gdi::DC dc(kWidth, kHeight);
    Render render;
    render.Setup(&dc, 1, 0, 700, -100.0f, 300.0f, Rect{60, 20, 760, 420});
    render.SetPointCounts(350, 350);
    render.DrawEnvelopeTrace(TraceValues::Zeros(700), 700, tb::kTraceLines, kCyan);
    EXPECT_EQ(CountColour(*dc.GetBitmap(), kCyan), 0);
}

TEST(EnvelopeRaster, GathersVerticalLinesOfAColumn) {
    // Vertical lines of one column, overlapping, touching, and apart, become runs drawn once: the pixels of
    // drawing each line, and the position at the end of the last line.
    gdi::DC gathered(60, 60);
    gdi::DC plain(60, 60);
    const std::pair<Point, Point> lines[] = {
        {{10, 5}, {10, 9}},   {{10, 12}, {10, 9}},  {{10, 20}, {10, 30}}, {{10, 30}, {10, 31}},
        {{10, 40}, {10, 40}}, {{10, 50}, {10, 45}}, {{11, 3}, {12, 50}},  {{12, 7}, {12, 2}},
    };
    for (gdi::DC* dc : {&gathered, &plain}) {
        dc->SelectObject(gdi::Pen(2, kCyan));
    }
    {
        tb::EnvelopeRaster raster(gathered, kCyan);
        for (const auto& [from, to] : lines) {
            raster.Line(from, to);
        }
        raster.Pixel({30, 30});
        raster.Finish();
    }
    for (const auto& [from, to] : lines) {
        plain.MoveTo(from);
        plain.LineTo(to);
    }
    plain.SetPixelV(30, 30, kCyan);
    EXPECT_EQ(CountDifferences(*gathered.GetBitmap(), *plain.GetBitmap()), 0);
    EXPECT_EQ(gathered.MoveTo(0, 0), (Point{12, 2}));
    EXPECT_EQ(plain.MoveTo(0, 0), (Point{12, 2}));
}

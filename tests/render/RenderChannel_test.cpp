#include "render/RenderChannel.h"

#include "platform/DC.h"
#include "platform/HeadlessWindow.h"
#include "render/PageSpaceRect.h"
#include "render/WndDrawMemoryDC.h"

#include "RenderFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

using gdi::Point;
using gdi::Rect;
using namespace renderfix;

namespace {

// The renderer example's plot: 700 pixels wide, so sample i of a 700-sample record lies at x = 60 + i.
constexpr Rect kPlot700{60, 20, 760, 420};

// A window and its 860 x 500 surface at origin (0, 0).
struct Scene {
    HeadlessWindow window{860, 500};
    WndDrawMemoryDC surface{&window, gdi::Size{860, 500}, Point{0, 0}};

    const gdi::Bitmap& Bitmap() { return *surface.GetContext()->GetBitmap(); }
};

// Codes alternating between 10 and 190 in blocks: with zero code 100 and 32 µV per code the initial y
// range is −3200 … 3200 µV (codes 0 … 200, 16 µV per pixel), and code 10 maps to y = 400, code 190 to
// y = 40, code 100 to y = 220 in the 700-pixel plot.
std::vector<int16_t> SquareCodes(size_t count, size_t block) {
    std::vector<int16_t> codes(count);
    for (size_t i = 0; i < count; ++i) {
        codes[i] = (i / block) % 2 == 0 ? 10 : 190;
    }
    return codes;
}

RenderChannel Attached(const WDChannel* channel, Scene* scene, Rect plot = kPlot700, int32_t mode = 0) {
    RenderChannel trace;
    trace.Bind(channel, mode, 1.0f, 0);
    trace.SetTraceStyle(tb::kTraceLines, 0, 255, 255);
    trace.AttachPlot(8, 14, plot, scene != nullptr ? &scene->surface : nullptr);
    return trace;
}

ValueProbe Probe(float x, float y, int32_t index) {
    ValueProbe p;
    p.x = x;
    p.y = y;
    p.index = index;
    return p;
}

} // namespace

TEST(RenderChannel, ANewTraceDrawsNothingUntilBoundAndThenDrawsCyanLines) {
    // Unbound, a trace has no channel, no samples and no window: it draws nothing and probes code 0.
    Scene scene;
    RenderChannel fresh;
    fresh.AttachPlot(8, 14, kPlot700, &scene.surface);
    EXPECT_EQ(fresh.Channel(), nullptr);
    EXPECT_TRUE(fresh.Values().Empty());
    EXPECT_EQ(fresh.IndexWindow(), (IndexRange{0, 0}));
    EXPECT_TRUE(fresh.Draw());
    EXPECT_EQ(fresh.ProbePoint({160, 220}).code, 0);
    EXPECT_EQ(CountOther(scene.Bitmap(), kBlack, scene.Bitmap().Bounds()), 0);

    // Bound without a style of its own, it draws its samples as one connected cyan polyline: the steep edge
    // between samples 99 and 100 fills every row between the two levels.
    const std::vector<int16_t> codes = SquareCodes(700, 100);
    const auto channel = MakeChannel(codes);
    RenderChannel trace;
    trace.Bind(channel.get(), RenderChannel::kModeTime, 1.0f, 0);
    trace.AttachPlot(8, 14, kPlot700, &scene.surface);
    EXPECT_EQ(trace.Channel(), channel.get());
    ASSERT_TRUE(trace.Draw());
    const gdi::Bitmap& bmp = scene.Bitmap();
    EXPECT_EQ(bmp.GetPixel(60, 400), kCyan);
    EXPECT_EQ(bmp.GetPixel(200, 40), kCyan);
    EXPECT_EQ(CountColour(bmp, kCyan, Rect{159, 41, 161, 400}), 359);
    EXPECT_EQ(CountOther(bmp, kBlack, bmp.Bounds()), CountColour(bmp, kCyan, bmp.Bounds())) << "one colour";
}

TEST(RenderChannel, AttachShowsTheWholeRecordSnappedToDivisions) {
    const std::vector<int16_t> codes = SquareCodes(700, 100);
    const auto channel = MakeChannel(codes);
    Scene scene;
    const RenderChannel trace = Attached(channel.get(), &scene);

    EXPECT_EQ(trace.IndexWindow(), (IndexRange{0, 700}));
    EXPECT_EQ(trace.CodeWindow(), (CodeRange{-100, 100})); // relative to the zero code
    EXPECT_FLOAT_EQ(trace.XWindow().min, 0.0f);
    EXPECT_FLOAT_EQ(trace.XWindow().max, 716800.0f);
    EXPECT_FLOAT_EQ(trace.YWindow().min, -3200.0f);
    EXPECT_FLOAT_EQ(trace.YWindow().max, 3200.0f);
    EXPECT_FLOAT_EQ(trace.ComputedYRange().min, -3200.0f);
    EXPECT_FLOAT_EQ(trace.HomeWindow().y.max, 3200.0f);
    EXPECT_EQ(trace.HomeWindow().indices, (IndexRange{0, 700}));

    EXPECT_DOUBLE_EQ(trace.PixelsPerIndex(), 1.0);
    EXPECT_DOUBLE_EQ(trace.PixelsPerCode(), 2.0);
    EXPECT_DOUBLE_EQ(trace.IndexPerPixel(), 1.0);
    EXPECT_DOUBLE_EQ(trace.XPerPixel(), 1024.0);
    EXPECT_DOUBLE_EQ(trace.YPerPixel(), 16.0);
    EXPECT_EQ(trace.ZeroLevelPixel(), 220);
    const auto division = trace.DivisionSize();
    EXPECT_DOUBLE_EQ(division.first, 51200.0);
    EXPECT_DOUBLE_EQ(division.second, 800.0);
    EXPECT_EQ(trace.Renderer().PageRect(), kPlot700);
    EXPECT_EQ(trace.Renderer().Context(), scene.surface.GetContext());
}

TEST(RenderChannel, Mappings) {
    const std::vector<int16_t> codes = SquareCodes(700, 100);
    const auto channel = MakeChannel(codes);
    const RenderChannel trace = Attached(channel.get(), nullptr);

    EXPECT_FLOAT_EQ(trace.IndexToX(5), 5120.0f);
    EXPECT_FLOAT_EQ(trace.CodeToY(100), 0.0f);
    EXPECT_FLOAT_EQ(trace.CodeToY(125), 800.0f);
    EXPECT_DOUBLE_EQ(trace.XToIndex(5120.0f), 5.0);
    EXPECT_DOUBLE_EQ(trace.YToCode(800.0f), 25.0); // no zero-code offset
    EXPECT_EQ(trace.IndexToPixelX(100), 160);
    EXPECT_EQ(trace.CodeToPixelY(0), 220); // codes relative to the zero code, like the code window
    EXPECT_EQ(trace.XToPixel(102400.0f), 160);
    EXPECT_EQ(trace.YToPixel(0.0f), 220);
    EXPECT_EQ(trace.YToPixel(3200.0f), 20);
    EXPECT_EQ(trace.YToPixel(-3200.0f), 420);
    EXPECT_FLOAT_EQ(trace.PixelToX(160), 102400.0f);
    EXPECT_FLOAT_EQ(trace.PixelToY(220), 0.0f);
    EXPECT_FLOAT_EQ(trace.PixelToY(20), 3200.0f);
    const PhysicalPoint value = trace.PixelToValue({160, 20});
    EXPECT_FLOAT_EQ(value.x, 102400.0f);
    EXPECT_FLOAT_EQ(value.y, 3200.0f);

    struct Case {
        int32_t px;
        int32_t index;
        const char* what;
    } cases[] = {
        {160, 100, "inside"},
        {760, 699, "at right: indexEnd − 1"},
        {759, 699, "last pixel"},
        {55, 5, "left of the plot: the mirrored position inside"},
        {-1000, 699, "far left: mirrored beyond the right, held at indexEnd − 1"},
        {5000, 699, "far right"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(trace.PixelToIndex(c.px), c.index) << c.what;
    }
}

TEST(RenderChannel, DrawMapsSampleIToSixtyPlusI) {
    const std::vector<int16_t> codes = SquareCodes(700, 100);
    const auto channel = MakeChannel(codes);
    Scene scene;
    RenderChannel trace = Attached(channel.get(), &scene);
    ASSERT_TRUE(trace.Draw());
    const gdi::Bitmap& bmp = scene.Bitmap();
    for (int i = 0; i < 699; ++i) {
        const int y = codes[size_t(i)] == 10 ? 400 : 40;
        EXPECT_EQ(bmp.GetPixel(60 + i, y), kCyan) << i;
    }
    // A steep edge where the code changes between samples 99 and 100: one pixel in every row between.
    EXPECT_EQ(CountColour(bmp, kCyan, Rect{159, 41, 161, 400}), 359);
    EXPECT_EQ(CountColour(bmp, kCyan, Rect{0, 0, 60, 500}), 0);
    EXPECT_EQ(CountColour(bmp, kCyan, Rect{759, 0, 860, 500}), 0);
}

TEST(RenderChannel, InitialYRangeSnapsToWholeDivisions) {
    struct Case {
        const char* what;
        uint16_t zeroCode;
        uint16_t codesPerDivision;
        int16_t minCode;
        int16_t maxCode;
        int32_t low;
        int32_t high;
    } cases[] = {
        {"off the lines", 100, 25, 40, 160, 25, 175},
        {"minimum on a line goes one division further", 100, 25, 50, 160, 25, 175},
        {"maximum on a line", 100, 25, 40, 150, 25, 175},
        {"flat at zero", 100, 25, 100, 100, 75, 125},
        {"all above zero", 100, 25, 120, 160, 75, 175},
        {"all below zero", 100, 25, 30, 90, 25, 125},
        {"10 codes per division", 0, 10, -33, 47, -40, 50},
        {"no codes per division: one code", 100, 0, 40, 160, 39, 161},
    };
    for (const Case& c : cases) {
        std::vector<int16_t> codes(50, int16_t((c.minCode + c.maxCode) / 2));
        codes[10] = c.minCode;
        codes[20] = c.maxCode;
        ChannelSpec spec;
        spec.zeroCode = c.zeroCode;
        spec.vPointsPerDiv = c.codesPerDivision;
        const auto channel = MakeChannel(codes, spec);
        const RenderChannel trace = Attached(channel.get(), nullptr);
        EXPECT_FLOAT_EQ(trace.YWindow().min, float((c.low - c.zeroCode) * 32)) << c.what;
        EXPECT_FLOAT_EQ(trace.YWindow().max, float((c.high - c.zeroCode) * 32)) << c.what;
        EXPECT_FLOAT_EQ(trace.XWindow().max, 51200.0f) << c.what;
    }
}

TEST(RenderChannel, ReplayLayoutRange) {
    // Mode 1: the display codes 28 … 228 fill the eight divisions; x covers half the values.
    std::vector<int16_t> codes(1400, 128);
    ChannelSpec spec;
    spec.zeroCode = 128;
    const auto channel = MakeChannel(codes, spec);
    Scene scene;
    const RenderChannel trace = Attached(channel.get(), &scene, kPlot700, RenderChannel::kModeReplay);
    EXPECT_FLOAT_EQ(trace.YWindow().min, -3200.0f);
    EXPECT_FLOAT_EQ(trace.YWindow().max, 3200.0f);
    EXPECT_FLOAT_EQ(trace.XWindow().max, 716800.0f);
    EXPECT_EQ(trace.IndexWindow(), (IndexRange{0, 700}));
    EXPECT_EQ(trace.Renderer().HalfCount(), 700);
    EXPECT_EQ(trace.Renderer().ColumnCount(), 700);
}

TEST(RenderChannel, ZoomKeepsTwoSamplesPerColumn) {
    const std::vector<int16_t> codes = SquareCodes(700, 100);
    const auto channel = MakeChannel(codes);
    RenderChannel trace = Attached(channel.get(), nullptr);

    // 27 samples over 14 columns: refused, nothing changes.
    EXPECT_FALSE(trace.ZoomToRect(Probe(0.0f, -800.0f, 0), Probe(27648.0f, 800.0f, 27)));
    EXPECT_EQ(trace.IndexWindow(), (IndexRange{0, 700}));
    EXPECT_FLOAT_EQ(trace.YWindow().max, 3200.0f);

    struct Refusal {
        const char* what;
        ValueProbe a;
        ValueProbe b;
    } refusals[] = {
        {"no width", Probe(5120.0f, -800.0f, 0), Probe(5120.0f, 800.0f, 100)},
        {"no height", Probe(0.0f, 800.0f, 0), Probe(102400.0f, 800.0f, 100)},
        {"a single code", Probe(0.0f, -10.0f, 0), Probe(102400.0f, 10.0f, 100)},
    };
    for (const Refusal& r : refusals) {
        EXPECT_FALSE(trace.ZoomToRect(r.a, r.b)) << r.what;
        EXPECT_EQ(trace.IndexWindow(), (IndexRange{0, 700})) << r.what;
    }

    // 28 samples: accepted, whichever corner comes first.
    ASSERT_TRUE(trace.ZoomAndLayout(Probe(28672.0f, 800.0f, 28), Probe(0.0f, -800.0f, 0)));
    EXPECT_EQ(trace.IndexWindow(), (IndexRange{0, 28}));
    EXPECT_EQ(trace.CodeWindow(), (CodeRange{-25, 25}));
    EXPECT_FLOAT_EQ(trace.XWindow().max, 28672.0f);
    EXPECT_FLOAT_EQ(trace.YWindow().min, -800.0f);
    EXPECT_DOUBLE_EQ(trace.PixelsPerIndex(), 25.0);
    EXPECT_FLOAT_EQ(trace.Renderer().XPixelsPerIndex(), 25.0f);
    // The home window is untouched by a zoom and comes back with RestoreHome.
    EXPECT_EQ(trace.HomeWindow().indices, (IndexRange{0, 700}));
    trace.RestoreHome();
    EXPECT_EQ(trace.IndexWindow(), (IndexRange{0, 700}));
    EXPECT_FLOAT_EQ(trace.YWindow().max, 3200.0f);
    EXPECT_FLOAT_EQ(trace.Renderer().XPixelsPerIndex(), 1.0f);
}

TEST(RenderChannel, SetIndexWindowAllowsOneSamplePerColumn) {
    const std::vector<int16_t> codes = SquareCodes(700, 100);
    const auto channel = MakeChannel(codes);
    RenderChannel trace = Attached(channel.get(), nullptr);
    EXPECT_FALSE(trace.SetIndexWindow({0, 13}, {75, 125}));
    EXPECT_FALSE(trace.SetIndexWindow({20, 10}, {75, 125}));
    EXPECT_FALSE(trace.SetIndexWindow({0, 100}, {5, 5}));
    EXPECT_EQ(trace.IndexWindow(), (IndexRange{0, 700}));
    ASSERT_TRUE(trace.SetIndexWindow({0, 14}, {75, 125}));
    EXPECT_EQ(trace.IndexWindow(), (IndexRange{0, 14}));
    EXPECT_FLOAT_EQ(trace.XWindow().min, 0.0f);
    EXPECT_FLOAT_EQ(trace.XWindow().max, 14336.0f);
    EXPECT_FLOAT_EQ(trace.YWindow().min, -800.0f); // CodeToY subtracts the zero code
    EXPECT_FLOAT_EQ(trace.YWindow().max, 800.0f);
    EXPECT_DOUBLE_EQ(trace.PixelsPerIndex(), 50.0);
}

TEST(RenderChannel, SetValueWindowKeepsAReversedXRange) {
    const std::vector<int16_t> codes = SquareCodes(700, 100);
    const auto channel = MakeChannel(codes);
    RenderChannel trace = Attached(channel.get(), nullptr);
    EXPECT_FALSE(trace.SetValueWindow({0.0f, 716800.0f}, {5.0f, 5.0f}));
    ASSERT_TRUE(trace.SetValueWindow({716800.0f, 0.0f}, {-3200.0f, 3200.0f}));
    trace.Layout();
    EXPECT_FLOAT_EQ(trace.XWindow().min, 716800.0f);
    EXPECT_FLOAT_EQ(trace.XWindow().max, 0.0f);
    EXPECT_EQ(trace.IndexWindow(), (IndexRange{0, 700}));
    EXPECT_FLOAT_EQ(trace.PixelToX(60), 716800.0f);
    EXPECT_FLOAT_EQ(trace.PixelToX(760), 0.0f);
    // A reversed window maps x values to the left of the plot (the per-pixel factor is negative), where
    // PixelToX reads them back.
    EXPECT_EQ(trace.XToPixel(716800.0f), 60);
    EXPECT_EQ(trace.XToPixel(0.0f), -640);
    EXPECT_EQ(trace.XToPixel(102400.0f), -540);
    for (const float x : {0.0f, 102400.0f, 716800.0f}) {
        EXPECT_FLOAT_EQ(trace.PixelToX(trace.XToPixel(x)), x) << x;
    }
}

TEST(RenderChannel, ResetToFullWithAGivenYRange) {
    const std::vector<int16_t> codes = SquareCodes(700, 100);
    const auto channel = MakeChannel(codes);
    RenderChannel trace = Attached(channel.get(), nullptr);
    trace.ResetToFull(ValueRange{-6400.0f, 6400.0f});
    EXPECT_FLOAT_EQ(trace.YWindow().max, 6400.0f);
    EXPECT_FLOAT_EQ(trace.HomeWindow().y.max, 6400.0f);
    EXPECT_FLOAT_EQ(trace.ComputedYRange().max, 3200.0f);
    EXPECT_EQ(trace.ZeroLevelPixel(), 220);
    ASSERT_TRUE(trace.ZoomAndLayout(Probe(0.0f, -800.0f, 0), Probe(102400.0f, 800.0f, 100)));
    trace.RestoreHome();
    EXPECT_FLOAT_EQ(trace.YWindow().max, 6400.0f);
    EXPECT_EQ(trace.CodeWindow(), (CodeRange{-200, 200}));
}

TEST(RenderChannel, LayoutUsesSurfaceCoordinates) {
    const std::vector<int16_t> codes = SquareCodes(700, 100);
    const auto channel = MakeChannel(codes);
    HeadlessWindow window(860, 500);
    WndDrawMemoryDC surface(&window, gdi::Size{800, 480}, Point{10, 5});
    RenderChannel trace;
    trace.Bind(channel.get(), 0, 1.0f, 0);
    trace.AttachPlot(8, 14, kPlot700, &surface);
    EXPECT_EQ(trace.Renderer().PageRect(), (Rect{50, 15, 750, 415}));
    ASSERT_TRUE(trace.Draw());
    // Sample 50 (code 10) at window (110, 400), surface (100, 395).
    EXPECT_EQ(surface.GetContext()->GetPixel(100, 395), kCyan);
}

TEST(RenderChannel, ProbePointReadsTheSampleUnderThePixel) {
    const std::vector<int16_t> codes = SquareCodes(700, 100);
    const auto channel = MakeChannel(codes);
    const RenderChannel trace = Attached(channel.get(), nullptr);
    const ValueProbe probe = trace.ProbePoint({160, 220});
    EXPECT_EQ(probe.index, 100);
    EXPECT_EQ(probe.code, 190);
    EXPECT_FLOAT_EQ(probe.x, 102400.0f);
    EXPECT_FLOAT_EQ(probe.y, 0.0f);
    EXPECT_EQ(probe.point, (Point{160, 220}));
}

TEST(RenderChannel, EmptyChannelDrawsNothing) {
    const std::vector<int16_t> none;
    const auto channel = MakeChannel(none);
    Scene scene;
    for (const WDChannel* bound :
         {static_cast<const WDChannel*>(channel.get()), static_cast<const WDChannel*>(nullptr)}) {
        RenderChannel trace = Attached(bound, &scene);
        EXPECT_TRUE(trace.Values().Empty());
        EXPECT_EQ(trace.IndexWindow(), (IndexRange{0, 0}));
        EXPECT_FLOAT_EQ(trace.YWindow().max, 0.0f);
        EXPECT_TRUE(trace.Draw());
        trace.RestoreHome();
        trace.ResetToFull();
        EXPECT_EQ(trace.ProbePoint({100, 100}).code, 0);
    }
    EXPECT_EQ(CountOther(scene.Bitmap(), kBlack, scene.Bitmap().Bounds()), 0);
}

TEST(RenderChannel, HasScaleOnlyWithValuesAndBothScales) {
    const std::vector<int16_t> codes{100, 125, 150};
    const std::vector<int16_t> none;
    const std::vector<int16_t> one{100};
    struct Case {
        const char* what;
        const std::vector<int16_t>* codes;
        double samplePeriodPs;
        double voltsPerCodeUv;
        int32_t mode;
        bool hasScale;
    };
    const Case cases[] = {
        {"codes and both scales", &codes, 1024.0, 32.0, RenderChannel::kModeTime, true},
        {"no codes", &none, 1024.0, 32.0, RenderChannel::kModeTime, false},
        {"no time per sample", &codes, 0.0, 32.0, RenderChannel::kModeTime, false},
        {"no volts per code", &codes, 1024.0, 0.0, RenderChannel::kModeTime, false},
        {"one code: a single point", &one, 1024.0, 32.0, RenderChannel::kModeTime, true},
        {"one code of a replay frame: half a column", &one, 1024.0, 32.0, RenderChannel::kModeReplay, false},
    };
    for (const Case& c : cases) {
        ChannelSpec spec;
        spec.samplePeriodPs = c.samplePeriodPs;
        spec.voltsPerCodeUv = c.voltsPerCodeUv;
        const auto channel = MakeChannel(*c.codes, spec);
        RenderChannel trace;
        trace.Bind(channel.get(), c.mode, 1.0f, 0);
        EXPECT_EQ(trace.HasScale(), c.hasScale) << c.what;
    }
    EXPECT_FALSE(RenderChannel().HasScale()); // unbound
}

TEST(RenderChannel, DeviceImageChannelHoldsZeros) {
    const std::vector<int16_t> none;
    const auto channel = MakeChannel(none);
    RenderChannel trace;
    trace.Bind(channel.get(), 0, 1.0f, RenderChannel::kFlagDeviceImage);
    EXPECT_EQ(Materialize(trace.Values()), std::vector<float>(50 * 14, 0.0f));
    EXPECT_EQ(trace.Flags(), RenderChannel::kFlagDeviceImage);
}

TEST(RenderChannel, DeviceImageWindowSpansTheScreen) {
    // The screen's 700 display points at 1024 ps each (51.2 ns per division of 50 points), whatever the
    // acquisition's sample period; its rows are the display codes 28 … 228 about the zero code 100.
    const std::vector<int16_t> none;
    const auto channel = MakeChannel(none);
    WDChannelSetting setting = channel->Setting();
    setting.samplePeriod = 4096.0;
    setting.timePerDiv = 51200;
    channel->SetSetting(setting, WDSampleStorage::Borrow);
    RenderChannel trace;
    trace.Bind(channel.get(), RenderChannel::kModeTime, 1.0f, RenderChannel::kFlagDeviceImage);
    trace.AttachPlot(8, 14, kPlot, nullptr);
    EXPECT_TRUE(trace.HasScale());
    EXPECT_FLOAT_EQ(trace.XWindow().min, 0.0f);
    EXPECT_FLOAT_EQ(trace.XWindow().max, 700.0f * 1024.0f);
    EXPECT_FLOAT_EQ(trace.YWindow().min, (28.0f - 100.0f) * 32.0f);
    EXPECT_FLOAT_EQ(trace.YWindow().max, (228.0f - 100.0f) * 32.0f);
    // Without a time per division there is no screen to span.
    setting.timePerDiv = 0;
    channel->SetSetting(setting, WDSampleStorage::Borrow);
    trace.Bind(channel.get(), RenderChannel::kModeTime, 1.0f, RenderChannel::kFlagDeviceImage);
    EXPECT_FALSE(trace.HasScale());
}

TEST(RenderChannel, ScaleFactorMultipliesTheVoltsPerCode) {
    const std::vector<int16_t> codes{100, 125, 150};
    const auto channel = MakeChannel(codes);
    RenderChannel trace;
    trace.Bind(channel.get(), 0, 2.5f, 0);
    EXPECT_DOUBLE_EQ(trace.YScale(), 80.0);
    EXPECT_EQ(Materialize(trace.Values()), (std::vector<float>{0.0f, 2000.0f, 4000.0f}));
}

TEST(RenderChannel, ZeroCodeReadsAsASigned16BitValue) {
    // A stored zero code of 40000 is the 16-bit code -25536: that code is 0 V, and each code above it adds
    // 32 µV, as the measurements read it.
    const std::vector<int16_t> codes{-25536, -25511, -25561, 0};
    ChannelSpec spec;
    spec.zeroCode = 40000;
    const auto channel = MakeChannel(codes, spec);
    RenderChannel trace;
    trace.Bind(channel.get(), 0, 1.0f, 0);
    EXPECT_EQ(Materialize(trace.Values()), (std::vector<float>{0.0f, 800.0f, -800.0f, 25536.0f * 32.0f}));
    EXPECT_FLOAT_EQ(trace.CodeToY(-25536), 0.0f);
}

TEST(RenderChannel, RecordsLongerThan32767SamplesDoNotWrap) {
    // 100,000 samples: code 10 for the first half, 190 for the second.
    const std::vector<int16_t> codes = SquareCodes(100000, 50000);
    const auto channel = MakeChannel(codes);
    Scene scene;
    RenderChannel trace = Attached(channel.get(), &scene);
    EXPECT_EQ(trace.IndexWindow(), (IndexRange{0, 100000}));
    EXPECT_EQ(trace.PixelToIndex(759), 99857); // 699 / 0.007
    EXPECT_EQ(trace.IndexToPixelX(90000), 690);
    EXPECT_EQ(trace.ProbePoint({759, 100}).code, 190);
    EXPECT_EQ(trace.ProbePoint({759, 100}).index, 99857);

    ASSERT_TRUE(trace.Draw());
    const gdi::Bitmap& bmp = scene.Bitmap();
    EXPECT_EQ(bmp.GetPixel(100, 400), kCyan); // first half
    EXPECT_EQ(bmp.GetPixel(700, 40), kCyan);  // second half, beyond index 32767
    EXPECT_EQ(bmp.GetPixel(700, 400), kBlack);

    // A zoom far into the record.
    ASSERT_TRUE(trace.ZoomAndLayout(Probe(92160000.0f, -3200.0f, 90000), Probe(93184000.0f, 3200.0f, 91000)));
    EXPECT_EQ(trace.IndexWindow(), (IndexRange{90000, 91000}));
    EXPECT_EQ(trace.PixelToIndex(60), 90000);
    EXPECT_EQ(trace.PixelToIndex(410), 90500);
    scene.surface.Erase(scene.surface.GetRect(), false);
    ASSERT_TRUE(trace.Draw());
    EXPECT_EQ(CountColour(bmp, kCyan, Rect{60, 40, 760, 41}), 699);
    EXPECT_EQ(CountColour(bmp, kCyan), 699);
}

TEST(RenderChannel, WindowBeyondTheValuesDrawsOnlyWhatExists) {
    const std::vector<int16_t> codes = SquareCodes(700, 1000); // all code 10
    const auto channel = MakeChannel(codes);
    Scene scene;
    RenderChannel trace = Attached(channel.get(), &scene);
    // Indices −100 … 800: samples 0 … 699 sit at their places in the window, nothing is read outside.
    ASSERT_TRUE(trace.SetIndexWindow({-100, 800}, {0, 200}));
    trace.Layout();
    ASSERT_TRUE(trace.Draw());
    const gdi::Bitmap& bmp = scene.Bitmap();
    const float pixelsPerIndex = 700.0f / 900.0f;
    const int firstX = 60 + int(100 * pixelsPerIndex);
    EXPECT_EQ(bmp.GetPixel(firstX, 400), kCyan);
    EXPECT_EQ(bmp.GetPixel(firstX - 2, 400), kBlack);
}

TEST(RenderChannel, EmptyPlotAndUndefinedScaleDrawNothing) {
    const std::vector<int16_t> codes = SquareCodes(700, 100);
    const auto channel = MakeChannel(codes);
    Scene scene;
    for (const Rect plot : {Rect{60, 20, 60, 20}, Rect{60, 20, 60, 420}, Rect{760, 420, 60, 20}}) {
        RenderChannel trace = Attached(channel.get(), &scene, plot);
        EXPECT_TRUE(std::isfinite(trace.PixelsPerIndex()));
        EXPECT_TRUE(std::isfinite(trace.XPerPixel()));
        EXPECT_TRUE(std::isfinite(trace.YPerPixel()));
        trace.Draw();
        const int32_t index = trace.PixelToIndex(100);
        EXPECT_GE(index, 0);
        EXPECT_LT(index, 700);
        trace.XToPixel(1024.0f);
        trace.YToPixel(1.0f);
    }
    EXPECT_EQ(CountColour(scene.Bitmap(), kCyan), 0);

    // 0 µV per code: every value is 0, so the y range is empty ("Error param") and nothing is drawn.
    ChannelSpec flat;
    flat.voltsPerCodeUv = 0.0;
    const auto flatChannel = MakeChannel(codes, flat);
    RenderChannel trace = Attached(flatChannel.get(), &scene);
    ASSERT_TRUE(trace.SetIndexWindow({0, 700}, {-10, 10}));
    trace.Layout();
    EXPECT_FLOAT_EQ(trace.Renderer().YPixelsPerUnit(), -1.0f);
    EXPECT_FALSE(trace.Draw());
    EXPECT_EQ(CountColour(scene.Bitmap(), kCyan), 0);
}

TEST(RenderChannel, CopiesShareTheChannelAndTheSummary) {
    const std::vector<int16_t> codes = SquareCodes(700, 100);
    auto channel = MakeChannel(codes, ChannelSpec{2});
    Scene scene;
    std::optional<RenderChannel> original = Attached(channel.get(), &scene);
    original->SetTraceStyle(tb::kTraceDots, 255, 255, 0);
    RenderChannel copy = *original;
    EXPECT_EQ(copy.Channel(), channel.get());
    EXPECT_EQ(copy.ChannelIndex(), 2);
    EXPECT_EQ(Materialize(copy.Values()), Materialize(original->Values()));
    EXPECT_EQ(copy.Summary(), original->Summary());
    EXPECT_EQ(copy.TraceColour(), kYellow);
    EXPECT_EQ(copy.Style(), tb::kTraceDots);
    EXPECT_EQ(copy.Surface(), &scene.surface);

    // The copy owns its share of the summary: it draws after the original is gone (the sanitizer build
    // would see a read of freed memory otherwise). Sample 50 (code 10) lies at (110, 400).
    original.reset();
    ASSERT_TRUE(copy.Draw());
    EXPECT_EQ(scene.Bitmap().GetPixel(110, 400), kYellow);
    EXPECT_EQ(copy.SummarisedValues().Summary(), copy.Summary());
}

namespace {

// Pixels that differ between Draw and DrawEveryValue of the trace in its current window.
int64_t DrawingDifferences(Scene& scene, RenderChannel& trace) {
    scene.surface.Erase(scene.surface.GetRect(), false);
    trace.Draw();
    const gdi::Bitmap drawn = scene.Bitmap();
    scene.surface.Erase(scene.surface.GetRect(), false);
    DrawEveryValue(trace);
    return CountDifferences(drawn, scene.Bitmap());
}

// Codes of the named shape: a sine of many periods, uniform noise, a few steps, a flat line with one
// spike, or a noisy sine (an acquisition).
std::vector<int16_t> ShapeCodes(const std::string& shape, size_t count) {
    std::vector<int16_t> codes(count, 100);
    std::mt19937 rng(static_cast<uint32_t>(count));
    std::uniform_int_distribution<int> noise(-90, 90);
    for (size_t i = 0; i < count; ++i) {
        const double phase = 2.0 * 3.14159265358979 * 37.0 * double(i) / double(count);
        if (shape == "sine") {
            codes[i] = int16_t(100 + std::lround(80.0 * std::sin(phase)));
        } else if (shape == "noise") {
            codes[i] = int16_t(100 + noise(rng));
        } else if (shape == "steps") {
            codes[i] = int16_t(40 + 60 * int(i * 5 / count % 3));
        } else if (shape == "noisy sine") {
            codes[i] = int16_t(100 + std::lround(60.0 * std::sin(phase)) + noise(rng) / 3);
        }
    }
    if (shape == "spike") {
        codes[count * 2 / 3] = 190;
    }
    return codes;
}

} // namespace

TEST(RenderChannel, DrawingFromTheCodesMatchesDrawingEveryValue) {
    // Time traces in the windows the views show: the whole record, zooms, a window reaching beyond the
    // record, a reversed x window; records shorter and longer than 32767 samples.
    struct Case {
        const char* what;
        double begin; // the window's first index, as a fraction of the record
        double end;   // its end, as a fraction of the record (0: the whole record as attached)
        int32_t span; // or its length in samples, when not 0
        bool reverseX;
    } windows[] = {
        {"whole record", 0.0, 0.0, 0, false},
        {"zoom into the middle", 0.27, 0.315, 0, false},
        {"narrow zoom, two samples per column", 0.35, 0.0, 1400, false},
        {"window reaching beyond both ends", -0.02, 1.07, 0, false},
        {"reversed x window", 0.0, 0.0, 0, true},
    };
    for (const std::string shape : {"sine", "noise", "steps", "spike", "noisy sine"}) {
        for (const size_t count : {size_t(1400), size_t(150001)}) {
            const std::vector<int16_t> codes = ShapeCodes(shape, count);
            const auto channel = MakeChannel(codes);
            Scene scene;
            for (const Case& c : windows) {
                RenderChannel trace = Attached(channel.get(), &scene);
                if (c.end != 0.0 || c.span != 0) {
                    const int32_t begin = int32_t(c.begin * double(count));
                    const int32_t end = c.span != 0 ? begin + c.span : int32_t(c.end * double(count));
                    ASSERT_TRUE(trace.SetIndexWindow({begin, end}, {-90, 90})) << c.what;
                    trace.Layout();
                }
                if (c.reverseX) {
                    ASSERT_TRUE(
                        trace.SetValueWindow({trace.XWindow().max, trace.XWindow().min}, trace.YWindow()));
                    trace.Layout();
                }
                EXPECT_EQ(DrawingDifferences(scene, trace), 0)
                    << shape << ", " << count << " samples, " << c.what;
            }
        }
    }
}

TEST(RenderChannel, ReplayDrawingFromTheCodesMatchesDrawingEveryValue) {
    // Replay frames: an instrument's 700 columns, and a long acquisition opened as replay data (hundreds of
    // envelope columns per pixel), with the zero code inside the signal marking absent points.
    for (const std::string shape : {"sine", "noise", "noisy sine"}) {
        for (const size_t count : {size_t(1400), size_t(200000)}) {
            const std::vector<int16_t> codes = ShapeCodes(shape, count);
            const auto channel = MakeChannel(codes);
            Scene scene;
            RenderChannel trace = Attached(channel.get(), &scene, kPlot700, RenderChannel::kModeReplay);
            EXPECT_EQ(DrawingDifferences(scene, trace), 0) << shape << ", " << count << " values";
            trace.SetTraceStyle(tb::kTraceDots, 255, 255, 0);
            EXPECT_EQ(DrawingDifferences(scene, trace), 0) << shape << ", " << count << " values, dots";
        }
    }
}

TEST(RenderChannel, ReplayCodesChangedAfterTheirSummaryStillDrawEveryColumn) {
    // Borrowed codes live in the file's mapping: another program rewriting the file changes them under a
    // summary built before. Codes beyond every code the summary knew (a spike, and zeros where a cut file
    // lost its pages) are mapped one by one; the drawing never reads outside its table of rows. The columns
    // that now hold the spike reach the top of the plot.
    std::vector<int16_t> codes = ShapeCodes("sine", 200000);
    const auto channel = MakeChannel(codes);
    Scene scene;
    RenderChannel trace = Attached(channel.get(), &scene, kPlot700, RenderChannel::kModeReplay);
    ASSERT_TRUE(trace.Draw());
    ASSERT_NE(channel->Summary(), nullptr);
    std::fill(codes.begin() + 40000, codes.begin() + 40400, int16_t{30000});
    std::fill(codes.begin() + 140000, codes.begin() + 140400, int16_t{30000});
    std::fill(codes.begin() + 160000, codes.end(), int16_t{0});
    scene.surface.Erase(scene.surface.GetRect(), false);
    ASSERT_TRUE(trace.Draw());
    EXPECT_GT(CountColour(scene.Bitmap(), kCyan, Rect{60, 20, 760, 40}), 0);
}

TEST(PageSpaceRect, MarginsAroundThePlot) {
    tb::PageSpaceRect margins;
    EXPECT_EQ(margins.Left(), Rect{});
    EXPECT_EQ(margins.Bottom(), Rect{});
    margins.Compute(Rect{0, 0, 860, 500}, kPlot);
    EXPECT_EQ(margins.Left(), (Rect{0, 0, 60, 500}));
    EXPECT_EQ(margins.Top(), (Rect{60, 0, 820, 20}));
    EXPECT_EQ(margins.Right(), (Rect{821, 0, 860, 500}));
    EXPECT_EQ(margins.Bottom(), (Rect{60, 421, 820, 500}));
}

TEST(PositionalSystem, BaseFactorsComeFromTheWindow) {
    // A bare coordinate system: x and y per pixel and index per pixel from the window and plot.
    PositionalSystem system;
    system.SetPlot(8, 14, kPlot700);
    system.SetScales(1024.0, 32.0, 100);
    ASSERT_TRUE(system.SetIndexWindow({0, 700}, {0, 200}));
    EXPECT_DOUBLE_EQ(system.XPerPixel(), 1024.0);
    EXPECT_DOUBLE_EQ(system.YPerPixel(), 16.0);
    EXPECT_DOUBLE_EQ(system.IndexPerPixel(), 1.0);
    EXPECT_EQ(system.XToPixel(102400.0f), 160);
    EXPECT_EQ(system.YToPixel(0.0f), 220);
    EXPECT_FLOAT_EQ(system.PixelToY(20), 3200.0f);
    // An empty plot gives zero factors, not infinities.
    system.SetPlot(8, 14, Rect{60, 20, 60, 20});
    system.UpdateFactors();
    EXPECT_EQ(system.XPerPixel(), 0.0);
    EXPECT_EQ(system.IndexPerPixel(), 0.0);
    EXPECT_EQ(system.XToPixel(102400.0f), 60);
}

// Whole pictures as the views compose them: graticule, traces, cursors, replay envelopes and screen images
// drawn into a window surface and presented. With SCOPELINE_TEST_PNG_DIR set they are saved as PNG files.

#include "platform/DC.h"
#include "platform/HeadlessWindow.h"
#include "render/GridRender.h"
#include "render/KQMWFRender.h"
#include "render/MeasureReferenceLine.h"
#include "render/RenderChannel.h"
#include "render/WndDrawMemoryDC.h"
#include "support/PngOutput.h"
#include "wavegen/ScreenImage.h"
#include "wavegen/Signals.h"

#include "RenderFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using gdi::Point;
using gdi::Rect;
using namespace renderfix;

namespace {

// Gives the third trace a colour distinct from cyan and yellow.
constexpr gdi::ColorRef kDarkGreen = gdi::Rgb(0, 128, 0);

// An 860 x 500 client window with its surface, the graticule of the views drawn into it.
struct View {
    HeadlessWindow window{860, 500};
    // The surface covers the whole window at the origin; only Present makes its contents visible
    // in Screen().
    WndDrawMemoryDC surface{&window, gdi::Size{860, 500}, Point{0, 0}};
    tb::dso::GridRender grid;

    View() {
        // 8 × 14 divisions, each split in 5. This matches the AttachPlot(8, 14, …) calls of the
        // traces.
        tb::dso::GridArgs args;
        args.context = surface.GetContext();
        args.rect = kPlot;
        args.rows = 8;
        args.columns = 14;
        args.rowSubdivisions = 5;
        args.columnSubdivisions = 5;
        args.colour = kGrey;
        args.style = 7;
        grid.Configure(args);
        // The graticule is drawn once at construction, so every picture starts with it beneath the
        // traces.
        grid.Draw(surface.GetContext());
    }
    const gdi::Bitmap& Screen() const { return window.Screen(); }
};

std::vector<int16_t> Signal(wavegen::Shape shape, uint32_t count, double periods, double amplitude,
                            double offset) {
    wavegen::SignalSpec spec;
    spec.shape = shape;
    spec.count = count;
    spec.periods = periods;
    spec.amplitude = amplitude;
    spec.offset = offset;
    return wavegen::Generate(spec);
}

// A cursor placed as the cursor controller places it: through x, with the handle on the reference trace.
MeasureReferenceLine PlaceCursor(const RenderChannel& reference, View& view, int32_t x) {
    MeasureReferenceLine cursor;
    const gdi::Pen pen(1, kRed);
    cursor.Configure(reference.PlotRect(), ReferenceLine::kVertical, &pen, &pen, view.surface.GetContext(),
                     &view.window);
    // A vertical line takes only x from this point; y is mid-plot.
    cursor.MoveThrough({x, (kPlot.top + kPlot.bottom) / 2});
    // Probing at the line's start point finds the sample of the reference trace under the cursor's
    // x.
    const ValueProbe probe = reference.ProbePoint(cursor.StartPoint());
    ValueProbe value = probe;
    // The handle's y is recomputed from the probed code, so it sits on the drawn trace while x
    // stays the probed column.
    value.y = reference.CodeToY(probe.code);
    value.point = {probe.point.x, reference.YToPixel(value.y)};
    cursor.SetValue(value);
    return cursor;
}

} // namespace

TEST(Pictures, ThreeTracesWithMeasurementCursors) {
    View view;
    // Three channels of 7000 samples, zero code 128, shown in the common replay-like range of codes 28 … 228.
    const std::vector<std::vector<int16_t>> codes{
        Signal(wavegen::Shape::Sine, 7000, 3.0, 60.0, 160.0),
        Signal(wavegen::Shape::Square, 7000, 5.0, 30.0, 110.0),
        Signal(wavegen::Shape::Pulse, 7000, 7.0, 40.0, 50.0),
    };
    const gdi::ColorRef colours[] = {kCyan, kYellow, kDarkGreen};
    // Channels are held through unique_ptr, so the pointers bound into traces stay valid while the
    // vector grows.
    std::vector<std::unique_ptr<WDChannel>> channels;
    std::vector<RenderChannel> traces;
    for (int i = 0; i < 3; ++i) {
        ChannelSpec spec;
        spec.index = i;
        spec.zeroCode = 128;
        channels.push_back(MakeChannel(codes[size_t(i)], spec));
        RenderChannel trace;
        trace.Bind(channels.back().get(), RenderChannel::kModeTime, 1.0f, 0);
        trace.SetTraceStyle(tb::kTraceLines, gdi::RedOf(colours[i]), gdi::GreenOf(colours[i]),
                            gdi::BlueOf(colours[i]));
        trace.AttachPlot(8, 14, kPlot, &view.surface);
        // Codes 28 … 228 relative to zero code 128, times 32: values −3200 … 3200.
        trace.ResetToFull(ValueRange{(28 - 128) * 32.0f, (228 - 128) * 32.0f});
        traces.push_back(trace);
    }
    for (RenderChannel& trace : traces) {
        ASSERT_TRUE(trace.Draw());
    }
    MeasureReferenceLine cursor1 = PlaceCursor(traces[0], view, 440);
    MeasureReferenceLine cursor2 = PlaceCursor(traces[0], view, 490);
    cursor1.Paint();
    cursor2.Paint();
    // Traces and cursors are drawn into the surface; only after Present do they appear in
    // view.Screen().
    view.surface.Present();

    const gdi::Bitmap& screen = view.Screen();
    for (const gdi::ColorRef colour : colours) {
        EXPECT_GT(CountColour(screen, colour, kPlot), 700);
        // x < 60 is the margin left of the plot.
        EXPECT_EQ(CountColour(screen, colour, Rect{0, 0, 60, 500}), 0); // all samples map inside the plot
    }
    // Each cursor column spans 400 rows of the plot; the handle interrupts a few, hence more than
    // 380.
    EXPECT_GT(CountColour(screen, kRed, Rect{440, 20, 441, 420}), 380);
    EXPECT_GT(CountColour(screen, kRed, Rect{490, 20, 491, 420}), 380);
    // Each handle sits where its cursor meets the sine: the sample under x = 440 is 380 × 7000 / 760.
    const int32_t sample = 380 * 7000 / 760;
    // 200 codes over 400 pixels: 2 pixels per code, with code 28 at the bottom edge y = 420.
    const int32_t y = 420 - (codes[0][size_t(sample)] - 28) * 2;
    EXPECT_NEAR(cursor1.Value().point.y, y, 1);
    // The handle is drawn in yellow around (440, y), so a small box there holds several yellow
    // pixels.
    EXPECT_GT(CountColour(screen, kYellow, Rect{437, y - 4, 444, y + 5}), 6);
    // Saved only when SCOPELINE_TEST_PNG_DIR is set.
    SaveTestPicture(screen, "traces_with_cursors");
}

TEST(Pictures, ReplayEnvelope) {
    View view;
    // A replay frame: 700 lower values then 700 upper values, a sine band 16 codes wide.
    const std::vector<int16_t> centre = Signal(wavegen::Shape::Sine, 700, 2.0, 70.0, 128.0);
    // The replay frame holds the 700 lower codes first, then the 700 upper ones.
    std::vector<int16_t> codes(1400);
    for (size_t i = 0; i < 700; ++i) {
        codes[i] = int16_t(centre[i] - 8);
        codes[i + 700] = int16_t(centre[i] + 8);
    }
    ChannelSpec spec;
    spec.zeroCode = 128;
    const auto channel = MakeChannel(codes, spec);
    RenderChannel trace;
    trace.Bind(channel.get(), RenderChannel::kModeReplay, 1.0f, 0);
    trace.SetTraceStyle(tb::kTraceLines, 255, 255, 0);
    trace.AttachPlot(8, 14, kPlot, &view.surface);
    ASSERT_TRUE(trace.Draw());
    view.surface.Present();

    const gdi::Bitmap& screen = view.Screen();
    // Column 100 (x = 60 + trunc(100 × 760 / 700) = 168) is filled between its lower and upper points.
    const int32_t x = 60 + 100 * 760 / 700;
    const int32_t lowY = 420 - (centre[100] - 8 - 28) * 2;
    // The band is 16 codes, so highY lies 32 pixels above lowY.
    const int32_t highY = 420 - (centre[100] + 8 - 28) * 2;
    // Two pixels are trimmed at each end, and at least half the span within columns 167 and 168
    // must be yellow, so the column is filled rather than outlined.
    EXPECT_GT(CountColour(screen, kYellow, Rect{x - 1, highY + 2, x + 1, lowY - 2}), (lowY - highY) / 2);
    EXPECT_GT(CountColour(screen, kYellow, kPlot), 700 * 10);
    SaveTestPicture(screen, "replay_envelope");
}

TEST(Pictures, LongRecordsAsEverySampleDrawsThem) {
    // Three channels of 3 M samples (a noisy sine, a square with noise, a pulse train) over the whole record
    // and zoomed into a few thousand samples, and the first record read as a replay frame of 1.5 M columns:
    // traces drawn from their codes through the summary give the picture of drawing every sample.
    const uint32_t n = 3000000;
    std::vector<std::vector<int16_t>> codes{
        Signal(wavegen::Shape::Sine, n, 40.0, 60.0, 160.0),
        Signal(wavegen::Shape::Square, n, 25.0, 30.0, 110.0),
        Signal(wavegen::Shape::Pulse, n, 300.0, 40.0, 50.0),
    };
    // The noise is added to the sine directly, and to the square reversed and divided by 3, so the
    // two channels do not share the same jitter.
    const std::vector<int16_t> noise = Signal(wavegen::Shape::Noise, n, 1.0, 9.0, 0.0);
    for (size_t i = 0; i < n; ++i) {
        codes[0][i] = int16_t(codes[0][i] + noise[i]);
        codes[1][i] = int16_t(codes[1][i] + noise[n - 1 - i] / 3);
    }
    const gdi::ColorRef colours[] = {kCyan, kYellow, kDarkGreen};
    struct Case {
        const char* name;
        int32_t mode;
        double zoomBegin; // the zoom window as fractions of the record (none when both are 0)
        double zoomEnd;
    } cases[] = {
        {"long_records", RenderChannel::kModeTime, 0.0, 0.0},
        {"long_records_zoomed", RenderChannel::kModeTime, 0.4321, 0.4335},
        {"long_replay_envelope", RenderChannel::kModeReplay, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        // The same traces are drawn into two views: one through Draw, one by DrawEveryValue. Their
        // screens must match pixel for pixel.
        View fast;
        View plain;
        std::vector<std::unique_ptr<WDChannel>> channels;
        // The replay case reads only the first record, as a frame of 1.5 M lower and 1.5 M upper
        // values.
        for (int i = 0; i < (c.mode == RenderChannel::kModeReplay ? 1 : 3); ++i) {
            ChannelSpec spec;
            spec.index = i;
            spec.zeroCode = 128;
            channels.push_back(MakeChannel(codes[size_t(i)], spec));
            // One channel is bound into both views, so the two traces read identical data.
            for (View* view : {&fast, &plain}) {
                RenderChannel trace;
                trace.Bind(channels.back().get(), c.mode, 1.0f, 0);
                trace.SetTraceStyle(tb::kTraceLines, gdi::RedOf(colours[i]), gdi::GreenOf(colours[i]),
                                    gdi::BlueOf(colours[i]));
                trace.AttachPlot(8, 14, kPlot, &view->surface);
                if (c.mode == RenderChannel::kModeTime) {
                    trace.ResetToFull(ValueRange{(28 - 128) * 32.0f, (228 - 128) * 32.0f});
                }
                // A zero zoomEnd means the whole record. Otherwise the window spans about 0.0014 ×
                // 3 M ≈ 4,200 samples, with codes 28 … 228.
                if (c.zoomEnd != 0.0) {
                    ASSERT_TRUE(
                        trace.SetIndexWindow({int32_t(c.zoomBegin * n), int32_t(c.zoomEnd * n)}, {28, 228}));
                    // Layout is run after the index window changes, before drawing.
                    trace.Layout();
                }
                if (view == &fast) {
                    ASSERT_TRUE(trace.Draw());
                } else {
                    DrawEveryValue(trace);
                }
            }
        }
        fast.surface.Present();
        plain.surface.Present();
        EXPECT_EQ(CountDifferences(fast.Screen(), plain.Screen()), 0) << c.name;
        // Guards against both pictures being empty, which would also match.
        EXPECT_GT(CountColour(fast.Screen(), kCyan, kPlot) + CountColour(fast.Screen(), kYellow, kPlot), 1000)
            << c.name;
        SaveTestPicture(fast.Screen(), c.name);
    }
}

TEST(Pictures, ScreenImage) {
    View view;
    wavegen::ScreenTrace sine;
    sine.codes = Signal(wavegen::Shape::Sine, 700, 3.0, 80.0, 128.0);
    sine.bank = 0;
    // Bank 0, entry 40 is code 40; bank 1, entry 50 is code 0x40 | 50.
    sine.entry = 40;
    wavegen::ScreenTrace square;
    square.codes = Signal(wavegen::Shape::Square, 700, 4.0, 40.0, 90.0);
    square.bank = 1;
    square.entry = 50;
    const std::string picture = wavegen::RenderScreenImage({sine, square}, wavegen::kScreenSkipRows, true);
    // The picture is encoded and then decoded with the 4 + 1 byte record layout; the round trip
    // must give back every byte.
    const std::string coded = wavegen::RunLengthEncode(picture);
    const std::string palette = wavegen::MakePalette(4, false);

    // The buffer is exactly the picture's size, so decoding must fill it without overflowing.
    std::vector<uint8_t> image(picture.size());
    const int64_t decoded = DecodeRunLength(reinterpret_cast<const uint8_t*>(coded.data()), coded.size(),
                                            image.data(), image.size(), 4, 1);
    ASSERT_EQ(decoded, int64_t(picture.size()));
    ASSERT_EQ(std::string(image.begin(), image.end()), picture);

    KQMWFRender render;
    render.SetLayout(700, 200, kPlot, 4);
    // The palette is made with false, matching the three-byte format selected by
    // LoadPalette(false, …).
    ASSERT_TRUE(render.LoadPalette(false, reinterpret_cast<const uint8_t*>(palette.data()), palette.size()));
    // Only the decoded length is passed, with the same skipped rows the image was rendered for.
    render.Paint(image.data(), size_t(decoded), view.surface.GetContext(), wavegen::kScreenSkipRows);
    view.surface.Present();

    const gdi::Bitmap& screen = view.Screen();
    // Colours are taken from the render itself, so the check does not depend on the palette's
    // values.
    const gdi::ColorRef sineColour = *render.ColourOf(40);
    const gdi::ColorRef squareColour = *render.ColourOf(0x40 | 50);
    EXPECT_GT(CountColour(screen, sineColour, kPlot), 700);
    EXPECT_GT(CountColour(screen, squareColour, kPlot), 700);
    SaveTestPicture(screen, "screen_image");
}

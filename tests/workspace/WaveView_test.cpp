#include "workspace/WorkspaceFixture.h"

#include "dsp/MeasureResult.h"
#include "support/PngOutput.h"
#include "wavegen/GwfSamples.h"
#include "wavegen/GwfWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using wsfix::Channel;
using wsfix::OneFrame;
using wsfix::Sine;
using wsfix::Workspace;
using wsfix::Write;

constexpr gdi::ColorRef kWhite = gdi::Rgb(255, 255, 255);
constexpr gdi::ColorRef kBlack = gdi::Rgb(0, 0, 0);
constexpr gdi::ColorRef kRed = gdi::Rgb(255, 0, 0);
constexpr gdi::ColorRef kCyan = gdi::Rgb(0, 255, 255);   // CH1's trace colour
constexpr gdi::ColorRef kYellow = gdi::Rgb(255, 255, 0); // CH2's trace colour

// 0 V for the first half of 700 samples, 8 V (8 divisions of 25 codes) for the second half.
std::vector<int16_t> Step() {
    std::vector<int16_t> codes(700, 128);
    std::fill(codes.begin() + 350, codes.end(), int16_t(328));
    return codes;
}

int CountColour(const gdi::Bitmap& bitmap, gdi::ColorRef colour, const gdi::Rect& rect) {
    int count = 0;
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        for (int32_t x = rect.left; x < rect.right; ++x) {
            count += bitmap.GetPixel(x, y) == colour ? 1 : 0;
        }
    }
    return count;
}

// The value of a measurement in its base unit (V, s, Hz), from the value and its prefixed unit.
double BaseValue(const MeasureResult& result) {
    static const std::pair<const char*, double> prefixes[] = {
        {"p", 1e-12}, {"n", 1e-9}, {"μ", 1e-6}, {"u", 1e-6}, {"m", 1e-3}, {"k", 1e3}, {"M", 1e6}, {"G", 1e9}};
    for (const auto& [prefix, factor] : prefixes) {
        const std::string p = prefix;
        if (result.unit.size() > p.size() && result.unit.compare(0, p.size(), p) == 0) {
            return double(result.value) * factor;
        }
    }
    return double(result.value);
}

// Parameter codes of the measurement library.
constexpr int32_t kVMax = 0;
constexpr int32_t kPeakToPeak = 5;
constexpr int32_t kFrequency = 13;

const MeasureResult* Find(const std::vector<MeasureResult>& results, int32_t code) {
    for (const MeasureResult& result : results) {
        if (result.code == code) {
            return &result;
        }
    }
    return nullptr;
}

class WaveViewTest : public ::testing::Test {
protected:
    TempDir dir;
    Workspace ws;
};

TEST_F(WaveViewTest, LayoutSnapsThePlotToTheDivisionLines) {
    ASSERT_TRUE(ws.analysis.LoadFile(Write(dir, "one.sav", OneFrame({Channel(0, Step())})), false));
    const WaveView& view = ws.View();
    EXPECT_EQ(view.PlotRect(), (gdi::Rect{60, 20, 820, 420}));
    EXPECT_EQ(view.VerticalLines(), (std::vector<int32_t>{60, 114, 168, 222, 277, 331, 385, 440, 494, 548,
                                                          602, 657, 711, 765, 820}));
    EXPECT_EQ(view.HorizontalLines(), (std::vector<int32_t>{420, 370, 320, 270, 220, 170, 120, 70, 20}));
}

TEST_F(WaveViewTest, AxisLabelsKeepTheSmallestUnitAtZero) {
    // A square wave of ±2 V (50 codes) over 14 ms: the y range ends a division beyond the extremes on
    // their division lines, -3 … 3 V in 0.75 V steps, with 0 V on the middle line.
    std::vector<int16_t> codes(700, 78);
    std::fill(codes.begin() + 350, codes.end(), int16_t(178));
    ASSERT_TRUE(ws.analysis.LoadFile(Write(dir, "square.sav", OneFrame({Channel(0, codes)})), false));
    EXPECT_EQ(
        ws.View().XAxisLabels(),
        (std::vector<std::string>{"0.00p", "1.00m", "2.00m", "3.00m", "4.00m", "5.00m", "6.00m", "7.00m",
                                  "8.00m", "9.00m", "10.00m", "11.00m", "12.00m", "13.00m", "14.00m"}));
    EXPECT_EQ(ws.View().YAxisLabels(),
              (std::vector<std::string>{"-3", "-2.25", "-1.5", "-750m", "0μ", "750m", "1.5", "2.25", "3"}));
    // The 0 … 8 V step: -1 … 9 V in 1.25 V steps.
    ASSERT_TRUE(ws.analysis.LoadFile(Write(dir, "step.sav", OneFrame({Channel(0, Step())})), false));
    EXPECT_EQ(ws.View().YAxisLabels(),
              (std::vector<std::string>{"-1", "250m", "1.5", "2.75", "4", "5.25", "6.5", "7.75", "9"}));
}

TEST_F(WaveViewTest, CursorsStartAtTheCentreAndReadTheSampleUnderThem) {
    ASSERT_TRUE(ws.analysis.LoadFile(Write(dir, "step.sav", OneFrame({Channel(0, Step())})), false));
    const WaveSelect& cursors = ws.View().Cursors();
    ASSERT_TRUE(ws.View().CursorsVisible());
    EXPECT_EQ(cursors.Value1().point.x, 440);
    EXPECT_EQ(cursors.Value2().point.x, 490);
    // x = 380 pixels of 760 across 14 ms; the sample there is in the 8 V half.
    EXPECT_NEAR(cursors.Value1().x, 7e9, 14e9 / 760);
    EXPECT_FLOAT_EQ(cursors.Value1().y, 8e6f);

    // A click halfway between the cursors moves cursor 1.
    ws.Click(465, 200);
    EXPECT_EQ(cursors.Value1().point.x, 465);
    EXPECT_EQ(cursors.Value2().point.x, 490);
    // A click nearer cursor 2 moves cursor 2; one left of the plot moves nothing.
    ws.Click(600, 200);
    EXPECT_EQ(cursors.Value2().point.x, 600);
    ws.Click(30, 200);
    EXPECT_EQ(cursors.Value1().point.x, 465);
    // Cursor 1 dragged past cursor 2 stops at it.
    ws.Down(465, 200);
    ws.Move(700, 200);
    ws.Up(700, 200);
    EXPECT_EQ(cursors.Value1().point.x, 600);
    // A click on the 0 V half reads 0 V.
    ws.Click(100, 200);
    EXPECT_EQ(cursors.Value1().point.x, 100);
    EXPECT_FLOAT_EQ(cursors.Value1().y, 0.0f);
}

TEST_F(WaveViewTest, CursorsShowForOneChannelOfANormalFileOnly) {
    const std::string two = Write(dir, "two.sav", OneFrame({Channel(0, Step()), Channel(1, Step())}));
    ASSERT_TRUE(ws.analysis.LoadFile(two, false));
    EXPECT_FALSE(ws.View().CursorsVisible());
    ws.analysis.SelectChannel(ChannelChoice::One(1));
    EXPECT_TRUE(ws.View().CursorsVisible());
    EXPECT_EQ(ws.analysis.GetChannelCount(), 1);
    // The handles sit on the trace in the window the channel is shown in.
    const ValueProbe& value = ws.View().Cursors().Value1();
    EXPECT_EQ(value.point.y, ws.View().ReferenceTrace()->YToPixel(value.y));
    ws.analysis.SelectChannel(ChannelChoice::All());
    EXPECT_FALSE(ws.View().CursorsVisible());
    // With cursors hidden the mouse moves nothing.
    const int32_t before = ws.View().Cursors().Value1().point.x;
    ws.Click(100, 200);
    EXPECT_EQ(ws.View().Cursors().Value1().point.x, before);

    const std::string rec = Write(dir, "one.rec", OneFrame({Channel(0, Step())}));
    ASSERT_TRUE(ws.analysis.LoadFile(rec, true));
    EXPECT_FALSE(ws.View().CursorsVisible());
}

TEST_F(WaveViewTest, LegendBoxesEndAtThePlotsRightEdge) {
    ASSERT_TRUE(ws.analysis.LoadFile(
        Write(dir, "three.sav", OneFrame({Channel(0, Step()), Channel(1, Step()), Channel(2, Step())})),
        false));
    const gdi::Bitmap& screen = ws.Screen();
    SaveTestPicture(screen, "workspace_three_channels");
    for (const int32_t left : {670, 725, 780}) {
        EXPECT_EQ(screen.GetPixel(left, 15), kWhite) << left;      // frame, top-left corner
        EXPECT_EQ(screen.GetPixel(left + 39, 34), kWhite) << left; // bottom-right corner
        EXPECT_NE(screen.GetPixel(left + 20, 25), kBlack) << left; // the line in the trace colour
    }
    EXPECT_EQ(screen.GetPixel(717, 25), kBlack); // between two boxes
}

TEST_F(WaveViewTest, ZoomByDraggingARectangle) {
    ASSERT_TRUE(
        ws.analysis.LoadFile(Write(dir, "sine.sav", OneFrame({Channel(0, Sine(700, 3, 60))})), false));
    WaveView& view = ws.View();
    const ValueRange homeY = view.ReferenceTrace()->YWindow();

    // Along x: the drag's y does not matter, the y window stays.
    view.SetZoomAxis(ZoomAxis::X);
    ws.Drag(200, 100, 400, 300);
    const IndexRange window = view.ReferenceTrace()->IndexWindow();
    EXPECT_NEAR(window.begin, 140 * 700 / 760, 3);
    EXPECT_NEAR(window.end, 340 * 700 / 760, 3);
    EXPECT_FLOAT_EQ(view.ReferenceTrace()->YWindow().min, homeY.min);
    EXPECT_FLOAT_EQ(view.ReferenceTrace()->YWindow().max, homeY.max);
    EXPECT_TRUE(view.StatusText().empty());
    SaveTestPicture(ws.Screen(), "workspace_zoom_x");

    // Back home, then along y: the whole index range stays.
    view.ZoomReset();
    EXPECT_EQ(view.ReferenceTrace()->IndexWindow(), (IndexRange{0, 700}));
    view.SetZoomAxis(ZoomAxis::Y);
    ws.Drag(300, 40, 500, 120);
    // The drag spans the plot's width: from the first sample to the one under the right edge.
    EXPECT_EQ(view.ReferenceTrace()->IndexWindow(), (IndexRange{0, 699}));
    EXPECT_LT(view.ReferenceTrace()->YWindow().max, homeY.max);

    // The cursors now read samples below the visible range (0 V at the centre column): the read-out keeps
    // the value and the handle sits on the plot's bottom edge instead of a mirrored place inside.
    EXPECT_NEAR(view.Cursors().Value1().y, 0.0, 60 * 40000.0 * 0.05);
    EXPECT_EQ(view.Cursors().Value1().point.y, view.PlotRect().bottom);

    // A drag that ends where it started zooms nothing.
    view.ZoomReset();
    view.SetZoomAxis(ZoomAxis::XY);
    ws.Drag(300, 200, 300, 200);
    EXPECT_EQ(view.ReferenceTrace()->IndexWindow(), (IndexRange{0, 700}));
}

TEST_F(WaveViewTest, AZoomBelowTwoSamplesPerDivisionIsRefused) {
    ASSERT_TRUE(
        ws.analysis.LoadFile(Write(dir, "sine.sav", OneFrame({Channel(0, Sine(700, 3, 60))})), false));
    WaveView& view = ws.View();
    view.SetZoomAxis(ZoomAxis::X);
    ws.Drag(300, 200, 302, 200);
    EXPECT_EQ(view.StatusText(), "Zoom in to the limit!");
    EXPECT_EQ(view.ReferenceTrace()->IndexWindow(), (IndexRange{0, 700}));
    // Drawn in red at the client's top-left corner.
    EXPECT_GT(CountColour(ws.Screen(), kRed, {0, 0, 200, 18}), 20);
    SaveTestPicture(ws.Screen(), "workspace_zoom_refused");
    // The next successful zoom clears it.
    ws.Drag(200, 200, 400, 200);
    EXPECT_TRUE(view.StatusText().empty());
}

TEST_F(WaveViewTest, DifferentScalesShareOneAxisUntilAChannelIsShownAlone) {
    wavegen::SavChannel ch2 = Channel(1, Sine(700, 2, 40));
    ch2.voltsPerDiv = 2000000;
    ASSERT_TRUE(
        ws.analysis.LoadFile(Write(dir, "scales.sav", OneFrame({Channel(0, Sine(700, 2, 40)), ch2})), false));
    const auto& traces = ws.View().DisplayedTraces();
    ASSERT_EQ(traces.size(), 2u);
    EXPECT_DOUBLE_EQ(traces[0]->YScale(), 2.0 * 40000.0); // drawn at CH2's scale
    EXPECT_DOUBLE_EQ(traces[1]->YScale(), 80000.0);
    ws.analysis.SelectChannel(ChannelChoice::One(0));
    ASSERT_EQ(ws.View().DisplayedTraces().size(), 1u);
    EXPECT_DOUBLE_EQ(ws.View().DisplayedTraces()[0]->YScale(), 40000.0);
}

TEST_F(WaveViewTest, ASigned16BitZeroCodeReadsTheSameInTracesAndMeasurements) {
    // Stored zero code 40000 is the code -25536; 25 codes above it are one division, 1 V.
    wavegen::SavChannel channel = Channel(0, std::vector<int16_t>(700, int16_t(-25536 + 25)));
    channel.zeroCode = 40000;
    ASSERT_TRUE(ws.analysis.LoadFile(Write(dir, "zero.sav", OneFrame({channel})), false));
    EXPECT_FLOAT_EQ(ws.View().Cursors().Value1().y, 1e6f);
    const MeasureResultMap* results = ws.analysis.MeasureParameters();
    ASSERT_NE(results, nullptr);
    ASSERT_EQ(results->size(), 1u);
    const MeasureResult* vmax = Find(results->begin()->second, kVMax);
    ASSERT_NE(vmax, nullptr);
    ASSERT_TRUE(vmax->valid);
    EXPECT_NEAR(BaseValue(*vmax), 1.0, 0.05);
}

TEST_F(WaveViewTest, AMillionSampleRecordZoomsMeasuresAndDraws) {
    // Ten periods of a sine over 1,000,000 samples (20 s): 0.5 Hz, 2 V amplitude (50 codes).
    const std::vector<int16_t> codes = Sine(1000000, 10, 50);
    ASSERT_TRUE(ws.analysis.LoadFile(Write(dir, "long.sav", OneFrame({Channel(0, codes)})), false));
    WaveView& view = ws.View();
    const RenderChannel* trace = view.ReferenceTrace();
    ASSERT_NE(trace, nullptr);
    // The whole record (the x range travels as a float, so the end may read one sample short).
    EXPECT_EQ(trace->IndexWindow().begin, 0);
    EXPECT_GE(trace->IndexWindow().end, 999999);
    // The sine reaches the top and the bottom of its band on screen.
    EXPECT_GT(CountColour(ws.Screen(), kCyan, view.PlotRect()), 760);
    SaveTestPicture(ws.Screen(), "workspace_million_samples");

    // Cursor 1 at the middle column reads the sample there: index ~500,000, phase 10π, 0 V.
    EXPECT_NEAR(view.Cursors().Value1().index, 500000, 1000000 / 760 + 1);
    EXPECT_NEAR(view.Cursors().Value1().y, 0.0, 2 * 40000.0 * 50 * 0.02);

    const MeasureResultMap* results = ws.analysis.MeasureParameters();
    ASSERT_NE(results, nullptr);
    const MeasureResult* pk2pk = Find(results->begin()->second, kPeakToPeak);
    const MeasureResult* frequency = Find(results->begin()->second, kFrequency);
    ASSERT_NE(pk2pk, nullptr);
    ASSERT_NE(frequency, nullptr);
    ASSERT_TRUE(pk2pk->valid && frequency->valid);
    EXPECT_NEAR(BaseValue(*pk2pk), 4.0, 0.1);
    EXPECT_NEAR(BaseValue(*frequency), 0.5, 0.005);

    // A zoom far past sample 32767 lands where it was asked and does not wrap.
    view.SetZoomAxis(ZoomAxis::X);
    ws.Drag(440, 200, 516, 200);
    const IndexRange window = view.ReferenceTrace()->IndexWindow();
    EXPECT_NEAR(double(window.begin), 380.0 / 760 * 1e6, 3000);
    EXPECT_NEAR(double(window.end), 456.0 / 760 * 1e6, 3000);
    EXPECT_GT(CountColour(ws.Screen(), kCyan, view.PlotRect()), 76);
    SaveTestPicture(ws.Screen(), "workspace_million_samples_zoomed");
}

TEST_F(WaveViewTest, PaintCopiesTheSurfaceIntoTheContext) {
    ASSERT_TRUE(ws.analysis.LoadFile(Write(dir, "step.sav", OneFrame({Channel(0, Step())})), false));
    gdi::Bitmap target(wsfix::kWidth, wsfix::kHeight);
    gdi::DC dc(&target);
    ws.analysis.OnPaint(&dc);
    for (int32_t y = 0; y < wsfix::kHeight; y += 7) {
        for (int32_t x = 0; x < wsfix::kWidth; x += 7) {
            ASSERT_EQ(target.GetPixel(x, y), ws.Screen().GetPixel(x, y)) << x << "," << y;
        }
    }
    ws.analysis.OnPaint(nullptr); // nothing to paint into: nothing happens
}

TEST_F(WaveViewTest, ResizeLaysTheViewOutAgain) {
    ASSERT_TRUE(ws.analysis.LoadFile(Write(dir, "step.sav", OneFrame({Channel(0, Step())})), false));
    ws.View().SetZoomAxis(ZoomAxis::X);
    ws.Drag(200, 100, 400, 300);
    ws.window.Resize(1000, 600);
    ws.Send(WM_SIZE, SIZE_RESTORED, MakeLParam(1000, 600));
    ws.View().SetMouseMode(MouseMode::Measure);
    EXPECT_EQ(ws.View().ClientRect(), (gdi::Rect{0, 0, 1000, 600}));
    EXPECT_EQ(ws.View().PlotRect().left, 60);
    EXPECT_EQ(ws.View().PlotRect().bottom, 520);
    // The whole record again, and the cursors measure on the new traces.
    EXPECT_EQ(ws.View().ReferenceTrace()->IndexWindow(), (IndexRange{0, 700}));
    EXPECT_EQ(ws.View().Cursors().Reference(), ws.View().ReferenceTrace());
    EXPECT_EQ(ws.View().Cursors().Value1().point.x, 510);
    ws.Click(700, 300);
    EXPECT_EQ(ws.View().Cursors().Value2().point.x, 700);
    SaveTestPicture(ws.Screen(), "workspace_resized");
}

// The labels of a ±3 V sine over 14 ms shown on its own: what a view must show when that sine is the first
// channel that can be drawn.
const std::vector<std::string> kSineXLabels{"0.00p",  "1.00m",  "2.00m",  "3.00m",  "4.00m",
                                            "5.00m",  "6.00m",  "7.00m",  "8.00m",  "9.00m",
                                            "10.00m", "11.00m", "12.00m", "13.00m", "14.00m"};
const std::vector<std::string> kSineYLabels{"-3", "-2.25", "-1.5", "-750m", "0μ", "750m", "1.5", "2.25", "3"};

// A first channel that cannot be drawn, then a sine of ±2 V (50 codes) on CH2: 700 samples over 14 ms.
struct DegenerateCase {
    const char* name;
    std::vector<int16_t> codes; // of CH1
    uint64_t samplePeriod;      // of CH1, picoseconds
};

std::vector<DegenerateCase> DegenerateCases() {
    return {
        {"no_codes", {}, 20000000},
        {"zero_sample_period", Sine(700, 5, 30), 0},
    };
}

wavegen::SavDescription WithDegenerateFirstChannel(const DegenerateCase& c) {
    wavegen::SavChannel ch1 = Channel(0, c.codes);
    ch1.samplePeriod = c.samplePeriod;
    return OneFrame({ch1, Channel(1, Sine(700, 7, 50))});
}

TEST_F(WaveViewTest, AFirstChannelWithNothingToDrawLeavesTheScaleToTheNext) {
    for (const DegenerateCase& c : DegenerateCases()) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ws.analysis.LoadFile(
            Write(dir, std::string(c.name) + ".sav", WithDegenerateFirstChannel(c)), false));
        WaveView& view = ws.View();
        ASSERT_EQ(view.DisplayedTraces().size(), 2u);
        ASSERT_NE(view.ReferenceTrace(), nullptr);
        EXPECT_EQ(view.ReferenceTrace()->ChannelIndex(), 1);
        EXPECT_EQ(view.XAxisLabels(), kSineXLabels);
        EXPECT_EQ(view.YAxisLabels(), kSineYLabels);
        // CH1 draws nothing, not even a zero tick: its colour shows only in its legend box at the top right.
        EXPECT_EQ(CountColour(ws.Screen(), kCyan, {0, 40, wsfix::kWidth, wsfix::kHeight}), 0);
        EXPECT_EQ(CountColour(ws.Screen(), kCyan, {0, 0, 600, 40}), 0);
        EXPECT_GT(CountColour(ws.Screen(), kYellow, view.PlotRect()), 700);
        SaveTestPicture(ws.Screen(), std::string("workspace_degenerate_first_") + c.name);

        // Shown alone, CH1 has no scale: no axis labels, no cursors, no read-out.
        ws.analysis.SelectChannel(ChannelChoice::One(0));
        EXPECT_EQ(view.ReferenceTrace(), nullptr);
        EXPECT_EQ(view.Cursors().Reference(), nullptr);
        EXPECT_TRUE(view.XAxisLabels().empty());
        EXPECT_EQ(CountColour(ws.Screen(), kRed, {0, 0, wsfix::kWidth, wsfix::kHeight}), 0);
        EXPECT_EQ(CountColour(ws.Screen(), kCyan, {0, 40, wsfix::kWidth, wsfix::kHeight}), 0);
        SaveTestPicture(ws.Screen(), std::string("workspace_degenerate_alone_") + c.name);
        // The mouse finds nothing to measure or zoom.
        ws.Click(300, 200);
        view.SetZoomAxis(ZoomAxis::X);
        ws.Drag(200, 100, 400, 300);
        EXPECT_TRUE(view.StatusText().empty());

        // CH2 alone measures as usual; all channels again zoom without refusing on CH1.
        ws.analysis.SelectChannel(ChannelChoice::One(1));
        EXPECT_EQ(view.Cursors().Reference(), view.ReferenceTrace());
        ws.analysis.SelectChannel(ChannelChoice::All());
        view.SetZoomAxis(ZoomAxis::X);
        ws.Drag(200, 100, 400, 300);
        EXPECT_TRUE(view.StatusText().empty());
        EXPECT_NEAR(view.ReferenceTrace()->IndexWindow().begin, 140 * 700 / 760, 3);
        view.SetMouseMode(MouseMode::Measure);
    }
}

// The image sample: CH1 at 2 V/div with its zero on the middle row, CH2 at 500 mV/div with its zero 10 codes
// lower, 100 µs/div; 700 x 200 display points.
std::string WriteImageFile(const TempDir& dir) {
    const std::string path = dir.File("image.wfr");
    EXPECT_TRUE(WriteBytes(path, wavegen::GwfBytes(wavegen::SampleGwfImageDescription(2, "QSD4417RT", 0))));
    return path;
}

TEST_F(WaveViewTest, AScreenImageIsLabelledFromItsOwnSettings) {
    ASSERT_TRUE(ws.analysis.LoadFile(WriteImageFile(dir), false));
    WaveView& view = ws.View();
    ASSERT_EQ(view.Kind(), DocumentKind::ScreenImages);
    // 14 divisions of 100 µs, and 8 of 2 V about CH1's zero.
    const std::vector<std::string> x{"0.00p",   "100.00μ", "200.00μ", "300.00μ", "400.00μ",
                                     "500.00μ", "600.00μ", "700.00μ", "800.00μ", "900.00μ",
                                     "1.00m",   "1.10m",   "1.20m",   "1.30m",   "1.40m"};
    EXPECT_EQ(view.XAxisLabels(), x);
    EXPECT_EQ(view.YAxisLabels(),
              (std::vector<std::string>{"-8", "-6", "-4", "-2", "0μ", "2", "4", "6", "8"}));
    SaveTestPicture(ws.Screen(), "workspace_image_axes");

    // CH2 alone: its own 500 mV/div about its own zero, 90 codes above the bottom row.
    ws.analysis.SelectChannel(ChannelChoice::One(1));
    EXPECT_EQ(view.XAxisLabels(), x);
    EXPECT_EQ(view.YAxisLabels(), (std::vector<std::string>{"-1.8", "-1.3", "-800m", "-300m", "200m", "700m",
                                                            "1.2", "1.7", "2.2"}));
    // No cursors on an image, so no read-out of made-up zeros in the bottom row.
    EXPECT_TRUE(view.CursorsVisible());
    EXPECT_EQ(CountColour(ws.Screen(), kYellow, {0, wsfix::kHeight - 16, wsfix::kWidth, wsfix::kHeight}), 0);
    SaveTestPicture(ws.Screen(), "workspace_image_channel2");

    // The image is painted whole: a zoom drag changes neither the picture nor its axes.
    const gdi::Bitmap before = ws.Screen();
    view.SetZoomAxis(ZoomAxis::X);
    ws.Drag(200, 100, 400, 300);
    EXPECT_EQ(view.XAxisLabels(), x);
    EXPECT_TRUE(view.StatusText().empty());
    for (int32_t y = 0; y < wsfix::kHeight; y += 3) {
        for (int32_t px = 0; px < wsfix::kWidth; px += 3) {
            ASSERT_EQ(ws.Screen().GetPixel(px, y), before.GetPixel(px, y)) << px << "," << y;
        }
    }
}

} // namespace

/*
 * Tests TrendPlot, which lays out and draws per-frame measurement values into a rectangle of a
 * drawing context. A series holds optional values, optional frame numbers, a current position, a
 * name, unit, channel and colour. Most tests draw into a bitmap, then count pixels of the trace
 * colour, the red current-frame marker or the orange no-value ticks. They find where to look
 * through the plot's FrameToX, ValueToY and PlotRect. Other tests check the labels, value axis,
 * grid rows, the current-frame caption in two languages, that Draw leaves the context as it found
 * it, and the sizes RenderTrendPicture makes.
 */
#include "workspace/TrendPlot.h"

#include "dsp/MeasureResult.h"
#include "platform/DC.h"
#include "platform/Language.h"
#include "platform/StringTable.h"
#include "support/PngOutput.h"
#include "workspace/TrendAxes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

// The background: pixels in the middle that are not black show the no-value text was drawn.
constexpr gdi::ColorRef kBlack = gdi::Rgb(0, 0, 0);
// The colour of the current-frame line and the ring on its value.
constexpr gdi::ColorRef kRed = gdi::Rgb(255, 0, 0);
constexpr gdi::ColorRef kTrace = gdi::Rgb(0, 255, 255); // CH1's colour, the default
// The picture size Draw uses by default and Pictures renders at.
constexpr gdi::Size kPicture{800, 450};

// Parameter codes of the measurement library, for the parameter names in the captions.
constexpr int32_t kParamPk2Pk = 5;
// Passed to MeasureParamName in Pictures.
constexpr int32_t kParamFreq = 13;
constexpr int32_t kParamPeriod = 14;
constexpr int32_t kParamRiseTime = 15;
constexpr int32_t kParamOverShoot = 20;

// Saves the UI language when built and sets it back when destroyed, so a test that switches
// language leaves the next test in the language it found, even when an ASSERT returns early;
// copies are deleted so it is set back once.
class LanguageGuard {
public:
    LanguageGuard() : m_saved(UiLanguage()) {}
    ~LanguageGuard() { SetUiLanguage(m_saved); }
    LanguageGuard(const LanguageGuard&) = delete;
    LanguageGuard& operator=(const LanguageGuard&) = delete;

private:
    uint16_t m_saved;
};

// Counts pixels exactly equal to the colour, with right and bottom exclusive; the rect is clipped
// to the bitmap first, so callers may pass rects reaching past its edges, such as x - 20 near the
// left.
int CountColour(const gdi::Bitmap& bitmap, gdi::ColorRef colour, gdi::Rect rect) {
    rect = gdi::Rect::Intersect(rect, bitmap.Bounds());
    int count = 0;
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        for (int32_t x = rect.left; x < rect.right; ++x) {
            count += bitmap.GetPixel(x, y) == colour ? 1 : 0;
        }
    }
    return count;
}

// The plot's inside, without its frame.
gdi::Rect Inside(const TrendPlot& plot) {
    const gdi::Rect& r = plot.PlotRect();
    // Right and bottom are exclusive, so this leaves out columns left and right and rows top and
    // bottom, where the frame lies.
    return {r.left + 1, r.top + 1, r.right, r.bottom};
}

// The columns strictly between two pixel columns, over the plot's inside.
gdi::Rect ColumnsBetween(const TrendPlot& plot, int32_t left, int32_t right) {
    const gdi::Rect inside = Inside(plot);
    // Columns left + 1 to right - 1, both exclusive ends dropped.
    return {left + 1, inside.top, right, inside.bottom};
}

// Keeps the plot that drew the bitmap, so tests map frames and values to pixels with the same
// layout.
struct Drawn {
    gdi::Bitmap bitmap;
    TrendPlot plot;
};

// The plot fills the whole bitmap.
Drawn Draw(const TrendSeries& series, gdi::Size size = kPicture) {
    gdi::Bitmap bitmap(size.cx, size.cy);
    gdi::DC dc(&bitmap);
    TrendPlot plot(series, bitmap.Bounds());
    plot.Draw(dc);
    return {std::move(bitmap), std::move(plot)};
}

// Every series from here is named PK2PK; frame numbers and current position keep their defaults.
TrendSeries Series(std::vector<std::optional<double>> values, const std::string& unit = "V") {
    TrendSeries series;
    series.values = std::move(values);
    series.name = "PK2PK";
    series.unit = unit;
    return series;
}

// Values from, from + step, from + 2 step and so on, all present.
std::vector<std::optional<double>> Ramp(size_t count, double from, double step) {
    std::vector<std::optional<double>> values;
    for (size_t k = 0; k < count; ++k) {
        values.push_back(from + step * double(k));
    }
    return values;
}

TEST(TrendPlot, AFrameWithoutValueBreaksTheLine) {
    struct Case {
        const char* what;
        size_t frames;
        bool points;
    };
    // At 20 frames the plot shows point markers; at 300 it draws lines only.
    const Case cases[] = {{"20 frames with points", 20, true}, {"300 frames, lines only", 300, false}};
    for (const Case& c : cases) {
        std::vector<std::optional<double>> values;
        for (size_t k = 0; k < c.frames; ++k) {
            values.push_back(std::sin(double(k) * 0.3) + 2.0);
        }
        // Value k belongs to frame k + 1, as FrameToX is called with a frame number.
        const size_t gap = c.frames / 2; // frame gap + 1 has no value
        values[gap].reset();
        const Drawn drawn = Draw(Series(values));
        ASSERT_EQ(drawn.plot.ShowsPointMarkers(), c.points) << c.what;

        // Nothing of the trace between the neighbours' points (or their markers).
        const int32_t spare = c.points ? 3 : 0;
        const int32_t before = drawn.plot.FrameToX(double(gap)) + spare;
        const int32_t after = drawn.plot.FrameToX(double(gap + 2)) - spare;
        // There must be at least one column between to count in.
        ASSERT_LT(before + 1, after) << c.what;
        EXPECT_EQ(CountColour(drawn.bitmap, kTrace, ColumnsBetween(drawn.plot, before, after)), 0) << c.what;
        // The same columns one frame further on hold the line between two valid frames.
        const int32_t validBefore = drawn.plot.FrameToX(double(gap + 2)) + spare;
        const int32_t validAfter = drawn.plot.FrameToX(double(gap + 4)) - spare;
        EXPECT_GT(CountColour(drawn.bitmap, kTrace, ColumnsBetween(drawn.plot, validBefore, validAfter)), 0)
            << c.what;
        // The frame without value is marked on the bottom edge, not on the trace.
        const int32_t x = drawn.plot.FrameToX(double(gap + 1));
        // Orange two rows above the bottom of the plot, in the missing frame's column.
        EXPECT_EQ(drawn.bitmap.GetPixel(x, drawn.plot.PlotRect().bottom - 2), gdi::Rgb(255, 128, 0))
            << c.what;
    }
}

TEST(TrendPlot, FramesThatAreNotNeighboursAreNotJoined) {
    // Positions 2 and 3 are frames 3 and 7: consecutive in the list but not neighbouring frames.
    TrendSeries series = Series({1.0, 2.0, 3.0, 3.0, 2.0, 1.0});
    series.frames = {1, 2, 3, 7, 8, 9};
    const Drawn drawn = Draw(series);
    const int32_t from = drawn.plot.FrameToX(3.0) + 3;
    const int32_t to = drawn.plot.FrameToX(7.0) - 3;
    EXPECT_EQ(CountColour(drawn.bitmap, kTrace, ColumnsBetween(drawn.plot, from, to)), 0);
    // Frames 7 and 8 are neighbours, so they are joined.
    EXPECT_GT(
        CountColour(drawn.bitmap, kTrace,
                    ColumnsBetween(drawn.plot, drawn.plot.FrameToX(7.0) + 3, drawn.plot.FrameToX(8.0) - 3)),
        0);
}

TEST(TrendPlot, TheCurrentFrameIsAVerticalLineAtItsFrame) {
    struct Case {
        const char* what;
        size_t current;
        bool valid;
    };
    const Case cases[] = {{"a frame with a value", 20, true}, {"a frame without one", 30, false}};
    for (const Case& c : cases) {
        // Built in the loop, so each case sets back the language it changed.
        LanguageGuard guard;
        SetUiLanguage(kLangEnglish);
        // 50 values from 1000 Hz in steps of 10 Hz.
        std::vector<std::optional<double>> values = Ramp(50, 1e3, 10.0);
        if (!c.valid) {
            values[c.current].reset();
        }
        TrendSeries series = Series(values, "Hz");
        // current is a position in the values: 20 is frame 21, whose value 1000 + 10 * 20 = 1200
        // Hz shows as 1.2kHz.
        series.current = c.current;
        const Drawn drawn = Draw(series);
        const gdi::Rect inside = Inside(drawn.plot);
        const int32_t x = drawn.plot.FrameToX(double(c.current + 1));
        // The line runs through the whole inside; the trace crosses it in a few rows at most.
        EXPECT_GE(CountColour(drawn.bitmap, kRed, {x, inside.top, x + 1, inside.bottom}), inside.Height() - 6)
            << c.what;
        // Nothing red beside it beyond the ring around the value.
        EXPECT_EQ(CountColour(drawn.bitmap, kRed, {x - 20, inside.top, x - 6, inside.bottom}), 0) << c.what;
        EXPECT_EQ(CountColour(drawn.bitmap, kRed, {x + 7, inside.top, x + 21, inside.bottom}), 0) << c.what;
        const std::string value = c.valid ? "1.2kHz" : "--";
        EXPECT_EQ(drawn.plot.CurrentFrameText(), "Frame " + std::to_string(c.current + 1) + ": " + value)
            << c.what;
        if (c.valid) {
            // The ring: red beside the value's point, left and right of it.
            const int32_t y = drawn.plot.ValueToY(1e3 + 10.0 * double(c.current));
            EXPECT_EQ(drawn.bitmap.GetPixel(x - 5, y), kRed) << c.what;
            EXPECT_EQ(drawn.bitmap.GetPixel(x + 5, y), kRed) << c.what;
        }
    }
}

TEST(TrendPlot, NoCurrentFrameNoMarker) {
    TrendSeries series = Series(Ramp(50, 1.0, 0.1));
    // Position 50 equals the number of values, so there is no current frame.
    series.current = 50; // one past the end
    const Drawn drawn = Draw(series);
    EXPECT_EQ(CountColour(drawn.bitmap, kRed, drawn.bitmap.Bounds()), 0);
    EXPECT_TRUE(drawn.plot.CurrentFrameText().empty());
}

TEST(TrendPlot, AConstantSeriesRunsAlongTheMiddle) {
    struct Case {
        const char* what;
        double value;
        size_t frames;
    };
    const Case cases[] = {
        {"2.5 V over 100 frames", 2.5, 100}, {"0 V", 0.0, 100}, {"an uneven value", 1234.5678, 40}};
    for (const Case& c : cases) {
        const Drawn drawn = Draw(Series(std::vector<std::optional<double>>(c.frames, c.value)));
        const gdi::Rect& plot = drawn.plot.PlotRect();
        const std::vector<int32_t>& rows = drawn.plot.HorizontalLines();
        // An odd number of rows is an even number of divisions, so one row lies in the middle.
        ASSERT_EQ(rows.size() % 2, 1u) << c.what; // an even number of divisions: a line in the middle
        const int32_t middle = rows[rows.size() / 2];
        // That row lies within a pixel of the plot's vertical centre.
        EXPECT_LE(std::abs(middle - (plot.top + plot.bottom) / 2), 1) << c.what;
        EXPECT_EQ(drawn.plot.ValueToY(c.value), middle) << c.what;
        // Every trace pixel lies on that row (or on the points around it, where there are points), from the
        // first frame to the last.
        const int32_t reach = drawn.plot.ShowsPointMarkers() ? 2 : 0;
        const int32_t onRow =
            CountColour(drawn.bitmap, kTrace, {plot.left, middle, plot.right + 1, middle + 1});
        const int32_t nearRow = CountColour(drawn.bitmap, kTrace,
                                            {plot.left, middle - reach, plot.right + 1, middle + reach + 1});
        // Every trace pixel in the picture falls within that band.
        EXPECT_EQ(CountColour(drawn.bitmap, kTrace, drawn.bitmap.Bounds()), nearRow) << c.what;
        const int32_t first = drawn.plot.FrameToX(1.0);
        const int32_t last = drawn.plot.FrameToX(double(c.frames));
        // At least one pixel per column from the first frame to the last.
        EXPECT_GE(onRow, last - first + 1) << c.what;
        EXPECT_EQ(drawn.bitmap.GetPixel(first, middle), kTrace) << c.what;
        EXPECT_EQ(drawn.bitmap.GetPixel(last, middle), kTrace) << c.what;
    }
}

TEST(TrendPlot, WithoutAnyValueTheGraticuleStaysEmpty) {
    LanguageGuard guard;
    for (const uint16_t language : {kLangEnglish, kLangChineseSimplified}) {
        SetUiLanguage(language);
        // 40 positions, none with a value.
        TrendSeries series = Series(std::vector<std::optional<double>>(40));
        series.values[3] = std::nan(""); // not a number is no value either
        series.current = 3;
        const Drawn drawn = Draw(series);
        EXPECT_FALSE(drawn.plot.HasValues());
        EXPECT_TRUE(drawn.plot.ValueLabels().empty());
        EXPECT_EQ(CountColour(drawn.bitmap, kTrace, drawn.bitmap.Bounds()), 0);
        // No ticks for 40 frames without value along the bottom: the text says it once.
        EXPECT_EQ(CountColour(drawn.bitmap, gdi::Rgb(255, 128, 0), drawn.bitmap.Bounds()), 0);
        const gdi::Rect& plot = drawn.plot.PlotRect();
        const int32_t cx = (plot.left + plot.right) / 2;
        const int32_t cy = (plot.top + plot.bottom) / 2;
        // An 80 by 20 box at the plot's centre; more than 20 pixels in it that are not black show
        // the text.
        const gdi::Rect centre{cx - 40, cy - 10, cx + 40, cy + 10};
        const int32_t area = centre.Width() * centre.Height();
        EXPECT_GT(area - CountColour(drawn.bitmap, kBlack, centre), 20) << "the no-value text is drawn";
        EXPECT_EQ(drawn.plot.CurrentFrameText(),
                  language == kLangEnglish ? "Frame 4: --" : "\u7b2c 4 \u5e27\uff1a--");
    }
}

TEST(TrendPlot, OneFrameIsOnePointInTheMiddle) {
    const Drawn drawn = Draw(Series({3.3}));
    const int32_t x = drawn.plot.FrameToX(1.0);
    const int32_t y = drawn.plot.ValueToY(3.3);
    const gdi::Rect& plot = drawn.plot.PlotRect();
    // The point is within a pixel of the plot's centre both ways.
    EXPECT_LE(std::abs(x - (plot.left + plot.right) / 2), 1);
    EXPECT_LE(std::abs(y - (plot.top + plot.bottom) / 2), 1);
    // A 7 by 7 box round the point holds more than 8 trace pixels, and the next check finds none
    // elsewhere.
    const int32_t near = CountColour(drawn.bitmap, kTrace, {x - 3, y - 3, x + 4, y + 4});
    EXPECT_GT(near, 8);
    EXPECT_EQ(CountColour(drawn.bitmap, kTrace, drawn.bitmap.Bounds()), near);
}

TEST(TrendPlot, AValueWithoutValidNeighboursStillShows) {
    // Lines only (many frames), yet the lone value between two gaps gets its point.
    std::vector<std::optional<double>> values = Ramp(400, 1.0, 0.01);
    // Position 200, frame 201, has no valid neighbour on either side.
    values[199].reset();
    values[201].reset();
    const Drawn drawn = Draw(Series(values));
    ASSERT_FALSE(drawn.plot.ShowsPointMarkers());
    const int32_t x = drawn.plot.FrameToX(201.0);
    const int32_t y = drawn.plot.ValueToY(*values[200]);
    EXPECT_EQ(drawn.bitmap.GetPixel(x, y), kTrace);
    EXPECT_GT(CountColour(drawn.bitmap, kTrace, {x - 2, y - 2, x + 3, y + 3}), 8);
}

TEST(TrendPlot, FramesAreIntegersAndValuesFitTheirLabels) {
    // 1000 values from 950 Hz rising by 0.1 Hz to 1049.9 Hz.
    const Drawn drawn = Draw(Series(Ramp(1000, 0.95e3, 0.1), "Hz"));
    EXPECT_EQ(drawn.plot.FrameLabels(), (std::vector<std::string>{"0", "100", "200", "300", "400", "500",
                                                                  "600", "700", "800", "900", "1000"}));
    // Frame 0 lies on the left edge and 1000 on the right, though the first frame is 1.
    EXPECT_EQ(drawn.plot.FrameToX(0.0), drawn.plot.PlotRect().left);
    EXPECT_EQ(drawn.plot.FrameToX(1000.0), drawn.plot.PlotRect().right);
    // Every value lies inside the plot, clear of the frame.
    const AxisSpan& axis = drawn.plot.ValueAxis();
    const double last = axis.first + axis.step * double(axis.lines - 1);
    EXPECT_LT(axis.first, 950.0);
    EXPECT_GT(last, 1049.9);
    EXPECT_EQ(drawn.plot.ValueLabels().size(), axis.lines);
}

TEST(TrendPlot, DrawingLeavesTheContextAsItWas) {
    gdi::Bitmap bitmap(kPicture.cx, kPicture.cy);
    gdi::DC dc(&bitmap);
    // A context with objects, colours and a background mode none of them default, to see each
    // restored.
    const gdi::Pen pen(3, gdi::Rgb(1, 2, 3));
    const gdi::Brush brush(gdi::Rgb(4, 5, 6));
    const gdi::Font font("Arial", 20);
    dc.SelectObject(pen);
    dc.SelectObject(brush);
    dc.SelectObject(font);
    dc.SetTextColor(gdi::Rgb(7, 8, 9));
    dc.SetBkColor(gdi::Rgb(10, 11, 12));
    dc.SetBkMode(gdi::OPAQUE);
    TrendSeries series = Series(Ramp(5, 1.0, 1.0));
    series.current = 2;
    // A temporary plot with a current frame, so the marker is drawn too.
    TrendPlot(series, bitmap.Bounds()).Draw(dc);
    EXPECT_EQ(dc.GetPen(), pen);
    EXPECT_EQ(dc.GetBrush(), brush);
    EXPECT_EQ(dc.GetFont(), font);
    EXPECT_EQ(dc.GetTextColor(), gdi::Rgb(7, 8, 9));
    EXPECT_EQ(dc.GetBkColor(), gdi::Rgb(10, 11, 12));
    EXPECT_EQ(dc.GetBkMode(), gdi::OPAQUE);
}

TEST(TrendPlot, AnySizeDrawsWithinItsPicture) {
    TrendSeries series = Series(Ramp(1000, -1.0, 0.002));
    series.current = 999;
    // From 1 by 1 up to very tall and very wide pictures.
    for (const gdi::Size size : {gdi::Size{1, 1}, gdi::Size{40, 30}, gdi::Size{120, 80}, gdi::Size{200, 2000},
                                 gdi::Size{3000, 60}}) {
        const gdi::Bitmap bitmap = RenderTrendPicture(series, size);
        EXPECT_EQ(bitmap.GetSize(), size);
    }
    // A zero or negative size gives an empty bitmap.
    EXPECT_TRUE(RenderTrendPicture(series, {0, 10}).IsEmpty());
    EXPECT_TRUE(RenderTrendPicture(series, {-5, -5}).IsEmpty());
}

TEST(TrendPlot, MismatchedListsUseTheCommonPositions) {
    TrendSeries series = Series(Ramp(10, 1.0, 1.0));
    series.frames = {5, 6, 7};
    // current is a position, not a frame number: 7 is frame 7's number, yet position 7 lies past
    // the three common positions.
    series.current = 7; // beyond the common positions: no marker
    const TrendPlot plot(series, {0, 0, kPicture.cx, kPicture.cy});
    // 10 values and 3 frame numbers leave 3 positions in common.
    EXPECT_EQ(plot.Values().size(), 3u);
    EXPECT_EQ(plot.Frames(), (std::vector<uint32_t>{5, 6, 7}));
    EXPECT_TRUE(plot.CurrentFrameText().empty());
}

// ---------------------------------------------------------------------------------------------------------
// Pictures, in both languages

struct PictureCase {
    // A picture to render: its file name, the measurement parameter for its caption and its
    // series.
    const char* name;
    int32_t parameter;
    TrendSeries series;
};

// Built anew on each call, so the names filled in for one language do not carry over to the next.
std::vector<PictureCase> PictureCases() {
    std::vector<PictureCase> cases;
    {
        // Frame k a sine of 1 kHz (1 + 5 % sin): the frequency swings between 950 and 1050 Hz.
        TrendSeries s;
        for (size_t k = 0; k < 1000; ++k) {
            // The sine has a period of 400 frames, so 1000 frames hold two and a half.
            s.values.push_back(1e3 * (1.0 + 0.05 * std::sin(2.0 * M_PI * double(k) / 400.0)));
        }
        s.unit = "Hz";
        s.channel = "CH1";
        s.current = 316;
        cases.push_back({"trend_sine_1000", kParamFreq, s});
    }
    {
        // Rise times drifting around 35 ns with some scatter, and runs of frames without an edge.
        TrendSeries s;
        for (size_t k = 0; k < 300; ++k) {
            const bool noEdge =
                (k >= 60 && k < 75) || k == 140 || k == 141 || (k >= 230 && k < 232) || k == 290;
            // Frames without an edge get no value.
            s.values.push_back(noEdge ? std::nullopt
                                      : std::optional<double>(35e-9 + 3e-9 * std::sin(double(k) / 40.0) +
                                                              0.4e-9 * std::sin(double(k) * 2.3)));
        }
        s.unit = "s";
        s.channel = "CH2";
        // The colour of channel index 1; the other cases keep the default.
        s.colour = ChannelTraceColour(1);
        s.current = 65;
        cases.push_back({"trend_invalid_frames", kParamRiseTime, s});
    }
    {
        // Periods of 1 ms with 10 ns of jitter: labels with the digits that spread needs.
        TrendSeries s;
        for (size_t k = 0; k < 500; ++k) {
            // Jitter of at most 10 ns around 1 ms.
            s.values.push_back(1e-3 + 10e-9 * std::sin(double(k) * 0.05) * std::cos(double(k) * 0.011));
        }
        s.unit = "s";
        s.channel = "CH1";
        s.current = 499;
        cases.push_back({"trend_jitter", kParamPeriod, s});
    }
    {
        TrendSeries s;
        s.values = {1.98, 2.04, 2.01, 1.96, 2.03};
        s.unit = "V";
        s.channel = "CH1";
        s.current = 2;
        cases.push_back({"trend_five_frames", kParamPk2Pk, s});
    }
    {
        TrendSeries s;
        s.values = {12.5};
        s.unit = "%";
        s.channel = "CH1";
        s.current = 0;
        cases.push_back({"trend_one_frame", kParamOverShoot, s});
    }
    {
        TrendSeries s;
        // 200 positions, none with a value.
        s.values = std::vector<std::optional<double>>(200);
        s.unit = "Hz";
        s.channel = "CH3";
        s.current = 0;
        cases.push_back({"trend_all_invalid", kParamFreq, s});
    }
    return cases;
}

TEST(TrendPlot, Pictures) {
    LanguageGuard guard;
    for (const uint16_t language : {kLangEnglish, kLangChineseSimplified}) {
        SetUiLanguage(language);
        for (PictureCase& c : PictureCases()) {
            // The name is filled in inside the language loop, once per language.
            c.series.name = MeasureParamName(c.parameter);
            const gdi::Bitmap picture = RenderTrendPicture(c.series, kPicture);
            ASSERT_EQ(picture.GetSize(), kPicture) << c.name;
            // Each picture is saved with _en or _zh after its name.
            SaveTestPicture(picture, std::string(c.name) + (language == kLangEnglish ? "_en" : "_zh"));
        }
    }
    // A small picture, as the dialog's pane may be.
    SetUiLanguage(kLangEnglish);
    // A copy of the invalid-frames case, rendered at 360 by 200.
    PictureCase small = PictureCases()[1];
    small.series.name = MeasureParamName(small.parameter);
    SaveTestPicture(RenderTrendPicture(small.series, {360, 200}), "trend_invalid_frames_small");
}

} // namespace

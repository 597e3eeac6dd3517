// Texts of the views where their usual places would put two of them on top of each other, or run one off the
// window.

#include "workspace/WorkspaceFixture.h"

#include "platform/Font.h"
#include "platform/Language.h"
#include "platform/StringTable.h"
#include "support/PngOutput.h"
#include "workspace/TraceColours.h"
#include "workspace/ViewText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using wsfix::Channel;
using wsfix::OneFrame;
using wsfix::Sine;
using wsfix::Workspace;
using wsfix::Write;

constexpr gdi::ColorRef kWhite = gdi::Rgb(255, 255, 255);
constexpr gdi::ColorRef kRed = gdi::Rgb(255, 0, 0);
constexpr gdi::ColorRef kYellow = gdi::Rgb(255, 255, 0);

constexpr uint16_t kEnglish = 1033;
constexpr uint16_t kChinese = 2052;

// The rows of the bottom margin: the settings line 32 pixels above the client's bottom, the read-out 16.
constexpr int32_t kSettingsTop = wsfix::kHeight - 32;
constexpr int32_t kReadoutTop = wsfix::kHeight - 16;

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

// How many pixels of the rectangle are not black: text in a margin, whatever its antialiased edges.
int CountLit(const gdi::Bitmap& bitmap, gdi::Rect rect) {
    rect = gdi::Rect::Intersect(rect, bitmap.Bounds());
    return rect.Width() * rect.Height() - CountColour(bitmap, gdi::Rgb(0, 0, 0), rect);
}

// The width of a text in the view font ("Arial", 15 pixels).
int32_t ViewTextWidth(const std::string& text) {
    static const gdi::Font font("Arial", WaveView::kFontHeight);
    return font.GetTextExtent(text).cx;
}

class LanguageGuard {
public:
    LanguageGuard() : m_saved(UiLanguage()) {}
    ~LanguageGuard() { SetUiLanguage(m_saved); }
    LanguageGuard(const LanguageGuard&) = delete;
    LanguageGuard& operator=(const LanguageGuard&) = delete;

private:
    uint16_t m_saved;
};

class ViewLayoutTest : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(ViewLayoutTest, TheSettingsLineWrapsInsteadOfRunningOffTheWindow) {
    // The four channels of the sample: at 860 pixels the time per division no longer fits on the line.
    LanguageGuard guard;
    const wavegen::SavDescription sample = wavegen::SampleSavDescription();
    for (const uint16_t language : {kEnglish, kChinese}) {
        SCOPED_TRACE(language);
        SetUiLanguage(language);
        Workspace ws;
        ASSERT_TRUE(ws.analysis.LoadFile(Write(dir, "sample.sav", sample), false));
        std::vector<const WDChannel*> channels;
        for (const RenderChannel& trace : ws.View().CurrentFrameRecord()->traces) {
            channels.push_back(trace.Channel());
        }
        ASSERT_GT(ViewTextWidth(SettingsLineText(channels)), wsfix::kWidth);
        // The last part, "Time/div:   [1.00ms]" (its label from the string table).
        const int32_t timeWidth = ViewTextWidth(LoadString(StringId::TimePerDivReadout) + "   [1.00ms]");

        // All channels: no read-out, so the time per division goes on below, from the left edge; nothing
        // reaches the right edge.
        const gdi::Bitmap& screen = ws.Screen();
        EXPECT_EQ(CountLit(screen, {wsfix::kWidth - 12, kSettingsTop, wsfix::kWidth, kReadoutTop}), 0);
        EXPECT_GT(CountLit(screen, {0, kReadoutTop, timeWidth, wsfix::kHeight}), 20);
        EXPECT_EQ(CountLit(screen, {timeWidth + 1, kReadoutTop, wsfix::kWidth, wsfix::kHeight}), 0);
        SaveTestPicture(screen, "layout_settings_wrapped_" + std::to_string(language));

        // One channel: its read-out takes the row's left; the time per division ends at the right edge.
        ws.analysis.SelectChannel(ChannelChoice::One(0));
        ASSERT_TRUE(ws.View().CursorsVisible());
        EXPECT_GT(CountColour(screen, gdi::Rgb(0, 255, 255), {0, kReadoutTop, 300, wsfix::kHeight}), 20);
        EXPECT_GT(CountColour(screen, kWhite,
                              {wsfix::kWidth - timeWidth, kReadoutTop, wsfix::kWidth, wsfix::kHeight}),
                  20);
        // White: the settings line's colour, not the read-out's.
        EXPECT_EQ(
            CountColour(screen, kWhite, {0, kReadoutTop, wsfix::kWidth - timeWidth - 1, wsfix::kHeight}), 0);
        SaveTestPicture(screen, "layout_settings_beside_readout_" + std::to_string(language));
    }
}

// Eight channels at 1 V/div, probe 1X, 1 ms/div.
wavegen::SavDescription EightChannels() {
    std::vector<wavegen::SavChannel> channels;
    for (uint8_t k = 0; k < 8; ++k) {
        channels.push_back(Channel(k, Sine(700, 1 + k, 10 + 5 * k)));
    }
    return OneFrame(channels);
}

TEST_F(ViewLayoutTest, TheSettingsLineGoesOnOnlyBelowItsRowAndEndsInAMarkWhenTheRowsAreFull) {
    LanguageGuard guard;
    const std::string sample = Write(dir, "sample.sav", wavegen::SampleSavDescription());
    const std::string eight = Write(dir, "eight.sav", EightChannels());
    const std::string more = "\u2026";
    struct Case {
        const char* what;
        const std::string& path;
        int32_t width;
        int32_t height;
        uint16_t language;
        ChannelChoice channel; // one shown alone (its read-out drawn), or all
        bool wraps;            // the line goes on in the read-out's row
        bool marked;           // and ends there with "…"
    };
    const Case cases[] = {
        {"sample, all", sample, 860, 500, kEnglish, ChannelChoice::All(), true, false},
        {"sample, CH1", sample, 860, 500, kEnglish, ChannelChoice::One(0), true, false},
        {"sample, all, Chinese", sample, 860, 500, kChinese, ChannelChoice::All(), true, false},
        {"sample, CH1, Chinese", sample, 860, 500, kChinese, ChannelChoice::One(0), true, false},
        {"sample, all, smallest window", sample, 800, 480, kEnglish, ChannelChoice::All(), true, false},
        {"sample, CH1, smallest window", sample, 800, 480, kEnglish, ChannelChoice::One(0), true, false},
        {"sample, CH1, smallest window, Chinese", sample, 800, 480, kChinese, ChannelChoice::One(0), true,
         false},
        {"eight, all", eight, 860, 500, kEnglish, ChannelChoice::All(), true, false},
        {"eight, CH1", eight, 860, 500, kEnglish, ChannelChoice::One(0), true, true},
        {"eight, CH1, Chinese", eight, 860, 500, kChinese, ChannelChoice::One(0), true, true},
        {"eight, all, smallest window", eight, 800, 480, kEnglish, ChannelChoice::All(), true, false},
        {"eight, CH1, smallest window", eight, 800, 480, kEnglish, ChannelChoice::One(0), true, true},
        {"sample, CH1, narrow", sample, 600, 400, kEnglish, ChannelChoice::One(0), true, true},
        {"eight, all, narrow", eight, 400, 300, kEnglish, ChannelChoice::All(), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUiLanguage(c.language);
        Workspace ws(c.width, c.height);
        ASSERT_TRUE(ws.analysis.LoadFile(c.path, false));
        ws.analysis.SelectChannel(c.channel);
        WaveView& view = ws.View();
        ASSERT_EQ(view.CursorsVisible(), !c.channel.IsAll());
        const gdi::Bitmap& screen = ws.Screen();
        SaveTestPicture(screen, std::string("layout_settings_") + std::to_string(c.width) + "_" +
                                    (c.path == sample ? "sample" : "eight") + "_" +
                                    (c.channel.IsAll() ? "all" : "ch1") + "_" + std::to_string(c.language));

        // The rows the line may take: its own, the whole width; then the read-out's row, right of the
        // read-out when one is drawn.
        std::vector<const WDChannel*> channels;
        for (const RenderChannel& trace : view.CurrentFrameRecord()->traces) {
            channels.push_back(trace.Channel());
        }
        int32_t readoutRight = 0;
        if (!c.channel.IsAll()) {
            const ValueProbe& c1 = view.Cursors().Value1();
            const ValueProbe& c2 = view.Cursors().Value2();
            readoutRight = ViewTextWidth(CursorReadoutText(
                view.ReferenceTrace()->Channel()->Name(), view.FormatX(c1.x), view.FormatY(c1.y),
                view.FormatX(c2.x), view.FormatY(c2.y), view.FormatX(double(c2.x) - double(c1.x)),
                view.FormatY(double(c2.y) - double(c1.y))));
        }
        const int32_t secondLeft = !c.channel.IsAll() ? readoutRight + 12 : 0;
        const std::vector<std::string> lines =
            FlowPieces(SettingsLinePieces(channels), {c.width, c.width - secondLeft}, ViewTextWidth, more);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_FALSE(lines[0].empty());
        EXPECT_EQ(!lines[1].empty(), c.wraps) << lines[1];
        const bool marked = lines[1].size() >= more.size() &&
                            lines[1].compare(lines[1].size() - more.size(), more.size(), more) == 0;
        EXPECT_EQ(marked, c.marked) << lines[1];

        // The rows drawn as those texts: the first at its place, the second from the left edge, or ending
        // at the right edge beside the read-out.
        gdi::DC expected(c.width, c.height);
        expected.SetBkMode(gdi::TRANSPARENT);
        expected.SelectObject(gdi::Font("Arial", WaveView::kFontHeight));
        expected.SetTextColor(kWhite);
        expected.TextOut(0, c.height - 32, lines[0]);
        const int32_t secondX = !c.channel.IsAll() ? c.width - ViewTextWidth(lines[1]) : 0;
        expected.TextOut(secondX, c.height - 16, lines[1]);
        const gdi::Bitmap& drawn = *expected.GetBitmap();
        int mismatches = 0;
        for (int32_t y = c.height - 32; y < c.height; ++y) {
            // (Left of the second row's text is the read-out, in its own colour.)
            const int32_t from = y >= c.height - 16 && !c.channel.IsAll() ? secondLeft : 0;
            for (int32_t x = from; x < c.width; ++x) {
                mismatches += screen.GetPixel(x, y) != drawn.GetPixel(x, y) ? 1 : 0;
            }
        }
        EXPECT_EQ(mismatches, 0);

        // Nothing of the line above its own row: the x unit's row holds the unit alone.
        const gdi::Rect plot = view.PlotRect();
        const int32_t unitX = (plot.left + plot.right) / 2; // the unit "s" lies within 5 pixels of it
        const gdi::Rect unitRow{0, c.height - 48, c.width, c.height - 33};
        EXPECT_GT(CountLit(screen, {unitX - 5, unitRow.top, unitX + 6, unitRow.bottom}), 0);
        EXPECT_EQ(CountLit(screen, {0, unitRow.top, unitX - 5, unitRow.bottom}), 0);
        EXPECT_EQ(CountLit(screen, {unitX + 6, unitRow.top, c.width, unitRow.bottom}), 0);
    }
}

TEST_F(ViewLayoutTest, AxisLabelsThatWouldTouchAreLeftOut) {
    // 10 GS/s: the spectrum reaches 5000 MHz, its x labels ("357.14M", "714.29M" …) are wider than a
    // division.
    wavegen::SavChannel fast = Channel(0, Sine(2800, 140, 50));
    fast.samplePeriod = 100;
    fast.timePerDiv = 5000;
    Workspace ws;
    ASSERT_TRUE(ws.analysis.LoadFile(Write(dir, "fast.sav", OneFrame({fast})), false));
    ws.analysis.ComputeSpectrum(2);
    ASSERT_EQ(ws.analysis.GetCurrentView(), &ws.analysis.SpectrumView());
    const WaveView& view = ws.View();
    ASSERT_EQ(view.XAxisLabels()[1], "357.14M");
    SaveTestPicture(ws.Screen(), "layout_ghz_labels");
    const std::vector<int32_t>& lines = view.VerticalLines();
    const int32_t labelTop = view.PlotRect().bottom + 5;
    // Every second label: none under line 1, one under line 2; every line keeps its tick.
    EXPECT_EQ(CountLit(ws.Screen(), {lines[1] - 10, labelTop, lines[1] + 10, labelTop + 14}), 0);
    EXPECT_GT(CountLit(ws.Screen(), {lines[2] - 10, labelTop, lines[2] + 10, labelTop + 14}), 10);
    EXPECT_EQ(ws.Screen().GetPixel(lines[1], view.PlotRect().bottom + 2), kYellow);

    // The same rule for a window too small for every label, in both directions.
    Workspace small(300, 200);
    ASSERT_TRUE(
        small.analysis.LoadFile(Write(dir, "sine.sav", OneFrame({Channel(0, Sine(700, 3, 60))})), false));
    SaveTestPicture(small.Screen(), "layout_small_labels");
    const WaveView& smallView = small.View();
    const int32_t left = smallView.PlotRect().left;
    const std::vector<int32_t>& rows = smallView.HorizontalLines();
    // 12 pixels between lines: the label of line 1 (above the bottom one) is left out, line 2's is drawn.
    ASSERT_LT(rows[0] - rows[1], 14);
    // (Right of the y unit "V" at the margin's left.)
    EXPECT_EQ(CountLit(small.Screen(), {30, rows[1] - 3, left - 5, rows[1] + 3}), 0);
    EXPECT_GT(CountLit(small.Screen(), {30, rows[2] - 3, left - 5, rows[2] + 3}), 0);
}

TEST_F(ViewLayoutTest, TheStatusTextMovesBelowTheSpectrumCaption) {
    Workspace ws;
    ASSERT_TRUE(
        ws.analysis.LoadFile(Write(dir, "sine.sav", OneFrame({Channel(0, Sine(700, 20, 40))})), false));
    ws.analysis.ComputeSpectrum(2);
    WaveView& view = ws.View();
    ASSERT_EQ(view.Caption(), "Rectangle");
    view.SetZoomAxis(ZoomAxis::X);
    ws.Drag(300, 200, 302, 200);
    ASSERT_EQ(view.StatusText(), "Zoom in to the limit!");
    SaveTestPicture(ws.Screen(), "layout_status_below_caption");
    // Not at the client's corner, where the caption is, but in the plot's top-left corner.
    const gdi::Rect plot = view.PlotRect();
    EXPECT_EQ(CountColour(ws.Screen(), kRed, {0, 0, plot.left + 200, plot.top}), 0);
    EXPECT_GT(CountColour(ws.Screen(), kRed, {plot.left, plot.top, plot.left + 200, plot.top + 30}), 20);
    // The caption itself stays where it was.
    EXPECT_GT(CountLit(ws.Screen(), {plot.left, 0, plot.left + 80, plot.top}), 20);
}

TEST_F(ViewLayoutTest, TheFilterCaptionFollowsTheFrameCounter) {
    Workspace ws;
    ASSERT_TRUE(ws.analysis.LoadFile(Write(dir, "three.rec", wsfix::Recording(3)), true));
    ws.analysis.ApplyFilter(FilterType::LowPass, 50.0f, 0.0f, FilterCutoff{1.0, 16, "kHz"}, FilterCutoff{});
    ASSERT_FALSE(ws.View().FilterCaption().empty());
    SaveTestPicture(ws.Screen(), "layout_counter_and_filter_caption");
    const int32_t left = ws.View().PlotRect().left;
    const int32_t counterRight = left + ViewTextWidth("1/3");
    const int32_t top = ws.View().PlotRect().top;
    EXPECT_GT(CountLit(ws.Screen(), {left, 0, counterRight, top}), 5);
    EXPECT_EQ(CountLit(ws.Screen(), {counterRight + 1, 0, counterRight + 11, top}), 0);
    EXPECT_GT(CountLit(ws.Screen(), {counterRight + 12, 0, counterRight + 60, top}), 20);
}

TEST_F(ViewLayoutTest, TheLegendWrapsOnlyWhenABoxWouldTouchTheCaption) {
    // Three channels and a caption; the window's width sets how many pixels lie between the caption's end
    // and the first box of the one-row legend.
    const std::string caption = "A caption that ends near the legend";
    const int32_t captionRight = 60 + ViewTextWidth(caption); // exclusive: its last column is one less
    const std::vector<wavegen::SavChannel> channels{
        Channel(0, Sine(700, 2, 30)), Channel(1, Sine(700, 3, 30)), Channel(2, Sine(700, 4, 30))};
    const std::string path = Write(dir, "three.sav", OneFrame(channels));
    const struct {
        int32_t gap; // first box's left minus the caption's exclusive right
        bool wraps;
    } cases[] = {
        {11, false},             // within a few pixels, not touching: the legend stays where it always was
        {5, false},  {1, false}, // one blank column between them
        {0, true},               // touching
        {-6, true},              // overlapping
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gap);
        // The window width that puts the one-row legend's first box `gap` pixels after the caption.
        std::unique_ptr<Workspace> ws;
        const int32_t estimate = captionRight + c.gap + 40 + 55 * 2 + 40;
        for (int32_t width = estimate - 4; width <= estimate + 4 && ws == nullptr; ++width) {
            auto candidate = std::make_unique<Workspace>(width, wsfix::kHeight);
            const gdi::Rect plot = candidate->View().PlotRect();
            if (LegendBoxRect(0, 3, plot, gdi::Rect{0, 0, width, wsfix::kHeight}).left ==
                captionRight + c.gap) {
                ws = std::move(candidate);
            }
        }
        ASSERT_NE(ws, nullptr);
        ASSERT_TRUE(ws->analysis.LoadFile(path, false));
        WaveView& view = ws->View();
        view.SetCaption(caption);
        view.Refresh(ChannelChoice::All(), true);
        SaveTestPicture(ws->Screen(), "layout_legend_caption_gap_" + std::to_string(c.gap));
        const gdi::Rect plot = view.PlotRect();
        const gdi::Rect client{0, 0, ws->Screen().Width(), ws->Screen().Height()};
        // The caption is drawn.
        EXPECT_GT(CountColour(ws->Screen(), gdi::Rgb(0, 255, 0), {60, 0, captionRight, plot.top}), 20);
        for (int32_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            // One row: the boxes where the legend always had them. Wrapped: two on the first row, the third
            // below them.
            const gdi::Rect box = c.wraps
                                      ? (i < 2 ? LegendBoxRect(i, 2, plot, client)
                                               : LegendBoxRect(0, 1, plot, client).Offset(0, kLegendRowPitch))
                                      : LegendBoxRect(i, 3, plot, client);
            EXPECT_EQ(ws->Screen().GetPixel(box.left, box.top), kWhite);
            EXPECT_EQ(ws->Screen().GetPixel(box.right - 1, box.bottom - 1), kWhite);
            EXPECT_GT(box.left, captionRight);
        }
        // Nothing on a second row unless it wraps.
        EXPECT_EQ(CountColour(ws->Screen(), kWhite, {plot.left, plot.top + 30, plot.right, plot.top + 50}) >
                      0,
                  c.wraps);
    }
}

TEST_F(ViewLayoutTest, ALegendOfManyChannelsWrapsWithinTheWindow) {
    // 16 channels: 14 boxes fit between the plot's edges, the last two go on a second row.
    std::vector<wavegen::SavChannel> channels;
    for (uint8_t k = 0; k < 16; ++k) {
        channels.push_back(Channel(k, Sine(700, 1 + k, 5 + 4 * k)));
    }
    Workspace ws;
    ASSERT_TRUE(ws.analysis.LoadFile(Write(dir, "many.sav", OneFrame(channels)), false));
    SaveTestPicture(ws.Screen(), "layout_legend_of_16");
    const WaveView& view = ws.View();
    ASSERT_EQ(view.DisplayedTraces().size(), 16u);
    const gdi::Rect plot = view.PlotRect();
    for (int32_t i = 0; i < 16; ++i) {
        // 14 boxes 55 pixels apart ending at the plot's right edge, then a row of two 35 pixels lower.
        const gdi::Rect box =
            i < 14 ? gdi::Rect{plot.right - 40 - 55 * (13 - i), 15, plot.right - 55 * (13 - i), 35}
                   : gdi::Rect{plot.right - 40 - 55 * (15 - i), 50, plot.right - 55 * (15 - i), 70};
        SCOPED_TRACE(i);
        ASSERT_GE(box.left, plot.left);
        // Its frame and the line in the trace's colour.
        EXPECT_EQ(ws.Screen().GetPixel(box.left, box.top), kWhite);
        EXPECT_EQ(ws.Screen().GetPixel(box.left + 20, (box.top + box.bottom) / 2),
                  view.DisplayedTraces()[size_t(i)]->TraceColour());
    }
    // CH1 to CH6 in their own colours, every channel from CH7 on in the same light green.
    for (int32_t i = 0; i < 16; ++i) {
        EXPECT_EQ(view.DisplayedTraces()[size_t(i)]->TraceColour(), ChannelTraceColour(i)) << i;
        if (i >= 6) {
            EXPECT_EQ(view.DisplayedTraces()[size_t(i)]->TraceColour(), gdi::Rgb(144, 238, 144)) << i;
        }
    }
}

} // namespace

#include "workspace/WorkspaceFixture.h"

#include "dsp/ALG.h"
#include "support/PngOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using wsfix::Channel;
using wsfix::OneFrame;
using wsfix::Recording;
using wsfix::Sine;
using wsfix::Workspace;
using wsfix::Write;

constexpr int32_t kHamming = 0;
constexpr int32_t kRectangle = 2;
// Unit codes of the frequency family.
constexpr int32_t kHertz = 8;
constexpr int32_t kKiloHertz = 16;

// The sampling rate of the fixture channels: 20 µs per sample.
constexpr double kSampleRateHz = 50000.0;
// A 1024-point spectrum has bins of 50 kHz / 1024 = 48.828125 Hz; a sine of a whole number of bins over
// the 512 samples the spectrum takes puts its peak in that bin.
constexpr double kBinHz = kSampleRateHz / 1024.0;

class WaveformAnalysisTest : public ::testing::Test {
protected:
    TempDir dir;
    Workspace ws;
};

TEST_F(WaveformAnalysisTest, WithoutAFileOnlyTheViewSwitchesAct) {
    WaveformAnalysis& analysis = ws.analysis;
    EXPECT_FALSE(analysis.HasFile());
    EXPECT_EQ(analysis.GetChannelCount(), 0);
    EXPECT_EQ(analysis.MeasureParameters(), nullptr);
    EXPECT_TRUE(analysis.GetChannelIds().empty());

    analysis.ShowFilterContrast();
    EXPECT_EQ(analysis.ViewMode(), ViewKind::Filter);
    analysis.ShowSpectrum();
    EXPECT_EQ(analysis.ViewMode(), ViewKind::Spectrum);
    EXPECT_EQ(analysis.GetCurrentView(), &analysis.SpectrumView());
    // ShowOriginal needs a file.
    analysis.ShowOriginal();
    EXPECT_EQ(analysis.ViewMode(), ViewKind::Spectrum);
    analysis.ComputeSpectrum(kHamming);
    analysis.ApplyFilter(FilterType::LowPass, 10.0f, 1.0f, {}, {});
    EXPECT_TRUE(analysis.FilteredChannels().empty());
    EXPECT_TRUE(analysis.SpectrumDocument().frames.empty());

    std::vector<WFileInfoRow> rows;
    int32_t number = -1;
    int32_t count = -1;
    analysis.DescribeCurrentFrame(rows, number, count);
    EXPECT_EQ(number, -1);
    EXPECT_EQ(count, -1);
    EXPECT_TRUE(rows.empty());
    EXPECT_TRUE(ws.messages.Empty());
}

TEST_F(WaveformAnalysisTest, LoadShowsTheFirstFrameInTheOriginalView) {
    const std::string path =
        Write(dir, "two.sav", OneFrame({Channel(0, Sine(700, 3, 40)), Channel(2, Sine(700, 5, 40))}));
    ws.analysis.ShowSpectrum();
    ws.analysis.SelectChannel(ChannelChoice::One(2));
    ASSERT_TRUE(ws.analysis.LoadFile(path, false));
    EXPECT_EQ(ws.analysis.ViewMode(), ViewKind::Original);
    EXPECT_EQ(ws.analysis.GetCurrentView(), &ws.analysis.TimeView());
    EXPECT_EQ(ws.analysis.GetChannelCount(), 2);
    EXPECT_EQ(ws.analysis.GetChannelIds(), (std::set<int32_t>{0, 2}));
    EXPECT_EQ(ws.analysis.GetMouseMode(), MouseMode::Measure);
    // The selected channel survives a load.
    EXPECT_EQ(ws.analysis.SelectedChannel(), ChannelChoice::One(2));
    EXPECT_EQ(ws.analysis.GetFileFrameCount(), 1);

    std::vector<WFileInfoRow> rows;
    ws.analysis.CollectFileInfo(rows);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[2].label, "Frame");
    EXPECT_EQ(rows[2].value, "1");
    EXPECT_EQ(rows[3].value, "Original data");

    int32_t number = -1;
    int32_t count = -1;
    rows.clear();
    ws.analysis.DescribeCurrentFrame(rows, number, count);
    EXPECT_EQ(number, 0);
    EXPECT_EQ(count, 1);
    EXPECT_FALSE(rows.empty());
    SaveTestPicture(ws.Screen(), "workspace_original");
}

TEST_F(WaveformAnalysisTest, FailedLoadsKeepThePreviousReplayFileUsable) {
    const std::string rec = Write(dir, "three.rec", Recording(3));
    ASSERT_TRUE(ws.analysis.LoadFile(rec, true));
    const WDFrame* second = &ws.analysis.Document().frames[1];
    ws.analysis.GoToFrame(1);

    const std::string corrupt = dir.File("corrupt.rec");
    ASSERT_TRUE(WriteBytes(corrupt, std::string(200, '\x11')));
    struct Case {
        std::string path;
        bool unknownExtension;
        WFileResult result;
    };
    const Case cases[] = {
        {dir.File("missing.rec"), false, WFileResult::OpenFailed},
        {corrupt, false, WFileResult::WrongFormat},
        {dir.File("notes.txt"), true, WFileResult::Ok},
    };
    for (const Case& c : cases) {
        const LoadResult result = ws.analysis.LoadFile(c.path, true);
        const LoadFailure& failure = result.failure;
        EXPECT_FALSE(result) << c.path;
        EXPECT_EQ(failure.unknownExtension, c.unknownExtension) << c.path;
        EXPECT_EQ(failure.result, c.result) << c.path;
        EXPECT_FALSE(LoadFailureText(failure).empty()) << c.path;

        // The recording is still there, borrowed codes and all: it draws, steps and measures.
        ASSERT_TRUE(ws.analysis.HasFile());
        ASSERT_EQ(ws.analysis.Document().frames.size(), 3u);
        EXPECT_EQ(ws.analysis.TimeView().CurrentFrameRecord()->frame, second);
        EXPECT_TRUE(ws.analysis.IsReplay());
    }
    ws.analysis.Play(WaveView::kReplayPeriodMs);
    ASSERT_TRUE(ws.window.FireTimer(WaveView::kReplayTimerId));
    EXPECT_EQ(ws.analysis.TimeView().CurrentFrameRecord()->frame, &ws.analysis.Document().frames[2]);
    ws.analysis.Stop();
    EXPECT_NE(ws.analysis.MeasureParameters(), nullptr);
    // The application names the wrong format; the missing file went through the file layer; the unknown
    // extension is silent.
    EXPECT_EQ(ws.messages.Boxes().size(), 1u);
    EXPECT_EQ(ws.messages.FileFailures().size(), 1u);
}

// The workspace keeps both what it shows and what the user chose last; the two part where a command fails,
// where a filter shows every channel again and where a load starts over.
TEST_F(WaveformAnalysisTest, TheChoicesFollowTheCommandsWhatIsShownFollowsTheResults) {
    const std::string two =
        Write(dir, "two.sav", OneFrame({Channel(0, Sine(700, 3, 40)), Channel(1, Sine(700, 5, 40))}));
    const std::string empty = Write(dir, "empty.sav", OneFrame({Channel(0, {})}));
    struct Step {
        const char* what;
        std::function<void(WaveformAnalysis&)> run;
        ViewKind shown;
        ViewChoice chosen;
        ChannelChoice selected;
        ChannelChoice chosenChannel;
    };
    const ChannelChoice all = ChannelChoice::All();
    const ChannelChoice ch2 = ChannelChoice::One(1);
    const Step steps[] = {
        {"a load", [&](WaveformAnalysis& a) { ASSERT_TRUE(a.LoadFile(two, false)); }, ViewKind::Original,
         ViewChoice::Original, all, all},
        {"CH2", [](WaveformAnalysis& a) { a.SelectChannel(ChannelChoice::One(1)); }, ViewKind::Original,
         ViewChoice::Original, ch2, ch2},
        {"a filter shows every channel; CH2 stays chosen",
         [](WaveformAnalysis& a) { a.ApplyFilter(FilterType::LowPass, 10.0f, 1.0f, {}, {}); },
         ViewKind::Filter, ViewChoice::FilterContrast, all, ch2},
        {"Filter(Single) leaves the view mode", [](WaveformAnalysis& a) { a.ShowFilterSingle(); },
         ViewKind::Filter, ViewChoice::FilterSingle, all, ch2},
        {"CH2 again", [](WaveformAnalysis& a) { a.SelectChannel(ChannelChoice::One(1)); }, ViewKind::Filter,
         ViewChoice::FilterSingle, ch2, ch2},
        {"a load shows the original view and chooses all; the selection waits for the next refresh",
         [&](WaveformAnalysis& a) { ASSERT_TRUE(a.LoadFile(empty, false)); }, ViewKind::Original,
         ViewChoice::FilterSingle, ch2, all},
        {"a spectrum that fails is still the view chosen",
         [](WaveformAnalysis& a) { a.ComputeSpectrum(kHamming); }, ViewKind::Original, ViewChoice::Spectrum,
         ch2, all},
        {"the original view", [](WaveformAnalysis& a) { a.ShowOriginal(); }, ViewKind::Original,
         ViewChoice::Original, ch2, all},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.run(ws.analysis);
        EXPECT_EQ(ws.analysis.ViewMode(), step.shown);
        EXPECT_EQ(ws.analysis.ChosenView(), step.chosen);
        EXPECT_EQ(ws.analysis.SelectedChannel(), step.selected);
        EXPECT_EQ(ws.analysis.ChosenChannel(), step.chosenChannel);
    }

    // Zoom reset is the zoom chosen until the next zoom axis.
    EXPECT_FALSE(ws.analysis.ZoomResetChosen());
    ws.analysis.ZoomReset();
    EXPECT_TRUE(ws.analysis.ZoomResetChosen());
    ws.analysis.SetMouseMode(MouseMode::Measure);
    EXPECT_TRUE(ws.analysis.ZoomResetChosen());
    ws.analysis.SetZoomAxis(ZoomAxis::Y);
    EXPECT_FALSE(ws.analysis.ZoomResetChosen());
}

// Each operation says what became of it; a failure the user is told of carries the very message its box
// showed, so a caller without a box (the command-line tool) can print it.
TEST_F(WaveformAnalysisTest, OperationsReturnWhatFailedWithTheMessageTheyShowed) {
    // Without a file nothing happens and nothing is said.
    EXPECT_EQ(ws.analysis.ComputeSpectrum(kHamming).outcome, SpectrumOutcome::NoFile);
    EXPECT_EQ(ws.analysis.ApplyFilter(FilterType::LowPass, 10.0f, 1.0f, {}, {}).outcome,
              FilterOutcome::NoFile);
    EXPECT_TRUE(ws.messages.Empty());

    const std::string sine = Write(dir, "sine.sav", OneFrame({Channel(0, Sine(700, 10, 40))}));
    const std::string empty = Write(dir, "empty.sav", OneFrame({Channel(0, {})}));
    const std::string corrupt = dir.File("corrupt.sav");
    ASSERT_TRUE(WriteBytes(corrupt, std::string(200, 'x')));
    constexpr int32_t kUnknownWindow = 9;
    const FailureMessage fftDisabled{StringId::DataErrorFftDisabled, {}, kMbOk};
    struct Case {
        const char* what;
        std::function<std::optional<FailureMessage>(WaveformAnalysis&)> run; // the result's message
        std::optional<FailureMessage> message;
    };
    const Case cases[] = {
        {"a load",
         [&](WaveformAnalysis& a) {
             const LoadResult r = a.LoadFile(sine, false);
             EXPECT_TRUE(r);
             return r.message;
         },
         std::nullopt},
        {"a spectrum",
         [](WaveformAnalysis& a) {
             const SpectrumResult r = a.ComputeSpectrum(kHamming);
             EXPECT_EQ(r.outcome, SpectrumOutcome::Shown);
             EXPECT_TRUE(r);
             return r.message;
         },
         std::nullopt},
        {"a filter",
         [](WaveformAnalysis& a) {
             const FilterResult r = a.ApplyFilter(FilterType::HighPass, 10.0f, 1.0f, {}, {});
             EXPECT_EQ(r.outcome, FilterOutcome::Shown);
             EXPECT_TRUE(r);
             return r.message;
         },
         std::nullopt},
        {"a window the library does not know fails the channel",
         [](WaveformAnalysis& a) {
             const SpectrumResult r = a.ComputeSpectrum(kUnknownWindow);
             EXPECT_EQ(r.outcome, SpectrumOutcome::ChannelFailed);
             EXPECT_FALSE(r);
             return r.message;
         },
         fftDisabled},
        {"a file of another format",
         [&](WaveformAnalysis& a) {
             const LoadResult r = a.LoadFile(corrupt, false);
             EXPECT_EQ(r.failure.result, WFileResult::WrongFormat);
             EXPECT_FALSE(r);
             return r.message;
         },
         FailureMessage{StringId::IncorrectFile, {}, kMbOk | kMbIconExclamation}},
        {"a frame with nothing to transform",
         [&](WaveformAnalysis& a) {
             EXPECT_TRUE(a.LoadFile(empty, false));
             const SpectrumResult r = a.ComputeSpectrum(kHamming);
             EXPECT_EQ(r.outcome, SpectrumOutcome::NothingToTransform);
             return r.message;
         },
         fftDisabled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ws.messages.Clear();
        const std::optional<FailureMessage> message = c.run(ws.analysis);
        EXPECT_EQ(message, c.message);
        if (!c.message) {
            EXPECT_TRUE(ws.messages.Boxes().empty());
            continue;
        }
        // Shown once, in the box the application shows it in.
        ASSERT_EQ(ws.messages.Boxes().size(), 1u);
        EXPECT_EQ(ws.messages.Boxes()[0].text, c.message->Text());
        EXPECT_EQ(ws.messages.Boxes()[0].flags, c.message->boxFlags | kMbSystemModal);
    }
    // A file that cannot be read: the file layer reported it with the system's reason; no message of the
    // application's own.
    ws.messages.Clear();
    const LoadResult missing = ws.analysis.LoadFile(dir.File("missing.sav"), false);
    EXPECT_EQ(missing.failure.result, WFileResult::OpenFailed);
    EXPECT_FALSE(missing.message.has_value());
    EXPECT_TRUE(ws.messages.Boxes().empty());
    EXPECT_EQ(ws.messages.FileFailures().size(), 1u);
}

TEST_F(WaveformAnalysisTest, SpectrumPeaksAtTheSineFrequency) {
    // 20 bins over the 512 samples taken: 976.5625 Hz, 40 codes (1.6 V) amplitude.
    const double periods = 700.0 * 20.0 / 1024.0;
    ASSERT_TRUE(
        ws.analysis.LoadFile(Write(dir, "sine.sav", OneFrame({Channel(0, Sine(700, periods, 40))})), false));
    ws.analysis.ComputeSpectrum(kRectangle);
    ASSERT_TRUE(ws.messages.Empty());
    EXPECT_EQ(ws.analysis.ViewMode(), ViewKind::Spectrum);
    EXPECT_EQ(ws.analysis.GetCurrentView(), &ws.analysis.SpectrumView());
    EXPECT_EQ(ws.analysis.SpectrumView().Caption(), "Rectangle");

    const WDDocument& spectrum = ws.analysis.SpectrumDocument();
    ASSERT_EQ(spectrum.frames.size(), 1u);
    ASSERT_EQ(spectrum.frames[0].channels.size(), 1u);
    const WDChannel& channel = spectrum.frames[0].channels[0];
    ASSERT_EQ(channel.SampleCount(), 512u);
    // The frequency step is in microhertz.
    EXPECT_NEAR(channel.Setting().samplePeriod, kBinHz * 1e6, 1.0);
    const int16_t* codes = channel.Samples();
    const int16_t* peak = std::max_element(codes + 1, codes + 512);
    EXPECT_EQ(peak - codes, 20);

    // The view's cursors read the peak in hertz units: the x read-out is a frequency.
    const ScaledValue x = ws.analysis.SpectrumView().FormatX(20 * kBinHz * 1e6);
    EXPECT_EQ(x.unit, "Hz");
    EXPECT_NEAR(x.value, 976.5625, 1e-6);
    SaveTestPicture(ws.Screen(), "workspace_spectrum");

    // Back to the original view and to the spectrum without computing again.
    ws.analysis.ShowOriginal();
    EXPECT_EQ(ws.analysis.ViewMode(), ViewKind::Original);
    ws.analysis.ShowSpectrum();
    EXPECT_EQ(ws.analysis.SpectrumView().DisplayedTraces().size(), 1u);
}

TEST_F(WaveformAnalysisTest, ASpectrumFailureIsReportedOnceAndKeepsTheView) {
    ASSERT_TRUE(
        ws.analysis.LoadFile(Write(dir, "sine.sav", OneFrame({Channel(0, Sine(700, 10, 40))})), false));
    ws.analysis.ComputeSpectrum(kHamming);
    ASSERT_EQ(ws.analysis.SpectrumDocument().frames.size(), 1u);
    const int16_t firstCode = ws.analysis.SpectrumDocument().frames[0].channels[0].Samples()[10];

    // A second file none of whose channels has samples: there is no spectrum to show.
    ASSERT_TRUE(
        ws.analysis.LoadFile(Write(dir, "empty.sav", OneFrame({Channel(0, {}), Channel(1, {})})), false));
    ws.analysis.ComputeSpectrum(kHamming);
    ASSERT_EQ(ws.messages.Boxes().size(), 1u);
    EXPECT_EQ(ws.messages.Boxes()[0].text, "Data error,  FFT disabled!");
    EXPECT_EQ(ws.analysis.ViewMode(), ViewKind::Original);
    EXPECT_EQ(ws.analysis.GetCurrentView(), &ws.analysis.TimeView());
    // The previous spectrum stays whole: the spectrum view still draws it.
    ASSERT_EQ(ws.analysis.SpectrumDocument().frames[0].channels.size(), 1u);
    EXPECT_EQ(ws.analysis.SpectrumDocument().frames[0].channels[0].Samples()[10], firstCode);
    ws.analysis.ShowSpectrum();
    EXPECT_EQ(ws.analysis.SpectrumView().DisplayedTraces().size(), 1u);
}

TEST_F(WaveformAnalysisTest, ASpectrumSkipsChannelsWithNothingToTransform) {
    // 20 bins over the 512 samples taken on CH2; CH1 has no codes, CH3 no time per sample.
    const double periods = 700.0 * 20.0 / 1024.0;
    wavegen::SavChannel ch3 = Channel(2, Sine(700, 3, 40));
    ch3.samplePeriod = 0;
    ASSERT_TRUE(ws.analysis.LoadFile(
        Write(dir, "gaps.sav", OneFrame({Channel(0, {}), Channel(1, Sine(700, periods, 40)), ch3})), false));
    ws.analysis.ComputeSpectrum(kRectangle);
    EXPECT_TRUE(ws.messages.Empty());
    EXPECT_EQ(ws.analysis.GetCurrentView(), &ws.analysis.SpectrumView());

    const WDDocument& spectrum = ws.analysis.SpectrumDocument();
    ASSERT_EQ(spectrum.frames.size(), 1u);
    ASSERT_EQ(spectrum.frames[0].channels.size(), 3u);
    EXPECT_EQ(spectrum.frames[0].channels[0].SampleCount(), 0u);
    EXPECT_EQ(spectrum.frames[0].channels[2].SampleCount(), 0u);
    const WDChannel& ch2 = spectrum.frames[0].channels[1];
    ASSERT_EQ(ch2.SampleCount(), 512u);
    EXPECT_NEAR(ch2.Setting().samplePeriod, kBinHz * 1e6, 1.0);
    EXPECT_EQ(std::max_element(ch2.Samples() + 1, ch2.Samples() + 512) - ch2.Samples(), 20);
    // The view measures and labels CH2's spectrum: 0 … 25 kHz.
    const WaveView& view = ws.analysis.SpectrumView();
    ASSERT_NE(view.ReferenceTrace(), nullptr);
    EXPECT_EQ(view.ReferenceTrace()->Channel(), &ch2);
    EXPECT_EQ(view.XAxisLabels().back(), "25.00k");
    SaveTestPicture(ws.Screen(), "workspace_spectrum_skips_empty_channels");
}

TEST_F(WaveformAnalysisTest, FilteredCopiesAreDrawnAtTheirSourcesScale) {
    // CH1 at 1 V/div beside CH2 at 5 V/div: with all channels shown CH1 is drawn at five times its scale.
    // A low-pass far above its 500 Hz passes it: the copy must cover the source, not a fifth of it.
    wavegen::SavChannel ch2 = Channel(1, Sine(700, 3, 20));
    ch2.voltsPerDiv = 5000000;
    ASSERT_TRUE(
        ws.analysis.LoadFile(Write(dir, "ratio.sav", OneFrame({Channel(0, Sine(700, 7, 40)), ch2})), false));
    DspSampling sampling;
    ws.analysis.GetSamplingForFilter(sampling);
    const float high = ALG::FrequencyToFactor(
        float(sampling.samplePeriodUs), int16_t(sampling.samplesPerPoint), FrequencyValue{10.0f, kKiloHertz});
    ws.analysis.ApplyFilter(FilterType::LowPass, high, 0.0f, FilterCutoff{10.0, kKiloHertz, "kHz"},
                            FilterCutoff{});
    const std::vector<RenderChannel*>& traces = ws.analysis.TimeView().DisplayedTraces();
    ASSERT_EQ(traces.size(), 4u);
    const RenderChannel& source = *traces[0];
    const RenderChannel& copy = *traces[2];
    ASSERT_EQ(copy.Channel(), &ws.analysis.FilteredChannels()[0]);
    EXPECT_DOUBLE_EQ(source.YScale(), 5.0 * 40000.0);
    EXPECT_DOUBLE_EQ(copy.YScale(), source.YScale());

    // On screen the copy covers the source: ±8 V (40 codes of 40 mV, five times) in a -10 … 10 V window,
    // 160 pixels either side of the middle row 220, within the filter's ripple.
    const gdi::Rect plot = ws.analysis.TimeView().PlotRect();
    int32_t top = plot.bottom;
    int32_t bottom = plot.top;
    for (int32_t y = plot.top; y < plot.bottom; ++y) {
        for (int32_t x = plot.left + 40; x < 600; ++x) { // left of the legend
            if (ws.Screen().GetPixel(x, y) == copy.TraceColour()) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    EXPECT_NEAR(top, 220 - 160, 4);
    EXPECT_NEAR(bottom, 220 + 160, 4);
    SaveTestPicture(ws.Screen(), "workspace_filter_contrast_ratio");

    // Alone with its copy, CH1 is at its true scale and so is the copy.
    ws.analysis.SelectChannel(ChannelChoice::One(0));
    ASSERT_EQ(ws.analysis.TimeView().DisplayedTraces().size(), 2u);
    EXPECT_DOUBLE_EQ(ws.analysis.TimeView().DisplayedTraces()[1]->YScale(), 40000.0);
}

TEST_F(WaveformAnalysisTest, FilterAddsCentredCopiesBesideTheirSources) {
    // A 100 Hz sine with a 10 kHz ripple on top: the low-pass at 1 kHz keeps the sine.
    std::vector<int16_t> codes(700);
    for (size_t i = 0; i < codes.size(); ++i) {
        const double t = double(i) / kSampleRateHz;
        codes[i] = int16_t(std::lround(128.0 + 40.0 * std::sin(2 * M_PI * 100.0 * t) +
                                       8.0 * std::sin(2 * M_PI * 10000.0 * t)));
    }
    ASSERT_TRUE(ws.analysis.LoadFile(
        Write(dir, "noisy.sav", OneFrame({Channel(0, codes), Channel(1, Sine(700, 3, 30))})), false));
    ws.analysis.SelectChannel(ChannelChoice::One(1));

    DspSampling sampling;
    ws.analysis.GetSamplingForFilter(sampling);
    const float high = ALG::FrequencyToFactor(
        float(sampling.samplePeriodUs), int16_t(sampling.samplesPerPoint), FrequencyValue{1.0f, kKiloHertz});
    ws.analysis.ApplyFilter(FilterType::LowPass, high, 0.0f, FilterCutoff{1.0, kKiloHertz, "kHz"},
                            FilterCutoff{});
    EXPECT_EQ(ws.analysis.SelectedChannel(), ChannelChoice::All());
    EXPECT_EQ(ws.analysis.ViewMode(), ViewKind::Filter);
    EXPECT_EQ(ws.analysis.TimeView().FilterCaption(), "Low [Freq low: 1kHz]");

    const std::vector<WDChannel>& filtered = ws.analysis.FilteredChannels();
    ASSERT_EQ(filtered.size(), 2u);
    EXPECT_EQ(filtered[0].Name(), "Filter_CH_1");
    EXPECT_EQ(filtered[0].Index(), 2);
    EXPECT_EQ(filtered[1].Name(), "Filter_CH_2");
    EXPECT_EQ(filtered[1].Index(), 3);
    ASSERT_EQ(filtered[0].SampleCount(), 700u);

    // The ripple is gone and the sine stays, centred where the source is drawn.
    const int16_t* f = filtered[0].Samples();
    const auto [fmin, fmax] = std::minmax_element(f + 50, f + 650);
    EXPECT_NEAR(*fmax - *fmin, 80, 6);
    const auto [smin, smax] = std::minmax_element(codes.begin(), codes.end());
    const auto [allMin, allMax] = std::minmax_element(f, f + 700);
    EXPECT_NEAR((*allMax + *allMin) / 2.0, (*smax + *smin) / 2.0, 1.0);

    // Contrast: sources and filtered copies; single: the filtered copies only.
    EXPECT_EQ(ws.analysis.TimeView().DisplayedTraces().size(), 4u);
    EXPECT_FALSE(ws.analysis.TimeView().CursorsVisible());
    SaveTestPicture(ws.Screen(), "workspace_filter_contrast");
    const ValueRange contrastRange = ws.analysis.TimeView().DisplayedTraces()[0]->YWindow();
    ws.analysis.ShowFilterSingle();
    ASSERT_EQ(ws.analysis.TimeView().DisplayedTraces().size(), 2u);
    EXPECT_EQ(ws.analysis.TimeView().DisplayedTraces()[0]->Channel(), &filtered[0]);
    // Shown alone, the smoothed copies keep their sources' scale: the ripple's removal stays visible.
    EXPECT_FLOAT_EQ(ws.analysis.TimeView().DisplayedTraces()[0]->YWindow().min, contrastRange.min);
    EXPECT_FLOAT_EQ(ws.analysis.TimeView().DisplayedTraces()[0]->YWindow().max, contrastRange.max);
    SaveTestPicture(ws.Screen(), "workspace_filter_single");
    ws.analysis.ShowFilterContrast();
    EXPECT_EQ(ws.analysis.TimeView().DisplayedTraces().size(), 4u);
    // The filter sources name the traces the copies came from.
    const auto& sources = ws.analysis.TimeView().FilterSources();
    ASSERT_EQ(sources.count(2), 1u);
    EXPECT_EQ(sources.at(2).sourceIndex, 0);
    ASSERT_NE(sources.at(2).source, nullptr);
    EXPECT_EQ(sources.at(2).source->Channel()->Name(), "CH1");
    // ...the very trace on screen, not a copy of it.
    const auto displayed = ws.analysis.TimeView().DisplayedTraces();
    EXPECT_NE(std::find(displayed.begin(), displayed.end(), sources.at(2).source), displayed.end());
    // The original view drops the filtered copies from the display.
    ws.analysis.ShowOriginal();
    EXPECT_EQ(ws.analysis.TimeView().DisplayedTraces().size(), 2u);
}

TEST_F(WaveformAnalysisTest, FilterCaptionsNameTheCutoffs) {
    ASSERT_TRUE(
        ws.analysis.LoadFile(Write(dir, "sine.sav", OneFrame({Channel(0, Sine(700, 3, 40))})), false));
    const FilterCutoff high{2.5, kKiloHertz, "kHz"};
    const FilterCutoff low{500, kHertz, "Hz"};
    struct Case {
        FilterType type;
        const char* caption;
    };
    const Case cases[] = {
        {FilterType::LowPass, "Low [Freq low: 2.5kHz]"},
        {FilterType::HighPass, "High [Freq high: 500Hz]"},
        {FilterType::BandPass, "Band [Freq high: 2.5kHz, Freq low: 500Hz]"},
    };
    for (const Case& c : cases) {
        ws.analysis.ApplyFilter(c.type, 20.0f, 5.0f, high, low);
        EXPECT_EQ(ws.analysis.TimeView().FilterCaption(), c.caption);
        EXPECT_EQ(ws.analysis.FilteredChannels().size(), 1u);
    }
}

TEST_F(WaveformAnalysisTest, ResizeFollowsTheWindowAndKeepsTheView) {
    ASSERT_TRUE(
        ws.analysis.LoadFile(Write(dir, "sine.sav", OneFrame({Channel(0, Sine(700, 3, 40))})), false));
    ws.analysis.ComputeSpectrum(kHamming);
    ws.window.Resize(640, 480);
    ws.Send(WM_SIZE, SIZE_RESTORED, MakeLParam(640, 480));
    EXPECT_EQ(ws.analysis.Surface()->GetRect().Width(), 640);
    EXPECT_EQ(ws.analysis.GetCurrentView(), &ws.analysis.SpectrumView());
    EXPECT_EQ(ws.analysis.TimeView().ClientRect(), (gdi::Rect{0, 0, 640, 480}));
    EXPECT_EQ(ws.analysis.SpectrumView().ClientRect(), (gdi::Rect{0, 0, 640, 480}));
    // A window that is gone ignores the resize.
    ws.window.Destroy();
    ws.Send(WM_SIZE, SIZE_RESTORED, MakeLParam(300, 200));
    EXPECT_EQ(ws.analysis.Surface()->GetRect().Width(), 640);
}

} // namespace

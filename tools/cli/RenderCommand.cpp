#include "RenderCommand.h"

#include "ArgumentParsing.h"
#include "OutputTarget.h"
#include "PathText.h"
#include "PictureFile.h"
#include "WorkspaceSession.h"

#include "appcore/AnalysisSettings.h"
#include "dsp/ALG.h"
#include "dsp/DspSampling.h"
#include "dsp/FilterFactors.h"
#include "dsp/FrameMeasurement.h"
#include "dsp/MeasureResult.h"
#include "model/WDChannel.h"
#include "platform/Language.h"
#include "platform/PngWriter.h"
#include "platform/StringPrintf.h"
#include "platform/StringTable.h"
#include "units/UnitRegistry.h"
#include "workspace/TraceColours.h"
#include "workspace/TrendPlot.h"
#include "workspace/ViewPicture.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <ostream>
#include <unistd.h>
#include <vector>

namespace {

// The options, parsed and checked against each other.
struct RenderPlan {
    ViewChoice view = ViewChoice::Original;
    gdi::Size size = WorkspaceSession::kDefaultSize;
    int32_t channel = 0; // position from 1; 0 all
    int32_t window = kFftBlackman;
    bool filtered = false;
    FilterArgument filter;
    bool zoomed = false;
    ZoomArgument zoom;
    bool cursors = false;
    int32_t cursor1 = 0;
    int32_t cursor2 = 0;
    std::optional<int32_t> trend; // the parameter drawn against frame number instead of a view
};

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// A parameter by its code (0..26) or its name in English or the interface language, case ignored ("Freq",
// "pk2pk", "Rise time", "频率"). Where two parameters share a name (Area and Burst_PW are both "面积" in
// Chinese) the lower code is taken; the English names and the codes are unambiguous.
bool ParseParameter(const std::string& text, int32_t& code, std::string& reason) {
    for (int32_t c = 0; c < kMeasureParamCount; ++c) {
        if (text == std::to_string(c) || EqualIgnoringCase(text, MeasureParamName(c, kLangEnglish)) ||
            text == MeasureParamName(c)) {
            code = c;
            return true;
        }
    }
    reason = QuotedText(text) + " is not a measurement (use 0 to 26 or a name such as Freq or PK2PK)";
    return false;
}

// The views by the names --view takes.
constexpr std::pair<const char*, ViewChoice> kViews[] = {{"original", ViewChoice::Original},
                                                         {"spectrum", ViewChoice::Spectrum},
                                                         {"filter-contrast", ViewChoice::FilterContrast},
                                                         {"filter-single", ViewChoice::FilterSingle}};

bool ParseView(const std::string& text, ViewChoice& view) {
    for (const auto& [name, choice] : kViews) {
        if (text == name) {
            view = choice;
            return true;
        }
    }
    return false;
}

std::string ViewName(ViewChoice view) {
    for (const auto& [name, choice] : kViews) {
        if (choice == view) {
            return name;
        }
    }
    return {};
}

bool IsFilterView(ViewChoice view) {
    return view == ViewChoice::FilterContrast || view == ViewChoice::FilterSingle;
}

// Parses every option; the first that cannot be used is named in `error`.
bool MakePlan(const RenderOptions& options, RenderPlan& plan, std::string& error) {
    std::string reason;
    const auto fail = [&](const char* option, const std::string& why) {
        error = std::string(option) + ": " + why;
        return false;
    };
    if (!options.size.empty() && !ParseSize(options.size, plan.size, reason)) {
        return fail("--size", reason);
    }
    if (!ParseWindow(options.window, plan.window, reason)) {
        return fail("--window", reason);
    }
    plan.filtered = !options.filter.empty();
    if (plan.filtered && !ParseFilter(options.filter, plan.filter, reason)) {
        return fail("--filter", reason);
    }
    plan.zoomed = !options.zoom.empty();
    if (plan.zoomed && !ParseZoom(options.zoom, plan.zoom, reason)) {
        return fail("--zoom", reason);
    }
    plan.cursors = !options.cursors.empty();
    if (plan.cursors && !ParseCursors(options.cursors, plan.cursor1, plan.cursor2, reason)) {
        return fail("--cursors", reason);
    }
    if (!options.trend.empty()) {
        int32_t code = 0;
        if (!ParseParameter(options.trend, code, reason)) {
            return fail("--trend", reason);
        }
        // The trend is a picture of its own: nothing of a view applies to it.
        const std::pair<bool, const char*> views[] = {{!options.view.empty(), "--view"},
                                                      {plan.filtered, "--filter"},
                                                      {!options.window.empty(), "--window"},
                                                      {plan.zoomed, "--zoom"},
                                                      {plan.cursors, "--cursors"}};
        for (const auto& [given, option] : views) {
            if (given) {
                return fail("--trend", std::string(option) + " draws a view; a trend is drawn without one");
            }
        }
        plan.trend = code;
        plan.channel = options.common.channel;
        return true;
    }
    // Without --view the options say which view is meant: a filter shows its contrast view, a window the
    // spectrum.
    if (options.view.empty()) {
        plan.view = plan.filtered             ? ViewChoice::FilterContrast
                    : !options.window.empty() ? ViewChoice::Spectrum
                                              : ViewChoice::Original;
    } else if (!ParseView(options.view, plan.view)) {
        return fail("--view",
                    QuotedText(options.view) +
                        " is not a view (use original, spectrum, filter-contrast or filter-single)");
    }
    if (IsFilterView(plan.view) && !plan.filtered) {
        return fail("--view", "the filter views need --filter");
    }
    if (!IsFilterView(plan.view) && plan.filtered) {
        return fail("--filter", "a filter shows in the views filter-contrast and filter-single only");
    }
    if (plan.view != ViewChoice::Spectrum && !options.window.empty()) {
        return fail("--window", "a window applies to the spectrum view only");
    }
    // The replay mode shows the original view alone, in measure mode without cursors: the application
    // disables the analysis, view, zoom and mouse-mode commands for replay files.
    if (options.common.replay) {
        const std::pair<bool, std::string> refused[] = {
            {plan.filtered, "--filter"},
            {!options.window.empty(), "--window"},
            {plan.view != ViewChoice::Original, "--view " + ViewName(plan.view)},
            {plan.zoomed, "--zoom"},
            {plan.cursors, "--cursors"},
        };
        for (const auto& [given, option] : refused) {
            if (given) {
                error = ReplayRefusal(option);
                return false;
            }
        }
    }
    plan.channel = options.common.channel;
    return true;
}

double Hertz(const FrequencyValue& frequency) {
    return ConvertUnitCode(frequency.value, frequency.code, 8);
}

} // namespace

bool ApplyFilter(WorkspaceSession& session, const FilterArgument& filter, std::string& error) {
    WaveformAnalysis& analysis = session.Analysis();
    DspSampling sampling;
    analysis.GetSamplingForFilter(sampling);
    const auto period = static_cast<float>(sampling.samplePeriodUs);
    const auto perPoint = static_cast<int16_t>(sampling.samplesPerPoint);
    if (!(period > 0.0f)) {
        error = "the file gives no sample period, so a cut-off frequency has no place on its spectrum";
        return false;
    }
    const AnalysisSettings settings;
    float lowFactor = 0.0f;
    float highFactor = 0.0f;
    settings.GetFactors(filter.type, lowFactor, highFactor);
    const auto cutoffOf = [&](float factor) {
        FrequencyValue frequency;
        ALG::FactorToFrequency(period, perPoint, factor, frequency);
        FilterCutoff cutoff;
        cutoff.value = frequency.value;
        cutoff.code = frequency.code;
        cutoff.unit = TheUnitRegistry().TextOf(UnitFamily::frequency, frequency.code);
        return cutoff;
    };
    const auto factorOf = [&](const FilterCutoff& cutoff) {
        return ALG::FrequencyToFactor(period, perPoint,
                                      FrequencyValue{static_cast<float>(cutoff.value), cutoff.code});
    };
    const auto hertzOf = [&](float factor) {
        FrequencyValue frequency;
        ALG::FactorToFrequency(period, perPoint, factor, frequency);
        return Hertz(frequency);
    };
    FilterCutoff high = cutoffOf(highFactor);
    FilterCutoff low = cutoffOf(lowFactor);
    if (UsesHighCutoff(filter.type)) {
        high = filter.high;
        highFactor = factorOf(high);
    }
    if (UsesLowCutoff(filter.type)) {
        low = filter.low;
        lowFactor = factorOf(low);
    }
    const auto outOfRange = [&](const FilterCutoff& cutoff) {
        return LoadString(StringId::OutOfRange) +
               StringPrintf(": the cut-off %g%s is not below %s, the highest this file's sampling allows",
                            cutoff.value, cutoff.unit.c_str(),
                            HertzText(hertzOf(settings.maxFactor)).c_str());
    };
    switch (CheckFilterFactors(filter.type, highFactor, lowFactor, settings.minFactor, settings.maxFactor)) {
    case FilterFactorProblem::None:
        break;
    case FilterFactorProblem::HighOutOfRange:
        error = outOfRange(high);
        return false;
    case FilterFactorProblem::LowOutOfRange:
        error = outOfRange(low);
        return false;
    case FilterFactorProblem::BandTooNarrow:
        error = LoadString(StringId::OutOfRange) +
                StringPrintf(": the pass band %g%s to %g%s is narrower than %s, the least width this file's "
                             "sampling allows",
                             low.value, low.unit.c_str(), high.value, high.unit.c_str(),
                             HertzText(hertzOf(kMinimumBandFactors)).c_str());
        return false;
    }
    const FilterResult result = analysis.ApplyFilter(filter.type, highFactor, lowFactor, high, low);
    if (!result || analysis.FilteredChannels().empty()) {
        error = "the frame on screen gave no filtered channels";
        return false;
    }
    return true;
}

namespace {

std::string RectText(const gdi::Rect& rect) {
    return StringPrintf("(%d,%d)-(%d,%d)", rect.left, rect.top, rect.right, rect.bottom);
}

// Drags a zoom rectangle over the current view: the "Zoom in" command of the axis, then a press at the
// start, a move and a release at the end.
bool Zoom(WorkspaceSession& session, const ZoomArgument& zoom, std::ostream& err, std::string& error) {
    WaveView& view = *session.Analysis().GetCurrentView();
    view.SetZoomAxis(zoom.axis);
    const gdi::Rect plot = view.PlotRect();
    if (!plot.Contains(zoom.start)) {
        error = StringPrintf("the drag must start inside the plot %s", RectText(plot).c_str());
        return false;
    }
    // The view holds the mouse inside the plot while it drags.
    const gdi::Point end{std::clamp(zoom.end.x, plot.left, plot.right),
                         std::clamp(zoom.end.y, plot.top, plot.bottom)};
    const bool sameX = end.x == zoom.start.x;
    const bool sameY = end.y == zoom.start.y;
    if ((zoom.axis == ZoomAxis::X && sameX) || (zoom.axis == ZoomAxis::Y && sameY) ||
        (zoom.axis == ZoomAxis::XY && (sameX || sameY))) {
        error = "the drag encloses no area inside the plot " + RectText(plot);
        return false;
    }
    session.Send(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(zoom.start.x, zoom.start.y));
    session.Send(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(end.x, end.y));
    session.Send(WM_LBUTTONUP, 0, MakeLParam(end.x, end.y));
    // The view tells of a zoom past its limit on its status line; the picture shows it too.
    if (!view.StatusText().empty()) {
        err << "--zoom: " << view.StatusText() << "\n";
    }
    return true;
}

// Drags a cursor from the edge of its grab zone that the other cursor's zone does not cover.
void DragCursor(WorkspaceSession& session, const MeasureReferenceLine& cursor, bool first, int32_t toX) {
    const gdi::Rect zone = cursor.HitRect();
    const int32_t grabX = first ? zone.left : zone.right - 1;
    const int32_t y = (zone.top + zone.bottom) / 2;
    session.Send(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(grabX, y));
    session.Send(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(toX, y));
    session.Send(WM_LBUTTONUP, 0, MakeLParam(toX, y));
}

// The "Measure mode" command, then both cursors dragged to their columns. Cursors never cross, so the one
// moving away from the other goes first.
bool PlaceCursors(WorkspaceSession& session, int32_t x1, int32_t x2, std::string& error) {
    WaveView& view = *session.Analysis().GetCurrentView();
    view.SetMouseMode(MouseMode::Measure);
    const WaveSelect& cursors = view.Cursors();
    if (!view.CursorsVisible() || cursors.Reference() == nullptr) {
        error = "the cursors show only while a single channel of waveform samples is shown outside replay "
                "(choose one with --channel N)";
        return false;
    }
    const gdi::Rect bounds = cursors.Cursor1().Bounds();
    if (x1 < bounds.left || x2 >= bounds.right) {
        error = StringPrintf("the cursors move within the plot's columns %d to %d", bounds.left,
                             bounds.right - 1);
        return false;
    }
    if (x1 < cursors.Cursor1().StartPoint().x) {
        DragCursor(session, cursors.Cursor1(), true, x1);
        DragCursor(session, cursors.Cursor2(), false, x2);
    } else {
        DragCursor(session, cursors.Cursor2(), false, x2);
        DragCursor(session, cursors.Cursor1(), true, x1);
    }
    return true;
}

} // namespace

namespace {

// Writes the picture to the PNG file, or whole to standard output for "-"; the exit status.
int WritePicture(const gdi::Bitmap& picture, const std::string& target, std::ostream& out,
                 std::ostream& err) {
    if (!IsStandardOutput(target)) {
        std::string error;
        if (!WritePictureFile(picture, target, error)) {
            err << PrintablePath(target) << ": cannot write the picture: " << error << "\n";
            return 1;
        }
        return 0;
    }
    // Standard output gets the whole picture or nothing: it is encoded in memory first.
    std::vector<uint8_t> png;
    const gdi::PngResult encoded = gdi::EncodePng(picture, png);
    if (!encoded) {
        err << "-: cannot write the picture: " << encoded.error << "\n";
        return 1;
    }
    // A failure of standard output itself is said by the caller, as for every command.
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    out.flush();
    return 0;
}

// The trend of one measurement over every frame: the channels shown (the one --channel names, else all of
// the frame) measured in every frame as the measurement dialog measures the frame on screen, the first of
// them drawn, the frame on screen marked.
bool DrawTrend(WorkspaceSession& session, const RenderPlan& plan, int32_t frame, gdi::Bitmap& picture,
               std::string& error) {
    // Measurements are values in volts and seconds: a channel without samples or scales has none to give.
    if (!session.CheckSamples(plan.channel, error) || !session.SelectChannel(plan.channel, error)) {
        return false;
    }
    WaveformAnalysis& analysis = session.Analysis();
    FrameMeasureRequest request;
    request.channels = analysis.MeasuredChannelIndices();
    if (request.channels.empty()) {
        error = "the frame shows no channel to measure";
        return false;
    }
    const FrameMeasureTable table = MeasureFrames(analysis.Alg(), analysis.Document(), request);
    if (!table.IsComplete()) {
        error = "the measurement of every frame failed: " + table.failure;
        return false;
    }
    const int32_t code = *plan.trend;
    const std::optional<size_t> position = table.CodePosition(code);
    if (!position) {
        error = "--trend: " + MeasureParamName(code, kLangEnglish) +
                " is measured between two channels and needs exactly two shown; " +
                (plan.channel != 0 ? std::string("--channel shows one")
                                   : StringPrintf("the frame shows %zu", table.channels.size()));
        return false;
    }
    TrendSeries series;
    series.values = table.Series(0, *position);
    series.current = static_cast<size_t>(frame - 1);
    series.name = MeasureParamName(code);
    series.unit = table.units[*position];
    const int32_t index = table.channels.front();
    series.channel = analysis.MeasuredChannelNames().front();
    series.colour = ChannelTraceColour(index);
    picture = RenderTrendPicture(series, plan.size);
    return true;
}

} // namespace

CLI::App* AddRenderCommand(CLI::App& app, RenderOptions& options) {
    CLI::App* command =
        app.add_subcommand("render", "draw a waveform file's view as the application shows it, "
                                     "into a PNG file");
    command->add_option("FILE", options.path, "the waveform file")->required();
    command->add_option("-o,--output", options.output, "the PNG file to write; - for standard output")
        ->required();
    command->add_option("--view", options.view,
                        "original, spectrum, filter-contrast or filter-single (default: original, or what "
                        "--filter or --window imply)");
    AddFrameOption(*command, options.common, "the frame to show");
    AddChannelOption(*command, options.common, "the channel to show alone");
    command->add_option("--window", options.window,
                        "spectrum window: rectangle, hanning, hamming or blackman (default blackman)");
    command->add_option("--filter", options.filter,
                        "low:HZ, high:HZ or band:HZ:HZ; frequencies like 500, 2.5k, 10M, 1.5e3");
    command->add_option(
        "--zoom", options.zoom,
        "x|y|xy:X0,Y0,X1,Y1 - drag a zoom rectangle from (X0,Y0) to (X1,Y1), in window pixels, "
        "zooming the axis named");
    command->add_option("--cursors", options.cursors,
                        "X1,X2 - measure mode, then drag the two cursors to these pixel columns");
    command->add_option("--size", options.size, "the window's client size WxH (default 860x500)");
    command->add_option("--trend", options.trend,
                        "ID - draw one measurement (0..26 or its name, e.g. Freq) against frame number, over "
                        "every frame, for the channel --channel names (default: the first one shown); "
                        "--frame marks the current frame");
    AddReplayOption(*command, options.common);
    AddLanguageOption(*command, options.common);
    return command;
}

namespace {

// Checks the options and makes the plan; false (the status 2) with the message on `err`.
bool PlanRender(RenderOptions& options, RenderPlan& plan, std::ostream& err) {
    std::string error;
    if (!CheckCommonOptions(options.common, "render", err)) {
        return false;
    }
    if (!MakePlan(options, plan, error)) {
        err << "render: " << error << "\n";
        return false;
    }
    return true;
}

// Loads the file and draws the planned view into `picture`: 0, or 1 with the failure on `err`.
int DrawPlannedPicture(const RenderOptions& options, const RenderPlan& plan, gdi::Bitmap& picture,
                       std::ostream& err) {
    std::string error;
    WorkspaceSession session(plan.size);
    const auto fail = [&](const std::string& what) {
        err << PrintablePath(options.path) << ": " << what << "\n";
        return 1;
    };
    if (!session.Load(options.path, options.common.replay, error) ||
        !session.ShowFrame(options.common.frame, error)) {
        return fail(error);
    }
    if (plan.trend) {
        return DrawTrend(session, plan, options.common.frame, picture, error) ? 0 : fail(error);
    }
    // A screen image is drawn as the instrument drew it; anything computed from samples needs samples and
    // their scales: those of the channel shown, and of every channel of the frame for the spectra and the
    // filter, which the workspace computes for all of them.
    const bool samplesNeeded = plan.view != ViewChoice::Original || !session.ShowsScreenImages();
    const int32_t checked = plan.view == ViewChoice::Original ? plan.channel : 0;
    if (samplesNeeded && !session.CheckSamples(checked, error)) {
        if (plan.view == ViewChoice::Spectrum) {
            return fail(LoadString(StringId::DataErrorFftDisabled) + " (" + error + ")");
        }
        if (IsFilterView(plan.view)) {
            return fail("--filter " + PrintableText(options.filter) + ": " + error);
        }
        return fail(error);
    }
    WaveformAnalysis& analysis = session.Analysis();
    if (plan.view == ViewChoice::Spectrum && !session.ComputeSpectrum(plan.window, error)) {
        return fail(error);
    }
    if (IsFilterView(plan.view)) {
        if (!ApplyFilter(session, plan.filter, error)) {
            return fail("--filter " + PrintableText(options.filter) + ": " + error);
        }
        if (plan.view == ViewChoice::FilterSingle) {
            analysis.ShowFilterSingle();
        } else {
            analysis.ShowFilterContrast();
        }
    }
    if (!session.SelectChannel(plan.channel, error)) {
        return fail(error);
    }
    if (plan.zoomed && !Zoom(session, plan.zoom, err, error)) {
        return fail("--zoom " + PrintableText(options.zoom) + ": " + error);
    }
    if (plan.cursors && !PlaceCursors(session, plan.cursor1, plan.cursor2, error)) {
        return fail("--cursors " + PrintableText(options.cursors) + ": " + error);
    }
    // The picture the application saves or copies of the same view.
    picture = DrawViewPicture(analysis, plan.size);
    return 0;
}

} // namespace

int RenderPicture(RenderOptions& options, gdi::Bitmap& picture, std::ostream& err) {
    RenderPlan plan;
    if (!PlanRender(options, plan, err)) {
        return 2;
    }
    return DrawPlannedPicture(options, plan, picture, err);
}

int RunRender(RenderOptions& options, std::ostream& out, std::ostream& err) {
    RenderPlan plan;
    std::string error;
    if (!PlanRender(options, plan, err)) {
        return 2;
    }
    const bool toStandardOutput = IsStandardOutput(options.output);
    if (toStandardOutput && ::isatty(STDOUT_FILENO) == 1) {
        err << "render: -o -: standard output is a terminal; send the picture to a file or a pipe\n";
        return 2;
    }
    const std::string output = PrintablePath(options.output);
    if (!toStandardOutput && FolderMissing(options.output, error)) {
        err << output << ": cannot write the picture: " << error << "\n";
        return 1;
    }
    gdi::Bitmap picture;
    const int status = DrawPlannedPicture(options, plan, picture, err);
    return status != 0 ? status : WritePicture(picture, options.output, out, err);
}

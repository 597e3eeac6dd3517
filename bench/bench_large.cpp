// Long records in the time-domain view: a redraw with four channels of 10 M samples and with one of 100 M,
// zoom steps and a cursor drag on the 100 M record, a long acquisition's replay envelope, and binding a
// trace. Each drawing is measured beside the drawing of every sample from a float copy of the values (the
// path before traces were drawn from their codes through the code summary), in the same program and on the
// same picture. Goals: the 4 x 10 M redraw within a frame (16.7 ms), the 100 M redraw within 33 ms.
//
// The view-level rows load generated SAV files into the workspace in a headless 860 x 500 window and time
// what the window does for a change: erase, Redraw, present.

#include "model/WDChannel.h"
#include "platform/HeadlessWindow.h"
#include "platform/UserMessages.h"
#include "platform/messages.h"
#include "render/GridRender.h"
#include "render/RenderChannel.h"
#include "render/WndDrawMemoryDC.h"
#include "support/ScratchDir.h"
#include "wavegen/SavWriter.h"
#include "wavegen/Signals.h"
#include "workspace/WaveView.h"
#include "workspace/WaveformAnalysis.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kWidth = 860;
constexpr int32_t kHeight = 500;
constexpr gdi::Rect kPlot{60, 20, 820, 420};
constexpr uint32_t k10M = 10000000;
constexpr uint32_t k100M = 100000000;

std::vector<int16_t> Codes(wavegen::Shape shape, uint32_t count, double periods, double amplitude,
                           double offset, uint32_t seed = 1) {
    wavegen::SignalSpec spec;
    spec.shape = shape;
    spec.count = count;
    spec.periods = periods;
    spec.amplitude = amplitude;
    spec.offset = offset;
    spec.seed = seed;
    return wavegen::Generate(spec);
}

// The records, generated once for the whole program: four channels of 10 M samples (sine, square, pulse
// train, noise) and one of 100 M (a noisy sine: a sine of 200 periods plus noise).
struct Records {
    static const Records& Get() {
        static const Records records;
        return records;
    }
    std::vector<std::vector<int16_t>> four;
    std::vector<int16_t> long100M;
    // A replay record of 500,000 columns as an instrument's envelope holds them: lower halves below a sine,
    // upper halves above it, spread by noise.
    std::vector<int16_t> envelope1M;

private:
    Records() {
        four.push_back(Codes(wavegen::Shape::Sine, k10M, 50.0, 80.0, 150.0));
        four.push_back(Codes(wavegen::Shape::Square, k10M, 70.0, 40.0, 120.0));
        four.push_back(Codes(wavegen::Shape::Pulse, k10M, 110.0, 50.0, 60.0));
        four.push_back(Codes(wavegen::Shape::Noise, k10M, 1.0, 20.0, 100.0));
        long100M = Codes(wavegen::Shape::Sine, k100M, 200.0, 70.0, 128.0);
        const std::vector<int16_t> noise = Codes(wavegen::Shape::Noise, k100M, 1.0, 12.0, 0.0, 7);
        for (size_t i = 0; i < long100M.size(); ++i) {
            long100M[i] = int16_t(long100M[i] + noise[i]);
        }
        const size_t half = 500000;
        const std::vector<int16_t> centre = Codes(wavegen::Shape::Sine, half, 30.0, 60.0, 128.0);
        envelope1M.resize(2 * half);
        for (size_t i = 0; i < half; ++i) {
            const int spread = std::abs(noise[i]) + 1;
            envelope1M[i] = int16_t(centre[i] - spread);
            envelope1M[half + i] = int16_t(centre[i] + spread);
        }
    }
};

// A view's drawing state without the workspace: the window surface, its graticule and one trace per record.
// Optionally every trace's values as floats, for the drawing of every sample.
class Picture {
public:
    Picture(const std::vector<const std::vector<int16_t>*>& records, int32_t mode, bool keepValues) {
        tb::dso::GridArgs args;
        args.context = m_surface.GetContext();
        args.rect = kPlot;
        args.rows = 8;
        args.columns = 14;
        args.rowSubdivisions = 5;
        args.columnSubdivisions = 5;
        args.style = 7;
        m_grid.Configure(args);
        for (size_t i = 0; i < records.size(); ++i) {
            WDChannelSetting setting;
            setting.index = int32_t(i);
            setting.samplePeriod = 1.0e3;
            setting.voltsPerCode = 40.0;
            setting.zeroCode = 128;
            setting.vPointsPerDiv = 25;
            setting.hPointsPerDiv = 50;
            auto channel = std::make_unique<WDChannel>();
            channel->SetSetting(setting, WDSampleStorage::Borrow);
            channel->SetSamples(records[i]->data(), int64_t(records[i]->size()));
            RenderChannel trace;
            trace.Bind(channel.get(), mode, 1.0f, 0);
            trace.SetTraceStyle(2, 0, 255, int32_t(60 * i));
            trace.AttachPlot(8, 14, kPlot, &m_surface);
            if (keepValues) {
                const TraceValues values = trace.Values();
                std::vector<float> copy(size_t(values.Size()));
                for (int64_t k = 0; k < values.Size(); ++k) {
                    copy[size_t(k)] = values.ValueAt(k);
                }
                m_values.push_back(std::move(copy));
            }
            m_channels.push_back(std::move(channel));
            m_traces.push_back(trace);
        }
    }

    // Erase, graticule, every trace drawn from its codes.
    void Draw() {
        m_surface.Erase(m_surface.GetRect(), false);
        m_grid.Draw(m_surface.GetContext());
        for (RenderChannel& trace : m_traces) {
            trace.Draw();
        }
    }

    // Erase, graticule, every trace drawn from its float values: DrawSeries over the window's values (which
    // maps every sample), or DrawEnvelope over the whole replay array.
    void DrawEveryValue() {
        m_surface.Erase(m_surface.GetRect(), false);
        m_grid.Draw(m_surface.GetContext());
        for (size_t i = 0; i < m_traces.size(); ++i) {
            RenderChannel& trace = m_traces[i];
            const std::vector<float>& values = m_values[i];
            if (trace.Mode() == RenderChannel::kModeReplay) {
                trace.Renderer().DrawEnvelope(values.data(), int32_t(values.size()), trace.Style(),
                                              trace.TraceColour());
                continue;
            }
            const int64_t begin = std::max<int64_t>(trace.IndexWindow().begin, 0);
            const int64_t end = std::min<int64_t>(trace.IndexWindow().end, int64_t(values.size()));
            if (end > begin) {
                trace.Renderer().DrawSeries(values.data() + begin, int32_t(end - begin), trace.Style(),
                                            trace.TraceColour(), uint32_t(begin - trace.IndexWindow().begin));
            }
        }
    }

    bool SamePicture() {
        Draw();
        const gdi::Bitmap drawn = *m_surface.GetContext()->GetBitmap();
        DrawEveryValue();
        const gdi::Bitmap& plain = *m_surface.GetContext()->GetBitmap();
        for (int32_t y = 0; y < kHeight; ++y) {
            for (int32_t x = 0; x < kWidth; ++x) {
                if (drawn.GetPixel(x, y) != plain.GetPixel(x, y)) {
                    return false;
                }
            }
        }
        return true;
    }

    std::vector<RenderChannel>& Traces() { return m_traces; }
    int64_t Samples() const {
        int64_t samples = 0;
        for (const RenderChannel& trace : m_traces) {
            samples += trace.SampleCount();
        }
        return samples;
    }
    double SummaryMegabytes() const {
        double bytes = 0.0;
        for (const RenderChannel& trace : m_traces) {
            bytes += trace.Summary() != nullptr ? double(trace.Summary()->MemoryBytes()) : 0.0;
        }
        return bytes / 1.0e6;
    }

private:
    HeadlessWindow m_window{kWidth, kHeight};
    WndDrawMemoryDC m_surface{&m_window, gdi::Size{kWidth, kHeight}, gdi::Point{0, 0}};
    tb::dso::GridRender m_grid;
    std::vector<std::unique_ptr<WDChannel>> m_channels;
    std::vector<RenderChannel> m_traces;
    std::vector<std::vector<float>> m_values;
};

std::vector<const std::vector<int16_t>*> FourRecords() {
    std::vector<const std::vector<int16_t>*> records;
    for (const std::vector<int16_t>& record : Records::Get().four) {
        records.push_back(&record);
    }
    return records;
}

enum Path { kFromCodes, kEveryValue };

const char* PathLabel(int64_t path) {
    return path == kFromCodes ? "from the codes (summary)" : "reference: every sample from floats";
}

void Counters(benchmark::State& state, const Picture& picture) {
    state.counters["samples"] = double(picture.Samples());
    state.counters["summary_MB"] = picture.SummaryMegabytes();
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// ---------------------------------------------------------------------------------------------------------
// Whole-picture redraws: erase, graticule, traces.

// Redraws a picture of the records from their codes, or (after checking that both give the same pixels) from
// every sample.
void Redraw(benchmark::State& state, const std::vector<const std::vector<int16_t>*>& records) {
    const bool every = state.range(0) == kEveryValue;
    Picture picture(records, RenderChannel::kModeTime, every);
    if (every && !picture.SamePicture()) {
        state.SkipWithError("the pictures differ");
        return;
    }
    for (auto _ : state) {
        every ? picture.DrawEveryValue() : picture.Draw();
        benchmark::ClobberMemory();
    }
    state.SetLabel(PathLabel(state.range(0)));
    Counters(state, picture);
}

void BM_Redraw4x10M(benchmark::State& state) {
    Redraw(state, FourRecords());
}
BENCHMARK(BM_Redraw4x10M)->ArgName("path")->Arg(kFromCodes)->Arg(kEveryValue)->Unit(benchmark::kMillisecond);

void BM_Redraw100M(benchmark::State& state) {
    Redraw(state, {&Records::Get().long100M});
}
BENCHMARK(BM_Redraw100M)->ArgName("path")->Arg(kFromCodes)->Arg(kEveryValue)->Unit(benchmark::kMillisecond);

// Zoom steps on the 100 M record: each iteration zooms into the next of a series of windows (from half the
// record down to 2000 samples, at different places) or returns home, and redraws the picture.
void BM_Zoom100M(benchmark::State& state) {
    const bool every = state.range(0) == kEveryValue;
    Picture picture({&Records::Get().long100M}, RenderChannel::kModeTime, every);
    RenderChannel& trace = picture.Traces().front();
    const ValueRange y = trace.YWindow();
    struct Window {
        double begin;
        double end;
    } windows[] = {{0.25, 0.75}, {0.4, 0.45}, {0.6001, 0.6011}, {0.91, 0.91002}, {0.0, 1.0}};
    size_t next = 0;
    int64_t refused = 0;
    for (auto _ : state) {
        const Window& w = windows[next];
        next = (next + 1) % (sizeof(windows) / sizeof(windows[0]));
        ValueProbe a;
        ValueProbe b;
        a.index = int32_t(w.begin * k100M);
        b.index = int32_t(w.end * k100M);
        a.x = trace.IndexToX(a.index);
        b.x = trace.IndexToX(b.index);
        a.y = y.min;
        b.y = y.max;
        if (w.begin == 0.0) {
            trace.RestoreHome();
        } else if (!trace.ZoomAndLayout(a, b)) {
            ++refused;
        }
        every ? picture.DrawEveryValue() : picture.Draw();
        benchmark::ClobberMemory();
    }
    if (refused > 0) {
        state.SkipWithError("a zoom was refused");
        return;
    }
    state.SetLabel(PathLabel(state.range(0)));
    Counters(state, picture);
}
BENCHMARK(BM_Zoom100M)->ArgName("path")->Arg(kFromCodes)->Arg(kEveryValue)->Unit(benchmark::kMillisecond);

// 1 M values drawn as a replay frame: 500,000 envelope columns on the 760-pixel plot. Either a long
// acquisition opened as replay data (noise samples read as lower and upper halves) or an envelope as an
// instrument records it (lower and upper halves either side of a sine).
void BM_ReplayEnvelope1M(benchmark::State& state) {
    const bool every = state.range(0) == kEveryValue;
    const bool acquisition = state.range(1) == 0;
    const std::vector<int16_t>& codes = Records::Get().four[3];
    const std::vector<int16_t> record = acquisition
                                            ? std::vector<int16_t>(codes.begin(), codes.begin() + 1000000)
                                            : Records::Get().envelope1M;
    Picture picture({&record}, RenderChannel::kModeReplay, every);
    if (every && !picture.SamePicture()) {
        state.SkipWithError("the pictures differ");
        return;
    }
    for (auto _ : state) {
        every ? picture.DrawEveryValue() : picture.Draw();
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::string(acquisition ? "acquisition, " : "envelope, ") + PathLabel(state.range(0)));
    Counters(state, picture);
}
BENCHMARK(BM_ReplayEnvelope1M)
    ->ArgNames({"path", "envelope"})
    ->Args({kFromCodes, 0})
    ->Args({kEveryValue, 0})
    ->Args({kFromCodes, 1})
    ->Args({kEveryValue, 1})
    ->Unit(benchmark::kMillisecond);

// Binding and attaching a trace of 100 M samples (the summary and the initial window), beside the float copy
// of every sample that binding used to make: the first binding of a channel builds its summary, a view that
// binds the same channel again (a rebuild, a switch back from the spectrum) finds it kept with the channel.
enum BindWork { kFirstBind, kFloatCopy, kRebind };

void BM_Bind100M(benchmark::State& state) {
    const std::vector<int16_t>& codes = Records::Get().long100M;
    WDChannelSetting setting;
    setting.voltsPerCode = 40.0;
    setting.zeroCode = 128;
    setting.vPointsPerDiv = 25;
    const auto makeChannel = [&] {
        auto channel = std::make_unique<WDChannel>();
        channel->SetSetting(setting, WDSampleStorage::Borrow);
        channel->SetSamples(codes.data(), int64_t(codes.size()));
        return channel;
    };
    const auto work = static_cast<BindWork>(state.range(0));
    std::unique_ptr<WDChannel> channel = makeChannel();
    if (work == kRebind) {
        benchmark::DoNotOptimize(channel->Summary());
    }
    for (auto _ : state) {
        if (work == kFloatCopy) {
            std::vector<float> values(codes.size());
            for (size_t i = 0; i < codes.size(); ++i) {
                values[i] = static_cast<float>(double(int32_t(codes[i]) - 128) * 40.0);
            }
            benchmark::DoNotOptimize(values.data());
        } else {
            if (work == kFirstBind) {
                state.PauseTiming();
                channel = makeChannel();
                state.ResumeTiming();
            }
            RenderChannel trace;
            trace.Bind(channel.get(), RenderChannel::kModeTime, 1.0f, 0);
            trace.AttachPlot(8, 14, kPlot, nullptr);
            benchmark::DoNotOptimize(trace.Summary());
        }
        benchmark::ClobberMemory();
    }
    static const char* const kLabels[] = {"Bind + AttachPlot, summary built",
                                          "reference: float copy of every sample",
                                          "Bind + AttachPlot again, summary kept"};
    state.SetLabel(kLabels[work]);
    state.counters["samples"] = double(codes.size());
}
BENCHMARK(BM_Bind100M)
    ->ArgName("work")
    ->Arg(kFirstBind)
    ->Arg(kFloatCopy)
    ->Arg(kRebind)
    ->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------------------------------------
// The workspace: the same records in SAV files, loaded into the time-domain view.

using benchsupport::ScratchDir;

bool WriteSav(const std::string& path, const std::vector<const std::vector<int16_t>*>& records) {
    wavegen::SavDescription description;
    wavegen::SavFrame frame;
    for (size_t i = 0; i < records.size(); ++i) {
        wavegen::SavChannel channel;
        channel.index = uint8_t(i);
        channel.timePerDiv = 1000000000;
        channel.samplePeriod = 14ull * 1000000000 / records[i]->size();
        channel.voltsPerDiv = 1000000;
        channel.codes = *records[i];
        frame.channels.push_back(std::move(channel));
    }
    description.frames.push_back(std::move(frame));
    std::string error;
    return wavegen::WriteSavFile(description, path, error);
}

class Files {
public:
    static const Files& Get() {
        static const Files files;
        return files;
    }
    bool Ready() const { return m_ready; }
    const std::string& Four() const { return m_four; }
    const std::string& Long() const { return m_long; }

private:
    Files() : m_four(m_dir.File("four-by-10M.sav")), m_long(m_dir.File("one-by-100M.sav")) {
        m_ready =
            m_dir.Valid() && WriteSav(m_four, FourRecords()) && WriteSav(m_long, {&Records::Get().long100M});
    }

    ScratchDir m_dir;
    std::string m_four;
    std::string m_long;
    bool m_ready = false;
};

struct Workspace {
    Workspace() {
        analysis.Attach(&window, window.GetClientRect());
        analysis.WindowProc(WM_SIZE, SIZE_RESTORED, MakeLParam(kWidth, kHeight));
    }
    LRESULT Mouse(uint32_t message, uint32_t keys, int32_t x, int32_t y) {
        return analysis.WindowProc(message, keys, MakeLParam(x, y));
    }

    RecordingUserMessages messages;
    HeadlessWindow window{kWidth, kHeight};
    WaveformAnalysis analysis{messages};
};

int64_t DisplayedSamples(const WaveView& view) {
    int64_t samples = 0;
    for (const RenderChannel* trace : view.DisplayedTraces()) {
        samples += trace->SampleCount();
    }
    return samples;
}

// What the view does for every change: erase the client area, draw, present.
void BM_ViewRedraw(benchmark::State& state) {
    if (!Files::Get().Ready()) {
        state.SkipWithError("cannot write the test files");
        return;
    }
    const bool four = state.range(0) == 0;
    Workspace workspace;
    if (!workspace.analysis.LoadFile(four ? Files::Get().Four() : Files::Get().Long(), false)) {
        state.SkipWithError("the file did not load");
        return;
    }
    WaveView& view = workspace.analysis.TimeView();
    WndDrawMemoryDC& surface = *workspace.analysis.Surface();
    for (auto _ : state) {
        surface.Erase(view.ClientRect(), false);
        view.Redraw();
        view.PaintTo(nullptr);
        benchmark::ClobberMemory();
    }
    state.SetLabel(four ? "4 x 10 M, erase + Redraw + present" : "1 x 100 M, erase + Redraw + present");
    state.counters["traces"] = double(view.DisplayedTraces().size());
    state.counters["samples"] = double(DisplayedSamples(view));
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ViewRedraw)->ArgName("one_by_100M")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A cursor drag on the 100 M record in measure mode: one WM_MOUSEMOVE with the button held per iteration,
// alternating between two columns left of cursor 2; every move redraws the picture.
void BM_CursorDrag100M(benchmark::State& state) {
    if (!Files::Get().Ready()) {
        state.SkipWithError("cannot write the test files");
        return;
    }
    Workspace workspace;
    if (!workspace.analysis.LoadFile(Files::Get().Long(), false)) {
        state.SkipWithError("the file did not load");
        return;
    }
    WaveView* view = workspace.analysis.GetCurrentView();
    view->SetMouseMode(MouseMode::Measure);
    const WaveSelect& cursors = view->Cursors();
    if (!view->CursorsVisible()) {
        state.SkipWithError("the cursors are hidden");
        return;
    }
    const gdi::Rect plot = view->PlotRect();
    const int32_t y = (plot.top + plot.bottom) / 2;
    const int32_t grabX = cursors.Cursor1().StartPoint().x;
    workspace.Mouse(WM_LBUTTONDOWN, MK_LBUTTON, grabX, y);
    if (!cursors.Cursor1().IsDragging()) {
        state.SkipWithError("the button press did not grab cursor 1");
        return;
    }
    const int32_t columns[2] = {grabX - 30, grabX - 10};
    size_t next = 0;
    for (auto _ : state) {
        workspace.Mouse(WM_MOUSEMOVE, MK_LBUTTON, columns[next], y);
        next ^= 1u;
        benchmark::ClobberMemory();
    }
    workspace.Mouse(WM_LBUTTONUP, 0, columns[next ^ 1u], y);
    state.SetLabel("1 x 100 M, cursor 1 dragged");
    state.counters["samples"] = double(DisplayedSamples(*view));
    state.counters["moves/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CursorDrag100M)->Unit(benchmark::kMillisecond);

} // namespace

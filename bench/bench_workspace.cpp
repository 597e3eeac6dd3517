// The analysis workspace as the window drives it: a full redraw of the time-domain view, one cursor-drag
// step, and opening a long recording up to its first picture beside a bare read of the same file.
//
// Every file is written by our generator into a scratch directory; the workspace is attached to a headless
// 860 x 500 window and sized with WM_SIZE, as the client view does on its first resize.

#include "loader/FileLoader.h"
#include "platform/HeadlessWindow.h"
#include "platform/UserMessages.h"
#include "platform/messages.h"
#include "render/WndDrawMemoryDC.h"
#include "support/ScratchDir.h"
#include "wavegen/SavWriter.h"
#include "wavegen/Signals.h"
#include "workspace/WaveView.h"
#include "workspace/WaveformAnalysis.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kWidth = 860;
constexpr int32_t kHeight = 500;

using benchsupport::ScratchDir;

// One channel record of `count` codes across 14 divisions of 1 ms.
wavegen::SavChannel Channel(uint8_t index, wavegen::Shape shape, uint32_t count, double periods,
                            double amplitude, double offset) {
    wavegen::SignalSpec spec;
    spec.shape = shape;
    spec.count = count;
    spec.periods = periods;
    spec.amplitude = amplitude;
    spec.offset = offset;
    spec.seed = index + 1u;
    wavegen::SavChannel channel;
    channel.index = index;
    channel.timePerDiv = 1000000000;                   // 1 ms per division, in picoseconds
    channel.samplePeriod = 14ull * 1000000000 / count; // the record spans the 14 divisions
    channel.voltsPerDiv = 1000000;                     // 1 V per division, in microvolts
    channel.codes = wavegen::Generate(spec);
    return channel;
}

// Writes a one-frame SAV file with the channels; false when it cannot be written.
bool WriteSav(const std::string& path, std::vector<wavegen::SavChannel> channels) {
    wavegen::SavDescription description;
    wavegen::SavFrame frame;
    frame.channels = std::move(channels);
    description.frames.push_back(std::move(frame));
    std::string error;
    return wavegen::WriteSavFile(description, path, error);
}

// Four channels of 7000 codes: sine, square, pulse train and noise.
bool WriteFourChannels(const std::string& path) {
    return WriteSav(path, {Channel(0, wavegen::Shape::Sine, 7000, 5.0, 80.0, 150.0),
                           Channel(1, wavegen::Shape::Square, 7000, 7.0, 40.0, 120.0),
                           Channel(2, wavegen::Shape::Pulse, 7000, 11.0, 50.0, 60.0),
                           Channel(3, wavegen::Shape::Noise, 7000, 1.0, 20.0, 100.0)});
}

// Two channels of 1,000,000 codes: a sine and noise.
bool WriteTwoLongChannels(const std::string& path) {
    return WriteSav(path, {Channel(0, wavegen::Shape::Sine, 1000000, 20.0, 80.0, 128.0),
                           Channel(1, wavegen::Shape::Noise, 1000000, 1.0, 30.0, 100.0)});
}

// The workspace in its window: attached on the first resize, then sized through its message handler.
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

// The test files, written once for the whole program.
class Files {
public:
    static const Files& Get() {
        static const Files files;
        return files;
    }

    bool Ready() const { return m_ready; }
    const std::string& FourChannels() const { return m_fourChannels; }
    const std::string& TwoLongChannels() const { return m_twoLongChannels; }

private:
    Files() : m_fourChannels(m_dir.File("four-by-7000.sav")), m_twoLongChannels(m_dir.File("two-by-1M.sav")) {
        m_ready =
            m_dir.Valid() && WriteFourChannels(m_fourChannels) && WriteTwoLongChannels(m_twoLongChannels);
    }

    ScratchDir m_dir;
    std::string m_fourChannels;
    std::string m_twoLongChannels;
    bool m_ready = false;
};

int64_t DisplayedSamples(const WaveView& view) {
    int64_t samples = 0;
    for (const RenderChannel* trace : view.DisplayedTraces()) {
        samples += trace->SampleCount();
    }
    return samples;
}

// ---------------------------------------------------------------------------------------------------------
// Full redraw of the time-domain view: four channels of 7000 samples.

enum RedrawPart { kWholePicture, kDrawOnly, kPresentOnly, kPaintMessage, kRefresh };

const char* RedrawLabel(int64_t part) {
    switch (part) {
    case kWholePicture:
        return "erase + Redraw + present";
    case kDrawOnly:
        return "Redraw only";
    case kPresentOnly:
        return "present only";
    case kPaintMessage:
        return "OnPaint into the window DC";
    default:
        return "Refresh(-1): reselect, common y range, cursors, picture";
    }
}

void BM_Redraw4x7000(benchmark::State& state) {
    if (!Files::Get().Ready()) {
        state.SkipWithError("cannot write the test files");
        return;
    }
    Workspace workspace;
    if (!workspace.analysis.LoadFile(Files::Get().FourChannels(), false)) {
        state.SkipWithError("the 4-channel file did not load");
        return;
    }
    WaveView& view = workspace.analysis.TimeView();
    WndDrawMemoryDC& surface = *workspace.analysis.Surface();
    const auto part = state.range(0);
    for (auto _ : state) {
        switch (part) {
        case kWholePicture:
            // What the view does for every change: erase the client area, draw, present in one copy.
            surface.Erase(view.ClientRect(), false);
            view.Redraw();
            view.PaintTo(nullptr);
            break;
        case kDrawOnly:
            view.Redraw();
            break;
        case kPresentOnly:
            view.PaintTo(nullptr);
            break;
        case kPaintMessage: {
            const WindowDC dc(&workspace.window);
            workspace.analysis.OnPaint(dc.Get());
            break;
        }
        default:
            view.Refresh(ChannelChoice::All(), true);
            break;
        }
        benchmark::ClobberMemory();
    }
    state.SetLabel(RedrawLabel(part));
    state.counters["traces"] = double(view.DisplayedTraces().size());
    state.counters["samples"] = double(DisplayedSamples(view));
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Redraw4x7000)
    ->ArgName("part")
    ->Arg(kWholePicture)
    ->Arg(kDrawOnly)
    ->Arg(kPresentOnly)
    ->Arg(kPaintMessage)
    ->Arg(kRefresh)
    ->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------------------------------------
// Cursor drag in measure mode: cursor 1 grabbed, then one WM_MOUSEMOVE with the button held per iteration,
// alternating between two columns left of cursor 2.
//
// The cursors are live only while exactly one trace is displayed, so the drag selects channel 1 alone; the
// second case keeps all four traces, where the cursors are hidden and a move only redraws the picture.

void BM_CursorDrag(benchmark::State& state) {
    if (!Files::Get().Ready()) {
        state.SkipWithError("cannot write the test files");
        return;
    }
    const bool oneChannel = state.range(0) == 0;
    Workspace workspace;
    if (!workspace.analysis.LoadFile(Files::Get().FourChannels(), false)) {
        state.SkipWithError("the 4-channel file did not load");
        return;
    }
    if (oneChannel) {
        workspace.analysis.SelectChannel(ChannelChoice::One(0));
    }
    WaveView* view = workspace.analysis.GetCurrentView();
    view->SetMouseMode(MouseMode::Measure);
    const WaveSelect& cursors = view->Cursors();
    const gdi::Rect plot = view->PlotRect();
    const int32_t y = (plot.top + plot.bottom) / 2;
    const int32_t grabX = cursors.Cursor1().StartPoint().x;
    const int32_t secondX = cursors.Cursor2().StartPoint().x;
    if (oneChannel && !view->CursorsVisible()) {
        state.SkipWithError("the cursors are hidden with one channel displayed");
        return;
    }
    workspace.Mouse(WM_LBUTTONDOWN, MK_LBUTTON, grabX, y);
    if (oneChannel && !cursors.Cursor1().IsDragging()) {
        state.SkipWithError("the button press did not grab cursor 1");
        return;
    }
    // Two columns left of cursor 2 (cursor 1 may not cross it), 20 pixels apart.
    const int32_t columns[2] = {grabX - 30, grabX - 10};
    size_t next = 0;
    for (auto _ : state) {
        workspace.Mouse(WM_MOUSEMOVE, MK_LBUTTON, columns[next], y);
        next ^= 1u;
        benchmark::ClobberMemory();
    }
    const int32_t endX = cursors.Cursor1().StartPoint().x;
    workspace.Mouse(WM_LBUTTONUP, 0, columns[next ^ 1u], y);
    if (oneChannel && endX == grabX) {
        state.SkipWithError("cursor 1 did not follow the mouse");
        return;
    }
    state.SetLabel(oneChannel ? "channel 1 alone, cursor 1 dragged" : "4 channels, cursors hidden");
    state.counters["traces"] = double(view->DisplayedTraces().size());
    state.counters["cursor1_x"] = double(grabX);
    state.counters["cursor2_x"] = double(secondX);
    state.counters["moves/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CursorDrag)->ArgName("all_channels")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------------------------------------
// Opening two channels of 1,000,000 samples, beside reading the same file's bytes.

const char* StorageLabel(bool replay) {
    return replay ? "replay (borrow storage)" : "analysis (copy storage)";
}

int64_t FileBytes(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? 0 : int64_t(size);
}

// LoadFile into a workspace already in its window: parse, build the document and the views, and present
// the first picture (LoadFile presents it). Each iteration opens into a fresh workspace; making it and
// dropping the previous one are not timed.
void BM_Open2x1M(benchmark::State& state) {
    if (!Files::Get().Ready()) {
        state.SkipWithError("cannot write the test files");
        return;
    }
    const std::string& path = Files::Get().TwoLongChannels();
    const bool replay = state.range(0) != 0;
    std::unique_ptr<Workspace> workspace;
    for (auto _ : state) {
        state.PauseTiming();
        workspace.reset();
        workspace = std::make_unique<Workspace>();
        state.ResumeTiming();
        if (!workspace->analysis.LoadFile(path, replay)) {
            state.SkipWithError("the 1M-sample file did not load");
            break;
        }
        benchmark::ClobberMemory();
    }
    state.SetLabel(StorageLabel(replay));
    if (workspace) {
        state.counters["samples"] = double(DisplayedSamples(workspace->analysis.TimeView()));
    }
    state.SetBytesProcessed(state.iterations() * FileBytes(path));
}
BENCHMARK(BM_Open2x1M)->ArgName("replay")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The file loader alone (open, read, validate, build the document), without the views: how much of the
// open is the parse.
void BM_Parse2x1M(benchmark::State& state) {
    if (!Files::Get().Ready()) {
        state.SkipWithError("cannot write the test files");
        return;
    }
    const std::string& path = Files::Get().TwoLongChannels();
    const bool replay = state.range(0) != 0;
    RecordingUserMessages messages;
    for (auto _ : state) {
        LoadedWaveform loaded;
        if (!LoadFile(loaded, path, replay, messages)) {
            state.SkipWithError("the 1M-sample file did not load");
            break;
        }
        benchmark::DoNotOptimize(loaded.document.frames.data());
        // Freeing the document and the parser is not part of the parse.
        state.PauseTiming();
        loaded = LoadedWaveform();
        state.ResumeTiming();
    }
    state.SetLabel(StorageLabel(replay));
    state.SetBytesProcessed(state.iterations() * FileBytes(path));
}
BENCHMARK(BM_Parse2x1M)->ArgName("replay")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The bare read the open is compared with: the same file's bytes into a buffer of its size.
void BM_ReadBytes2x1M(benchmark::State& state) {
    if (!Files::Get().Ready()) {
        state.SkipWithError("cannot write the test files");
        return;
    }
    const std::string& path = Files::Get().TwoLongChannels();
    const int64_t size = FileBytes(path);
    for (auto _ : state) {
        std::vector<char> bytes(static_cast<size_t>(size));
        std::ifstream file(path, std::ios::binary);
        file.read(bytes.data(), std::streamsize(size));
        if (file.gcount() != std::streamsize(size)) {
            state.SkipWithError("short read");
            break;
        }
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetLabel("std::ifstream into a new buffer");
    state.counters["file_bytes"] = double(size);
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_ReadBytes2x1M)->Unit(benchmark::kMillisecond);

} // namespace

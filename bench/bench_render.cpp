// One full picture of the time-domain view: erase, graticule and traces into an 860 x 500 window surface.

#include "model/WDChannel.h"
#include "platform/HeadlessWindow.h"
#include "render/GridRender.h"
#include "render/RenderChannel.h"
#include "render/WndDrawMemoryDC.h"
#include "wavegen/Signals.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// The same rectangle goes to the graticule and to every trace's AttachPlot, so the grid and the
// traces share one plot area.
constexpr gdi::Rect kPlot{60, 20, 820, 420};

std::vector<int16_t> Codes(wavegen::Shape shape, uint32_t count, double periods, double amplitude,
                           double offset) {
    wavegen::SignalSpec spec;
    spec.shape = shape;
    spec.count = count;
    spec.periods = periods;
    spec.amplitude = amplitude;
    spec.offset = offset;
    return wavegen::Generate(spec);
}

// A view's drawing state: the window surface, its graticule and one trace per record.
class Picture {
public:
    // The records are moved into m_codes before any channel exists, and each channel borrows
    // m_codes[i].data(), so m_codes must not be resized after this loop while the channels hold
    // those pointers.
    explicit Picture(std::vector<std::vector<int16_t>> records) : m_codes(std::move(records)) {
        tb::dso::GridArgs args;
        args.context = m_surface.GetContext();
        args.rect = kPlot;
        args.rows = 8;
        args.columns = 14;
        args.rowSubdivisions = 5;
        args.columnSubdivisions = 5;
        args.style = 7;
        // The grid is configured once on the surface's context, with 8 rows and 14 columns each
        // split into 5.
        m_grid.Configure(args);
        for (size_t i = 0; i < m_codes.size(); ++i) {
            WDChannelSetting setting;
            setting.index = int32_t(i);
            setting.samplePeriod = 1.0e6;
            setting.voltsPerCode = 40.0;
            setting.zeroCode = 128;
            setting.vPointsPerDiv = 25;
            setting.hPointsPerDiv = 50;
            // Each channel sits behind a unique_ptr, so the pointer bound into its trace stays
            // valid when m_channels grows.
            auto channel = std::make_unique<WDChannel>();
            channel->SetSetting(setting, WDSampleStorage::Borrow);
            channel->SetSamples(m_codes[i].data(), int64_t(m_codes[i].size()));
            RenderChannel trace;
            trace.Bind(channel.get(), RenderChannel::kModeTime, 1.0f, 0);
            // The last argument is 60 * i, so four traces get 0, 60, 120 and 180.
            trace.SetTraceStyle(2, 0, 255, int32_t(60 * i));
            // The trace uses the same 8 by 14 divisions as the grid.
            trace.AttachPlot(8, 14, kPlot, &m_surface);
            m_channels.push_back(std::move(channel));
            m_traces.push_back(trace);
        }
    }

    void Draw() {
        // Each picture starts from an erased surface, then the grid, then the traces in record
        // order.
        m_surface.Erase(m_surface.GetRect(), false);
        m_grid.Draw(m_surface.GetContext());
        for (RenderChannel& trace : m_traces) {
            trace.Draw();
        }
    }

private:
    std::vector<std::vector<int16_t>> m_codes;
    // The window is declared before the surface because the surface's initializer takes its
    // address, and members are built in declaration order.
    HeadlessWindow m_window{860, 500};
    WndDrawMemoryDC m_surface{&m_window, gdi::Size{860, 500}, gdi::Point{0, 0}};
    tb::dso::GridRender m_grid;
    std::vector<std::unique_ptr<WDChannel>> m_channels;
    std::vector<RenderChannel> m_traces;
};

void BM_FourTracesOf7000(benchmark::State& state) {
    // Generating the records and building the picture happen before the loop, so only Draw is
    // timed.
    Picture picture({Codes(wavegen::Shape::Sine, 7000, 5.0, 80.0, 150.0),
                     Codes(wavegen::Shape::Square, 7000, 7.0, 40.0, 120.0),
                     Codes(wavegen::Shape::Pulse, 7000, 11.0, 50.0, 60.0),
                     Codes(wavegen::Shape::Noise, 7000, 1.0, 20.0, 100.0)});
    for (auto _ : state) {
        picture.Draw();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FourTracesOf7000)->Unit(benchmark::kMicrosecond);

void BM_OneTraceOf1M(benchmark::State& state) {
    // Argument 0 draws a sine and 1 draws noise.
    const auto shape = state.range(0) == 0 ? wavegen::Shape::Sine : wavegen::Shape::Noise;
    Picture picture({Codes(shape, 1000000, 20.0, 80.0, 128.0)});
    for (auto _ : state) {
        picture.Draw();
        benchmark::ClobberMemory();
    }
    state.SetLabel(state.range(0) == 0 ? "sine" : "noise");
}
BENCHMARK(BM_OneTraceOf1M)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_GraticuleOnly(benchmark::State& state) {
    // With no records only the erase and the graticule are drawn.
    Picture picture({});
    for (auto _ : state) {
        picture.Draw();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_GraticuleOnly)->Unit(benchmark::kMicrosecond);

} // namespace

// `scopeline-cli measure` over a batch of files with --jobs 2 beside --jobs 1, in the same run. Goal: two
// jobs give at least 1.8 times the throughput of one on a machine with two free cores.
//
// The batch: 200 SAV files of about 1 MB (90 frames of 2 channels x 2800 codes: a sine of 7 to 11 periods
// and a square wave), written once into a scratch folder under the system's temporary
// folder. Each run starts the built scopeline-cli as a child process on the whole batch (output to
// /dev/null) and is timed by the wall clock; files_per_s is the batch's throughput. Two kinds of work:
// `measure --json` (each file loaded, the frame on screen measured) and `measure --all-frames --json` (every
// frame of each file measured). With several files, --jobs 2 measures two files at once, each on one thread.

#include "support/QuietChild.h"
#include "support/ScratchDir.h"
#include "wavegen/SavWriter.h"
#include "wavegen/Signals.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int32_t kFiles = 200;
constexpr uint16_t kFrames = 90;
constexpr uint32_t kCodes = 2800;

wavegen::SavChannel Channel(uint8_t index, wavegen::Shape shape, double periods) {
    wavegen::SignalSpec spec;
    spec.shape = shape;
    spec.count = kCodes;
    spec.periods = periods;
    spec.amplitude = 50;
    wavegen::SavChannel channel;
    channel.index = index;
    channel.samplePeriod = 5000000; // the zero code and scale are the defaults
    channel.codes = wavegen::Generate(spec);
    return channel;
}

// The batch, written once.
class Batch {
public:
    static const Batch& Get() {
        static const Batch batch;
        return batch;
    }
    bool Ready() const { return m_ready; }
    const std::vector<std::string>& Paths() const { return m_paths; }

private:
    Batch() {
        if (!m_dir.Valid()) {
            return;
        }
        m_ready = true;
        for (int32_t i = 0; i < kFiles && m_ready; ++i) {
            wavegen::SavFrame frame;
            frame.channels = {Channel(0, wavegen::Shape::Sine, 7 + i % 5),
                              Channel(1, wavegen::Shape::Square, 11)};
            m_paths.push_back(m_dir.File("f" + std::to_string(i) + ".sav"));
            std::string error;
            m_ready = wavegen::WriteRepeatedSavFile(wavegen::SavDescription{}, frame, kFrames, m_paths.back(),
                                                    error);
        }
    }

    benchsupport::ScratchDir m_dir;
    std::vector<std::string> m_paths;
    bool m_ready = false;
};

void MeasureBatch(benchmark::State& state, bool allFrames) {
    const Batch& batch = Batch::Get();
    if (!batch.Ready()) {
        state.SkipWithError("the batch could not be written");
        return;
    }
    std::vector<std::string> argv{SCOPELINE_CLI_PATH, "measure", "--json", "--jobs",
                                  std::to_string(state.range(0))};
    if (allFrames) {
        argv.push_back("--all-frames");
    }
    argv.insert(argv.end(), batch.Paths().begin(), batch.Paths().end());
    for (auto _ : state) {
        if (!benchsupport::RunQuietChild(argv)) {
            state.SkipWithError("scopeline-cli failed");
            return;
        }
    }
    state.counters["files_per_s"] = benchmark::Counter(
        static_cast<double>(kFiles) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_MeasureFrameOnScreen(benchmark::State& state) {
    MeasureBatch(state, false);
}

void BM_MeasureAllFrames(benchmark::State& state) {
    MeasureBatch(state, true);
}

BENCHMARK(BM_MeasureFrameOnScreen)
    ->ArgName("jobs")
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_MeasureAllFrames)->ArgName("jobs")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

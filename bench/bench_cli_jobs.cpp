// `scopeline-cli measure` over a batch of files with --jobs 2 beside --jobs 1, in the same run. Goal: two
// jobs give at least 1.8 times the throughput of one on a machine with two free cores.
//
// The batch: 200 SAV files of about 1 MB (90 frames of 2 channels x 2800 codes: a sine of 7 to 11 periods
// and a square wave), written once into a scratch folder under the system's temporary
// folder. Each run starts the built scopeline-cli as a child process on the whole batch (output to
// /dev/null) and is timed by the wall clock; files_per_s is the batch's throughput. Two kinds of work:
// `measure --json` (each file loaded, the frame on screen measured) and `measure --all-frames --json` (every
// frame of each file measured). With several files, --jobs 2 measures two files at once, each on one thread.

#include "support/ScratchDir.h"
#include "wavegen/SavWriter.h"
#include "wavegen/Signals.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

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
    spec.offset = 128;
    wavegen::SavChannel channel;
    channel.index = index;
    channel.zeroCode = 128;
    channel.voltsPerDiv = 1000000;
    channel.samplePeriod = 5000000;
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

// Runs the program with its output to /dev/null; false when it could not run or failed.
bool RunChild(const std::vector<std::string>& argv) {
    std::vector<char*> pointers;
    for (const std::string& argument : argv) {
        pointers.push_back(const_cast<char*>(argument.c_str()));
    }
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int started = posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) {
        return false;
    }
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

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
        if (!RunChild(argv)) {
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

// The measurement of every frame and its statistics, beside the reference measured in the same run, and the
// gated measurement beside the whole-record one.
//
// - A recording of 10,000 frames of 2 channels x 7000 samples (made at the start, loaded as the replay mode
//   loads it: the codes stay in the parser's mapping of the file) measured frame by frame with 1 and 2 worker
//   threads, then its statistics; beside numpy's five basic statistics (min, max, mean, std, RMS) of the
//   same 20,000 rows of 7000 samples in volts, vectorised along the rows (bench/reference/numpy_reference.py
//   framestats, timed by numpy's own interpreter).
// - The 27 measurements of 1 M samples gated out of a record of 2 M samples, beside those of a whole record
//   of 1 M samples: the gate is a view of the record's samples, so the two should cost the same.

#include "dsp/ALG.h"
#include "dsp/FrameMeasurement.h"
#include "dsp/FrameStatistics.h"
#include "dsp/MeasureGate.h"
#include "loader/FileLoader.h"
#include "model/WDChannel.h"
#include "platform/UserMessages.h"
#include "support/PythonReference.h"
#include "support/ScratchDir.h"
#include "wavegen/SavWriter.h"
#include "wavegen/Signals.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <time.h>

namespace {

constexpr uint16_t kFrames = 10000;
constexpr uint32_t kSamples = 7000;
constexpr int32_t kChannels = 2;
constexpr uint16_t kZeroCode = 128;
constexpr double kVoltsPerCode = 0.04; // 1 V/div over 25 codes

// The recording, its codes for numpy and the loaded document, made once for every benchmark of the run.
struct FrameRecording {
    benchsupport::ScratchDir dir;
    std::string codesPath;
    RecordingUserMessages messages;
    LoadedWaveform loaded;
    ALG alg;
    std::string error; // why there is none

    FrameRecording() {
        if (!dir.Valid()) {
            error = "no scratch folder";
            return;
        }
        // 1 ms/div over 14 divisions of 500 samples (2 us per sample): CH1 a sine of 20 periods, CH2 a
        // square of 35 periods, both with edges for every time parameter.
        wavegen::SavFrame frame;
        for (int32_t c = 0; c < kChannels; ++c) {
            wavegen::SignalSpec spec;
            spec.shape = c == 0 ? wavegen::Shape::Sine : wavegen::Shape::Square;
            spec.count = kSamples;
            spec.periods = c == 0 ? 20.0 : 35.0;
            spec.amplitude = 80.0;
            spec.offset = kZeroCode;
            wavegen::SavChannel channel;
            channel.index = static_cast<uint8_t>(c);
            channel.zeroCode = kZeroCode;
            channel.voltsPerDiv = 1000000;
            channel.timePerDiv = 1000000000;
            channel.samplePeriod = 2000000;
            channel.codes = wavegen::Generate(spec);
            frame.channels.push_back(channel);
        }
        wavegen::SavDescription description;
        const std::string path = dir.File("frames.rec");
        if (!wavegen::WriteRepeatedSavFile(description, frame, kFrames, path, error)) {
            return;
        }
        if (!LoadFile(loaded, path, true, messages)) {
            error = "the recording did not load";
            return;
        }
        alg.Configure(loaded.document);
        // The same rows for numpy: every frame's channels, in order.
        codesPath = dir.File("codes.i16");
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::fopen(codesPath.c_str(), "wb"), std::fclose);
        for (const WDFrame& f : loaded.document.frames) {
            for (const WDChannel& channel : f.channels) {
                if (out == nullptr || std::fwrite(channel.Samples(), sizeof(int16_t), channel.SampleCount(),
                                                  out.get()) != channel.SampleCount()) {
                    error = "the codes for numpy could not be written";
                    return;
                }
            }
        }
    }
};

// Processor seconds of the whole process, every thread included.
double ProcessorSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

FrameRecording& TheRecording() {
    static FrameRecording recording;
    return recording;
}

void BM_FrameStatistics(benchmark::State& state) {
    FrameRecording& recording = TheRecording();
    if (!recording.error.empty()) {
        state.SkipWithError(recording.error.c_str());
        return;
    }
    FrameMeasureRequest request;
    request.channels = {0, 1};
    request.jobs = static_cast<uint32_t>(state.range(0));
    // The processor time of every thread against the wall time: how many cores the run had, which tells a
    // machine busy with other work (fewer cores than jobs) from threads that wait for one another.
    double processorSeconds = 0.0;
    double wallSeconds = 0.0;
    for (auto _ : state) {
        const double processor0 = ProcessorSeconds();
        const auto wall0 = std::chrono::steady_clock::now();
        const FrameMeasureTable table = MeasureFrames(recording.alg, recording.loaded.document, request);
        const std::optional<std::vector<ParameterStatistics>> statistics = ComputeFrameStatistics(table, 0);
        wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        processorSeconds += ProcessorSeconds() - processor0;
        if (!statistics) {
            state.SkipWithError("the measurement did not complete");
            return;
        }
        benchmark::DoNotOptimize(statistics->data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t{kFrames} * kChannels * kSamples);
    state.counters["cores"] = wallSeconds > 0.0 ? processorSeconds / wallSeconds : 0.0;
    state.counters["cpu_s"] = processorSeconds / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FrameStatistics)
    ->ArgName("jobs")
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime(); // the work is on the worker threads

void BM_ReferenceNumpyFrameStatistics(benchmark::State& state) {
    FrameRecording& recording = TheRecording();
    if (!recording.error.empty()) {
        state.SkipWithError(recording.error.c_str());
        return;
    }
    benchsupport::RunPythonReference(
        state, "framestats", {recording.codesPath, std::to_string(kZeroCode), std::to_string(kVoltsPerCode)},
        int64_t{kFrames} * kChannels * kSamples);
}
BENCHMARK(BM_ReferenceNumpyFrameStatistics)
    ->Arg(kSamples)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// A noisy square of 100 samples per period at 0.1 mV per code, 1 us per sample.
struct LongChannel {
    std::vector<int16_t> codes;
    WDChannel channel;

    explicit LongChannel(uint32_t count) {
        codes.resize(count);
        uint32_t random = 12345;
        for (uint32_t i = 0; i < count; ++i) {
            random = random * 1664525u + 1013904223u;
            codes[i] = static_cast<int16_t>(((i % 100) < 50 ? 10000 : 0) + int32_t((random >> 16) % 41) - 20);
        }
        WDChannelSetting setting;
        setting.name = "CH1";
        setting.samplePeriod = 1e6;
        setting.voltsPerCode = 100.0;
        setting.timePerDiv = 100000000000; // 100 ms/div: the whole record on one screen
        setting.hPointsPerDiv = 50;
        setting.vPointsPerDiv = 25;
        channel.SetSetting(setting, WDSampleStorage::Borrow);
        channel.SetSamples(codes.data(), count);
    }
};

ALG ScreenAlg() {
    WDDocument document;
    document.info.hDivisions = 14;
    document.info.hPointsPerDiv = 50;
    ALG alg;
    alg.Configure(document);
    return alg;
}

void BM_Measure1MGated(benchmark::State& state) {
    static const LongChannel record(2000000);
    const ALG alg = ScreenAlg();
    MeasureResultMap results;
    for (auto _ : state) {
        // 1 M samples from 0.5 s (sample 500,000) on.
        const GateCheck check = CheckGate(record.channel, {0.5, 1.499999});
        const WDChannel view = GatedView(record.channel, check.span);
        alg.Measure({&view}, results);
        benchmark::DoNotOptimize(results);
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_Measure1MGated)->Unit(benchmark::kMillisecond);

void BM_Measure1MWhole(benchmark::State& state) {
    static const LongChannel record(1000000);
    const ALG alg = ScreenAlg();
    MeasureResultMap results;
    for (auto _ : state) {
        alg.Measure({&record.channel}, results);
        benchmark::DoNotOptimize(results);
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_Measure1MWhole)->Unit(benchmark::kMillisecond);

} // namespace

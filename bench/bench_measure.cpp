// The 27 measurements (one fnMeasure_Init and 27 GetParaValue) on records of 1,000,000 samples, beside the
// reference measured in the same run: numpy's five basic statistics (min, max, mean, std and RMS) of a record
// of the same length in volts, timed by numpy's own interpreter (support/PythonReference.h).

#include "dsplib/qsd_dsp.h"
#include "support/PythonReference.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr int32_t kSamples = 1000000;
constexpr double kPi = 3.14159265358979323846;

// 1000 cycles of a 1 V sine at 0.1 mV per code.
std::vector<int16_t> SineRecord() {
    std::vector<int16_t> codes(kSamples);
    for (int32_t i = 0; i < kSamples; ++i) {
        codes[static_cast<size_t>(i)] =
            static_cast<int16_t>(std::lround(10000.0 * std::sin(2 * kPi * i / 1000.0)));
    }
    return codes;
}

// 10,000 cycles of a 0/1 V square with 1 mV of Gaussian noise: many transitions and a wide histogram.
std::vector<int16_t> NoisySquareRecord() {
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 10.0);
    std::vector<int16_t> codes(kSamples);
    for (int32_t i = 0; i < kSamples; ++i) {
        const double level = (i % 100) < 50 ? 10000.0 : 0.0;
        codes[static_cast<size_t>(i)] = static_cast<int16_t>(std::lround(level + noise(random)));
    }
    return codes;
}

void MeasureAll(benchmark::State& state, const std::vector<int16_t>& codes, bool pair) {
    const MeasureInput input{codes.data(), static_cast<int32_t>(codes.size()), nullptr, 0};
    const MeasureScale scale{1.0f, 1.0f, 0.1f, 0, 255};
    for (auto _ : state) {
        fnMeasure_Init(&input, &scale, pair ? &input : nullptr, pair ? &scale : nullptr);
        for (int32_t code = 0; code < 27; ++code) {
            DspValue value{};
            benchmark::DoNotOptimize(GetParaValue(code, &value));
            benchmark::DoNotOptimize(value);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(codes.size()) * (pair ? 2 : 1));
}

void BM_Measure27Sine(benchmark::State& state) {
    static const std::vector<int16_t> codes = SineRecord();
    MeasureAll(state, codes, false);
}

void BM_Measure27NoisySquare(benchmark::State& state) {
    static const std::vector<int16_t> codes = NoisySquareRecord();
    MeasureAll(state, codes, false);
}

void BM_Measure27PairOfSines(benchmark::State& state) {
    static const std::vector<int16_t> codes = SineRecord();
    MeasureAll(state, codes, true);
}

void BM_ReferenceNumpyFiveStatistics(benchmark::State& state) {
    benchsupport::RunPythonReference(state, "stats");
}

} // namespace

BENCHMARK(BM_Measure27Sine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Measure27NoisySquare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Measure27PairOfSines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceNumpyFiveStatistics)
    ->Arg(kSamples)
    ->UseManualTime()
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);

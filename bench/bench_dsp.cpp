// Speed of the DSP library's spectrum, filter and display extraction on the sizes the workspace uses.
#include "dsplib/qsd_dsp.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// A sine of 0.01 of the sample rate with a smaller one at 0.2 on top, around code 0.
std::vector<int16_t> TestSignal(size_t count) {
    std::vector<int16_t> codes(count);
    for (size_t n = 0; n < count; ++n) {
        // The amplitudes add to at most 9000, so the rounded sum always fits int16; the two sines
        // repeat every 100 and every 5 samples.
        const double v = 8000.0 * std::sin(2.0 * kPi * 0.01 * n) + 1000.0 * std::sin(2.0 * kPi * 0.2 * n);
        codes[n] = static_cast<int16_t>(std::lround(v));
    }
    return codes;
}

// The info points into `codes` without owning them, so the vector must outlive it and must not be
// resized meanwhile.
DspWaveInfo Info(std::vector<int16_t>& codes) {
    DspWaveInfo info{};
    info.samples = codes.data();
    info.count = static_cast<int32_t>(codes.size());
    info.mVPerCode = 0.04;
    info.usPerSample = 0.001;
    info.samplesPerPoint = 1;
    info.zeroCode = 0;
    info.constant255 = 255;
    return info;
}

void BM_Spectrum1024(benchmark::State& state) {
    std::vector<int16_t> codes = TestSignal(1024);
    std::vector<int16_t> out(512);
    const DspWaveInfo source = Info(codes);
    // The result keeps the source's scale and differs only in its buffer.
    DspWaveInfo result = source;
    result.samples = out.data();
    for (auto _ : state) {
        // DoNotOptimize keeps the return value and ClobberMemory makes the writes into `out`
        // count, so the transform cannot be dropped.
        benchmark::DoNotOptimize(fnQSD_FFT(&source, &result, 1024, QSD_WINDOW_HAMMING, 0));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Spectrum1024);

void BM_BandPass1M(benchmark::State& state) {
    std::vector<int16_t> codes = TestSignal(1000000);
    std::vector<int16_t> out(codes.size());
    const DspWaveInfo source = Info(codes);
    DspWaveInfo result = source;
    result.samples = out.data();
    // The coefficients are set once, before the loop, so only the filtering is timed.
    fnQSD_AdjFilterCoeff(30.0f, 0.5f);
    for (auto _ : state) {
        fnQSD_Filter(&source, &result, QSD_FILTER_BAND);
        benchmark::ClobberMemory();
    }
    // One item per input sample, so the reported rate is samples per second.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(codes.size()));
}
BENCHMARK(BM_BandPass1M)->Unit(benchmark::kMillisecond);

void BM_ExtractUpsample(benchmark::State& state) {
    std::vector<int16_t> codes = TestSignal(140);
    std::vector<int16_t> out(1400);
    const ExtractSegment source{codes.data(), static_cast<int32_t>(codes.size()), 300, 0, 1000, 0};
    // The destination repeats the source's other fields but holds 1400 codes, ten times the
    // source's 140.
    const ExtractSegment destination{out.data(), static_cast<int32_t>(out.size()), 300, 0, 1000, 0};
    for (auto _ : state) {
        Data_X_Process(source, destination);
        // Interpolation works on the destination just filled, so both calls run in this order
        // every iteration.
        InterpolateWave(destination, 0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ExtractUpsample);

} // namespace

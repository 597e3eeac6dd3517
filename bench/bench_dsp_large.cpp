// Long records through the DSP kernels, each beside its reference measured in the same run: the zero-phase
// band-pass of 1 M samples beside scipy's sosfiltfilt, the 27 measurements from 1 M to 100 M samples (time
// per sample stays flat when the work is linear; numpy's statistics are in bench_measure), and the
// whole-record spectrum beside numpy's rfft of the same length. numpy and scipy time themselves in their own
// interpreter (bench/reference/numpy_reference.py, support/PythonReference.h). FFTW's double-precision
// real-to-complex transform of the same length is timed too, alone and as numpy calls its transform (the
// codes converted into a new array of doubles, the bins in a new array), to show how much of numpy's time is
// the transform. The FFTW reference's plan is made once outside the timing; the whole-record spectrum windows
// and scales inside it, and is timed both with its plan kept and with planning and a new buffer for every
// record.

#include "dsplib/qsd_dsp.h"
#include "dsplib/wholerecord/WholeRecordFft.h"
#include "support/PythonReference.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// A sine of 1000 samples per period at 1 V (0.1 mV per code), then the sample's own pseudo-random noise of
// up to +-20 codes when `noisy`, and a square of 100 samples per period instead of the sine when `square`.
std::vector<int16_t> Record(size_t count, bool square, bool noisy) {
    std::vector<int16_t> period(1000);
    for (size_t i = 0; i < period.size(); ++i) {
        period[i] = static_cast<int16_t>(std::lround(10000.0 * std::sin(2 * kPi * i / 1000.0)));
    }
    std::vector<int16_t> codes(count);
    uint32_t state = 12345;
    for (size_t i = 0; i < count; ++i) {
        int32_t code = square ? ((i % 100) < 50 ? 10000 : 0) : period[i % period.size()];
        if (noisy) {
            state = state * 1664525u + 1013904223u;
            code += static_cast<int32_t>((state >> 16) % 41) - 20;
        }
        codes[i] = static_cast<int16_t>(code);
    }
    return codes;
}

// The longest record, made once; shorter runs take its beginning.
const std::vector<int16_t>& LongSine() {
    static const std::vector<int16_t> codes = Record(100000000, false, false);
    return codes;
}

const std::vector<int16_t>& LongNoisySquare() {
    static const std::vector<int16_t> codes = Record(100000000, true, true);
    return codes;
}

void BandPass(benchmark::State& state) {
    std::vector<int16_t> codes(LongSine().begin(), LongSine().begin() + state.range(0));
    std::vector<int16_t> out(codes.size());
    DspWaveInfo source{codes.data(), static_cast<int32_t>(codes.size()), 0.1, 1.0, 1, 0, 255};
    DspWaveInfo result = source;
    result.samples = out.data();
    // 0.5 % to 30 % of the Nyquist frequency, the band of the DSP benchmark; the time does not depend on it.
    fnQSD_AdjFilterCoeff(30.0f, 0.5f);
    for (auto _ : state) {
        fnQSD_Filter(&source, &result, QSD_FILTER_BAND);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BandPass)->Name("BM_ZeroPhaseBandPass")->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

// The same band in scipy: butter(4, [0.005, 0.30], "bandpass", output="sos"), then sosfiltfilt.
void BM_ReferenceScipySosfiltfilt(benchmark::State& state) {
    benchsupport::RunPythonReference(state, "sosfiltfilt");
}
BENCHMARK(BM_ReferenceScipySosfiltfilt)
    ->Arg(1000000)
    ->Arg(10000000)
    ->UseManualTime()
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);

void Measure27(benchmark::State& state, const std::vector<int16_t>& record) {
    const MeasureInput input{record.data(), static_cast<int32_t>(state.range(0)), nullptr, 0};
    const MeasureScale scale{1.0f, 1.0f, 0.1f, 0, 255};
    for (auto _ : state) {
        fnMeasure_Init(&input, &scale, &input, &scale);
        for (int32_t code = 0; code < 27; ++code) {
            DspValue value{};
            benchmark::DoNotOptimize(GetParaValue(code, &value));
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}

void BM_Measure27PairOfSines(benchmark::State& state) {
    Measure27(state, LongSine());
}
BENCHMARK(BM_Measure27PairOfSines)
    ->Arg(1000000)
    ->Arg(10000000)
    ->Arg(100000000)
    ->Unit(benchmark::kMillisecond);

void BM_Measure27PairOfNoisySquares(benchmark::State& state) {
    Measure27(state, LongNoisySquare());
}
BENCHMARK(BM_Measure27PairOfNoisySquares)
    ->Arg(1000000)
    ->Arg(10000000)
    ->Arg(100000000)
    ->Unit(benchmark::kMillisecond);

// Lengths: a power of two, a round million (2^6 5^6), one of large factors (2 x 499979, a prime) and a prime.
void SpectrumLengths(benchmark::internal::Benchmark* b) {
    for (const int64_t n : {1048576, 1000000, 999958, 999983}) {
        b->Arg(n);
    }
}

// Steady state: the transform keeps its plan and the result its buffer from one record to the next of the
// same length, as for the channels of one frame.
void BM_WholeSpectrum(benchmark::State& state) {
    const std::vector<int16_t> codes(LongNoisySquare().begin(), LongNoisySquare().begin() + state.range(0));
    qsd::WholeSpectrumTransform transform;
    qsd::WholeSpectrum spectrum;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            transform.Compute(codes.data(), codes.size(), 0.0, 1e-4, QSD_WINDOW_HANNING, spectrum));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WholeSpectrum)->Apply(SpectrumLengths)->Unit(benchmark::kMillisecond);

// A first record of its length: planning and a new buffer included, as for the first channel of a file.
void BM_WholeSpectrumFirstOfItsLength(benchmark::State& state) {
    const std::vector<int16_t> codes(LongNoisySquare().begin(), LongNoisySquare().begin() + state.range(0));
    for (auto _ : state) {
        qsd::WholeSpectrumTransform transform;
        qsd::WholeSpectrum spectrum;
        benchmark::DoNotOptimize(
            transform.Compute(codes.data(), codes.size(), 0.0, 1e-4, QSD_WINDOW_HANNING, spectrum));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WholeSpectrumFirstOfItsLength)->Apply(SpectrumLengths)->Unit(benchmark::kMillisecond);

struct DoublePlanDestroy {
    void operator()(fftw_plan plan) const { fftw_destroy_plan(plan); }
};
struct FftwDoubleFree {
    void operator()(void* p) const { fftw_free(p); }
};

// The reference: FFTW's double-precision real-to-complex transform of the same samples, out of place, the
// transform alone.
void BM_ReferenceRfftDouble(benchmark::State& state) {
    const auto n = static_cast<size_t>(state.range(0));
    std::unique_ptr<double, FftwDoubleFree> in(fftw_alloc_real(n));
    std::unique_ptr<fftw_complex, FftwDoubleFree> out(fftw_alloc_complex(n / 2 + 1));
    const std::unique_ptr<std::remove_pointer_t<fftw_plan>, DoublePlanDestroy> plan(
        fftw_plan_dft_r2c_1d(static_cast<int>(n), in.get(), out.get(), FFTW_ESTIMATE));
    for (size_t i = 0; i < n; ++i) {
        in.get()[i] = LongNoisySquare()[i];
    }
    for (auto _ : state) {
        fftw_execute(plan.get());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReferenceRfftDouble)->Apply(SpectrumLengths)->Unit(benchmark::kMillisecond);

// The reference as numpy's rfft is called on a record of codes: the codes converted into a new array of
// doubles, the bins into a new array, and the same double-precision transform between them (plan kept).
void BM_ReferenceRfftDoubleAsCalled(benchmark::State& state) {
    const auto n = static_cast<size_t>(state.range(0));
    const std::vector<int16_t> codes(LongNoisySquare().begin(), LongNoisySquare().begin() + state.range(0));
    std::unique_ptr<double, FftwDoubleFree> planIn(fftw_alloc_real(n));
    std::unique_ptr<fftw_complex, FftwDoubleFree> planOut(fftw_alloc_complex(n / 2 + 1));
    const std::unique_ptr<std::remove_pointer_t<fftw_plan>, DoublePlanDestroy> plan(
        fftw_plan_dft_r2c_1d(static_cast<int>(n), planIn.get(), planOut.get(), FFTW_ESTIMATE));
    for (auto _ : state) {
        std::unique_ptr<double, FftwDoubleFree> in(fftw_alloc_real(n));
        for (size_t i = 0; i < n; ++i) {
            in.get()[i] = codes[i];
        }
        std::unique_ptr<fftw_complex, FftwDoubleFree> out(fftw_alloc_complex(n / 2 + 1));
        fftw_execute_dft_r2c(plan.get(), in.get(), out.get());
        benchmark::DoNotOptimize(out.get());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReferenceRfftDoubleAsCalled)->Apply(SpectrumLengths)->Unit(benchmark::kMillisecond);

// numpy's rfft of the record's codes, as a user calls it on a record.
void BM_ReferenceNumpyRfft(benchmark::State& state) {
    benchsupport::RunPythonReference(state, "rfft");
}
BENCHMARK(BM_ReferenceNumpyRfft)
    ->Apply(SpectrumLengths)
    ->UseManualTime()
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);

} // namespace

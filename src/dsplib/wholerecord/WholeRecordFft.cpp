#include "dsplib/wholerecord/WholeRecordFft.h"

#include "dsplib/DspMath.h"
#include "dsplib/FftWindows.h"
#include "dsplib/math/FftwPlanner.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace qsd {

namespace {

// The window's cosines come from a table of kStepCount angle steps and one angle per block of that many
// samples (cos(a + b) from the cosines and sines of a and b), so a record of any length costs
// N / kStepCount + kStepCount calls of the maths library and no table as long as the record.
constexpr size_t kStepCount = 1024;

// Bins whose amplitudes are computed together before they overwrite the transform's output.
constexpr size_t kBinChunk = 512;

// The sum of the periodic window's weights over N samples: the cosine sums vanish except where the cosine's
// frequency is a multiple of N (a1's for N = 1, a2's for N = 1 and 2), where each weight takes its full
// value.
double WeightSum(const CosineTerms& t, size_t count) {
    const auto n = static_cast<double>(count);
    return t.a0 * n - (count == 1 ? t.a1 * n : 0.0) + (count <= 2 ? t.a2 * n : 0.0);
}

// The window in single precision, as the transform's input is: each weight within a few parts in 1e7 of
// its value, as each weighted sample is.
struct FloatTerms {
    float a0, a1, a2;
};

// out[r] = (block[r] - zeroCode) w(r) for r < n, the cosines of the block's angles being baseCos stepCos[r] -
// baseSin stepSin[r]. Called with n = kStepCount for every whole block, so that after inlining the loop has
// a fixed length the compiler vectorises, four samples at a time; `out` never overlaps the tables, which
// the compiler is told, as it cannot see it.
inline void WeighBlock(const int16_t* block, size_t n, float zeroCode, const FloatTerms& t, float baseCos,
                       float baseSin, const float* stepCos, const float* stepSin, float* __restrict out) {
    for (size_t r = 0; r < n; ++r) {
        const float c = baseCos * stepCos[r] - baseSin * stepSin[r]; // cos(2 pi n / N)
        const float w = t.a0 - t.a1 * c + t.a2 * (2.0f * c * c - 1.0f);
        out[r] = (static_cast<float>(block[r]) - zeroCode) * w;
    }
}

// input[n] = (codes[n] - zeroCode) w(n) for the whole record. The angles and their cosines and sines are
// taken in double, so the only single-precision steps are the last few.
void Weigh(const int16_t* codes, size_t count, double zeroCode, const CosineTerms& t, float* input) {
    const double step = 2.0 * kPi / static_cast<double>(count);
    std::vector<float> stepCos(kStepCount);
    std::vector<float> stepSin(kStepCount);
    for (size_t r = 0; r < kStepCount; ++r) {
        stepCos[r] = static_cast<float>(std::cos(step * static_cast<double>(r)));
        stepSin[r] = static_cast<float>(std::sin(step * static_cast<double>(r)));
    }
    const FloatTerms terms{static_cast<float>(t.a0), static_cast<float>(t.a1), static_cast<float>(t.a2)};
    const auto zero = static_cast<float>(zeroCode);
    for (size_t blockStart = 0; blockStart < count; blockStart += kStepCount) {
        const double angle = step * static_cast<double>(blockStart);
        const auto baseCos = static_cast<float>(std::cos(angle));
        const auto baseSin = static_cast<float>(std::sin(angle));
        const size_t n = std::min(kStepCount, count - blockStart);
        if (n == kStepCount) {
            WeighBlock(codes + blockStart, kStepCount, zero, terms, baseCos, baseSin, stepCos.data(),
                       stepSin.data(), input + blockStart);
        } else {
            WeighBlock(codes + blockStart, n, zero, terms, baseCos, baseSin, stepCos.data(), stepSin.data(),
                       input + blockStart);
        }
    }
}

// amplitudes[j] = |bin j| scale for the n bins at `bins` (re, im pairs).
inline void Amplitudes(const float* bins, size_t n, double scale, float* amplitudes) {
    for (size_t j = 0; j < n; ++j) {
        const double re = bins[2 * j];
        const double im = bins[2 * j + 1];
        amplitudes[j] = static_cast<float>(std::sqrt(re * re + im * im) * scale);
    }
}

// Turns the `bins` complex bins at the start of `data` into amplitudes at the start of `data`, in place and
// in order: the amplitudes of a chunk are taken from its bins before any is written, and a chunk's amplitudes
// only cover floats of bins that no later chunk reads (amplitude k goes to float k, bin k occupies floats
// 2 k and 2 k + 1). Bin 0, and bin N / 2 of an even N, are scaled by `edgeScale`, the others by `scale`.
void AmplitudesInPlace(float* data, size_t bins, size_t count, double scale, double edgeScale) {
    const double first = std::hypot(static_cast<double>(data[0]), static_cast<double>(data[1])) * edgeScale;
    const bool alternating = count % 2 == 0;
    const double last =
        alternating
            ? std::hypot(static_cast<double>(data[count]), static_cast<double>(data[count + 1])) * edgeScale
            : 0.0;
    std::array<float, kBinChunk> chunk{};
    for (size_t start = 0; start < bins; start += kBinChunk) {
        const size_t n = std::min(kBinChunk, bins - start);
        if (n == kBinChunk) {
            Amplitudes(data + 2 * start, kBinChunk, scale, chunk.data());
        } else {
            Amplitudes(data + 2 * start, n, scale, chunk.data());
        }
        std::copy_n(chunk.begin(), n, data + start);
    }
    data[0] = static_cast<float>(first);
    if (alternating) {
        data[count / 2] = static_cast<float>(last);
    }
}

} // namespace

bool WholeSpectrumTransform::Compute(const int16_t* codes, size_t count, double zeroCode, double voltsPerCode,
                                     int32_t window, WholeSpectrum& result) {
    result.m_bins = 0;
    CosineTerms terms{};
    if (codes == nullptr || count == 0 || count > kMaxLength || !std::isfinite(voltsPerCode) ||
        !(voltsPerCode > 0.0) || !std::isfinite(zeroCode) || !WindowTerms(window, terms)) {
        return false;
    }
    const size_t bins = count / 2 + 1;
    if (result.m_length != count || !result.m_buffer) {
        result.m_buffer.reset(fftwf_alloc_real(2 * bins));
        result.m_length = result.m_buffer ? count : 0;
        if (!result.m_buffer) {
            return false;
        }
    }
    float* data = result.m_buffer.get();
    if (m_length != count || !m_plan) {
        // Estimate planning leaves the buffer alone and gives a plan that does not depend on timing. Every
        // buffer comes from fftwf_alloc_real with the same alignment, so the plan runs on any of them.
        MakeFftwPlannerThreadSafe();
        m_plan.reset(fftwf_plan_dft_r2c_1d(static_cast<int>(count), data,
                                           reinterpret_cast<fftwf_complex*>(data), FFTW_ESTIMATE));
        m_length = m_plan ? count : 0;
        if (!m_plan) {
            return false;
        }
    }
    if (count == 1) {
        // A single sample is its own window (weight 1), as in the view's spectrum.
        data[0] = static_cast<float>(static_cast<double>(codes[0]) - zeroCode);
        terms = {1.0, 0.0, 0.0};
    } else {
        Weigh(codes, count, zeroCode, terms, data);
    }
    fftwf_execute_dft_r2c(m_plan.get(), data, reinterpret_cast<fftwf_complex*>(data));
    const double scale = voltsPerCode / WeightSum(terms, count);
    AmplitudesInPlace(data, bins, count, std::sqrt(2.0) * scale, scale);
    result.m_bins = bins;
    return true;
}

} // namespace qsd

#include "dsplib/extract/Resample.h"

#include "dsplib/DspMath.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace qsd {

namespace {

constexpr int kHalfTaps = 16; // kernel reaches 16 samples to each side
constexpr int kTaps = 2 * kHalfTaps;
// Kaiser shape of about -100 dB side lobes: the interpolation error stays below 1e-5 of the amplitude for
// any sine up to 0.4 of the sample rate.
constexpr double kKaiserBeta = 10.0;

// Point `point`'s sample position times pointCount: its integer part and fraction come from one division.
int64_t PositionNumerator(int32_t point, int32_t sourceCount) {
    return static_cast<int64_t>(point) * sourceCount;
}

// Modified Bessel function of the first kind, order 0, by its power series (converges fast for x <= 2 beta).
double BesselI0(double x) {
    const double quarterSquare = x * x / 4.0;
    double term = 1.0;
    double sum = 1.0;
    for (int k = 1; k < 64 && term > sum * 1e-17; ++k) {
        term *= quarterSquare / (static_cast<double>(k) * k);
        sum += term;
    }
    return sum;
}

double KaiserSincTap(double offset) {
    if (offset == 0.0) {
        return 1.0; // the limit of sin(x) / x; the fine table holds the taps at whole samples too
    }
    const double ratio = offset / kHalfTaps;
    if (std::fabs(ratio) >= 1.0) {
        return 0.0;
    }
    static const double kNorm = BesselI0(kKaiserBeta);
    const double window = BesselI0(kKaiserBeta * std::sqrt(1.0 - ratio * ratio)) / kNorm;
    const double arg = kPi * offset;
    return std::sin(arg) / arg * window;
}

// Normalised weights of the 32 taps for a point `fraction` (0 < fraction < 1) past its base sample. Tap t
// weighs sample base - kHalfTaps + 1 + t, at distance fraction + kHalfTaps - 1 - t.
void ExactWeights(double fraction, double* w) {
    double sum = 0.0;
    for (int t = 0; t < kTaps; ++t) {
        w[t] = KaiserSincTap(fraction + kHalfTaps - 1 - t);
        sum += w[t];
    }
    for (int t = 0; t < kTaps; ++t) {
        w[t] /= sum;
    }
}

// Distinct fractions that get exact weights of their own: as many as the points of any screen (the
// measurements bound their display points to 16384), so every picture a view or a measurement asks for is
// interpolated with exact weights, whatever the ratio of the counts; the table then takes at most 4 MB and
// 16384 x 32 kernel evaluations.
constexpr int64_t kMaxExactPhases = 16384;

// The kernel sampled at kSteps + 1 fractions per sample spacing, for ratios with more distinct fractions
// than kMaxExactPhases (more points than any screen, asked of the library directly). Weights between two
// steps are interpolated linearly and normalised again; the kernel's curvature keeps that within 1e-7 of each
// tap, well under half a code on a full-scale record.
class FineKernel {
public:
    static constexpr int kSteps = 4096;

    FineKernel() {
        m_taps.resize(static_cast<size_t>(kSteps + 1) * kTaps);
        for (int j = 0; j <= kSteps; ++j) {
            const double fraction = static_cast<double>(j) / kSteps;
            for (int t = 0; t < kTaps; ++t) {
                m_taps[static_cast<size_t>(j) * kTaps + static_cast<size_t>(t)] =
                    KaiserSincTap(fraction + kHalfTaps - 1 - t);
            }
        }
    }

    void Weights(double fraction, double* w) const {
        const double position = fraction * kSteps;
        const int j = std::clamp(static_cast<int>(position), 0, kSteps - 1);
        const double along = position - j;
        const double* low = &m_taps[static_cast<size_t>(j) * kTaps];
        const double* high = low + kTaps;
        double sum = 0.0;
        for (int t = 0; t < kTaps; ++t) {
            w[t] = low[t] + (high[t] - low[t]) * along;
            sum += w[t];
        }
        for (int t = 0; t < kTaps; ++t) {
            w[t] /= sum;
        }
    }

private:
    std::vector<double> m_taps;
};

// Built on first use and kept: a constant of the kernel (1 MB), the same for every call.
const FineKernel& TheFineKernel() {
    static const FineKernel kernel;
    return kernel;
}

// The exact weights of every fraction of a ratio, phase p (the fraction p x step / pointCount) at
// p x kTaps. The last ratio's table is kept for the next call on the same thread: the channels of a file
// share their geometry, so measuring several of them (or the same one again) computes the weights once.
const std::vector<double>& ExactWeightTable(int64_t step, int64_t pointCount) {
    struct Table {
        int64_t step = 0;
        int64_t pointCount = 0;
        std::vector<double> weights;
    };
    thread_local Table table;
    if (table.step != step || table.pointCount != pointCount) {
        const int64_t phases = pointCount / step;
        table.weights.assign(static_cast<size_t>(phases * kTaps), 0.0);
        for (int64_t phase = 1; phase < phases; ++phase) {
            ExactWeights(static_cast<double>(phase * step) / static_cast<double>(pointCount),
                         &table.weights[static_cast<size_t>(phase * kTaps)]);
        }
        table.step = step;
        table.pointCount = pointCount;
    }
    return table.weights;
}

} // namespace

void DecimateSamples(const int16_t* source, int32_t sourceCount, int16_t* points, int32_t pointCount) {
    // Point i takes sample floor(i x sourceCount / pointCount), stepped along without a division per point
    // (base x pointCount + remainder stays i x sourceCount): every measurement extracts its screen.
    const int64_t whole = sourceCount / pointCount;
    const int64_t part = sourceCount % pointCount;
    int64_t base = 0;
    int64_t remainder = 0;
    for (int32_t i = 0; i < pointCount; ++i) {
        points[i] = source[base];
        base += whole;
        remainder += part;
        if (remainder >= pointCount) {
            remainder -= pointCount;
            ++base;
        }
    }
}

void DecimateEnvelope(const int16_t* source, int32_t sourceCount, int16_t* points, int32_t pointCount) {
    for (int32_t i = 0; i + 1 < pointCount; i += 2) {
        const int64_t begin = PositionNumerator(i, sourceCount) / pointCount;
        const int64_t end =
            std::min<int64_t>(PositionNumerator(i + 2, sourceCount) / pointCount, sourceCount);
        const auto [low, high] = std::minmax_element(source + begin, source + end);
        points[i] = low < high ? *low : *high;
        points[i + 1] = low < high ? *high : *low;
    }
    if (pointCount % 2 != 0) {
        const int32_t last = pointCount - 1;
        points[last] = source[PositionNumerator(last, sourceCount) / pointCount];
    }
}

void InterpolateSinc(const int16_t* source, int32_t sourceCount, int16_t* points, int32_t pointCount) {
    // Point i lies remainder / pointCount past a sample; the remainders are the multiples of
    // gcd(sourceCount, pointCount), so there are pointCount / gcd distinct fractions. When they are few
    // each gets its own exact weights; otherwise the weights come from the fixed fine table, so neither the
    // memory nor the time depends on the gcd: O(points x taps) at most.
    const int64_t step = std::gcd(static_cast<int64_t>(sourceCount), static_cast<int64_t>(pointCount));
    const int64_t phases = pointCount / step;
    const bool exact = phases <= kMaxExactPhases;
    const std::vector<double>* exactWeights = exact ? &ExactWeightTable(step, pointCount) : nullptr;
    const FineKernel* fine = exact ? nullptr : &TheFineKernel();
    double interpolated[kTaps];
    for (int32_t i = 0; i < pointCount; ++i) {
        const int64_t numerator = PositionNumerator(i, sourceCount);
        const int64_t base = numerator / pointCount;
        const int64_t remainder = numerator % pointCount;
        if (remainder == 0) {
            points[i] = source[base];
            continue;
        }
        const double* w = nullptr;
        if (exact) {
            w = &(*exactWeights)[static_cast<size_t>(remainder / step * kTaps)];
        } else {
            fine->Weights(static_cast<double>(remainder) / pointCount, interpolated);
            w = interpolated;
        }
        double value = 0.0;
        for (int t = 0; t < kTaps; ++t) {
            const int64_t index = std::clamp<int64_t>(base - kHalfTaps + 1 + t, 0, sourceCount - 1);
            value += w[t] * source[index];
        }
        points[i] = RoundToCode(value);
    }
}

} // namespace qsd

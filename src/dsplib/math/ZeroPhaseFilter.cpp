#include "dsplib/math/ZeroPhaseFilter.h"

#include <algorithm>
#include <cmath>

namespace qsd {

namespace {

constexpr size_t kMinPadLength = 15;
constexpr double kSettleLevel = 1e-6;

// One section over `data` in place, starting in the steady state of a constant input `initial`.
void RunSection(const BiquadSection& s, std::vector<double>& data, double initial) {
    double x1 = initial;
    double x2 = initial;
    double y1 = s.dcGain * initial;
    double d1 = 0.0; // y[n-1] - y[n-2]
    for (double& value : data) {
        const double x = value;
        const double y = s.b0 * x + s.b1 * x1 + s.b2 * x2 + y1 + d1 - s.beta * d1 - s.gamma * y1;
        x2 = x1;
        x1 = x;
        d1 = y - y1;
        y1 = y;
        value = y;
    }
}

// The cascade over `data`, in the steady state of its first sample.
void RunCascade(const ButterworthFilter& filter, std::vector<double>& data) {
    if (data.empty()) {
        return;
    }
    double initial = data.front();
    for (const BiquadSection& s : filter.sections) {
        RunSection(s, data, initial);
        initial *= s.dcGain;
    }
}

} // namespace

size_t ZeroPhasePadLength(const ButterworthFilter& filter, size_t count) {
    if (count < 2) {
        return 0;
    }
    double settle = static_cast<double>(kMinPadLength);
    for (const BiquadSection& s : filter.sections) {
        // Complex pole pair of radius sqrt(a2) = sqrt(1 - beta).
        const double logRadius = 0.5 * std::log1p(-s.beta);
        if (logRadius < 0.0) {
            settle = std::max(settle, std::ceil(std::log(kSettleLevel) / logRadius));
        } else {
            settle = static_cast<double>(count);
        }
    }
    const double limit = static_cast<double>(count - 1);
    return static_cast<size_t>(std::min(settle, limit));
}

void FilterZeroPhase(const ButterworthFilter& filter, std::vector<double>& samples) {
    const size_t count = samples.size();
    if (count == 0) {
        return;
    }
    const size_t pad = ZeroPhasePadLength(filter, count);
    std::vector<double> extended(count + 2 * pad);
    const double first = samples.front();
    const double last = samples.back();
    for (size_t i = 0; i < pad; ++i) {
        extended[i] = 2.0 * first - samples[pad - i];
        extended[pad + count + i] = 2.0 * last - samples[count - 2 - i];
    }
    std::copy(samples.begin(), samples.end(), extended.begin() + static_cast<std::ptrdiff_t>(pad));

    RunCascade(filter, extended);
    std::reverse(extended.begin(), extended.end());
    RunCascade(filter, extended);
    std::reverse(extended.begin(), extended.end());

    std::copy_n(extended.begin() + static_cast<std::ptrdiff_t>(pad), count, samples.begin());
}

} // namespace qsd

#include "dsplib/math/ZeroPhaseFilter.h"

#include <algorithm>
#include <cmath>

namespace qsd {

namespace {

constexpr size_t kMinPadLength = 15;
constexpr double kSettleLevel = 1e-6;

// State of one section: the last two inputs, the last output and the last step of the output.
struct SectionState {
    double x1, x2, y1, d1; // d1 = y[n-1] - y[n-2]
};

// The steady state of a section for a constant input.
SectionState SteadyState(const BiquadSection& s, double input) {
    return {input, input, s.dcGain * input, 0.0};
}

double Step(const BiquadSection& s, SectionState& st, double x) {
    const double y =
        s.b0 * x + s.b1 * st.x1 + s.b2 * st.x2 + st.y1 + st.d1 - s.beta * st.d1 - s.gamma * st.y1;
    st.x2 = st.x1;
    st.x1 = x;
    st.d1 = y - st.y1;
    st.y1 = y;
    return y;
}

// The cascade over `data` in place, starting in its steady state for the first sample. Both sections run in
// one loop so that the processor overlaps their dependency chains.
void RunCascade(const ButterworthFilter& filter, std::vector<double>& data) {
    if (data.empty()) {
        return;
    }
    const BiquadSection& first = filter.sections[0];
    const BiquadSection& second = filter.sections[1];
    SectionState firstState = SteadyState(first, data.front());
    SectionState secondState = SteadyState(second, first.dcGain * data.front());
    for (double& value : data) {
        value = Step(second, secondState, Step(first, firstState, value));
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

#include "dsplib/math/AmplitudeFft.h"

#include "dsplib/DspMath.h"
#include "dsplib/FftWindows.h"
#include "dsplib/qsd_dsp.h"

#include <algorithm>
#include <cmath>

namespace qsd {

std::vector<double> MakeSpectrumWindow(int32_t window, int length) {
    CosineTerms terms{};
    if (!WindowTerms(window, terms) || length < 1) {
        return {};
    }
    if (length == 1) {
        return {1.0};
    }
    std::vector<double> weights(static_cast<size_t>(length));
    for (int n = 0; n < length; ++n) {
        const double phase = 2.0 * kPi * n / length;
        weights[static_cast<size_t>(n)] =
            terms.a0 - terms.a1 * std::cos(phase) + terms.a2 * std::cos(2.0 * phase);
    }
    return weights;
}

const std::vector<double>& SpectrumWindowCache::Get(int32_t window, int length) {
    if (window != m_window || length != m_length) {
        m_weights = MakeSpectrumWindow(window, length);
        m_window = window;
        m_length = length;
    }
    return m_weights;
}

bool RmsSpectrum(const int16_t* codes, int32_t count, int32_t zeroCode, double voltsPerCode,
                 const std::vector<double>& weights, FftPlanCache::Plan& plan,
                 std::vector<double>& rmsVolts) {
    const int length = plan.Length();
    const int present = std::min(count, length);
    if (codes == nullptr || present < 1 || weights.size() != static_cast<size_t>(present)) {
        return false;
    }
    double weightSum = 0.0;
    float* input = plan.Input();
    // The transform runs on codes relative to the zero code, which single precision holds for any record;
    // volts per code scales the magnitudes afterwards in double, so no scale can overflow the transform.
    for (int n = 0; n < present; ++n) {
        const double offset = static_cast<double>(codes[n]) - zeroCode;
        input[n] = static_cast<float>(offset * weights[static_cast<size_t>(n)]);
        weightSum += weights[static_cast<size_t>(n)];
    }
    std::fill(input + present, input + length, 0.0f);
    plan.Execute();

    const std::complex<float>* bins = plan.Output();
    rmsVolts.assign(static_cast<size_t>(length / 2), 0.0);
    for (int k = 0; k < length / 2; ++k) {
        const double magnitude = std::abs(std::complex<double>(bins[k])) * voltsPerCode;
        rmsVolts[static_cast<size_t>(k)] =
            k == 0 ? magnitude / weightSum : std::sqrt(2.0) * magnitude / weightSum;
    }
    return true;
}

} // namespace qsd

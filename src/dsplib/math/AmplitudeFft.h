#pragma once

#include "dsplib/math/FftPlanCache.h"

#include <cstdint>
#include <vector>

namespace qsd {

// The periodic window `window` (QSD_WINDOW_*) over `length` samples: w(n) = a0 - a1 cos(2 pi n / length) +
// a2 cos(4 pi n / length). A single sample is its own window (weight 1), since every periodic window but the
// rectangle would weigh it 0 or nearly so. Empty for an unknown window code or a length below 1.
std::vector<double> MakeSpectrumWindow(int32_t window, int length);

// The last window made, kept for the next spectrum of the same window and length.
class SpectrumWindowCache {
public:
    // MakeSpectrumWindow (window, length), reused while both stay the same.
    const std::vector<double>& Get(int32_t window, int length);

private:
    int32_t m_window = -1;
    int m_length = 0;
    std::vector<double> m_weights;
};

// Amplitude spectrum in volts RMS of the first plan.Length() samples (zero-padded when `count` is smaller),
// the samples present weighted by `weights` (one per sample present: min(count, plan.Length())), corrected
// by the window's sum so that a sine centred on a bin reads its RMS value: bin k > 0 is
// 2 |X_k| / sum(w) / sqrt(2), bin 0 is |X_0| / sum(w). Writes plan.Length() / 2 values. False when there is
// nothing to transform or the weights do not fit.
bool RmsSpectrum(const int16_t* codes, int32_t count, int32_t zeroCode, double voltsPerCode,
                 const std::vector<double>& weights, FftPlanCache::Plan& plan, std::vector<double>& rmsVolts);

} // namespace qsd

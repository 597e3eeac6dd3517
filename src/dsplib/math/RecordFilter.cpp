#include "dsplib/math/RecordFilter.h"

#include "dsplib/math/Butterworth.h"
#include "dsplib/math/ZeroPhaseFilter.h"
#include "dsplib/qsd_dsp.h"

#include <algorithm>
#include <numeric>

namespace qsd {

namespace {

void LowPass(double factor, std::vector<double>& samples) {
    if (!(factor < kNyquistFactor)) {
        return;
    }
    if (factor < kMinFactor) {
        const double mean = std::accumulate(samples.begin(), samples.end(), 0.0) / samples.size();
        std::fill(samples.begin(), samples.end(), mean);
        return;
    }
    FilterZeroPhase(DesignZeroPhaseLowPass(factor / kNyquistFactor), samples);
}

void HighPass(double factor, std::vector<double>& samples) {
    if (!(factor >= kMinFactor)) {
        return;
    }
    if (factor >= kNyquistFactor) {
        std::fill(samples.begin(), samples.end(), 0.0);
        return;
    }
    FilterZeroPhase(DesignZeroPhaseHighPass(factor / kNyquistFactor), samples);
}

} // namespace

void FilterRecord(int32_t type, double highFactor, double lowFactor, std::vector<double>& samples) {
    if (samples.empty()) {
        return;
    }
    switch (type) {
    case QSD_FILTER_LOW:
        LowPass(highFactor, samples);
        break;
    case QSD_FILTER_HIGH:
        HighPass(lowFactor, samples);
        break;
    case QSD_FILTER_BAND:
        HighPass(lowFactor, samples);
        LowPass(highFactor, samples);
        break;
    default:
        break;
    }
}

} // namespace qsd

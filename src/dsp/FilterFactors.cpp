/*
 * Checks a filter's two cut-off factors against the allowed range and a band-pass's spacing,
 * reporting the first problem.
 */
#include "dsp/FilterFactors.h"

namespace {

bool InRange(float factor, float minFactor, float maxFactor) {
    return factor >= minFactor && factor < maxFactor;
}

} // namespace

FilterFactorProblem CheckFilterFactors(FilterType type, float highFactor, float lowFactor, float minFactor,
                                       float maxFactor) {
    if (!InRange(highFactor, minFactor, maxFactor)) {
        return FilterFactorProblem::HighOutOfRange;
    }
    if (!InRange(lowFactor, minFactor, maxFactor)) {
        return FilterFactorProblem::LowOutOfRange;
    }
    // Example: high 55 and low 50 fail a band-pass, yet pass a low-pass.
    if (type == FilterType::BandPass && highFactor - lowFactor < kMinimumBandFactors) {
        return FilterFactorProblem::BandTooNarrow;
    }
    return FilterFactorProblem::None;
}

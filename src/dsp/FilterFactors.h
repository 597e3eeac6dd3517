#pragma once

#include "dsp/FilterType.h"

// The least distance of a band-pass filter's two factors on the DSP library's 0..100 scale: a narrower pass
// band is refused.
inline constexpr float kMinimumBandFactors = 10.0f;

// The first reason a filter's cut-offs, as factors, cannot be used.
enum class FilterFactorProblem { None, HighOutOfRange, LowOutOfRange, BandTooNarrow };

// The check every caller of the filter makes before it runs: both factors must lie in [minFactor,
// maxFactor) (the upper one is looked at first; the one the type does not filter at too, as it is handed on
// with the other), and a band-pass's upper factor must lie at least kMinimumBandFactors above its lower one.
// A factor that is not a number is out of range.
FilterFactorProblem CheckFilterFactors(FilterType type, float highFactor, float lowFactor, float minFactor,
                                       float maxFactor);

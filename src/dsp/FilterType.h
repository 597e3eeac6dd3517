#pragma once

#include "dsplib/qsd_dsp.h"

#include <cstdint>

// The filters of the analysis: a low-pass at the upper cut-off, a high-pass at the lower cut-off, and a
// band-pass between the two.
enum class FilterType { LowPass, HighPass, BandPass };

// The type's number where it leaves the program's own code: the DSP library's filter selector (0 low-pass,
// 1 high-pass, 2 band-pass).
constexpr int32_t FilterTypeCode(FilterType type) {
    switch (type) {
    case FilterType::LowPass:
        return QSD_FILTER_LOW;
    case FilterType::HighPass:
        return QSD_FILTER_HIGH;
    case FilterType::BandPass:
        return QSD_FILTER_BAND;
    }
    return QSD_FILTER_LOW;
}

// The cut-offs a type filters at: the upper one for a low-pass and a band-pass, the lower one for a
// high-pass and a band-pass.
constexpr bool UsesHighCutoff(FilterType type) {
    return type != FilterType::HighPass;
}
constexpr bool UsesLowCutoff(FilterType type) {
    return type != FilterType::LowPass;
}

#pragma once

#include "dsplib/math/AmplitudeFft.h"
#include "dsplib/math/FftPlanCache.h"

#include <cstdint>

namespace qsd {

// Everything QSD_Math keeps between calls, per thread. The defaults make every function usable before any
// set-up call: the cut-off factors pass a record through unchanged until fnQSD_AdjFilterCoeff sets them.
struct MathState {
    int32_t instrumentClass = 0; // 1, 2 or 0 for any other instrument
    uint64_t psPerDiv = 0;       // time base of the loaded file, picoseconds per division
    float highFactor = 100.0f;   // upper edge of the pass band (low-pass and band-pass)
    float lowFactor = 0.0f;      // lower edge of the pass band (high-pass and band-pass)
    FftPlanCache plans;
    SpectrumWindowCache windows;
};

// The calling thread's state object: threads may call QSD_Math side by side.
MathState& TheMathState();

} // namespace qsd

#pragma once

#include "dsplib/qsd_dsp.h"

namespace qsd {

// A frequency in hertz as a DspValue of unit kind Hz, with the prefix (p .. G) that brings the magnitude into
// [1, 1000) where the ladder allows; 0 and non-finite values keep the plain prefix.
DspValue MakeFrequencyValue(double hertz);

// The same value back in hertz.
double FrequencyValueToHertz(const DspValue& value);

} // namespace qsd

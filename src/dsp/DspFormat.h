#pragma once

#include "dsp/FrequencyValue.h"
#include "dsplib/qsd_dsp.h"

#include <cstdint>
#include <string>

// Prefix indices of DspValue: 0 "p", 1 "n", 2 "μ", 3 "m", 4 none, 5 "k", 6 "M", 7 "G".
constexpr int16_t kDspPrefixMicro = 2;
constexpr int16_t kDspPrefixNone = 4;
constexpr int16_t kDspPrefixGiga = 7;

// The text of a prefix index; empty for an index outside 0..7.
std::string DspPrefixText(int16_t prefix);

// The text of a unit kind (1 "s", 2 "Hz", 3 "V", 4 "DB", 5 "VV", 6 "V/V", 7 "VS", 8 "V/S", 9 "°", 10 "%");
// empty for any other kind.
std::string DspUnitKindText(uint16_t unitKind);

// The unit text of a library value: the kind's text preceded by the prefix's, except for degrees and
// percent, which take no prefix. A kind without a text gives the empty text (a bare prefix is no unit).
std::string DspUnitText(int16_t prefix, uint16_t unitKind);

// A library value brought into the range the program shows.
struct FormattedDspValue {
    float value = 0.0f;
    int16_t prefix = kDspPrefixNone; // the prefix index reached
    std::string unit;                // DspUnitText(prefix, kind)
};

// Rescales the value by steps of 1000 until 1 <= |value| < 1000 or the prefix reaches its end (7 going up,
// 0 going down), in float arithmetic. Degrees and percent are never rescaled; 0 and NaN stay as they are; a
// value of 1000 or more with a negative prefix index is left alone.
FormattedDspValue FormatDspValue(const DspValue& value);

// A library frequency in microhertz: FormatDspValue's value (widened to double) times 1000 per prefix step
// above "μ".
double DspFrequencyToMicrohertz(const DspValue& value);

// A library frequency as a frequency value of the unit registry: the unit whose text the value carries, then
// auto-ranged along the family (factor 1000). A prefix the family lacks ("p", "n", "G") is first moved to
// the nearest family unit ("μ" or "M") with the value rescaled, so it is never shown with a wrong unit.
FrequencyValue DspFrequencyToValue(const DspValue& value);

#pragma once

#include "dsplib/qsd_dsp.h"

#include <array>
#include <cstdint>

namespace qsd {

// The parameter codes of GetParaValue.
enum MeasureCode : int32_t {
    kVMax = 0,
    kVMin = 1,
    kVTop = 2,
    kVBase = 3,
    kVMid = 4,
    kPk2Pk = 5,
    kVAmp = 6,
    kAverage = 7,
    kRms = 8,
    kPeriodMean = 9,
    kPeriodRms = 10,
    kArea = 11,
    kPeriodArea = 12,
    kFreq = 13,
    kPeriod = 14,
    kRiseTime = 15,
    kFallTime = 16,
    kPPulse = 17,
    kNPulse = 18,
    kBurstPw = 19,
    kOverShoot = 20,
    kPreshoot = 21,
    kFallDelay = 22,
    kRiseDelay = 23,
    kPhase = 24,
    kPDuty = 25,
    kNDuty = 26,
};

constexpr int32_t kMeasureCodeCount = 27;

// One measured parameter in base units (volts, seconds, hertz, volt-seconds, percent, degrees).
struct ParamValue {
    bool valid = false;
    double value = 0.0;
};

using ParamTable = std::array<ParamValue, kMeasureCodeCount>;

// The unit kind (QSD_UNIT_*) every code reports its value in.
uint16_t UnitKindOf(int32_t code);

// `value` in base units as a DspValue of the given kind: percentages and degrees keep prefix index 4, every
// other kind gets the prefix that brings the magnitude into [1, 1000) (p to G; 0 keeps prefix 4).
DspValue ToDspValue(double value, uint16_t unitKind);

} // namespace qsd

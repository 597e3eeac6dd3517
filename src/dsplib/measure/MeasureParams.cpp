#include "dsplib/measure/MeasureParams.h"

#include <cmath>

namespace qsd {

uint16_t UnitKindOf(int32_t code) {
    switch (code) {
    case kVMax:
    case kVMin:
    case kVTop:
    case kVBase:
    case kVMid:
    case kPk2Pk:
    case kVAmp:
    case kAverage:
    case kRms:
    case kPeriodMean:
    case kPeriodRms:
        return QSD_UNIT_V;
    case kArea:
    case kPeriodArea:
        return QSD_UNIT_VS;
    case kFreq:
        return QSD_UNIT_HZ;
    case kPeriod:
    case kRiseTime:
    case kFallTime:
    case kPPulse:
    case kNPulse:
    case kBurstPw:
    case kFallDelay:
    case kRiseDelay:
        return QSD_UNIT_S;
    case kOverShoot:
    case kPreshoot:
    case kPDuty:
    case kNDuty:
        return QSD_UNIT_PERCENT;
    case kPhase:
        return QSD_UNIT_DEGREE;
    default:
        return 0;
    }
}

DspValue ToDspValue(double value, uint16_t unitKind) {
    DspValue out{0.0f, unitKind, QSD_PREFIX_NONE};
    if (unitKind == QSD_UNIT_PERCENT || unitKind == QSD_UNIT_DEGREE || value == 0.0 ||
        !std::isfinite(value)) {
        out.value = static_cast<float>(value);
        return out;
    }
    // Prefix index 4 is 10^0; each step is a factor of 1000. The scaling is done in double so the float
    // keeps all of its precision.
    int prefix = QSD_PREFIX_NONE + static_cast<int>(std::floor(std::log10(std::fabs(value)) / 3.0));
    prefix = prefix < 0 ? 0 : (prefix > 7 ? 7 : prefix);
    out.value = static_cast<float>(value / std::pow(1000.0, prefix - QSD_PREFIX_NONE));
    out.prefix = static_cast<int16_t>(prefix);
    return out;
}

} // namespace qsd

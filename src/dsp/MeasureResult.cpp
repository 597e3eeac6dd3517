/*
 * Turns a parameter code from 0 to 26 into its display name. The table's order is the code order,
 * so code 13 picks StringId::ParamFreq. The string is then loaded in the interface language or in
 * a given one.
 */
#include "dsp/MeasureResult.h"

#include "platform/StringTable.h"

#include <array>

namespace {

// String-table id of each parameter code's name.
constexpr std::array<StringId, 27> kParamNameIds = {
    StringId::ParamVMax,       StringId::ParamVMin,       StringId::ParamVTop,      StringId::ParamVBase,
    StringId::ParamVMid,       StringId::ParamPk2Pk,      StringId::ParamVAmp,      StringId::ParamAverage,
    StringId::ParamRms,        StringId::ParamPeriodMean, StringId::ParamPeriodRms, StringId::ParamArea,
    StringId::ParamPeriodArea, StringId::ParamFreq,       StringId::ParamPeriod,    StringId::ParamRiseTime,
    StringId::ParamFallTime,   StringId::ParamPPulse,     StringId::ParamNPulse,    StringId::ParamBurstPw,
    StringId::ParamOverShoot,  StringId::ParamPreshoot,   StringId::ParamFallDelay, StringId::ParamRiseDelay,
    StringId::ParamPhase,      StringId::ParamPDuty,      StringId::ParamNDuty};

} // namespace

std::string MeasureParamName(int32_t code) {
    // Negative or too-large codes give an empty name and are never used as an index into the
    // table.
    if (code < 0 || code >= static_cast<int32_t>(kParamNameIds.size())) {
        return {};
    }
    return LoadString(kParamNameIds[static_cast<size_t>(code)]);
}

// The same range check applies here; only the language passed to LoadString differs.
std::string MeasureParamName(int32_t code, uint16_t language) {
    if (code < 0 || code >= static_cast<int32_t>(kParamNameIds.size())) {
        return {};
    }
    return LoadString(kParamNameIds[static_cast<size_t>(code)], language);
}

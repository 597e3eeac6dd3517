#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class WDChannel;

// One measured parameter of one channel as the measurement dialog shows it.
struct MeasureResult {
    int32_t code = 0;   // parameter code of GetParaValue, 0..26
    float value = 0.0f; // after FormatDspValue
    std::string unit;   // DspUnitText of the value's prefix and unit kind
    bool valid = false; // false when the library had no value ("--" in the dialog)
};

// The results per measured channel, ordered by the channel's address (for the channels of one frame, their
// order in the frame).
using MeasureResultMap = std::map<const WDChannel*, std::vector<MeasureResult>>;

// The name of a parameter code in the user-interface language (StringId::ParamFreq and its kin); empty
// outside 0..26.
std::string MeasureParamName(int32_t code);
// The same in the given language (kLangEnglish, kLangChineseSimplified).
std::string MeasureParamName(int32_t code, uint16_t language);

// The parameter codes run from 0 to kMeasureParamCount - 1.
constexpr int32_t kMeasureParamCount = 27;

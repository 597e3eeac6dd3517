/*
 * Turns the DSP library's value records (value, prefix index, unit kind) into text and program
 * numbers. Text tables give prefixes and kinds, FormatDspValue rescales by powers of 1000 for
 * display, and the two frequency conversions build on these, one to microhertz and one to a
 * registry frequency unit that is then auto-ranged.
 */
#include "dsp/DspFormat.h"

#include "units/UnitRegistry.h"

#include <array>
#include <cmath>
#include <optional>

namespace {

constexpr std::array<const char*, 8> kPrefixTexts = {"p", "n", "\u03bc", "m", "", "k", "M", "G"};
constexpr std::array<const char*, 11> kUnitKindTexts = {"",    "s",  "Hz",  "V",      "DB", "VV",
                                                        "V/V", "VS", "V/S", "\u00b0", "%"};

// Values of these kinds keep their number and prefix index untouched, and their text carries no
// prefix.
bool IsUnscaledKind(uint16_t unitKind) {
    return unitKind == QSD_UNIT_DEGREE || unitKind == QSD_UNIT_PERCENT;
}

// Taken on the absolute value so negative readings rescale like positive ones; exactly 1000 is out
// of range.
bool InDisplayRange(float v) {
    const float a = std::fabs(v);
    return a >= 1.0f && a < 1000.0f;
}

// Unit codes of the frequency family: "μHz" is code 2, and each prefix step doubles the code.
constexpr int16_t kFamilyLowestPrefix = kDspPrefixMicro; // "μHz", code 2
constexpr int16_t kFamilyHighestPrefix = 6;              // "MHz", code 32

} // namespace

std::string DspPrefixText(int16_t prefix) {
    if (prefix < 0 || prefix >= static_cast<int16_t>(kPrefixTexts.size())) {
        return {};
    }
    return kPrefixTexts[static_cast<size_t>(prefix)];
}

std::string DspUnitKindText(uint16_t unitKind) {
    if (unitKind >= kUnitKindTexts.size()) {
        return {};
    }
    return kUnitKindTexts[unitKind];
}

std::string DspUnitText(int16_t prefix, uint16_t unitKind) {
    const std::string kind = DspUnitKindText(unitKind);
    if (kind.empty() || IsUnscaledKind(unitKind)) {
        return kind;
    }
    return DspPrefixText(prefix) + kind;
}

FormattedDspValue FormatDspValue(const DspValue& value) {
    float v = value.value;
    int16_t p = value.prefix;
    if (!IsUnscaledKind(value.unitKind)) {
        const float a = std::fabs(v);
        // Example: 1500 at prefix 4 divides once to 1.5 at prefix 5, "k". A value still too large
        // at prefix 7 stays large.
        if (a >= 1000.0f && p >= 0) {
            while (p < kDspPrefixGiga) {
                v /= 1000.0f;
                ++p;
                if (InDisplayRange(v)) {
                    break;
                }
            }
        } else if (a > 0.0f && a < 1.0f) {
            // Example: 0.002 at prefix 4 becomes 2 at prefix 3, "m"; an index above 7 is never
            // stepped down.
            while (p > 0 && p <= kDspPrefixGiga) {
                v *= 1000.0f;
                --p;
                if (InDisplayRange(v)) {
                    break;
                }
            }
        }
    }
    return {v, p, DspUnitText(p, value.unitKind)};
}

double DspFrequencyToMicrohertz(const DspValue& value) {
    const FormattedDspValue f = FormatDspValue(value);
    // Example: 1.5 at prefix 5 stays 1.5 and gives 1.5 × 1000^3 = 1.5e9 μHz.
    return static_cast<double>(f.value) * std::pow(1000.0, f.prefix - kDspPrefixMicro);
}

FrequencyValue DspFrequencyToValue(const DspValue& value) {
    const UnitRegistry& registry = TheUnitRegistry();
    double v = value.value;
    int32_t code = 8;
    if (const std::optional<int32_t> found =
            registry.CodeOf(UnitFamily::frequency, DspUnitText(value.prefix, value.unitKind))) {
        code = *found;
    } else {
        // "pHz", "nHz", "GHz" (or a prefix outside the table): the nearest unit of the family, rescaled.
        const int16_t p = value.prefix;
        const int16_t nearest = p < kFamilyLowestPrefix    ? kFamilyLowestPrefix
                                : p > kFamilyHighestPrefix ? kFamilyHighestPrefix
                                                           : p;
        // Example: 2 at prefix 7 becomes 2000 at prefix 6; 5 at prefix 1 becomes 0.005 at prefix
        // 2.
        v *= std::pow(1000.0, p - nearest);
        code = 1 << (nearest - 1); // prefix 2 -> code 2, ..., prefix 6 -> code 32
    }
    AutoRange(v, code, 1000.0, registry.Codes(UnitFamily::frequency));
    return {static_cast<float>(v), code};
}

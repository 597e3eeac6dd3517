#include "dsp/MeasureValue.h"

#include "dsp/DspFormat.h"
#include "dsplib/qsd_dsp.h"
#include "platform/StringPrintf.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <system_error>
#include <vector>

namespace {

// 10^(3i): exact in double up to 10^21, beyond every prefix's factor.
constexpr double kPowersOfTen[] = {1.0, 1e3, 1e6, 1e9, 1e12, 1e15, 1e18, 1e21};

// The unit kinds of the library's values and the last prefix index.
constexpr uint16_t kFirstUnitKind = QSD_UNIT_S;
constexpr uint16_t kLastUnitKind = QSD_UNIT_PERCENT;
constexpr int16_t kLastPrefix = kDspPrefixGiga;

bool TakesPrefix(uint16_t kind) {
    return kind != QSD_UNIT_DEGREE && kind != QSD_UNIT_PERCENT;
}

// One unit text the library gives: its kind, and the factor from it to the kind's base unit.
struct UnitEntry {
    std::string text;
    uint16_t kind = 0;
    double factor = 1.0;
    int32_t exponent = 0; // factor == 10^exponent, a multiple of 3
};

// Every unit text of every kind and prefix, kinds ascending and prefixes ascending within a kind, so the
// first entry with a text is the one a search of kinds and prefixes in that order finds. Made once: the
// measurement of every frame converts millions of results.
const std::vector<UnitEntry>& UnitEntries() {
    static const std::vector<UnitEntry> entries = [] {
        std::vector<UnitEntry> made;
        for (uint16_t kind = kFirstUnitKind; kind <= kLastUnitKind; ++kind) {
            for (int16_t prefix = 0; prefix <= kLastPrefix; ++prefix) {
                const int32_t exponent = TakesPrefix(kind) ? 3 * (prefix - kDspPrefixNone) : 0;
                made.push_back({DspUnitText(prefix, kind), kind, std::pow(10.0, exponent), exponent});
            }
        }
        return made;
    }();
    return entries;
}

const UnitEntry* FindUnit(const std::string& unit) {
    for (const UnitEntry& entry : UnitEntries()) {
        if (entry.text == unit) {
            return &entry;
        }
    }
    return nullptr;
}

// The unit kind whose base unit text is `baseUnit`; 0 for none.
uint16_t KindOfBaseUnit(const std::string& baseUnit) {
    for (uint16_t kind = kFirstUnitKind; kind <= kLastUnitKind; ++kind) {
        if (DspUnitKindText(kind) == baseUnit) {
            return kind;
        }
    }
    return 0;
}

} // namespace

std::optional<double> BaseUnitValue(float value, const std::string& unit, std::string& base) {
    base.clear();
    const UnitEntry* entry = FindUnit(unit);
    if (entry == nullptr) {
        return std::nullopt;
    }
    base = DspUnitKindText(entry->kind);
    // The library's single-precision value stands for the shortest decimal that reads back as it (1.56f
    // is "1.56", not 1.5599999427...): that decimal, scaled by an exact power of ten (multiplied for a
    // larger unit, divided for a smaller one), gives 1560 Hz and 6.4e-4 s rather than their neighbours.
    double decimal = static_cast<double>(value);
    if (std::isfinite(value)) {
        char text[24];
        const std::to_chars_result written = std::to_chars(text, text + sizeof text, value);
        if (written.ec == std::errc()) {
            std::from_chars(text, written.ptr, decimal);
        }
    }
    const double scale = kPowersOfTen[std::abs(entry->exponent) / 3];
    return entry->exponent >= 0 ? decimal * scale : decimal / scale;
}

std::optional<double> MeasureBaseValue(const MeasureResult& result, std::string& base) {
    const std::optional<double> value = BaseUnitValue(result.value, result.unit, base);
    if (!result.valid || !value || !std::isfinite(*value)) {
        return std::nullopt;
    }
    return value;
}

std::string BaseValueText(double value, const std::string& baseUnit) {
    const uint16_t kind = KindOfBaseUnit(baseUnit);
    if (kind == 0) {
        return StringPrintf("%0.2f%s", value, baseUnit.c_str());
    }
    // The dialog's path chooses the prefix: a library value of the kind without prefix, brought into
    // [1, 1000). The number is then scaled in double and rounded to the float the dialog holds, so that a
    // value half-way at the second decimal rounds as the dialog's does (scaling in float steps would not).
    const FormattedDspValue f = FormatDspValue(DspValue{static_cast<float>(value), kind, kDspPrefixNone});
    const UnitEntry* entry = FindUnit(f.unit);
    const double scaled = entry != nullptr && entry->factor != 0.0
                              ? static_cast<double>(static_cast<float>(value / entry->factor))
                              : static_cast<double>(f.value);
    return StringPrintf("%0.2f%s", scaled, f.unit.c_str());
}

std::string BaseValueText(const std::optional<double>& value, const std::string& baseUnit) {
    return value ? BaseValueText(*value, baseUnit) : std::string("--");
}

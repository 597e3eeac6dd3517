#include "units/UnitLadder.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

struct Ladder {
    int32_t count;
    std::array<const char*, 9> texts;
};

// Indexed by ut::UnitKind. The capital K of "KHz", "KSa/s", "KSa" and "KVV" is deliberate: these ladders
// spell kilo that way, unlike the unit registry.
constexpr std::array<Ladder, 14> kLadders = {{
    {9, {"pHz", "nHz", "\u03bcHz", "mHz", "Hz", "KHz", "MHz", "GHz", "THz"}},
    {6, {"ps", "ns", "\u03bcs", "ms", "s", "ks"}},
    {6, {"pVs", "nVs", "\u03bcVs", "mVs", "Vs", "kVs"}},
    {6, {"\u03bcSa/s", "mSa/s", "Sa/s", "KSa/s", "MSa/s", "GSa/s"}},
    {6, {"\u03bcSa", "mSa", "Sa", "KSa", "MSa", "GSa"}},
    {2, {"mVpp", "Vpp"}},
    {4, {"\u03bcV", "mV", "V", "kV"}},
    {4, {"\u03bcA", "mA", "A", "kA"}},
    {3, {"mdB", "dB", "kdB"}},
    {3, {"mVV", "VV", "KVV"}},
    {1, {"%"}},
    {1, {"\u00b0"}},
    {4, {"\u03bcW", "mW", "W", "kW"}},
    {4, {"\u03bcU", "mU", "U", "kU"}},
}};

const Ladder* LadderOf(ut::UnitKind kind) {
    const auto index = static_cast<int32_t>(kind);
    if (index < 0 || index >= static_cast<int32_t>(kLadders.size())) {
        return nullptr;
    }
    return &kLadders[static_cast<size_t>(index)];
}

} // namespace

namespace ut {

int32_t LevelCount(UnitKind kind) {
    const Ladder* ladder = LadderOf(kind);
    return ladder ? ladder->count : -1;
}

std::string_view LevelText(UnitKind kind, int32_t level) {
    const Ladder* ladder = LadderOf(kind);
    if (!ladder || level < 0 || level >= ladder->count) {
        return {};
    }
    return ladder->texts[static_cast<size_t>(level)];
}

} // namespace ut

PrefixedValue ScaleToPrefixOfKind(ut::UnitKind kind, float value, int32_t level) {
    const int32_t top = ut::LevelCount(kind) - 1;
    if (top <= 0 || value == 0.0f) {
        return {value, level, std::string(ut::LevelText(kind, level))};
    }
    float magnitude = std::fabs(value);
    if (magnitude >= 1000.0f) {
        while (level < top && magnitude >= 1000.0f) {
            magnitude /= 1000.0f;
            ++level;
        }
    } else if (magnitude < 1.0f) {
        while (level > 0 && magnitude <= 0.001f) {
            magnitude *= 1000.0f;
            --level;
        }
    }
    return {value < 0.0f ? -magnitude : magnitude, level, std::string(ut::LevelText(kind, level))};
}

uint64_t ConvertLevel(int32_t fromLevel, uint64_t value, int32_t toLevel) {
    if (fromLevel == toLevel) {
        return value;
    }
    // 1000 raised to the level distance by repeated squaring, in single precision like the rest of the
    // ladder arithmetic.
    const int64_t distance = static_cast<int64_t>(fromLevel) - static_cast<int64_t>(toLevel);
    uint64_t exponent = static_cast<uint64_t>(std::llabs(distance));
    float factor = 1.0f;
    float base = 1000.0f;
    while (exponent != 0) {
        if (exponent & 1u) {
            factor *= base;
        }
        base *= base;
        exponent >>= 1;
    }
    if (distance < 0) {
        factor = 1.0f / factor;
    }
    const float result = static_cast<float>(value) * factor;
    // Converting a float outside uint64's range is undefined; clamp instead (an infinite factor times 0 is
    // NaN and means 0).
    if (std::isnan(result) || result <= 0.0f) {
        return 0;
    }
    if (result >= 18446744073709551616.0f) {
        return std::numeric_limits<uint64_t>::max();
    }
    return static_cast<uint64_t>(result);
}

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ut {

// The unit kinds. Each has a ladder of unit texts, one per decimal prefix step of 1000 ("level"), level 0
// being the smallest unit.
enum UnitKind : int32_t {
    EFreq,
    ETime,
    EArea,
    ESampleRate,
    EPoint,
    EVpp,
    EVoltage,
    ECurrent,
    EDB,
    EVV,
    EPercent,
    EDegree,
    EWatt,
    EUnknown,
};

// Number of levels of the kind's ladder; -1 for a value outside the kinds above.
int32_t LevelCount(UnitKind kind);

// The unit text of `level` on the kind's ladder; empty for an unknown kind or a level off the ladder.
std::string_view LevelText(UnitKind kind, int32_t level);

} // namespace ut

// A value moved along a unit ladder: the number, its level and the unit text of that level.
struct PrefixedValue {
    float value = 0.0f;
    int32_t level = 0;
    std::string unit;
};

// ScaleToPrefix with the kind given at run time.
PrefixedValue ScaleToPrefixOfKind(ut::UnitKind kind, float value, int32_t level);

// Moves `value`, given at `level` of the kind's ladder, so that its magnitude lies in [1, 1000) where the
// ladder allows. Only magnitudes of 0.001 or less move down; anything between 0.001 and 1 stays where it is.
// Kinds with a single level never rescale.
template <ut::UnitKind Kind> PrefixedValue ScaleToPrefix(float value, int32_t level) {
    return ScaleToPrefixOfKind(Kind, value, level);
}

// Moves an integer value from one level to another: multiplies by 1000 per level step in single precision and
// truncates toward zero (2999 at level 0 becomes 2 at level 1). A result beyond the range of uint64
// saturates.
uint64_t ConvertLevel(int32_t fromLevel, uint64_t value, int32_t toLevel);

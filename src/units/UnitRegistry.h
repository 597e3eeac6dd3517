#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The unit families of the registry, in the registry's member order. The enumerators carry the member names
// so call sites read like the family they mean: TextOf(UnitFamily::frequency, 16) is "kHz".
enum class UnitFamily : int32_t {
    frequency,
    time,
    vpp,
    voltage,
    sampleRate,
    points,
    decibel,
    area,
    current,
    voltRatio,
    spare,
};

// Maps of unit codes to unit texts, one per quantity. Codes are 2, 4, 8, ...: one power of two per prefix
// step of 1000, so a value moves from code a to code b by multiplying it by 1000^(log2 a - log2 b). Code 8
// is the unprefixed unit of frequency, voltage and sample rate, code 32 that of time. The kilo prefix is a
// small "k" here. The contents are fixed at construction; TheUnitRegistry() is the shared instance.
class UnitRegistry {
public:
    using Family = UnitFamily;
    using Map = std::map<int32_t, std::string>;

    UnitRegistry();

    // The whole map of a family (empty for `spare` or a value outside the family list).
    const Map& MapOf(Family family) const;

    // The text of `code`; empty when the family lacks the code.
    std::string TextOf(Family family, int32_t code) const;

    // The family's codes in ascending order.
    std::vector<int32_t> Codes(Family family) const;

    // The family's texts in ascending code order.
    std::vector<std::string> Texts(Family family) const;

    // The first code (in ascending order) whose text equals `text` exactly, letter case included;
    // std::nullopt when none does.
    std::optional<int32_t> CodeOf(Family family, const std::string& text) const;

private:
    static constexpr size_t kFamilyCount = 11;
    std::array<Map, kFamilyCount> m_families;
};

// The process-wide registry; every user may share it since it never changes.
const UnitRegistry& TheUnitRegistry();

// Converts a value from one unit code to another of the same family: multiplies by 1000 per code step
// (code 2 -> code 8 divides by 10^6). A code that is not a positive power of two leaves the value unchanged.
double ConvertUnitCode(double value, int32_t fromCode, int32_t toCode);

// Scales `value`, given in the unit `code`, along `codes` (ascending, one step = `factor`) until its
// magnitude lies in [1, factor) or the list ends. Any magnitude below 1 moves down, unlike ScaleToPrefix.
// Nothing happens when factor is 0, the list is empty or `code` is not in it.
void AutoRange(double& value, int32_t& code, double factor, const std::vector<int32_t>& codes);

/*
 * Checks the unit registry's families, each of which pairs unit texts with codes. The codes are
 * powers of two, starting at 2 and doubling along the list. The tests look up texts and codes in
 * both directions and cover misses, spare families and unknown families. They also check
 * `ConvertUnitCode`, which rescales by 1000 for each doubling between two codes. Last, they check
 * `AutoRange`, which steps a value and its code along a code list until the magnitude fits the
 * factor.
 */
#include "units/UnitRegistry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using F = UnitRegistry::Family;

TEST(UnitRegistryTest, FamiliesListTheirUnitsInCodeOrder) {
    struct Case {
        F family;
        std::vector<std::string> texts;
    };
    // The `spare` family has no entries, so both its texts and its codes must come back empty.
    const Case cases[] = {
        {F::frequency, {"\u03bcHz", "mHz", "Hz", "kHz", "MHz"}},
        {F::time, {"ps", "ns", "\u03bcs", "ms", "s", "ks"}},
        {F::vpp, {"mVpp", "Vpp"}},
        {F::voltage, {"\u03bcV", "mV", "V", "kV"}},
        {F::sampleRate, {"\u03bcSa/s", "mSa/s", "Sa/s", "kSa/s", "MSa/s", "GSa/s"}},
        {F::points, {"\u03bcSa", "mSa", "Sa", "kSa", "MSa", "GSa"}},
        {F::decibel, {"mdB", "dB", "kdB"}},
        {F::area, {"pVs", "nVs", "\u03bcVs", "mVs", "Vs", "kVs"}},
        {F::current, {"\u03bcA", "mA", "A", "kA"}},
        {F::voltRatio, {"mVV", "VV", "kVV"}},
        {F::spare, {}},
    };
    const UnitRegistry& registry = TheUnitRegistry();
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.family));
        EXPECT_EQ(registry.Texts(c.family), c.texts);
        std::vector<int32_t> codes;
        for (size_t i = 0; i < c.texts.size(); ++i) {
            // The code for index i is 2 shifted left by i: 2, 4, 8, 16 and so on. That is why
            // "kHz", at index 3, maps to 16.
            codes.push_back(int32_t{2} << i);
        }
        EXPECT_EQ(registry.Codes(c.family), codes);
        for (size_t i = 0; i < codes.size(); ++i) {
            EXPECT_EQ(registry.TextOf(c.family, codes[i]), c.texts[i]);
            EXPECT_EQ(registry.CodeOf(c.family, c.texts[i]), codes[i]);
        }
    }
}

TEST(UnitRegistryTest, LookupsOfMissingEntries) {
    const UnitRegistry& registry = TheUnitRegistry();
    EXPECT_EQ(registry.CodeOf(F::frequency, "kHz"), 16);
    EXPECT_EQ(registry.CodeOf(F::frequency, "KHz"), std::nullopt) << "lookup is case-sensitive";
    EXPECT_EQ(registry.CodeOf(F::frequency, ""), std::nullopt);
    EXPECT_EQ(registry.CodeOf(F::spare, "Hz"), std::nullopt);
    EXPECT_EQ(registry.TextOf(F::voltage, 32), "");
    // A code that is not one of the family's powers of two, such as 3, has no text. So does 32,
    // which lies past the voltage list.
    EXPECT_EQ(registry.TextOf(F::voltage, 3), "");
    EXPECT_EQ(registry.TextOf(F::spare, 2), "");
    EXPECT_EQ(registry.TextOf(static_cast<F>(42), 2), "");
    EXPECT_TRUE(registry.Codes(static_cast<F>(-1)).empty());
}

TEST(UnitRegistryTest, ConvertUnitCodeStepsByThousands) {
    // Going from code 2 to code 8 is two doublings, so 5e6 is divided by 1000 twice to give 5.
    // Going from 16 down to 8 multiplies 2 by 1000.
    EXPECT_DOUBLE_EQ(ConvertUnitCode(5e6, 2, 8), 5.0);
    EXPECT_DOUBLE_EQ(ConvertUnitCode(1500.0, 2, 4), 1.5);
    EXPECT_DOUBLE_EQ(ConvertUnitCode(2.0, 16, 8), 2000.0);
    EXPECT_DOUBLE_EQ(ConvertUnitCode(7.0, 8, 8), 7.0);
    // A code of 3 or 0 is not a power of two, so the value is returned unchanged.
    EXPECT_DOUBLE_EQ(ConvertUnitCode(7.0, 3, 8), 7.0) << "not a power of two";
    EXPECT_DOUBLE_EQ(ConvertUnitCode(7.0, 0, 8), 7.0);
}

TEST(UnitRegistryTest, AutoRangeKeepsTheMagnitudeBetweenOneAndTheFactor) {
    struct Case {
        const char* what;
        double value;
        int32_t code;
        double factor;
        std::vector<int32_t> codes;
        double expectedValue;
        int32_t expectedCode;
    };
    const std::vector<int32_t> voltage = {2, 4, 8, 16};
    // The value is divided by the factor and the code moves to the next entry while the magnitude
    // is at least the factor. It moves back while the magnitude is below 1. Both stop at the ends
    // of the list. For example, with factor 10, 12345 at code 2 becomes 1234.5 at code 4 and then
    // 123.45 at code 8, the last code.
    const Case cases[] = {
        {"1.5 V from microvolts", 1.5e6, 2, 1000, voltage, 1.5, 8},
        {"0.5 V moves down to millivolts", 0.5, 8, 1000, voltage, 500, 4},
        {"no code below the first", 0.0002, 2, 1000, voltage, 0.0002, 2},
        {"stops at the last code", 5e12, 2, 1000, voltage, 5000, 16},
        {"negative keeps its sign", -2500, 2, 1000, voltage, -2.5, 4},
        {"already in range", 999, 4, 1000, voltage, 999, 4},
        {"zero moves to the first code", 0, 8, 1000, voltage, 0, 2},
        {"below 1 always moves down", 0.9, 8, 1000, voltage, 900, 4},
        {"factor 0 does nothing", 1.5e6, 2, 0, voltage, 1.5e6, 2},
        {"empty list does nothing", 1.5e6, 2, 1000, {}, 1.5e6, 2},
        {"code not in the list does nothing", 1.5e6, 32, 1000, voltage, 1.5e6, 32},
        {"factor 10", 12345, 2, 10, {2, 4, 8}, 123.45, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        double value = c.value;
        int32_t code = c.code;
        // `AutoRange` writes back through `value` and `code`, so the test copies the case's inputs
        // into locals first.
        AutoRange(value, code, c.factor, c.codes);
        EXPECT_DOUBLE_EQ(value, c.expectedValue);
        EXPECT_EQ(code, c.expectedCode);
    }
}

} // namespace

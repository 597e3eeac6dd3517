// Measured values in base units, and base values written as the measurement dialog writes a result.

#include "dsp/MeasureValue.h"

#include "platform/StringPrintf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace {

TEST(MeasureValueTest, UnitTextsGiveTheirBaseUnitAndFactor) {
    const struct {
        float value;
        const char* unit;
        std::optional<double> expected;
        const char* base;
    } cases[] = {
        {1.5f, "kHz", 1500.0, "Hz"},
        {640.0f, "\u03bcs", 640e-6, "s"},
        {3.0f, "V", 3.0, "V"},
        {2.0f, "mV", 2e-3, "V"},
        {5.0f, "GHz", 5e9, "Hz"},
        {7.0f, "ps", 7e-12, "s"},
        {1.0f, "mVS", 1e-3, "VS"},
        {50.0f, "%", 50.0, "%"}, // percent takes no prefix
        {90.0f, "\u00b0", 90.0, "\u00b0"},
        {1.0f, "furlong", std::nullopt, ""}, // not a unit the library gives
        {1.0f, "", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        std::string base = "stale";
        const std::optional<double> value = BaseUnitValue(c.value, c.unit, base);
        ASSERT_EQ(value.has_value(), c.expected.has_value());
        if (value) {
            EXPECT_NEAR(*value, *c.expected, std::fabs(*c.expected) * 1e-7);
        }
        EXPECT_EQ(base, c.base);
    }
}

TEST(MeasureValueTest, ValuesAreTheDecimalsTheLibrarysFloatsStandFor) {
    // A float holds about seven digits: 1.56f is 1.55999994..., which scaled to Hz would print as
    // 1559.9999427795410. The base value is the decimal the float stands for, scaled exactly, so that it
    // prints as the dialog's reading does: equal to the double literal, not merely near it.
    const struct {
        float value;
        const char* unit;
        double expected;
    } cases[] = {
        {1.56f, "kHz", 1560.0},      {2.4f, "V", 2.4},         {640.0f, "\u03bcs", 0.00064},
        {12.34f, "mV", 0.01234},     {0.1f, "ns", 1e-10},      {3.3f, "MHz", 3300000.0},
        {999.99f, "ps", 9.9999e-10}, {-1.25f, "ms", -0.00125}, {33.3f, "%", 33.3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + c.unit);
        std::string base;
        const std::optional<double> value = BaseUnitValue(c.value, c.unit, base);
        ASSERT_TRUE(value);
        EXPECT_EQ(*value, c.expected);
    }
    // Not finite stays as it is (and a result that is not finite has no base value).
    std::string base;
    EXPECT_TRUE(std::isinf(*BaseUnitValue(std::numeric_limits<float>::infinity(), "V", base)));
}

TEST(MeasureValueTest, AResultHasABaseValueOnlyWhenValidAndFinite) {
    std::string base;
    EXPECT_EQ(MeasureBaseValue({13, 1.5f, "kHz", true}, base), std::optional<double>(1500.0));
    EXPECT_FALSE(MeasureBaseValue({13, 1.5f, "kHz", false}, base));
    EXPECT_EQ(base, "Hz"); // an invalid result still names its unit
    EXPECT_FALSE(MeasureBaseValue({13, std::numeric_limits<float>::infinity(), "Hz", true}, base));
    EXPECT_FALSE(MeasureBaseValue({13, 1.0f, "??", true}, base));
}

TEST(MeasureValueTest, BaseValuesAreWrittenAsTheDialogWritesResults) {
    const struct {
        double value;
        const char* unit;
        const char* text;
    } cases[] = {
        {1562.5, "Hz", "1.56kHz"},
        {640e-6, "s", "640.00\u03bcs"},
        {3.0, "V", "3.00V"},
        {-0.25, "V", "-250.00mV"},
        {0.0, "V", "0.00V"},
        {150.0, "%", "150.00%"},
        {-45.0, "\u00b0", "-45.00\u00b0"},
        {2.0, "furlong", "2.00furlong"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BaseValueText(c.value, c.unit), c.text) << c.value << c.unit;
    }
}

// A library value the dialog writes as "%0.2f" of its float and unit comes back to the same text from its
// base value, also where it lies half-way at the second decimal (1.125 us is written 1.12us, as printf
// rounds the exact binary value).
TEST(MeasureValueTest, BaseValuesRoundTripToTheDialogsText) {
    const char* const units[] = {"\u03bcs", "ns", "ms", "kHz", "MHz", "mV", "V", "kV"};
    int mismatches = 0;
    for (const char* unit : units) {
        for (int k = 1000; k < 1000000; k += 31) {
            const float value = static_cast<float>(k) / 1000.0f; // 1.000 .. 999.999 with three decimals
            std::string base;
            const std::optional<double> baseValue = MeasureBaseValue({15, value, unit, true}, base);
            ASSERT_TRUE(baseValue.has_value()) << unit;
            const std::string dialog = StringPrintf("%0.2f%s", static_cast<double>(value), unit);
            if (BaseValueText(*baseValue, base) != dialog && ++mismatches <= 5) {
                ADD_FAILURE() << value << unit << ": " << BaseValueText(*baseValue, base) << " vs " << dialog;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
    std::string base;
    EXPECT_EQ(BaseValueText(*MeasureBaseValue({17, 1.125f, "\u03bcs", true}, base), base), "1.12\u03bcs");
}

} // namespace

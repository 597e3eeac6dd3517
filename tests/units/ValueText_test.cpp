/*
 * Checks how TimeText and VoltageText turn integer picosecond and microvolt counts into short
 * texts with a metric prefix, six significant digits and the C library's decimal separator. Each
 * table test runs its cases through one function and traces the input, so a failure shows which
 * value broke.
 */
#include "units/ValueText.h"

#include "support/PortugueseLocale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <limits>
#include <string>

namespace {

TEST(ValueTextTest, TimeTextScalesPicoseconds) {
    struct Case {
        uint64_t ps;
        const char* expected;
    };
    // 2500000000 ps divided by 1e9 is 2.5 ms. 1234567 ps is 1.234567 μs, cut to six significant
    // digits as 1.23457. The int64 maximum prints as "--", while the larger uint64 maximum prints
    // as a number in ks.
    const Case cases[] = {
        {0, "0ps"},
        {999, "999ps"},
        {1000, "1ns"},
        {1000000, "1\u03bcs"},
        {2500000000ull, "2.5ms"},
        {1000000000000ull, "1s"},
        {20000000000000000ull, "20ks"},
        {1234567, "1.23457\u03bcs"},
        {static_cast<uint64_t>(std::numeric_limits<int64_t>::max()), "--"},
        // Beyond the top rung the number grows instead.
        {std::numeric_limits<uint64_t>::max(), "18446.7ks"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ps);
        EXPECT_EQ(TimeText(c.ps), c.expected);
    }
}

TEST(ValueTextTest, VoltageTextScalesMicrovolts) {
    struct Case {
        int64_t uV;
        const char* expected;
    };
    const Case cases[] = {
        {0, "0\u03bcV"},
        {500000, "500mV"},
        {1234567, "1.23457V"},
        {-20000, "-20mV"},
        {-1, "-1\u03bcV"},
        {2000000000, "2kV"},
        {std::numeric_limits<int64_t>::max(), "--"},
        {std::numeric_limits<int64_t>::min(), "-9.22337e+09kV"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uV);
        EXPECT_EQ(VoltageText(c.uV), c.expected);
    }
}

// Texts follow the C library's numeric locale, so a Portuguese number format gives a decimal comma.
TEST(ValueTextTest, FollowsTheNumericLocale) {
    ScopedPortugueseLocale locale;
    ASSERT_TRUE(locale.Available()) << "no pt_BR locale: localedef or the locales package is missing";
    ASSERT_NE(std::setlocale(LC_NUMERIC, "pt_BR.UTF-8"), nullptr);
    EXPECT_EQ(VoltageText(1500000), "1,5V");
    EXPECT_EQ(TimeText(1234567), "1,23457\u03bcs");
    // Setting LC_NUMERIC back to C before the last check shows that the texts read the locale at
    // each call.
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(VoltageText(1500000), "1.5V");
}

} // namespace

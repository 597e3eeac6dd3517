/*
 * Checks the filter factor validation and the per-type cutoff helpers. CheckFilterFactors reports
 * one problem for a type's high and low factors, taken in a fixed order against a caller-given
 * half-open range. The type helpers report which cutoffs each type filters at and the number it is
 * known by.
 */
#include "dsp/FilterFactors.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using P = FilterFactorProblem;

// The factor range the analysis settings start with: [0, 101).
constexpr float kMin = 0.0f;
constexpr float kMax = 101.0f;
// The cases expect a non-number and infinity to be rejected as out of range, like any other value
// outside [min, max).
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInfinity = std::numeric_limits<float>::infinity();

// The high factor is checked first, then the low one, then the band width. Both factors are
// range-checked for every type. Only a band-pass needs high minus low of at least 10: 30 - 20 = 10
// passes, 29.99 - 20 = 9.99 fails, and 20 - 60 fails as upside down.
TEST(FilterFactorsTest, CheckFilterFactorsFindsTheFirstProblem) {
    const struct {
        const char* what;
        FilterType type;
        float high;
        float low;
        float min;
        float max;
        FilterFactorProblem problem;
    } cases[] = {
        {"low-pass within the range", FilterType::LowPass, 40.0f, 5.0f, kMin, kMax, P::None},
        {"the range's lower end belongs to it", FilterType::HighPass, 95.0f, 0.0f, kMin, kMax, P::None},
        {"the range's upper end does not", FilterType::LowPass, 101.0f, 5.0f, kMin, kMax, P::HighOutOfRange},
        {"just below the upper end", FilterType::LowPass, 100.99f, 5.0f, kMin, kMax, P::None},
        {"a negative factor", FilterType::HighPass, 95.0f, -0.5f, kMin, kMax, P::LowOutOfRange},
        {"both out: the upper one is named", FilterType::BandPass, 200.0f, -1.0f, kMin, kMax,
         P::HighOutOfRange},
        {"not a number is out of range", FilterType::LowPass, kNaN, 5.0f, kMin, kMax, P::HighOutOfRange},
        {"infinity is out of range", FilterType::HighPass, 95.0f, kInfinity, kMin, kMax, P::LowOutOfRange},
        // The factor a type does not filter at is handed on too, so it is checked as well.
        {"a low-pass with its unused lower factor out", FilterType::LowPass, 40.0f, 150.0f, kMin, kMax,
         P::LowOutOfRange},
        {"a high-pass with its unused upper factor out", FilterType::HighPass, 150.0f, 5.0f, kMin, kMax,
         P::HighOutOfRange},
        {"a narrower range from the settings", FilterType::LowPass, 40.0f, 5.0f, 10.0f, 50.0f,
         P::LowOutOfRange},
        {"band exactly ten apart", FilterType::BandPass, 30.0f, 20.0f, kMin, kMax, P::None},
        {"band just under ten apart", FilterType::BandPass, 29.99f, 20.0f, kMin, kMax, P::BandTooNarrow},
        {"band upside down", FilterType::BandPass, 20.0f, 60.0f, kMin, kMax, P::BandTooNarrow},
        {"the width rule is the band-pass's alone", FilterType::LowPass, 20.0f, 60.0f, kMin, kMax, P::None},
        {"out of range comes before too narrow", FilterType::BandPass, 101.0f, 95.0f, kMin, kMax,
         P::HighOutOfRange},
    };
    // The expected value is a single problem, so a case with several faults proves which one wins.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CheckFilterFactors(c.type, c.high, c.low, c.min, c.max), c.problem);
    }
}

// A low-pass filters at the high factor only, a high-pass at the low factor only, and a band-pass
// at both.
TEST(FilterFactorsTest, EachTypeFiltersAtItsOwnCutoffs) {
    EXPECT_TRUE(UsesHighCutoff(FilterType::LowPass));
    EXPECT_FALSE(UsesLowCutoff(FilterType::LowPass));
    EXPECT_FALSE(UsesHighCutoff(FilterType::HighPass));
    EXPECT_TRUE(UsesLowCutoff(FilterType::HighPass));
    EXPECT_TRUE(UsesHighCutoff(FilterType::BandPass));
    EXPECT_TRUE(UsesLowCutoff(FilterType::BandPass));
    // The numbers the library and the stored settings know the types by.
    EXPECT_EQ(FilterTypeCode(FilterType::LowPass), 0);
    EXPECT_EQ(FilterTypeCode(FilterType::HighPass), 1);
    EXPECT_EQ(FilterTypeCode(FilterType::BandPass), 2);
}

} // namespace

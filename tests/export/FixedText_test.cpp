/*
 * Tests AppendFixed6, WriteCsvNumber and AppendCsvNumber against the C library's "%f" text: six
 * rounded fraction digits, the chosen decimal separator, optional quotes, and room limits that
 * hold even the longest double. Fixed wraps AppendFixed6 in a fresh string and Printf gives the
 * snprintf reference, so most checks compare the two. Hand-picked cases pin rounding ties and the
 * change-over at 1e13. Random values and exact binary fractions sweep the fast path, and
 * LargestDoubleDigits supplies the exact digits of the largest double without relying on printf.
 */
#include "export/CsvNumberFormat.h"
#include "export/FixedText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

std::string Fixed(double value, char point = '.') {
    std::string out;
    AppendFixed6(out, value, point);
    return out;
}

std::string Printf(double value) {
    // 400 bytes hold any "%f" double. The longest text is the sign, 309 integer digits, the point
    // and six digits: 317 characters plus the terminator.
    char text[400];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

TEST(FixedTextTest, WritesSixRoundedFractionDigits) {
    struct Case {
        double value;
        const char* expected;
        const char* why;
    };
    // 9999999.9999995 rounds up at the sixth fraction digit and carries through all seven integer
    // nines, adding a digit to the integer part.
    const Case cases[] = {
        {0.0, "0.000000", "zero"},
        {-0.0, "-0.000000", "negative zero keeps its sign, as printf does"},
        {1.5, "1.500000", "exact binary fraction"},
        {-0.4, "-0.400000", "0.4 is not exact in binary; rounding hides it"},
        {0.48f, "0.480000", "a float widened to double"},
        {0.0078125, "0.007812", "2^-7: a tie at the seventh digit goes to the even 2"},
        {0.0234375, "0.023438", "3 x 2^-7: a tie goes up to the even 8"},
        {5e-7, "0.000000", "5e-7 lies just below the half in binary"},
        {5.000000000000001e-7, "0.000001", "just above the half"},
        {-1e-9, "-0.000000", "a negative value that rounds to zero keeps its sign"},
        {123456.789, "123456.789000", "integer digits"},
        {9999999.9999995, "10000000.000000", "rounding carries into the integer part"},
        {4.9406564584124654e-324, "0.000000", "the smallest subnormal"},
        {9999999999999.0, "9999999999999.000000", "just below the fast path's limit"},
        {1e13, "10000000000000.000000", "the C library's part"},
        {-2.5e20, "-250000000000000000000.000000", "the C library's part, negative"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(Fixed(c.value), c.expected);
    }
}

// The exact decimal digits of the largest double, (2^53 - 1) x 2^971, by schoolbook doubling.
std::string LargestDoubleDigits() {
    // Starts from the 53-bit mantissa 2^53 - 1 = 9007199254740991, split into its 16 decimal
    // digits.
    std::vector<int> digits; // least significant first
    for (uint64_t m = (uint64_t(1) << 53) - 1; m > 0; m /= 10) {
        digits.push_back(int(m % 10));
    }
    // Each pass doubles the whole number digit by digit. After 971 passes the vector holds (2^53 -
    // 1) x 2^971, which is exactly DBL_MAX.
    for (int i = 0; i < 971; ++i) {
        int carry = 0;
        for (int& d : digits) {
            const int twice = 2 * d + carry;
            d = twice % 10;
            carry = twice / 10;
        }
        // A digit doubles to at most 2 x 9 + 1 = 19, so the carry out of the top digit is 0 or 1
        // and grows the number by at most one digit.
        if (carry > 0) {
            digits.push_back(carry);
        }
    }
    std::string text;
    // The digits are stored least significant first, so they are read in reverse.
    for (auto d = digits.rbegin(); d != digits.rend(); ++d) {
        text += char('0' + *d);
    }
    return text;
}

TEST(FixedTextTest, TheLongestNumbersFillTheirRoomExactly) {
    // The most negative double is the longest text: a sign, its 309 integer digits, the separator and six
    // zeros, exactly kFixed6MaxLength characters; quoted, exactly kCsvNumberMaxLength. Nothing is written
    // past that room.
    const std::string digits = LargestDoubleDigits();
    ASSERT_EQ(digits.size(), 309u);
    ASSERT_EQ(digits.compare(0, 17, "17976931348623157"), 0);
    const double lowest = std::numeric_limits<double>::lowest();
    const struct {
        double value;
        CsvNumberFormat format;
        std::string expected;
    } cases[] = {
        {lowest, CsvNumberFormat{}, "-" + digits + ".000000"},
        {-lowest, CsvNumberFormat{}, digits + ".000000"},
        {lowest, CsvNumberFormat{',', true}, "\"-" + digits + ",000000\""},
        {double(std::numeric_limits<float>::lowest()), CsvNumberFormat{},
         "-340282346638528859811704183484516925440.000000"},
    };
    // These checks tie the constants to the texts: kFixed6MaxLength = 1 + 309 + 1 + 6 = 317, and
    // kCsvNumberMaxLength adds the two quotes for 319.
    EXPECT_EQ(cases[0].expected.size(), kFixed6MaxLength);
    EXPECT_EQ(cases[2].expected.size(), kCsvNumberMaxLength);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.substr(0, 12));
        constexpr size_t kGuard = 32;
        // The buffer is filled with '#' so that the 32 guard bytes past kCsvNumberMaxLength show
        // any write beyond the room. Bytes between a shorter text's end and that limit are not
        // checked.
        std::vector<char> buffer(kCsvNumberMaxLength + kGuard, '#');
        const char* start = buffer.data();
        const char* end = WriteCsvNumber(buffer.data(), c.value, c.format);
        EXPECT_EQ(std::string(start, end), c.expected);
        EXPECT_EQ(std::string(start + kCsvNumberMaxLength, kGuard), std::string(kGuard, '#'));
        // Fixed never quotes, so only the unquoted cases can be compared with Fixed and printf.
        if (!c.format.quoted) {
            EXPECT_EQ(Fixed(c.value), c.expected);
            EXPECT_EQ(Fixed(c.value), Printf(c.value));
        }
    }
}

TEST(FixedTextTest, UsesTheGivenDecimalSeparator) {
    EXPECT_EQ(Fixed(1.5, ','), "1,500000");
    EXPECT_EQ(Fixed(-2.5e20, ','), "-250000000000000000000,000000") << "the C library's text too";
    // Infinity has no decimal point, so asking for ',' leaves the C library's "inf" unchanged.
    EXPECT_EQ(Fixed(std::numeric_limits<double>::infinity(), ','), "inf");
}

TEST(FixedTextTest, NonFiniteValuesAsTheCLibraryWritesThem) {
    EXPECT_EQ(Fixed(std::numeric_limits<double>::infinity()),
              Printf(std::numeric_limits<double>::infinity()));
    EXPECT_EQ(Fixed(-std::numeric_limits<double>::infinity()),
              Printf(-std::numeric_limits<double>::infinity()));
    EXPECT_EQ(Fixed(std::nan("")), Printf(std::nan("")));
}

// The fast path against the C library on values of every magnitude the exports meet, on floats widened to
// double (the value columns), and on exact ties (multiples of 2^-k with a 5 in the seventh decimal).
TEST(FixedTextTest, MatchesTheCLibraryOnRandomValues) {
    // A fixed seed makes every run draw the same 200000 values, so a failure reproduces.
    std::mt19937_64 random(20240611);
    std::uniform_real_distribution<double> exponent(-12.0, 13.0);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int i = 0; i < 200000; ++i) {
        // The magnitudes run from 1e-12 up to 1e13 times a factor in (-1, 1), with both signs.
        const double value = unit(random) * std::pow(10.0, exponent(random));
        ASSERT_EQ(Fixed(value), Printf(value)) << value;
        // Rounding through float gives doubles with short binary mantissas, like the value
        // columns, which widen float samples.
        const double widened = double(static_cast<float>(value));
        ASSERT_EQ(Fixed(widened), Printf(widened)) << widened;
    }
    std::uniform_int_distribution<int64_t> numerator(-(int64_t(1) << 40), int64_t(1) << 40);
    for (int shift = 1; shift <= 60; ++shift) {
        for (int i = 0; i < 2000; ++i) {
            // Numerators stay below 2^53 and the exponent stays in range, so ldexp is exact. Each
            // value is exactly n / 2^shift, which is a finite binary fraction that printf rounds
            // exactly.
            const double value = std::ldexp(double(numerator(random)), -shift);
            ASSERT_EQ(Fixed(value), Printf(value)) << value;
        }
    }
}

TEST(FixedTextTest, CsvNumbersAreQuotedInPortugueseFormat) {
    std::string out;
    AppendCsvNumber(out, 1.5, CsvNumberFormat{',', true});
    EXPECT_EQ(out, "\"1,500000\"");
    EXPECT_EQ(out.size(), 10u) << "two quotes around the eight characters of 1,500000";
    out.clear();
    // The default format uses '.' and no quotes, so the output is exactly Fixed's text.
    AppendCsvNumber(out, -0.4, CsvNumberFormat{});
    EXPECT_EQ(out, "-0.400000");
}

} // namespace

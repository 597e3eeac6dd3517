/*
 * Tests the axis and label functions of the trend plot. TrendValueAxis chooses a value axis (first
 * line, step and number of lines) for a series' minimum and maximum and a limit on divisions.
 * TrendFrameAxis does the same for frame numbers, with whole steps and room added at both ends.
 * The label functions turn such an AxisSpan into texts with one metric prefix. TrendValueText and
 * TrendPrefixedUnit format a single value and a unit.
 */
#include "workspace/TrendAxes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

// One value axis case: a text printed on failure, the series' minimum and maximum, the division
// limit and the AxisSpan expected.
struct ValueAxisCase {
    const char* what;
    double min;
    double max;
    int32_t maxDivisions;
    AxisSpan expected;
};

TEST(TrendAxes, ValueAxisRunsOverWholeRoundDivisions) {
    // In the first case, 8 lines from -2 in steps of 2 reach -2 + 2 * 7 = 12, so 0 .. 10 lies
    // inside with room at both ends; a limit of 1 still gets 3 lines, -20, 0 and 20.
    const ValueAxisCase cases[] = {
        {"0 .. 10 V with 5 % room: steps of 2 from -2", 0.0, 10.0, 8, {-2.0, 2.0, 8}},
        {"1 kHz +- 10 Hz: steps of 5 Hz", 990.0, 1010.0, 8, {985.0, 5.0, 7}},
        {"given the wrong way round", 1010.0, 990.0, 8, {985.0, 5.0, 7}},
        {"1 .. 2 MHz", 1e6, 2e6, 8, {8e5, 2e5, 8}},
        {"1 .. 3 ns", 1e-9, 3e-9, 8, {5e-10, 5e-10, 7}},
        {"a short picture: two divisions at the least", 0.0, 10.0, 1, {-20.0, 20.0, 3}},
        {"a tall one: more divisions, smaller steps", 0.0, 10.0, 12, {-1.0, 1.0, 13}},
        {"negative values", -7.0, -3.0, 8, {-8.0, 1.0, 7}},
        // A constant series: centred on its value, 4 divisions above and below, 5 % of it in all.
        {"constant 3.2 V", 3.2, 3.2, 8, {3.0, 0.05, 9}},
        {"constant -5 V", -5.0, -5.0, 8, {-5.4, 0.1, 9}},
        {"constant 0: one base unit each way", 0.0, 0.0, 8, {-2.0, 0.5, 9}},
        {"constant 12.5: a smaller step that has it on a round line", 12.5, 12.5, 8, {12.1, 0.1, 9}},
        {"constant 1234.5678: no round step has it, lines at uneven values",
         1234.5678,
         1234.5678,
         8,
         {1154.5678, 20.0, 9}},
        {"constant in a short picture: an even number of divisions", 3.2, 3.2, 5, {3.0, 0.1, 5}},
        {"a spread below float precision is constant", 1000.0, 1000.0004, 8, {920.0002, 20.0, 9}},
        {"not a number: the axis of 0 .. 1", std::nan(""), 1.0, 8, {-0.2, 0.2, 8}},
        {"infinite: the axis of 0 .. 1", 0.0, std::numeric_limits<double>::infinity(), 8, {-0.2, 0.2, 8}},
        // Subnormal values: their steps would underflow to 0; the series is flat, one base unit each way.
        {"constant subnormal", 2e-323, 2e-323, 8, {2e-323 - 2.0, 0.5, 9}},
        {"subnormal spread", 1e-320, 3e-320, 8, {2e-320 - 2.0, 0.5, 9}},
    };
    // The tolerances scale with the expected step, so cases from nanoseconds to megahertz are
    // compared alike.
    for (const ValueAxisCase& c : cases) {
        const AxisSpan axis = TrendValueAxis(c.min, c.max, c.maxDivisions);
        EXPECT_NEAR(axis.first, c.expected.first, 1e-9 * std::fabs(c.expected.step)) << c.what;
        EXPECT_NEAR(axis.step, c.expected.step, 1e-12 * std::fabs(c.expected.step)) << c.what;
        EXPECT_EQ(axis.lines, c.expected.lines) << c.what;
    }
}

TEST(TrendAxes, ValueAxisHoldsEveryValueWithRoom) {
    // Random-looking ranges over many magnitudes: the values lie inside with room to the frame, the
    // divisions stay within the limit, and a varying series' lines stand at multiples of the step.
    for (int i = 0; i < 400; ++i) {
        // i % 25 gives magnitudes from 1e-12 to 1e12.
        const double magnitude = std::pow(10.0, double(i % 25) - 12.0);
        // The minimum is 1 to 3.22 magnitudes, negative on every third i.
        const double min = magnitude * (1.0 + 0.37 * double(i % 7)) * ((i % 3) == 0 ? -1.0 : 1.0);
        // The spread is 0.013 to 6.113 magnitudes, so these ranges always vary.
        const double max = min + magnitude * (0.013 + 0.61 * double(i % 11));
        // Division limits run from 2 to 12.
        const int32_t maxDivisions = 2 + i % 11;
        const AxisSpan axis = TrendValueAxis(min, max, maxDivisions);
        // The value of the top line.
        const double last = axis.first + axis.step * double(axis.lines - 1);
        // Room of 4 % of the spread at each end.
        const double room = 0.04 * (max - min);
        EXPECT_LE(axis.first, min - room) << i;
        EXPECT_GE(last, max + room) << i;
        // At least two divisions (3 lines) and at most the limit.
        EXPECT_GE(axis.lines, 3u) << i;
        EXPECT_LE(axis.lines, size_t(maxDivisions) + 1) << i;
        // The first line is a whole multiple of the step, so every line is too.
        const double multiple = axis.first / axis.step;
        EXPECT_NEAR(multiple, std::round(multiple), 1e-6) << i;
    }
}

// One frame axis case; pad is the room in frames added below the first frame and above the last.
struct FrameAxisCase {
    const char* what;
    uint32_t first;
    uint32_t last;
    double pad;
    int32_t maxDivisions;
    AxisSpan expected;
};

TEST(TrendAxes, FrameAxisStepsByWholeFrames) {
    const FrameAxisCase cases[] = {
        {"1000 frames", 1, 1000, 0.0, 11, {0.0, 100.0, 11}},
        {"1000 frames in a narrow picture", 1, 1000, 0.0, 2, {0.0, 500.0, 3}},
        {"10000 frames", 1, 10000, 0.0, 10, {0.0, 1000.0, 11}},
        {"5 frames with room for their points", 1, 5, 0.5, 10, {0.0, 1.0, 7}},
        {"one frame in the middle", 1, 1, 0.5, 10, {0.0, 1.0, 3}},
        {"one frame without room: still two divisions", 1, 1, 0.0, 10, {1.0, 1.0, 3}},
        {"frames 17 .. 23, four divisions", 17, 23, 0.5, 4, {16.0, 2.0, 5}},
        {"given the wrong way round", 23, 17, 0.5, 4, {16.0, 2.0, 5}},
        {"never a fractional step, however wide", 1, 3, 0.0, 14, {1.0, 1.0, 3}},
        {"the last frame numbers", 4294967290u, 4294967295u, 0.5, 10, {4294967289.0, 1.0, 8}},
    };
    for (const FrameAxisCase& c : cases) {
        const AxisSpan axis = TrendFrameAxis(c.first, c.last, c.pad, c.maxDivisions);
        // Whole frame numbers are exact in double, so the values must match to the last bit.
        EXPECT_DOUBLE_EQ(axis.first, c.expected.first) << c.what;
        EXPECT_DOUBLE_EQ(axis.step, c.expected.step) << c.what;
        EXPECT_EQ(axis.lines, c.expected.lines) << c.what;
    }
}

struct LabelCase {
    const char* what;
    AxisSpan span;
    const char* unit;
    std::vector<std::string> expected;
};

// The decimals follow the step: a step of 0.05 V gives two decimals on every label, "3.00" too,
// and 5 ns in microseconds is 0.005, three decimals, where milliseconds would need six.
TEST(TrendAxes, ValueLabelsCarryTheDigitsOfTheStepAndOnePrefix) {
    const LabelCase cases[] = {
        {"whole volts", {-2.0, 2.0, 8}, "V", {"-2", "0", "2", "4", "6", "8", "10", "12"}},
        {"around 1 kHz: plain hertz read shorter than 0.985k",
         {985.0, 5.0, 7},
         "Hz",
         {"985", "990", "995", "1000", "1005", "1010", "1015"}},
        {"0 .. 5 kHz: kilohertz read shorter than 5000",
         {0.0, 1000.0, 6},
         "Hz",
         {"0k", "1k", "2k", "3k", "4k", "5k"}},
        {"a constant 3.2 V",
         {3.0, 0.05, 9},
         "V",
         {"3.00", "3.05", "3.10", "3.15", "3.20", "3.25", "3.30", "3.35", "3.40"}},
        {"no negative zero", {-1.0, 0.5, 5}, "V", {"-1.0", "-0.5", "0.0", "0.5", "1.0"}},
        {"milliseconds", {0.0, 2e-4, 6}, "s", {"0.0m", "0.2m", "0.4m", "0.6m", "0.8m", "1.0m"}},
        {"nanoseconds", {5e-10, 5e-10, 4}, "s", {"0.5n", "1.0n", "1.5n", "2.0n"}},
        {"gigahertz", {0.0, 5e8, 3}, "Hz", {"0.0G", "0.5G", "1.0G"}},
        {"percent takes no prefix", {0.0, 2000.0, 3}, "%", {"0", "2000", "4000"}},
        {"nor do degrees", {-180.0, 90.0, 5}, "\u00b0", {"-180", "-90", "0", "90", "180"}},
        {"a constant's lines at uneven values get the decimals that tell them apart",
         {1154.5678, 20.0, 3},
         "Hz",
         {"1154.57", "1174.57", "1194.57"}},
        {"a spread of 10 ppm", {999.99, 0.002, 3}, "Hz", {"999.990", "999.992", "999.994"}},
        {"1 ms +- 15 ns: microseconds need fewer decimals than milliseconds",
         {0.999995e-3, 5e-9, 3},
         "s",
         {"999.995μ", "1000.000μ", "1000.005μ"}},
        {"no step: no labels", {1.0, 0.0, 3}, "V", {}},
    };
    for (const LabelCase& c : cases) {
        // Whole vectors are compared, so the number of labels and their order count too.
        EXPECT_EQ(TrendValueLabelTexts(c.span, c.unit), c.expected) << c.what;
    }
}

TEST(TrendAxes, FrameLabelsAreWholeNumbers) {
    EXPECT_EQ(TrendFrameLabelTexts({0.0, 100.0, 4}), (std::vector<std::string>{"0", "100", "200", "300"}));
    // Frames 16, 18 and 20, from first 16 and step 2.
    EXPECT_EQ(TrendFrameLabelTexts({16.0, 2.0, 3}), (std::vector<std::string>{"16", "18", "20"}));
    // Values above the int32 range still print as whole numbers.
    EXPECT_EQ(TrendFrameLabelTexts({4294967294.0, 1.0, 2}),
              (std::vector<std::string>{"4294967294", "4294967295"}));
}

struct ValueTextCase {
    double value;
    const char* unit;
    const char* expected;
};

TEST(TrendAxes, ValueTextScalesToOnePrefix) {
    const ValueTextCase cases[] = {
        {1023.4567, "Hz", "1.02346kHz"},
        {-0.02, "V", "-20mV"},
        {1.5e-9, "s", "1.5ns"},
        {0.0, "s", "0s"},
        {12.5, "%", "12.5%"},
        {1500.0, "%", "1500%"}, // percent never takes a prefix
        {45.0, "\u00b0", "45\u00b0"},
        {2e12, "Hz", "2000GHz"}, // the prefixes end at giga
        {0.5, "", "500m"},
        {std::nan(""), "V", "--"},
        {std::numeric_limits<double>::infinity(), "V", "--"},
    };
    for (const ValueTextCase& c : cases) {
        EXPECT_EQ(TrendValueText(c.value, c.unit), c.expected) << c.value << c.unit;
    }
}

TEST(TrendAxes, PrefixedUnitsFollowTheMeasurementTable) {
    // The first argument picks the prefix: here 5 gives kilo, 4 none, 3 milli and 2 micro, one
    // step per factor of a thousand.
    EXPECT_EQ(TrendPrefixedUnit(5, "Hz"), "kHz");
    EXPECT_EQ(TrendPrefixedUnit(2, "s"), "\u03bcs");
    EXPECT_EQ(TrendPrefixedUnit(4, "V"), "V");
    EXPECT_EQ(TrendPrefixedUnit(3, "%"), "%");
    EXPECT_EQ(TrendPrefixedUnit(3, "\u00b0"), "\u00b0");
    EXPECT_EQ(TrendPrefixedUnit(3, "A"), "mA"); // a unit the library does not name still takes prefixes
}

} // namespace

/*
 * Checks the per-kind unit ladders that the `ut` functions expose. It verifies each kind's level
 * count and its first and last level texts, and it checks how lookups outside the ladder behave.
 * It also checks `ScaleToPrefix`, which moves a value up or down the ladder in steps of 1000 and
 * returns the new value, level and unit text. Finally it checks `ConvertLevel`, which rescales an
 * integer between two levels in single precision and truncates the result.
 */
#include "units/UnitLadder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

TEST(UnitLadderTest, LaddersHaveTheirLevelsAndTexts) {
    struct Case {
        ut::UnitKind kind;
        int32_t count;
        const char* first;
        const char* last;
    };
    // Every kind with at least two levels expects the ladder's texts to run from the smallest
    // prefix at level 0 to the largest at count minus one. `EUnknown` still has a four-level
    // ladder with its own texts.
    const Case cases[] = {
        {ut::EFreq, 9, "pHz", "THz"},       {ut::ETime, 6, "ps", "ks"},
        {ut::EArea, 6, "pVs", "kVs"},       {ut::ESampleRate, 6, "\u03bcSa/s", "GSa/s"},
        {ut::EPoint, 6, "\u03bcSa", "GSa"}, {ut::EVpp, 2, "mVpp", "Vpp"},
        {ut::EVoltage, 4, "\u03bcV", "kV"}, {ut::ECurrent, 4, "\u03bcA", "kA"},
        {ut::EDB, 3, "mdB", "kdB"},         {ut::EVV, 3, "mVV", "KVV"},
        {ut::EPercent, 1, "%", "%"},        {ut::EDegree, 1, "\u00b0", "\u00b0"},
        {ut::EWatt, 4, "\u03bcW", "kW"},    {ut::EUnknown, 4, "\u03bcU", "kU"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(ut::LevelCount(c.kind), c.count);
        EXPECT_EQ(ut::LevelText(c.kind, 0), c.first);
        EXPECT_EQ(ut::LevelText(c.kind, c.count - 1), c.last);
        // One past the last level and level -1 are both out of range, so each must give an empty
        // text.
        EXPECT_EQ(ut::LevelText(c.kind, c.count), "");
        EXPECT_EQ(ut::LevelText(c.kind, -1), "");
    }
    // The ladders spell kilo with a capital K where the registry uses a small one.
    EXPECT_EQ(ut::LevelText(ut::EFreq, 5), "KHz");
    EXPECT_EQ(ut::LevelText(ut::ESampleRate, 3), "KSa/s");
    EXPECT_EQ(ut::LevelText(ut::EPoint, 3), "KSa");
    // A kind outside the table has no ladder.
    const auto outside = static_cast<ut::UnitKind>(99);
    EXPECT_EQ(ut::LevelCount(outside), -1);
    EXPECT_EQ(ut::LevelText(outside, 0), "");
}

TEST(UnitLadderTest, ScaleToPrefixMovesAlongTheLadder) {
    struct Case {
        const char* what;
        PrefixedValue (*scale)(float, int32_t);
        float value;
        int32_t start;
        float expectedValue;
        int32_t expectedLevel;
        const char* expectedUnit;
    };
    // Each step divides or multiplies by 1000. For example, 1.5e6 at level 0 (μV) divided twice
    // gives 1.5 at level 2 ("V"). From level 0, 5e12 can only climb to level 3 ("kV"), which
    // leaves 5000.
    const Case cases[] = {
        {"1.5 V from microvolts", ScaleToPrefix<ut::EVoltage>, 1.5e6f, 0, 1.5f, 2, "V"},
        {"stops at the top rung", ScaleToPrefix<ut::EVoltage>, 5e12f, 0, 5000.0f, 3, "kV"},
        {"negative keeps its sign", ScaleToPrefix<ut::EVoltage>, -2500.0f, 0, -2.5f, 1, "mV"},
        {"small value moves down", ScaleToPrefix<ut::ETime>, 0.0005f, 3, 0.5f, 2, "\u03bcs"},
        {"bottom rung cannot move down", ScaleToPrefix<ut::ETime>, 0.0005f, 0, 0.0005f, 0, "ps"},
        {"between 0.001 and 1 stays", ScaleToPrefix<ut::ETime>, 0.5f, 2, 0.5f, 2, "\u03bcs"},
        {"exactly 0.001 moves down", ScaleToPrefix<ut::ETime>, 0.001f, 2, 1.0f, 1, "ns"},
        {"999 stays", ScaleToPrefix<ut::ETime>, 999.0f, 0, 999.0f, 0, "ps"},
        {"exactly 1000 moves up", ScaleToPrefix<ut::ETime>, 1000.0f, 0, 1.0f, 1, "ns"},
        {"zero keeps its level", ScaleToPrefix<ut::ETime>, 0.0f, 3, 0.0f, 3, "ms"},
        {"single-level kind never rescales", ScaleToPrefix<ut::EPercent>, 12345.0f, 0, 12345.0f, 0, "%"},
        {"degree never rescales", ScaleToPrefix<ut::EDegree>, 0.0001f, 0, 0.0001f, 0, "\u00b0"},
        {"frequency reaches THz", ScaleToPrefix<ut::EFreq>, 2e26f, 0, 200.0f, 8, "THz"},
        {"start above the top stays", ScaleToPrefix<ut::EVoltage>, 5000.0f, 7, 5000.0f, 7, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // `scale` points at one instantiation of the `ScaleToPrefix` template, so each case picks
        // its kind through the function it stores.
        const PrefixedValue r = c.scale(c.value, c.start);
        EXPECT_FLOAT_EQ(r.value, c.expectedValue);
        EXPECT_EQ(r.level, c.expectedLevel);
        EXPECT_EQ(r.unit, c.expectedUnit);
    }
}

TEST(UnitLadderTest, ConvertLevelTruncatesInSinglePrecision) {
    struct Case {
        const char* what;
        int32_t from;
        uint64_t value;
        int32_t to;
        uint64_t expected;
    };
    // Each level is a factor of 1000, and the result is truncated. So 2999 μV becomes 2 mV, and
    // going from level 0 to level 3 turns 2 into 0.
    const Case cases[] = {
        {"same level unchanged", 2, 123456789012345ull, 2, 123456789012345ull},
        {"2999 uV is 2 mV", 0, 2999, 1, 2},
        {"3000 uV is 3 mV", 0, 3000, 1, 3},
        {"two levels down divides by 10^6", 0, 5000000, 2, 5},
        {"one level up multiplies", 1, 7, 0, 7000},
        {"three levels up", 0, 2, 3, 0},
        {"three levels down", 3, 2, 0, 2000000000},
        {"overflow saturates", 20, 1, 0, std::numeric_limits<uint64_t>::max()},
        {"zero times an infinite factor is zero", 20, 0, 0, 0},
        {"far down is zero", 0, 1000000, 20, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ConvertLevel(c.from, c.value, c.to), c.expected);
    }
}

} // namespace

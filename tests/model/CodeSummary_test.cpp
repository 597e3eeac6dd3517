#include "model/CodeSummary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// Codes of a random walk with occasional jumps, so that block extremes differ from block to block.
std::vector<int16_t> WalkCodes(int64_t count, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> step(-3, 3);
    std::uniform_int_distribution<int> jump(0, 999);
    std::vector<int16_t> codes(static_cast<size_t>(count));
    int value = 0;
    for (int16_t& code : codes) {
        value = jump(rng) == 0 ? value + step(rng) * 1000 : value + step(rng);
        value = std::clamp(value, -32768, 32767);
        code = int16_t(value);
    }
    return codes;
}

CodeSummary::Range PlainMinMax(const std::vector<int16_t>& codes, int64_t begin, int64_t end) {
    CodeSummary::Range r;
    for (int64_t i = std::max<int64_t>(begin, 0); i < std::min<int64_t>(end, int64_t(codes.size())); ++i) {
        r.Add(codes[size_t(i)]);
    }
    return r;
}

int64_t PlainFindLastOutside(const std::vector<int16_t>& codes, int64_t begin, int64_t end, int16_t low,
                             int16_t high) {
    begin = std::max<int64_t>(begin, 0);
    for (int64_t i = std::min<int64_t>(end, int64_t(codes.size())) - 1; i >= begin; --i) {
        if (codes[size_t(i)] < low || codes[size_t(i)] > high) {
            return i;
        }
    }
    return begin - 1;
}

} // namespace

TEST(CodeSummary, RangeQueriesMatchAPlainScan) {
    // Lengths around the block and group sizes (64 codes, groups of 8 blocks) and records with several
    // levels; ranges at random places and of random lengths, from one code to the whole record.
    const int64_t lengths[] = {1,     63, 64, 127, 128, 129, 1000, 64 * 8 * 8 + 5, 64 * 8 * 8 * 8 * 3 - 1,
                               300001};
    std::mt19937 rng(7);
    for (const int64_t n : lengths) {
        const std::vector<int16_t> codes = WalkCodes(n, uint32_t(n));
        const CodeSummary summary(codes.data(), n);
        ASSERT_EQ(summary.Count(), n);
        std::uniform_int_distribution<int64_t> position(0, n);
        for (int round = 0; round < 400; ++round) {
            int64_t begin = position(rng);
            int64_t end = position(rng);
            if (round % 4 == 0) {
                end = std::min<int64_t>(n, begin + 1 + round % 200); // short ranges
            }
            if (begin > end) {
                std::swap(begin, end);
            }
            if (round == 0) {
                begin = 0;
                end = n;
            }
            const CodeSummary::Range expected = PlainMinMax(codes, begin, end);
            const CodeSummary::Range got = summary.MinMax(begin, end);
            ASSERT_EQ(got.min, expected.min) << n << " [" << begin << ", " << end << ")";
            ASSERT_EQ(got.max, expected.max) << n << " [" << begin << ", " << end << ")";

            // A window of codes around a random code of the range: some ranges lie wholly inside it.
            const int16_t centre = codes[size_t(std::min<int64_t>(begin, n - 1))];
            const int16_t low = int16_t(std::max(-32768, centre - round % 50));
            const int16_t high = int16_t(std::min(32767, centre + round % 70));
            ASSERT_EQ(summary.FindLastOutside(begin, end, low, high),
                      PlainFindLastOutside(codes, begin, end, low, high))
                << n << " [" << begin << ", " << end << ") outside [" << low << ", " << high << "]";
        }
    }
}

TEST(CodeSummary, FindsTheLastCodeOutsideALongRunInside) {
    // A long run of one code ends the record: the search skips it block by block and lands on the code just
    // before it, wherever that lies relative to the blocks.
    for (const int64_t runLength : {int64_t(1), int64_t(63), int64_t(64), int64_t(5000), int64_t(262143)}) {
        std::vector<int16_t> codes(300000, 5);
        const int64_t lastOutside = int64_t(codes.size()) - runLength - 1;
        std::fill(codes.begin() + lastOutside + 1, codes.end(), int16_t(9));
        codes[size_t(lastOutside)] = 7;
        const CodeSummary summary(codes.data(), int64_t(codes.size()));
        EXPECT_EQ(summary.FindLastOutside(0, int64_t(codes.size()), 9, 9), lastOutside) << runLength;
        EXPECT_EQ(summary.FindLastOutside(lastOutside + 1, int64_t(codes.size()), 9, 9), lastOutside)
            << runLength;
        EXPECT_EQ(summary.FindLastOutside(0, int64_t(codes.size()), 5, 9), -1) << runLength;
    }
}

TEST(CodeSummary, EdgesAndEmptySummaries) {
    const std::vector<int16_t> codes = WalkCodes(1000, 3);
    const CodeSummary summary(codes.data(), 1000);
    struct Case {
        const char* what;
        int64_t begin;
        int64_t end;
    } cases[] = {
        {"begin before the record", -50, 300},
        {"end beyond the record", 700, 5000},
        {"both outside", -10, 2000},
        {"empty", 400, 400},
        {"reversed", 500, 100},
        {"wholly beyond", 1000, 1200},
    };
    for (const Case& c : cases) {
        const CodeSummary::Range expected = PlainMinMax(codes, c.begin, c.end);
        const CodeSummary::Range got = summary.MinMax(c.begin, c.end);
        EXPECT_EQ(got.Empty(), expected.Empty()) << c.what;
        if (!expected.Empty()) {
            EXPECT_EQ(got.min, expected.min) << c.what;
            EXPECT_EQ(got.max, expected.max) << c.what;
        }
        EXPECT_EQ(summary.FindLastOutside(c.begin, c.end, 0, 0),
                  PlainFindLastOutside(codes, c.begin, c.end, 0, 0))
            << c.what;
    }

    for (const CodeSummary& empty :
         {CodeSummary(), CodeSummary(nullptr, 100), CodeSummary(codes.data(), 0)}) {
        EXPECT_EQ(empty.Count(), 0);
        EXPECT_TRUE(empty.MinMax(0, 100).Empty());
        EXPECT_EQ(empty.FindLastOutside(0, 100, 0, 0), -1);
        EXPECT_EQ(empty.MemoryBytes(), 0u);
    }
}

TEST(CodeSummary, CostsAFractionOfTheCodes) {
    // About 4 bytes per 64 codes at the finest level, a seventh more above it.
    const std::vector<int16_t> codes = WalkCodes(1 << 20, 11);
    const CodeSummary summary(codes.data(), int64_t(codes.size()));
    EXPECT_LE(summary.MemoryBytes(), codes.size() * 4 / 64 * 8 / 7 + 64);
    EXPECT_GE(summary.LevelCount(), 5u);
}

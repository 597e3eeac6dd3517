#include "model/WDChannel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

struct SetSamplesCase {
    const char* what;
    WDSampleStorage storage;
    std::vector<int16_t> codes;
    std::vector<int16_t> kept;
};

TEST(WDChannelTest, SetSamplesKeepsCodesUpToTheEndMarker) {
    const SetSamplesCase cases[] = {
        {"marker 255 at index 3 cuts", WDSampleStorage::Copy, {10, 20, 30, 255, 40}, {10, 20, 30}},
        {"marker at index 1 is data", WDSampleStorage::Copy, {10, 255, 20}, {10, 255, 20}},
        {"first marker at index 0 keeps all",
         WDSampleStorage::Copy,
         {0, 0, 12, 255, 30},
         {0, 0, 12, 255, 30}},
        {"marker -1 cuts", WDSampleStorage::Copy, {5, 6, -1, 7}, {5, 6}},
        {"marker 2047 cuts", WDSampleStorage::Copy, {5, 6, 7, 2047}, {5, 6, 7}},
        {"no marker keeps all", WDSampleStorage::Copy, {1, 2, 3}, {1, 2, 3}},
        {"borrow keeps every code", WDSampleStorage::Borrow, {10, 20, 30, 255, 40}, {10, 20, 30, 255, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WDChannel channel;
        channel.SetSetting(WDChannelSetting{}, c.storage);
        channel.SetSamples(c.codes.data(), static_cast<int64_t>(c.codes.size()));
        ASSERT_EQ(channel.SampleCount(), c.kept.size());
        ASSERT_NE(channel.Samples(), nullptr);
        EXPECT_EQ(std::vector<int16_t>(channel.Samples(), channel.Samples() + channel.SampleCount()), c.kept);
        EXPECT_EQ(channel.Samples() == c.codes.data(), c.storage == WDSampleStorage::Borrow);
    }
}

TEST(WDChannelTest, SetSamplesIgnoresNullAndEmptyInput) {
    WDChannel channel;
    const std::vector<int16_t> codes{1, 2, 3};
    channel.SetSamples(codes, -1);
    channel.SetSamples(nullptr, 5);
    channel.SetSamples(codes.data(), 0);
    channel.SetSamples(codes.data(), -4);
    EXPECT_EQ(channel.SampleCount(), 3u);
}

TEST(WDChannelTest, SetSamplesFromVectorHonoursTheLimit) {
    const std::vector<int16_t> codes{1, 2, 3, 4, 5};
    const struct {
        int64_t limit;
        uint32_t expected;
    } cases[] = {{-1, 5}, {3, 3}, {9, 5}};
    for (const auto& c : cases) {
        WDChannel channel;
        channel.SetSamples(codes, c.limit);
        EXPECT_EQ(channel.SampleCount(), c.expected) << "limit " << c.limit;
    }
}

TEST(WDChannelTest, DerivedScales) {
    WDChannelSetting setting;
    setting.probeExponent = 3;
    setting.timePerDiv = 1000000;
    setting.hPointsPerDiv = 50;
    setting.samplePeriod = 4000;
    WDChannel channel;
    channel.SetSetting(setting, WDSampleStorage::Copy);
    EXPECT_EQ(channel.ProbeFactor(), 1000);
    EXPECT_DOUBLE_EQ(channel.TimePerPoint(), 20000.0);
    EXPECT_EQ(channel.SamplesPerPoint(), 5);

    for (const auto& [exponent, factor] : {std::pair<int32_t, int32_t>{0, 1},
                                           {2, 100},
                                           {9, 1000000000},
                                           {10, INT32_MAX},
                                           {255, INT32_MAX},
                                           {-1, 0}}) {
        WDChannelSetting probe;
        probe.probeExponent = exponent;
        WDChannel c;
        c.SetSetting(probe, WDSampleStorage::Copy);
        EXPECT_EQ(c.ProbeFactor(), factor) << "exponent " << exponent;
    }

    setting.samplePeriod = 0.0;
    channel.SetSetting(setting, WDSampleStorage::Copy);
    EXPECT_EQ(channel.SamplesPerPoint(), 0);
}

} // namespace

namespace {

// The extremes the summary gives for the whole record, against a plain scan of the channel's codes.
void ExpectSummaryOfItsOwnCodes(const WDChannel& channel) {
    const std::shared_ptr<const CodeSummary> summary = channel.Summary();
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->Codes(), channel.Samples());
    EXPECT_EQ(summary->Count(), int64_t{channel.SampleCount()});
    const int16_t* codes = channel.Samples();
    const auto [lowest, highest] = std::minmax_element(codes, codes + channel.SampleCount());
    const CodeSummary::Range range = summary->MinMax(0, channel.SampleCount());
    EXPECT_EQ(range.min, *lowest);
    EXPECT_EQ(range.max, *highest);
}

std::vector<int16_t> Ramp(int16_t from, size_t count) {
    std::vector<int16_t> codes(count);
    for (size_t i = 0; i < count; ++i) {
        codes[i] = static_cast<int16_t>(from + static_cast<int16_t>(i % 1000));
    }
    return codes;
}

} // namespace

TEST(WDChannelSummaryTest, OneSummaryServesEveryUseOfTheSameCodes) {
    const std::vector<int16_t> codes = Ramp(300, 5000);
    for (const WDSampleStorage storage : {WDSampleStorage::Copy, WDSampleStorage::Borrow}) {
        SCOPED_TRACE(storage == WDSampleStorage::Copy ? "copy" : "borrow");
        WDChannel channel;
        channel.SetSetting({}, storage);
        EXPECT_EQ(channel.Summary(), nullptr) << "no codes, no summary";
        channel.SetSamples(codes.data(), int64_t(codes.size()));
        const auto first = channel.Summary();
        ExpectSummaryOfItsOwnCodes(channel);
        EXPECT_EQ(channel.Summary(), first) << "built once";

        // A copy that owns its codes holds them elsewhere and gets its own summary; a borrowing copy points
        // at the same codes and shares it; a moved channel keeps its codes and its summary.
        const WDChannel copy = channel;
        ExpectSummaryOfItsOwnCodes(copy);
        EXPECT_EQ(copy.Summary() == first, storage == WDSampleStorage::Borrow);
        WDChannel moved = std::move(channel);
        EXPECT_EQ(moved.Summary(), first);
    }
}

TEST(WDChannelSummaryTest, NewCodesGetANewSummary) {
    // Each change of the codes, even into the same buffer with the same length, is summarised afresh.
    const std::vector<int16_t> low = Ramp(300, 4096);
    const std::vector<int16_t> high = Ramp(3000, 4096);
    WDChannel channel;
    channel.SetSetting({}, WDSampleStorage::Copy);
    channel.SetSamples(low.data(), int64_t(low.size()));
    ASSERT_NE(channel.Summary(), nullptr);
    channel.SetSamples(high.data(), int64_t(high.size()));
    ExpectSummaryOfItsOwnCodes(channel);
    EXPECT_EQ(channel.Summary()->MinMax(0, 4096).min, 3000);

    channel.SetComputedSamples(Ramp(-500, 100));
    ExpectSummaryOfItsOwnCodes(channel);
    EXPECT_EQ(channel.Summary()->MinMax(0, 100).min, -500);

    // Switching the storage points the channel at other codes.
    std::vector<int16_t> borrowed = Ramp(7000, 64);
    channel.SetSetting({}, WDSampleStorage::Borrow);
    channel.SetSamples(borrowed.data(), int64_t(borrowed.size()));
    ExpectSummaryOfItsOwnCodes(channel);
    channel.SetSetting({}, WDSampleStorage::Copy);
    ExpectSummaryOfItsOwnCodes(channel);
    EXPECT_EQ(channel.Summary()->MinMax(0, channel.SampleCount()).min, -500);
}

namespace {

std::vector<int16_t> Codes(size_t count) {
    std::vector<int16_t> codes(count);
    for (size_t i = 0; i < count; ++i) {
        codes[i] = static_cast<int16_t>(300 + i % 50);
    }
    return codes;
}

} // namespace

TEST(WDChannelTest, OwnedRecordsOfEveryLengthSurviveCopiesAndMoves) {
    // Up to four owned codes live inside the channel, more on the heap; both kinds must be duplicated by
    // copies, handed over by moves, and cut back by an end marker (into the channel, or a smaller block).
    const struct {
        const char* what;
        std::vector<int16_t> codes;
        size_t kept;
    } cases[] = {
        {"one code", Codes(1), 1},
        {"four codes", Codes(4), 4},
        {"five codes", Codes(5), 5},
        {"a long record", Codes(70000), 70000},
        {"a long record cut to three",
         [] {
             auto c = Codes(5000);
             c[3] = 255;
             return c;
         }(),
         3},
        {"a long record cut to a hundred",
         [] {
             auto c = Codes(5000);
             c[100] = -1;
             return c;
         }(),
         100},
        {"a record cut in its second chunk",
         [] {
             auto c = Codes(40000);
             c[20000] = 0;
             return c;
         }(),
         20000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<int16_t> expected(c.codes.begin(), c.codes.begin() + long(c.kept));
        auto original = std::make_unique<WDChannel>();
        original->SetSetting(WDChannelSetting{}, WDSampleStorage::Copy);
        original->SetSamples(c.codes, -1);
        ASSERT_EQ(std::vector<int16_t>(original->Samples(), original->Samples() + original->SampleCount()),
                  expected);

        WDChannel copy = *original;
        WDChannel assigned;
        assigned.SetSamples(Codes(9), -1);
        assigned = *original;
        EXPECT_NE(copy.Samples(), original->Samples());
        const int16_t* owned = original->Samples();
        WDChannel moved = std::move(*original);
        if (c.kept > CodeStore::kLocalCodes) {
            EXPECT_EQ(moved.Samples(), owned) << "a move hands the block over";
        }
        original.reset();
        for (const WDChannel* channel : {&copy, &assigned, &moved}) {
            ASSERT_EQ(channel->SampleCount(), c.kept);
            EXPECT_EQ(std::vector<int16_t>(channel->Samples(), channel->Samples() + channel->SampleCount()),
                      expected);
        }
    }
}

TEST(WDChannelTest, SharedSettingsChangeOnlyForTheChannelChanged) {
    WDChannelSetting setting;
    setting.index = 2;
    setting.name = "CH3";
    setting.voltsPerDiv = 500000;
    WDChannel a;
    a.SetSetting(setting, WDSampleStorage::Copy);
    WDChannel b;
    b.SetSetting(setting, WDSampleStorage::Copy);
    ASSERT_TRUE(b.ShareSettingWith(a));
    EXPECT_EQ(&b.Setting(), &a.Setting()) << "held once";

    // A new ratio, new settings or a copy's change never reach the channel it shares with.
    b.SetScaleRatio(2.0f);
    EXPECT_FLOAT_EQ(a.ScaleRatio(), 1.0f);
    EXPECT_FLOAT_EQ(b.ScaleRatio(), 2.0f);
    WDChannel copy = a;
    WDChannelSetting other = setting;
    other.zeroCode = 99;
    copy.SetSetting(other, WDSampleStorage::Copy);
    EXPECT_EQ(a.ZeroCode(), 0);
    EXPECT_EQ(copy.ZeroCode(), 99);
    EXPECT_EQ(a.Name(), "CH3");

    // Only equal settings with the same storage are shared.
    EXPECT_FALSE(b.ShareSettingWith(a)) << "the ratios differ";
    EXPECT_FALSE(copy.ShareSettingWith(a)) << "the zero codes differ";
    WDChannel borrowing;
    borrowing.SetSetting(setting, WDSampleStorage::Borrow);
    EXPECT_FALSE(borrowing.ShareSettingWith(a));
    EXPECT_EQ(borrowing.Storage(), WDSampleStorage::Borrow);
    EXPECT_TRUE(WDChannel().ShareSettingWith(WDChannel()))
        << "both hold the defaults, and nothing of their own";
    EXPECT_FALSE(WDChannel().ShareSettingWith(a));
}

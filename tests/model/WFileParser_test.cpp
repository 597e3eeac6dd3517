#include "model/WFileParser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

WDChannel ChannelWithScale(uint64_t voltsPerDiv, int32_t probeExponent) {
    WDChannelSetting setting;
    setting.voltsPerDiv = voltsPerDiv;
    setting.probeExponent = probeExponent;
    WDChannel channel;
    channel.SetSetting(setting, WDSampleStorage::Copy);
    return channel;
}

TEST(WFileParserTest, ScaleByDecade) {
    const struct {
        uint64_t value;
        int32_t exponent;
        uint64_t expected;
    } cases[] = {
        {1000000, 3, 1000},    // 1000X probe
        {5, -2, 500},          // negative exponents multiply
        {1000000, 0, 1000000}, // 1X
        {999, 3, 0},           // truncated
        {123456789, 1, 12345678},
        {UINT64_MAX, -3, UINT64_MAX}, // beyond the range: saturates instead of wrapping
        {0, -400, 0},                 // the power overflows; zero stays zero
        {7, -400, UINT64_MAX},
        {1000000, 400, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WFileParser::ScaleByDecade(c.value, c.exponent), c.expected)
            << c.value << " exponent " << c.exponent;
    }
}

TEST(WFileParserTest, NormaliseChannelScalesAgainstTheLargestInputScale) {
    // CH1 1 V/div through a 10X probe is 100 mV/div at the input; CH2 50 mV/div direct.
    std::vector<WDChannel> channels{ChannelWithScale(1000000, 1), ChannelWithScale(50000, 0)};
    WFileParser::NormaliseChannelScales(channels);
    EXPECT_FLOAT_EQ(channels[0].ScaleRatio(), 1.0f);
    EXPECT_FLOAT_EQ(channels[1].ScaleRatio(), 2.0f);

    std::vector<WDChannel> three{ChannelWithScale(20000, 0), ChannelWithScale(5000000, 2),
                                 ChannelWithScale(3000, 0)};
    WFileParser::NormaliseChannelScales(three);
    EXPECT_FLOAT_EQ(three[0].ScaleRatio(), 2.5f);
    EXPECT_FLOAT_EQ(three[1].ScaleRatio(), 1.0f);
    EXPECT_FLOAT_EQ(three[2].ScaleRatio(), 50000.0f / 3000.0f);
}

TEST(WFileParserTest, NormaliseChannelScalesLeavesSingleAndZeroScaleChannelsAtOne) {
    std::vector<WDChannel> single{ChannelWithScale(1000000, 1)};
    single[0].SetScaleRatio(7.0f);
    WFileParser::NormaliseChannelScales(single);
    EXPECT_FLOAT_EQ(single[0].ScaleRatio(), 7.0f) << "a single channel is not touched";

    // A scale of 0 (or one that the probe divides down to 0) has no ratio: it keeps a finite 1.0.
    std::vector<WDChannel> channels{ChannelWithScale(0, 0), ChannelWithScale(500, 3),
                                    ChannelWithScale(200000, 0)};
    WFileParser::NormaliseChannelScales(channels);
    for (const WDChannel& channel : channels) {
        EXPECT_TRUE(std::isfinite(channel.ScaleRatio()));
    }
    EXPECT_FLOAT_EQ(channels[0].ScaleRatio(), 1.0f);
    EXPECT_FLOAT_EQ(channels[1].ScaleRatio(), 1.0f);
    EXPECT_FLOAT_EQ(channels[2].ScaleRatio(), 1.0f);

    std::vector<WDChannel> allZero{ChannelWithScale(0, 0), ChannelWithScale(0, 0)};
    WFileParser::NormaliseChannelScales(allZero);
    EXPECT_FLOAT_EQ(allZero[0].ScaleRatio(), 1.0f);
}

TEST(WFileParserTest, DsoTypeOf) {
    EXPECT_EQ(WFileParser::DsoTypeOf("QSD4417RT"), 3);
    EXPECT_EQ(WFileParser::DsoTypeOf("qsd4417rt"), 3);
    EXPECT_EQ(WFileParser::DsoTypeOf("KQM5100RX"), 1);
    EXPECT_EQ(WFileParser::DsoTypeOf("QSD4417R"), 1);
    EXPECT_EQ(WFileParser::DsoTypeOf(""), 1);
}

} // namespace

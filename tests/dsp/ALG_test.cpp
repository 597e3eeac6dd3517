#include "dsp/ALG.h"

#include "dsp/MeasureResult.h"
#include "model/WDChannel.h"
#include "model/WDDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// A channel sampled at 1 us (10^6 ps) with 0.1 mV codes (100 uV), 10 display points per division of 100 us.
// The channel borrows its codes so that codes the instrument uses as end markers (0, 255) stay data.
struct TestChannel {
    std::vector<int16_t> codes;
    WDChannel channel;

    TestChannel(int32_t count, const std::function<double(double)>& volts, int32_t index = 0) {
        codes.resize(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            codes[static_cast<size_t>(i)] = static_cast<int16_t>(std::lround(volts(i * 1e-6) / 1e-4));
        }
        WDChannelSetting s;
        s.index = index;
        s.name = "CH" + std::to_string(index + 1);
        s.samplePeriod = 1e6;
        s.voltsPerCode = 100.0;
        s.timePerDiv = 100000000;
        s.hPointsPerDiv = 10;
        s.vPointsPerDiv = 25;
        channel.SetSetting(s, WDSampleStorage::Borrow);
        channel.SetSamples(codes.data(), count);
    }
};

double Sine(double t, double phaseDeg = 0.0) {
    return std::sin(2 * kPi * 1000.0 * t - phaseDeg * kPi / 180.0);
}

std::vector<int32_t> CodesOf(const std::vector<MeasureResult>& results) {
    std::vector<int32_t> codes;
    for (const MeasureResult& r : results) {
        codes.push_back(r.code);
    }
    return codes;
}

const std::vector<int32_t> kSingleOrder = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                           12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 25, 26};

std::vector<int32_t> Concat(std::vector<int32_t> a, const std::vector<int32_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

ALG ConfiguredAlg() {
    WDDocument document;
    document.info.hDivisions = 7;
    document.info.hPointsPerDiv = 10;
    ALG alg;
    alg.Configure(document);
    return alg;
}

TEST(ALGTest, BeforeAnyFileTheRecordIsMeasuredWithoutAScreen) {
    // With no file configured there are no display points; the measurements still come from the record,
    // every single-channel parameter in the library's order and no pair parameters for one channel.
    const ALG alg;
    EXPECT_EQ(alg.DisplayLength(), 0);
    TestChannel a(
        5000, [](double t) { return Sine(t); }, 0);
    MeasureInput input{};
    MeasureScale scale{};
    std::vector<int16_t> display(3, 9);
    int32_t count = -1;
    alg.PrepareMeasure(a.channel, input, scale, display, count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(input.rawCount, 5000);

    MeasureResultMap results;
    EXPECT_TRUE(alg.Measure({&a.channel}, results));
    ASSERT_EQ(results.size(), 1u);
    const std::vector<MeasureResult>& values = results.at(&a.channel);
    EXPECT_EQ(CodesOf(values), kSingleOrder);
    const auto frequency =
        std::find_if(values.begin(), values.end(), [](const MeasureResult& r) { return r.code == 13; });
    ASSERT_NE(frequency, values.end());
    EXPECT_TRUE(frequency->valid);
    EXPECT_NEAR(frequency->value, 1.0f, 1e-4f); // kHz
    EXPECT_EQ(frequency->unit, "kHz");
}

TEST(ALGTest, ConfigureTakesTheFirstChannelOfTheFirstFrame) {
    TestChannel first(100, [](double) { return 0.1; });
    TestChannel second(100, [](double) { return 0.1; });
    WDChannelSetting other = second.channel.Setting();
    other.samplePeriod = 5e6;
    second.channel.SetSetting(other, WDSampleStorage::Borrow);

    WDDocument document;
    document.info.hDivisions = 7;
    document.info.hPointsPerDiv = 50;
    document.info.dsoType = 3;
    document.frames.resize(1);
    document.frames[0].channels = {first.channel, second.channel};
    ALG alg;
    alg.Configure(document);
    EXPECT_EQ(alg.DisplayLength(), 700);
    EXPECT_EQ(alg.DsoKind(), 3);
    EXPECT_DOUBLE_EQ(alg.Sampling().samplePeriodUs, 1.0);
    EXPECT_EQ(alg.Sampling().samplesPerPoint, 10); // 100 us per division / 10 points / 1 us
    EXPECT_EQ(alg.Sampling().timePerDivPs, 100000000u);

    // A document without channels updates the geometry only.
    WDDocument empty;
    empty.info.hDivisions = 2;
    empty.info.hPointsPerDiv = 3;
    empty.frames.resize(1);
    alg.Configure(empty);
    EXPECT_EQ(alg.DisplayLength(), 12);
    EXPECT_DOUBLE_EQ(alg.Sampling().samplePeriodUs, 1.0);

    // The file's signed 16-bit geometry: the product is bounded to what a screen can show, and a screen of
    // negative size has no display points.
    const struct {
        int16_t divisions;
        int16_t pointsPerDiv;
        int32_t displayLength;
    } geometry[] = {{32767, 32767, kMaxDisplayLength}, {-32768, 32767, 0}, {-32768, -32768, 0}};
    for (const auto& g : geometry) {
        empty.info.hDivisions = g.divisions;
        empty.info.hPointsPerDiv = g.pointsPerDiv;
        alg.Configure(empty);
        EXPECT_EQ(alg.DisplayLength(), g.displayLength) << g.divisions << " x " << g.pointsPerDiv;
    }
}

TEST(ALGTest, MakeWaveInfoConvertsToLibraryUnits) {
    TestChannel c(10, [](double) { return 0.2; });
    WDChannelSetting s = c.channel.Setting();
    s.voltsPerCode = 40000.0 / 25.0;     // 1.6 mV per code
    s.samplePeriod = 4000.0;             // 4 ns
    s.zeroCode = 65535;                  // read as the signed code -1
    s.timePerDiv = 70000ull * 4000 * 10; // 70000 samples per point, cut to 16 bits
    c.channel.SetSetting(s, WDSampleStorage::Borrow);
    const DspWaveInfo info = ALG::MakeWaveInfo(c.channel);
    EXPECT_EQ(info.samples, c.codes.data());
    EXPECT_EQ(info.count, 10);
    EXPECT_EQ(info.mVPerCode, static_cast<double>(1.6f));
    EXPECT_EQ(info.usPerSample, static_cast<double>(0.004f));
    EXPECT_EQ(info.zeroCode, -1);
    EXPECT_EQ(info.samplesPerPoint, static_cast<uint16_t>(70000 & 0xFFFF));
}

TEST(ALGTest, SpectrumAlwaysWritesHalfTheLength) {
    // The library's span is the Nyquist frequency 1 / (2 x 1 us) = 500 kHz, spread over 512 codes.
    const ALG alg = ConfiguredAlg();
    for (const int32_t count : {10, 1024, 5000}) {
        SCOPED_TRACE(count);
        TestChannel c(count, [](double t) { return Sine(t); });
        std::vector<int16_t> result(3, 7);
        const double step = alg.Spectrum(c.channel, 1024, kFftHamming, 0, result);
        EXPECT_EQ(result.size(), 512u);
        EXPECT_NEAR(step, 500e9 / 512, 500e9 / 512 * 1e-6);
    }
    // No samples: the library reports failure, a step of 0, and the result still has 512 codes.
    WDChannel empty;
    std::vector<int16_t> result;
    EXPECT_EQ(alg.Spectrum(empty, 1024, kFftRectangle, 0, result), 0.0);
    EXPECT_EQ(result.size(), 512u);
    EXPECT_EQ(FftWindowName(kFftHanning), "Hanning");
    EXPECT_EQ(FftWindowName(kFftBlackman), "Blackman");
    EXPECT_EQ(FftWindowName(4), "");
}

TEST(ALGTest, FilterResultHasTheSourceLength) {
    const ALG alg = ConfiguredAlg();
    TestChannel c(3000, [](double t) { return Sine(t); });
    std::vector<int16_t> result(5, 1);
    alg.Filter(c.channel, QSD_FILTER_LOW, 95.0f, 5.0f, result);
    EXPECT_EQ(result.size(), 3000u);
    // A low-pass far above 1 kHz (factor 50 = 250 kHz) leaves the sine as it is, within a few codes.
    EXPECT_NEAR(result[1500], c.codes[1500], 5);

    WDChannel empty;
    alg.Filter(empty, QSD_FILTER_BAND, 60.0f, 10.0f, result);
    EXPECT_TRUE(result.empty());
}

TEST(ALGTest, FilterUsesTheFactorOfItsType) {
    // At 1 us per sample factor 100 is 500 kHz, so factor 0.4 is 2 kHz. A low-pass uses the high factor and a
    // high-pass the low one; the other factor is set far away, so a swap would pass what should be stopped.
    // Fourth-order Butterworth, forward and backward: |H|^2 = 1 / (1 + (f / fc)^8), a factor 5 off the
    // cut-off leaves 1/625 of the amplitude (16 of 10000 codes).
    const ALG alg = ConfiguredAlg();
    const struct {
        const char* what;
        int32_t type;
        float high;
        float low;
        double frequency;
        bool passes;
    } cases[] = {
        {"low-pass at 2 kHz stops 10 kHz", QSD_FILTER_LOW, 0.4f, 50.0f, 10000.0, false},
        {"low-pass at 2 kHz passes 400 Hz", QSD_FILTER_LOW, 0.4f, 50.0f, 400.0, true},
        {"high-pass at 2 kHz stops 400 Hz", QSD_FILTER_HIGH, 95.0f, 0.4f, 400.0, false},
        {"high-pass at 2 kHz passes 10 kHz", QSD_FILTER_HIGH, 95.0f, 0.4f, 10000.0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestChannel sine(20000, [&](double t) { return std::sin(2 * kPi * c.frequency * t); });
        std::vector<int16_t> result;
        alg.Filter(sine.channel, c.type, c.high, c.low, result);
        ASSERT_EQ(result.size(), 20000u);
        int peak = 0;
        for (size_t i = 5000; i < 15000; ++i) {
            peak = std::max(peak, std::abs(static_cast<int>(result[i])));
        }
        if (c.passes) {
            EXPECT_GT(peak, 9000);
        } else {
            EXPECT_LT(peak, 100);
        }
    }
}

TEST(ALGTest, FrequencyAndFactorConvertThroughTheLibrary) {
    // Factor 100 is the Nyquist frequency: 500 kHz at 1 us per sample.
    const struct {
        const char* what;
        FrequencyValue frequency;
        float factor;
    } toFactor[] = {
        {"10 kHz", {10.0f, 16}, 2.0f},   {"10000 Hz", {10000.0f, 8}, 2.0f}, {"500 kHz", {500.0f, 16}, 100.0f},
        {"0.5 MHz", {0.5f, 32}, 100.0f}, {"1 Hz", {1.0f, 8}, 2e-4f},        {"4 mHz", {4.0f, 4}, 8e-7f},
    };
    for (const auto& c : toFactor) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(ALG::FrequencyToFactor(1.0f, 1, c.frequency), c.factor, c.factor * 1e-5);
    }
    const struct {
        const char* what;
        float factor;
        float value;
        int32_t code;
    } toFrequency[] = {
        {"Nyquist", 100.0f, 500.0f, 16},
        {"0.1 -> 500 Hz", 0.1f, 500.0f, 8},
        {"0.004 Hz -> 4 mHz", 8e-7f, 4.0f, 4},
        {"0 ends in uHz", 0.0f, 0.0f, 2},
    };
    for (const auto& c : toFrequency) {
        SCOPED_TRACE(c.what);
        FrequencyValue out{123.0f, 99};
        ALG::FactorToFrequency(1.0f, 1, c.factor, out);
        EXPECT_NEAR(out.value, c.value, c.value * 1e-5);
        EXPECT_EQ(out.code, c.code);
    }
}

TEST(ALGTest, PrepareMeasureFillsInputAndScale) {
    const ALG alg = ConfiguredAlg(); // 140 display points
    TestChannel c(5000, [](double t) { return Sine(t); });
    WDChannelSetting s = c.channel.Setting();
    s.zeroCode = 65535;
    c.channel.SetSetting(s, WDSampleStorage::Borrow);
    MeasureInput input{};
    MeasureScale scale{};
    std::vector<int16_t> display(3, 9);
    int32_t count = -1;
    alg.PrepareMeasure(c.channel, input, scale, display, count);
    EXPECT_EQ(input.raw, c.codes.data());
    EXPECT_EQ(input.rawCount, 5000);
    EXPECT_EQ(count, 140);
    EXPECT_EQ(display.size(), 140u);
    EXPECT_EQ(input.disp, display.data());
    EXPECT_EQ(input.dispCount, 140);
    EXPECT_FLOAT_EQ(scale.usPerPoint, 10.0f);
    EXPECT_FLOAT_EQ(scale.usPerSample, 1.0f);
    EXPECT_FLOAT_EQ(scale.mVPerCode, 0.1f);
    EXPECT_EQ(scale.zeroCode, -1);
    // The extraction has filled the screen from the record (the zero fill would leave it flat).
    EXPECT_NE(*std::max_element(display.begin(), display.end()),
              *std::min_element(display.begin(), display.end()));
}

TEST(ALGTest, MeasureOrdersResultsBySourceCount) {
    const ALG alg = ConfiguredAlg();
    TestChannel a(
        5000, [](double t) { return Sine(t); }, 0);
    TestChannel b(
        5000, [](double t) { return Sine(t, 45.0); }, 1);
    TestChannel c(
        5000, [](double t) { return Sine(t, 90.0); }, 2);
    const std::vector<int32_t> pairOrder = Concat(kSingleOrder, {22, 23, 24});
    struct Case {
        const char* what;
        std::vector<const WDChannel*> sources;
        std::vector<std::vector<int32_t>> orders; // per map entry, in key order
    };
    const std::vector<Case> cases = {
        {"one source", {&a.channel}, {kSingleOrder}},
        {"two sources", {&a.channel, &b.channel}, {pairOrder, pairOrder}},
        {"three sources: no pair",
         {&a.channel, &b.channel, &c.channel},
         {kSingleOrder, kSingleOrder, kSingleOrder}},
        {"the same channel twice",
         {&a.channel, &a.channel},
         {Concat(kSingleOrder, {22, 22, 23, 23, 24, 24})}},
        {"no sources", {}, {}},
        {"null entries are skipped", {nullptr, &a.channel}, {kSingleOrder}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        MeasureResultMap results;
        results[&c.channel] = {MeasureResult{}}; // cleared by every measurement
        EXPECT_TRUE(alg.Measure(k.sources, results));
        ASSERT_EQ(results.size(), k.orders.size());
        size_t i = 0;
        for (const auto& entry : results) {
            EXPECT_EQ(CodesOf(entry.second), k.orders[i++]);
        }
    }
}

TEST(ALGTest, MeasureBringsValuesIntoDisplayUnits) {
    // The 1 kHz, 1 V sine against a copy lagging 45 degrees (values checked in detail by the library's tests;
    // here: the unit texts and the pair's values on both channels).
    const ALG alg = ConfiguredAlg();
    TestChannel a(
        5000, [](double t) { return Sine(t); }, 0);
    TestChannel b(
        5000, [](double t) { return Sine(t, 45.0); }, 1);
    MeasureResultMap results;
    alg.Measure({&a.channel, &b.channel}, results);
    const struct {
        int32_t code;
        float value;
        float tolerance;
        const char* unit;
    } expected[] = {
        {0, 1.0f, 1e-4f, "V"},          {8, 707.107f, 0.1f, "mV"},        {13, 1.0f, 1e-4f, "kHz"},
        {14, 1.0f, 1e-4f, "ms"},        {15, 295.167f, 0.05f, "\u03bcs"}, {17, 500.0f, 0.02f, "\u03bcs"},
        {25, 50.0f, 0.01f, "%"},        {20, 0.0f, 0.01f, "%"},           {22, 125.0f, 0.03f, "\u03bcs"},
        {23, 125.0f, 0.03f, "\u03bcs"}, {24, 45.0f, 0.011f, "\u00b0"},
    };
    for (const WDChannel* channel : {&a.channel, &b.channel}) {
        const std::vector<MeasureResult>& v = results.at(channel);
        for (const auto& e : expected) {
            const auto it =
                std::find_if(v.begin(), v.end(), [&](const MeasureResult& r) { return r.code == e.code; });
            ASSERT_NE(it, v.end());
            SCOPED_TRACE(e.code);
            EXPECT_TRUE(it->valid);
            if (channel == &a.channel || e.code >= 22) {
                EXPECT_NEAR(it->value, e.value, e.tolerance);
            }
            EXPECT_EQ(it->unit, e.unit);
        }
    }
}

TEST(ALGTest, ValuesTheLibraryCannotGiveAreInvalid) {
    const ALG alg = ConfiguredAlg();
    TestChannel dc(1000, [](double) { return 0.5; });
    MeasureResultMap results;
    alg.Measure({&dc.channel}, results);
    for (const MeasureResult& r : results.at(&dc.channel)) {
        const bool hasValue = r.code <= 8 || r.code == 11; // levels, mean, RMS, area
        EXPECT_EQ(r.valid, hasValue) << "code " << r.code;
    }
}

TEST(ALGTest, MeasureParamNamesComeFromTheStringTable) {
    const struct {
        int32_t code;
        const char* name;
    } cases[] = {{0, "VMax"},       {2, "VTop"},       {5, "PK2PK"},       {7, "Average"},
                 {9, "PeriodMean"}, {11, "Area"},      {12, "PeriodArea"}, {13, "Freq"},
                 {15, "Rise time"}, {19, "Burst_PW"},  {20, "OverShoot"},  {21, "Preshoot"},
                 {22, "FallDelay"}, {23, "RiseDelay"}, {24, "Phase"},      {26, "NDuty"},
                 {27, ""},          {-1, ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(MeasureParamName(c.code), c.name) << "code " << c.code;
    }
}

} // namespace

// Gating: the samples between two times, as views of a channel's codes, measured as whole channels.

#include "dsp/ALG.h"
#include "dsp/MeasureGate.h"
#include "model/WDChannel.h"
#include "model/WDDocument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// 100 codes 1 us apart (a record of 100 us), borrowed or copied.
struct TestChannel {
    std::vector<int16_t> codes;
    WDChannel channel;

    explicit TestChannel(WDSampleStorage storage = WDSampleStorage::Borrow, double samplePeriodPs = 1e6,
                         uint32_t count = 100) {
        for (uint32_t i = 0; i < count; ++i) {
            codes.push_back(static_cast<int16_t>(std::lround(1000 * std::sin(2 * kPi * i / 25.0))));
        }
        WDChannelSetting s;
        s.index = 2;
        s.name = "CH3";
        s.samplePeriod = samplePeriodPs;
        s.voltsPerCode = 100.0;
        s.timePerDiv = 10000000;
        s.hPointsPerDiv = 10;
        s.vPointsPerDiv = 25;
        channel.SetSetting(s, storage);
        channel.SetSamples(codes.data(), count);
    }
};

TEST(MeasureGateTest, TheGateTakesTheSamplesAtItsTimes) {
    const TestChannel t;
    const struct {
        const char* what;
        TimeGate gate; // seconds
        uint32_t first;
        uint32_t count;
    } cases[] = {
        {"the whole record up to its length", {0.0, 100e-6}, 0, 100},
        {"both ends on samples", {10e-6, 20e-6}, 10, 11},
        {"between samples", {10.5e-6, 12.5e-6}, 11, 2},
        {"no sample inside", {10.2e-6, 10.8e-6}, 0, 0},
        {"one sample", {10e-6, 10e-6}, 10, 1},
        {"the last sample", {99e-6, 99.5e-6}, 99, 1},
        {"past the last sample, within the length", {99.5e-6, 100e-6}, 0, 0},
        {"an end read back from a position rounds onto it",
         {3 * 1e-6 * (1 + 1e-12), 5e-6 * (1 - 1e-12)},
         3,
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const GateCheck check = CheckGate(t.channel, c.gate);
        ASSERT_TRUE(check) << check.reason;
        EXPECT_EQ(check.span.count, c.count);
        if (c.count > 0) {
            EXPECT_EQ(check.span.first, c.first);
        }
    }
}

TEST(MeasureGateTest, AGateOutsideTheRecordIsRefusedWithAReason) {
    const TestChannel t;
    const TestChannel noPeriod(WDSampleStorage::Borrow, 0.0);
    const struct {
        const char* what;
        const WDChannel& channel;
        TimeGate gate;
        GateFault fault;
        const char* reason; // a part of the sentence
    } cases[] = {
        {"before the first sample", t.channel, {-1e-6, 10e-6}, GateFault::BeforeRecord, "before the record"},
        {"beyond the record", t.channel, {10e-6, 101e-6}, GateFault::AfterRecord, "beyond the end of CH3"},
        {"wholly beyond", t.channel, {1.0, 2.0}, GateFault::AfterRecord, "beyond"},
        {"reversed", t.channel, {20e-6, 10e-6}, GateFault::Reversed, "ends before it starts"},
        {"not a number", t.channel, {std::nan(""), 10e-6}, GateFault::Reversed, "ends before it starts"},
        {"no sample period",
         noPeriod.channel,
         {0.0, 1e-6},
         GateFault::NoSamplePeriod,
         "CH3 has no sample period"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const GateCheck check = CheckGate(c.channel, c.gate);
        EXPECT_FALSE(check);
        EXPECT_EQ(check.fault, c.fault);
        EXPECT_NE(check.reason.find(c.reason), std::string::npos) << check.reason;
    }
}

TEST(MeasureGateTest, TheViewBorrowsTheCodesOfItsSpan) {
    for (const WDSampleStorage storage : {WDSampleStorage::Borrow, WDSampleStorage::Copy}) {
        const TestChannel t(storage);
        const WDChannel view = GatedView(t.channel, {10, 20});
        EXPECT_EQ(view.Storage(), WDSampleStorage::Borrow);
        EXPECT_EQ(view.Samples(), t.channel.Samples() + 10); // no copy
        EXPECT_EQ(view.SampleCount(), 20u);
        EXPECT_TRUE(view.Setting() == t.channel.Setting());
        EXPECT_EQ(GatedView(t.channel, {90, 50}).SampleCount(), 10u); // cut to the codes
        EXPECT_EQ(GatedView(t.channel, {200, 5}).SampleCount(), 0u);
    }
}

TEST(MeasureGateTest, AGatedViewMeasuresAsAWholeChannelOfItsSamples) {
    // The view of samples 25..74 (two whole periods) against a channel that holds those codes itself.
    const TestChannel t;
    WDDocument document;
    document.info.hDivisions = 10;
    document.info.hPointsPerDiv = 10;
    ALG alg;
    alg.Configure(document);
    const GateCheck check = CheckGate(t.channel, {25e-6, 74e-6});
    ASSERT_TRUE(check);
    const WDChannel view = GatedView(t.channel, check.span);
    std::vector<int16_t> own(t.codes.begin() + 25, t.codes.begin() + 75);
    WDChannel whole;
    whole.SetSetting(t.channel.Setting(), WDSampleStorage::Copy);
    whole.SetSamples(own.data(), int64_t(own.size()));
    MeasureResultMap gated;
    MeasureResultMap reference;
    ASSERT_TRUE(alg.Measure({&view}, gated));
    ASSERT_TRUE(alg.Measure({&whole}, reference));
    const std::vector<MeasureResult>& a = gated.at(&view);
    const std::vector<MeasureResult>& b = reference.at(&whole);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].code, b[i].code);
        EXPECT_EQ(a[i].valid, b[i].valid) << a[i].code;
        EXPECT_EQ(a[i].value, b[i].value) << a[i].code;
        EXPECT_EQ(a[i].unit, b[i].unit) << a[i].code;
    }
}

TEST(MeasureGateTest, GatesTooShortForAParameterGiveInvalidValuesNeverACrash) {
    // 0, 1, 2 and 3 samples: levels from one sample on, nothing that needs a whole period.
    const TestChannel t;
    WDDocument document;
    document.info.hDivisions = 10;
    document.info.hPointsPerDiv = 10;
    ALG alg;
    alg.Configure(document);
    for (uint32_t count = 0; count <= 3; ++count) {
        SCOPED_TRACE(count);
        const GateCheck check = CheckGate(t.channel, {4.5e-6, (4.5 + count) * 1e-6});
        ASSERT_TRUE(check);
        ASSERT_EQ(check.span.count, count);
        const WDChannel view = GatedView(t.channel, check.span);
        for (const bool pair : {false, true}) {
            MeasureResultMap results;
            EXPECT_TRUE(alg.Measure(pair ? std::vector<const WDChannel*>{&view, &t.channel}
                                         : std::vector<const WDChannel*>{&view},
                                    results));
            const std::vector<MeasureResult>& measured = results.at(&view);
            ASSERT_EQ(measured.size(), pair ? 27u : 24u);
            for (const MeasureResult& r : measured) {
                // A period needs three crossings of a level, which three samples cannot make.
                const bool needsAPeriod = (r.code >= 9 && r.code <= 14 && r.code != 11) || r.code >= 25;
                if (count == 0 || needsAPeriod) {
                    EXPECT_FALSE(r.valid) << "code " << r.code;
                }
            }
            if (count > 0) {
                EXPECT_TRUE(measured[0].valid); // VMax of one sample is that sample
            }
        }
    }
}

} // namespace

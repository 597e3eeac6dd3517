// What the workspace gives the measurement of every frame and the measurement between the cursors: the
// channels it measures, the cursors' times and the gated result map.

#include "WorkspaceFixture.h"

#include "dsp/MeasureValue.h"
#include "model/WDChannel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace wsfix;

constexpr int32_t kFreq = 13;
constexpr double kSamplePeriodS = 20e-6;
// The plot of the 860 x 500 window: 760 pixels for 14 divisions of 1 ms.
constexpr int32_t kPlotLeft = 60;
constexpr double kPlotWidth = 760.0;
constexpr double kRecordS = 14e-3;

// The pixel column of a time on the whole record.
int32_t Column(double seconds) {
    return kPlotLeft + int32_t(std::lround(seconds / kRecordS * kPlotWidth));
}

// 700 samples: the first half 5 periods of a sine, the second half 12 (whole periods, so the halves join).
std::vector<int16_t> TwoFrequencies() {
    std::vector<int16_t> codes = Sine(350, 5, 60);
    const std::vector<int16_t> second = Sine(350, 12, 60);
    codes.insert(codes.end(), second.begin(), second.end());
    return codes;
}
const double kFirstHz = 5 / (350 * kSamplePeriodS);
const double kSecondHz = 12 / (350 * kSamplePeriodS);

std::optional<double> Value(const MeasureResultMap& results, int32_t code) {
    for (const auto& [channel, measured] : results) {
        for (const MeasureResult& r : measured) {
            if (r.code == code) {
                std::string unit;
                return MeasureBaseValue(r, unit);
            }
        }
    }
    return std::nullopt;
}

class GatedMeasureTest : public ::testing::Test {
protected:
    TempDir dir;
    Workspace ws;
};

TEST_F(GatedMeasureTest, MeasuredChannelIndicesFollowWhatTheMeasurementMeasures) {
    EXPECT_TRUE(ws.analysis.MeasuredChannelIndices().empty()); // no file
    const std::string path =
        Write(dir, "two.sav", OneFrame({Channel(0, Sine(700, 3, 40)), Channel(2, Sine(700, 5, 40))}));
    ASSERT_TRUE(ws.analysis.LoadFile(path, false));
    EXPECT_EQ(ws.analysis.MeasuredChannelIndices(), (std::vector<int32_t>{0, 2}));
    ws.analysis.SelectChannel(ChannelChoice::One(2));
    EXPECT_EQ(ws.analysis.MeasuredChannelIndices(), (std::vector<int32_t>{2}));
    // The spectrum view measures the time view's displayed traces, as MeasureParameters does.
    ws.analysis.SelectChannel(ChannelChoice::All());
    ASSERT_TRUE(ws.analysis.ComputeSpectrum(0));
    const MeasureResultMap* results = ws.analysis.MeasureParameters();
    ASSERT_NE(results, nullptr);
    std::vector<int32_t> measured;
    for (const auto& [channel, values] : *results) {
        measured.push_back(channel->Index());
    }
    EXPECT_EQ(ws.analysis.MeasuredChannelIndices(), measured);

    // Filtered copies exist for the frame on screen only: the measurement of every frame leaves them out,
    // though the spectrum view measures them with the file's channels.
    ws.analysis.ShowOriginal();
    ws.analysis.ApplyFilter(FilterType::LowPass, 10.0f, 1.0f, {}, {});
    ws.analysis.ShowFilterContrast();
    ASSERT_TRUE(ws.analysis.ComputeSpectrum(0));
    results = ws.analysis.MeasureParameters();
    ASSERT_NE(results, nullptr);
    EXPECT_GT(results->size(), 2u) << "the copies are measured on screen";
    EXPECT_EQ(ws.analysis.MeasuredChannelIndices(), (std::vector<int32_t>{0, 2}));
}

TEST_F(GatedMeasureTest, BetweenTheCursorsMeasuresTheSamplesAtTheirTimes) {
    const std::string path = Write(dir, "halves.sav", OneFrame({Channel(0, TwoFrequencies())}));
    ASSERT_TRUE(ws.analysis.LoadFile(path, false));
    const MeasureResultMap whole = *ws.analysis.MeasureParameters();

    // Cursor 2 to the end of the record, then cursor 1 into the second half (each click moves the nearer).
    ws.Click(Column(13.5e-3), 200);
    ws.Click(Column(7.5e-3), 200);
    const std::optional<TimeGate> gate = ws.analysis.CursorGate();
    ASSERT_TRUE(gate);
    // The read-out's times, in seconds.
    EXPECT_DOUBLE_EQ(gate->start, double(ws.analysis.TimeView().Cursors().Value1().x) * 1e-12);
    EXPECT_DOUBLE_EQ(gate->end, double(ws.analysis.TimeView().Cursors().Value2().x) * 1e-12);
    EXPECT_NEAR(gate->start, 7.5e-3, 0.05e-3);
    EXPECT_NEAR(gate->end, 13.5e-3, 0.05e-3);

    const GatedMeasureResult gated = ws.analysis.MeasureParametersBetweenCursors();
    ASSERT_NE(gated.results, nullptr) << gated.reason;
    EXPECT_EQ(gated.fault, GateFault::None);
    ASSERT_EQ(gated.results->size(), 1u);
    const WDChannel* key = gated.results->begin()->first;
    EXPECT_EQ(key->Index(), 0);
    EXPECT_EQ(key->Name(), "CH1");
    EXPECT_EQ(gated.results->begin()->second.size(), 24u);
    const std::optional<double> frequency = Value(*gated.results, kFreq);
    ASSERT_TRUE(frequency);
    EXPECT_NEAR(*frequency, kSecondHz, kSecondHz * 1e-3); // crossings interpolated between samples

    // The same gate given as times; the first half's frequency before the halves meet.
    const GatedMeasureResult same = ws.analysis.MeasureParametersBetween(*gate);
    ASSERT_NE(same.results, nullptr);
    EXPECT_EQ(Value(*same.results, kFreq), frequency);
    const GatedMeasureResult first = ws.analysis.MeasureParametersBetween({0.0, 6.98e-3});
    ASSERT_NE(first.results, nullptr);
    ASSERT_TRUE(Value(*first.results, kFreq));
    EXPECT_NEAR(*Value(*first.results, kFreq), kFirstHz, kFirstHz * 1e-3);

    // The ungated measurement is the same as before, in its own map.
    const MeasureResultMap* again = ws.analysis.MeasureParameters();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, first.results);
    EXPECT_EQ(Value(*again, kFreq), Value(whole, kFreq));
}

TEST_F(GatedMeasureTest, WithoutCursorsThereIsNoGateToTake) {
    EXPECT_EQ(ws.analysis.MeasureParametersBetweenCursors().results, nullptr); // no file
    const std::string two =
        Write(dir, "two.sav", OneFrame({Channel(0, Sine(700, 3, 40)), Channel(1, Sine(700, 5, 40))}));
    ASSERT_TRUE(ws.analysis.LoadFile(two, false));
    // Two channels shown: no cursors.
    EXPECT_FALSE(ws.analysis.CursorGate());
    const GatedMeasureResult none = ws.analysis.MeasureParametersBetweenCursors();
    EXPECT_EQ(none.results, nullptr);
    EXPECT_EQ(none.fault, GateFault::NoCursors);
    ws.analysis.SelectChannel(ChannelChoice::One(1));
    EXPECT_TRUE(ws.analysis.CursorGate());
    ws.analysis.ShowSpectrum();
    EXPECT_FALSE(ws.analysis.CursorGate());
    // Replay data has no cursors either.
    ASSERT_TRUE(ws.analysis.LoadFile(Write(dir, "one.rec", OneFrame({Channel(0, Sine(700, 3, 40))})), true));
    EXPECT_FALSE(ws.analysis.CursorGate());
}

TEST_F(GatedMeasureTest, AGateOutsideTheRecordIsRefused) {
    const std::string path = Write(dir, "one.sav", OneFrame({Channel(0, Sine(700, 3, 40))}));
    ASSERT_TRUE(ws.analysis.LoadFile(path, false));
    const struct {
        TimeGate gate;
        GateFault fault;
    } cases[] = {
        {{0.0, 15e-3}, GateFault::AfterRecord},
        {{-1e-3, 1e-3}, GateFault::BeforeRecord},
        {{2e-3, 1e-3}, GateFault::Reversed},
    };
    for (const auto& c : cases) {
        const GatedMeasureResult refused = ws.analysis.MeasureParametersBetween(c.gate);
        EXPECT_EQ(refused.results, nullptr);
        EXPECT_EQ(refused.fault, c.fault);
        EXPECT_FALSE(refused.reason.empty());
    }
    // The whole record's length is inside.
    const GatedMeasureResult whole = ws.analysis.MeasureParametersBetween({0.0, kRecordS});
    ASSERT_NE(whole.results, nullptr);
    EXPECT_EQ(Value(*whole.results, kFreq), Value(*ws.analysis.MeasureParameters(), kFreq));
}

} // namespace

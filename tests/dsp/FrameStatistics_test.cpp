// The statistics over the frames of a table of measurements, on tables built by hand.

#include "dsp/FrameStatistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace {

// A complete table of one channel (index 0) and one code (13, Hz) with the given values per frame; nothing
// stands for a frame without a value.
FrameMeasureTable OneSeries(const std::vector<std::optional<double>>& series) {
    FrameMeasureTable table;
    table.frameCount = series.size();
    table.framesDone = series.size();
    table.channels = {0};
    table.codes = {13};
    table.units = {"Hz"};
    for (const std::optional<double>& value : series) {
        table.values.push_back(value.value_or(0.0));
        table.valid.push_back(value ? 1 : 0);
    }
    return table;
}

ParameterStatistics Only(const FrameMeasureTable& table, size_t current = 0) {
    const std::optional<std::vector<ParameterStatistics>> rows = ComputeFrameStatistics(table, current);
    EXPECT_TRUE(rows);
    EXPECT_EQ(rows ? rows->size() : 0u, 1u);
    return rows && !rows->empty() ? rows->front() : ParameterStatistics{};
}

TEST(FrameStatisticsTest, FiguresOfSmallSeries) {
    const std::optional<double> none;
    const struct {
        const char* what;
        std::vector<std::optional<double>> series;
        size_t current;
        std::optional<double> expectedCurrent, min, max, mean, deviation;
        size_t count, invalid, minFrame, maxFrame;
    } cases[] = {
        {"one frame: deviation 0", {5.0}, 0, 5.0, 5.0, 5.0, 5.0, 0.0, 1, 0, 1, 1},
        {"population deviation of 2, 4, 4, 4, 5, 5, 7, 9 is 2",
         {2.0, 4.0, 4.0, 4.0, 5.0, 5.0, 7.0, 9.0},
         7,
         9.0,
         2.0,
         9.0,
         5.0,
         2.0,
         8,
         0,
         1,
         8},
        {"invalid frames are left out and counted",
         {none, 3.0, none, 1.0},
         2,
         none,
         1.0,
         3.0,
         2.0,
         1.0,
         2,
         2,
         4,
         2},
        {"ties go to the first frame",
         {1.0, 0.0, 7.0, 0.0, 7.0},
         1,
         0.0,
         0.0,
         7.0,
         3.0,
         std::sqrt(10.8),
         5,
         0,
         2,
         3},
        {"no value at all", {none, none}, 0, none, none, none, none, none, 0, 2, 0, 0},
        {"a current frame beyond the table", {1.0}, 5, none, 1.0, 1.0, 1.0, 0.0, 1, 0, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ParameterStatistics s = Only(OneSeries(c.series), c.current);
        EXPECT_EQ(s.channel, 0);
        EXPECT_EQ(s.code, 13);
        EXPECT_EQ(s.unit, "Hz");
        EXPECT_EQ(s.current, c.expectedCurrent);
        EXPECT_EQ(s.min, c.min);
        EXPECT_EQ(s.max, c.max);
        ASSERT_EQ(s.mean.has_value(), c.mean.has_value());
        ASSERT_EQ(s.std.has_value(), c.deviation.has_value());
        if (c.mean) {
            EXPECT_NEAR(*s.mean, *c.mean, 1e-12);
            EXPECT_NEAR(*s.std, *c.deviation, 1e-12);
        }
        EXPECT_EQ(s.count, c.count);
        EXPECT_EQ(s.invalid, c.invalid);
        EXPECT_EQ(s.minFrame, c.minFrame);
        EXPECT_EQ(s.maxFrame, c.maxFrame);
    }
}

TEST(FrameStatisticsTest, TheDeviationStaysExactOnALargeOffset) {
    // 100 MHz varying by +-1 Hz: a sum of squares would lose every digit of the deviation (1e16 against 1);
    // the running update keeps it.
    std::vector<std::optional<double>> series;
    for (int i = 0; i < 100000; ++i) {
        series.emplace_back(1e8 + (i % 2 == 0 ? 1.0 : -1.0));
    }
    const ParameterStatistics s = Only(OneSeries(series));
    ASSERT_TRUE(s.mean && s.std);
    EXPECT_NEAR(*s.mean, 1e8, 1e-6);
    EXPECT_NEAR(*s.std, 1.0, 1e-6);
}

TEST(FrameStatisticsTest, AnIncompleteTableHasNoStatistics) {
    FrameMeasureTable table = OneSeries({1.0, 2.0});
    for (const FrameMeasureStatus status : {FrameMeasureStatus::Cancelled, FrameMeasureStatus::Failed}) {
        table.status = status;
        EXPECT_FALSE(ComputeFrameStatistics(table, 0));
    }
    // A table whose values do not match its shape is not taken either.
    FrameMeasureTable torn = OneSeries({1.0, 2.0});
    torn.valid.pop_back();
    EXPECT_FALSE(ComputeFrameStatistics(torn, 0));
}

TEST(FrameStatisticsTest, RowsFollowTheTableChannelByChannel) {
    FrameMeasureTable table;
    table.frameCount = 1;
    table.framesDone = 1;
    table.channels = {3, 1};
    table.codes = {0, 13};
    table.units = {"V", "Hz"};
    table.values = {1.0, 10.0, 2.0, 20.0};
    table.valid = {1, 1, 1, 0};
    const std::optional<std::vector<ParameterStatistics>> rows = ComputeFrameStatistics(table, 0);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 4u);
    EXPECT_EQ((*rows)[0].channel, 3);
    EXPECT_EQ((*rows)[0].code, 0);
    EXPECT_EQ((*rows)[1].code, 13);
    EXPECT_EQ((*rows)[1].mean, 10.0);
    EXPECT_EQ((*rows)[2].channel, 1);
    EXPECT_EQ((*rows)[2].unit, "V");
    EXPECT_EQ((*rows)[3].invalid, 1u);
}

} // namespace

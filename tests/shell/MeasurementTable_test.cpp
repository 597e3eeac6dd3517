/*
 * Tests the measurement table built from a map of channels to results. Its headers are "No.",
 * "Param" and one column per channel, with one line per result of the first channel. Values show
 * two decimals with a unit, or dashes. The tests also cover column widths for a given total width,
 * and headings and caption that follow the UI language. Each generated result is worth its code
 * plus 0.5 plus an offset, so every expected cell can be read off by hand.
 */
#include "dsp/MeasureResult.h"
#include "model/WDChannel.h"
#include "platform/Language.h"
#include "shell/MeasurementTable.h"
#include "support/PortugueseLocale.h"

#include <gtest/gtest.h>

#include <array>
#include <clocale>

namespace {

// Channels at ascending addresses, so a result map keeps them in this order.
std::array<WDChannel, 3> MakeChannels(int32_t first, int32_t second, int32_t third) {
    std::array<WDChannel, 3> channels;
    const int32_t indices[] = {first, second, third};
    for (size_t i = 0; i < channels.size(); ++i) {
        WDChannelSetting setting;
        // The index alone gives the header name: index 0 becomes CH1, index 2 becomes CH3.
        setting.index = indices[i];
        setting.name = "CH" + std::to_string(indices[i] + 1);
        channels[i].SetSetting(setting, WDSampleStorage::Copy);
    }
    return channels;
}

// `count` valid results with codes 0.. and values code + 0.5 volts.
std::vector<MeasureResult> Results(size_t count, float offset = 0.0f) {
    std::vector<MeasureResult> results;
    for (size_t i = 0; i < count; ++i) {
        // Fields are code, value, unit and validity; i = 3 with offset 100 gives 103.5 V.
        results.push_back({static_cast<int32_t>(i), static_cast<float>(i) + 0.5f + offset, "V", true});
    }
    return results;
}

TEST(MeasurementTableTest, NoResultMapGivesNoColumnAndNoLine) {
    // A null map is accepted and gives nothing to show, not even a width.
    const MeasurementTable table(nullptr);
    EXPECT_TRUE(table.Headers().empty());
    EXPECT_TRUE(table.Lines().empty());
    EXPECT_TRUE(table.ColumnWidths(600).empty());
}

TEST(MeasurementTableTest, OneChannelGivesOneLinePerParameterNumberedFromZero) {
    const auto channels = MakeChannels(0, 1, 2);
    const MeasureResultMap results = {{&channels[0], Results(24)}};
    const MeasurementTable table(&results);
    EXPECT_EQ(table.Headers(), (std::vector<std::string>{"No.", "Param", "CH1"}));
    ASSERT_EQ(table.Lines().size(), 24u);
    for (size_t i = 0; i < 24; ++i) {
        const auto& line = table.Lines()[i];
        ASSERT_EQ(line.size(), 3u);
        EXPECT_EQ(line[0], std::to_string(i));
        EXPECT_EQ(line[1], MeasureParamName(static_cast<int32_t>(i)));
        // Compared with ValueText of the same result, so cells and single values are always
        // formatted alike.
        EXPECT_EQ(line[2], MeasurementTable::ValueText(results.begin()->second[i]));
    }
    EXPECT_EQ(table.Lines()[0][1], "VMax");
    // Result 3 is worth 3.5 V, shown as 3.50V.
    EXPECT_EQ(table.Lines()[3][2], "3.50V");
}

TEST(MeasurementTableTest, ChannelsFillTheirColumnsLineByLine) {
    // Only the first two channels have results, so only CH1 and CH3 get columns.
    const auto channels = MakeChannels(0, 2, 3);
    const MeasureResultMap results = {{&channels[0], Results(27)}, {&channels[1], Results(27, 100.0f)}};
    const MeasurementTable table(&results);
    EXPECT_EQ(table.Headers(), (std::vector<std::string>{"No.", "Param", "CH1", "CH3"}));
    ASSERT_EQ(table.Lines().size(), 27u);
    EXPECT_EQ(table.Lines()[26], (std::vector<std::string>{"26", MeasureParamName(26), "26.50V", "126.50V"}));
}

TEST(MeasurementTableTest, LinesFollowTheFirstChannelsResults) {
    const auto channels = MakeChannels(0, 1, 2);
    // The first channel has two results and the second has three, but the line count follows the
    // first.
    const MeasureResultMap results = {{&channels[0], Results(2)}, {&channels[1], Results(3, 10.0f)}};
    const MeasurementTable table(&results);
    ASSERT_EQ(table.Lines().size(), 2u) << "the second channel's third result has no line";
    EXPECT_EQ(table.Lines()[1][3], "11.50V");
}

TEST(MeasurementTableTest, AChannelIndexSeenBeforeWritesIntoTheFirstColumn) {
    // Two channels share index 0, so both headers read CH1.
    const auto channels = MakeChannels(0, 0, 1);
    const MeasureResultMap results = {{&channels[0], Results(2)}, {&channels[1], Results(2, 10.0f)}};
    const MeasurementTable table(&results);
    EXPECT_EQ(table.Headers(), (std::vector<std::string>{"No.", "Param", "CH1", "CH1"}));
    // The second channel's 10.50V lands in the first CH1 column, replacing 0.50V, and the last
    // cell stays empty.
    EXPECT_EQ(table.Lines()[0], (std::vector<std::string>{"0", "VMax", "10.50V", ""}));
}

TEST(MeasurementTableTest, ValuesShowTwoDecimalsAndTheirUnitOrDashes) {
    const struct {
        MeasureResult result;
        const char* text;
    } cases[] = {
        {{0, 1.2345f, "kHz", true}, "1.23kHz"},
        {{0, -0.5f, "mV", true}, "-0.50mV"},
        {{0, 1000.0f, "", true}, "1000.00"},
        {{0, 1.2345f, "kHz", false}, "--"},
    };
    // Without a unit the number stands bare; an invalid result shows dashes whatever its value.
    for (const auto& c : cases) {
        EXPECT_EQ(MeasurementTable::ValueText(c.result), c.text);
    }
}

TEST(MeasurementTableTest, ValuesUseADecimalCommaInPortugueseMode) {
    ScopedPortugueseLocale portuguese;
    ASSERT_TRUE(portuguese.Available()) << "no pt_BR locale: localedef or the locales package is missing";
    // ValueText follows LC_NUMERIC, so 1.2345 kHz is shown as 1,23kHz.
    ASSERT_NE(std::setlocale(LC_NUMERIC, "pt_BR.UTF-8"), nullptr);
    EXPECT_EQ(MeasurementTable::ValueText({0, 1.2345f, "kHz", true}), "1,23kHz");
}

TEST(MeasurementTableTest, ColumnsShareTheWidthLeftOfTheNumberColumn) {
    const auto channels = MakeChannels(0, 1, 2);
    const MeasureResultMap results = {{&channels[0], Results(1)}, {&channels[1], Results(1)}};
    const MeasurementTable table(&results);
    // From 600, the number column keeps 40 and the other three share 560 at 186 each, dropping the
    // remainder; from 20, less than 40, they get 0.
    EXPECT_EQ(table.ColumnWidths(600), (std::vector<int32_t>{40, 186, 186, 186}));
    EXPECT_EQ(table.ColumnWidths(20), (std::vector<int32_t>{40, 0, 0, 0}));
}

TEST(MeasurementTableTest, HeadingsAndCaptionFollowTheLanguage) {
    // Saves the language and restores it at the end so later tests still read English texts.
    const uint16_t saved = UiLanguage();
    SetUiLanguage(kLangChineseSimplified);
    const auto channels = MakeChannels(0, 1, 2);
    const MeasureResultMap results = {{&channels[0], Results(1)}};
    const MeasurementTable table(&results);
    EXPECT_EQ(MeasurementTable::Caption(), "测量");
    EXPECT_EQ(table.Headers(), (std::vector<std::string>{"序号", "参数", "CH1"}));
    EXPECT_EQ(table.Lines()[0][1], "最大值");
    SetUiLanguage(saved);
}

} // namespace

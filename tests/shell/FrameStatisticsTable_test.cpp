// The measurement dialog's statistics page without widgets: the background run over a generated recording
// whose frames vary in a known way, the page's texts, the frames its cells lead to, its copy and CSV, and the
// same numbers as `scopeline-cli measure --stats --json`.

#include "dsp/FrameRecordings.h"
#include "dsp/MeasureResult.h"
#include "dsp/MeasureValue.h"
#include "platform/HeadlessWindow.h"
#include "platform/Language.h"
#include "platform/UserMessages.h"
#include "shell/ClientController.h"
#include "shell/FrameStatisticsRun.h"
#include "shell/FrameStatisticsTable.h"
#include "shell/MeasureGateTexts.h"
#include "shell/StatisticsCsvFile.h"
#include "support/TempDir.h"
#include "support/ToolRunner.h"
#include "wavegen/SavWriter.h"
#include "wavegen/Signals.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int32_t kPk2Pk = 5;
constexpr int32_t kFreq = 13;

// 1000 samples of 20 us: a record of 20 ms; 40 mV per code about code 128.
// Frame k (from 0): CH1 a sine of f0 (1 + k / 100), f0 = 1 kHz; CH2 a 500 Hz sine of 40 + 5k codes sampled
// 100 times a period, so that its peaks are samples and PK2PK is exact.
constexpr double kF0 = 1000.0;
constexpr double kBaseAmplitude = 40.0;
constexpr double kAmplitudeStep = 5.0;

// `frames` frames of the ramp; with `flatLast`, CH1 of the last frame is a constant level (no frequency).
std::string WriteRamp(const TempDir& dir, const std::string& name, int32_t frames, bool flatLast = false) {
    wavegen::SavDescription description;
    for (int32_t k = 0; k < frames; ++k) {
        wavegen::SavFrame frame;
        const bool flat = flatLast && k == frames - 1;
        frame.channels = {framerec::Channel(0, framerec::Sine(kF0 * (1.0 + k / 100.0) * framerec::kRecordS,
                                                              flat ? 0.0 : 60.0)),
                          framerec::Channel(1, framerec::Sine(10.0, kBaseAmplitude + kAmplitudeStep * k))};
        description.frames.push_back(frame);
    }
    const std::string path = dir.File(name);
    std::string error;
    EXPECT_TRUE(wavegen::WriteSavFile(description, path, error)) << error;
    return path;
}

// The population standard deviation of a + step k over k = 0 .. n - 1.
double RampDeviation(double step, int32_t n) {
    return std::fabs(step) * std::sqrt((double(n) * n - 1.0) / 12.0);
}

class FrameStatisticsTest : public ::testing::Test {
protected:
    FrameStatisticsTest() : window(860, 500), client(messages) {
        window.SetMessageHandler([this](uint32_t message, WPARAM wParam, LPARAM lParam) {
            return client.WindowProc(message, wParam, lParam);
        });
        client.OnFirstResize(&window, 860, 500);
        window.SendMessage(WM_SIZE, SIZE_RESTORED, MakeLParam(860, 500));
    }
    // Runs the page's measurement to its end, as the dialog does, and gives its table.
    const FrameStatisticsTable* RunToEnd() {
        EXPECT_TRUE(run.Start(client.Analysis(), 2, nullptr));
        run.Wait();
        EXPECT_EQ(run.GetState(), FrameStatisticsRun::State::Complete) << run.Failure();
        return run.Result();
    }
    size_t Line(const FrameStatisticsTable& table, int32_t channel, int32_t code) {
        for (size_t i = 0; i < table.Statistics().size(); ++i) {
            if (table.Statistics()[i].channel == channel && table.Statistics()[i].code == code) {
                return i;
            }
        }
        ADD_FAILURE() << "no line for channel " << channel << " code " << code;
        return 0;
    }

    TempDir dir;
    RecordingUserMessages messages;
    HeadlessWindow window;
    ClientController client;
    FrameStatisticsRun run;
};

TEST_F(FrameStatisticsTest, TheFiguresOfAKnownRecordingHaveTheirClosedForms) {
    SetUiLanguage(kLangEnglish);
    constexpr int32_t kFrames = 11;
    ASSERT_TRUE(client.Open(WriteRamp(dir, "ramp.sav", kFrames + 1, true)));
    ASSERT_TRUE(client.ShowFrame(3)); // the fourth frame is the current one
    const FrameStatisticsTable* table = RunToEnd();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->FrameCount(), size_t(kFrames + 1));
    EXPECT_EQ(table->Statistics().size(), 2u * 27u);
    EXPECT_EQ(table->Headers(),
              (std::vector<std::string>{"Channel", "Param", "Current", "Min", "Max", "Mean", "σ", "Count",
                                        "Invalid", "Min frame", "Max frame"}));
    EXPECT_EQ(table->SummaryText().substr(0, 27), "12 frames, current frame 4.");

    const double last = kFrames - 1.0;
    const double pk2pkStep = 2.0 * kAmplitudeStep * framerec::kVoltsPerCode;
    const double pk2pk0 = 2.0 * kBaseAmplitude * framerec::kVoltsPerCode;
    const struct {
        const char* what;
        int32_t channel, code;
        double min, max, mean, deviation, current;
        size_t count, invalid, minFrame, maxFrame;
        double tolerance; // why
    } cases[] = {
        // Crossings interpolated between samples 20 us apart: within 0.02 %. The flat last frame has no
        // frequency: left out and counted.
        {"CH1 Freq", 0, kFreq, kF0, kF0 * (1 + last / 100), kF0 * (1 + last / 200),
         RampDeviation(kF0 / 100, kFrames), kF0 * 1.03, size_t(kFrames), 1, 1, size_t(kFrames), kF0 * 2e-4},
        // Peaks on samples: exact to float precision, over every frame.
        {"CH2 PK2PK", 1, kPk2Pk, pk2pk0, pk2pk0 + pk2pkStep * (last + 1), pk2pk0 + pk2pkStep * (last + 1) / 2,
         RampDeviation(pk2pkStep, kFrames + 1), pk2pk0 + 3 * pk2pkStep, size_t(kFrames + 1), 0, 1,
         size_t(kFrames + 1), 1e-5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t line = Line(*table, c.channel, c.code);
        const ParameterStatistics& s = table->Statistics()[line];
        ASSERT_TRUE(s.min && s.max && s.mean && s.std && s.current);
        EXPECT_NEAR(*s.min, c.min, c.tolerance);
        EXPECT_NEAR(*s.max, c.max, c.tolerance);
        EXPECT_NEAR(*s.mean, c.mean, c.tolerance);
        EXPECT_NEAR(*s.std, c.deviation, c.tolerance);
        EXPECT_NEAR(*s.current, c.current, c.tolerance);
        EXPECT_EQ(s.count, c.count);
        EXPECT_EQ(s.invalid, c.invalid);
        EXPECT_EQ(s.minFrame, c.minFrame);
        EXPECT_EQ(s.maxFrame, c.maxFrame);
        // The page's texts: the dialog's "%0.2f" with prefix and unit, the counts, the frames.
        const std::vector<std::string>& cells = table->Lines()[line];
        ASSERT_EQ(cells.size(), FrameStatisticsTable::kColumnCount);
        EXPECT_EQ(cells[0], c.channel == 0 ? "CH1" : "CH2");
        EXPECT_EQ(cells[1], MeasureParamName(c.code));
        EXPECT_EQ(cells[3], BaseValueText(*s.min, s.unit));
        EXPECT_EQ(cells[7], std::to_string(c.count));
        EXPECT_EQ(cells[8], std::to_string(c.invalid));
        EXPECT_EQ(cells[9], std::to_string(c.minFrame));
        EXPECT_EQ(cells[10], std::to_string(c.maxFrame));
        // The trend: every frame, the flat one as a gap, the current frame marked.
        const TrendSeries trend = table->Trend(line);
        ASSERT_EQ(trend.values.size(), size_t(kFrames + 1));
        EXPECT_EQ(trend.values.back().has_value(), c.invalid == 0);
        EXPECT_EQ(trend.current, std::optional<size_t>(3));
        EXPECT_EQ(trend.unit, s.unit);
    }
    const ParameterStatistics& freq = table->Statistics()[Line(*table, 0, kFreq)];
    EXPECT_EQ(table->Lines()[Line(*table, 0, kFreq)][2], "1.03kHz");
    EXPECT_EQ(freq.unit, "Hz");
}

TEST_F(FrameStatisticsTest, ASingleFrameFileCountsOne) {
    SetUiLanguage(kLangEnglish);
    ASSERT_TRUE(client.Open(WriteRamp(dir, "one.sav", 1)));
    const FrameStatisticsTable* table = RunToEnd();
    ASSERT_NE(table, nullptr);
    const ParameterStatistics& s = table->Statistics()[Line(*table, 0, kFreq)];
    EXPECT_EQ(s.count, 1u);
    EXPECT_EQ(s.std, std::optional<double>(0.0));
    EXPECT_EQ(s.min, s.current);
    EXPECT_EQ(s.minFrame, 1u);
    EXPECT_EQ(s.maxFrame, 1u);
}

TEST_F(FrameStatisticsTest, TheSameNumbersAsTheCommandLine) {
    ASSERT_TRUE(ToolsAreBuilt());
    const std::string path = WriteRamp(dir, "cli.sav", 9, true);
    ASSERT_TRUE(client.Open(path));
    const FrameStatisticsTable* table = RunToEnd();
    ASSERT_NE(table, nullptr);
    const RunResult cli = RunCli("measure --stats --json " + Quote(path));
    ASSERT_EQ(cli.status, 0) << cli.err;
    std::istringstream lines(cli.out);
    std::string text;
    size_t row = 0;
    const auto same = [](const nlohmann::json& json, const std::optional<double>& value) {
        return json.is_null() ? !value : value && json.get<double>() == *value;
    };
    while (std::getline(lines, text)) {
        const nlohmann::json json = nlohmann::json::parse(text);
        ASSERT_LT(row, table->Statistics().size());
        const ParameterStatistics& s = table->Statistics()[row];
        SCOPED_TRACE(text);
        EXPECT_EQ(json["channel"], table->Lines()[row][0]);
        EXPECT_EQ(json["id"], s.code);
        EXPECT_EQ(json["unit"], s.unit);
        for (const auto& [key, value] : {std::pair<const char*, std::optional<double>>{"current", s.current},
                                         {"min", s.min},
                                         {"max", s.max},
                                         {"mean", s.mean},
                                         {"std", s.std}}) {
            EXPECT_TRUE(same(json[key], value)) << key;
        }
        EXPECT_EQ(json["count"], s.count);
        EXPECT_EQ(json["invalid"], s.invalid);
        EXPECT_EQ(json["min_frame"].is_null() ? 0u : json["min_frame"].get<size_t>(), s.minFrame);
        EXPECT_EQ(json["max_frame"].is_null() ? 0u : json["max_frame"].get<size_t>(), s.maxFrame);
        ++row;
    }
    EXPECT_EQ(row, table->Statistics().size());
    // The saved CSV is the command line's, byte for byte: header, numbers and empty cells.
    const RunResult csv = RunCli("measure --stats --csv " + Quote(path));
    ASSERT_EQ(csv.status, 0) << csv.err;
    EXPECT_EQ(table->CsvText(path), csv.out);
}

TEST_F(FrameStatisticsTest, ACancelledRunGivesNoFigures) {
    ASSERT_TRUE(client.Open(WriteRamp(dir, "many.sav", 200)));
    // Cancelled at the first report, before any frame: the workers look at the flag before each frame.
    ASSERT_TRUE(run.Start(client.Analysis(), 2, [this] { run.Cancel(); }));
    run.Wait();
    EXPECT_EQ(run.GetState(), FrameStatisticsRun::State::Cancelled);
    EXPECT_EQ(run.Result(), nullptr);
    // Run again: complete this time.
    const FrameStatisticsTable* table = RunToEnd();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->FrameCount(), 200u);
    // Stop on a run that goes on: final at once, no figures unless every frame was already done.
    ASSERT_TRUE(run.Start(client.Analysis(), 1, nullptr));
    EXPECT_FALSE(run.Start(client.Analysis(), 1, nullptr)) << "one run at a time";
    run.Stop();
    EXPECT_NE(run.GetState(), FrameStatisticsRun::State::Running);
    EXPECT_EQ(run.Result() != nullptr, run.GetState() == FrameStatisticsRun::State::Complete);
}

TEST_F(FrameStatisticsTest, NothingStartsWithoutAFile) {
    EXPECT_FALSE(run.Start(client.Analysis(), 1, nullptr));
    EXPECT_EQ(run.GetState(), FrameStatisticsRun::State::Idle);
}

TEST_F(FrameStatisticsTest, MinAndMaxCellsLeadToTheirFrames) {
    ASSERT_TRUE(client.Open(WriteRamp(dir, "cells.sav", 5, true)));
    const FrameStatisticsTable* table = RunToEnd();
    ASSERT_NE(table, nullptr);
    using Column = FrameStatisticsTable::Column;
    const size_t freq = Line(*table, 0, kFreq);
    const struct {
        const char* what;
        size_t line;
        Column column;
        std::optional<size_t> frame;
    } cases[] = {
        {"min value", freq, Column::Min, 1},
        {"min frame", freq, Column::MinFrame, 1},
        {"max value", freq, Column::Max, 4}, // the flat fifth frame has none
        {"max frame", freq, Column::MaxFrame, 4},
        {"mean leads nowhere", freq, Column::Mean, std::nullopt},
        {"param leads nowhere", freq, Column::Param, std::nullopt},
        {"beyond the lines", table->Statistics().size(), Column::Min, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(table->FrameAt(c.line, static_cast<size_t>(c.column)), c.frame) << c.what;
    }
    // A parameter without any value leads nowhere and shows dashes.
    for (size_t line = 0; line < table->Statistics().size(); ++line) {
        if (table->Statistics()[line].count == 0) {
            EXPECT_EQ(table->FrameAt(line, static_cast<size_t>(Column::Min)), std::nullopt);
            EXPECT_EQ(table->Lines()[line][3], "--");
            EXPECT_EQ(table->Lines()[line][9], "--");
        }
    }
    // The frame a cell leads to is shown in the time view, and the counter follows.
    ASSERT_TRUE(client.ShowFrame(3));
    EXPECT_EQ(client.Analysis().TimeView().CurrentFrameIndex(), 3u);
    EXPECT_EQ(client.Counter().Text(), "4");
    EXPECT_FALSE(client.ShowFrame(5)) << "beyond the frames";
    EXPECT_EQ(client.Analysis().TimeView().CurrentFrameIndex(), 3u);
}

TEST_F(FrameStatisticsTest, CopyAndCsvHoldEveryLine) {
    SetUiLanguage(kLangChineseSimplified);
    ASSERT_TRUE(client.Open(WriteRamp(dir, "copy.sav", 3)));
    const FrameStatisticsTable* table = RunToEnd();
    SetUiLanguage(kLangEnglish);
    ASSERT_NE(table, nullptr);
    const std::string tsv = table->TabSeparatedText();
    std::istringstream lines(tsv);
    std::string first;
    std::getline(lines, first);
    EXPECT_EQ(first, "通道\t参数\t当前值\t最小值\t最大值\t平均值\tσ\t计数\t无效\t最小值帧\t最大值帧");
    EXPECT_EQ(size_t(std::count(tsv.begin(), tsv.end(), '\n')), table->Lines().size() + 1);
    EXPECT_EQ(size_t(std::count(tsv.begin(), tsv.end(), '\t')), (table->Lines().size() + 1) * 10);
    // A file name with a comma and a quote is quoted in every CSV row.
    const std::string csv = table->CsvText("/data/a,\"b\".sav");
    const std::vector<std::vector<std::string>> rows = CsvRows(csv);
    ASSERT_EQ(rows.size(), table->Lines().size() + 1);
    EXPECT_NE(csv.find("\n\"/data/a,\"\"b\"\".sav\",CH1,0,"), std::string::npos) << csv.substr(0, 300);
}

TEST_F(FrameStatisticsTest, SavingNeverOverwritesAndLeavesNothingOnFailure) {
    ASSERT_TRUE(client.Open(WriteRamp(dir, "save.sav", 2)));
    const FrameStatisticsTable* table = RunToEnd();
    ASSERT_NE(table, nullptr);
    const std::string target = dir.File("stats.csv");
    EXPECT_EQ(SaveStatisticsCsv(*table, "save.sav", target, messages), target);
    EXPECT_EQ(SaveStatisticsCsv(*table, "save.sav", target, messages), dir.File("stats_2.csv"));
    std::ifstream second(dir.File("stats_2.csv"));
    std::stringstream contents;
    contents << second.rdbuf();
    EXPECT_EQ(contents.str(), table->CsvText("save.sav"));
    EXPECT_TRUE(messages.Empty());
    // A folder that does not exist: reported as the export reports it, nothing written.
    EXPECT_EQ(SaveStatisticsCsv(*table, "save.sav", dir.File("missing/stats.csv"), messages), "");
    ASSERT_EQ(messages.FileFailures().size(), 1u);
    EXPECT_EQ(messages.FileFailures()[0].path, dir.File("missing/stats.csv"));
}

TEST(MeasureGateTextsTest, EveryRefusalSaysWhyInBothLanguages) {
    const GateFault faults[] = {GateFault::Reversed, GateFault::BeforeRecord, GateFault::AfterRecord,
                                GateFault::NoSamplePeriod, GateFault::NoCursors};
    for (const uint16_t language : {kLangEnglish, kLangChineseSimplified}) {
        SetUiLanguage(language);
        std::vector<std::string> seen;
        for (const GateFault fault : faults) {
            const std::string text = GateRefusalText(fault);
            EXPECT_EQ(text.find("%1"), std::string::npos) << text;
            EXPECT_EQ(std::count(seen.begin(), seen.end(), text), 0) << "each fault its own text: " << text;
            seen.push_back(text);
        }
        EXPECT_EQ(GateRefusalText(GateFault::None), "");
    }
    SetUiLanguage(kLangEnglish);
    EXPECT_EQ(GateRefusalText(GateFault::AfterRecord),
              "Cannot measure between the cursors: a cursor lies beyond the end of the record.");
    EXPECT_EQ(BetweenCursorsCaption(), "Measure (between the cursors)");
}

} // namespace

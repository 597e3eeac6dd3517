// Exports of a stretch of the record: every row whose time (row x the sample period, 20 µs here) lies in the
// range, written exactly as the whole record's export writes the same rows, so that a range is a slice of
// the whole. Ranges outside a channel's record, or between two samples, write nothing.

#include "export/CsvExport.h"
#include "platform/Language.h"

#include "ExportFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using exportfix::FolderNames;
using exportfix::MakeChannel;
using exportfix::MakeDocument;
using exportfix::MakeFrame;
using exportfix::ReadFile;

// The lines of a CSV text, without their CR LF.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 2;
    }
    return lines;
}

// Ten samples of CH1 (128 … 137) and six of CH2, 20 µs apart: CH1's record is 200 µs long, CH2's 120 µs.
WDDocument TwoChannels() {
    return MakeDocument({MakeFrame(0, {MakeChannel(0, {128, 129, 130, 131, 132, 133, 134, 135, 136, 137}),
                                       MakeChannel(1, {140, 141, 142, 143, 144, 145})})});
}

CsvExportRequest Request(const TempDir& dir, const std::string& name, std::set<int32_t> channels) {
    CsvExportRequest request;
    request.path = dir.File(name);
    request.channels = std::move(channels);
    request.exportTime = true;
    request.timeZeroMiddle = true;
    return request;
}

TEST(RangeExportTest, RowsAreTheWholeExportsRowsInTheRange) {
    struct Case {
        const char* what;
        std::set<int32_t> channels;
        TimeGate range;
        size_t first; // the whole export's first data row written
        size_t count;
    };
    const Case cases[] = {
        {"samples 2 to 5, edges on samples", {0}, {40e-6, 100e-6}, 2, 4},
        {"edges between samples", {0}, {30e-6, 110e-6}, 2, 4},
        {"the whole record", {0}, {0.0, 200e-6}, 0, 10},
        {"the last sample alone", {0}, {180e-6, 180e-6}, 9, 1},
        {"two channels within the shorter", {0, 1}, {20e-6, 60e-6}, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        RecordingUserMessages messages;
        const ExportResult whole =
            ExportFrameCsv(TwoChannels(), 0, false, Request(dir, "whole.csv", c.channels), messages);
        CsvExportRequest request = Request(dir, "range.csv", c.channels);
        request.range = c.range;
        const ExportResult ranged = ExportFrameCsv(TwoChannels(), 0, false, request, messages);
        ASSERT_TRUE(whole.Ok() && ranged.Ok()) << int(ranged.failure) << " " << ranged.detail;
        const std::vector<std::string> all = Lines(*ReadFile(whole.path));
        std::vector<std::string> expected = {all[0]};
        expected.insert(expected.end(), all.begin() + 1 + long(c.first),
                        all.begin() + 1 + long(c.first + c.count));
        EXPECT_EQ(Lines(*ReadFile(ranged.path)), expected);
        EXPECT_EQ(ranged.rows, c.count);
    }
}

// The times keep the whole record's zero: sample 2 of 10 lies 120 µs before the middle row (row 6).
TEST(RangeExportTest, TimesCountFromTheWholeRecordsMiddle) {
    TempDir dir;
    RecordingUserMessages messages;
    CsvExportRequest request = Request(dir, "range.csv", {0});
    request.range = TimeGate{40e-6, 40e-6};
    const ExportResult result = ExportFrameCsv(TwoChannels(), 0, false, request, messages);
    ASSERT_TRUE(result.Ok());
    EXPECT_EQ(ReadFile(result.path), std::string("CH_1_us,CH_1_v\r\n-80.000000,0.080000\r\n"));
}

TEST(RangeExportTest, RangesThatCannotBeWrittenWriteNothing) {
    struct Case {
        const char* what;
        std::set<int32_t> channels;
        TimeGate range;
        ExportFailure failure;
        const char* detail;  // in English, the export's own words (a range, not a measurement's gate)
        const char* chinese; // the same in Chinese
    };
    const Case cases[] = {
        {"beyond CH1's record",
         {0},
         {0.0, 210e-6},
         ExportFailure::RangeRefused,
         "the range ends at 0.00021s, beyond the end of CH1's record at 0.0002s",
         "范围的终点 0.00021s 超出了 CH1 记录的末尾 0.0002s"},
        {"beyond CH2's shorter record",
         {0, 1},
         {0.0, 150e-6},
         ExportFailure::RangeRefused,
         "the range ends at 0.00015s, beyond the end of CH2's record at 0.00012s",
         "范围的终点 0.00015s 超出了 CH2 记录的末尾 0.00012s"},
        {"before the first sample",
         {0},
         {-1e-6, 20e-6},
         ExportFailure::RangeRefused,
         "the range starts before the record's first sample",
         "范围的起点位于记录的第一个采样点之前"},
        {"reversed",
         {0},
         {60e-6, 20e-6},
         ExportFailure::RangeRefused,
         "the range ends before it starts",
         "范围的终点早于起点"},
        {"between two samples", {0}, {25e-6, 35e-6}, ExportFailure::NoSamples, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        RecordingUserMessages messages;
        CsvExportRequest request = Request(dir, "range.csv", c.channels);
        request.range = c.range;
        const ExportResult result = ExportFrameCsv(TwoChannels(), 0, false, request, messages);
        EXPECT_EQ(result.failure, c.failure);
        EXPECT_EQ(result.detail, c.detail);
        EXPECT_TRUE(FolderNames(dir.Path()).empty());
        EXPECT_TRUE(messages.Empty());
        SetUiLanguage(kLangChineseSimplified);
        const ExportResult chinese = ExportFrameCsv(TwoChannels(), 0, false, request, messages);
        SetUiLanguage(kLangEnglish);
        EXPECT_EQ(chinese.detail, c.chinese);
    }
}

// Replay data: a row is the merge of the two envelope halves, placed at row x the sample period.
TEST(RangeExportTest, ReplayRowsAreRangedByTheirOwnTimes) {
    // Four rows: (100, 109) -> 104, (140, 160) -> 140, (10, 12) -> 11, (50, 51) -> 50.
    const WDDocument document =
        MakeDocument({MakeFrame(0, {MakeChannel(0, {100, 140, 10, 50, 109, 160, 12, 51})})});
    TempDir dir;
    RecordingUserMessages messages;
    CsvExportRequest request = Request(dir, "range.csv", {0});
    request.exportTime = false;
    request.range = TimeGate{20e-6, 40e-6};
    const ExportResult result = ExportFrameCsv(document, 0, true, request, messages);
    ASSERT_TRUE(result.Ok());
    EXPECT_EQ(ReadFile(result.path), std::string("CH_1\r\n0.480000\r\n-4.680000\r\n"));
    request.range = TimeGate{0.0, 100e-6};
    EXPECT_EQ(ExportFrameCsv(document, 0, true, request, messages).failure, ExportFailure::RangeRefused);
}

// Every frame takes the same range; one frame whose record does not hold it refuses the whole export
// before a byte is written, naming the frame.
TEST(RangeExportTest, EveryFrameTakesTheRange) {
    const WDDocument document = MakeDocument({MakeFrame(1, {MakeChannel(0, {128, 129, 130, 131})}),
                                              MakeFrame(2, {MakeChannel(0, {140, 141, 142, 143})}),
                                              MakeFrame(3, {MakeChannel(0, {150, 151})})});
    TempDir dir;
    RecordingUserMessages messages;
    CsvExportRequest request = Request(dir, "range.csv", {0});
    request.exportTime = false;
    request.range = TimeGate{60e-6, 60e-6};
    const ExportResult refused = ExportAllFramesCsv(document, false, request, messages);
    EXPECT_EQ(refused.failure, ExportFailure::RangeRefused);
    EXPECT_EQ(refused.frame, 2);
    EXPECT_TRUE(FolderNames(dir.Path()).empty());

    const WDDocument two = MakeDocument({document.frames[0], document.frames[1]});
    const ExportResult result = ExportAllFramesCsv(two, false, request, messages);
    ASSERT_TRUE(result.Ok());
    EXPECT_EQ(ReadFile(result.path), std::string("frame,CH_1\r\n1,0.120000\r\n2,0.600000\r\n"));
}

} // namespace

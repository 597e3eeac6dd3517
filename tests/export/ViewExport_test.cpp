// Exports of the frame the workspace shows, from files written by our wavegen and loaded as the
// application loads them. 25 codes per division around the zero code 128, 20 µs per sample.

#include "export/CsvExport.h"

#include "ExportFixture.h"
#include "wavegen/GwfSamples.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using exportfix::FolderNames;
using exportfix::ReadFile;
using exportfix::SavChannel;
using exportfix::Workspace;
using exportfix::WriteGwf;
using exportfix::WriteSav;

wavegen::SavDescription OneFrame(std::vector<wavegen::SavChannel> channels) {
    wavegen::SavDescription file;
    wavegen::SavFrame frame;
    frame.channels = std::move(channels);
    file.frames.push_back(std::move(frame));
    return file;
}

CsvExportRequest Request(const TempDir& dir, std::set<int32_t> channels, bool exportTime = false) {
    CsvExportRequest request;
    request.path = dir.File("out.csv");
    request.channels = std::move(channels);
    request.exportTime = exportTime;
    return request;
}

// All channels shown at different volts per division share one axis through scale ratios: the view draws
// CH1 (1 V/div) at twice its scale. The export still writes each channel's own volts.
TEST(ViewExportTest, ValuesAreTheChannelsOwnVolts) {
    TempDir dir;
    Workspace ws;
    const std::string path = WriteSav(
        dir, "two.sav", OneFrame({SavChannel(0, {153, 103}, 1000000), SavChannel(1, {153, 78}, 2000000)}));
    ASSERT_TRUE(ws.analysis.LoadFile(path, false));
    const FrameTraces* record = ws.analysis.TimeView().CurrentFrameRecord();
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->traces.size(), 2u);
    ASSERT_DOUBLE_EQ(record->traces[0].YScale(), 80000.0) << "the view draws CH1 with the ratio 2";

    const ExportResult result = ExportCsv(ws.analysis.TimeView(), Request(dir, {0, 1}), ws.messages);
    ASSERT_TRUE(result.Ok());
    EXPECT_EQ(ReadFile(result.path), "CH_1,CH_2\r\n1.000000,2.000000\r\n-1.000000,-4.000000\r\n");
}

TEST(ViewExportTest, TheFrameOnScreen) {
    TempDir dir;
    Workspace ws;
    wavegen::SavDescription file;
    for (int k = 0; k < 3; ++k) {
        wavegen::SavFrame frame;
        frame.channels.push_back(SavChannel(0, std::vector<int16_t>(3, int16_t(128 + 10 * k))));
        file.frames.push_back(std::move(frame));
    }
    ASSERT_TRUE(ws.analysis.LoadFile(WriteSav(dir, "three.rec", file), false));
    ws.analysis.GoToFrame(2);
    // Frame 2 is 20 codes above zero: 0.8 V.
    const ExportResult result = ExportCsv(ws.analysis.TimeView(), Request(dir, {0}), ws.messages);
    ASSERT_TRUE(result.Ok());
    EXPECT_EQ(ReadFile(result.path), "CH_1\r\n0.800000\r\n0.800000\r\n0.800000\r\n");
}

// A recording opened for replay holds display envelopes: two halves merge into one row each.
TEST(ViewExportTest, ReplayDataMerges) {
    TempDir dir;
    Workspace ws;
    std::vector<int16_t> codes(2000, 128);
    codes[0] = 100, codes[1000] = 109;
    codes[1] = 100, codes[1001] = 111;
    codes[2] = -5, codes[1002] = -6;
    ASSERT_TRUE(ws.analysis.LoadFile(WriteSav(dir, "replay.rec", OneFrame({SavChannel(0, codes)})), true));
    const ExportResult result = ExportCsv(ws.analysis.TimeView(), Request(dir, {0}), ws.messages);
    ASSERT_TRUE(result.Ok());
    EXPECT_EQ(result.rows, 1000u);
    const std::string text = *ReadFile(result.path);
    const std::string start = "CH_1\r\n-0.960000\r\n-1.120000\r\n-5.320000\r\n0.000000\r\n";
    EXPECT_EQ(text.substr(0, start.size()), start);
}

// The filtered views show filtered channels under new indices (the dialog offers them too): they are
// written from their own codes, after the frame's channels.
TEST(ViewExportTest, FilteredChannels) {
    TempDir dir;
    Workspace ws;
    std::vector<int16_t> codes(700);
    for (size_t i = 0; i < codes.size(); ++i) {
        codes[i] = int16_t(i % 50 < 25 ? 153 : 103);
    }
    ASSERT_TRUE(ws.analysis.LoadFile(WriteSav(dir, "square.sav", OneFrame({SavChannel(0, codes)})), false));
    ws.analysis.ApplyFilter(FilterType::LowPass, 10.0f, 1.0f, {}, {});
    ASSERT_EQ(ws.analysis.FilteredChannels().size(), 1u);
    const WDChannel& filtered = ws.analysis.FilteredChannels()[0];
    ASSERT_EQ(filtered.Index(), 1);
    ASSERT_EQ(ws.analysis.GetChannelIds(), (std::set<int32_t>{0, 1})) << "contrast view: source and filtered";

    // The expected text from the filtered codes: code c is (c − 128) × 0.04 V. The filtered copy is headed
    // by its own name, not as the file's CH2.
    std::string expected = "CH_1,Filter_CH_1\r\n";
    for (uint32_t i = 0; i < filtered.SampleCount(); ++i) {
        const float volts = float((codes[i] - 128) * 40000) / 1000.0f / 1000.0f;
        const float filteredVolts = float((filtered.Samples()[i] - 128) * 40000) / 1000.0f / 1000.0f;
        char line[64];
        std::snprintf(line, sizeof line, "%f,%f\r\n", double(volts), double(filteredVolts));
        expected += line;
    }
    const ExportResult both = ExportCsv(ws.analysis.TimeView(), Request(dir, {0, 1}), ws.messages);
    ASSERT_TRUE(both.Ok());
    EXPECT_EQ(ReadFile(both.path), expected);

    ws.analysis.ShowFilterSingle();
    ASSERT_EQ(ws.analysis.GetChannelIds(), std::set<int32_t>{1}) << "only the filtered channel is shown";
    const ExportResult single = ExportCsv(ws.analysis.TimeView(), Request(dir, {1}), ws.messages);
    ASSERT_TRUE(single.Ok());
    EXPECT_EQ(single.rows, filtered.SampleCount());
    EXPECT_EQ(ReadFile(single.path).value_or("").substr(0, 13), "Filter_CH_1\r\n");
}

// Screen-image recordings go through the tracer; the exact texts are checked with pictures drawn pixel by
// pixel elsewhere. Here: both kinds of model, every channel and one.
TEST(ViewExportTest, ScreenImageRecordings) {
    for (const std::string model : {"QSD4417RT", "KQM5100RX"}) {
        SCOPED_TRACE(model);
        TempDir dir;
        Workspace ws;
        const std::string path = WriteGwf(dir, "image.wfr", wavegen::SampleGwfImageDescription(2, model, 0));
        ASSERT_TRUE(ws.analysis.LoadFile(path, false));
        ASSERT_EQ(ws.analysis.TimeView().Kind(), DocumentKind::ScreenImages);
        const ExportResult all = ExportCsv(ws.analysis.TimeView(), Request(dir, {0, 1}, true), ws.messages);
        ASSERT_TRUE(all.Ok()) << int(all.failure);
        const std::string text = *ReadFile(all.path);
        const std::string header = "CH_1_us,CH_1_v,CH_2_us,CH_2_v\r\n";
        EXPECT_EQ(text.substr(0, header.size()), header);
        EXPECT_GE(all.rows, 700u) << "a trace across the whole picture lights every column";
        const ExportResult one = ExportCsv(ws.analysis.TimeView(), Request(dir, {1}), ws.messages);
        ASSERT_TRUE(one.Ok());
        EXPECT_EQ(ReadFile(one.path)->substr(0, 6), "CH_2\r\n");
        EXPECT_TRUE(ws.messages.Empty());
    }
}

TEST(ViewExportTest, NothingLoaded) {
    TempDir dir;
    Workspace ws;
    EXPECT_EQ(ExportCsv(ws.analysis.TimeView(), Request(dir, {0}), ws.messages).failure,
              ExportFailure::NoFrame);
    EXPECT_TRUE(FolderNames(dir.Path()).empty());
    EXPECT_TRUE(ws.messages.Empty());
}

} // namespace

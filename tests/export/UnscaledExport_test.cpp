// Channels whose files give no voltage scale or no sample period: their values and times are not numbers,
// so an export that would write them is refused with the channel and the file's field at fault, and leaves
// no file. (Without the check every value came out as 0.000000.)

#include "export/CsvExport.h"
#include "export/ExportDataCfg.h"
#include "export/ExportRequest.h"

#include "appcore/SettingsStore.h"
#include "platform/FolderLauncher.h"
#include "wavegen/ScreenImage.h"

#include "ExportFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using exportfix::FolderNames;
using exportfix::MakeChannel;
using exportfix::MakeDocument;
using exportfix::MakeFrame;
using exportfix::ReadFile;

// The channel with its settings changed.
WDChannel Changed(WDChannel channel, const std::function<void(WDChannelSetting&)>& change) {
    // The channel is taken by value, so the caller's channel stays as it was. Only the copy gets
    // the changed setting.
    WDChannelSetting setting = channel.Setting();
    change(setting);
    channel.SetSetting(setting, WDSampleStorage::Copy);
    return channel;
}

// A SAV file's channel with 0 codes per vertical division: the parser leaves its volts per code at 0.
WDChannel NoVoltageScale(int32_t index, std::vector<int16_t> codes = {153, 103}) {
    // Both vPointsPerDiv and the volts per code become 0. The refusal detail names vPointsPerDiv.
    return Changed(MakeChannel(index, std::move(codes)), [](WDChannelSetting& s) {
        s.vPointsPerDiv = 0;
        s.voltsPerCode = 0.0;
    });
}

// A DAT file's channel whose length factor is not a number: the parser leaves its sample period at 0.
WDChannel NoSamplePeriod(int32_t index) {
    // Only the period is zeroed, so values can still be written and only times are refused.
    return Changed(MakeChannel(index, {153, 103}), [](WDChannelSetting& s) { s.samplePeriod = 0.0; });
}

// timeZeroMiddle is off, so any times start at 0.
CsvExportRequest Request(const TempDir& dir, std::set<int32_t> channels, bool exportTime) {
    CsvExportRequest request;
    request.path = dir.File("out.csv");
    request.channels = std::move(channels);
    request.exportTime = exportTime;
    request.timeZeroMiddle = false;
    return request;
}

// A failure of None means the export must succeed with `text` and an empty detail. Any other
// failure means nothing is written.
struct Case {
    const char* what;
    std::vector<WDChannel> channels;
    std::set<int32_t> requested;
    bool exportTime;
    ExportFailure failure; // None: written as `text`
    const char* detail;
    const char* text;
};

// The last case shows that a channel with no samples is not refused, though it lacks a scale. No
// value of it is ever converted, so its cell stays empty.
TEST(UnscaledExportTest, SampleFrames) {
    const Case cases[] = {
        {"a channel without voltage scale",
         {NoVoltageScale(0), MakeChannel(1, {153, 128})},
         {0, 1},
         false,
         ExportFailure::NoVoltageScale,
         "CH1 has no voltage scale: vPointsPerDiv is 0",
         nullptr},
        {"the other channel alone",
         {NoVoltageScale(0), MakeChannel(1, {153, 128})},
         {1},
         false,
         ExportFailure::None,
         "",
         "CH_2\r\n1.000000\r\n0.000000\r\n"},
        {"times of a channel without sample period",
         {NoSamplePeriod(0)},
         {0},
         true,
         ExportFailure::NoTimeScale,
         "CH1 has no sample period: samplePeriod is 0",
         nullptr},
        {"its values need no sample period",
         {NoSamplePeriod(0)},
         {0},
         false,
         ExportFailure::None,
         "",
         "CH_1\r\n1.000000\r\n-1.000000\r\n"},
        {"a channel without samples has no value to write",
         {MakeChannel(0, {153}), NoVoltageScale(1, {})},
         {0, 1},
         false,
         ExportFailure::None,
         "",
         "CH_1,CH_2\r\n1.000000,\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        RecordingUserMessages messages;
        // Every case puts its channels into frame 0.
        const WDDocument document = MakeDocument({MakeFrame(0, c.channels)});
        const ExportResult result =
            ExportFrameCsv(document, 0, false, Request(dir, c.requested, c.exportTime), messages);
        EXPECT_EQ(result.failure, c.failure);
        EXPECT_EQ(result.detail, c.detail);
        // A refusal comes back only through result.detail and result.failure; no message is
        // recorded.
        EXPECT_TRUE(messages.Empty());
        if (c.text == nullptr) {
            // A refused export must not leave even an empty file.
            EXPECT_TRUE(FolderNames(dir.Path()).empty()) << "no file for a refused export";
        } else {
            EXPECT_EQ(ReadFile(dir.File("out.csv")), std::string(c.text));
        }
    }
}

// Frames 0 and 1 could be written, but the refusal of frame 2 comes before any output.
TEST(UnscaledExportTest, EveryFrameIsCheckedBeforeTheFileIsBegun) {
    const WDDocument document =
        MakeDocument({MakeFrame(0, {MakeChannel(0, {153, 128})}), MakeFrame(1, {MakeChannel(0, {128, 128})}),
                      MakeFrame(2, {NoVoltageScale(0)})});
    TempDir dir;
    RecordingUserMessages messages;
    const ExportResult result = ExportAllFramesCsv(document, false, Request(dir, {0}, false), messages);
    EXPECT_EQ(result.failure, ExportFailure::NoVoltageScale);
    // The result names the frame at fault along with the channel and field.
    EXPECT_EQ(result.frame, 2);
    EXPECT_EQ(result.detail, "CH1 has no voltage scale: vPointsPerDiv is 0");
    EXPECT_TRUE(FolderNames(dir.Path()).empty());
}

TEST(UnscaledExportTest, ScreenImages) {
    // One lit pixel of CH1 and one of CH2, 28 skipped rows before the 200 displayed ones.
    std::string pixels(size_t(228) * 700, '\0');
    // Row 28 + 75 − 1 = 102 of the 228, column 0.
    pixels[size_t(28 + 75 - 1) * 700] = char((0 << 6) | 1);
    // Row 77, column 1.
    pixels[size_t(28 + 50 - 1) * 700 + 1] = char((1 << 6) | 1);
    // The frame holds the coded bytes, while imageSize holds the decoded size, 228 × 700 = 159600.
    const std::string coded = wavegen::RunLengthEncode(pixels);
    // Builds a frame whose two channels have settings but no samples, so any values come only from
    // the image. Only CH1's setting is changed.
    auto document = [&](const std::function<void(WDChannelSetting&)>& changeFirst) {
        WDDocument doc;
        doc.info.dataKind = 2;
        std::vector<WDChannel> channels;
        for (int32_t index = 0; index < 2; ++index) {
            WDChannelSetting setting;
            setting.index = index;
            setting.name = "CH" + std::to_string(index + 1);
            setting.timePerDiv = 1000000;
            setting.hPointsPerDiv = 50;
            setting.voltsPerDiv = 1000000;
            setting.vPointsPerDiv = 25;
            setting.zeroCode = 128;
            if (index == 0) {
                changeFirst(setting);
            }
            channels.emplace_back();
            channels.back().SetSetting(setting, WDSampleStorage::Copy);
        }
        WDFrame frame = MakeFrame(0, channels);
        frame.imageSize = uint32_t(pixels.size());
        // This is a pointer into `coded`, not a copy. `coded` therefore has to outlive every
        // document built here, which it does by living for the whole test.
        frame.image.data = reinterpret_cast<const uint8_t*>(coded.data());
        frame.image.size = uint32_t(coded.size());
        doc.frames.push_back(std::move(frame));
        return doc;
    };
    // Zeroed volts per division or rows per division refuse any export. Zeroed time per division
    // or columns per division refuse only one with times.
    const auto noVolts = [](WDChannelSetting& s) { s.voltsPerDiv = 0; };
    const auto noTime = [](WDChannelSetting& s) { s.timePerDiv = 0; };
    const auto noRows = [](WDChannelSetting& s) { s.vPointsPerDiv = 0; };
    const auto noColumns = [](WDChannelSetting& s) { s.hPointsPerDiv = 0; };
    const struct {
        const char* what;
        std::function<void(WDChannelSetting&)> change;
        std::set<int32_t> requested;
        bool exportTime;
        ExportFailure failure;
        const char* detail;
    } cases[] = {
        {"no volts per division",
         noVolts,
         {0, 1},
         false,
         ExportFailure::NoVoltageScale,
         "CH1 has no voltage scale: voltsPerDiv is 0"},
        {"the other channel alone", noVolts, {1}, false, ExportFailure::None, ""},
        {"times without time per division",
         noTime,
         {0},
         true,
         ExportFailure::NoTimeScale,
         "CH1 has no sample period: timePerDiv is 0"},
        {"values without time per division", noTime, {0}, false, ExportFailure::None, ""},
        {"no rows per division",
         noRows,
         {0, 1},
         false,
         ExportFailure::NoVoltageScale,
         "CH1 has no voltage scale: vPointsPerDiv is 0"},
        {"the other channel alone, beside one without rows per division",
         noRows,
         {1},
         false,
         ExportFailure::None,
         ""},
        {"times without columns per division",
         noColumns,
         {0, 1},
         true,
         ExportFailure::NoTimeScale,
         "CH1 has no sample period: hPointsPerDiv is 0"},
        {"values without columns per division", noColumns, {0, 1}, false, ExportFailure::None, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const WDDocument doc = document(c.change);
        // Exporting one frame and exporting all frames must agree on both the failure and the
        // detail.
        for (const bool all : {false, true}) {
            TempDir dir;
            RecordingUserMessages messages;
            const CsvExportRequest request = Request(dir, c.requested, c.exportTime);
            const ExportResult result = all ? ExportAllFramesCsv(doc, false, request, messages)
                                            : ExportFrameCsv(doc, 0, false, request, messages);
            EXPECT_EQ(result.failure, c.failure) << (all ? "all frames" : "one frame");
            EXPECT_EQ(result.detail, c.detail);
            // A success writes exactly one file, and a refusal writes none.
            EXPECT_EQ(FolderNames(dir.Path()).size(), c.failure == ExportFailure::None ? 1u : 0u);
        }
    }
}

// The application shares the export: its Export click on such a channel writes nothing and says why.
TEST(UnscaledExportTest, TheApplicationSaysWhyItWroteNothing) {
    // Returns an empty launch result, so the test asks nothing of a real folder viewer.
    class NoLauncher : public FolderLauncher {
    public:
        FolderLaunch ShowFolder(const std::string& /*folder*/) override { return {}; }
    } launcher;
    TempDir files;
    TempDir out;
    wavegen::SavDescription file;
    // Zero rows per division in the file header leaves CH1 without a voltage scale once loaded.
    file.vPointsPerDiv = 0;
    wavegen::SavFrame frame;
    frame.channels = {exportfix::SavChannel(0, {153, 103})};
    file.frames = {frame};
    exportfix::Workspace ws;
    ASSERT_TRUE(ws.analysis.LoadFile(exportfix::WriteSav(files, "flat.sav", file), false));
    InMemorySettingsStore settings;
    ExportDataCfg dialog(ws.analysis.GetChannelIds(), settings, "/csv", ws.messages, launcher);
    dialog.Initialise();
    dialog.SetFolder(out.Path());
    dialog.SetExportCallback([&](ExportDataCfg& sender, ExportCfgArgs& args) {
        RunExportRequest(ws.analysis, sender, args, ws.messages, LocalTime{2018, 5, 10, 9, 5, 3});
    });
    // Drops whatever loading reported, so the count below sees only the export's boxes.
    ws.messages.Clear();
    // The dialog reports that nothing was exported.
    EXPECT_FALSE(dialog.Export());
    EXPECT_TRUE(FolderNames(out.Path()).empty());
    ASSERT_EQ(ws.messages.Boxes().size(), 1u) << "the reason, and no \"Export file ok!\"";
    EXPECT_EQ(ws.messages.Boxes()[0].text, "CH1 has no voltage scale: vPointsPerDiv is 0");
    // No file path is kept for a refused export.
    EXPECT_TRUE(dialog.FilePath().empty());
}

// The same for screen images, whose pixels are scaled by the file header's points per division: the
// application says which field is missing, and why a picture of a channel the frame has no settings for
// cannot be given values.
TEST(UnscaledExportTest, TheApplicationSaysWhyAScreenImageWroteNothing) {
    class NoLauncher : public FolderLauncher {
    public:
        FolderLaunch ShowFolder(const std::string& /*folder*/) override { return {}; }
    } launcher;
    wavegen::ScreenTrace first;
    // A trace of 700 codes, all 100.
    first.codes = std::vector<int16_t>(700, 100);
    wavegen::ScreenTrace second = first;
    // The second trace's bank is 1, while the frame below has one channel. The third case thus
    // shows a trace with no channel settings behind it.
    second.bank = 1;
    const struct {
        const char* what;
        uint8_t vPointsPerDiv;
        uint8_t hPointsPerDiv;
        std::vector<wavegen::ScreenTrace> traces;
        bool exportTime;
        const char* box;
    } cases[] = {
        {"no rows per division", 0, 50, {first}, false, "CH1 has no voltage scale: vPointsPerDiv is 0"},
        {"times without columns per division",
         25,
         0,
         {first},
         true,
         "CH1 has no sample period: hPointsPerDiv is 0"},
        {"a trace of a channel the frame lacks",
         25,
         50,
         {first, second},
         false,
         "the screen image shows a channel whose scale is unknown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir files;
        TempDir out;
        wavegen::GwfDescription file;
        file.dataKind = wavegen::kGwfImageKind;
        file.vPointsPerDiv = c.vPointsPerDiv;
        file.hPointsPerDiv = c.hPointsPerDiv;
        wavegen::GwfFrame frame;
        frame.channels.resize(1);
        wavegen::SetScreenImage(frame, c.traces, 28, false, 0);
        file.frames = {frame};
        exportfix::Workspace ws;
        ASSERT_TRUE(ws.analysis.LoadFile(exportfix::WriteGwf(files, "image.wfr", file), false));
        InMemorySettingsStore settings;
        ExportDataCfg dialog(ws.analysis.GetChannelIds(), settings, "/csv", ws.messages, launcher);
        dialog.Initialise();
        dialog.SetFolder(out.Path());
        // A zero column count only matters once times are exported.
        dialog.SetExportTime(c.exportTime);
        dialog.SetExportCallback([&](ExportDataCfg& sender, ExportCfgArgs& args) {
            RunExportRequest(ws.analysis, sender, args, ws.messages, LocalTime{2018, 5, 10, 9, 5, 3});
        });
        ws.messages.Clear();
        EXPECT_FALSE(dialog.Export());
        EXPECT_TRUE(FolderNames(out.Path()).empty());
        ASSERT_EQ(ws.messages.Boxes().size(), 1u) << "the reason, and no \"Export file ok!\"";
        // Each case gets exactly one box, giving the field at fault, or the unknown scale for a
        // trace without a channel.
        EXPECT_EQ(ws.messages.Boxes()[0].text, c.box);
    }
}

} // namespace

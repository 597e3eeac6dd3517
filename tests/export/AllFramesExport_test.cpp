// Every frame of a document into one file, a frame column first. Codes as in the sample exports: 0.04 V
// per code around 128, 20 µs per sample.

#include "export/CsvExport.h"

#include "ExportFixture.h"
#include "wavegen/ScreenImage.h"

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

using exportfix::FolderNames;
using exportfix::MakeChannel;
using exportfix::MakeDocument;
using exportfix::MakeFrame;
using exportfix::ReadFile;
using exportfix::RunInChild;

// Frame 5: CH1 0, 1 V and CH2 2, 0 V. Frame 7: CH1 -1 V only. Frame 9: CH2 -0.48 V only.
WDDocument ThreeFrames() {
    return MakeDocument({MakeFrame(5, {MakeChannel(0, {128, 153}), MakeChannel(1, {178, 128})}),
                         MakeFrame(7, {MakeChannel(0, {103})}), MakeFrame(9, {MakeChannel(1, {116})})});
}

CsvExportRequest Request(const TempDir& dir, std::set<int32_t> channels, bool exportTime,
                         bool timeZeroMiddle) {
    CsvExportRequest request;
    request.path = dir.File("all.csv");
    request.channels = std::move(channels);
    request.exportTime = exportTime;
    request.timeZeroMiddle = timeZeroMiddle;
    return request;
}

TEST(AllFramesExportTest, SampleFrames) {
    struct Case {
        const char* what;
        std::set<int32_t> channels;
        bool exportTime;
        bool timeZeroMiddle;
        CsvNumberFormat numbers;
        const char* expected;
    };
    const Case cases[] = {
        {"both channels; frames lacking one leave its cells empty",
         {0, 1},
         false,
         true,
         {},
         "frame,CH_1,CH_2\r\n5,0.000000,2.000000\r\n5,1.000000,0.000000\r\n7,-1.000000,\r\n9,,-0.480000\r\n"},
        {"time zero per frame: index 2 / 2 + 1 = 2, then 1 / 2 + 1 = 1",
         {0, 1},
         true,
         true,
         {},
         "frame,CH_1_us,CH_1_v,CH_2_us,CH_2_v\r\n"
         "5,-40.000000,0.000000,-40.000000,2.000000\r\n"
         "5,-20.000000,1.000000,-20.000000,0.000000\r\n"
         "7,-20.000000,-1.000000,,\r\n"
         "9,,,-20.000000,-0.480000\r\n"},
        {"one channel: frames without it have no rows",
         {1},
         false,
         true,
         {},
         "frame,CH_2\r\n5,2.000000\r\n5,0.000000\r\n9,-0.480000\r\n"},
        {"Portuguese: numbers quoted, frame numbers not",
         {0},
         false,
         true,
         {',', true},
         "frame,CH_1\r\n5,\"0,000000\"\r\n5,\"1,000000\"\r\n7,\"-1,000000\"\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        RecordingUserMessages messages;
        CsvExportRequest request = Request(dir, c.channels, c.exportTime, c.timeZeroMiddle);
        request.numbers = c.numbers;
        const ExportResult result = ExportAllFramesCsv(ThreeFrames(), false, request, messages);
        ASSERT_TRUE(result.Ok()) << int(result.failure);
        EXPECT_EQ(ReadFile(result.path), std::string(c.expected));
        EXPECT_TRUE(messages.Empty());
    }
}

TEST(AllFramesExportTest, ReplayFramesMergeEach) {
    const WDDocument document = MakeDocument({MakeFrame(0, {MakeChannel(0, {100, 140, 109, 160})}),
                                              MakeFrame(1, {MakeChannel(0, {-5, 128, -6, 128})})});
    TempDir dir;
    RecordingUserMessages messages;
    const ExportResult result = ExportAllFramesCsv(document, true, Request(dir, {0}, false, true), messages);
    ASSERT_TRUE(result.Ok());
    // 100/109 -> 104, 140/160 stays 140, -5/-6 -> -5, 128/128 -> 128.
    EXPECT_EQ(ReadFile(result.path),
              "frame,CH_1\r\n0,-0.960000\r\n0,0.480000\r\n1,-5.320000\r\n1,0.000000\r\n");
}

TEST(AllFramesExportTest, NothingToWrite) {
    struct Case {
        const char* what;
        WDDocument document;
        std::set<int32_t> channels;
        ExportFailure failure;
    };
    const Case cases[] = {
        {"no frames", WDDocument(), {0}, ExportFailure::NoFrame},
        {"no requested channel in any frame", ThreeFrames(), {3}, ExportFailure::NoChannel},
        {"only empty channels",
         MakeDocument({MakeFrame(0, {MakeChannel(0, {})}), MakeFrame(1, {MakeChannel(0, {})})}),
         {0},
         ExportFailure::NoSamples},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        RecordingUserMessages messages;
        EXPECT_EQ(
            ExportAllFramesCsv(c.document, false, Request(dir, c.channels, false, true), messages).failure,
            c.failure);
        EXPECT_TRUE(FolderNames(dir.Path()).empty());
        EXPECT_TRUE(messages.Empty());
    }
}

// Screen images: the requested channel numbers are the columns of every frame; a frame whose picture cannot
// be traced fails the whole export and is named.
TEST(AllFramesExportTest, ScreenImageFrames) {
    // Pictures of 28 skipped and 200 displayed rows; channels as in the image exports (0.02 µs and 0.04 V
    // per pixel, zero level 100 rows above the bottom).
    auto picture = [](std::vector<std::array<int, 3>> lit) { // {display row, column, bank}
        std::string pixels(size_t(228) * 700, '\0');
        for (const auto& p : lit) {
            pixels[size_t(28 + p[0] - 1) * 700 + size_t(p[1] - 1)] = char((p[2] << 6) | 1);
        }
        return pixels;
    };
    std::vector<std::string> pictures = {
        picture({{75, 1, 0}, {50, 2, 1}}), // frame 3: CH1 1 V, CH2 2 V
        picture({}),                       // frame 4: nothing lit
        picture({{125, 3, 1}}),            // frame 6: CH2 -1 V
    };
    std::vector<std::string> coded;
    for (const std::string& pixels : pictures) {
        coded.push_back(wavegen::RunLengthEncode(pixels));
    }
    auto document = [&](bool damageLast) {
        WDDocument doc;
        doc.info.dataKind = 2;
        doc.info.deviceModel = "QSD4417RT";
        const int32_t numbers[] = {3, 4, 6};
        for (size_t i = 0; i < coded.size(); ++i) {
            std::vector<WDChannel> channels;
            for (int32_t index = 0; index < 2; ++index) {
                WDChannelSetting setting;
                setting.index = index;
                setting.timePerDiv = 1000000;
                setting.hPointsPerDiv = 50;
                setting.voltsPerDiv = 1000000;
                setting.vPointsPerDiv = 25;
                setting.zeroCode = 128;
                channels.emplace_back();
                channels.back().SetSetting(setting, WDSampleStorage::Copy);
            }
            WDFrame frame = MakeFrame(numbers[i], channels);
            frame.imageSize = uint32_t(pictures[i].size());
            frame.image.data = reinterpret_cast<const uint8_t*>(coded[i].data());
            frame.image.size = uint32_t(coded[i].size()) - (damageLast && i + 1 == coded.size() ? 1 : 0);
            doc.frames.push_back(std::move(frame));
        }
        return doc;
    };
    TempDir dir;
    RecordingUserMessages messages;
    const ExportResult all =
        ExportAllFramesCsv(document(false), false, Request(dir, {0, 1}, true, false), messages);
    ASSERT_TRUE(all.Ok()) << int(all.failure);
    EXPECT_EQ(ReadFile(all.path), "frame,CH_1_us,CH_1_v,CH_2_us,CH_2_v\r\n"
                                  "3,0.020000,1.000000,0.040000,2.000000\r\n"
                                  "6,,,0.060000,-1.000000\r\n");

    TempDir other;
    const ExportResult damaged =
        ExportAllFramesCsv(document(true), false, Request(other, {0, 1}, false, true), messages);
    EXPECT_EQ(damaged.failure, ExportFailure::ImageUndecodable);
    EXPECT_EQ(damaged.frame, 2);
    EXPECT_TRUE(FolderNames(other.Path()).empty()) << "the frames before it are not left behind";

    EXPECT_EQ(ExportAllFramesCsv(document(false), false, Request(other, {4}, false, true), messages).failure,
              ExportFailure::NoChannel);
    EXPECT_EQ(
        ExportAllFramesCsv(document(false), false, Request(other, {2, 3}, false, true), messages).failure,
        ExportFailure::NoPoints);
    EXPECT_TRUE(FolderNames(other.Path()).empty());
    EXPECT_TRUE(messages.Empty());
}

// A stream cannot take back what it was given: when a later frame refuses the export, nothing at all has
// reached it, however much the frames before would have written (a first frame lit all over gives more than
// one chunk of text).
TEST(AllFramesExportTest, AStreamGetsNothingOfARefusedExport) {
    const std::string lit(size_t(228) * 700, char(1)); // every pixel a point of CH1
    std::string oneOfCh3(size_t(228) * 700, '\0');
    oneOfCh3[size_t(28 + 99) * 700] = char((2 << 6) | 1);
    const std::string litCoded = wavegen::RunLengthEncode(lit);
    const std::string ch3Coded = wavegen::RunLengthEncode(oneOfCh3);
    const std::string undecodable("\x01\x01\x01\x01\x0a", 5); // 40 pixels, not the 159600 announced
    auto channel = [](int32_t index, uint16_t vPointsPerDiv) {
        WDChannelSetting setting;
        setting.index = index;
        setting.name = "CH" + std::to_string(index + 1);
        setting.timePerDiv = 1000000;
        setting.hPointsPerDiv = 50;
        setting.voltsPerDiv = 1000000;
        setting.vPointsPerDiv = vPointsPerDiv;
        setting.zeroCode = 128;
        WDChannel made;
        made.SetSetting(setting, WDSampleStorage::Copy);
        return made;
    };
    auto imageFrame = [&](int32_t number, const std::string& coded, std::vector<WDChannel> channels) {
        WDFrame frame = MakeFrame(number, std::move(channels));
        frame.imageSize = uint32_t(lit.size());
        frame.image.data = reinterpret_cast<const uint8_t*>(coded.data());
        frame.image.size = uint32_t(coded.size());
        return frame;
    };
    const struct {
        const char* what;
        WDFrame second;
        ExportFailure failure;
    } cases[] = {
        {"a picture that does not decode", imageFrame(2, undecodable, {channel(0, 25)}),
         ExportFailure::ImageUndecodable},
        {"a trace of a channel without rows per division", imageFrame(2, litCoded, {channel(0, 0)}),
         ExportFailure::NoVoltageScale},
        {"a trace of a channel the frame lacks", imageFrame(2, ch3Coded, {channel(0, 25)}),
         ExportFailure::ImageChannelUnscaled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WDDocument document;
        document.info.dataKind = 2;
        document.info.deviceModel = "QSD4417RT";
        document.frames.push_back(imageFrame(1, litCoded, {channel(0, 25)}));
        document.frames.push_back(c.second);
        TempDir dir;
        const std::string streamPath = dir.File("stream");
        const int fd = ::open(streamPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        CsvExportRequest request = Request(dir, {0, 1, 2}, false, false);
        request.path = "-";
        request.streamFd = fd;
        RecordingUserMessages messages;
        const ExportResult result = ExportAllFramesCsv(document, false, request, messages);
        ::close(fd);
        EXPECT_EQ(result.failure, c.failure);
        EXPECT_EQ(result.frame, 1);
        EXPECT_EQ(ReadFile(streamPath), std::string()) << "not a byte of the first frame";
        EXPECT_TRUE(messages.Empty());
    }
}

// A long export that runs into a full disk after many frames leaves nothing behind.
TEST(AllFramesExportTest, AFullDiskLeavesNoFile) {
    TempDir dir;
    const int status = RunInChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1024 * 1024 + 512, 1024 * 1024 + 512};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            return 10;
        }
        std::vector<WDFrame> frames;
        for (int32_t k = 0; k < 100; ++k) {
            frames.push_back(MakeFrame(k, {MakeChannel(0, std::vector<int16_t>(5000, 153))}));
        }
        RecordingUserMessages messages;
        const ExportResult result = ExportAllFramesCsv(MakeDocument(std::move(frames)), false,
                                                       Request(dir, {0}, true, true), messages);
        if (result.failure != ExportFailure::File || messages.FileFailures().size() != 1) {
            return 1;
        }
        return 0;
    });
    ASSERT_NE(status, 10) << "cannot set the file-size limit";
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(FolderNames(dir.Path()).empty());
}

} // namespace

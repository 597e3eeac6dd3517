// Exports of screen-image frames: pictures drawn pixel by pixel, traced and written; the texts are worked
// out by hand. Every channel has 1 µs/div over 50 columns (0.02 µs per pixel), 1 V/div over 25 rows
// (0.04 V per pixel) and zero code 128, so its zero level is 100 rows above the bottom: display row y
// (1 at the top) is (100 − y) × 0.04 V and column x is x × 0.02 µs, or (x − 350) × 0.02 µs from the middle.

#include "export/CsvExport.h"
#include "export/WaveFileUwrParser.h"

#include "ExportFixture.h"
#include "wavegen/ScreenImage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using exportfix::FolderNames;
using exportfix::ReadFile;

// Each traced display is 700 columns by 200 rows. Most models first skip kSkip rows above it, so
// lit pixels there, like the bar in TwoTraces, are not read for those models.
constexpr int kColumns = 700;
constexpr int kRows = 200;
constexpr int kSkip = 28;

// A picture of `skipRows` + 200 rows; Light sets display row y, column x (both from 1).
struct Picture {
    // Each pixel is one byte and zero means unlit, so a picture holds (rows + 200) x 700 bytes.
    explicit Picture(int rows = kSkip) : skipRows(rows), pixels(size_t(rows + kRows) * kColumns, '\0') {}
    void Light(int y, int x, int bank, int entry = 1) {
        // The byte packs the bank in the top two bits and the entry in the low six: bank 1, entry
        // 5 gives 64 | 5 = 69. For example, Light(100, 1, 0) with 28 skipped rows writes index 127
        // x 700 + 0 = 88900. In the cases, bank n is traced as channel n + 1.
        pixels[size_t(skipRows + y - 1) * kColumns + size_t(x - 1)] = char((bank << 6) | entry);
    }
    int skipRows;
    std::string pixels;
};

// Passing hPointsPerDiv = 0 leaves the channel with no time per pixel, which is how the cases make
// times unavailable while values still trace.
WDChannel ImageChannel(int32_t index, uint16_t hPointsPerDiv = 50) {
    WDChannelSetting setting;
    setting.index = index;
    setting.name = "CH" + std::to_string(index + 1);
    setting.timePerDiv = 1000000;
    setting.hPointsPerDiv = hPointsPerDiv;
    setting.voltsPerDiv = 1000000;
    setting.vPointsPerDiv = 25;
    setting.zeroCode = 128;
    WDChannel channel;
    channel.SetSetting(setting, WDSampleStorage::Copy);
    return channel;
}

// A document of screen images (data kind 2) whose frames point into `coded`, which must outlive it.
struct ImageDocument {
    ImageDocument(const std::vector<Picture>& pictures, std::vector<WDChannel> channels,
                  const std::string& model = "QSD4417RT") {
        for (const Picture& picture : pictures) {
            // Each frame gets the run-length coded bytes, while sizes keeps the decoded length
            // that the frame announces. The export must find the two consistent.
            coded.push_back(wavegen::RunLengthEncode(picture.pixels));
            sizes.push_back(uint32_t(picture.pixels.size()));
        }
        document.info.dataKind = 2;
        document.info.deviceModel = model;
        for (size_t i = 0; i < coded.size(); ++i) {
            WDFrame frame;
            frame.number = int32_t(10 + i);
            // Every frame gets its own copy of the same channel settings.
            frame.channels = channels;
            frame.imageSize = sizes[i];
            // The frame views bytes owned by coded. Copies of document, like those in the block
            // test, still point into this object's strings.
            frame.image.data = reinterpret_cast<const uint8_t*>(coded[i].data());
            frame.image.size = uint32_t(coded[i].size());
            document.frames.push_back(std::move(frame));
        }
    }
    std::vector<std::string> coded;
    std::vector<uint32_t> sizes;
    WDDocument document;
};

// CH1: 0 V at x 1; 1 V and -1 V at x 2 (found in that order, top row first). CH2: 2 V at x 700. A bar of
// channel 4, which has no scale, lies in the skipped rows.
Picture TwoTraces() {
    Picture picture;
    picture.Light(100, 1, 0);
    picture.Light(75, 2, 0);
    picture.Light(125, 2, 0);
    picture.Light(50, 700, 1, 5);
    for (int x = 1; x <= 10; ++x) {
        // Indices 1 to 10 are row 1 of the skipped rows, columns 2 to 11, lit with bank 3 entry 2.
        // No channel in the cases has a scale for that bank.
        picture.pixels[size_t(x)] = char((3 << 6) | 2); // row 1 of the skipped rows
    }
    return picture;
}

// CH1 has one point, CH2 three: the later column is the longer one.
Picture ShortFirstColumn() {
    Picture picture;
    picture.Light(100, 1, 0);
    // Rows 75, 100 and 125 in columns 1 to 3 give CH2 the values 1 V, 0 V and -1 V, while CH1
    // keeps its single 0 V.
    picture.Light(75, 1, 1);
    picture.Light(100, 2, 1);
    picture.Light(125, 3, 1);
    return picture;
}

struct Case {
    const char* what;
    Picture picture;
    std::vector<WDChannel> channels;
    std::string model;
    std::set<int32_t> requested;
    bool exportTime;
    bool timeZeroMiddle;
    CsvNumberFormat numbers;
    // A null expected text means the export must return failure and create no file.
    const char* expected; // nullptr: the export fails with `failure`
    ExportFailure failure = ExportFailure::None;
};

std::vector<Case> Cases() {
    const std::vector<WDChannel> twoChannels = {ImageChannel(0), ImageChannel(1)};
    const std::vector<WDChannel> threeChannels = {ImageChannel(0), ImageChannel(1), ImageChannel(2)};
    // With no skipped rows, this 200-row picture is exactly the display. KQM5100RX reads it as it
    // is, while other models expect 28 more rows and find it too short.
    Picture unskipped(0);
    unskipped.Light(100, 1, 0);
    unskipped.Light(75, 2, 0);
    // Worked values from the header's scale: row 100 gives 0 V, row 75 gives 1 V, row 125 gives -1
    // V and row 50 gives 2 V. CH1's column 1 is 0.02 µs from the left, or (1 - 350) x 0.02 = -6.98
    // µs from the middle, and CH2's column 700 is 14 µs or 7 µs. Each channel fills its own
    // column; a shorter one leaves empty cells below, and time adds a _us column before each _v
    // column.
    return {
        {"all channels",
         TwoTraces(),
         twoChannels,
         "QSD4417RT",
         {0, 1},
         false,
         true,
         {},
         "CH_1,CH_2\r\n0.000000,2.000000\r\n1.000000,\r\n-1.000000,\r\n"},
        {"all channels with times from the middle",
         TwoTraces(),
         twoChannels,
         "QSD4417RT",
         {0, 1},
         true,
         true,
         {},
         "CH_1_us,CH_1_v,CH_2_us,CH_2_v\r\n"
         "-6.980000,0.000000,7.000000,2.000000\r\n"
         "-6.960000,1.000000,,\r\n"
         "-6.960000,-1.000000,,\r\n"},
        {"one channel with times from the left",
         TwoTraces(),
         twoChannels,
         "QSD4417RT",
         {0},
         true,
         false,
         {},
         "CH_1_us,CH_1_v\r\n0.020000,0.000000\r\n0.040000,1.000000\r\n0.040000,-1.000000\r\n"},
        {"the other channel alone",
         TwoTraces(),
         twoChannels,
         "QSD4417RT",
         {1},
         false,
         true,
         {},
         "CH_2\r\n2.000000\r\n"},
        {"Portuguese",
         TwoTraces(),
         twoChannels,
         "QSD4417RT",
         {1},
         true,
         false,
         {',', true},
         "CH_2_us,CH_2_v\r\n\"14,000000\",\"2,000000\"\r\n"},
        {"a channel without points is left out of several",
         TwoTraces(),
         threeChannels,
         "QSD4417RT",
         {0, 1, 2},
         false,
         true,
         {},
         "CH_1,CH_2\r\n0.000000,2.000000\r\n1.000000,\r\n-1.000000,\r\n"},
        {"a shorter first column keeps the later one in place",
         ShortFirstColumn(),
         twoChannels,
         "QSD4417RT",
         {0, 1},
         false,
         true,
         {},
         "CH_1,CH_2\r\n0.000000,1.000000\r\n,0.000000\r\n,-1.000000\r\n"},
        {"a subset of channels writes only those",
         ShortFirstColumn(),
         threeChannels,
         "QSD4417RT",
         {1, 2},
         false,
         true,
         {},
         "CH_2\r\n1.000000\r\n0.000000\r\n-1.000000\r\n"},
        {"KQM5100RX pictures start with the display",
         unskipped,
         twoChannels,
         "KQM5100RX",
         {0},
         false,
         true,
         {},
         "CH_1\r\n0.000000\r\n1.000000\r\n"},
        {"other models read the skipped rows of the same picture as too short",
         unskipped,
         twoChannels,
         "QSD4417RT",
         {0},
         false,
         true,
         {},
         nullptr,
         ExportFailure::ImageTooShort},
        {"KQM5100RX does not skip: rows 1 to 200 include the bar of channel 4",
         TwoTraces(),
         twoChannels,
         "KQM5100RX",
         {0},
         false,
         true,
         {},
         nullptr,
         ExportFailure::ImageChannelUnscaled},
        {"a picture four pixels short of 28 skipped rows and 200 read ones",
         [] {
             Picture picture;
             picture.Light(100, 1, 0);
             // Removing the last 4 bytes shortens the picture without breaking its run-length
             // records, so it still decodes cleanly but is too short.
             picture.pixels.resize(picture.pixels.size() - 4); // whole run-length records
             return picture;
         }(),
         twoChannels,
         "QSD4417RT",
         {0},
         false,
         true,
         {},
         nullptr,
         ExportFailure::ImageTooShort},
        {"the single requested channel has no points",
         TwoTraces(),
         threeChannels,
         "QSD4417RT",
         {2},
         false,
         true,
         {},
         nullptr,
         ExportFailure::NoPoints},
        {"a channel number above 4",
         TwoTraces(),
         twoChannels,
         "QSD4417RT",
         {4},
         false,
         true,
         {},
         nullptr,
         ExportFailure::NoChannel},
        {"a lit pixel of a channel the frame lacks",
         TwoTraces(),
         {ImageChannel(0)},
         "QSD4417RT",
         {0},
         false,
         true,
         {},
         nullptr,
         ExportFailure::ImageChannelUnscaled},
        {"another channel's undefined scale (0 points per division) leaves this one's",
         TwoTraces(),
         {ImageChannel(0, 0), ImageChannel(1)},
         "QSD4417RT",
         {1},
         false,
         true,
         {},
         "CH_2\r\n2.000000\r\n"},
        {"values of a channel without time per pixel come in the order of their columns",
         TwoTraces(),
         {ImageChannel(0, 0), ImageChannel(1)},
         "QSD4417RT",
         {0},
         false,
         true,
         {},
         "CH_1\r\n0.000000\r\n1.000000\r\n-1.000000\r\n"},
        {"times of a channel without time per pixel",
         TwoTraces(),
         {ImageChannel(0, 0), ImageChannel(1)},
         "QSD4417RT",
         {0},
         true,
         true,
         {},
         nullptr,
         ExportFailure::NoTimeScale},
        {"a frame without channels",
         TwoTraces(),
         {},
         "QSD4417RT",
         {0},
         false,
         true,
         {},
         nullptr,
         ExportFailure::NoChannel},
        {"an empty picture",
         Picture(),
         twoChannels,
         "QSD4417RT",
         {0, 1},
         false,
         true,
         {},
         nullptr,
         ExportFailure::NoPoints},
    };
}

TEST(ImageExportTest, TracedPicturesToText) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        RecordingUserMessages messages;
        const ImageDocument image({c.picture}, c.channels, c.model);
        CsvExportRequest request;
        request.path = dir.File("out.csv");
        request.channels = c.requested;
        request.exportTime = c.exportTime;
        request.timeZeroMiddle = c.timeZeroMiddle;
        request.numbers = c.numbers;
        // Frame 0 is exported with the third argument false, as in the non-replay range exports.
        const ExportResult result = ExportFrameCsv(image.document, 0, false, request, messages);
        // Both successes and failures leave the user messages empty; failures are reported only
        // through the result.
        EXPECT_TRUE(messages.Empty());
        if (c.expected == nullptr) {
            EXPECT_EQ(result.failure, c.failure);
            // A failed export must leave the temporary folder with no file in it.
            EXPECT_TRUE(FolderNames(dir.Path()).empty()) << "no file for a failed export";
            continue;
        }
        ASSERT_TRUE(result.Ok()) << int(result.failure);
        EXPECT_EQ(ReadFile(request.path), std::string(c.expected));
    }
}

TEST(ImageExportTest, CodedBlocksThatDoNotDecodeToTheImageSize) {
    ImageDocument image({TwoTraces()}, {ImageChannel(0), ImageChannel(1)});
    struct BlockCase {
        const char* what;
        uint32_t imageSize;
        uint32_t codedSize;
    };
    // Each case makes the coded block and the announced size disagree, or claims an implausible
    // size. All of them must be refused as undecodable.
    const BlockCase cases[] = {
        {"announced size larger than the coded block", image.sizes[0] + 4, uint32_t(image.coded[0].size())},
        {"announced size smaller", image.sizes[0] - 4, uint32_t(image.coded[0].size())},
        {"a block cut inside a record", image.sizes[0], uint32_t(image.coded[0].size()) - 2},
        {"no image", 0, 0},
        {"a size of 4 GB claimed by a damaged header", UINT32_MAX, uint32_t(image.coded[0].size())},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        RecordingUserMessages messages;
        // Copying keeps the image pointing into image.coded, so each case changes only the two
        // sizes.
        WDDocument document = image.document;
        document.frames[0].imageSize = c.imageSize;
        document.frames[0].image.size = c.codedSize;
        CsvExportRequest request;
        request.path = dir.File("out.csv");
        request.channels = {0, 1};
        EXPECT_EQ(ExportFrameCsv(document, 0, false, request, messages).failure,
                  ExportFailure::ImageUndecodable);
        EXPECT_TRUE(FolderNames(dir.Path()).empty());
    }

    // A block that decodes, consistently with its size, to more than any screen (720 records of 255 x 4
    // pixels: 734,400 bytes, over 700 x 1024) is refused before anything is decoded.
    std::vector<uint8_t> huge;
    for (int record = 0; record < 720; ++record) {
        // Each record is four pixel bytes followed by a repeat count of 255, which decodes to 1020
        // bytes.
        huge.insert(huge.end(), {0, 0, 0, 0, 255});
    }
    TempDir dir;
    RecordingUserMessages messages;
    WDDocument document = image.document;
    document.frames[0].image = ByteView{huge.data(), uint32_t(huge.size())};
    // The announced size matches what the block decodes to, so only the limit on the picture's
    // size can refuse it.
    document.frames[0].imageSize = 720u * 255u * 4u;
    CsvExportRequest request;
    request.path = dir.File("out.csv");
    request.channels = {0, 1};
    EXPECT_EQ(ExportFrameCsv(document, 0, false, request, messages).failure, ExportFailure::ImageUndecodable);
    EXPECT_TRUE(FolderNames(dir.Path()).empty());
}

// Points of equal time keep the order they were found in: with a time scale of 0 every point has time 0,
// so they come row by row, not column by column.
TEST(ImageExportTest, EqualTimesKeepTheTracingOrder) {
    Picture picture;
    // Rows are scanned top first, so the pixel in row 50 is met before those in rows 100 and 125,
    // even though its column is the last of the three.
    picture.Light(50, 9, 0);  // 2 V, found first (higher row)
    picture.Light(125, 1, 0); // -1 V
    picture.Light(100, 5, 0); // 0 V
    std::map<int32_t, ImageChannelScale> scales;
    // Only channel index 0 gets a scale. Its first member is 0, giving every point time 0 as the
    // comment above describes, and 0.04 and 100 match the header's volts per row and zero row.
    scales[0] = ImageChannelScale{0.0, 0.04, 100.0};
    WaveFileUwrParser tracer(false, false, scales);
    ASSERT_EQ(tracer.Trace(reinterpret_cast<const uint8_t*>(picture.pixels.data()), picture.pixels.size()),
              WaveFileUwrParser::TraceResult::Ok);
    // Points are looked up by channel number from 1, so bank 0's points come back under Points(1),
    // while Points(0) and Points(5) hold nothing.
    const std::vector<TracedPoint>& points = tracer.Points(1);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_DOUBLE_EQ(points[0].value, 2.0);
    EXPECT_DOUBLE_EQ(points[1].value, 0.0);
    EXPECT_DOUBLE_EQ(points[2].value, -1.0);
    EXPECT_TRUE(tracer.Points(0).empty());
    EXPECT_TRUE(tracer.Points(5).empty());
}

} // namespace

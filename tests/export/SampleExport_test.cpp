// Exports of sample frames from documents built in memory: the text is compared byte for byte with texts
// worked out by hand. 25 codes per division around the zero code 128, 20 µs per sample: at 1 V/div a code
// is 0.04 V (153 is 1 V), at 2 V/div 0.08 V.

#include "export/CsvExport.h"

#include "ExportFixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

using exportfix::FolderNames;
using exportfix::MakeChannel;
using exportfix::MakeDocument;
using exportfix::MakeFrame;
using exportfix::ReadFile;
using exportfix::RunInChild;

// The default format writes a decimal point and bare numbers. The Portuguese one writes a decimal
// comma and puts every number in quotes, so that its comma is not read as a field separator; the
// header stays unquoted.
const CsvNumberFormat kPlain{};
const CsvNumberFormat kPortuguese{',', true};

// CH1: 0, 1, -1, 0.48 V; CH2: 2, 0, 0, -0.48 V; CH3: 0.08, 0.12, 0.16, 0.2 V.
WDDocument ThreeChannels() {
    // Each channel index i appears as CH_(i+1) in the header. 178 is 50 codes above 128, so it
    // reads 50 × 0.04 = 2 V, and 116 is 12 codes below, so it reads -0.48 V.
    return MakeDocument(
        {MakeFrame(0, {MakeChannel(0, {128, 153, 103, 140}), MakeChannel(1, {178, 128, 128, 116}),
                       MakeChannel(2, {130, 131, 132, 133})})});
}

// CH1 with four samples, CH2 with two.
WDDocument ShortLastChannel() {
    // Rows run to the longest selected channel, and CH2 leaves the last two rows empty.
    return MakeDocument({MakeFrame(0, {MakeChannel(0, {128, 153, 103, 140}), MakeChannel(1, {178, 128})})});
}

// CH1 with two samples, CH2 with four.
WDDocument ShortFirstChannel() {
    // The short channel comes first here, so its empty cells must lead their rows and CH2's values
    // must stay in the second column.
    return MakeDocument({MakeFrame(0, {MakeChannel(0, {178, 128}), MakeChannel(1, {128, 153, 103, 140})})});
}

// Five samples: 0 … 0.16 V.
WDDocument FiveSamples() {
    // With an odd count, time zero falls at index 5 / 2 + 1 = 3. The rows therefore read -60 to
    // +20 µs.
    return MakeDocument({MakeFrame(0, {MakeChannel(0, {128, 129, 130, 131, 132})})});
}

// CH1 at 1.5 V/div (0.06 V per code): 153 is 1.5 V.
WDDocument OnePointFiveVolts() {
    // 78 is 50 codes below 128: -50 × 0.06 = -3 V, written "-3,000000".
    return MakeDocument({MakeFrame(0, {MakeChannel(0, {153, 78}, 1500000)})});
}

// The channels of ThreeChannels sampled every 20 µs (CH1, CH3) and every 50 µs (CH2).
WDDocument TwoSamplings() {
    // Makes a new channel instead of editing one in place. The setting with the new period goes in
    // first, then the old channel's codes are copied into a vector and moved in as computed
    // samples.
    const auto sampledEvery = [](WDChannel channel, double picoseconds) {
        WDChannelSetting setting = channel.Setting();
        setting.samplePeriod = picoseconds;
        std::vector<int16_t> codes(channel.Samples(), channel.Samples() + channel.SampleCount());
        WDChannel resampled;
        resampled.SetSetting(setting, WDSampleStorage::Copy);
        resampled.SetComputedSamples(std::move(codes));
        return resampled;
    };
    // 50 000 000 ps is 50 µs for CH2, while CH1 and CH3 keep 20 µs. The time-zero cases below
    // subtract the first exported channel's offset from every channel. For example, CH2 at 0, 50,
    // 100 and 150 µs less 60 µs gives -60, -10, 40 and 90.
    return MakeDocument({MakeFrame(0, {MakeChannel(0, {128, 153, 103, 140}),
                                       sampledEvery(MakeChannel(1, {178, 128, 128, 116}), 50000000.0),
                                       MakeChannel(2, {130, 131, 132, 133})})});
}

// One export of frame 0. A null expected text means the export must fail with the given failure
// and create nothing.
struct Case {
    const char* what;
    // Held as a function so that each case builds its own document when run.
    std::function<WDDocument()> document;
    std::set<int32_t> channels;
    bool exportTime;
    bool timeZeroMiddle;
    CsvNumberFormat numbers;
    const char* expected; // nullptr: the export fails with `failure`
    ExportFailure failure = ExportFailure::None;
};

// With times, each channel takes a _us and a _v column in turn. Without times, it takes one column
// named after the channel alone.
const Case kCases[] = {
    {"all three channels",
     ThreeChannels,
     {0, 1, 2},
     false,
     true,
     kPlain,
     "CH_1,CH_2,CH_3\r\n"
     "0.000000,2.000000,0.080000\r\n"
     "1.000000,0.000000,0.120000\r\n"
     "-1.000000,0.000000,0.160000\r\n"
     "0.480000,-0.480000,0.200000\r\n"},
    {"channels 1 and 3 of 1, 2, 3",
     ThreeChannels,
     {0, 2},
     false,
     true,
     kPlain,
     "CH_1,CH_3\r\n"
     "0.000000,0.080000\r\n"
     "1.000000,0.120000\r\n"
     "-1.000000,0.160000\r\n"
     "0.480000,0.200000\r\n"},
    {"channel 2 alone",
     ThreeChannels,
     {1},
     false,
     true,
     kPlain,
     "CH_2\r\n2.000000\r\n0.000000\r\n0.000000\r\n-0.480000\r\n"},
    {"a requested channel the frame lacks is left out",
     ThreeChannels,
     {0, 7},
     false,
     true,
     kPlain,
     "CH_1\r\n0.000000\r\n1.000000\r\n-1.000000\r\n0.480000\r\n"},
    {"times from the first sample",
     ThreeChannels,
     {0, 1},
     true,
     false,
     kPlain,
     "CH_1_us,CH_1_v,CH_2_us,CH_2_v\r\n"
     "0.000000,0.000000,0.000000,2.000000\r\n"
     "20.000000,1.000000,20.000000,0.000000\r\n"
     "40.000000,-1.000000,40.000000,0.000000\r\n"
     "60.000000,0.480000,60.000000,-0.480000\r\n"},
    {"time zero at index 4 / 2 + 1 = 3",
     ThreeChannels,
     {0},
     true,
     true,
     kPlain,
     "CH_1_us,CH_1_v\r\n"
     "-60.000000,0.000000\r\n"
     "-40.000000,1.000000\r\n"
     "-20.000000,-1.000000\r\n"
     "0.000000,0.480000\r\n"},
    {"time zero at index 5 / 2 + 1 = 3 of an odd count",
     FiveSamples,
     {0},
     true,
     true,
     kPlain,
     "CH_1_us,CH_1_v\r\n"
     "-60.000000,0.000000\r\n"
     "-40.000000,0.040000\r\n"
     "-20.000000,0.080000\r\n"
     "0.000000,0.120000\r\n"
     "20.000000,0.160000\r\n"},
    {"the time-zero option without times changes nothing",
     ThreeChannels,
     {0},
     false,
     true,
     kPlain,
     "CH_1\r\n0.000000\r\n1.000000\r\n-1.000000\r\n0.480000\r\n"},
    {"Portuguese: decimal comma, every number quoted, header not",
     ThreeChannels,
     {0},
     true,
     false,
     kPortuguese,
     "CH_1_us,CH_1_v\r\n"
     "\"0,000000\",\"0,000000\"\r\n"
     "\"20,000000\",\"1,000000\"\r\n"
     "\"40,000000\",\"-1,000000\"\r\n"
     "\"60,000000\",\"0,480000\"\r\n"},
    {"Portuguese 1.5 V",
     OnePointFiveVolts,
     {0},
     false,
     true,
     kPortuguese,
     "CH_1\r\n\"1,500000\"\r\n\"-3,000000\"\r\n"},
    {"a shorter last channel: empty cells, no row lost",
     ShortLastChannel,
     {0, 1},
     false,
     true,
     kPlain,
     "CH_1,CH_2\r\n"
     "0.000000,2.000000\r\n"
     "1.000000,0.000000\r\n"
     "-1.000000,\r\n"
     "0.480000,\r\n"},
    {"a shorter channel with times leaves two empty cells",
     ShortLastChannel,
     {0, 1},
     true,
     false,
     kPlain,
     "CH_1_us,CH_1_v,CH_2_us,CH_2_v\r\n"
     "0.000000,0.000000,0.000000,2.000000\r\n"
     "20.000000,1.000000,20.000000,0.000000\r\n"
     "40.000000,-1.000000,,\r\n"
     "60.000000,0.480000,,\r\n"},
    {"a shorter first channel keeps the later columns in place",
     ShortFirstChannel,
     {0, 1},
     false,
     true,
     kPlain,
     "CH_1,CH_2\r\n"
     "2.000000,0.000000\r\n"
     "0.000000,1.000000\r\n"
     ",-1.000000\r\n"
     ",0.480000\r\n"},
    {"each channel's times follow its own sample period",
     TwoSamplings,
     {0, 1, 2},
     true,
     false,
     kPlain,
     "CH_1_us,CH_1_v,CH_2_us,CH_2_v,CH_3_us,CH_3_v\r\n"
     "0.000000,0.000000,0.000000,2.000000,0.000000,0.080000\r\n"
     "20.000000,1.000000,50.000000,0.000000,20.000000,0.120000\r\n"
     "40.000000,-1.000000,100.000000,0.000000,40.000000,0.160000\r\n"
     "60.000000,0.480000,150.000000,-0.480000,60.000000,0.200000\r\n"},
    {"time zero from the first channel, 3 x 20 us, for every channel",
     TwoSamplings,
     {0, 1, 2},
     true,
     true,
     kPlain,
     "CH_1_us,CH_1_v,CH_2_us,CH_2_v,CH_3_us,CH_3_v\r\n"
     "-60.000000,0.000000,-60.000000,2.000000,-60.000000,0.080000\r\n"
     "-40.000000,1.000000,-10.000000,0.000000,-40.000000,0.120000\r\n"
     "-20.000000,-1.000000,40.000000,0.000000,-20.000000,0.160000\r\n"
     "0.000000,0.480000,90.000000,-0.480000,0.000000,0.200000\r\n"},
    {"time zero from the first exported channel, 3 x 50 us",
     TwoSamplings,
     {1, 2},
     true,
     true,
     kPlain,
     "CH_2_us,CH_2_v,CH_3_us,CH_3_v\r\n"
     "-150.000000,2.000000,-150.000000,0.080000\r\n"
     "-100.000000,0.000000,-130.000000,0.120000\r\n"
     "-50.000000,0.000000,-110.000000,0.160000\r\n"
     "0.000000,-0.480000,-90.000000,0.200000\r\n"},
    {"no requested channel in the frame",
     ThreeChannels,
     {5},
     false,
     true,
     kPlain,
     nullptr,
     ExportFailure::NoChannel},
    {"no channel requested", ThreeChannels, {}, false, true, kPlain, nullptr, ExportFailure::NoChannel},
    {"a channel without samples",
     [] { return MakeDocument({MakeFrame(0, {MakeChannel(0, {})})}); },
     {0},
     false,
     true,
     kPlain,
     nullptr,
     ExportFailure::NoSamples},
    {"a document without frames",
     [] { return WDDocument(); },
     {0},
     false,
     true,
     kPlain,
     nullptr,
     ExportFailure::NoFrame},
};

TEST(SampleExportTest, FramesToText) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // A fresh folder per case lets the empty-folder check see only this case's output.
        TempDir dir;
        RecordingUserMessages messages;
        const WDDocument document = c.document();
        CsvExportRequest request;
        request.path = dir.File("out.csv");
        request.channels = c.channels;
        request.exportTime = c.exportTime;
        request.timeZeroMiddle = c.timeZeroMiddle;
        request.numbers = c.numbers;
        // Frame index 0. False keeps the codes as they are, rather than merging them as replay
        // halves (see ReplayHalvesMerge).
        const ExportResult result = ExportFrameCsv(document, 0, false, request, messages);
        // The failures checked here come back only in the result. Only a file failure
        // (AMissingFolderIsAFileError) adds a message.
        EXPECT_TRUE(messages.Empty());
        if (c.expected == nullptr) {
            EXPECT_EQ(result.failure, c.failure);
            EXPECT_TRUE(FolderNames(dir.Path()).empty()) << "no file for a failed export";
            continue;
        }
        ASSERT_TRUE(result.Ok()) << int(result.failure);
        // The path comes back unchanged because nothing exists there yet. AnExistingFileIsKept
        // shows the renamed case.
        EXPECT_EQ(result.path, request.path);
        EXPECT_EQ(ReadFile(request.path), std::string(c.expected));
    }
}

// Splits text into its lines without the CR LF terminators. An empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // Each search starts just past the previous terminator, two bytes on.
    for (size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    // If the text does not end in CR LF, its last piece is never pushed and start stops short of
    // the end.
    EXPECT_EQ(start, text.size()) << "every line ends in CR LF";
    return lines;
}

// Replay data: 2000 codes are two halves of 1000; row i merges code i with code i + 1000.
TEST(SampleExportTest, ReplayHalvesMerge) {
    std::vector<int16_t> codes(2000, 128);
    codes[0] = 100, codes[1000] = 109; // 4 apart at most 10: (100 + 109) / 2 = 104, -0.96 V
    codes[1] = 100, codes[1001] = 111; // 11 apart: 100 stays, -1.12 V
    codes[2] = -5, codes[1002] = -6;   // (-11) / 2 truncates toward zero to -5, -5.32 V
    codes[3] = 140, codes[1003] = 150; // exactly 10 apart: 145, 0.68 V
    const WDDocument document = MakeDocument({MakeFrame(0, {MakeChannel(0, codes)})});
    TempDir dir;
    RecordingUserMessages messages;
    CsvExportRequest request;
    request.path = dir.File("out.csv");
    request.channels = {0};
    request.exportTime = true;
    request.timeZeroMiddle = true;
    // True merges the first and second halves of the codes into one row each.
    const ExportResult result = ExportFrameCsv(document, 0, true, request, messages);
    ASSERT_TRUE(result.Ok());
    // 2000 codes make 1000 rows.
    EXPECT_EQ(result.rows, 1000u);
    const std::vector<std::string> lines = Lines(*ReadFile(request.path));
    // The header plus one line per row.
    ASSERT_EQ(lines.size(), 1001u);
    // Time zero at row 1000 / 2 + 1 = 501. Times are single precision: 501 × 20 µs becomes 10019.999744 µs
    // as a float, so row 500 (exactly 10000 µs) is -19.999744.
    EXPECT_EQ(lines[0], "CH_1_us,CH_1_v");
    // Index 0 sits at 0 − 10019.999744. Each later row adds 20 µs to this, so the float tail
    // .999744 carries through every row until time zero.
    EXPECT_EQ(lines[1], "-10019.999744,-0.960000");
    EXPECT_EQ(lines[2], "-9999.999744,-1.120000");
    EXPECT_EQ(lines[3], "-9979.999744,-5.320000");
    EXPECT_EQ(lines[4], "-9959.999744,0.680000");
    EXPECT_EQ(lines[501], "-19.999744,0.000000");
    EXPECT_EQ(lines[502], "0.000000,0.000000");
}

// Replay data with a single code: half of it is no row.
TEST(SampleExportTest, ReplayOfOneCodeHasNoRows) {
    // 1 / 2 = 0 rows, so the export fails as having no samples and leaves no file.
    const WDDocument document = MakeDocument({MakeFrame(0, {MakeChannel(0, {128})})});
    TempDir dir;
    RecordingUserMessages messages;
    CsvExportRequest request;
    request.path = dir.File("out.csv");
    request.channels = {0};
    EXPECT_EQ(ExportFrameCsv(document, 0, true, request, messages).failure, ExportFailure::NoSamples);
    EXPECT_TRUE(FolderNames(dir.Path()).empty());
}

// A long record writes its value texts once per code; every row must still read as the plain formula gives
// it: (code − 128) × 40000 µV in single precision, / 1000 / 1000, "%f".
TEST(SampleExportTest, LongRecordsWriteEveryCodeAlike) {
    // One code of every int16 value, 65536 in all, in order from -32768.
    std::vector<int16_t> codes;
    for (int32_t code = -32768; code <= 32767; ++code) {
        codes.push_back(int16_t(code));
    }
    codes.insert(codes.end(), {153, 103, -32768, 32767});
    const WDDocument document = MakeDocument({MakeFrame(0, {MakeChannel(0, codes)})});
    TempDir dir;
    RecordingUserMessages messages;
    CsvExportRequest request;
    request.path = dir.File("out.csv");
    request.channels = {0};
    ASSERT_TRUE(ExportFrameCsv(document, 0, false, request, messages).Ok());
    const std::vector<std::string> lines = Lines(*ReadFile(request.path));
    // The header plus one line per code.
    ASSERT_EQ(lines.size(), codes.size() + 1);
    for (size_t i = 0; i < codes.size(); ++i) {
        // The same steps as the export: a double product rounded to float, then two float
        // divisions.
        const float microvolts = static_cast<float>(double(int32_t(codes[i]) - 128) * 40000.0);
        char expected[64];
        std::snprintf(expected, sizeof expected, "%f", double(microvolts / 1000.0f / 1000.0f));
        ASSERT_EQ(lines[i + 1], expected) << "code " << codes[i];
    }
    EXPECT_EQ(lines[65537], "1.000000");
    EXPECT_EQ(lines[65538], "-1.000000");
    // -32896 codes: -1315840000 µV and -1315840 are floats, 1315.84 is not: 1315.8399658203125.
    EXPECT_EQ(lines[65539], "-1315.839966");
    // 32639 codes: 1305560000 µV lies halfway between two floats and goes to the even 1305560064; then
    // 1305560.125 and 1305.5601806640625.
    EXPECT_EQ(lines[65540], "1305.560181");
}

// An existing file at the target is left untouched.
TEST(SampleExportTest, AnExistingFileIsKept) {
    TempDir dir;
    ASSERT_TRUE(WriteBytes(dir.File("out.csv"), "earlier"));
    RecordingUserMessages messages;
    CsvExportRequest request;
    request.path = dir.File("out.csv");
    request.channels = {1};
    const ExportResult result = ExportFrameCsv(ThreeChannels(), 0, false, request, messages);
    ASSERT_TRUE(result.Ok());
    // Here the export writes to out_2.csv instead, and the result reports that name.
    EXPECT_EQ(result.path, dir.File("out_2.csv"));
    EXPECT_EQ(ReadFile(dir.File("out.csv")), "earlier");
    EXPECT_EQ(ReadFile(dir.File("out_2.csv")), "CH_2\r\n2.000000\r\n0.000000\r\n0.000000\r\n-0.480000\r\n");
}

// A path inside a folder that does not exist cannot be opened.
TEST(SampleExportTest, AMissingFolderIsAFileError) {
    TempDir dir;
    RecordingUserMessages messages;
    CsvExportRequest request;
    request.path = dir.File("gone/out.csv");
    request.channels = {0};
    EXPECT_EQ(ExportFrameCsv(ThreeChannels(), 0, false, request, messages).failure, ExportFailure::File);
    // Unlike the refusals above, a file failure is also reported through the messages, once, for
    // the Open step and the requested path.
    ASSERT_EQ(messages.FileFailures().size(), 1u);
    EXPECT_EQ(messages.FileFailures()[0].operation, FileOperation::Open);
    EXPECT_EQ(messages.FileFailures()[0].path, request.path);
    // The missing folder is not created either.
    EXPECT_TRUE(FolderNames(dir.Path()).empty());
}

// A disk that fills up in the middle of a long export: the export fails, the failure is reported and
// neither the file nor a piece of it stays.
TEST(SampleExportTest, AFullDiskLeavesNoFile) {
    TempDir dir;
    const std::string target = dir.File("out.csv");
    // Runs in a child process so that the signal setting and the size limit do not touch the test
    // process. The child's return value becomes the status.
    const int status = RunInChild([&] {
        // Past RLIMIT_FSIZE a write raises SIGXFSZ, which by default ends the process. Ignored,
        // the write fails with EFBIG instead, and the export sees a failure.
        std::signal(SIGXFSZ, SIG_IGN);
        // 256 KiB, as both the soft and the hard limit.
        const rlimit limit{256 * 1024, 256 * 1024};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            // 10 stands apart from the export's codes 1 and 2, so the parent can tell a setup
            // failure from a failed export.
            return 10;
        }
        // 200 000 rows of about 20 bytes: 4 MB, far beyond the limit.
        const WDDocument document =
            MakeDocument({MakeFrame(0, {MakeChannel(0, std::vector<int16_t>(200000, 153))})});
        RecordingUserMessages messages;
        CsvExportRequest request;
        request.path = target;
        request.channels = {0};
        request.exportTime = true;
        const ExportResult result = ExportFrameCsv(document, 0, false, request, messages);
        // A failed export also reports an empty path.
        if (result.Ok() || result.failure != ExportFailure::File || !result.path.empty()) {
            return 1;
        }
        if (messages.FileFailures().size() != 1 || messages.FileFailures()[0].path != target) {
            return 2;
        }
        return 0;
    });
    ASSERT_NE(status, 10) << "cannot set the file-size limit";
    EXPECT_EQ(status, 0) << "1: not a file failure, 2: not reported once for the target";
    // The partial file written before the limit must be gone.
    EXPECT_TRUE(FolderNames(dir.Path()).empty());
}

} // namespace

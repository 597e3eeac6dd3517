/*
 * Tests the SAV/REC parser against files written with the wave generator's SAV writer, and builds
 * the SAV entry that the shared parser-family tests run over. TwoFrameFile gives a description
 * whose fields all differ from their defaults. Each test changes a few fields, turns the
 * description into bytes with wavegen::SavBytes and opens them through the fixture under a chosen
 * file name, because the extension and its letter case change how codes and rows come out. The
 * tests then read the header info, the document that Build makes, or the rows that Rows gives for
 * a frame. SavFileFor and MakeSavFamily turn the shared FileSettings and the family's own cases
 * into a ParserFamily, which SavFamily builds once and returns on every call after.
 */
#include "formats/RECParse.h"

#include "ParserFamilies.h"
#include "platform/Language.h"
#include "platform/UserMessages.h"
#include "support/ModelReadback.h"
#include "support/ParserFixture.h"
#include "wavegen/SavWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using wavegen::SavChannel;
using wavegen::SavDescription;
using wavegen::SavFrame;

// Builds a channel record with the given index and codes; every other field keeps SavChannel's
// default.
SavChannel Channel(uint8_t index, std::vector<int16_t> codes) {
    SavChannel c;
    c.index = index;
    c.codes = std::move(codes);
    return c;
}

// Two frames of two channels each, every field away from its default so a swapped offset shows.
SavDescription TwoFrameFile() {
    SavDescription d;
    d.model = "QSD4417RT";
    d.hPointsPerDiv = 40;
    d.vPointsPerDiv = 32;
    d.hDivisions = 12;
    d.vDivisions = 10;
    // The two frames differ only in CH1's last code, 40 in frame 0 and 41 in frame 1, so a test
    // can tell which frame's codes it reads.
    for (int f = 0; f < 2; ++f) {
        SavFrame frame;
        frame.acquireType = 1;
        frame.triggerVoltage = -20000;
        SavChannel ch1 = Channel(0, {201, -3, 17, static_cast<int16_t>(40 + f)});
        ch1.coupling = 1;
        ch1.bandLimit = 1;
        ch1.probe = 1;
        ch1.polarity = 1;
        // The expected results read CH1 as inverted (polarity 1) and as a 10X probe (probe 1,
        // probe exponent 1). Its volts per division are in microvolts, so 1000000 shows as "1V".
        ch1.zeroCode = 130;
        ch1.voltsPerDiv = 1000000;
        // Times are in picoseconds: 2000000 shows as "2μs", and a sample period of 4000 is 4 ns.
        ch1.timePerDiv = 2000000;
        ch1.samplePeriod = 4000;
        ch1.position = -77;
        SavChannel ch2 = Channel(1, {5, 6, 7});
        ch2.zeroCode = 90;
        ch2.voltsPerDiv = 50000;
        ch2.timePerDiv = 2000000;
        ch2.samplePeriod = 4000;
        ch2.position = 12;
        frame.channels = {ch1, ch2};
        d.frames.push_back(frame);
    }
    return d;
}

// Opens under "wave.sav" unless a test passes its own name to OpenBytes.
class RECParseTest : public ParserFixture<RECParse> {
protected:
    RECParseTest() : ParserFixture("wave.sav") {}

    void SetUp() override { SetUiLanguage(kLangEnglish); }

    // The name decides the file type that Info reports and, for REC names, whether the codes are
    // halved.
    WFileResult OpenFile(const SavDescription& d, const std::string& name) {
        return OpenBytes(wavegen::SavBytes(d), name);
    }
};

TEST_F(RECParseTest, TwoFrameSavBuildsEveryFieldFromItsOffset) {
    ASSERT_EQ(OpenFile(TwoFrameFile(), "two.sav"), WFileResult::Ok);
    EXPECT_TRUE(m_messages.Empty());
    const WDDocument doc = Build();

    const WFileInfo& info = doc.info;
    EXPECT_EQ(info.hDivisions, 12);
    EXPECT_EQ(info.vDivisions, 10);
    EXPECT_EQ(info.hPointsPerDiv, 40);
    EXPECT_EQ(info.vPointsPerDiv, 32);
    // dsoType is 3 only because the model is "QSD4417RT"; HeaderFlagsAndModelNames shows other
    // models giving 1.
    EXPECT_EQ(info.dsoType, 3);
    EXPECT_EQ(info.deviceModel, "QSD4417RT");
    EXPECT_EQ(info.frameCount, 2);
    EXPECT_TRUE(info.isOriginalData);
    EXPECT_EQ(info.filePath, m_dir.File("two.sav"));
    EXPECT_EQ(info.fileType, "sav");
    EXPECT_EQ(info.fileName, "two.sav");
    // A .sav file is saved frames, data kind 0; the .rec names in the halving test give 1.
    EXPECT_EQ(info.dataKind, 0);

    ASSERT_EQ(doc.frames.size(), 2u);
    for (int f = 0; f < 2; ++f) {
        SCOPED_TRACE(f);
        const WDFrame& frame = doc.frames[f];
        EXPECT_EQ(frame.number, f);
        EXPECT_EQ(frame.image.data, nullptr);
        ASSERT_EQ(frame.channels.size(), 2u);
        const WDChannelSetting& s = frame.channels[0].Setting();
        EXPECT_EQ(s.index, 0);
        EXPECT_EQ(s.name, "CH1");
        EXPECT_DOUBLE_EQ(s.samplePeriod, 4000.0);
        // 1000000 µV per division over 32 codes per division gives 31250 µV per code.
        EXPECT_DOUBLE_EQ(s.voltsPerCode, 1000000.0 / 32.0);
        EXPECT_EQ(s.timePerDiv, 2000000u);
        EXPECT_EQ(s.hPointsPerDiv, 40);
        EXPECT_EQ(s.vPointsPerDiv, 32);
        EXPECT_EQ(s.zeroCode, 130);
        EXPECT_EQ(s.position, -77);
        EXPECT_EQ(s.voltsPerDiv, 1000000u);
        EXPECT_TRUE(s.inverted);
        EXPECT_EQ(s.probeExponent, 1);
        // Scales at the input: CH1 100 mV/div, CH2 50 mV/div.
        EXPECT_FLOAT_EQ(s.scaleRatio, 1.0f);
        // CH2's ratio of 2 is CH1's 100 mV at the input over CH2's 50 mV.
        EXPECT_FLOAT_EQ(frame.channels[1].ScaleRatio(), 2.0f);
        EXPECT_EQ(frame.channels[1].Name(), "CH2");
        EXPECT_FALSE(frame.channels[1].IsInverted());
        EXPECT_EQ(frame.channels[1].Setting().position, 12);
        EXPECT_EQ(CodesOf(frame.channels[0]),
                  (std::vector<int16_t>{201, -3, 17, static_cast<int16_t>(40 + f)}));
        EXPECT_EQ(CodesOf(frame.channels[1]), (std::vector<int16_t>{5, 6, 7}));
    }
}

// Only an original-data flag of 1 gives isOriginalData; 0 and 2 both read as screen data. "QSD" is
// put in front of "7100Z-LAB" only when the name matches with its exact case.
TEST_F(RECParseTest, HeaderFlagsAndModelNames) {
    const struct {
        const char* what;
        std::string model;
        uint8_t originalData;
        std::string deviceModel;
        int32_t dsoType;
        bool isOriginalData;
    } cases[] = {
        {"7100Z-LAB gets its maker's prefix", "7100Z-LAB", 1, "QSD7100Z-LAB", 1, true},
        {"the prefix rule is case-sensitive", "7100z-lab", 1, "7100z-lab", 1, true},
        {"the 4417 class", "QSD4417RT", 2, "QSD4417RT", 3, false},
        {"flag 0 is screen data too", "ABCDEFGHIJ", 0, "ABCDEFGHIJ", 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SavDescription d = TwoFrameFile();
        d.model = c.model;
        d.originalData = c.originalData;
        ASSERT_EQ(OpenFile(d, "m.sav"), WFileResult::Ok);
        EXPECT_EQ(m_parser->Info().deviceModel, c.deviceModel);
        EXPECT_EQ(m_parser->Info().dsoType, c.dsoType);
        EXPECT_EQ(m_parser->Info().isOriginalData, c.isOriginalData);
    }
}

// Only an upper-case .REC name with the doubled-codes flag set halves the codes, rounding toward
// zero. The "Data count" rows halve for any .rec name in any case, whatever the flag, and never
// for .sav.
TEST_F(RECParseTest, DoubledCodesAreHalvedOnlyForUpperCaseRec) {
    const struct {
        const char* name;
        uint8_t flag;
        bool halved;
        bool countRowHalved;
        int32_t dataKind;
    } cases[] = {
        {"x.REC", 1, true, true, 1},  // stored 201 becomes 100, -3 becomes -1
        {"x.rec", 1, false, true, 1}, // small letters: codes kept, the count row still halves
        {"x.Rec", 1, false, true, 1},  {"x.REC", 0, false, true, 1}, // flag not set
        {"x.sav", 1, false, false, 0}, // the flag means nothing for saved frames
        {"x.SAV", 0, false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " flag " + std::to_string(c.flag));
        SavDescription d = TwoFrameFile();
        d.doubledCodes = c.flag;
        ASSERT_EQ(OpenFile(d, c.name), WFileResult::Ok);
        const WDDocument doc = Build();
        EXPECT_EQ(doc.info.dataKind, c.dataKind);
        // The file type is the extension as written, with its case kept: "x.REC" gives "REC".
        EXPECT_EQ(doc.info.fileType, std::string(c.name).substr(2));
        const std::vector<int16_t> expected =
            c.halved ? std::vector<int16_t>{100, -1, 8, 20} : std::vector<int16_t>{201, -3, 17, 40};
        EXPECT_EQ(CodesOf(doc.frames[0].channels[0]), expected);
        // Borrowing channels point at the halved codes too, and so do those of a second borrowing build,
        // while the first one's still hold theirs.
        const WDDocument borrowed = Build(WDSampleStorage::Borrow);
        const WDDocument again = Build(WDSampleStorage::Borrow);
        // Both borrowing builds expect the same codes, so the halving is applied to the parser's
        // codes once and not again on each build: 5, 6, 7 become 2, 3, 3 and never 1, 1, 1.
        for (const WDDocument* document : {&borrowed, &again}) {
            EXPECT_EQ(CodesOf(document->frames[0].channels[0]), expected);
            EXPECT_EQ(CodesOf(document->frames[1].channels[1]),
                      (c.halved ? std::vector<int16_t>{2, 3, 3} : std::vector<int16_t>{5, 6, 7}));
        }
        const std::vector<WFileInfoRow> rows = Rows(0);
        // The count rows halve with integer division: 4 codes give "2" and 3 codes give "1".
        EXPECT_EQ(RowValue(rows, "CH1_Data count"), c.countRowHalved ? "2" : "4");
        EXPECT_EQ(RowValue(rows, "CH2_Data count"), c.countRowHalved ? "1" : "3");
    }
}

// A code of 255 is the end marker. Copying stops before it, while borrowing points at the parser's
// own codes and keeps all five.
TEST_F(RECParseTest, BorrowPointsIntoTheParserAndCopyCutsAtTheEndMarker) {
    SavDescription d = TwoFrameFile();
    d.frames[0].channels[1].codes = {10, 20, 30, 255, 40};
    ASSERT_EQ(OpenFile(d, "b.rec"), WFileResult::Ok);

    const WDDocument borrowed = Build(WDSampleStorage::Borrow);
    const WDChannel& b = borrowed.frames[0].channels[1];
    EXPECT_EQ(b.Storage(), WDSampleStorage::Borrow);
    EXPECT_EQ(CodesOf(b), (std::vector<int16_t>{10, 20, 30, 255, 40}));

    WDDocument copied = Build(WDSampleStorage::Copy);
    EXPECT_EQ(CodesOf(copied.frames[0].channels[1]), (std::vector<int16_t>{10, 20, 30}));
    // Different sample pointers show that the copy owns its codes apart from the parser's buffer.
    EXPECT_NE(copied.frames[0].channels[1].Samples(), b.Samples());

    // A second build replaces the frames instead of appending to them.
    m_parser->BuildFrames(copied, WDSampleStorage::Copy);
    EXPECT_EQ(copied.frames.size(), 2u);
}

// A frame whose channel settings match the previous frame's must point at the same setting object,
// not an equal copy.
TEST_F(RECParseTest, FramesThatRepeatAChannelsSettingsShareThem) {
    // Frames 0 and 1 repeat both channels' settings; frame 2 changes CH2's scale (and so both ratios).
    SavDescription d = TwoFrameFile();
    // The third frame copies frame 1 and changes only CH2's volts per division, so only CH2's
    // setting is expected to differ from frame 1's.
    SavFrame third = d.frames[1];
    third.channels[1].voltsPerDiv = 200000;
    d.frames.push_back(third);
    ASSERT_EQ(OpenFile(d, "shared.sav"), WFileResult::Ok);
    const std::vector<WFileInfoRow> before = Rows(2);
    for (const WDSampleStorage storage : {WDSampleStorage::Copy, WDSampleStorage::Borrow}) {
        SCOPED_TRACE(storage == WDSampleStorage::Copy ? "copy" : "borrow");
        const WDDocument doc = Build(storage);
        ASSERT_EQ(doc.frames.size(), 3u);
        const auto& f = doc.frames;
        EXPECT_EQ(&f[1].channels[0].Setting(), &f[0].channels[0].Setting());
        EXPECT_EQ(&f[1].channels[1].Setting(), &f[0].channels[1].Setting());
        EXPECT_NE(&f[2].channels[1].Setting(), &f[1].channels[1].Setting());
        // The expected ratio is the coarsest input scale over the channel's own. Frames 0 and 1
        // have CH1 at 100 mV and CH2 at 50 mV, giving 1 and 2. In frame 2, CH2 at 200 mV gives CH1
        // 2 and CH2 1.
        const float ratios[3][2] = {{1.0f, 2.0f}, {1.0f, 2.0f}, {2.0f, 1.0f}};
        for (size_t k = 0; k < 3; ++k) {
            for (size_t c = 0; c < 2; ++c) {
                EXPECT_FLOAT_EQ(f[k].channels[c].ScaleRatio(), ratios[k][c])
                    << "frame " << k << " CH" << c + 1;
                EXPECT_EQ(f[k].channels[c].Storage(), storage);
            }
        }
        EXPECT_EQ(f[2].channels[1].VoltsPerDiv(), 200000u);
        // The frames' descriptions read the file again after the document is built.
        const std::vector<WFileInfoRow> after = Rows(2);
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i) {
            EXPECT_EQ(after[i].label, before[i].label);
            EXPECT_EQ(after[i].value, before[i].value);
        }
        EXPECT_EQ(RowValue(after, "CH2_Vol/div"), "200mV");
    }
}

// Below 3 mV per division (3000 µV) the row reads "20MHz" whatever the flag, 0 included. From 3 mV
// up, flag 0 gives "Full", 1 gives "20MHz", and any other value gives an empty value.
TEST_F(RECParseTest, BandLimitRowFollowsTheThreeMillivoltRule) {
    const struct {
        uint64_t voltsPerDiv;
        uint8_t bandLimit;
        const char* expected;
    } cases[] = {
        {2000, 0, "20MHz"}, // below 3 mV/div the instrument always limits
        {2999, 0, "20MHz"}, {3000, 0, "Full"},    {3000, 1, "20MHz"},
        {3000, 9, ""},      {1000000, 0, "Full"}, {0, 0, "20MHz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.voltsPerDiv);
        SavDescription d = TwoFrameFile();
        d.frames[0].channels[0].voltsPerDiv = c.voltsPerDiv;
        d.frames[0].channels[0].bandLimit = c.bandLimit;
        ASSERT_EQ(OpenFile(d, "band.sav"), WFileResult::Ok);
        EXPECT_EQ(RowValue(Rows(0), "CH1_Band limit"), c.expected);
    }
}

// The rows come in a fixed order: the five shared trigger rows, then rows that depend on the
// trigger type, then the trigger voltage and channel count, then each channel's rows. Slope (3)
// adds no middle rows, and an unknown type (9) is described as an edge trigger.
TEST_F(RECParseTest, DescribeFrameRowsPerTriggerType) {
    const std::vector<std::string> head{"Acquire type", "Trigger type", "Trigger mode", "Trigger coupling",
                                        "Trigger source"};
    const std::vector<std::string> tail{"Trigger voltage", "CH count"};
    const struct {
        const char* what;
        uint8_t triggerType;
        std::vector<std::string> middle;
        std::vector<std::string> values;
    } cases[] = {
        {"edge", 0, {"Edge Polar"}, {"Fall"}},
        {"video", 1, {"Video Trigger standard", "Video Trigger sync mode"}, {"NTSC", "Specified"}},
        {"pulse width", 2, {"PW Trigger polar", "PW Trigger condition"}, {"Negative", "!="}},
        {"slope", 3, {}, {}},
        {"unknown types describe the edge", 9, {"Edge Polar"}, {"Fall"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SavDescription d = TwoFrameFile();
        SavFrame& f = d.frames[1];
        f.triggerType = c.triggerType;
        f.edgePolarity = 1;
        f.videoStandard = 1;
        f.videoSync = 3;
        f.pulsePolarity = 1;
        f.pulseCondition = 3;
        f.triggerSource = 7;
        // Keeping only CH1 makes the expected rows end with exactly one channel's seven rows and a
        // channel count of "1".
        f.channels.resize(1);
        ASSERT_EQ(OpenFile(d, "t.sav"), WFileResult::Ok);
        const std::vector<WFileInfoRow> rows = Rows(1);
        std::vector<std::string> labels;
        for (const WFileInfoRow& row : rows) {
            labels.push_back(row.label);
        }
        std::vector<std::string> expected = head;
        expected.insert(expected.end(), c.middle.begin(), c.middle.end());
        expected.insert(expected.end(), tail.begin(), tail.end());
        for (const char* label :
             {"CH coupling", "Probe polar", "Band limit", "Probe", "Vol/div", "Time/div", "Data count"}) {
            expected.push_back(std::string("CH1_") + label);
        }
        EXPECT_EQ(labels, expected);
        for (size_t i = 0; i < c.middle.size(); ++i) {
            EXPECT_EQ(RowValue(rows, c.middle[i]), c.values[i]);
        }
        EXPECT_EQ(RowValue(rows, "Acquire type"), "Peak");
        EXPECT_EQ(RowValue(rows, "Trigger source"), "AC Line");
        // The trigger voltage of -20000 µV shows as "-20mV".
        EXPECT_EQ(RowValue(rows, "Trigger voltage"), "-20mV");
        EXPECT_EQ(RowValue(rows, "CH count"), "1");
        EXPECT_EQ(RowValue(rows, "CH1_CH coupling"), "AC");
        EXPECT_EQ(RowValue(rows, "CH1_Probe polar"), "Invert");
        EXPECT_EQ(RowValue(rows, "CH1_Probe"), "10X");
        EXPECT_EQ(RowValue(rows, "CH1_Vol/div"), "1V");
        EXPECT_EQ(RowValue(rows, "CH1_Time/div"), "2\u03bcs");
    }
}

TEST_F(RECParseTest, DescribeFrameOmitsUnrecordedAndBlanksUnknownCodes) {
    SavDescription d = TwoFrameFile();
    SavFrame& f = d.frames[0];
    // A mode or coupling of 0xFF counts as not recorded and reads "<missing>". Any other code the
    // parser does not know gives an empty value instead.
    f.triggerMode = 0xFF;
    f.triggerCoupling = 0xFF;
    f.acquireType = 4;
    f.triggerSource = 8;
    f.edgePolarity = 3;
    f.channels[0].coupling = 3;
    f.channels[0].polarity = 2;
    f.channels[0].probe = 4;
    // 1000000000 ps shows as "1ms".
    f.channels[0].timePerDiv = 1000000000;
    ASSERT_EQ(OpenFile(d, "u.sav"), WFileResult::Ok);
    const std::vector<WFileInfoRow> rows = Rows(0);
    EXPECT_EQ(RowValue(rows, "Trigger mode"), "<missing>");
    EXPECT_EQ(RowValue(rows, "Trigger coupling"), "<missing>");
    for (const char* label : {"Acquire type", "Trigger source", "Edge Polar", "CH1_CH coupling",
                              "CH1_Probe polar", "CH1_Probe"}) {
        EXPECT_EQ(RowValue(rows, label), "") << label;
    }
    EXPECT_EQ(RowValue(rows, "CH1_Time/div"), "1ms");
    EXPECT_EQ(RowValue(rows, "CH2_Vol/div"), "50mV");
    // Frame 1 keeps the writer's default trigger mode, so the 0xFF in frame 0 does not leak into
    // it.
    EXPECT_EQ(RowValue(Rows(1), "Trigger mode"), "AUTO");
}

TEST_F(RECParseTest, DescribeFrameSpeaksTheInterfaceLanguage) {
    ASSERT_EQ(OpenFile(TwoFrameFile(), "zh.sav"), WFileResult::Ok);
    // The language is switched only around Rows, so the rows follow the language at describe time
    // and not at open time.
    SetUiLanguage(kLangChineseSimplified);
    const std::vector<WFileInfoRow> rows = Rows(0);
    SetUiLanguage(kLangEnglish);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0].label, "获取方式");
    EXPECT_EQ(rows[0].value, "峰值检测");
}

// A frame's description shows the file as it was opened: rewriting or cutting the file while it is shown
// changes neither the rows nor their number.
TEST_F(RECParseTest, DescribeFrameShowsTheFileAsOpenedAfterItChanges) {
    const std::string path = m_dir.File("changing.sav");
    ASSERT_EQ(OpenFile(TwoFrameFile(), "changing.sav"), WFileResult::Ok);
    const std::vector<WFileInfoRow> before = Rows(1);
    ASSERT_EQ(RowValue(before, "CH2_Vol/div"), "50mV");

    // The replacement file has a different acquire type and one channel less per frame, so reading
    // it again would change both the values and the number of rows.
    SavDescription other = TwoFrameFile();
    for (SavFrame& frame : other.frames) {
        frame.acquireType = 2;
        frame.channels.pop_back();
    }
    struct Change {
        const char* what;
        std::string bytes;
    };
    const std::string full = wavegen::SavBytes(other);
    for (const Change& change : {Change{"rewritten", full}, Change{"cut", full.substr(0, 200)}}) {
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << change.bytes;
        }
        const std::vector<WFileInfoRow> after = Rows(1);
        ASSERT_EQ(after.size(), before.size()) << change.what;
        for (size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(after[i].label, before[i].label) << change.what;
            EXPECT_EQ(after[i].value, before[i].value) << change.what << " " << before[i].label;
        }
    }
}

TEST_F(RECParseTest, NoFramesKeepsTheDefaultsApartFromTheFileType) {
    SavDescription d = TwoFrameFile();
    d.frames.clear();
    // A file with no frames is a DataError. The model in its header is not kept, and only the file
    // type, taken from the name with its case, is set.
    ASSERT_EQ(OpenFile(d, "none.Sav"), WFileResult::DataError);
    const WFileInfo defaults;
    EXPECT_EQ(m_parser->Info().fileType, "Sav");
    EXPECT_EQ(m_parser->Info().deviceModel, defaults.deviceModel);
    EXPECT_EQ(m_parser->Info().hDivisions, defaults.hDivisions);
    EXPECT_EQ(m_parser->Info().frameCount, defaults.frameCount);
}

TEST_F(RECParseTest, EveryPrefixOfAFileOpensWithoutHarm) {
    // Cut the file at every length. Its layout: the 60-byte file header (frame count at 45), then per frame
    // a 64-byte header (channel count at 37) and per channel a 62-byte record (code count at 47) followed by
    // its codes. Missing bytes read as 0: a count cut off reads 0, and a frame header cut off announces no
    // channels (a DataError); a code block the file does not hold is a DataError too. So every cut before
    // the last frame's channels fails, and a cut inside one of its records before the count leaves that
    // channel, and those after it, without codes.
    const std::string good = wavegen::SavBytes(TwoFrameFile());
    // Frame 0 from 60: header to 124, CH1 record to 186 and its 4 codes to 194, CH2 record to 256 and its 3
    // codes to 262; frame 1 from 262: header to 326, CH1 to 388 + 8, CH2 to 458 + 6.
    ASSERT_EQ(good.size(), 464u);
    const std::vector<int16_t> frame1Ch1 = {201, -3, 17, 41};
    // Worked from the layout: frame 1's CH1 record starts at 326, so its count starts at 373. A
    // cut at 373 bytes or fewer reads that count as 0 and opens with no codes, while 374 to 395
    // bytes hold the count but not all 8 code bytes.
    const struct {
        size_t first, last; // lengths, both included
        WFileResult result;
        size_t frame1Ch1Codes, frame1Ch2Codes; // for Ok
        const char* why;
    } cases[] = {
        {0, 1, WFileResult::WrongFormat, 0, 0, "no whole magic number"},
        {2, 45, WFileResult::DataError, 0, 0, "the frame count reads 0"},
        {46, 97, WFileResult::DataError, 0, 0, "frame 0's channel count reads 0"},
        {98, 171, WFileResult::DataError, 0, 0,
         "frame 0's CH1 has no count, so frame 1 announces no channels"},
        {172, 193, WFileResult::DataError, 0, 0, "frame 0's CH1 codes are cut"},
        {194, 241, WFileResult::DataError, 0, 0, "frame 0's CH2 has no count, frame 1 no channels"},
        {242, 261, WFileResult::DataError, 0, 0, "frame 0's CH2 codes are cut"},
        {262, 299, WFileResult::DataError, 0, 0, "frame 1's channel count reads 0"},
        {300, 373, WFileResult::Ok, 0, 0, "frame 1's records end before their counts"},
        {374, 395, WFileResult::DataError, 0, 0, "frame 1's CH1 codes are cut"},
        {396, 443, WFileResult::Ok, 4, 0, "frame 1's CH2 record ends before its count"},
        {444, 463, WFileResult::DataError, 0, 0, "frame 1's CH2 codes are cut"},
        {464, 464, WFileResult::Ok, 4, 3, "the whole file"},
    };
    // Each row must start where the previous row ended, so the rows cover every length from 0 to
    // the file's size exactly once.
    size_t next = 0;
    for (const auto& c : cases) {
        ASSERT_EQ(c.first, next) << "the table covers every length once";
        next = c.last + 1;
        for (size_t length = c.first; length <= c.last; ++length) {
            SCOPED_TRACE(testing::Message() << length << " bytes: " << c.why);
            ASSERT_EQ(OpenBytes(good.substr(0, length), "cut.sav"), c.result);
            EXPECT_TRUE(m_messages.Empty());
            if (c.result != WFileResult::Ok) {
                continue;
            }
            const WDDocument doc = Build(WDSampleStorage::Borrow);
            ASSERT_EQ(doc.frames.size(), 2u);
            ASSERT_EQ(doc.frames[1].channels.size(), 2u);
            EXPECT_EQ(CodesOf(doc.frames[0].channels[0]), (std::vector<int16_t>{201, -3, 17, 40}));
            EXPECT_EQ(CodesOf(doc.frames[0].channels[1]), (std::vector<int16_t>{5, 6, 7}));
            EXPECT_EQ(CodesOf(doc.frames[1].channels[0]),
                      std::vector<int16_t>(frame1Ch1.begin(), frame1Ch1.begin() + long(c.frame1Ch1Codes)));
            EXPECT_EQ(doc.frames[1].channels[1].SampleCount(), c.frame1Ch2Codes);
        }
    }
    EXPECT_EQ(next, good.size() + 1);
}

// A fixed seed makes the 200 rounds the same on every run. Each round overwrites four bytes picked
// at random, possibly the same byte twice.
TEST_F(RECParseTest, DamagedBytesNeverHarmTheParser) {
    // Overwrite random header and record bytes (counts, flags, indices included) and use whatever opens.
    const std::string good = wavegen::SavBytes(TwoFrameFile());
    std::mt19937 random(2024);
    for (int round = 0; round < 200; ++round) {
        std::string bytes = good;
        for (int k = 0; k < 4; ++k) {
            bytes[random() % bytes.size()] = static_cast<char>(random() & 0xFF);
        }
        const WFileResult result = OpenBytes(bytes, "damaged.sav");
        // Damage may make a file unreadable, but it must only give one of these three results, and
        // never a message of the parser's own.
        ASSERT_TRUE(result == WFileResult::Ok || result == WFileResult::DataError ||
                    result == WFileResult::WrongFormat)
            << round;
        if (result == WFileResult::Ok) {
            const WDDocument doc = Build(round % 2 == 0 ? WDSampleStorage::Copy : WDSampleStorage::Borrow);
            for (const WDFrame& frame : doc.frames) {
                EXPECT_FALSE(Rows(frame.number).empty());
                for (const WDChannel& channel : frame.channels) {
                    EXPECT_TRUE(std::isfinite(channel.ScaleRatio()));
                    // A channel has a null sample pointer exactly when it has no samples, in both
                    // storage modes.
                    EXPECT_EQ(channel.Samples() == nullptr, channel.SampleCount() == 0);
                }
            }
        }
    }
}

// A SAV file from the settings every family shares.
std::string SavFileFor(const FileSettings& settings) {
    // Fields that FileSettings does not name keep the SAV writer's defaults, such as the sample
    // period that the family's samplePeriod expects.
    SavDescription d;
    if (!settings.tag.empty()) {
        const std::string magic = settings.tag + std::string(2, '\0'); // its first two bytes, little-endian
        // A one-byte tag gets 0 as its high byte from the padding; an empty tag leaves the
        // writer's own magic number.
        d.magic = static_cast<uint16_t>(static_cast<uint8_t>(magic[0]) | static_cast<uint8_t>(magic[1]) << 8);
    }
    d.model = settings.model;
    d.vPointsPerDiv = static_cast<uint16_t>(settings.vPointsPerDiv);
    for (int f = 0; f < settings.frames; ++f) {
        SavFrame frame;
        for (int c = 0; c < settings.channels; ++c) {
            // Each channel's index is its position in the frame, and its codes come from
            // SettingsCodes, so the loader test can predict the last channel's codes.
            SavChannel channel = Channel(static_cast<uint8_t>(c), SettingsCodes(f, c, settings.codes));
            channel.voltsPerDiv = settings.voltsPerDiv;
            frame.channels.push_back(channel);
        }
        d.frames.push_back(frame);
    }
    if (settings.headerOnly) {
        // The frame count is set before the frames are dropped, so the header still announces
        // settings.frames frames while none follow. The shared tests expect these bytes to be
        // exactly headerSize long.
        d.frameCount = static_cast<uint16_t>(d.frames.size());
        d.frames.clear();
    }
    return wavegen::SavBytes(d);
}

ParserFamily MakeSavFamily() {
    ParserFamily family;
    family.name = "Sav";
    family.extension = "sav";
    family.headerSize = 60;
    family.modelFieldSize = 10;
    // Lambdas that capture nothing convert to the plain function pointers that ParserFamily holds.
    family.makeParser = [](UserMessages& messages) -> std::unique_ptr<WFileParser> {
        return std::make_unique<RECParse>(messages);
    };
    family.isItsParser = [](const WFileParser* parser) {
        return dynamic_cast<const RECParse*>(parser) != nullptr;
    };
    family.write = SavFileFor;
    family.emptyFileResult = WFileResult::WrongFormat; // the missing magic number reads as 0
    // With 61 bytes the first frame header is cut, so its channel count reads 0.
    family.headerAndOneByteResult = WFileResult::DataError;
    family.wrongTags = {std::string("\xAB\x55", 2)}; // magic 0x55AB
    family.samplePeriod = 20000000.0;                // the writer's default, stored as is
    family.modelDecidesDsoType = true;
    // For a frame number outside the file's frames, the SAV parser leaves the caller's rows as
    // they were.
    family.describesAnyFrameNumber = false;

    const std::string good = wavegen::SavBytes(TwoFrameFile());
    SavDescription noFrames = TwoFrameFile();
    noFrames.frames.clear();
    SavDescription noChannels = TwoFrameFile();
    noChannels.frames[1].channels.clear();
    SavDescription hugeCount = TwoFrameFile();
    hugeCount.frames[0].channels[0].count = 0xFFFFFFFFu; // announces 8 GB of codes in a small file
    SavDescription moreFrames = TwoFrameFile();
    // The header announces three frames, but only two follow, so the third frame's header is
    // missing.
    moreFrames.frameCount = 3;
    family.openCases = {
        {"one byte", good.substr(0, 1), WFileResult::WrongFormat},
        {"magic only: the frame count reads 0", good.substr(0, 2), WFileResult::DataError},
        {"no frames", wavegen::SavBytes(noFrames), WFileResult::DataError},
        {"a frame without channels", wavegen::SavBytes(noChannels), WFileResult::DataError},
        {"codes cut short", good.substr(0, good.size() - 1), WFileResult::DataError},
        {"a count beyond the file", wavegen::SavBytes(hugeCount), WFileResult::DataError},
        {"a frame header missing", wavegen::SavBytes(moreFrames), WFileResult::DataError},
        {"the exact file", good, WFileResult::Ok},
        {"trailing bytes are ignored", good + "xyz", WFileResult::Ok},
    };

    SavDescription flat = TwoFrameFile();
    // With no codes per division, volts per code drops to 0 for both channels, while the sample
    // period still comes from each channel record (4000 ps).
    flat.vPointsPerDiv = 0;
    family.scaleCases = {
        {"no codes per division, two channels", wavegen::SavBytes(flat), 0.0, 4000.0},
    };

    // Two frames of two channels let the loader test check the last channel of the last frame.
    family.recording.frames = 2;
    family.recording.channels = 2;
    return family;
}

} // namespace

const ParserFamily& SavFamily() {
    // The function-local static is built on the first call only and lives until the program ends,
    // so the address that INSTANTIATE_TEST_SUITE_P takes stays valid.
    static const ParserFamily family = MakeSavFamily();
    return family;
}

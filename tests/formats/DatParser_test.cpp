/*
 * Tests the DAT parser through a fixture that writes wave-generator bytes under the name wave.dat
 * and opens them. Each test then reads back the frame's information rows and the document the
 * parser builds. The cases cover end-marker trimming, the model-dependent record limit, channel
 * settings, the sample period taken from the length factor, the probe, polarity and sample-rate
 * rows, and channel numbering. MakeDatFamily fills a ParserFamily that describes DAT for tests
 * shared across formats, and DatFamily hands out a single instance built on first use.
 */
#include "formats/DatParser.h"

#include "ParserFamilies.h"
#include "platform/UserMessages.h"
#include "support/ModelReadback.h"
#include "support/ParserFixture.h"
#include "wavegen/DatWriter.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using wavegen::DatDescription;

// A DAT file with the given codes and the writer's defaults otherwise.
DatDescription WithCodes(std::vector<int16_t> codes) {
    // Every other field keeps the writer's default, so a case changes only what it names.
    DatDescription d;
    d.codes = std::move(codes);
    return d;
}

// Ramp(9000) runs 1, 2, …, 250, then 1 again at i = 250. Any prefix therefore identifies exactly
// how many codes a channel kept.
std::vector<int16_t> Ramp(size_t count) {
    std::vector<int16_t> codes(count);
    for (size_t i = 0; i < count; ++i) {
        codes[i] = static_cast<int16_t>(1 + i % 250); // 1..250: never an end marker
    }
    return codes;
}

// Open replaces the fixture's file and parser on each call, so one test can open several files in
// turn.
class DatParserTest : public ParserFixture<dat::KQMWFileParser> {
protected:
    DatParserTest() : ParserFixture("wave.dat") {}

    WFileResult Open(const DatDescription& d) { return OpenBytes(wavegen::DatBytes(d)); }

    // The rows of the one frame, described over a stale row that must not survive.
    std::vector<WFileInfoRow> Rows() { return ParserFixture::Rows(0, {{"stale", "row"}}); }
};

// Two cuts are checked. The parser's kept count appears as the "Data count" row, and the channel
// then applies its own end-marker cut. For {10, 20, 30, 255, 40}, the first marker after data sits
// at index 3, so three codes remain. Markers before any data are kept, as with {0, 0, 12, 40, 255,
// 60}.
TEST_F(DatParserTest, EndMarkerTrimming) {
    struct Case {
        const char* what;
        std::vector<int16_t> stored;
        std::vector<int16_t> channel; // after the channel's own end-marker cut
        size_t kept;                  // codes the parser keeps ("Data count")
    };
    const Case cases[] = {
        {"leading markers kept, cut at 255", {0, 0, 12, 40, 255, 60}, {0, 0, 12, 40}, 4},
        {"cut at the first marker after data", {10, 20, 30, 255, 40}, {10, 20, 30}, 3},
        {"marker 0 cuts", {10, 20, 0, 30}, {10, 20}, 2},
        {"marker -1 cuts", {10, 20, -1, 30}, {10, 20}, 2},
        {"marker 2047 cuts", {10, 20, 2047, 30}, {10, 20}, 2},
        {"leading 255 kept", {255, 12, 13, 255, 14}, {255, 12, 13}, 3},
        {"no marker keeps all", {5, 6, 7}, {5, 6, 7}, 3},
        {"marker at index 1 of the channel is data", {7, 255}, {7}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Open(WithCodes(c.stored)), WFileResult::Ok);
        EXPECT_EQ(RowValue(Rows(), "Data count"), std::to_string(c.kept));
        const WDDocument document = Build();
        ASSERT_EQ(document.frames.size(), 1u);
        ASSERT_EQ(document.frames[0].channels.size(), 1u);
        EXPECT_EQ(CodesOf(document.frames[0].channels[0]), c.channel);
    }
}

// Only the exact, case-sensitive model KQM5100RX keeps 7000 codes. Any other name, including
// KQM5100RXA and lowercase, keeps 3500, and shorter records are kept whole.
TEST_F(DatParserTest, RecordLimitDependsOnTheModel) {
    struct Case {
        const char* model;
        size_t stored;
        uint32_t expected;
    };
    const Case cases[] = {
        {"KQM5100RX", 9000, 7000}, {"QSD4417RT", 9000, 3500},  {"KQM5100RX", 1000, 1000},
        {"QSD4417RT", 1000, 1000}, {"KQM5100RXA", 9000, 3500}, {"kqm5100rx", 9000, 3500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + std::to_string(c.stored));
        DatDescription d = WithCodes(Ramp(c.stored));
        d.model = c.model;
        ASSERT_EQ(Open(d), WFileResult::Ok);
        const WDDocument document = Build();
        const WDChannel& channel = document.frames.at(0).channels.at(0);
        EXPECT_EQ(channel.SampleCount(), c.expected);
        // The channel holds the first `expected` codes of the stored ramp, not some other slice of
        // it.
        EXPECT_EQ(CodesOf(channel), std::vector<int16_t>(d.codes.begin(), d.codes.begin() + c.expected));
        // The row counts what the parser kept, not what the channel took.
        EXPECT_EQ(RowValue(Rows(), "Data count"), std::to_string(c.stored));
    }
}

TEST_F(DatParserTest, ChannelSettingsAndFileInformation) {
    DatDescription d = WithCodes(Ramp(3500));
    d.channelIndex = 1;
    d.hDivisions = 14;
    d.vDivisions = 8;
    d.hPointsPerDiv = 50;
    d.vPointsPerDiv = 25;
    d.voltsPerDiv = 2000000;
    d.probeSetting = 4;
    d.zeroCode = 120;
    d.polarity = 1;
    d.timePerDiv = 1000000;
    d.position = -42;
    d.lengthFactor = 5.0f;
    d.model = "QSD4417RT";
    ASSERT_EQ(Open(d), WFileResult::Ok);
    // Borrow storage is ignored: the channel copies.
    const WDDocument document = Build(WDSampleStorage::Borrow);

    EXPECT_EQ(document.info.deviceModel, "QSD4417RT");
    EXPECT_EQ(document.info.dsoType, 3);
    EXPECT_EQ(document.info.fileType, "dat");
    EXPECT_EQ(document.info.filePath, m_dir.File("wave.dat"));
    // The file path is filled in while the file name stays empty.
    EXPECT_EQ(document.info.fileName, "");
    // The information reports 0 frames even though one frame is built below.
    EXPECT_EQ(document.info.frameCount, 0);
    EXPECT_TRUE(document.info.isOriginalData);
    EXPECT_EQ(document.info.dataKind, 0);
    EXPECT_EQ(document.info.hDivisions, 14);
    EXPECT_EQ(document.info.vDivisions, 8);
    EXPECT_EQ(document.info.hPointsPerDiv, 50);
    EXPECT_EQ(document.info.vPointsPerDiv, 25);

    ASSERT_EQ(document.frames.size(), 1u);
    EXPECT_EQ(document.frames[0].number, 0);
    EXPECT_EQ(document.frames[0].image.data, nullptr);
    ASSERT_EQ(document.frames[0].channels.size(), 1u);
    const WDChannel& channel = document.frames[0].channels[0];
    EXPECT_EQ(channel.Storage(), WDSampleStorage::Copy);
    const WDChannelSetting& s = channel.Setting();
    EXPECT_EQ(s.index, 1);
    EXPECT_EQ(s.name, "CH2");
    // 14 divisions x 1 us over 5 x 700 samples: 4 ns per sample.
    EXPECT_DOUBLE_EQ(s.samplePeriod, 4000.0);
    // Volts per code is volts per division over codes per division: 2000000 / 25 = 80000.
    EXPECT_DOUBLE_EQ(s.voltsPerCode, 80000.0);
    EXPECT_EQ(s.timePerDiv, 1000000u);
    EXPECT_EQ(s.hPointsPerDiv, 50);
    EXPECT_EQ(s.vPointsPerDiv, 25);
    EXPECT_EQ(s.zeroCode, 120);
    EXPECT_EQ(s.position, -42);
    EXPECT_EQ(s.voltsPerDiv, 2000000u);
    EXPECT_FLOAT_EQ(s.scaleRatio, 1.0f);
    // A polarity of 1 marks the channel inverted.
    EXPECT_TRUE(s.inverted);
    // The probe exponent is probeSetting − 3: 4 gives 1, a 10X probe.
    EXPECT_EQ(s.probeExponent, 1);
    // All 3500 ramp codes survive, since 3500 is exactly this model's limit.
    EXPECT_EQ(channel.SampleCount(), 3500u);
}

TEST_F(DatParserTest, SamplePeriodUsesTheLengthFactor) {
    const struct {
        float factor;
        double expected; // 14 x 1 us / (factor x 700)
    } cases[] = {{10.0f, 2000.0}, {1.0f, 20000.0}, {0.5f, 40000.0}};
    for (const auto& c : cases) {
        DatDescription d = WithCodes({12, 13});
        d.lengthFactor = c.factor;
        ASSERT_EQ(Open(d), WFileResult::Ok);
        EXPECT_DOUBLE_EQ(Build().frames.at(0).channels.at(0).Setting().samplePeriod, c.expected)
            << "factor " << c.factor;
    }
}

// The rows come in a fixed order of seven, and the loop compares both label and value at each
// position. The stale row passed by Rows() must not appear among them.
TEST_F(DatParserTest, DescribeFrameRows) {
    DatDescription d = WithCodes(Ramp(100));
    d.channelIndex = 1;
    d.voltsPerDiv = 500000;
    d.timePerDiv = 1000000;
    ASSERT_EQ(Open(d), WFileResult::Ok);
    const std::vector<WFileInfoRow> expected = {
        {"Channel ID", "CH1"}, // the stored index, not index + 1
        {"Probe polar", "Normal"}, {"Probe", "1X"},       {"Vol/div", "500mV"},
        {"Time/div", "1\u03bcs"},  {"Data count", "100"}, {"Sample Rate", "250MHz"},
    };
    const std::vector<WFileInfoRow> rows = Rows();
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].label, expected[i].label) << i;
        EXPECT_EQ(rows[i].value, expected[i].value) << i;
    }
    // BuildFrames hands the codes to the channel: a second one finds none left. (The rows of any frame
    // number, after BuildFrames too, are checked in ParserFamilies_test.cpp.)
    Build();
    // The first Build takes the codes, so this second one must find an empty channel.
    EXPECT_EQ(Build().frames.at(0).channels.at(0).SampleCount(), 0u);
}

// The probe text is ten to the power of probeSetting − 3: 2 gives 0.1X and 6 gives 1000X. Only
// polarity 1 reads as Invert; 0, 2 and −1 all read as Normal.
TEST_F(DatParserTest, ProbeAndPolarityRows) {
    struct Case {
        int16_t probeSetting;
        int16_t polarity;
        int32_t exponent;
        const char* probeText;
        const char* polarText;
    };
    const Case cases[] = {
        {3, 0, 0, "1X", "Normal"},     {4, 1, 1, "10X", "Invert"},  {2, 2, -1, "0.1X", "Normal"},
        {6, -1, 3, "1000X", "Normal"}, {5, 1, 2, "100X", "Invert"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.probeSetting);
        DatDescription d = WithCodes({12, 13});
        d.probeSetting = c.probeSetting;
        d.polarity = c.polarity;
        ASSERT_EQ(Open(d), WFileResult::Ok);
        const std::vector<WFileInfoRow> rows = Rows();
        EXPECT_EQ(RowValue(rows, "Probe"), c.probeText);
        EXPECT_EQ(RowValue(rows, "Probe polar"), c.polarText);
        const WDChannelSetting setting = Build().frames.at(0).channels.at(0).Setting();
        EXPECT_EQ(setting.probeExponent, c.exponent);
        EXPECT_EQ(setting.inverted, c.polarity == 1);
    }
}

TEST_F(DatParserTest, ChannelNumbering) {
    for (int16_t index : {0, 1, 3}) {
        DatDescription d = WithCodes({12, 13});
        d.channelIndex = index;
        ASSERT_EQ(Open(d), WFileResult::Ok);
        // Index 0 shows as the row CH0 but names the channel CH1.
        EXPECT_EQ(RowValue(Rows(), "Channel ID"), "CH" + std::to_string(index));
        EXPECT_EQ(Build().frames.at(0).channels.at(0).Name(), "CH" + std::to_string(index + 1));
    }
}

TEST_F(DatParserTest, SampleRateTexts) {
    struct Case {
        const char* model;
        int16_t code;
        const char* expected;
    };
    // Each model has its own table of rate codes, and codes outside it read "X". An empty model
    // uses the same table as QSD4417RT.
    const Case cases[] = {
        {"KQM5100RX", 0, "1.25GHz"},
        {"KQM5100RX", 1, "2.5GHz"},
        {"KQM5100RX", 2, "X"},
        {"KQM5100RX", -1, "X"},
        {"QSD4417RT", 0, "250MHz"},
        {"QSD4417RT", 1, "500MHz"},
        {"QSD4417RT", 2, "1GHz"},
        {"QSD4417RT", 3, "X"},
        {"", 0, "250MHz"},
        // Only the first nine bytes of the field decide here.
        {"KQM5100RX-2", 1, "2.5GHz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + std::to_string(c.code));
        DatDescription d = WithCodes({12, 13});
        d.model = c.model;
        d.sampleRateCode = c.code;
        ASSERT_EQ(Open(d), WFileResult::Ok);
        EXPECT_EQ(RowValue(Rows(), "Sample Rate"), c.expected);
    }
}

// A DAT file from the settings every family shares; a DAT file holds one frame of one channel.
std::string DatFileFor(const FileSettings& settings) {
    DatDescription d;
    // An empty tag keeps the writer's default tag rather than writing an empty one.
    if (!settings.tag.empty()) {
        d.tag = settings.tag;
    }
    d.model = settings.model;
    d.vPointsPerDiv = static_cast<int16_t>(settings.vPointsPerDiv);
    d.voltsPerDiv = settings.voltsPerDiv;
    // A header-only file gets no codes at all.
    if (!settings.headerOnly) {
        d.codes = SettingsCodes(0, 0, settings.codes);
    }
    return wavegen::DatBytes(d);
}

// What the command-line tool prints for a DAT file: one frame of one channel with its first `kept` codes, and
// the seven rows of that channel.
ExpectedInfo DatExpected(const DatDescription& d, size_t kept, std::vector<std::string> rows) {
    ExpectedChannel channel;
    // The channel name is the stored index + 1, unlike the "Channel ID" row, which shows the
    // stored index.
    channel.name = "CH" + std::to_string(d.channelIndex + 1);
    channel.voltsPerDiv = d.voltsPerDiv;
    channel.timePerDiv = d.timePerDiv;
    channel.zeroCode = d.zeroCode;
    // The same probeSetting − 3 rule that ProbeAndPolarityRows checks.
    channel.probeExponent = d.probeSetting - 3;
    // The first `kept` codes; kept must not exceed the description's code count.
    channel.codes.assign(d.codes.begin(), d.codes.begin() + static_cast<ptrdiff_t>(kept));
    ExpectedFrame frame;
    frame.number = 0;
    frame.channels = {channel};
    frame.rowCount = rows.size();
    frame.rowValues = std::move(rows);
    ExpectedInfo info;
    info.fileType = "dat";
    info.deviceModel = d.model;
    info.dataKind = 0;
    info.isOriginalData = true;
    info.frameCount = 0;
    info.hDivisions = d.hDivisions;
    info.hPointsPerDiv = d.hPointsPerDiv;
    info.frames = {frame};
    return info;
}

ParserFamily MakeDatFamily() {
    ParserFamily family;
    family.name = "Dat";
    family.extension = "dat";
    // 142 header bytes, so a file holding one odd byte after them is 143 bytes.
    family.headerSize = 142;
    family.modelFieldSize = 84;
    family.makeParser = [](UserMessages& messages) -> std::unique_ptr<WFileParser> {
        return std::make_unique<dat::KQMWFileParser>(messages);
    };
    family.isItsParser = [](const WFileParser* parser) {
        return dynamic_cast<const dat::KQMWFileParser*>(parser) != nullptr;
    };
    family.write = DatFileFor;
    family.emptyFileResult = WFileResult::DataError;
    family.headerAndOneByteResult = WFileResult::DataError; // an odd byte holds no code
    family.wrongTags = {"DATX", "WTAD"};
    family.samplePeriod = 4000.0; // 14 divisions x 1 us over 5 x 700 samples
    family.modelDecidesDsoType = false;
    family.describesAnyFrameNumber = true;

    // Both descriptions carry an odd trailing byte. With no codes before it the file fails, but
    // after whole codes it is ignored.
    DatDescription oddByte = WithCodes({});
    oddByte.oddTrailingByte = true;
    DatDescription oddAfterCodes = WithCodes({12, 13});
    oddAfterCodes.oddTrailingByte = true;
    // Codes before the end-marker cut are range-checked, including leading −1 and 2047, which are
    // kept. Codes after the cut, such as 300 following 255, are dropped before any check. Markers
    // 0 and 255 on their own pass.
    family.openCases = {
        {"plain record", wavegen::DatBytes(WithCodes({12, 40, 60})), WFileResult::Ok},
        {"143 bytes: one odd byte, no code", wavegen::DatBytes(oddByte), WFileResult::DataError},
        {"odd byte after codes is ignored", wavegen::DatBytes(oddAfterCodes), WFileResult::Ok},
        {"code above 255 with no marker", wavegen::DatBytes(WithCodes({12, 300})), WFileResult::DataError},
        {"leading -1 is kept and fails the range", wavegen::DatBytes(WithCodes({-1, 12})),
         WFileResult::DataError},
        {"leading 2047 is kept and fails the range", wavegen::DatBytes(WithCodes({2047, 5})),
         WFileResult::DataError},
        {"negative code", wavegen::DatBytes(WithCodes({12, -5, 13})), WFileResult::DataError},
        {"out-of-range code after the cut is dropped", wavegen::DatBytes(WithCodes({12, 255, 300})),
         WFileResult::Ok},
        {"only markers: all kept, all in range", wavegen::DatBytes(WithCodes({0, 255, 0})), WFileResult::Ok},
        {"boundaries 1 and 254", wavegen::DatBytes(WithCodes({1, 254})), WFileResult::Ok},
    };

    // The sample period is the screen time (divisions x time per division) over the length factor x 700.
    auto scaled = [](int16_t vPointsPerDiv, uint64_t voltsPerDiv, float lengthFactor, uint64_t timePerDiv) {
        DatDescription d = WithCodes({12, 13});
        d.vPointsPerDiv = vPointsPerDiv;
        d.voltsPerDiv = voltsPerDiv;
        d.lengthFactor = lengthFactor;
        d.timePerDiv = timePerDiv;
        return wavegen::DatBytes(d);
    };
    // A zero or NaN length factor gives a sample period of 0, not a load failure. Volts per code
    // stays 2000000 / 25 = 80000 whenever codes per division is non-zero.
    family.scaleCases = {
        {"zero over zero", scaled(0, 0, 0.0f, 0), 0.0, 0.0},
        {"no length factor", scaled(25, 2000000, 0.0f, 1000000), 80000.0, 0.0},
        {"NaN length factor", scaled(25, 2000000, std::numeric_limits<float>::quiet_NaN(), 1000000), 80000.0,
         0.0},
    };

    family.recording.codes = 2000;
    family.loadNames = {"a.dat", "b.DAT"};
    // Replay loads still copy the samples, matching Build(Borrow) above.
    family.replayStorage = WDSampleStorage::Copy;

    // KQM5100RX with 9000 ramp codes keeps 7000 while the row still says 9000. Index 2 shows as
    // CH2 in the row and CH3 as the name, probe setting 4 gives 10X, and rate code 1 gives 2.5GHz.
    DatDescription d = WithCodes(Ramp(9000));
    d.model = "KQM5100RX";
    d.channelIndex = 2;
    d.probeSetting = 4;
    d.voltsPerDiv = 5000000;
    d.timePerDiv = 2000000;
    d.lengthFactor = 10.0f;
    d.sampleRateCode = 1;
    family.cliCases = {
        {"wave.dat", wavegen::DatBytes(d), "",
         DatExpected(d, 7000, {"CH2", "Normal", "10X", "5V", "2\u03bcs", "9000", "2.5GHz"})},
        // The wave generator's own sample.
        {"sample.dat", std::nullopt, "",
         DatExpected(wavegen::SampleDatDescription(), 3500,
                     {"CH0", "Normal", "1X", "1V", "1\u03bcs", "3500", "250MHz"})},
    };
    return family;
}

} // namespace

// A function-local static, built on the first call and then shared by reference with every family
// test.
const ParserFamily& DatFamily() {
    static const ParserFamily family = MakeDatFamily();
    return family;
}

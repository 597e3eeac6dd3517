// Tests that hold for every parser family (ParserFamilies.h): DAT files, general wave files and SAV/REC
// files. Each test writes the cases the families share with FileSettings, and takes the family's own cases
// and expectations from its entry.

#include "ParserFamilies.h"

#include "loader/FileLoader.h"
#include "platform/Language.h"
#include "platform/StringTable.h"
#include "platform/UserMessages.h"
#include "support/CliInfo.h"
#include "support/ModelReadback.h"
#include "support/ParserFixture.h"
#include "support/TempDir.h"
#include "support/ToolRunner.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

std::vector<int16_t> SettingsCodes(int frame, int channel, size_t count) {
    std::vector<int16_t> codes(count);
    const size_t start = static_cast<size_t>(10 + 20 * channel + 5 * frame);
    for (size_t i = 0; i < count; ++i) {
        codes[i] = static_cast<int16_t>(1 + (start + i) % 250);
    }
    return codes;
}

void PrintTo(const ParserFamily* family, std::ostream* out) {
    *out << family->name;
}

namespace {

std::string FamilyName(const ::testing::TestParamInfo<const ParserFamily*>& info) {
    return info.param->name;
}

// Bytes as text for a test's trace: printable ones as they are, the others as \xHH.
std::string Printable(const std::string& bytes) {
    std::string text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isprint(byte) != 0) {
            text += c;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            text += hex;
        }
    }
    return text;
}

// The cases every family shares, then the family's own: what each file gives when opened.
std::vector<OpenCase> OpenCasesOf(const ParserFamily& family) {
    const std::string valid = family.write({});
    FileSettings headerOnly;
    headerOnly.headerOnly = true;
    std::vector<OpenCase> cases = {
        {"a valid file", valid, WFileResult::Ok},
        {"an empty file", std::string(), family.emptyFileResult},
        {"the first 20 bytes", valid.substr(0, 20), WFileResult::DataError},
        {"the first 40 bytes", valid.substr(0, 40), WFileResult::DataError},
        {"the header alone", family.write(headerOnly), WFileResult::DataError},
        {"the header and one byte", valid.substr(0, family.headerSize + 1), family.headerAndOneByteResult},
    };
    for (const std::string& tag : family.wrongTags) {
        FileSettings wrongTag;
        wrongTag.tag = tag;
        cases.push_back({"wrong tag " + Printable(tag), family.write(wrongTag), WFileResult::WrongFormat});
    }
    cases.insert(cases.end(), family.openCases.begin(), family.openCases.end());
    return cases;
}

class ParserFamilyTest : public ParserFixture<WFileParser>,
                         public ::testing::WithParamInterface<const ParserFamily*> {
protected:
    ParserFamilyTest() : ParserFixture("wave." + GetParam()->extension, GetParam()->makeParser) {}

    void SetUp() override { SetUiLanguage(kLangEnglish); }

    const ParserFamily& Family() const { return *GetParam(); }
};

TEST_P(ParserFamilyTest, OpenResults) {
    FileSettings headerOnly;
    headerOnly.headerOnly = true;
    ASSERT_EQ(Family().write(headerOnly).size(), Family().headerSize);
    ASSERT_GT(Family().write({}).size(), Family().headerSize + 1);
    for (const OpenCase& c : OpenCasesOf(Family())) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(OpenBytes(c.bytes), c.expected);
        EXPECT_TRUE(m_messages.Empty()) << "no message of the parser's own";
    }
}

TEST_P(ParserFamilyTest, FileLayerFailuresAreReportedAndGiveOpenFailed) {
    m_parser = Family().makeParser(m_messages);
    const std::string missing = m_dir.File("missing." + Family().extension);
    EXPECT_EQ(m_parser->Open(missing), WFileResult::OpenFailed);
    ASSERT_EQ(m_messages.FileFailures().size(), 1u);
    EXPECT_EQ(m_messages.FileFailures()[0].path, missing);
    EXPECT_TRUE(m_messages.Boxes().empty());

    m_messages.Clear();
    EXPECT_EQ(m_parser->Open(m_dir.Path()), WFileResult::OpenFailed) << "a folder is not a file";
    EXPECT_EQ(m_messages.FileFailures().size(), 1u);
}

// Zero (or NaN) scale fields of a damaged file give scales of 0, never an infinite or NaN scale that would
// reach the drawing and the measurements. Every family divides the volts per division by the codes per
// division; each finds the sample period its own way, so those cases are the family's own.
TEST_P(ParserFamilyTest, ZeroScaleFieldsKeepTheScalesFinite) {
    FileSettings noCodesPerDiv;
    noCodesPerDiv.vPointsPerDiv = 0;
    noCodesPerDiv.voltsPerDiv = 2000000;
    FileSettings zeroOverZero;
    zeroOverZero.vPointsPerDiv = 0;
    zeroOverZero.voltsPerDiv = 0;
    std::vector<ScaleCase> cases = {
        {"no codes per division", Family().write(noCodesPerDiv), 0.0, Family().samplePeriod},
        {"no volts over no codes per division", Family().write(zeroOverZero), 0.0, Family().samplePeriod},
    };
    cases.insert(cases.end(), Family().scaleCases.begin(), Family().scaleCases.end());
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(OpenBytes(c.bytes), WFileResult::Ok);
        const WDDocument document = Build();
        ASSERT_FALSE(document.frames.empty());
        ASSERT_FALSE(document.frames[0].channels.empty());
        for (const WDChannel& channel : document.frames[0].channels) {
            EXPECT_EQ(channel.Setting().voltsPerCode, c.voltsPerCode);
            EXPECT_EQ(channel.Setting().samplePeriod, c.samplePeriod);
        }
    }
}

// A frame number the file holds no frame for: the parsers with a frame table leave the rows as they were; the
// DAT parser, whose file is a single frame, describes that frame whatever the number. Both hold before and
// after BuildFrames (which frees the DAT parser's codes, not their count).
TEST_P(ParserFamilyTest, DescribeFrameOutsideTheFrames) {
    ASSERT_EQ(OpenBytes(Family().write(Family().recording)), WFileResult::Ok);
    const std::vector<WFileInfoRow> first = Rows(0);
    ASSERT_FALSE(first.empty());
    for (const bool built : {false, true}) {
        if (built) {
            Build();
        }
        for (const int32_t frame : {2, 7, 100, 1000, -1}) {
            SCOPED_TRACE(std::to_string(frame) + (built ? " after BuildFrames" : ""));
            const std::vector<WFileInfoRow> rows = Rows(frame, {{"kept", "row"}});
            const std::vector<WFileInfoRow> expected =
                Family().describesAnyFrameNumber ? first : std::vector<WFileInfoRow>{{"kept", "row"}};
            ASSERT_EQ(rows.size(), expected.size());
            for (size_t i = 0; i < rows.size(); ++i) {
                EXPECT_EQ(rows[i].label, expected[i].label) << i;
                EXPECT_EQ(rows[i].value, expected[i].value) << i;
            }
        }
    }
}

TEST_P(ParserFamilyTest, ModelNames) {
    struct Case {
        const char* what;
        std::string stored;
        std::string expected;
    };
    const Case cases[] = {
        {"ASCII", "QSD4417RT", "QSD4417RT"},
        {"10 letters", "ABCDEFGHIJ", "ABCDEFGHIJ"},
        {"20 letters", "ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRST"},
        {"84 letters", std::string(84, 'M'), std::string(84, 'M')},
        {"90 letters", std::string(90, 'N'), std::string(90, 'N')},
        {"Windows-1252 decoded to UTF-8", "Scope\xB5\x80", "Scope\u00b5\u20ac"},
        {"Windows-1252 quotes", "\xB5Scope \x93X\x94", "\u00b5Scope \u201cX\u201d"},
        {"Windows-1252 at both ends", "\xB5Scope\x80", "\u00b5Scope\u20ac"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileSettings settings;
        settings.model = c.stored;
        ASSERT_EQ(OpenBytes(Family().write(settings)), WFileResult::Ok);
        // A name as long as the field fills it without a NUL and ends with it: the header fields after it
        // must not join the name. The writer cuts a longer name (all of them ASCII here) to the field.
        const std::string expected = c.stored.size() > Family().modelFieldSize
                                         ? c.stored.substr(0, Family().modelFieldSize)
                                         : c.expected;
        EXPECT_EQ(m_parser->Info().deviceModel, expected);
        if (Family().modelDecidesDsoType) {
            EXPECT_EQ(m_parser->Info().dsoType, expected == "QSD4417RT" ? 3 : 1);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Families, ParserFamilyTest,
                         ::testing::Values(&DatFamily(), &GeneralWaveFileFamily(), &SavFamily()), FamilyName);

class FamilyLoadTest : public ::testing::TestWithParam<const ParserFamily*> {};

// The message box LoadFile shows when the parser's Open fails with `result`: 116 for a wrong format, 10 for a
// data error, none for the other results (0).
// The message box the loader shows for a file that fails to open ("" for none: the file layer reports its
// own failures). A general wave file the program cannot show says what is wrong with it.
std::string LoadMessageFor(WFileResult result) {
    switch (result) {
    case WFileResult::WrongFormat:
        return "Incorrect file!";
    case WFileResult::DataError:
        return "Waveform data is error!";
    case WFileResult::UnsupportedVersion:
        return "Incorrect file!\nunsupported format version";
    case WFileResult::BadDataKind:
        return "Incorrect file!\nunknown data kind";
    case WFileResult::BadHeaderSize:
        return "Incorrect file!\nbad header size";
    case WFileResult::NoFrames:
        return "Incorrect file!\nthe file holds no frames";
    default:
        return "";
    }
}

// Loading through the loader: the extension picks the family's parser, and a file that fails to open gives
// the loader's message and leaves the previous file loaded.
TEST_P(FamilyLoadTest, LoadsByExtensionWithMessages) {
    const ParserFamily& family = *GetParam();
    SetUiLanguage(kLangEnglish);
    TempDir dir;
    RecordingUserMessages messages;
    LoadedWaveform loaded;
    const FileSettings& recording = family.recording;
    const std::string good = family.write(recording);
    const std::vector<int16_t> lastCodes =
        SettingsCodes(recording.frames - 1, recording.channels - 1, recording.codes);
    // The last channel of the last frame of the loaded document.
    auto lastChannel = [&loaded]() -> const WDChannel& {
        return loaded.document.frames.back().channels.back();
    };
    for (const std::string& name : family.loadNames) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(WriteBytes(dir.File(name), good));
        // Replay mode asks for borrowed codes; the DAT parser copies anyway.
        ASSERT_TRUE(LoadFile(loaded, dir.File(name), true, messages));
        EXPECT_TRUE(family.isItsParser(loaded.parser.get()));
        ASSERT_EQ(loaded.document.frames.size(), static_cast<size_t>(recording.frames));
        ASSERT_EQ(lastChannel().Setting().index, recording.channels - 1);
        EXPECT_EQ(lastChannel().Storage(), family.replayStorage);
        EXPECT_EQ(CodesOf(lastChannel()), lastCodes);
    }
    EXPECT_TRUE(messages.Empty());

    const std::string bad = dir.File("bad." + family.extension);
    for (const OpenCase& c : OpenCasesOf(family)) {
        if (c.expected == WFileResult::Ok) {
            continue;
        }
        SCOPED_TRACE(c.what);
        messages.Clear();
        ASSERT_TRUE(WriteBytes(bad, c.bytes));
        EXPECT_FALSE(LoadFile(loaded, bad, false, messages));
        const std::string message = LoadMessageFor(c.expected);
        if (message.empty()) {
            EXPECT_TRUE(messages.Empty());
        } else {
            ASSERT_EQ(messages.Boxes().size(), 1u);
            EXPECT_EQ(messages.Boxes()[0].text, message);
            EXPECT_EQ(messages.Boxes()[0].flags & 0xF0u, kMbIconExclamation);
        }
        // The previous file stays loaded, its codes (borrowed ones too) still readable.
        ASSERT_EQ(loaded.document.frames.size(), static_cast<size_t>(recording.frames));
        EXPECT_EQ(CodesOf(lastChannel()), lastCodes);
    }

    messages.Clear();
    EXPECT_FALSE(LoadFile(loaded, dir.File("missing." + family.extension), false, messages));
    EXPECT_EQ(messages.FileFailures().size(), 1u);
    EXPECT_TRUE(messages.Boxes().empty());
}

// Compares what the command-line tool printed with what the file was written to hold.
void ExpectInfo(const nlohmann::json& json, const ExpectedInfo& expected) {
    const nlohmann::json& file = json.at("file");
    EXPECT_EQ(file.at("fileType").get<std::string>(), expected.fileType);
    EXPECT_EQ(file.at("deviceModel").get<std::string>(), expected.deviceModel);
    EXPECT_EQ(file.at("dataKind").get<int>(), expected.dataKind);
    EXPECT_EQ(file.at("isOriginalData").get<bool>(), expected.isOriginalData);
    EXPECT_EQ(file.at("frameCount").get<size_t>(), expected.frameCount);
    EXPECT_EQ(file.at("hDivisions").get<int>(), expected.hDivisions);
    EXPECT_EQ(file.at("hPointsPerDiv").get<int>(), expected.hPointsPerDiv);
    const nlohmann::json& frames = json.at("frames");
    ASSERT_EQ(frames.size(), expected.frames.size());
    for (size_t f = 0; f < frames.size(); ++f) {
        SCOPED_TRACE("frame " + std::to_string(f));
        const ExpectedFrame& frame = expected.frames[f];
        EXPECT_EQ(frames[f].at("number").get<int32_t>(), frame.number);
        const nlohmann::json& rows = frames[f].at("rows");
        EXPECT_EQ(rows.size(), frame.rowCount);
        if (!frame.rowValues.empty()) {
            std::vector<std::string> values;
            for (const nlohmann::json& row : rows) {
                values.push_back(row.at("value").get<std::string>());
            }
            EXPECT_EQ(values, frame.rowValues);
        }
        const nlohmann::json& channels = frames[f].at("channels");
        ASSERT_EQ(channels.size(), frame.channels.size());
        for (size_t c = 0; c < channels.size(); ++c) {
            SCOPED_TRACE("channel " + std::to_string(c));
            const ExpectedChannel& channel = frame.channels[c];
            EXPECT_EQ(channels[c].at("name").get<std::string>(), channel.name);
            EXPECT_EQ(channels[c].at("voltsPerDiv").get<uint64_t>(), channel.voltsPerDiv);
            EXPECT_EQ(channels[c].at("timePerDiv").get<uint64_t>(), channel.timePerDiv);
            EXPECT_EQ(channels[c].at("zeroCode").get<uint16_t>(), channel.zeroCode);
            EXPECT_EQ(channels[c].at("probeExponent").get<int>(), channel.probeExponent);
            EXPECT_EQ(channels[c].at("codes").get<std::vector<int16_t>>(), channel.codes);
        }
        if (frame.image) {
            const ExpectedImage& image = *frame.image;
            EXPECT_EQ(frames[f].at("imageSize").get<uint32_t>(), image.imageSize);
            EXPECT_EQ(frames[f].at("imageLength").get<size_t>(), image.imageLength);
            EXPECT_EQ(frames[f].at("hasPalette").get<bool>(), image.hasPalette);
            EXPECT_EQ(frames[f].at("paletteLength").get<size_t>(), image.paletteLength);
            EXPECT_EQ(frames[f].at("paletteGroups").get<int>(), image.paletteGroups);
            EXPECT_EQ(frames[f].at("paletteFormat").get<int>(), image.paletteFormat);
        }
    }
}

TEST_P(FamilyLoadTest, InfoJsonRoundTrip) {
    ASSERT_TRUE(ToolsAreBuilt()) << "scopeline-cli and scopeline-wavegen are built with the tests: "
                                 << CliPath();
    TempDir dir;
    for (const CliCase& c : GetParam()->cliCases) {
        SCOPED_TRACE(c.fileName);
        const std::string path = dir.File(c.fileName);
        if (c.bytes) {
            ASSERT_TRUE(WriteBytes(path, *c.bytes));
        } else {
            const RunResult sample = RunCommand(Quote(WavegenPath()) + " --sample " + Quote(path));
            ASSERT_EQ(sample.status, 0) << sample.err;
        }
        std::string error;
        const std::optional<nlohmann::json> json = CliInfo(path, c.flags, error);
        ASSERT_TRUE(json.has_value()) << error;
        ExpectInfo(*json, c.expected);
    }
}

// SAV/REC loading and their command-line output are tested in tests/loader and tests/tools.
INSTANTIATE_TEST_SUITE_P(Families, FamilyLoadTest, ::testing::Values(&DatFamily(), &GeneralWaveFileFamily()),
                         FamilyName);

} // namespace

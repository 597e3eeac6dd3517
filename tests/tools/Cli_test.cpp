/*
 * Runs the info command-line tool and the wave generator end to end, and checks what they print.
 * Each test builds a capture file from a wavegen description into the fixture's TempDir, runs a
 * binary through a shell with RunCommand, and then either parses standard output as JSON or
 * searches the text. Keys compares a JSON object's whole key set, so an added or dropped field
 * fails as surely as a wrong value. Value finds a row by its label. FullDescription supplies one
 * description, with every field set, that several tests reuse.
 */
#include "support/TempDir.h"
#include "support/ToolRunner.h"
#include "wavegen/GwfWriter.h"
#include "wavegen/SavWriter.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <set>
#include <string>

namespace {

// Scans the rows in order and returns the value of the first one whose label matches. at() throws
// if a row lacks "label" or "value". The "<missing>" result lets a test assert that a row is
// absent, as frame 1 does for trigger mode.
std::string Value(const nlohmann::json& rows, const std::string& label) {
    for (const nlohmann::json& row : rows) {
        if (row.at("label") == label) {
            return row.at("value").get<std::string>();
        }
    }
    return "<missing>";
}

// Gathers the object's keys into an ordered set, so comparisons ignore the order in which the tool
// emitted them.
std::set<std::string> Keys(const nlohmann::json& object) {
    std::set<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it) {
        keys.insert(it.key());
    }
    return keys;
}

// Every field away from its default: two frames (a video and a pulse-width trigger), two and one channels.
wavegen::SavDescription FullDescription() {
    wavegen::SavDescription d;
    d.model = "7100Z-LAB";
    d.hPointsPerDiv = 40;
    d.vPointsPerDiv = 32;
    d.hDivisions = 12;
    d.vDivisions = 10;
    // Zero here is expected back as isOriginalData false.
    d.originalData = 0;

    wavegen::SavFrame video;
    video.acquireType = 3;
    video.triggerMode = 2;
    video.triggerSource = 5;
    video.triggerType = 1;
    video.triggerCoupling = 2;
    video.videoStandard = 1;
    video.videoSync = 2;
    // The expected rows read this as -20mV, and 1500000 reads as 1.5V further down.
    video.triggerVoltage = -20000;
    wavegen::SavChannel a;
    a.index = 2;
    a.coupling = 2;
    a.bandLimit = 1;
    a.probe = 2;
    a.polarity = 1;
    a.zeroCode = 1234;
    // Expected back as "10V" for volts per division and "5μs" for time per division; channel b's
    // 20000 reads as "20mV".
    a.voltsPerDiv = 10000000;
    a.timePerDiv = 5000000;
    a.samplePeriod = 2500;
    a.position = -4321;
    // The 255 is the end marker for copy storage. Info returns only {300, -7, 1200}, while replay
    // of a doubled .REC keeps all five codes.
    a.codes = {300, -7, 1200, 255, 9};
    wavegen::SavChannel b;
    b.index = 3;
    b.coupling = 1;
    b.probe = 0;
    b.zeroCode = 77;
    b.voltsPerDiv = 20000;
    b.timePerDiv = 5000000;
    b.samplePeriod = 2500;
    b.position = 99;
    b.codes = {1, 2, 3, 4, 5, 6};
    video.channels = {a, b};

    wavegen::SavFrame pulse;
    pulse.acquireType = 2;
    // With 0xFF the expected output has no "Trigger mode" row for this frame.
    pulse.triggerMode = 0xFF;
    pulse.triggerSource = 4;
    pulse.triggerType = 2;
    pulse.triggerCoupling = 0;
    pulse.pulsePolarity = 1;
    pulse.pulseCondition = 2;
    pulse.triggerVoltage = 1500000;
    // Copies a whole, so c keeps a's coupling, band limit, zero code, scales and position; only
    // the fields set below differ. Probe 3 is expected as "1000X".
    wavegen::SavChannel c = a;
    c.index = 0;
    c.probe = 3;
    c.polarity = 0;
    c.codes = {-100, 100};
    pulse.channels = {c};
    d.frames = {video, pulse};
    return d;
}

// Checks one channel object against the channel it was written from. The caller passes the
// expected codes and scale ratio separately because the tool may trim codes at an end marker, so
// count is codes.size() and not c.codes.size(). voltsPerCode is voltsPerDiv / vPoints; for channel
// a that is 10000000 / 32 = 312500. The name is the 1-based "CH" plus index + 1, and inverted is
// true only for polarity 1.
void ExpectChannel(const nlohmann::json& json, const wavegen::SavChannel& c, uint16_t hPoints,
                   uint16_t vPoints, float scaleRatio, const std::vector<int16_t>& codes) {
    // Prints the whole channel JSON with any failure below, so a mismatch can be read in context.
    SCOPED_TRACE(json.dump());
    const std::set<std::string> keys{"name",         "index",         "count",         "samplePeriod",
                                     "voltsPerCode", "timePerDiv",    "hPointsPerDiv", "vPointsPerDiv",
                                     "zeroCode",     "position",      "voltsPerDiv",   "scaleRatio",
                                     "inverted",     "probeExponent", "codes"};
    EXPECT_EQ(Keys(json), keys);
    EXPECT_EQ(json.at("name"), "CH" + std::to_string(c.index + 1));
    EXPECT_EQ(json.at("index"), c.index);
    EXPECT_EQ(json.at("count"), codes.size());
    EXPECT_DOUBLE_EQ(json.at("samplePeriod").get<double>(), static_cast<double>(c.samplePeriod));
    EXPECT_DOUBLE_EQ(json.at("voltsPerCode").get<double>(), static_cast<double>(c.voltsPerDiv) / vPoints);
    EXPECT_EQ(json.at("timePerDiv"), c.timePerDiv);
    EXPECT_EQ(json.at("hPointsPerDiv"), hPoints);
    EXPECT_EQ(json.at("vPointsPerDiv"), vPoints);
    EXPECT_EQ(json.at("zeroCode"), c.zeroCode);
    EXPECT_EQ(json.at("position"), c.position);
    EXPECT_EQ(json.at("voltsPerDiv"), c.voltsPerDiv);
    EXPECT_FLOAT_EQ(json.at("scaleRatio").get<float>(), scaleRatio);
    EXPECT_EQ(json.at("inverted"), c.polarity == 1);
    EXPECT_EQ(json.at("probeExponent"), c.probe);
    EXPECT_EQ(json.at("codes").get<std::vector<int16_t>>(), codes);
}

TEST(ToolRunnerTest, QuoteKeepsEveryCharacterForTheShell) {
    // Each string goes through printf '%s' and must come back byte for byte. The cases cover a
    // space, an embedded single quote, a pair of quotes, and $, backticks, a backslash and double
    // quotes, all of which the shell would otherwise interpret.
    for (const std::string text : {"plain", "with space", "it's", "''", "$HOME `x` \\ \"q\""}) {
        const RunResult run = RunCommand("printf '%s' " + Quote(text));
        ASSERT_EQ(run.status, 0) << text;
        EXPECT_EQ(run.out, text);
    }
}

class CliTest : public ::testing::Test {
protected:
    // Uses EXPECT, not ASSERT, so a failed write marks the test failed but still returns the path.
    // The later run then reports the resulting load error.
    std::string WriteFile(const std::string& name, const wavegen::SavDescription& d) {
        const std::string path = m_dir.File(name);
        EXPECT_TRUE(WriteBytes(path, wavegen::SavBytes(d)));
        return path;
    }
    RunResult Info(const std::string& path, const std::string& flags) {
        // The flags are appended unquoted so that one string can carry several options. An empty
        // string gives the plain text output.
        return RunCommand(Quote(CliPath()) + " info " + Quote(path) + " " + flags);
    }

    // One temporary directory per test; every file a test writes or expects lives under it.
    TempDir m_dir;
};

TEST_F(CliTest, EveryWrittenFieldComesBackThroughInfoJson) {
    const wavegen::SavDescription d = FullDescription();
    const std::string path = WriteFile("full.sav", d);
    const RunResult run = Info(path, "--json --codes");
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json json = nlohmann::json::parse(run.out);
    EXPECT_EQ(Keys(json), (std::set<std::string>{"file", "frames"}));

    const nlohmann::json& file = json.at("file");
    EXPECT_EQ(Keys(file), (std::set<std::string>{
                              "path", "pathEscaped", "fileType", "fileName", "fileNameEscaped", "deviceModel",
                              "deviceModelEscaped", "dsoType", "frameCount", "isOriginalData", "dataKind",
                              "hDivisions", "vDivisions", "hPointsPerDiv", "vPointsPerDiv"}));
    EXPECT_EQ(file.at("path"), path);
    // The path has no unusual bytes, so its escaped form must equal the raw path.
    EXPECT_EQ(file.at("pathEscaped"), path) << "a plain path prints as it is";
    EXPECT_EQ(file.at("fileType"), "sav");
    EXPECT_EQ(file.at("fileName"), "full.sav");
    EXPECT_EQ(file.at("fileNameEscaped"), "full.sav");
    // Written as "7100Z-LAB", the model reads back with "QSD" ahead of it.
    EXPECT_EQ(file.at("deviceModel"), "QSD7100Z-LAB");
    EXPECT_EQ(file.at("deviceModelEscaped"), "QSD7100Z-LAB");
    EXPECT_EQ(file.at("dsoType"), 1);
    EXPECT_EQ(file.at("frameCount"), 2);
    EXPECT_EQ(file.at("isOriginalData"), false);
    // FullDescription leaves doubledCodes unset. The replay test sets it to 1 and then expects
    // dataKind 1.
    EXPECT_EQ(file.at("dataKind"), 0);
    EXPECT_EQ(file.at("hDivisions"), 12);
    EXPECT_EQ(file.at("vDivisions"), 10);
    EXPECT_EQ(file.at("hPointsPerDiv"), 40);
    EXPECT_EQ(file.at("vPointsPerDiv"), 32);

    const nlohmann::json& frames = json.at("frames");
    ASSERT_EQ(frames.size(), 2u);
    for (const nlohmann::json& frame : frames) {
        EXPECT_EQ(Keys(frame), (std::set<std::string>{"number", "rows", "channels"}));
    }

    // Frame 0: video trigger, two channels. At the input CH3 is 10 V/div / 100 = 100 mV/div and CH4 20
    // mV/div.
    const nlohmann::json& f0 = frames[0];
    EXPECT_EQ(f0.at("number"), 0);
    ASSERT_EQ(f0.at("channels").size(), 2u);
    // Copy storage ends CH3 at the 255 end marker.
    ExpectChannel(f0.at("channels")[0], d.frames[0].channels[0], 40, 32, 1.0f, {300, -7, 1200});
    // CH4's ratio of 5 is CH3's 100 mV/div at the input divided by CH4's 20 mV/div. CH3 keeps 1.
    ExpectChannel(f0.at("channels")[1], d.frames[0].channels[1], 40, 32, 5.0f, {1, 2, 3, 4, 5, 6});
    const nlohmann::json& rows0 = f0.at("rows");
    const std::pair<const char*, const char*> expected0[] = {
        {"Acquire type", "High resolution"},
        {"Trigger type", "Video"},
        {"Trigger mode", "Single"},
        {"Trigger coupling", "H Restrain"},
        {"Trigger source", "EXT"},
        {"Video Trigger standard", "NTSC"},
        {"Video Trigger sync mode", "All"},
        {"Trigger voltage", "-20mV"},
        {"CH count", "2"},
        {"CH3_CH coupling", "GND"},
        {"CH3_Probe polar", "Invert"},
        {"CH3_Band limit", "20MHz"},
        {"CH3_Probe", "100X"},
        {"CH3_Vol/div", "10V"},
        {"CH3_Time/div", "5\u03bcs"},
        {"CH3_Data count", "5"},
        {"CH4_CH coupling", "AC"},
        {"CH4_Probe polar", "Normal"},
        {"CH4_Band limit", "Full"},
        {"CH4_Probe", "1X"},
        {"CH4_Vol/div", "20mV"},
        {"CH4_Data count", "6"},
    };
    for (const auto& [label, value] : expected0) {
        EXPECT_EQ(Value(rows0, label), value) << label;
    }
    // The exact count makes an extra or lost row fail, not only a wrong value among the 22 listed.
    EXPECT_EQ(rows0.size(), 23u);

    // Frame 1: pulse-width trigger, trigger mode not recorded, one channel (its ratio stays 1).
    const nlohmann::json& f1 = frames[1];
    EXPECT_EQ(f1.at("number"), 1);
    ASSERT_EQ(f1.at("channels").size(), 1u);
    // Copy storage leaves both codes because neither is the 255 marker.
    ExpectChannel(f1.at("channels")[0], d.frames[1].channels[0], 40, 32, 1.0f, {-100, 100});
    const nlohmann::json& rows1 = f1.at("rows");
    // The 0xFF trigger mode written for this frame yields no row at all.
    EXPECT_EQ(Value(rows1, "Trigger mode"), "<missing>");
    EXPECT_EQ(Value(rows1, "Acquire type"), "Average");
    EXPECT_EQ(Value(rows1, "Trigger coupling"), "AC");
    EXPECT_EQ(Value(rows1, "Trigger source"), "Alter");
    EXPECT_EQ(Value(rows1, "PW Trigger polar"), "Negative");
    EXPECT_EQ(Value(rows1, "PW Trigger condition"), ">");
    EXPECT_EQ(Value(rows1, "Trigger voltage"), "1.5V");
    EXPECT_EQ(Value(rows1, "CH1_Probe"), "1000X");
    EXPECT_EQ(Value(rows1, "CH1_Probe polar"), "Normal");
}

TEST_F(CliTest, ReplayKeepsEveryCodeAndUpperCaseRecHalvesThem) {
    wavegen::SavDescription d = FullDescription();
    // Set so the upper-case .REC replay below halves the codes.
    d.doubledCodes = 1;
    const RunResult replay = Info(WriteFile("r.REC", d), "--json --codes --replay");
    ASSERT_EQ(replay.status, 0) << replay.err;
    const nlohmann::json json = nlohmann::json::parse(replay.out);
    EXPECT_EQ(json["file"]["dataKind"], 1);
    // Every code is halved with truncation toward zero (300→150, -7→-3, 255→127, 9→4). All five
    // are kept because replay does not stop at 255.
    EXPECT_EQ(json["frames"][0]["channels"][0]["codes"].get<std::vector<int16_t>>(),
              (std::vector<int16_t>{150, -3, 600, 127, 4}));
    EXPECT_EQ(Value(json["frames"][0]["rows"], "CH3_Data count"), "2");

    // The same bytes under a lower-case .rec come back unhalved, so only the upper-case extension
    // triggers halving.
    const RunResult lower = Info(WriteFile("r.rec", d), "--json --codes --replay");
    ASSERT_EQ(lower.status, 0) << lower.err;
    EXPECT_EQ(
        nlohmann::json::parse(lower.out)["frames"][0]["channels"][0]["codes"].get<std::vector<int16_t>>(),
        (std::vector<int16_t>{300, -7, 1200, 255, 9}));

    const RunResult withoutCodes = Info(WriteFile("r.sav", d), "--json");
    ASSERT_EQ(withoutCodes.status, 0) << withoutCodes.err;
    // Without --codes the channel object has no "codes" key at all, not an empty list.
    EXPECT_FALSE(nlohmann::json::parse(withoutCodes.out)["frames"][0]["channels"][0].contains("codes"));
}

// The layout nlohmann gives the whole document, with the line end the tool adds: what info --json printed
// when it built the document before printing it.
std::string WholeDocumentDump(const std::string& printed) {
    // Reparses the printed text into ordered_json, which keeps key order, and dumps it with
    // two-space indent and non-ASCII left as is. Comparing this with the raw output proves that
    // the streamed text matches byte for byte what a single dump of the whole document gives.
    return nlohmann::ordered_json::parse(printed).dump(2, ' ', false) + "\n";
}

TEST_F(CliTest, InfoJsonOfManyFramesAndChannelsIsWrittenAsTheWholeDocumentWas) {
    // 150 frames of 40 channels of 0 to 4 codes each, every channel at its own scale, in a file whose name
    // is not UTF-8 (its bytes come out replaced). The tool writes the document as it goes; the text must be
    // what a dump of the whole document gives, and hold every frame and code.
    constexpr int kFrames = 150;
    constexpr int kChannels = 40;
    wavegen::SavDescription d;
    for (int k = 0; k < kFrames; ++k) {
        wavegen::SavFrame frame;
        // Frame k's trigger voltage is expected as "(k+1)mV"; for k = 0 it is 1000, read as "1mV".
        frame.triggerVoltage = 1000 * (k + 1);
        for (int c = 0; c < kChannels; ++c) {
            wavegen::SavChannel channel;
            channel.index = static_cast<uint8_t>(c);
            channel.probe = static_cast<uint8_t>(c % 3);
            // A distinct scale per channel, so a channel printed under another's header would fail
            // the voltsPerDiv check.
            channel.voltsPerDiv = 1000000 + 10000 * static_cast<uint64_t>(c);
            // Each channel gets (k + c) % 5 codes, from 0 to 4; for example, k = 3 and c = 4 give
            // 2. This includes empty channels.
            for (int i = 0; i < (k + c) % 5; ++i) {
                // Every code is at least 3000, so none can equal the 255 end marker and the tool
                // trims nothing.
                channel.codes.push_back(static_cast<int16_t>(3000 + 7 * k + c + i)); // no end marker
            }
            frame.channels.push_back(std::move(channel));
        }
        d.frames.push_back(std::move(frame));
    }
    // The lone byte \xe9 is not valid UTF-8. The path check below expects it replaced by U+FFFD,
    // encoded as \xef\xbf\xbd.
    const std::string path = WriteFile("many\xe9.sav", d);
    // .sav with --replay must not halve, so all three runs expect the written codes unchanged.
    for (const char* flags : {"--json --codes", "--json --codes --replay", "--json"}) {
        SCOPED_TRACE(flags);
        const RunResult run = Info(path, flags);
        ASSERT_EQ(run.status, 0) << run.err;
        ASSERT_EQ(run.out, WholeDocumentDump(run.out));
        const nlohmann::json json = nlohmann::json::parse(run.out);
        EXPECT_EQ(json["file"]["path"], m_dir.File("many\xef\xbf\xbd.sav"));
        const nlohmann::json& frames = json.at("frames");
        ASSERT_EQ(frames.size(), size_t{kFrames});
        for (int k = 0; k < kFrames; ++k) {
            const nlohmann::json& frame = frames[k];
            EXPECT_EQ(frame["number"], k);
            // Eight frame rows plus seven per channel: 8 + 7 × 40 = 288.
            EXPECT_EQ(frame["rows"].size(), 8u + 7u * kChannels);
            EXPECT_EQ(Value(frame["rows"], "Trigger voltage"), std::to_string(k + 1) + "mV");
            ASSERT_EQ(frame["channels"].size(), size_t{kChannels});
            for (int c = 0; c < kChannels; ++c) {
                const nlohmann::json& channel = frame["channels"][c];
                const std::vector<int16_t>& codes = d.frames[k].channels[c].codes;
                EXPECT_EQ(channel["name"], "CH" + std::to_string(c + 1));
                EXPECT_EQ(channel["count"], codes.size());
                EXPECT_EQ(channel["voltsPerDiv"], d.frames[k].channels[c].voltsPerDiv);
                // Only the two runs given --codes have "codes" to compare.
                if (std::string(flags) != "--json") {
                    EXPECT_EQ(channel["codes"].get<std::vector<int16_t>>(), codes) << k << " " << c;
                }
            }
        }
    }

    // Documents without frames and with screen-image frames keep the whole document's layout too.
    wavegen::GwfDescription original; // original data: accepted, and never decoded into frames
    // dataKind 0 makes this a GWF file of original data. It loads successfully but yields an empty
    // frames list, as checked below.
    original.dataKind = 0;
    original.frames.resize(1);
    original.frames[0].channels.resize(1);
    original.frames[0].channels[0].codes = {100, 120};
    const std::string originalPath = m_dir.File("original.wf");
    ASSERT_TRUE(WriteBytes(originalPath, wavegen::GwfBytes(original)));
    const std::string imagePath = m_dir.File("image.wfr");
    // The generator's sample written under .wfr gives a screen-image file; its JSON is expected to
    // carry "paletteFormat".
    ASSERT_EQ(RunCommand(Quote(WavegenPath()) + " --sample " + Quote(imagePath)).status, 0);
    for (const std::string& other : {originalPath, imagePath}) {
        SCOPED_TRACE(other);
        const RunResult run = Info(other, "--json --codes");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, WholeDocumentDump(run.out));
    }
    EXPECT_NE(Info(originalPath, "--json").out.find("\"frames\": []"), std::string::npos);
    EXPECT_NE(Info(imagePath, "--json").out.find("\"paletteFormat\""), std::string::npos);
}

TEST_F(CliTest, TextOutputAndChineseTexts) {
    const std::string path = WriteFile("t.sav", FullDescription());
    const RunResult text = Info(path, "");
    ASSERT_EQ(text.status, 0) << text.err;
    // "3 codes" for CH3 reflects the trim at the 255 marker. "zeroCode", "position" and
    // "probeExponent" show that the text output carries the raw channel fields too.
    for (const char* expected : {"File type: sav", "Data source(Device type): QSD7100Z-LAB", "Frame: 2",
                                 "Data type: Screen data", "CH3 (index 2): 3 codes", "Trigger type: Video",
                                 "CH4_Vol/div: 20mV", "zeroCode 1234", "position -4321", "probeExponent 2"}) {
        EXPECT_NE(text.out.find(expected), std::string::npos) << expected << "\n" << text.out;
    }

    // With --lang zh-Hans both labels and values are translated, so rows are looked up by their
    // Chinese labels.
    const RunResult chinese = Info(path, "--json --lang zh-Hans");
    ASSERT_EQ(chinese.status, 0) << chinese.err;
    const nlohmann::json rows = nlohmann::json::parse(chinese.out)["frames"][0]["rows"];
    EXPECT_EQ(Value(rows, "触发类型"), "视频");
    EXPECT_EQ(Value(rows, "CH3_探头极性"), "反相");
}

TEST_F(CliTest, FilesThatFailToLoadReportOnStandardError) {
    // Each failure names the file and says why, once, and nothing goes to standard output.
    wavegen::SavDescription wrong = FullDescription();
    // A zero magic is expected to fail as "not a file of this format".
    wrong.magic = 0;
    wavegen::SavDescription empty = FullDescription();
    // A file with no frames is expected to report "damaged or truncated data", not to load as an
    // empty capture.
    empty.frames.clear();
    wavegen::GwfDescription version2;
    version2.version = 2;
    version2.frames.resize(1);
    version2.frames[0].channels.resize(1);
    version2.frames[0].channels[0].codes = {100, 120, 140};
    const std::string version2Path = m_dir.File("version2.wf");
    ASSERT_TRUE(WriteBytes(version2Path, wavegen::GwfBytes(version2)));
    const struct {
        const char* what;
        std::string path;
        const char* reason;
    } cases[] = {
        {"wrong magic", WriteFile("wrong.sav", wrong), "not a file of this format"},
        {"no frames", WriteFile("empty.sav", empty), "damaged or truncated data"},
        {"unsupported version", version2Path, "unsupported format version"},
        {"missing file", m_dir.File("missing.sav"), "No such file or directory"},
        {"unknown extension", WriteFile("wave.txt", FullDescription()), "unsupported file extension"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult run = Info(c.path, "--json");
        EXPECT_NE(run.status, 0);
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_NE(run.err.find(c.path), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        // If the first and last occurrences are at the same position, the reason appears exactly
        // once.
        EXPECT_EQ(run.err.find(c.reason), run.err.rfind(c.reason)) << "said once: " << run.err;
    }
}

// The wave generator's exit status follows the command-line tool's: 0 for --help and --version, 2 for a
// command line that cannot be used, 1 for a file that was not written.
TEST_F(CliTest, WavegenExitStatus) {
    const std::string description = m_dir.File("d.json");
    // The smallest description used: one frame, one channel, three codes.
    std::ofstream(description) << R"({"frames": [{"channels": [{"codes": [1, 2, 3]}]}]})";
    const struct {
        std::string arguments;
        int status;
    } cases[] = {
        {"--version", 0},
        {"--help", 0},
        {"--no-such-option " + Quote(description) + " " + Quote(m_dir.File("a.sav")), 2},
        {"", 2},
        {Quote(description), 2},
        {Quote(description) + " " + Quote(m_dir.File("a.txt")), 2},
        {Quote(m_dir.File("missing.json")) + " " + Quote(m_dir.File("a.sav")), 1},
        {Quote(description) + " " + Quote(m_dir.File("a.sav")), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const RunResult run = RunCommand(Quote(WavegenPath()) + " " + c.arguments);
        EXPECT_EQ(run.status, c.status) << run.err;
    }
    const RunResult version = RunCommand(Quote(WavegenPath()) + " --version");
    // rfind with position 0 can only match at the start, so this checks that the version text
    // begins with the program name.
    EXPECT_EQ(version.out.rfind("scopeline-wavegen ", 0), 0u) << version.out;
}

TEST_F(CliTest, WavegenWritesDescriptionsAndTheSample) {
    const std::string description = m_dir.File("d.json");
    {
        std::ofstream json(description);
        // "repeat" 3 is expected to give three frames. The first channel is a generated square
        // wave; the second has fixed codes at index 1.
        json << R"({"model": "KQM5100RX", "frames": [{"repeat": 3, "phaseStep": 0.5, "triggerType": 3,
                    "channels": [{"voltsPerDiv": 200000, "signal": {"shape": "square", "count": 100,
                    "periods": 2, "amplitude": 20, "offset": 100}},
                    {"index": 1, "codes": [5, 6, 7]}]}]})";
    }
    const std::string output = m_dir.File("d.rec");
    const RunResult written =
        RunCommand(Quote(WavegenPath()) + " " + Quote(description) + " " + Quote(output));
    ASSERT_EQ(written.status, 0) << written.err;
    const RunResult info = Info(output, "--json --codes");
    ASSERT_EQ(info.status, 0) << info.err;
    const nlohmann::json json = nlohmann::json::parse(info.out);
    EXPECT_EQ(json["file"]["deviceModel"], "KQM5100RX");
    EXPECT_EQ(json["file"]["frameCount"], 3);
    ASSERT_EQ(json["frames"].size(), 3u);
    const std::vector<int16_t> square = json["frames"][0]["channels"][0]["codes"].get<std::vector<int16_t>>();
    ASSERT_EQ(square.size(), 100u);
    // The expectations place index 0 at offset + amplitude (120) and index 30 at offset −
    // amplitude (80). With 100 samples over 2 periods a period is 50 samples, so index 30 lies
    // past the midpoint of the first period.
    EXPECT_EQ(square[0], 120);
    EXPECT_EQ(square[30], 80);
    // The fixed codes come back unchanged in the last repeated frame.
    EXPECT_EQ(json["frames"][2]["channels"][1]["codes"].get<std::vector<int16_t>>(),
              (std::vector<int16_t>{5, 6, 7}));
    // The channel's scale carries over into a repeated frame, not only the first one.
    EXPECT_EQ(json["frames"][1]["channels"][0]["voltsPerDiv"], 200000);

    const std::string bad = m_dir.File("bad.json");
    std::ofstream(bad) << R"({"model": "NAME-LONGER-THAN-TEN"})";
    const RunResult rejected = RunCommand(Quote(WavegenPath()) + " " + Quote(bad) + " " + Quote(output));
    // A failed write must exit non-zero and name the offending field in its error.
    EXPECT_NE(rejected.status, 0);
    EXPECT_NE(rejected.err.find("model"), std::string::npos) << rejected.err;

    const std::string sample = m_dir.File("sample.sav");
    ASSERT_EQ(RunCommand(Quote(WavegenPath()) + " --sample " + Quote(sample)).status, 0);
    const RunResult sampleInfo = Info(sample, "--json");
    ASSERT_EQ(sampleInfo.status, 0) << sampleInfo.err;
    const nlohmann::json sampleJson = nlohmann::json::parse(sampleInfo.out);
    ASSERT_EQ(sampleJson["frames"].size(), 2u);
    EXPECT_EQ(sampleJson["frames"][0]["channels"].size(), 4u);
    // The generator's built-in sample has two frames, four channels in the first, and 2800 codes
    // in the second frame's fourth channel.
    EXPECT_EQ(sampleJson["frames"][1]["channels"][3]["count"], 2800);
}

} // namespace

// The render, measure and spectrum commands of scopeline-cli, run as programs on files from the wave
// generator. Expected values come from the signals written (analytic sines on a known scale) and from the
// view's documented layout, never from an earlier run of the tool.

#include "support/TempDir.h"
#include "support/ToolRunner.h"
#include "wavegen/SavWriter.h"
#include "wavegen/Signals.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <png.h>

#include <cmath>
#include <cstdint>
#include <dirent.h>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// The fixture's scale: 1 V/div over 25 codes per division is 40 mV per code, zero at code 128; 20 µs per
// sample is 50 kHz. 1024 codes hold 32 whole periods, so the sine sits exactly on point 32 of the
// 1024-point spectrum, whose points lie 50 kHz / 1024 apart.
constexpr uint32_t kCount = 1024;
constexpr double kPeriods = 32.0;
constexpr double kAmplitudeCodes = 75.0;
constexpr uint16_t kZeroCode = 128;
constexpr double kVoltsPerCode = 0.04;
constexpr double kSamplePeriodS = 20e-6;
constexpr double kSineHz = kPeriods / (kCount * kSamplePeriodS); // 1562.5 Hz
constexpr double kPointHz = 1.0 / (kCount * kSamplePeriodS);     // 48.828125 Hz
constexpr double kPi = 3.14159265358979323846;

// Pixels of the picture.
constexpr uint32_t kGrey = 0x646464;  // graticule
constexpr uint32_t kBlack = 0x000000; // margins
constexpr uint32_t kRed = 0xFF0000;   // cursor lines
constexpr uint32_t kCyan = 0x00FFFF;  // the CH1 trace

wavegen::SavChannel Channel(uint8_t index, const wavegen::SignalSpec& spec) {
    wavegen::SavChannel channel;
    channel.index = index;
    channel.zeroCode = kZeroCode;
    channel.voltsPerDiv = 1000000;
    channel.samplePeriod = 20000000;
    channel.codes = wavegen::Generate(spec);
    return channel;
}

wavegen::SignalSpec Sine(double amplitude, double phase = 0.0) {
    wavegen::SignalSpec spec;
    spec.count = kCount;
    spec.periods = kPeriods;
    spec.amplitude = amplitude;
    spec.offset = kZeroCode;
    spec.phase = phase;
    return spec;
}

wavegen::SavDescription Recording(const std::vector<std::vector<wavegen::SavChannel>>& frames) {
    wavegen::SavDescription d;
    for (const auto& channels : frames) {
        wavegen::SavFrame frame;
        frame.channels = channels;
        d.frames.push_back(frame);
    }
    return d;
}

// A PNG file read back with libpng: its size and its pixels as 0xRRGGBB.
struct Picture {
    bool ok = false;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgb;

    uint32_t At(int32_t x, int32_t y) const {
        const size_t o = (size_t(y) * size_t(width) + size_t(x)) * 3;
        return uint32_t(rgb[o]) << 16 | uint32_t(rgb[o + 1]) << 8 | rgb[o + 2];
    }
    int32_t CountInColumn(int32_t x, int32_t top, int32_t bottom, uint32_t colour) const {
        int32_t n = 0;
        for (int32_t y = top; y < bottom; ++y) {
            n += At(x, y) == colour ? 1 : 0;
        }
        return n;
    }
    // The rows of column x inside [top, bottom) that hold the colour.
    std::vector<int32_t> RowsInColumn(int32_t x, int32_t top, int32_t bottom, uint32_t colour) const {
        std::vector<int32_t> rows;
        for (int32_t y = top; y < bottom; ++y) {
            if (At(x, y) == colour) {
                rows.push_back(y);
            }
        }
        return rows;
    }
};

Picture ReadPicture(const std::string& path) {
    Picture picture;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        return picture;
    }
    image.format = PNG_FORMAT_RGB;
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return picture;
    }
    picture.ok = true;
    picture.width = int32_t(image.width);
    picture.height = int32_t(image.height);
    return picture;
}

std::set<std::string> Keys(const nlohmann::json& object) {
    std::set<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it) {
        keys.insert(it.key());
    }
    return keys;
}

const nlohmann::json& Measurement(const nlohmann::json& channel, const std::string& name) {
    for (const nlohmann::json& m : channel.at("measurements")) {
        if (m.at("name") == name) {
            return m;
        }
    }
    static const nlohmann::json missing;
    ADD_FAILURE() << "no measurement " << name;
    return missing;
}

std::vector<nlohmann::json> JsonLines(const std::string& text) {
    std::vector<nlohmann::json> documents;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        documents.push_back(nlohmann::json::parse(line));
    }
    return documents;
}

class CliWorkspaceTest : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const wavegen::SavDescription& d) {
        const std::string path = m_dir.File(name);
        EXPECT_TRUE(WriteBytes(path, wavegen::SavBytes(d)));
        return path;
    }
    RunResult Cli(const std::string& arguments) { return RunCli(arguments); }

    // One sine of the fixture's amplitude.
    std::string SineFile() { return Write("sine.sav", Recording({{Channel(0, Sine(kAmplitudeCodes))}})); }
    // Frame 1: CH1 the sine and CH2 the same sine a quarter period later; frame 2: CH1 at 2/3 of the
    // amplitude.
    std::string TwoChannelFile() {
        return Write("two.sav", Recording({{Channel(0, Sine(kAmplitudeCodes)),
                                            Channel(1, Sine(kAmplitudeCodes, -kPi / 2))},
                                           {Channel(0, Sine(50.0))}}));
    }

    TempDir m_dir;
};

// ---------------------------------------------------------------------------------------------------------
// render

TEST_F(CliWorkspaceTest, RenderDrawsTheGraticuleOfTheRequestedSize) {
    // Two channels, so no cursor line covers the graticule, each one slow period, so the traces hide few
    // graticule pixels. The plot lies 60, 20, 40 and 80 pixels inside the window's edges, split into 14
    // columns: division lines at left + floor(k * width / 14).
    wavegen::SignalSpec slow = Sine(kAmplitudeCodes);
    slow.periods = 1.0;
    const std::string path = Write("slow.sav", Recording({{Channel(0, slow), Channel(1, slow)}}));
    const struct {
        const char* size; // empty: the default
        int32_t width;
        int32_t height;
    } cases[] = {{"", 860, 500}, {"940x500", 940, 500}, {"400x300", 400, 300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const std::string out = m_dir.File("grid.png");
        const RunResult run = Cli("render " + Quote(path) + " -o " + Quote(out) +
                                  (*c.size ? std::string(" --size ") + c.size : ""));
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(run.err.empty()) << run.err;
        const Picture picture = ReadPicture(out);
        ASSERT_TRUE(picture.ok);
        EXPECT_EQ(picture.width, c.width);
        EXPECT_EQ(picture.height, c.height);
        const int32_t left = 60;
        const int32_t top = 20;
        const int32_t plotWidth = c.width - 100;
        const int32_t bottom = c.height - 80;
        for (int32_t k = 0; k <= 14; ++k) {
            // A division line carries a dot at every fifth of a division (41 from top to bottom); the frame
            // and the centre line are drawn whole. Traces may hide a few.
            const int32_t x = left + k * plotWidth / 14;
            EXPECT_GE(picture.CountInColumn(x, top, bottom + 1, kGrey), 35)
                << "division line " << k << " at " << x;
        }
        // Halfway between two division lines only the horizontal lines cross: frame, centre line and the
        // dots of the seven inner row lines, with the centre cross's ticks.
        const int32_t between = left + plotWidth / 28;
        EXPECT_LE(picture.CountInColumn(between, top, bottom + 1, kGrey), 12);
        EXPECT_EQ(picture.At(c.width - 20, c.height / 2), kBlack) << "right margin";
    }
}

TEST_F(CliWorkspaceTest, RenderDragsTheCursorsToTheColumnsGiven) {
    // Measure mode shows the cursors while one channel is shown: first at the plot's centre column and 50
    // pixels right of it. One sample per pixel or more, so a cursor stays at the column it is dragged to.
    const std::string path = SineFile();
    const struct {
        const char* options;
        std::vector<int32_t> red;
        std::vector<int32_t> notRed;
    } cases[] = {
        {"", {440, 490}, {200, 300}},
        {"--cursors 200,300", {200, 300}, {440, 490}},
        {"--cursors 520,600", {520, 600}, {440, 490}}, // past cursor 2: cursor 2 has to move first
        {"--cursors 445,447", {445, 447}, {440, 490}}, // their grab zones overlap at the end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        const std::string out = m_dir.File("cursors.png");
        const RunResult run = Cli("render " + Quote(path) + " -o " + Quote(out) + " " + c.options);
        ASSERT_EQ(run.status, 0) << run.err;
        const Picture picture = ReadPicture(out);
        ASSERT_TRUE(picture.ok);
        // The line runs over the plot's 400 rows; the trace and the handle cross it in a few.
        for (const int32_t x : c.red) {
            EXPECT_GE(picture.CountInColumn(x, 20, 420, kRed), 360) << "column " << x;
        }
        for (const int32_t x : c.notRed) {
            EXPECT_EQ(picture.CountInColumn(x, 20, 420, kRed), 0) << "column " << x;
        }
    }
}

TEST_F(CliWorkspaceTest, RenderZoomsTheDraggedColumns) {
    // A pulse high over the first quarter of the record: unzoomed, it is high from the plot's left edge to
    // about a quarter of its width. Dragging an x zoom over that quarter stretches the high part across the
    // whole width, on the same rows (an x zoom keeps the vertical scale).
    wavegen::SignalSpec pulse;
    pulse.shape = wavegen::Shape::Pulse;
    pulse.count = kCount;
    pulse.periods = 1.0;
    pulse.duty = 0.25;
    pulse.amplitude = 60.0;
    pulse.offset = kZeroCode;
    const std::string path = Write("pulse.sav", Recording({{Channel(0, pulse)}}));
    const std::string plain = m_dir.File("plain.png");
    const std::string zoomed = m_dir.File("zoomed.png");
    ASSERT_EQ(Cli("render " + Quote(path) + " -o " + Quote(plain)).status, 0);
    const RunResult run = Cli("render " + Quote(path) + " -o " + Quote(zoomed) + " --zoom x:65,200,230,200");
    ASSERT_EQ(run.status, 0) << run.err;
    const Picture before = ReadPicture(plain);
    const Picture after = ReadPicture(zoomed);
    ASSERT_TRUE(before.ok && after.ok);

    const std::vector<int32_t> highRows = before.RowsInColumn(150, 21, 420, kCyan);
    const std::vector<int32_t> lowRows = before.RowsInColumn(700, 21, 420, kCyan);
    ASSERT_EQ(highRows.size(), 1u);
    ASSERT_EQ(lowRows.size(), 1u);
    ASSERT_LT(highRows[0], lowRows[0]);
    EXPECT_EQ(after.RowsInColumn(700, 21, 420, kCyan), highRows);
    EXPECT_EQ(after.RowsInColumn(150, 21, 420, kCyan), highRows);
}

TEST_F(CliWorkspaceTest, RenderShowsEveryViewAsked) {
    const std::string path = TwoChannelFile();
    const char* const cases[] = {
        "--view spectrum",
        "--window hanning --channel 2",
        "--filter low:2k",
        "--filter high:500 --view filter-single --channel 1",
        "--filter band:1k:10k --view filter-contrast",
        "--frame 2 --cursors 100,700",
        "--replay",
        "--view original --zoom y:300,100,300,300 --lang zh-Hans",
        "--filter low:25.2k",   // the filter dialog accepts factors below 101: up to 1.01 times Nyquist
        "--filter band:0:2.5k", // a band exactly 10 factors wide
    };
    for (const char* options : cases) {
        SCOPED_TRACE(options);
        const std::string out = m_dir.File("view.png");
        std::remove(out.c_str());
        const RunResult run = Cli("render " + Quote(path) + " -o " + Quote(out) + " " + options);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(run.err.empty()) << run.err;
        const Picture picture = ReadPicture(out);
        EXPECT_TRUE(picture.ok);
        EXPECT_EQ(picture.width, 860);
        EXPECT_EQ(picture.height, 500);
    }
}

TEST_F(CliWorkspaceTest, RenderRefusesWhatItCannotShowAndKeepsThePreviousPicture) {
    const std::string two = TwoChannelFile();
    const std::string sine = SineFile();
    const std::string wrongExtension = m_dir.File("sine.txt");
    ASSERT_TRUE(WriteBytes(wrongExtension, wavegen::SavBytes(Recording({{Channel(0, Sine(10.0))}}))));
    const std::string out = m_dir.File("kept.png");
    // 50 kHz sampling: the filter takes cut-offs below 1.01 times 25 kHz, and bands at least 2.5 kHz wide.
    const struct {
        const char* what;
        std::string file;
        std::string options;
        int status;
        std::string message;
    } cases[] = {
        {"missing file", m_dir.File("missing.sav"), "", 1, "missing.sav: the file cannot be opened or read"},
        {"unknown extension", wrongExtension, "", 1, "sine.txt: unsupported file extension"},
        {"frame beyond the file", two, "--frame 3", 1, "frame 3 does not exist: the file has 2 frames"},
        {"channel beyond the frame", sine, "--channel 2", 1, "channel 2 does not exist"},
        {"frequency that is no number", sine, "--filter low:abc", 2, "\"abc\" is not a frequency"},
        {"frequency with an unknown unit", sine, "--filter low:5G", 2, "unknown unit"},
        {"negative frequency", sine, "--filter high:-5", 2, "negative"},
        {"filter without a cut-off", sine, "--filter low", 2, "is not a filter"},
        {"cut-off beyond the filter's range", sine, "--filter low:30k", 1, "Out of range"},
        {"band narrower than the filter allows", sine, "--filter band:1k:2k", 1, "narrower than 2.5kHz"},
        {"band upside down", sine, "--filter band:5k:1k", 2, "lower edge"},
        {"filter view without a filter", sine, "--view filter-single", 2, "need --filter"},
        {"window outside the spectrum", sine, "--view original --window hanning", 2, "spectrum view only"},
        {"unknown window", sine, "--window kaiser", 2, "is not a window"},
        {"unknown view", sine, "--view waterfall", 2, "is not a view"},
        {"zoom starting outside the plot", sine, "--zoom x:10,10,300,300", 1, "inside the plot"},
        {"zoom without an area", sine, "--zoom xy:100,100,300,100", 1, "no area"},
        {"zoom with three numbers", sine, "--zoom x:1,2,3", 2, "four pixel coordinates"},
        {"cursors crossed", sine, "--cursors 300,200", 2, "never cross"},
        {"cursors outside the plot", sine, "--cursors 10,300", 1, "columns 60 to 819"},
        {"cursors with two channels shown", two, "--cursors 100,200", 1, "single channel"},
        {"window too small", sine, "--size 50x50", 2, "is not a size"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteBytes(out, "previous"));
        const RunResult run = Cli("render " + Quote(c.file) + " -o " + Quote(out) + " " + c.options);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        std::ifstream kept(out);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "previous");
    }
}

TEST_F(CliWorkspaceTest, RenderReportsAPictureItCannotWrite) {
    const std::string sine = SineFile();
    const std::string folder = m_dir.File("folder");
    ASSERT_EQ(RunCommand("mkdir " + Quote(folder)).status, 0);
    for (const std::string& out : {m_dir.File("no/such/folder/x.png"), folder}) {
        SCOPED_TRACE(out);
        const RunResult run = Cli("render " + Quote(sine) + " -o " + Quote(out));
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(out + ": cannot write the picture"), std::string::npos) << run.err;
    }
    // Nothing is left behind: the folder stays a folder and no partial picture lies beside it.
    std::set<std::string> names;
    if (DIR* dir = ::opendir(m_dir.Path().c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            names.insert(entry->d_name);
        }
        ::closedir(dir);
    }
    EXPECT_EQ(names, (std::set<std::string>{".", "..", "sine.sav", "folder"}));
}

TEST_F(CliWorkspaceTest, RenderedPicturesGetTheUsersFileCreationMask) {
    // The picture is written to a new file that takes the place of the old one; it ends with the permissions
    // of any file the user creates (0666 less the umask), not those of the picture it replaced, and nothing
    // else is left in the folder.
    const std::string sine = SineFile();
    for (const char* mask : {"022", "027", "077"}) {
        SCOPED_TRACE(mask);
        const std::string out = m_dir.File(std::string("mask") + mask + ".png");
        ASSERT_TRUE(WriteBytes(out, "previous"));
        ASSERT_EQ(::chmod(out.c_str(), 0400), 0);
        const RunResult run = RunCommand(std::string("umask ") + mask + " && " + Quote(CliPath()) +
                                         " render " + Quote(sine) + " -o " + Quote(out));
        ASSERT_EQ(run.status, 0) << run.err;
        struct stat info {};
        ASSERT_EQ(::stat(out.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0666 & ~std::stoul(mask, nullptr, 8));
    }
    size_t entries = 0;
    if (DIR* dir = ::opendir(m_dir.Path().c_str())) {
        while (::readdir(dir) != nullptr) {
            ++entries;
        }
        ::closedir(dir);
    }
    EXPECT_EQ(entries, 2u + 1u + 3u) << "., .., the recording and the three pictures";
}

// ---------------------------------------------------------------------------------------------------------
// measure

TEST_F(CliWorkspaceTest, MeasureGivesTheSinesAnalyticValues) {
    const RunResult run = Cli("measure --json " + Quote(TwoChannelFile()));
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<nlohmann::json> documents = JsonLines(run.out);
    ASSERT_EQ(documents.size(), 1u);
    const nlohmann::json& json = documents[0];
    EXPECT_EQ(Keys(json), (std::set<std::string>{"file", "fileEscaped", "frame", "channels"}));
    EXPECT_EQ(json.at("frame"), 1);
    ASSERT_EQ(json.at("channels").size(), 2u);

    const double peak = kAmplitudeCodes * kVoltsPerCode; // 3 V: the codes reach the peaks exactly
    const struct {
        const char* name;
        double value;
        double tolerance; // why
        const char* unit;
    } expected[] = {
        {"VMax", peak, 1e-6, "V"},
        {"VMin", -peak, 1e-6, "V"},
        {"PK2PK", 2 * peak, 1e-6, "V"},
        {"Average", 0.0, 1e-6, "V"},                // whole periods of an odd signal
        {"RMS", peak / std::sqrt(2.0), 0.005, "V"}, // codes rounded to whole codes
        {"Freq", kSineHz, kSineHz * 1e-3, "Hz"},    // crossings interpolated between samples
        {"Period", 1.0 / kSineHz, 1e-3 / kSineHz, "s"},
        {"PDuty", 50.0, 0.5, "%"},
        {"RiseDelay", 0.25 / kSineHz, 0.01 / kSineHz, "s"}, // CH2 lags a quarter period
        {"Phase", 90.0, 1.0, "\u00b0"},
    };
    for (const nlohmann::json& channel : json.at("channels")) {
        SCOPED_TRACE(channel.at("name").get<std::string>());
        EXPECT_EQ(Keys(channel), (std::set<std::string>{"name", "index", "measurements"}));
        // Two channels: the 24 of each, then the three of the pair.
        std::vector<int> ids;
        for (const nlohmann::json& m : channel.at("measurements")) {
            EXPECT_EQ(Keys(m), (std::set<std::string>{"id", "name", "value", "unit", "text"}));
            ids.push_back(m.at("id").get<int>());
        }
        EXPECT_EQ(ids, (std::vector<int>{0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                         14, 15, 16, 17, 18, 19, 20, 21, 25, 26, 22, 23, 24}));
        for (const auto& e : expected) {
            const nlohmann::json& m = Measurement(channel, e.name);
            ASSERT_TRUE(m.at("value").is_number()) << e.name;
            EXPECT_NEAR(m.at("value").get<double>(), e.value, e.tolerance) << e.name;
            EXPECT_EQ(m.at("unit"), e.unit) << e.name;
        }
        // The dialog's text: two decimals in the unit the value was scaled to.
        EXPECT_EQ(Measurement(channel, "VMax").at("text"), "3.00V");
        EXPECT_EQ(Measurement(channel, "Period").at("text"), "640.00\u03bcs");
    }
    EXPECT_EQ(json["channels"][0]["name"], "CH1");
    EXPECT_EQ(json["channels"][0]["index"], 0);
    EXPECT_EQ(json["channels"][1]["name"], "CH2");
    EXPECT_EQ(json["channels"][1]["index"], 1);
}

TEST_F(CliWorkspaceTest, MeasureTheFrameAndChannelChosen) {
    const std::string path = TwoChannelFile();
    const struct {
        const char* options;
        int frame;
        std::vector<std::string> channels;
        size_t count; // one channel: its 24 measurements, no pair
        double vmax;
    } cases[] = {
        {"--channel 2", 1, {"CH2"}, 24, 3.0},
        {"--frame 2", 2, {"CH1"}, 24, 2.0}, // frame 2 holds CH1 at 50 codes
        {"--frame 2 --channel all", 2, {"CH1"}, 24, 2.0},
        {"--replay --channel 1", 1, {"CH1"}, 24, 3.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        const RunResult run = Cli("measure --json " + Quote(path) + " " + c.options);
        ASSERT_EQ(run.status, 0) << run.err;
        const nlohmann::json json = nlohmann::json::parse(run.out);
        EXPECT_EQ(json.at("frame"), c.frame);
        std::vector<std::string> names;
        for (const nlohmann::json& channel : json.at("channels")) {
            names.push_back(channel.at("name"));
            EXPECT_EQ(channel.at("measurements").size(), c.count);
            EXPECT_NEAR(Measurement(channel, "VMax").at("value").get<double>(), c.vmax, 1e-6);
        }
        EXPECT_EQ(names, c.channels);
    }
}

TEST_F(CliWorkspaceTest, MeasureShowsMissingValuesAsNullAndDashes) {
    // A constant level has no edges: no frequency, period or duty.
    wavegen::SavChannel flat = Channel(0, Sine(0.0));
    flat.codes.assign(kCount, 150);
    const std::string path = Write("flat.sav", Recording({{flat}}));

    const RunResult json = Cli("measure --json " + Quote(path));
    ASSERT_EQ(json.status, 0) << json.err;
    const nlohmann::json channel = nlohmann::json::parse(json.out)["channels"][0];
    for (const char* name : {"Freq", "Period", "PDuty"}) {
        const nlohmann::json& m = Measurement(channel, name);
        EXPECT_TRUE(m.at("value").is_null()) << name;
        EXPECT_EQ(m.at("text"), "--") << name;
    }
    EXPECT_NEAR(Measurement(channel, "VMax").at("value").get<double>(), (150 - kZeroCode) * kVoltsPerCode,
                1e-6);

    const RunResult text = Cli("measure " + Quote(path));
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_TRUE(std::regex_search(text.out, std::regex("\n13 +Freq +--\n"))) << text.out;
    EXPECT_TRUE(std::regex_search(text.out, std::regex("\n0 +VMax +880.00mV\n"))) << text.out;
    EXPECT_TRUE(std::regex_search(text.out, std::regex("No\\. +Param +Value"))) << text.out;

    const RunResult chinese = Cli("measure --lang zh-Hans " + Quote(path));
    ASSERT_EQ(chinese.status, 0) << chinese.err;
    EXPECT_NE(chinese.out.find("最大值"), std::string::npos) << chinese.out;
}

TEST_F(CliWorkspaceTest, MeasureGoesOnPastAFileThatFails) {
    const std::string sine = SineFile();
    const std::string missing = m_dir.File("missing.sav");
    const std::string two = TwoChannelFile();
    const RunResult run = Cli("measure --json " + Quote(sine) + " " + Quote(missing) + " " + Quote(two));
    EXPECT_EQ(run.status, 1);
    const std::vector<nlohmann::json> documents = JsonLines(run.out);
    ASSERT_EQ(documents.size(), 2u) << run.out;
    EXPECT_EQ(documents[0].at("file"), sine);
    EXPECT_EQ(documents[1].at("file"), two);
    EXPECT_EQ(run.err, missing + ": the file cannot be opened or read (No such file or directory)\n");

    // A frame one file lacks fails that file alone.
    const RunResult frame = Cli("measure --frame 2 " + Quote(sine) + " " + Quote(two));
    EXPECT_EQ(frame.status, 1);
    EXPECT_NE(frame.err.find(sine + ": frame 2 does not exist"), std::string::npos) << frame.err;
    EXPECT_NE(frame.out.find(two + ", frame 2"), std::string::npos) << frame.out;

    const RunResult badChannel = Cli("measure --channel none " + Quote(sine));
    EXPECT_EQ(badChannel.status, 2);
    EXPECT_TRUE(badChannel.out.empty());
}

// ---------------------------------------------------------------------------------------------------------
// spectrum

TEST_F(CliWorkspaceTest, SpectrumPeaksAtTheSineWithItsRmsValue) {
    // The sine sits exactly on point 32, so every window reads its RMS value there (each is normalised by
    // its sum), and the neighbouring points read the window's first cosine term against its mean: 0 for the
    // rectangle, a1 / (2 a0) for the others. Amplitudes are whole codes: 40 mV steps.
    const double rms = kAmplitudeCodes * kVoltsPerCode / std::sqrt(2.0);
    const double code = kVoltsPerCode;
    const struct {
        const char* window;
        double neighbour; // of the peak
    } cases[] = {
        {"rectangle", 0.0},        {"hanning", 0.25 / 0.5}, {"hamming", 0.23 / 0.54},
        {"blackman", 0.25 / 0.42}, {"", 0.25 / 0.42}, // Blackman, the FFT dialog's first choice
    };
    const std::string path = SineFile();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        const RunResult run =
            Cli("spectrum --csv " + Quote(path) + (*c.window ? std::string(" --window ") + c.window : ""));
        ASSERT_EQ(run.status, 0) << run.err;
        const std::vector<std::vector<std::string>> rows = CsvRows(run.out);
        ASSERT_EQ(rows.size(), 513u);
        EXPECT_EQ(rows[0], (std::vector<std::string>{"frequency_hz", "CH1_v"}));
        size_t peak = 1;
        for (size_t k = 1; k < rows.size(); ++k) {
            ASSERT_EQ(rows[k].size(), 2u);
            EXPECT_NEAR(std::stod(rows[k][0]), (k - 1) * kPointHz, 1e-6);
            if (std::stod(rows[k][1]) > std::stod(rows[peak][1])) {
                peak = k;
            }
        }
        EXPECT_NEAR(std::stod(rows[peak][0]), kSineHz, kPointHz);
        EXPECT_NEAR(std::stod(rows[peak][1]), rms, code);
        EXPECT_NEAR(std::stod(rows[peak - 1][1]), c.neighbour * rms, code);
        EXPECT_NEAR(std::stod(rows[peak + 1][1]), c.neighbour * rms, code);
        EXPECT_NEAR(std::stod(rows[1][1]), 0.0, code) << "no offset from zero";
    }
}

TEST_F(CliWorkspaceTest, SpectrumTablesNameTheirChannelsAndFiles) {
    const std::string two = TwoChannelFile();
    const std::string sine = SineFile();
    const RunResult both = Cli("spectrum --csv " + Quote(two));
    ASSERT_EQ(both.status, 0) << both.err;
    EXPECT_EQ(both.out.substr(0, both.out.find('\n')), "frequency_hz,CH1_v,CH2_v");

    const RunResult second = Cli("spectrum --csv --channel 2 " + Quote(two));
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.out.substr(0, second.out.find('\n')), "frequency_hz,CH2_v");

    const RunResult text = Cli("spectrum " + Quote(sine));
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find(sine + ", frame 1, Blackman window, 512 points"), std::string::npos) << text.out;
    EXPECT_TRUE(std::regex_search(text.out, std::regex("\nFrequency\\(Hz\\) +CH1\\(V\\)"))) << text.out;
    EXPECT_TRUE(std::regex_search(text.out, std::regex("\n1562\\.5 +2\\.12 *\n"))) << text.out;

    // Several files: each table after a line naming its file; a failing one is named on standard error.
    const std::string missing = m_dir.File("gone.rec");
    const RunResult several = Cli("spectrum --csv " + Quote(sine) + " " + Quote(missing) + " " + Quote(two));
    EXPECT_EQ(several.status, 1);
    EXPECT_NE(several.out.find("# " + sine + "\nfrequency_hz,CH1_v\n"), std::string::npos);
    EXPECT_NE(several.out.find("\n\n# " + two + "\nfrequency_hz,CH1_v,CH2_v\n"), std::string::npos);
    EXPECT_NE(several.err.find(missing + ": the file cannot be opened or read"), std::string::npos)
        << several.err;

    const RunResult badWindow = Cli("spectrum --window kaiser " + Quote(sine));
    EXPECT_EQ(badWindow.status, 2);
    EXPECT_TRUE(badWindow.out.empty());
}

TEST_F(CliWorkspaceTest, SpectrumOfAFileWithoutSamplesFails) {
    // No sample period: the spectrum has no frequency axis and the workspace refuses it.
    wavegen::SavChannel channel = Channel(0, Sine(kAmplitudeCodes));
    channel.samplePeriod = 0;
    const std::string path = Write("nosampling.sav", Recording({{channel}}));
    const RunResult run = Cli("spectrum " + Quote(path));
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_NE(run.err.find(path + ": Data error,  FFT disabled!"), std::string::npos) << run.err;

    const RunResult filter =
        Cli("render " + Quote(path) + " -o " + Quote(m_dir.File("f.png")) + " --filter low:1k");
    EXPECT_EQ(filter.status, 1);
    EXPECT_NE(filter.err.find("no sample period"), std::string::npos) << filter.err;
}

TEST_F(CliWorkspaceTest, SpectrumLeavesOutAChannelWithoutSamples) {
    // CH1 holds no codes: the view skips it, the table of all channels shows CH2 alone.
    wavegen::SavChannel empty = Channel(0, Sine(kAmplitudeCodes));
    empty.codes.clear();
    const std::string path = Write("gap.sav", Recording({{empty, Channel(1, Sine(kAmplitudeCodes))}}));
    const RunResult all = Cli("spectrum --csv " + Quote(path));
    ASSERT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(all.out.substr(0, all.out.find('\n')), "frequency_hz,CH2_v");
    const RunResult first = Cli("spectrum --channel 1 " + Quote(path));
    EXPECT_EQ(first.status, 1);
    EXPECT_NE(first.err.find("CH1 has no samples to transform"), std::string::npos) << first.err;
}

// ---------------------------------------------------------------------------------------------------------
// the program

TEST_F(CliWorkspaceTest, HelpAndVersion) {
    const struct {
        const char* arguments;
        const char* expected;
    } cases[] = {
        {"render --help", "--zoom"}, {"measure --help", "--json"}, {"spectrum --help", "--csv"},
        {"info --help", "--codes"},  {"--help", "spectrum"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const RunResult run = Cli(c.arguments);
        EXPECT_EQ(run.status, 0);
        EXPECT_NE(run.out.find(c.expected), std::string::npos) << run.out;
    }
    const RunResult version = Cli("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(std::regex_match(version.out, std::regex("scopeline-cli [0-9]+\\.[0-9]+\\.[0-9]+\n")))
        << version.out;
}

} // namespace

// What scopeline-cli refuses and how it says so: values a damaged file cannot give, files that do not load,
// and option values that cannot be used. Every refusal names the file (or the option) and the reason on
// standard error, prints nothing on standard output and writes no file.

#include "support/TempDir.h"
#include "support/ToolRunner.h"
#include "wavegen/DatWriter.h"
#include "wavegen/GwfWriter.h"
#include "wavegen/SavWriter.h"
#include "wavegen/Signals.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <limits>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// True when anything exists at the path, a file or not; the refusals use it to show that nothing
// was written.
bool Exists(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

// 32 periods of a sine over 1024 codes around the zero code 128.
std::vector<int16_t> Sine() {
    // 1024 codes over 32 periods gives 32 codes to a period.
    wavegen::SignalSpec spec;
    spec.count = 1024;
    spec.periods = 32;
    spec.amplitude = 60;
    spec.offset = 128;
    return wavegen::Generate(spec);
}

// Builds damaged or unusual files with the wavegen writers in a temporary folder that lasts as
// long as the test.
class CliChecksTest : public ::testing::Test {
protected:
    // Returns the full path; a failed write is a non-fatal failure, so the test goes on and its
    // later checks fail instead.
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = m_dir.File(name);
        EXPECT_TRUE(WriteBytes(path, bytes));
        return path;
    }
    // A SAV file of one sine channel, changed as a damaged file would be.
    std::string Sav(const std::string& name, uint16_t vPointsPerDiv = 25, uint64_t samplePeriod = 20000000) {
        // The defaults give a loadable file; the tests pass 0 for vPointsPerDiv to take away the
        // voltage scale, or 0 for samplePeriod to take away the sample period.
        wavegen::SavDescription file;
        file.vPointsPerDiv = vPointsPerDiv;
        wavegen::SavChannel channel;
        channel.samplePeriod = samplePeriod;
        channel.codes = Sine();
        wavegen::SavFrame frame;
        frame.channels = {channel};
        // Two copies of the same frame, so --all-frames has a second frame to reach and frame 3
        // lies beyond the file.
        file.frames = {frame, frame};
        return Write(name, wavegen::SavBytes(file));
    }
    std::string Dat(const std::string& name, float lengthFactor) {
        // The length factor is written as given; the tests pass NaN, zero and infinity, none of
        // which yields a sample period.
        wavegen::DatDescription file;
        file.lengthFactor = lengthFactor;
        file.codes = Sine();
        return Write(name, wavegen::DatBytes(file));
    }
    // A screen-image file: a picture of one trace, no samples.
    std::string ScreenImage(const std::string& name, uint8_t hPointsPerDiv = 50, uint8_t vPointsPerDiv = 25) {
        wavegen::GwfDescription file;
        // The image kind makes the frame a picture instead of samples, which is what refuses
        // measuring, spectra and filters.
        file.dataKind = wavegen::kGwfImageKind;
        file.hPointsPerDiv = hPointsPerDiv;
        // Either points-per-division field can be passed as 0 to take away the scale it stands
        // for.
        file.vPointsPerDiv = vPointsPerDiv;
        wavegen::GwfFrame frame;
        frame.channels.resize(1);
        wavegen::ScreenTrace trace;
        // One flat trace of 700 codes, all 100, is drawn into the frame's picture.
        trace.codes = std::vector<int16_t>(700, 100);
        wavegen::SetScreenImage(frame, {trace}, 28, false, 0);
        file.frames = {frame};
        return Write(name, wavegen::GwfBytes(file));
    }

    // Removed with everything in it at the end of each test, so every test starts with no output
    // file.
    TempDir m_dir;
};

TEST_F(CliChecksTest, ValuesAFileCannotGiveAreNeverWrittenAsNumbers) {
    const std::string noVolts = Sav("novolts.sav", 0);
    const std::string noPeriod = Sav("noperiod.rec", 25, 0);
    const std::string nanFactor = Dat("nan.dat", std::numeric_limits<float>::quiet_NaN());
    const std::string zeroFactor = Dat("zero.dat", 0.0f);
    const std::string infiniteFactor = Dat("inf.dat", std::numeric_limits<float>::infinity());
    const std::string image = ScreenImage("image.wf");
    const std::string out = m_dir.File("out");
    // The texts of the reasons, shared by several commands; the spectrum commands wrap them in the
    // application's FFT message, with the reason in parentheses and two spaces after the comma.
    const std::string volts = "CH1 has no voltage scale: vPointsPerDiv is 0";
    const std::string factor = "CH1 has no sample period: lengthFactor is not a positive finite number";
    const std::string fftDisabled = "Data error,  FFT disabled! (";
    const std::string screen = "the frame holds a screen image, not samples";
    const struct {
        std::string arguments;
        std::string file;
        int status;
        std::string reason; // after "FILE: "
    } cases[] = {
        {"export -o " + Quote(out), noVolts, 1, volts},
        {"export --time -o " + Quote(out), nanFactor, 1, factor},
        {"export --time -o " + Quote(out), zeroFactor, 1, factor},
        {"export --time -o " + Quote(out), infiniteFactor, 1, factor},
        {"export --time -o " + Quote(out), noPeriod, 1, "CH1 has no sample period: samplePeriod is 0"},
        {"export --all-frames -o " + Quote(out), noVolts, 1, volts + " (frame 1)"},
        {"measure", noVolts, 1, volts},
        {"measure --json", nanFactor, 1, factor},
        {"measure", image, 1, screen},
        {"spectrum", noVolts, 1, fftDisabled + volts + ")"},
        {"spectrum --full", infiniteFactor, 1, fftDisabled + factor + ")"},
        {"spectrum", image, 1, fftDisabled + screen + ")"},
        {"render -o " + Quote(out), noVolts, 1, volts},
        {"render -o " + Quote(out), zeroFactor, 1, factor},
        {"render --filter low:1k -o " + Quote(out), image, 1, "--filter low:1k: " + screen},
        {"render --view spectrum -o " + Quote(out), image, 1, fftDisabled + screen + ")"},
    };
    // Every case writes to the same out path, so Exists also catches a file left behind by an
    // earlier case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments + " " + c.file);
        // The file goes last on the command line, after the command and its options.
        const RunResult run = RunCli(c.arguments + " " + Quote(c.file));
        EXPECT_EQ(run.status, c.status);
        // The whole of standard error is compared: the file's path, a colon and space, the reason
        // and one newline, nothing more.
        EXPECT_EQ(run.err, c.file + ": " + c.reason + "\n");
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_FALSE(Exists(out)) << "nothing written";
    }
    // What the file does give is still given: the values without times, the picture of the screen image.
    for (const auto& [arguments, file] :
         {std::pair<std::string, std::string>{"export -o " + Quote(out), nanFactor},
          {"render -o " + Quote(out), image}}) {
        // The NaN DAT file exports because values alone need no time scale, and the screen image
        // renders because its picture needs no samples.
        SCOPED_TRACE(arguments);
        const RunResult run = RunCli(arguments + " " + Quote(file));
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(Exists(out));
        // Removing the output lets the next pair show that it wrote a file of its own.
        std::remove(out.c_str());
    }
}

// A screen image's pixels are scaled by the file header's points per division: a field of 0 refuses the
// export that would write what it scales, naming the channel and the field; values need no time scale.
TEST_F(CliChecksTest, ScreenImagesWithoutPointsPerDivision) {
    // The first file has vPointsPerDiv 0, the second hPointsPerDiv 0, each with the other field at
    // a usable value.
    const std::string noRows = ScreenImage("norows.wfr", 50, 0);
    const std::string noColumns = ScreenImage("nocolumns.wfr", 0, 25);
    const std::string out = m_dir.File("out.csv");
    const std::string volts = "CH1 has no voltage scale: vPointsPerDiv is 0";
    // For a screen image the missing time scale is named by the header's hPointsPerDiv, not a
    // sample-period field.
    const std::string period = "CH1 has no sample period: hPointsPerDiv is 0";
    const struct {
        std::string arguments;
        std::string file;
        int status;
        std::string reason; // after "FILE: "; empty when the export is written
    } cases[] = {
        {"export -o " + Quote(out), noRows, 1, volts},
        {"export --all-frames -o -", noRows, 1, volts + " (frame 1)"},
        {"export --time -o " + Quote(out), noColumns, 1, period},
        {"export --all-frames --time -o -", noColumns, 1, period + " (frame 1)"},
        {"export -o " + Quote(out), noColumns, 0, ""},
        {"export --all-frames -o " + Quote(out), noColumns, 0, ""},
    };
    // With -o - the export goes to standard output, so these refusals also show that nothing
    // reached it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments + " " + c.file);
        const RunResult run = RunCli(c.arguments + " " + Quote(c.file));
        EXPECT_EQ(run.status, c.status);
        // An empty reason marks an export that is written: without --time only the vertical scale
        // is needed, and the second file has it.
        if (c.reason.empty()) {
            EXPECT_TRUE(run.err.empty()) << run.err;
            EXPECT_TRUE(Exists(out));
            // The CLI prints the path it wrote, followed by a newline.
            EXPECT_EQ(run.out, out + "\n");
            std::remove(out.c_str());
            continue;
        }
        EXPECT_EQ(run.err, c.file + ": " + c.reason + "\n");
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_FALSE(Exists(out));
    }
}

// A channel that holds no codes draws and computes nothing, so it blocks nothing: the other channels are
// rendered, measured and transformed, in a general wave file as in a SAV file. The general wave file then
// has no sample period for it, and says why in its own terms.
TEST_F(CliChecksTest, AChannelWithoutCodesIsLeftOut) {
    // Both files get the sine padded with the code 128 up to 1400 codes for the first channel.
    std::vector<int16_t> sine = Sine();
    sine.resize(1400, 128);
    wavegen::GwfDescription wave;
    wave.frames.resize(1);
    wave.frames[0].channels.resize(2);
    wave.frames[0].channels[0].codes = sine;
    // The second channel takes position 1 but holds no codes: it is CH2, empty.
    wave.frames[0].channels[1].index = 1;
    wavegen::SavDescription sav;
    sav.frames.resize(1);
    sav.frames[0].channels.resize(2);
    sav.frames[0].channels[0].codes = sine;
    sav.frames[0].channels[1].index = 1;
    const struct {
        std::string file;
        std::string warning; // of info
    } cases[] = {
        {Write("empty.wf", wavegen::GwfBytes(wave)),
         "warning: CH2 has no sample period: dataLength is less than 2"},
        {Write("empty.sav", wavegen::SavBytes(sav)), ""},
    };
    // render writes a PNG here; it is checked and removed after each file, so the second file must
    // write its own.
    const std::string out = m_dir.File("out.png");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const RunResult info = RunCli("info " + Quote(c.file));
        EXPECT_EQ(info.status, 0);
        // An empty expected warning means standard error must be empty; otherwise it is the file,
        // a colon and space, the warning and a newline.
        EXPECT_EQ(info.err, c.warning.empty() ? "" : c.file + ": " + c.warning + "\n");
        // Each command must end with status 0 and print nothing on standard error although one
        // channel is empty.
        for (const std::string& command : {std::string("render -o ") + Quote(out), std::string("measure"),
                                           std::string("spectrum --csv")}) {
            SCOPED_TRACE(command);
            const RunResult run = RunCli(command + " " + Quote(c.file));
            EXPECT_EQ(run.status, 0);
            EXPECT_TRUE(run.err.empty()) << run.err;
        }
        EXPECT_TRUE(Exists(out));
        std::remove(out.c_str());
        const RunResult spectrum = RunCli("spectrum --csv " + Quote(c.file));
        // The CSV header names only CH1, so the empty channel takes no column of the spectrum.
        EXPECT_EQ(spectrum.out.substr(0, spectrum.out.find('\n')), "frequency_hz,CH1_v");
    }
}

TEST_F(CliChecksTest, InfoLoadsAsTheApplicationAndMarksTheMissingScales) {
    const struct {
        std::string file;
        const char* missing; // the key that is null
        const char* kept;    // the key that keeps its number
        std::string warning;
    } cases[] = {
        {Sav("novolts.sav", 0), "voltsPerCode", "samplePeriod",
         "warning: CH1 has no voltage scale: vPointsPerDiv is 0"},
        {Dat("nan.dat", std::numeric_limits<float>::quiet_NaN()), "samplePeriod", "voltsPerCode",
         "warning: CH1 has no sample period: lengthFactor is not a positive finite number"},
    };
    // For each file the null key is the scale it cannot give and the kept key is the other one,
    // checked in every frame of the JSON and as -- in the text output.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const RunResult json = RunCli("info --json " + Quote(c.file));
        // ASSERT ends the test on a failed run, since parsing its output below would throw.
        ASSERT_EQ(json.status, 0) << json.err;
        // Said once, however many frames share the reason.
        EXPECT_EQ(json.err, c.file + ": " + c.warning + "\n");
        // This parse throws on text that is no JSON, unlike the one in CliInfo.
        const nlohmann::json document = nlohmann::json::parse(json.out);
        for (const nlohmann::json& frame : document.at("frames")) {
            const nlohmann::json& channel = frame.at("channels").at(0);
            EXPECT_TRUE(channel.at(c.missing).is_null()) << channel.dump();
            EXPECT_TRUE(channel.at(c.kept).is_number()) << channel.dump();
        }
        const RunResult text = RunCli("info " + Quote(c.file));
        ASSERT_EQ(text.status, 0) << text.err;
        // The text output shows a missing value as its key followed by -- and a comma.
        EXPECT_NE(text.out.find(std::string(c.missing) + " --,"), std::string::npos) << text.out;
    }
    // Reads the novolts.sav written by the first case; the warning, its prefix included, comes in
    // Chinese, while the path and the field name stay as they are.
    const RunResult chinese = RunCli("info --lang zh-Hans " + Quote(m_dir.File("novolts.sav")));
    EXPECT_EQ(chinese.err, m_dir.File("novolts.sav") + ": 警告: CH1 没有电压刻度: vPointsPerDiv 为 0\n");
}

TEST_F(CliChecksTest, LoadFailuresGiveTheApplicationsTextAndTheReasonAlike) {
    // wrongMagic differs from a default SAV only in its magic, noFrames is the writer's default,
    // and version2 is a general wave file of version 2 with one frame.
    wavegen::SavDescription wrongMagic;
    wrongMagic.magic = 0x1234;
    wavegen::SavDescription noFrames;
    wavegen::GwfDescription version2;
    version2.version = 2;
    version2.frames.resize(1);
    const struct {
        const char* what;
        std::string file;
        const char* language;
        std::string reason;
    } cases[] = {
        {"wrong magic", Write("wrong.sav", wavegen::SavBytes(wrongMagic)), "en",
         "Incorrect file! (not a file of this format: wrong tag or magic number)"},
        {"damaged", Write("empty.sav", wavegen::SavBytes(noFrames)), "en",
         "Waveform data is error! (damaged or truncated data)"},
        {"a file the program cannot show", Write("v2.wf", wavegen::GwfBytes(version2)), "en",
         "Incorrect file! (unsupported format version)"},
        {"missing", m_dir.File("missing.sav"), "en",
         "the file cannot be opened or read (No such file or directory)"},
        {"no reader", Write("wave.txt", "text"), "en", "unsupported file extension"},
        {"wrong magic, Chinese", m_dir.File("wrong.sav"), "zh-Hans",
         "文件不正确！ (不是此格式的文件：标记或幻数错误)"},
        {"damaged, Chinese", m_dir.File("empty.sav"), "zh-Hans", "波形数据错误！ (数据损坏或不完整)"},
    };
    // Each case is run by every command; OUT is replaced with the quoted output path.
    const std::string out = m_dir.File("out");
    const char* const commands[] = {"info",
                                    "info --json",
                                    "measure",
                                    "spectrum",
                                    "render -o OUT",
                                    "export -o OUT",
                                    "export --all-frames -o OUT"};
    for (const auto& c : cases) {
        // command is a copy, so replacing OUT leaves the table unchanged for the next case.
        for (std::string command : commands) {
            SCOPED_TRACE(std::string(c.what) + ": " + command);
            if (const size_t at = command.find("OUT"); at != std::string::npos) {
                command.replace(at, 3, Quote(out));
            }
            // --lang comes before the file; en and zh-Hans pick the language of the application's
            // text and of the reason alike.
            const RunResult run = RunCli(command + " --lang " + c.language + " " + Quote(c.file));
            EXPECT_EQ(run.status, 1);
            // The expected text is the application's message followed by the cause in parentheses,
            // for every command alike.
            EXPECT_EQ(run.err, c.file + ": " + c.reason + "\n");
            EXPECT_TRUE(run.out.empty()) << run.out;
        }
    }
}

// A named pipe nobody writes to, and a folder, are no waveform files: refused at once with the reason, by
// every command. (Each run is ended by `timeout` should it wait, so that a regression fails instead of
// stopping the suite.)
TEST_F(CliChecksTest, OnlyRegularFilesAreRead) {
    // A pipe with no writer would block a reader that opens it, so a tool that waited on it would
    // hang here.
    const std::string pipe = m_dir.File("pipe.sav");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Named .sav like the pipe, so its extension alone does not refuse it.
    const std::string folder = m_dir.File("folder.sav");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string out = m_dir.File("out");
    const struct {
        std::string file;
        std::string reason;
    } cases[] = {
        {pipe, "the file cannot be opened or read (not a regular file)"},
        {folder, "the file cannot be opened or read (Is a directory)"},
    };
    for (const auto& c : cases) {
        for (const std::string& command :
             std::vector<std::string>{"info", "measure", "spectrum", "render -o " + Quote(out),
                                      "export -o " + Quote(out), "export --all-frames -o -"}) {
            SCOPED_TRACE(command + " " + c.file);
            // RunCommand instead of RunCli, so that timeout can wrap the tool; a run it ends exits
            // with timeout's own status and fails the status check.
            const RunResult run =
                RunCommand("timeout 60 " + Quote(CliPath()) + " " + command + " " + Quote(c.file));
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.err, c.file + ": " + c.reason + "\n");
            EXPECT_TRUE(run.out.empty()) << run.out;
            EXPECT_FALSE(Exists(out));
        }
    }
}

TEST_F(CliChecksTest, FramesChannelsAndNumbersAreCheckedAlikeByEveryCommand) {
    const std::string sine = Sav("sine.sav");
    const std::string out = m_dir.File("out");
    const struct {
        const char* command;
        bool channel; // takes --channel
    } commands[] = {{"render -o OUT", true}, {"measure", true}, {"spectrum", true}, {"export -o OUT", false}};
    // Zero, negative, empty, too large, fractional and non-numeric frame texts.
    const char* const frames[] = {"0", "-1", "", "99999999999", "1.5", "one"};
    // 4294967296 is one past the largest 32-bit unsigned value, next to zero, negative, empty and
    // non-numeric channel texts.
    const char* const channels[] = {"0", "-2", "", "4294967296", "first"};
    for (const auto& c : commands) {
        std::string command = c.command;
        // The first word of the command names it in the messages, as in "measure: --frame: ...".
        const std::string name = command.substr(0, command.find(' '));
        if (const size_t at = command.find("OUT"); at != std::string::npos) {
            command.replace(at, 3, Quote(out));
        }
        std::vector<std::pair<std::string, std::string>> refused; // arguments, message
        // Each value apart and attached ("--frame=", the empty text attached, included).
        for (const char* frame : frames) {
            // Quote turns the empty value into an empty argument after "--frame " and into a bare
            // --frame= when attached.
            for (const char* option : {"--frame ", "--frame="}) {
                refused.push_back(
                    {option + Quote(frame),
                     name + ": --frame: \"" + frame + "\" is not a frame number (frames count from 1)\n"});
            }
        }
        for (const char* channel : channels) {
            for (const char* option : {"--channel ", "--channel="}) {
                // export takes no --channel, so no channel values are tried for it.
                if (c.channel) {
                    refused.push_back({option + Quote(channel),
                                       name + ": --channel: \"" + channel +
                                           "\" is not a channel (use its position from 1, or all)\n"});
                }
            }
        }
        for (const auto& [arguments, message] : refused) {
            SCOPED_TRACE(command + " " + arguments);
            const RunResult run = RunCli(command + " " + arguments + " " + Quote(sine));
            // Status 2 marks an option the command refuses, apart from status 1 for a file that
            // fails.
            EXPECT_EQ(run.status, 2);
            EXPECT_EQ(run.err, message);
            EXPECT_TRUE(run.out.empty());
            EXPECT_FALSE(Exists(out));
        }
        // A frame the file lacks is the file's failure, not the option's.
        const RunResult beyond = RunCli(command + " --frame 3 " + Quote(sine));
        EXPECT_EQ(beyond.status, 1) << command;
        EXPECT_EQ(beyond.err, sine + ": frame 3 does not exist: the file has 2 frames\n") << command;
    }
    // An empty language attached is no language: English, as without --lang.
    const RunResult english = RunCli("info --lang= " + Quote(sine));
    EXPECT_EQ(english.status, 0);
    EXPECT_TRUE(english.err.empty()) << english.err;
    EXPECT_NE(english.out.find("File type: sav"), std::string::npos);
    // What the argument parser itself refuses ends with the same status.
    for (const char* arguments : {"measure --no-such-option", "render", "frobnicate", ""}) {
        SCOPED_TRACE(arguments);
        // Only the arguments that start with r, render, get the file; the others stop before a
        // file matters, and the empty text runs the tool with no command at all.
        EXPECT_EQ(RunCli(std::string(arguments) + " " + (*arguments == 'r' ? Quote(sine) : "")).status, 2);
    }
}

} // namespace

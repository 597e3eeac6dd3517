// Where scopeline-cli writes and how it prints paths: one escaping rule for every path it prints, folders
// that are missing, "-" for standard output, and option combinations it refuses.

#include "support/TempDir.h"
#include "support/ToolRunner.h"
#include "wavegen/GwfWriter.h"
#include "wavegen/SavWriter.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <dirent.h>

#include <set>
#include <string>
#include <vector>

namespace {

std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                names.insert(name);
            }
        }
        ::closedir(dir);
    }
    return names;
}

// One frame, one channel: 1 V, 0 V, -1 V at 1 V/div, 20 µs apart.
std::string SavBytes() {
    wavegen::SavDescription file;
    wavegen::SavChannel channel;
    channel.codes = {153, 128, 103};
    wavegen::SavFrame frame;
    frame.channels = {channel};
    file.frames = {frame};
    return wavegen::SavBytes(file);
}

class CliOutputsTest : public ::testing::Test {
protected:
    std::string Write(const std::string& name) {
        const std::string path = m_dir.File(name);
        EXPECT_TRUE(WriteBytes(path, SavBytes()));
        return path;
    }
    // Runs the tool in the test's folder.
    RunResult CliHere(const std::string& arguments) {
        return RunCommand("cd " + Quote(m_dir.Path()) + " && " + Quote(CliPath()) + " " + arguments);
    }

    TempDir m_dir;
};

TEST_F(CliOutputsTest, EveryPrintedPathFollowsOneEscapingRule) {
    const std::string dir = m_dir.Path();
    const struct {
        const char* what;
        std::string name;
        std::string printed; // the whole path as printed, up to the extension
        bool quoted;
        bool utf8;
    } cases[] = {
        {"plain", "plain.sav", dir + "/plain", false, true},
        {"printable UTF-8", "波形 1.sav", dir + "/波形 1", false, true},
        {"a newline", "two\nlines.sav", "\"" + dir + "/two\\nlines", true, true},
        {"a tab and a carriage return", "a\tb\r.sav", "\"" + dir + "/a\\tb\\r", true, true},
        {"an escape character", "bell\x1b.sav", "\"" + dir + "/bell\\x1B", true, true},
        {"Latin-1, not UTF-8", "caf\xe9.sav", "\"" + dir + "/caf\\xE9", true, false},
        {"quotes and backslashes once quoted", "q\"\\\n.sav", "\"" + dir + "/q\\\"\\\\\\n", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Write(c.name);
        // The path as printed with the extension given: inside the quotes when it is quoted.
        const auto printed = [&](const std::string& extension) {
            return c.printed + extension + (c.quoted ? "\"" : "");
        };
        const RunResult plain = RunCli("measure " + Quote(path));
        ASSERT_EQ(plain.status, 0) << plain.err;
        EXPECT_EQ(plain.out.substr(0, plain.out.find('\n')), printed(".sav") + ", frame 1");

        const RunResult measure = RunCli("measure --json " + Quote(path));
        ASSERT_EQ(measure.status, 0) << measure.err;
        EXPECT_EQ(nlohmann::json::parse(measure.out).at("fileEscaped"), printed(".sav"));

        const RunResult info = RunCli("info --json " + Quote(path));
        ASSERT_EQ(info.status, 0) << info.err;
        const nlohmann::json file = nlohmann::json::parse(info.out).at("file");
        EXPECT_EQ(file.at("pathEscaped"), printed(".sav"));
        // A SAV file's name: the path's last part, printed alike.
        const std::string namePrinted =
            c.quoted ? "\"" + c.printed.substr(dir.size() + 2) + ".sav\"" : c.name;
        EXPECT_EQ(file.at("fileNameEscaped"), namePrinted);
        if (c.utf8) {
            EXPECT_EQ(file.at("path"), path) << "JSON keeps a UTF-8 path as it is";
        }

        const RunResult failed = RunCli("measure --frame 2 " + Quote(path));
        EXPECT_EQ(failed.status, 1);
        EXPECT_EQ(failed.err, printed(".sav") + ": frame 2 does not exist: the file has 1 frame\n");

        const RunResult spectrum = RunCli("spectrum --csv " + Quote(path) + " " + Quote(path));
        ASSERT_EQ(spectrum.status, 0) << spectrum.err;
        EXPECT_EQ(spectrum.out.substr(0, spectrum.out.find('\n')), "# " + printed(".sav"));

        const std::string csv = path.substr(0, path.size() - 4) + ".csv";
        const RunResult exported = RunCli("export " + Quote(path) + " -o " + Quote(csv));
        ASSERT_EQ(exported.status, 0) << exported.err;
        EXPECT_EQ(exported.out, printed(".csv") + "\n");
    }
}

// Texts from files (a model name) and from the user (option values echoed in messages) are printed by the
// same rule as paths: a newline or an escape sequence never reaches the terminal as it is.
TEST_F(CliOutputsTest, TextsFromFilesAndOptionsFollowTheEscapingRule) {
    const std::string sav = Write("a.sav");
    const struct {
        const char* what;
        std::string model;
        std::string printed;
    } models[] = {
        {"a plain model", "QSD4417RT", "QSD4417RT"},
        {"a newline and an escape sequence", "A\nB\x1b[2J", "\"A\\nB\\x1B[2J\""},
        {"a quote first", "\"Q\"", "\"\\\"Q\\\"\""},
    };
    for (const auto& m : models) {
        SCOPED_TRACE(m.what);
        wavegen::GwfDescription file;
        file.model = m.model;
        file.frames.resize(1);
        file.frames[0].channels.resize(1);
        file.frames[0].channels[0].codes = {100, 120, 140};
        const std::string path = m_dir.File("model.wf");
        ASSERT_TRUE(WriteBytes(path, wavegen::GwfBytes(file)));
        const RunResult text = RunCli("info " + Quote(path));
        ASSERT_EQ(text.status, 0) << text.err;
        EXPECT_NE(text.out.find("\nData source(Device type): " + m.printed + "\n"), std::string::npos)
            << text.out;
        const RunResult json = RunCli("info --json " + Quote(path));
        ASSERT_EQ(json.status, 0) << json.err;
        const nlohmann::json info = nlohmann::json::parse(json.out).at("file");
        EXPECT_EQ(info.at("deviceModel"), m.model);
        EXPECT_EQ(info.at("deviceModelEscaped"), m.printed);
        EXPECT_EQ(info.at("fileNameEscaped"), "\"\"") << "a general wave file keeps no file name";
    }
    const struct {
        std::string arguments;
        std::string message;
    } options[] = {
        {"measure --frame $'a\\nb\\e[31m' " + Quote(sav),
         "measure: --frame: \"a\\nb\\x1B[31m\" is not a frame number (frames count from 1)\n"},
        {"spectrum --channel $'\\t' " + Quote(sav),
         "spectrum: --channel: \"\\t\" is not a channel (use its position from 1, or all)\n"},
        {"spectrum --window $'ham\\rming' " + Quote(sav),
         "spectrum: --window: \"ham\\rming\" is not a window (use rectangle, hanning, hamming or "
         "blackman)\n"},
        {"render --view $'x\\ny' " + Quote(sav) + " -o out.png",
         "render: --view: \"x\\ny\" is not a view (use original, spectrum, filter-contrast or "
         "filter-single)\n"},
        {"render --size $'1x\\e' " + Quote(sav) + " -o out.png",
         "render: --size: \"1x\\x1B\" is not a size WxH with both sides from 120 to 4096 pixels\n"},
        {"export --channels $'1,\\e' " + Quote(sav) + " -o -",
         "export: --channels: \"\\x1B\" is not a channel number (1 for CH1)\n"},
        {"measure --lang $'zh\\e' " + Quote(sav),
         "--lang: warning: \"zh\\x1B\" is not a language of the tool (zh-Hans or en); using English\n"},
        {"measure $'--x\\e' " + Quote(sav),
         "\"The following argument was not expected: --x\\x1B\"\nRun with --help for more information.\n"},
    };
    for (const auto& o : options) {
        SCOPED_TRACE(o.arguments);
        // Through bash, whose $'...' gives the control characters.
        const RunResult run = RunCommand("cd " + Quote(m_dir.Path()) + " && bash -c " +
                                         Quote(Quote(CliPath()) + " " + o.arguments));
        EXPECT_EQ(run.err.substr(0, o.message.size()), o.message);
    }
}

TEST_F(CliOutputsTest, FoldersThatDoNotExistAreSaidToBeMissing) {
    const std::string sav = Write("a.sav");
    const std::string dir = m_dir.Path();
    const struct {
        std::string arguments;
        std::string message;
    } cases[] = {
        {"render " + Quote(sav) + " -o " + Quote(dir + "/nosuch/"),
         dir + "/nosuch/: cannot write the picture: the folder " + dir + "/nosuch does not exist\n"},
        {"render " + Quote(sav) + " -o " + Quote(dir + "/nosuch/x.png"),
         dir + "/nosuch/x.png: cannot write the picture: the folder " + dir + "/nosuch does not exist\n"},
        {"render " + Quote(sav) + " -o " + Quote(dir + "/a.sav/x.png"),
         dir + "/a.sav/x.png: cannot write the picture: " + dir + "/a.sav is not a folder\n"},
        {"export " + Quote(sav) + " -o " + Quote(dir + "/nosuch/"),
         sav + ": the file could not be written (" + dir + "/nosuch/: the folder " + dir +
             "/nosuch does not exist)\n"},
        {"export " + Quote(sav) + " " + Quote(sav) + " -o " + Quote(dir + "/nosuch/"),
         sav + ": the file could not be written (" + dir + "/nosuch/: the folder " + dir +
             "/nosuch does not exist)\n" + sav + ": the file could not be written (" + dir +
             "/nosuch/: the folder " + dir + "/nosuch does not exist)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const RunResult run = RunCli(c.arguments);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.message);
        EXPECT_TRUE(run.out.empty());
        EXPECT_EQ(Names(dir), std::set<std::string>{"a.sav"});
    }
}

TEST_F(CliOutputsTest, DashIsStandardOutput) {
    Write("a.sav");
    const RunResult picture = CliHere("render a.sav -o -");
    ASSERT_EQ(picture.status, 0) << picture.err;
    EXPECT_EQ(picture.out.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_TRUE(picture.err.empty()) << picture.err;

    const RunResult csv = CliHere("export a.sav -o - --time");
    ASSERT_EQ(csv.status, 0) << csv.err;
    EXPECT_EQ(csv.out,
              "CH_1_us,CH_1_v\r\n0.000000,1.000000\r\n20.000000,0.000000\r\n40.000000,-1.000000\r\n");

    const RunResult all = CliHere("export a.sav -o - --all-frames");
    ASSERT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(all.out, "frame,CH_1\r\n0,1.000000\r\n0,0.000000\r\n0,-1.000000\r\n");

    const RunResult several = CliHere("export a.sav a.sav -o -");
    EXPECT_EQ(several.status, 2);
    EXPECT_EQ(several.err,
              "export: -o -: standard output takes the CSV of one file; name a folder for several\n");
    EXPECT_TRUE(several.out.empty());

    const RunResult failed = CliHere("export a.sav -o - --channels 2");
    EXPECT_EQ(failed.status, 1);
    EXPECT_TRUE(failed.out.empty()) << "nothing of a failed export reaches standard output";
    // No file named "-" and nothing else is left in the folder.
    EXPECT_EQ(Names(m_dir.Path()), std::set<std::string>{"a.sav"});
}

// Every check that can refuse an export runs before its first byte reaches standard output, also when a
// later frame of a screen-image recording refuses it: its first frame, lit all over, would give far more
// text than one chunk.
TEST_F(CliOutputsTest, ARefusedExportWritesNothingToStandardOutput) {
    std::string lit;
    for (int record = 0; record < 156; ++record) {
        lit += std::string("\x01\x01\x01\x01\xff", 5);
    }
    lit += std::string("\x01\x01\x01\x01\x78", 5); // 159600 pixels: 28 skipped rows and 200 shown
    wavegen::GwfDescription file;
    file.dataKind = wavegen::kGwfImageKind;
    file.frames.resize(2);
    for (size_t i = 0; i < 2; ++i) {
        file.frames[i].number = int32_t(i + 1);
        file.frames[i].channels.resize(1);
        file.frames[i].imageSize = 159600;
        file.frames[i].image = i == 0 ? lit : std::string("\x01\x01\x01\x01\x0a", 5);
    }
    ASSERT_TRUE(WriteBytes(m_dir.File("img2.wfr"), wavegen::GwfBytes(file)));
    const RunResult run = CliHere("export img2.wfr --all-frames -o -");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "img2.wfr: the screen image cannot be decoded (frame 2)\n");
    EXPECT_EQ(run.out.size(), 0u);
}

// Standard output is written as the text is made, never staged in a file: a reader that stops early (a
// pipe to head) leaves no file anywhere, neither beside the input nor in the temporary folder.
TEST_F(CliOutputsTest, DashStreamsWithoutAFileOnTheWay) {
    // 200,000 samples: far more text than a pipe holds, so the reader's early stop reaches the writer.
    wavegen::SavChannel channel;
    channel.codes.assign(200000, 153);
    wavegen::SavFrame frame;
    frame.channels = {channel};
    wavegen::SavDescription file;
    file.frames = {frame};
    ASSERT_TRUE(WriteBytes(m_dir.File("a.sav"), wavegen::SavBytes(file)));
    TempDir temporary;
    for (const char* command :
         {"export a.sav -o - --time", "export a.sav -o - --all-frames", "render a.sav -o -"}) {
        SCOPED_TRACE(command);
        const RunResult run =
            RunCommand("cd " + Quote(m_dir.Path()) + " && TMPDIR=" + Quote(temporary.Path()) + " " +
                       Quote(CliPath()) + " " + command + " | head -c 4");
        EXPECT_EQ(run.out.size(), 4u);
        EXPECT_TRUE(Names(temporary.Path()).empty());
        EXPECT_EQ(Names(m_dir.Path()), std::set<std::string>{"a.sav"});
    }
}

// Results that do not reach standard output (a full disk: /dev/full) are a failure of the command: said
// once, on standard error, with the system's reason, and status 1, whatever the command printed.
TEST_F(CliOutputsTest, AFailureOfStandardOutputIsSaid) {
    Write("a.sav");
    const char* const commands[] = {"info a.sav",
                                    "info --json a.sav",
                                    "measure a.sav",
                                    "measure --json a.sav",
                                    "spectrum a.sav",
                                    "spectrum --csv a.sav",
                                    "spectrum --full a.sav",
                                    "export a.sav -o out.csv",
                                    "render a.sav -o -",
                                    "--version",
                                    "measure --help"};
    for (const char* command : commands) {
        SCOPED_TRACE(command);
        const RunResult run = CliHere(std::string(command) + " > /dev/full");
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "standard output: No space left on device\n");
    }
    // The export's own stream says it as the export's failure, naming the file.
    const RunResult csv = CliHere("export a.sav -o - > /dev/full");
    EXPECT_EQ(csv.status, 1);
    EXPECT_EQ(csv.err, "a.sav: the file could not be written (-: No space left on device)\n");
}

// A reader that stops early ends the tool by SIGPIPE, as it ends cat or grep, without a message; where
// SIGPIPE is ignored for the tool, the write fails instead, and that is said with status 1.
TEST_F(CliOutputsTest, AReaderThatStopsEarly) {
    // 200,000 samples: far more text than a pipe holds, so the reader's early stop reaches the writer.
    wavegen::SavChannel channel;
    channel.codes.assign(200000, 153);
    wavegen::SavFrame frame;
    frame.channels = {channel};
    wavegen::SavDescription file;
    file.frames = {frame};
    ASSERT_TRUE(WriteBytes(m_dir.File("big.sav"), wavegen::SavBytes(file)));
    const auto previous = std::signal(SIGPIPE, SIG_DFL); // as from a terminal, whatever the runner set
    for (const char* command :
         {"spectrum --full big.sav", "export big.sav -o -", "info --json --codes big.sav"}) {
        SCOPED_TRACE(command);
        // The tool's status goes to standard error after its own messages.
        const std::string tool = Quote(CliPath()) + " " + command + "; echo \"status $?\" >&2";
        // Grouped, so that the runner's redirection of standard error takes the tool's too.
        RunResult run = RunCommand("(cd " + Quote(m_dir.Path()) + " && (" + tool + ") | head -c 1)");
        EXPECT_EQ(run.out.size(), 1u);
        EXPECT_EQ(run.err, "status " + std::to_string(128 + SIGPIPE) + "\n");

        run = RunCommand("(cd " + Quote(m_dir.Path()) + " && (trap '' PIPE; " + tool + ") | head -c 1)");
        EXPECT_EQ(run.out.size(), 1u);
        const std::string expected = std::string(command).rfind("export", 0) == 0
                                         ? "big.sav: the file could not be written (-: Broken pipe)\n"
                                         : "standard output: Broken pipe\n";
        EXPECT_EQ(run.err, expected + "status 1\n");
    }
    std::signal(SIGPIPE, previous);
}

TEST_F(CliOutputsTest, AnUnknownLanguageIsWarnedOf) {
    const std::string sav = Write("a.sav");
    const struct {
        const char* language;
        const char* warning;
        const char* label; // of the file information, in the language used
    } cases[] = {
        {"fr", "--lang: warning: fr is not a language of the tool (zh-Hans or en); using English\n",
         "File type"},
        {"zh-CN", "--lang: warning: zh-CN is not a language of the tool (zh-Hans or en); using English\n",
         "File type"},
        {"en", "", "File type"},
        {"ZH-HANS", "", "文件类型"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        const RunResult run = RunCli("info " + Quote(sav) + " --lang " + c.language);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, c.warning);
        EXPECT_NE(run.out.find(c.label), std::string::npos) << run.out;
    }
}

TEST_F(CliOutputsTest, CombinationsTheToolRefuses) {
    const std::string sav = Write("a.sav");
    const std::string out = m_dir.File("out");
    const std::string replay = "render: --replay: ";
    const std::string notOffered =
        " is not offered in the replay mode (the application offers it for waveform files only)\n";
    const struct {
        std::string arguments;
        std::string message;
    } cases[] = {
        {"export --all-frames --frame 2",
         "export: --frame: --all-frames writes every frame; give one of the two\n"},
        {"export --all-frames --frame 1",
         "export: --frame: --all-frames writes every frame; give one of the two\n"},
        {"render --replay --zoom x:100,100,200,200", replay + "--zoom" + notOffered},
        {"render --replay --filter low:1k", replay + "--filter" + notOffered},
        {"render --replay --view spectrum", replay + "--view spectrum" + notOffered},
        {"render --replay --window hanning", replay + "--window" + notOffered},
        {"render --replay --view filter-single --filter high:1k", replay + "--filter" + notOffered},
        {"render --replay --cursors 100,200", replay + "--cursors" + notOffered},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const RunResult run = RunCli(c.arguments + " " + Quote(sav) + " -o " + Quote(out));
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, c.message);
        EXPECT_EQ(Names(m_dir.Path()), std::set<std::string>{"a.sav"});
    }
    // The replay mode's own view is drawn.
    const RunResult plain = RunCli("render --replay --view original " + Quote(sav) + " -o " + Quote(out));
    EXPECT_EQ(plain.status, 0) << plain.err;
}

} // namespace

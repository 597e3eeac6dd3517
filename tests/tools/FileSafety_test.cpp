// How the programs write their files: never through a name they did not just create, whole or not at all,
// and nothing left behind when they are interrupted.

#include "support/ChildProcess.h"
#include "support/TempDir.h"
#include "support/ToolRunner.h"
#include "wavegen/SavWriter.h"
#include "wavegen/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <dirent.h>
#include <map>
#include <ostream>
#include <string>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Names = std::vector<std::string>;

Names FolderNames(const std::string& folder) {
    Names names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                names.push_back(name);
            }
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A one-channel recording of `count` sine codes at 1 V/div.
std::string WriteRecording(const TempDir& dir, const std::string& name, uint32_t count) {
    wavegen::SignalSpec spec;
    spec.count = count;
    spec.periods = 50.0;
    spec.amplitude = 60.0;
    spec.offset = 128.0;
    wavegen::SavChannel channel;
    channel.index = 0;
    channel.zeroCode = 128;
    channel.voltsPerDiv = 1000000;
    channel.samplePeriod = 20000000;
    channel.codes = wavegen::Generate(spec);
    wavegen::SavDescription description;
    description.frames.push_back(wavegen::SavFrame{});
    description.frames.back().channels.push_back(channel);
    const std::string path = dir.File(name);
    std::string error;
    EXPECT_TRUE(wavegen::WriteSavFile(description, path, error)) << error;
    return path;
}

// ---------------------------------------------------------------------------------------------------------
// An export interrupted mid-write.

struct Interruption {
    const char* name;
    int signal;
};

void PrintTo(const Interruption& interruption, std::ostream* out) {
    *out << interruption.name;
}

class InterruptedExportTest : public ::testing::TestWithParam<Interruption> {};

TEST_P(InterruptedExportTest, LeavesNothingInTheTargetFolder) {
    TempDir input;
    TempDir output;
    // Four million samples: about 40 MB of text, written in 1 MB pieces.
    const std::string recording = WriteRecording(input, "big.sav", 4000000);
    ChildProcess cli({CliPath(), "export", recording, "-o", output.File("big.csv")}, {"LANG=C"});
    ASSERT_TRUE(cli.Started());

    // The export is under way once the file it writes holds data: its descriptor points into the output
    // folder (a named temporary file, or an unnamed one the system names after its inode).
    bool midWrite = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!midWrite && cli.Running() && std::chrono::steady_clock::now() < deadline) {
        for (const ChildProcess::OpenFile& file : cli.OpenFilesIn(output.Path())) {
            midWrite = midWrite || file.position > 0;
        }
        if (!midWrite) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    ASSERT_TRUE(midWrite) << "the export ended (status " << cli.Wait() << ") before it could be interrupted";
    ASSERT_TRUE(cli.Signal(GetParam().signal));
    const int status = cli.Wait();
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), GetParam().signal) << "the tool ends as the signal's default action ends it";
    EXPECT_EQ(FolderNames(output.Path()), Names{});
}

INSTANTIATE_TEST_SUITE_P(EverySignal, InterruptedExportTest,
                         ::testing::Values(Interruption{"Interrupt", SIGINT},
                                           Interruption{"Terminate", SIGTERM},
                                           Interruption{"HangUp", SIGHUP}),
                         [](const ::testing::TestParamInfo<Interruption>& row) { return row.param.name; });

// ---------------------------------------------------------------------------------------------------------
// Files are written only through the descriptor that created them.

// What happened to the names of a watched folder, in order.
class FolderWatch {
public:
    explicit FolderWatch(const std::string& folder) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (m_fd >= 0) {
            // Closes are watched too: the system merges an event into an identical one just before it, so
            // without them a second open right after the first would not show.
            m_ok = ::inotify_add_watch(m_fd, folder.c_str(),
                                       IN_CREATE | IN_OPEN | IN_CLOSE | IN_MOVED_FROM | IN_MOVED_TO |
                                           IN_DELETE) >= 0;
        }
    }
    ~FolderWatch() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    bool Ok() const { return m_ok; }

    // Every open of a name in the folder that is not the open that created it: an existing file, or a
    // file created earlier and opened again, reached by name. Empty when there is none. An unnamed
    // temporary file (O_TMPFILE) shows as "#" and its inode number, opened once without a create event.
    std::vector<std::string> OpensByName() {
        std::vector<std::string> problems;
        std::map<std::string, bool> justCreated;
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
            if (length <= 0) {
                break;
            }
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += ssize_t(sizeof(inotify_event) + event->len);
                if (event->len == 0 || (event->mask & IN_ISDIR) != 0) {
                    continue; // the folder itself
                }
                const std::string name = event->name;
                if (IsUnnamedFile(name) && justCreated.count(name) == 0) {
                    justCreated[name] = true;
                }
                if ((event->mask & IN_CREATE) != 0) {
                    justCreated[name] = true;
                } else if ((event->mask & IN_OPEN) != 0) {
                    if (!justCreated[name]) {
                        problems.push_back(name);
                    }
                    justCreated[name] = false;
                } else if ((event->mask & IN_CLOSE) == 0) {
                    justCreated[name] = false;
                }
            }
        }
        return problems;
    }

private:
    static bool IsUnnamedFile(const std::string& name) {
        return name.size() > 1 && name[0] == '#' &&
               std::all_of(name.begin() + 1, name.end(), [](char c) { return c >= '0' && c <= '9'; });
    }

    int m_fd;
    bool m_ok = false;
};

TEST(FileSafetyTest, ProgramsWriteOnlyThroughTheFilesTheyCreate) {
    TempDir input;
    const std::string recording = WriteRecording(input, "sine.sav", 2800);
    ASSERT_TRUE(WriteBytes(input.File("sine.json"), R"({"frames": [{"channels": [{"codes": [1, 2, 3]}]}]})"));
    const struct {
        const char* what;
        const char* target;
        std::string command;
    } cases[] = {
        {"render replaces its picture", "out.png", Quote(CliPath()) + " render " + Quote(recording) + " -o "},
        {"export numbers around an existing file", "out.csv",
         Quote(CliPath()) + " export " + Quote(recording) + " -o "},
        {"the wave generator replaces its file", "out.sav",
         Quote(WavegenPath()) + " " + Quote(input.File("sine.json")) + " "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir output;
        ASSERT_TRUE(WriteBytes(output.File(c.target), "previous"));
        FolderWatch watch(output.Path());
        ASSERT_TRUE(watch.Ok());
        const RunResult run = RunCommand(c.command + Quote(output.File(c.target)));
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(watch.OpensByName(), std::vector<std::string>{});
        const Names names = FolderNames(output.Path());
        EXPECT_TRUE(std::all_of(names.begin(), names.end(), [](const std::string& n) { return n[0] != '.'; }))
            << "no hidden file stays";
    }
}

// A file-size limit (ulimit -f) makes the writes past it fail with EFBIG instead of ending the program by
// SIGXFSZ: every program says so, ends with status 1 and leaves neither the file nor a temporary one.
TEST(FileSafetyTest, AFileSizeLimitIsAFailureThatLeavesNothing) {
    TempDir input;
    const std::string recording = WriteRecording(input, "big.sav", 400000); // 800 KB of codes
    ASSERT_TRUE(
        WriteBytes(input.File("big.json"),
                   R"({"frames": [{"channels": [{"signal": {"shape": "sine", "count": 400000}}]}]})"));
    const struct {
        const char* what;
        std::string command; // the target's path follows
        const char* target;
    } cases[] = {
        {"the wave generator", Quote(WavegenPath()) + " " + Quote(input.File("big.json")) + " ", "out.sav"},
        {"an export", Quote(CliPath()) + " export " + Quote(recording) + " -o ", "out.csv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir output;
        // 100 blocks of the shell's ulimit (512 or 1024 bytes): far below what is written.
        const RunResult run = RunCommand("ulimit -f 100 && exec " + c.command + Quote(output.File(c.target)));
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("File too large"), std::string::npos) << run.err;
        EXPECT_EQ(FolderNames(output.Path()), Names{});
    }
}

// Any name the file system takes can be written: the temporary file's name does not grow with the target's.
TEST(FileSafetyTest, TargetNamesUpToTheFileSystemsLimit) {
    TempDir input;
    const std::string recording = WriteRecording(input, "sine.sav", 2800);
    ASSERT_TRUE(WriteBytes(input.File("sine.json"), R"({"frames": [{"channels": [{"codes": [1, 2, 3]}]}]})"));
    for (size_t length = 242; length <= 255; ++length) {
        SCOPED_TRACE(length);
        TempDir output;
        const std::string csv = std::string(length - 4, 'c') + ".csv";
        const std::string png = std::string(length - 4, 'p') + ".png";
        const std::string sav = std::string(length - 4, 's') + ".sav";
        RunResult run = RunCli("export " + Quote(recording) + " -o " + Quote(output.File(csv)));
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, output.File(csv) + "\n");
        run = RunCli("render " + Quote(recording) + " -o " + Quote(output.File(png)));
        ASSERT_EQ(run.status, 0) << run.err;
        run = RunCommand(Quote(WavegenPath()) + " " + Quote(input.File("sine.json")) + " " +
                         Quote(output.File(sav)));
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(FolderNames(output.Path()), (Names{csv, png, sav}));
    }

    // A name longer than the file system takes is refused with the system's reason, and nothing is left.
    TempDir output;
    const std::string tooLong = output.File(std::string(252, 'c') + ".csv");
    const RunResult run = RunCli("export " + Quote(recording) + " -o " + Quote(tooLong));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("File name too long"), std::string::npos) << run.err;
    EXPECT_EQ(FolderNames(output.Path()), Names{});
}

} // namespace

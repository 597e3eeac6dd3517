// `scopeline-cli measure` and `export` with --jobs: files handled side by side must print exactly what one
// job prints, in the order of the arguments, and exports whose names collide must each get a name of their
// own in that order. Also the runner underneath: results delivered in order, memory bounded.

#include "cli/FileJobs.h"
#include "support/TempDir.h"
#include "support/ToolRunner.h"
#include "wavegen/DatWriter.h"
#include "wavegen/SavWriter.h"
#include "wavegen/Signals.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// --- The runner ---------------------------------------------------------------------------------------

// Index i takes longer the lower it is within each group of four, so later indices often finish first.
void Stagger(size_t index) {
    std::this_thread::sleep_for(std::chrono::microseconds(300 * (3 - index % 4)));
}

TEST(FileJobsTest, JobsShareTheThreadsBetweenFilesAndFrames) {
    const struct {
        uint32_t jobs;
        size_t files;
        uint32_t fileThreads;
        uint32_t frameThreads;
    } cases[] = {
        {0, 5, 1, 0}, // not given: files one at a time, frames on every core
        {1, 5, 1, 1}, {2, 1, 1, 2}, {2, 2, 2, 1},
        {2, 9, 2, 1}, {8, 3, 3, 2}, // 8 / 3 threads per file, rounded down
        {5, 2, 2, 2}, {4, 0, 1, 4}, // no file: nothing runs, nothing to share
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.jobs << " jobs, " << c.files << " files");
        const JobShare share = ShareJobs(c.jobs, c.files);
        EXPECT_EQ(share.fileThreads, c.fileThreads);
        EXPECT_EQ(share.frameThreads, c.frameThreads);
    }
}

TEST(FileJobsTest, ResultsArriveInOrderWithAtMostThreadsHeldBeyondTheOneDelivered) {
    const struct {
        size_t count;
        uint32_t threads;
    } cases[] = {{0, 4}, {1, 4}, {6, 1}, {7, 2}, {25, 3}, {3, 8}, {40, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.count << " results on " << c.threads << " threads");
        std::atomic<size_t> delivered{0}; // deliveries finished
        std::atomic<size_t> beyondBound{0};
        std::vector<size_t> order;
        RunInOrder<size_t>(
            c.count, c.threads,
            [&](size_t index) {
                // Started only while fewer than `threads` results wait or are made besides the one being
                // delivered.
                if (index > delivered.load() + c.threads) {
                    ++beyondBound;
                }
                Stagger(index);
                return index * 10;
            },
            [&](size_t index, size_t& result) {
                EXPECT_EQ(result, index * 10);
                order.push_back(index);
                Stagger(index + 2);
                ++delivered;
            });
        std::vector<size_t> expected;
        for (size_t i = 0; i < c.count; ++i) {
            expected.push_back(i);
        }
        EXPECT_EQ(order, expected);
        EXPECT_EQ(beyondBound.load(), 0u);
    }
}

TEST(FileJobsTest, AnExceptionOfAJobComesOutAfterTheThreadsStopped) {
    std::vector<size_t> order;
    EXPECT_THROW(RunInOrder<size_t>(
                     20, 3,
                     [](size_t index) -> size_t {
                         if (index == 5) {
                             throw std::runtime_error("job 5");
                         }
                         return index;
                     },
                     [&](size_t index, size_t&) { order.push_back(index); }),
                 std::runtime_error);
    // Nothing from index 5 on is delivered.
    EXPECT_LE(order.size(), 5u);
}

TEST(FileJobsTest, TurnsComeInIndexOrderWhateverOrderTheJobsEnd) {
    // Each job waits for its turn, notes its index and ends; every fourth job ends at once without a turn
    // (a failure), which must not hold up the ones after it.
    for (const uint32_t threads : {2u, 3u, 6u}) {
        SCOPED_TRACE(threads);
        constexpr size_t kCount = 30;
        OrderedTurns turns(kCount);
        std::mutex mutex;
        std::vector<size_t> taken;
        RunInOrder<int>(
            kCount, threads,
            [&](size_t index) {
                if (index % 4 == 1) {
                    turns.Done(index);
                    return 0;
                }
                Stagger(index);
                turns.Wait(index);
                {
                    const std::lock_guard<std::mutex> lock(mutex);
                    taken.push_back(index);
                }
                turns.Done(index);
                return 0;
            },
            [](size_t, int&) {});
        std::vector<size_t> expected;
        for (size_t i = 0; i < kCount; ++i) {
            if (i % 4 != 1) {
                expected.push_back(i);
            }
        }
        EXPECT_EQ(taken, expected);
    }
}

// --- The commands -------------------------------------------------------------------------------------

// 40 mV per code, zero code 128, 5 us per sample.
wavegen::SavChannel Channel(uint8_t index, wavegen::Shape shape, double periods, double amplitude) {
    wavegen::SignalSpec spec;
    spec.shape = shape;
    spec.count = 2000;
    spec.periods = periods;
    spec.amplitude = amplitude;
    wavegen::SavChannel channel;
    channel.index = index;
    channel.samplePeriod = 5000000; // the zero code and scale are the defaults
    channel.codes = wavegen::Generate(spec);
    return channel;
}

// `frames` frames whose CH1 sine grows by a code per frame, CH2 a square wave.
std::string Recording(int32_t frames, double periods) {
    wavegen::SavDescription d;
    for (int32_t k = 0; k < frames; ++k) {
        wavegen::SavFrame frame;
        frame.channels = {Channel(0, wavegen::Shape::Sine, periods, 40 + k),
                          Channel(1, wavegen::Shape::Square, 5, 30)};
        d.frames.push_back(frame);
    }
    return wavegen::SavBytes(d);
}

// The path of the batch whose file name is `name`.
std::string PathOf(const std::vector<std::string>& paths, const std::string& name) {
    for (const std::string& path : paths) {
        if (path.size() >= name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0) {
            return path;
        }
    }
    return "no " + name;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class CliJobsTest : public ::testing::Test {
protected:
    // A batch whose first files are the largest (so later ones tend to finish first), with a damaged file
    // and a missing one among them, and two files of the same name in different folders.
    std::vector<std::string> Batch() {
        std::vector<std::string> paths;
        const int32_t frames[] = {60, 45, 30, 3, 20, 1, 12};
        for (size_t i = 0; i < std::size(frames); ++i) {
            const std::string folder = m_dir.File(i % 2 == 0 ? "a" : "b");
            ::mkdir(folder.c_str(), 0755);
            const std::string path = folder + "/" + (i < 2 ? "same.sav" : "r" + std::to_string(i) + ".sav");
            EXPECT_TRUE(WriteBytes(path, Recording(frames[i], 3.0 + static_cast<double>(i))));
            paths.push_back(path);
            if (i == 2) {
                paths.push_back(m_dir.File("damaged.sav"));
                EXPECT_TRUE(WriteBytes(paths.back(), Recording(2, 4).substr(0, 300)));
            }
            if (i == 4) {
                paths.push_back(m_dir.File("missing.sav"));
            }
        }
        return paths;
    }

    static std::string Arguments(const std::vector<std::string>& paths) {
        std::string text;
        for (const std::string& path : paths) {
            text += " " + Quote(path);
        }
        return text;
    }

    TempDir m_dir;
};

TEST_F(CliJobsTest, MeasureWithJobsPrintsWhatOneJobPrints) {
    const std::vector<std::string> paths = Batch();
    const std::string files = Arguments(paths);
    const char* options[] = {
        "",
        "--json",
        "--csv",
        "--frame 2 --channel 1",
        "--between 1m,6m --json",
        "--all-frames --json",
        "--all-frames --csv",
        "--stats",
        "--stats --csv",
        "--all-frames --stats",
        "--all-frames --stats --csv",
        "--all-frames --stats --json --channel 2",
    };
    for (const char* option : options) {
        SCOPED_TRACE(option);
        const RunResult one = RunCli(std::string("measure ") + option + " --jobs 1" + files);
        // Every file but the damaged and the missing one is measured (the frame 2 case: every file with a
        // second frame).
        EXPECT_EQ(one.status, 1);
        EXPECT_NE(one.err.find(PathOf(paths, "damaged.sav")), std::string::npos) << one.err;
        EXPECT_NE(one.err.find(PathOf(paths, "missing.sav")), std::string::npos) << one.err;
        EXPECT_FALSE(one.out.empty());
        const RunResult serial = RunCli(std::string("measure ") + option + files);
        EXPECT_EQ(serial.out, one.out);
        EXPECT_EQ(serial.err, one.err);
        for (const char* jobs : {"2", "3", "16"}) {
            SCOPED_TRACE(jobs);
            const RunResult run = RunCli(std::string("measure ") + option + " --jobs " + jobs + files);
            EXPECT_EQ(run.status, one.status);
            EXPECT_EQ(run.out, one.out);
            EXPECT_EQ(run.err, one.err);
        }
    }
}

TEST_F(CliJobsTest, MeasureJsonWithJobsIsEachFileMeasuredAloneInArgumentOrder) {
    // Independent of how the files' texts are joined: JSON lines of several files are those of each file
    // alone, one file after the other.
    const std::vector<std::string> paths = Batch();
    for (const char* option : {"--json", "--all-frames --json", "--stats --json"}) {
        SCOPED_TRACE(option);
        std::string expectedOut;
        std::string expectedErr;
        for (const std::string& path : paths) {
            const RunResult alone = RunCli(std::string("measure ") + option + " " + Quote(path));
            expectedOut += alone.out;
            expectedErr += alone.err;
        }
        const RunResult run = RunCli(std::string("measure ") + option + " --jobs 4" + Arguments(paths));
        EXPECT_EQ(run.out, expectedOut);
        EXPECT_EQ(run.err, expectedErr);
    }
}

// The name an export into a folder takes at a moment of the local clock: "WAV_" and year, month, day,
// hour, minute and second without leading zeros.
std::string ExportName(std::time_t when) {
    std::tm parts{};
    ::localtime_r(&when, &parts);
    return "WAV_" + std::to_string(parts.tm_year + 1900) + std::to_string(parts.tm_mon + 1) +
           std::to_string(parts.tm_mday) + std::to_string(parts.tm_hour) + std::to_string(parts.tm_min) +
           std::to_string(parts.tm_sec);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

TEST_F(CliJobsTest, ExportsWithJobsNeverShareOrReplaceANameAndNumberInArgumentOrder) {
    const std::vector<std::string> all = Batch();
    std::vector<std::string> paths;
    for (const std::string& path : all) {
        if (path.find("damaged") == std::string::npos && path.find("missing") == std::string::npos) {
            paths.push_back(path);
        }
    }
    const struct {
        const char* jobs;
        const char* options;
    } cases[] = {{"2", ""}, {"3", "--time"}, {"4", "--all-frames"}, {"16", "--channels 2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "--jobs " << c.jobs << " " << c.options);
        const std::string out = m_dir.File(std::string("out") + c.jobs);
        ASSERT_EQ(::mkdir(out.c_str(), 0755), 0);
        // Every name the exports can take in the next minute is taken already: each export must take a
        // numbered name, and threads that finish together race for the same ones.
        const std::time_t now = std::time(nullptr);
        std::map<std::string, std::string> kept;
        for (std::time_t t = now - 1; t < now + 60; ++t) {
            const std::string path = out + "/" + ExportName(t) + ".csv";
            kept[path] = "kept " + std::to_string(t) + "\n";
            ASSERT_TRUE(WriteBytes(path, kept[path]));
        }
        const RunResult run = RunCli(std::string("export ") + c.options + " --jobs " + c.jobs + " -o " +
                                     Quote(out) + Arguments(paths));
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        const std::vector<std::string> written = Lines(run.out);
        ASSERT_EQ(written.size(), paths.size()) << run.out;
        std::set<std::string> distinct(written.begin(), written.end());
        EXPECT_EQ(distinct.size(), written.size()) << run.out;
        std::map<std::string, int> lastNumber; // of each moment's name
        for (size_t i = 0; i < written.size(); ++i) {
            SCOPED_TRACE(written[i]);
            EXPECT_EQ(kept.count(written[i]), 0u) << "a kept name was reused";
            // Line i names the file of argument i: its CSV is that file exported alone.
            const RunResult alone = RunCli(std::string("export ") + c.options + " -o - " + Quote(paths[i]));
            ASSERT_EQ(alone.status, 0) << alone.err;
            EXPECT_EQ(ReadFile(written[i]), alone.out);
            // "<moment>_<n>.csv": within a moment, the numbers grow with the arguments.
            const size_t underscore = written[i].rfind('_');
            ASSERT_NE(underscore, std::string::npos);
            const std::string moment = written[i].substr(0, underscore);
            const int number = std::stoi(written[i].substr(underscore + 1));
            EXPECT_GE(number, 2);
            if (lastNumber.count(moment) != 0) {
                EXPECT_GT(number, lastNumber[moment]);
            }
            lastNumber[moment] = number;
        }
        for (const auto& [path, bytes] : kept) {
            EXPECT_EQ(ReadFile(path), bytes) << path;
        }
    }
}

TEST_F(CliJobsTest, ExportWithJobsNamesTheFailuresInArgumentOrder) {
    const std::vector<std::string> paths = Batch();
    const std::string out = m_dir.File("out");
    ASSERT_EQ(::mkdir(out.c_str(), 0755), 0);
    const RunResult run = RunCli("export --jobs 3 -o " + Quote(out) + Arguments(paths));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(Lines(run.out).size(), paths.size() - 2);
    const size_t damaged = run.err.find(PathOf(paths, "damaged.sav"));
    const size_t missing = run.err.find(PathOf(paths, "missing.sav"));
    ASSERT_NE(damaged, std::string::npos) << run.err;
    ASSERT_NE(missing, std::string::npos) << run.err;
    EXPECT_LT(damaged, missing);
    EXPECT_EQ(Lines(run.err).size(), 2u) << run.err;
}

TEST_F(CliJobsTest, ExportJobsAreChecked) {
    const std::vector<std::string> paths = Batch();
    for (const char* jobs : {"0", "-1", "two", "1.5", "1025"}) {
        SCOPED_TRACE(jobs);
        const RunResult run = RunCli(std::string("export --jobs=") + jobs + " -o " + Quote(m_dir.Path()) +
                                     " " + Quote(paths[0]));
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("export: --jobs: "), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty());
    }
}

} // namespace

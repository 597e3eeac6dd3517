// Peak memory of every scopeline-cli command against the size of the file it reads. Goal: a peak within
// twice the file's size plus a fixed amount (the program's own, about 15 MB for `render`), for every command,
// with and without --replay, on every file shape.
//
// The shapes are the files that once took many times their size: SAV files of 500 and 1000 frames of 255
// empty channels (7.9 and 15.9 MB), one of 2000 frames of 255 channels of one code (32.8 MB), and an
// ordinary recording, a REC of 1000 frames of 4 channels of 5000 codes (40.3 MB). They are written once into
// a scratch folder under the system's temporary folder.
//
// Each run starts the built scopeline-cli as a child process (output to /dev/null) and reads the peak
// resident size of that child from wait4. Counters: peak_MB, file_MB, peak_per_file (the peak over the
// file's size) and over_2x_MB (the peak less twice the file's size: the fixed part, which must not grow
// with the file). The time is the child's whole run.

#include "support/QuietChild.h"
#include "support/ScratchDir.h"
#include "wavegen/SavWriter.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

namespace {

struct Shape {
    const char* name;
    const char* file;
    uint16_t frames;
    uint8_t channels;
    uint32_t codesPerChannel;
};

const Shape kShapes[] = {
    {"empty500", "empty500.sav", 500, 255, 0},
    {"empty1000", "empty1000.sav", 1000, 255, 0},
    {"oneCode2000", "onecode2000.sav", 2000, 255, 1},
    {"ordinary", "ordinary.rec", 1000, 4, 5000},
};

struct Command {
    const char* name;
    std::vector<std::string> arguments; // before the file; "OUT" names the scratch output
};

const Command kCommands[] = {
    {"info", {"info"}},
    {"infoJson", {"info", "--json"}},
    {"infoJsonCodes", {"info", "--json", "--codes"}},
    {"render", {"render", "-o", "OUT.png"}},
    {"measure", {"measure"}},
    {"spectrum", {"spectrum"}},
    {"export", {"export", "-o", "OUT"}},
};

// The shapes' files, written once.
class Files {
public:
    static const Files& Get() {
        static const Files files;
        return files;
    }
    bool Ready() const { return m_ready; }
    std::string Path(const Shape& shape) const { return m_dir.File(shape.file); }
    std::string Output(const std::string& name) const { return m_dir.File(name); }

private:
    Files() {
        if (!m_dir.Valid()) {
            return;
        }
        std::filesystem::create_directory(m_dir.File("out"));
        m_ready = true;
        for (const Shape& shape : kShapes) {
            std::string error;
            const wavegen::SavFrame frame = wavegen::UniformSavFrame(shape.channels, shape.codesPerChannel);
            m_ready = m_ready && wavegen::WriteRepeatedSavFile(wavegen::SavDescription{}, frame, shape.frames,
                                                               Path(shape), error);
        }
    }

    benchsupport::ScratchDir m_dir;
    bool m_ready = false;
};

// Runs the program and gives the peak resident size of its process in bytes (0 when it could not run).
int64_t PeakOfChild(const std::vector<std::string>& argv) {
    struct rusage usage {};
    benchsupport::RunQuietChild(argv, &usage);
    return int64_t{usage.ru_maxrss} * 1024; // kilobytes on Linux
}

void PeakMemory(benchmark::State& state, const Shape& shape, const Command& command, bool replay) {
    const Files& files = Files::Get();
    if (!files.Ready()) {
        state.SkipWithError("the scratch files could not be written");
        return;
    }
    std::vector<std::string> argv{SCOPELINE_CLI_PATH};
    for (const std::string& argument : command.arguments) {
        argv.push_back(argument == "OUT.png" ? files.Output("out.png")
                       : argument == "OUT"   ? files.Output("out")
                                             : argument);
    }
    argv.push_back(files.Path(shape));
    if (replay) {
        argv.push_back("--replay");
    }
    struct stat info {};
    ::stat(files.Path(shape).c_str(), &info);
    const double fileBytes = double(info.st_size);
    int64_t peak = 0;
    for (auto _ : state) {
        peak = PeakOfChild(argv);
        // The export never replaces a file: each run writes a new one, removed again here.
        std::filesystem::remove_all(files.Output("out"));
        std::filesystem::create_directory(files.Output("out"));
    }
    if (peak == 0) {
        state.SkipWithError("scopeline-cli could not be run");
        return;
    }
    state.counters["peak_MB"] = double(peak) / 1.0e6;
    state.counters["file_MB"] = fileBytes / 1.0e6;
    state.counters["peak_per_file"] = double(peak) / fileBytes;
    state.counters["over_2x_MB"] = (double(peak) - 2.0 * fileBytes) / 1.0e6;
}

const bool kRegistered = [] {
    for (const Shape& shape : kShapes) {
        for (const Command& command : kCommands) {
            for (const bool replay : {false, true}) {
                const std::string name = std::string("BM_PeakMemory/") + shape.name + "/" + command.name +
                                         (replay ? "/replay" : "/copy");
                benchmark::RegisterBenchmark(name.c_str(), PeakMemory, shape, command, replay)
                    ->Iterations(1)
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
            }
        }
    }
    return true;
}();

} // namespace

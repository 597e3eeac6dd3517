#pragma once

// Runs bench/reference/numpy_reference.py, which times a numpy or scipy call inside its own interpreter, and
// hands its times to Google Benchmark as manual iteration times, so the reference appears in the same run
// and table as the code it is compared with. The interpreter is the first of $SCOPELINE_PYTHON,
// /usr/bin/python3 and python3 on the PATH that has numpy; without one, or without scipy for scipy's
// reference, the benchmark is skipped with the reason (scripts/setup installs python3-numpy and
// python3-scipy).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace benchsupport {

// Runs `argv` and gives its standard output, or nothing when it could not start or did not exit with 0.
inline bool RunForOutput(const std::vector<std::string>& argv, std::string& output) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    pid_t child = -1;
    const int spawned = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    output.clear();
    char buffer[4096];
    ssize_t n = 0;
    while (spawned == 0 && (n = ::read(pipeEnds[0], buffer, sizeof buffer)) != 0) {
        if (n > 0) {
            output.append(buffer, static_cast<size_t>(n));
        }
    }
    ::close(pipeEnds[0]);
    if (spawned != 0) {
        return false;
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The interpreter with numpy, or "" when there is none.
inline const std::string& Python() {
    static const std::string python = [] {
        std::vector<std::string> candidates;
        if (const char* chosen = std::getenv("SCOPELINE_PYTHON")) {
            candidates.emplace_back(chosen);
        }
        candidates.emplace_back("/usr/bin/python3");
        candidates.emplace_back("python3");
        for (const std::string& candidate : candidates) {
            std::string ignored;
            if (RunForOutput({candidate, "-c", "import numpy"}, ignored)) {
                return candidate;
            }
        }
        return std::string();
    }();
    return python;
}

// Times `work` (rfft, sosfiltfilt, stats or framestats, see the script) on state.range(0) samples, with
// the script's further arguments `extra`; each iteration counts `items` samples (state.range(0) when 0).
// Register with ->UseManualTime()->Iterations(N): the script runs N repetitions and each iteration reports
// one of them.
inline void RunPythonReference(benchmark::State& state, const char* work,
                               const std::vector<std::string>& extra = {}, int64_t items = 0) {
    if (Python().empty()) {
        state.SkipWithError(
            "no python3 with numpy and scipy (scripts/setup installs python3-numpy, python3-scipy)");
        return;
    }
    const int64_t repetitions = state.max_iterations;
    std::string output;
    std::vector<std::string> argv{Python(), SCOPELINE_NUMPY_REFERENCE, work, std::to_string(state.range(0)),
                                  std::to_string(repetitions)};
    argv.insert(argv.end(), extra.begin(), extra.end());
    if (!RunForOutput(argv, output)) {
        state.SkipWithError("the reference script failed (is scipy installed? scripts/setup installs it)");
        return;
    }
    std::vector<double> seconds;
    for (size_t start = 0; start < output.size();) {
        size_t end = output.find('\n', start);
        end = end == std::string::npos ? output.size() : end;
        if (end > start) {
            seconds.push_back(std::strtod(output.c_str() + start, nullptr));
        }
        start = end + 1;
    }
    if (seconds.empty()) {
        state.SkipWithError("the numpy reference script printed no times");
        return;
    }
    size_t next = 0;
    for (auto _ : state) {
        state.SetIterationTime(seconds[next++ % seconds.size()]);
    }
    state.SetItemsProcessed(state.iterations() * (items != 0 ? items : state.range(0)));
}

} // namespace benchsupport

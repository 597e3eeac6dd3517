#pragma once

// Runs a program as a child process with its standard output and error sent to /dev/null, for the benchmarks
// that time or weigh the command-line tool as a user runs it.

#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace benchsupport {

// Runs `argv` (argv[0] the program's path) and waits for it. True when it ran and exited with status 0;
// `usage` (when given) receives its resource use (peak resident size among it).
inline bool RunQuietChild(const std::vector<std::string>& argv, struct rusage* usage = nullptr) {
    std::vector<char*> pointers;
    for (const std::string& argument : argv) {
        pointers.push_back(const_cast<char*>(argument.c_str()));
    }
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int started = posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) {
        return false;
    }
    int status = 0;
    struct rusage ignored {};
    if (::wait4(pid, &status, 0, usage != nullptr ? usage : &ignored) != pid) {
        return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace benchsupport

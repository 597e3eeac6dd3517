#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// A program started without a shell, for tests that watch or signal it while it runs. Standard input,
// output and error go to /dev/null; SIGINT, SIGTERM and SIGHUP start with their default actions, as from a
// terminal, whatever the test runner set. A child still running when the object goes is killed and reaped.
class ChildProcess {
public:
    // Runs `arguments[0]` (a path) with the arguments, this process's environment with `environment`
    // ("NAME=value") added or replacing, in `folder` (the current one when empty).
    explicit ChildProcess(const std::vector<std::string>& arguments,
                          const std::vector<std::string>& environment = {}, const std::string& folder = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }
    bool Running();
    bool Signal(int signal);
    // Waits for the end and returns the wait status (-1 when there is no child).
    int Wait();

    // The files the running child holds open whose paths lie in `folder` (deleted ones included, as the
    // system names them), each with its descriptor's file position.
    struct OpenFile {
        std::string path;
        long long position = 0;
    };
    std::vector<OpenFile> OpenFilesIn(const std::string& folder) const;

    // Whether the child catches `signal` with a handler of its own.
    bool Catches(int signal) const;

private:
    pid_t m_pid = -1;
    int m_status = -1;
    bool m_reaped = false;
};

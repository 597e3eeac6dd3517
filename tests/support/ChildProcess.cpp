/*
 * Starts a program with fork and execve, using the inherited environment plus the given entries.
 * Its standard streams go to /dev/null, and it starts in an optional folder. The pid is kept for
 * later calls. Running polls without blocking and Wait blocks; both record the exit status once
 * through m_reaped and m_status. The destructor kills and reaps a child that no one waited for.
 * OpenFilesIn and Catches inspect the running child through /proc.
 */
#include "support/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

ChildProcess::ChildProcess(const std::vector<std::string>& arguments,
                           const std::vector<std::string>& environment, const std::string& folder) {
    // With no program to run, no process is started.
    if (arguments.empty()) {
        return;
    }
    // Everything the child needs is prepared before fork: after it only system calls are safe.
    std::vector<std::string> variables;
    // Names are compared up to the first '=', or the whole entry if there is none. Any inherited
    // variable whose name matches an added entry is dropped, so "HOME=/x" replaces HOME instead of
    // duplicating it.
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const std::string& added : environment) {
            replaced = replaced || added.substr(0, added.find('=')) == name;
        }
        if (!replaced) {
            variables.push_back(entry);
        }
    }
    variables.insert(variables.end(), environment.begin(), environment.end());
    // argv and envp point into arguments and variables. Both stay alive in the parent and the
    // child until execve copies them.
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& variable : variables) {
        envp.push_back(const_cast<char*>(variable.c_str()));
    }
    envp.push_back(nullptr);

    // fork returns 0 in the child, the child's pid in the parent, and -1 on failure.
    m_pid = ::fork();
    if (m_pid == 0) {
        // execve resets caught signals to their defaults but keeps ignored ones ignored. Setting
        // SIG_DFL here also undoes an ignored SIGPIPE or SIGINT inherited from the parent.
        struct sigaction standard {};
        standard.sa_handler = SIG_DFL;
        for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
            ::sigaction(signal, &standard, nullptr);
        }
        sigset_t none;
        // The signal mask survives execve, so it is cleared to let these signals reach the child.
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        const int null = ::open("/dev/null", O_RDWR);
        // A failed open or chdir exits with 127, the same code as a failed execve, so both read as
        // "could not start".
        if (null < 0 || (!folder.empty() && ::chdir(folder.c_str()) != 0)) {
            ::_exit(127);
        }
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
}

ChildProcess::~ChildProcess() {
    // SIGKILL followed by Wait leaves no zombie behind for a child that was never reaped.
    if (Started() && !m_reaped) {
        ::kill(m_pid, SIGKILL);
        Wait();
    }
}

bool ChildProcess::Running() {
    if (!Started() || m_reaped) {
        return false;
    }
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child runs, its pid once it has ended (the status
    // is stored then), and -1 on error, which counts as not running.
    const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
    if (done == m_pid) {
        m_reaped = true;
        m_status = status;
        return false;
    }
    return done == 0;
}

bool ChildProcess::Signal(int signal) {
    // Once the child is reaped, its pid may belong to another process, so no signal is sent.
    return Started() && !m_reaped && ::kill(m_pid, signal) == 0;
}

int ChildProcess::Wait() {
    if (!Started()) {
        return -1;
    }
    if (!m_reaped) {
        int status = 0;
        pid_t done = -1;
        // waitpid is retried when a signal interrupts it. Any other failure stores -1 as the
        // status.
        do {
            done = ::waitpid(m_pid, &status, 0);
        } while (done < 0 && errno == EINTR);
        m_reaped = true;
        m_status = done == m_pid ? status : -1;
    }
    // This is the raw waitpid status, so callers decode it with WIFEXITED and related macros. A
    // later call returns the same value.
    return m_status;
}

std::vector<ChildProcess::OpenFile> ChildProcess::OpenFilesIn(const std::string& folder) const {
    std::vector<OpenFile> files;
    // /proc/<pid>/fd holds one symbolic link per open descriptor, pointing at the opened path.
    const std::string fds = "/proc/" + std::to_string(m_pid) + "/fd";
    DIR* dir = ::opendir(fds.c_str());
    if (dir == nullptr) {
        return files;
    }
    // The trailing slash keeps "/tmp/ab" from matching the folder "/tmp/a".
    const std::string prefix = folder + "/";
    while (const dirent* entry = ::readdir(dir)) {
        const std::string fd = entry->d_name;
        if (fd == "." || fd == "..") {
            continue;
        }
        char target[4096];
        // readlink does not add a terminating NUL, so only the returned length is used.
        const ssize_t length = ::readlink((fds + "/" + fd).c_str(), target, sizeof target - 1);
        if (length <= 0 || std::string(target, size_t(length)).compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        OpenFile file;
        file.path.assign(target, size_t(length));
        std::ifstream info("/proc/" + std::to_string(m_pid) + "/fdinfo/" + fd);
        std::string key;
        // fdinfo has a "pos:" line with the descriptor's offset. Without that line, the position
        // keeps its initial value.
        while (info >> key) {
            if (key == "pos:") {
                info >> file.position;
                break;
            }
        }
        files.push_back(file);
    }
    ::closedir(dir);
    return files;
}

bool ChildProcess::Catches(int signal) const {
    std::ifstream status("/proc/" + std::to_string(m_pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 7, "SigCgt:") == 0) {
            // SigCgt is a hex mask of caught signals, where signal n is bit n−1. For example,
            // SIGTERM (15) is bit 14, 0x4000.
            const unsigned long long mask = std::strtoull(line.c_str() + 7, nullptr, 16);
            return (mask >> (signal - 1)) & 1u;
        }
    }
    // An unreadable status file or a missing SigCgt line reads as not caught.
    return false;
}

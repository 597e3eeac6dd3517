#pragma once

#include <cstdlib>
#include <functional>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// How the child of RunInChild ends once `body` returned.
enum class ChildEnd {
    Immediately, // _exit: nothing of the process's own shutdown runs
    AsAProgram,  // exit: the atexit handlers run (a library's shutdown) as when a program ends
};

// Runs `body` in a forked child and returns its exit status (-1 when it did not exit normally, a crash
// included). For what must not touch the test process: resource limits, a changed user.
inline int RunInChild(const std::function<int()>& body, ChildEnd end = ChildEnd::Immediately) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int status = body();
        if (end == ChildEnd::AsAProgram) {
            std::exit(status);
        }
        ::_exit(status);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// The user and group a child of the superuser takes on to be refused by permissions as other users are.
constexpr uid_t kNobodyUser = 65534;
constexpr gid_t kNobodyGroup = 65534;

// In a child: gives up the superuser's rights for "nobody"'s; true when the process is then unprivileged
// (at once when it was not the superuser).
inline bool GiveUpRoot() {
    if (::geteuid() != 0) {
        return true;
    }
    return ::setgid(kNobodyGroup) == 0 && ::setuid(kNobodyUser) == 0 && ::geteuid() != 0;
}

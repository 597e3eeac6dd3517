#include "platform/FolderLauncher.h"

#include <cerrno>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>

extern char** environ;

namespace {

// A shell that starts xdg-open in the background and exits at once: the desktop's program outlives it as an
// orphan of init, so nothing is left for this process to reap. The folder is "$1", a positional argument,
// which the shell does not parse. Without xdg-open it exits with kNoOpenerStatus, the shell's own status for
// a command not found.
constexpr int kNoOpenerStatus = 127;
constexpr const char* kScript = "command -v xdg-open >/dev/null 2>&1 || exit 127\n"
                                "xdg-open \"$1\" </dev/null >/dev/null 2>&1 &\n";

} // namespace

FolderLaunch XdgOpenLauncher::ShowFolder(const std::string& folder) {
    FolderLaunch launch;
    launch.outcome = FolderLaunch::Outcome::Failed;
    // A folder removed since the export would only make the file manager fail out of sight.
    if (folder.empty()) {
        launch.error = ENOENT;
        return launch;
    }
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) {
        launch.error = errno;
        return launch;
    }
    if (!S_ISDIR(info.st_mode)) {
        launch.error = ENOTDIR;
        return launch;
    }
    const char* argv[] = {"sh", "-c", kScript, "sh", folder.c_str(), nullptr};
    pid_t pid = 0;
    // posix_spawn takes the argument array as non-const for historical reasons; it does not change it.
    const int spawned =
        ::posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char* const*>(argv), environ);
    if (spawned != 0) {
        launch.error = spawned;
        return launch;
    }
    int status = 0;
    pid_t done = 0;
    do {
        done = ::waitpid(pid, &status, 0);
    } while (done < 0 && errno == EINTR);
    if (done != pid) {
        launch.error = errno;
        return launch;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == kNoOpenerStatus) {
        launch.outcome = FolderLaunch::Outcome::NoOpener;
        return launch;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return launch; // the shell went wrong, with no reason of its own to tell
    }
    launch.outcome = FolderLaunch::Outcome::Started;
    return launch;
}

// The application as a process: what its main function sets up before the window shows.

#include "support/ChildProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

namespace {

bool IsEmptyFolder(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return false;
    }
    int entries = 0;
    while (::readdir(dir) != nullptr) {
        ++entries;
    }
    ::closedir(dir);
    return entries == 2;
}

// Ended by a signal in the middle of an export or of saving its state (kill, the end of the session), the
// application removes its temporary files first, as the command-line tool does: its main installs the same
// handler, and the program still ends as the signal ends it.
TEST(ApplicationProcessTest, InterruptingSignalsRemoveTemporaryFilesFirst) {
    TempDir home;
    const std::string work = home.File("work");
    ASSERT_EQ(::mkdir(work.c_str(), 0755), 0);
    ChildProcess app({SCOPELINE_APP_PATH},
                     {"QT_QPA_PLATFORM=offscreen", "HOME=" + home.Path(),
                      "XDG_CONFIG_HOME=" + home.File("config"), "XDG_DATA_HOME=" + home.File("data"),
                      "XDG_RUNTIME_DIR=" + home.Path()},
                     work);
    ASSERT_TRUE(app.Started());
    bool catches = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!catches && app.Running() && std::chrono::steady_clock::now() < deadline) {
        catches = app.Catches(SIGINT) && app.Catches(SIGTERM) && app.Catches(SIGHUP);
        if (!catches) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    EXPECT_TRUE(catches) << "SIGINT, SIGTERM and SIGHUP are not all caught";
    ASSERT_TRUE(app.Signal(SIGTERM));
    const int status = app.Wait();
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_TRUE(IsEmptyFolder(work)) << "nothing written in the working folder";
}

} // namespace

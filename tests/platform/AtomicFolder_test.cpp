/*
 * Tests AtomicFolder, which writes a set of files into a hidden folder and gives that folder its
 * target name only at Commit. Each test calls Open, then BeginFile and Write for each file, then
 * either commits or does not. Afterwards it checks the listing of the parent folder. Three things
 * are checked: an entry already at the target is never replaced, nothing stays after a failure or
 * without a commit, and a signal during writing leaves no hidden folder.
 */
#include "platform/AtomicFolder.h"

#include "platform/InterruptCleanup.h"
#include "support/RunInChild.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// Sorting makes the comparison with Names literals independent of the order readdir returns. A
// folder that cannot be opened lists as empty, so a committed path that does not exist shows as
// Names{}.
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

// A file that cannot be opened reads as an empty string instead of failing the test.
std::string Content(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each file's content is its own name, so a check such as Content(.../b.json) == "b.json" shows
// which data ended up in which file. The loop stops at the first BeginFile or Write that fails.
bool WriteFiles(AtomicFolder& folder, const Names& names) {
    for (const std::string& name : names) {
        if (!folder.BeginFile(name) || !folder.Write(name.data(), name.size())) {
            return false;
        }
    }
    return true;
}

// Whatever holds the name already (a file, an empty folder, a full one) stays; the folder takes the first
// free numbered name. A plain rename would put a folder in place of an empty one: with and without
// RENAME_NOREPLACE, it never does.
TEST(AtomicFolderTest, NeverTakesTheNameOfWhatExists) {
    struct Case {
        const char* what;
        bool file;
        bool folder;
        bool filled;
    };
    const Case cases[] = {
        {"nothing", false, false, false},
        {"a file", true, false, false},
        {"an empty folder", false, true, false},
        {"a folder with a file", false, true, true},
    };
    // Each case runs with both rename modes, so the first free numbered name must come out the
    // same whichever rename is used.
    for (const bool noReplace : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (noReplace ? ", RENAME_NOREPLACE" : ", a plain rename"));
            TempDir dir;
            const std::string target = dir.File("out.npy");
            if (c.file) {
                ASSERT_TRUE(WriteBytes(target, "earlier"));
            }
            if (c.folder) {
                ASSERT_EQ(::mkdir(target.c_str(), 0755), 0);
            }
            if (c.filled) {
                ASSERT_TRUE(WriteBytes(target + "/kept", "kept"));
            }
            AtomicFolderOptions options;
            options.renameNoReplace = noReplace;
            AtomicFolder folder(options);
            ASSERT_TRUE(folder.Open(target));
            ASSERT_TRUE(WriteFiles(folder, {"a.npy", "b.json"}));
            ASSERT_TRUE(folder.Commit());
            // For example, if out.npy is held by a file or by any folder, the new folder commits
            // as out_2.npy and the earlier entry keeps its content.
            const bool taken = c.file || c.folder;
            EXPECT_EQ(folder.CommittedPath(), taken ? dir.File("out_2.npy") : target);
            EXPECT_EQ(FolderNames(folder.CommittedPath()), (Names{"a.npy", "b.json"}));
            EXPECT_EQ(Content(folder.CommittedPath() + "/b.json"), "b.json");
            EXPECT_EQ(FolderNames(dir.Path()), taken ? (Names{"out.npy", "out_2.npy"}) : Names{"out.npy"});
            if (c.file) {
                EXPECT_EQ(Content(target), "earlier");
            }
            if (c.folder) {
                EXPECT_EQ(FolderNames(target), c.filled ? Names{"kept"} : Names{});
            }
        }
    }
}

TEST(AtomicFolderTest, WithoutCommitNothingStays) {
    TempDir dir;
    {
        AtomicFolder folder;
        ASSERT_TRUE(folder.Open(dir.File("out")));
        ASSERT_TRUE(WriteFiles(folder, {"a", "b"}));
        ASSERT_EQ(FolderNames(dir.Path()).size(), 1u) << "the hidden folder under way";
    }
    EXPECT_EQ(FolderNames(dir.Path()), Names{});
    AtomicFolder missing;
    // A missing parent folder fails at Open with ENOENT.
    EXPECT_FALSE(missing.Open(dir.File("gone/out")));
    EXPECT_EQ(missing.Error(), ENOENT);
    AtomicFolder slash;
    // The listing below is taken while slash is still alive. The refused "a/b" must therefore
    // already leave the parent empty, without waiting for the destructor.
    EXPECT_FALSE(slash.Open(dir.File("out")) && slash.BeginFile("a/b"));
    EXPECT_EQ(FolderNames(dir.Path()), Names{});
}

// A signal while a file is being written: the handler empties the hidden folder and removes it, then the
// signal ends the program.
TEST(AtomicFolderTest, ASignalMidWriteLeavesNothing) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        TempDir dir;
        const int status = RunInChild([&] {
            // Default dispositions are restored first, so the cleanup handler is installed as in a
            // freshly started program, whatever the test runner set.
            for (int each : {SIGINT, SIGTERM, SIGHUP}) {
                std::signal(each, SIG_DFL);
            }
            if (!InstallInterruptCleanup()) {
                return 10;
            }
            AtomicFolder folder;
            Names names;
            for (int i = 0; i < 300; ++i) { // more entries than one read of the folder returns
                names.push_back("file-with-a-longer-name-" + std::to_string(i) + ".npy");
            }
            // BeginFile("last") leaves a file open, so the signal arrives in the middle of writing
            // it.
            if (!folder.Open(dir.File("out")) || !WriteFiles(folder, names) || !folder.BeginFile("last")) {
                return 11;
            }
            ::raise(signal);
            return 12;
        });
        EXPECT_EQ(status, -1) << "10, 11: could not start; 12: the signal did not end the child";
        EXPECT_EQ(FolderNames(dir.Path()), Names{});
    }
}

} // namespace

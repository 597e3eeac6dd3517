/*
 * Tests the choice of folder an open dialog starts in. A non-empty remembered folder that still
 * exists wins. Otherwise the loaded file's folder is used if it exists, else the current folder.
 * isFolder replaces the file-system check with a fixed set of folders.
 */
#include "shell/OpenDialogFolder.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(OpenDialogFolderTest, TheFolderItTookAFileFromThenTheLoadedFilesThenTheCurrentOne) {
    const std::set<std::string> folders = {"/data/scope", "/data/other", "/"};
    // Only these three paths count as existing folders, so "/gone" and "/home/user" do not.
    const auto isFolder = [&folders](const std::string& folder) { return folders.count(folder) != 0; };
    struct Case {
        const char* what;
        std::optional<std::string> remembered;
        std::string loaded;
        std::string expected;
    };
    const Case cases[] = {
        {"remembered", std::string("/data/scope"), "/data/other/a.sav", "/data/scope"},
        {"remembered folder gone: the loaded file's", std::string("/gone"), "/data/other/a.sav",
         "/data/other"},
        {"nothing remembered: the loaded file's", std::nullopt, "/data/other/a.sav", "/data/other"},
        {"an empty remembered text counts as none", std::string(), "/data/other/a.sav", "/data/other"},
        {"a file in the root", std::nullopt, "/a.sav", "/"},
        {"nothing at all: the current folder", std::nullopt, "", "/home/user"},
        {"a loaded file in a folder that is gone", std::nullopt, "/gone/a.sav", "/home/user"},
        {"a bare file name", std::nullopt, "a.sav", "/home/user"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OpenDialogFolder(c.remembered, c.loaded, "/home/user", isFolder), c.expected) << c.what;
    }
    // FolderOfFile keeps what comes before the last slash, gives "/" for a file in the root, and
    // gives an empty text for a bare name.
    EXPECT_EQ(FolderOfFile("/data/scope/a.sav"), "/data/scope");
    EXPECT_EQ(FolderOfFile("/a.sav"), "/");
    EXPECT_EQ(FolderOfFile("a.sav"), "");
}

} // namespace

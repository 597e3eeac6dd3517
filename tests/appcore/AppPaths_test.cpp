/*
 * Tests the path helpers. JoinPath appends a relative part only to a folder that exists, and
 * CreateDirectories makes each missing level of a path. DocumentsFolder and CsvFolder resolve
 * folders from a FixedEnvironment map instead of the real environment. Files and folders are made
 * inside a TempDir.
 */
#include "appcore/AppPaths.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// A trailing slash on the folder is not doubled, and "/" gives "/Scopeline/CSV". An empty path, a
// missing path or a regular file gives an empty string.
TEST(AppPathsTest, JoinPathNeedsAnExistingFolder) {
    TempDir dir;
    ASSERT_TRUE(WriteBytes(dir.File("file"), "x"));
    struct Case {
        std::string folder;
        std::string expected;
    };
    const Case cases[] = {
        {dir.Path(), dir.Path() + "/Scopeline/CSV"},
        {dir.Path() + "/", dir.Path() + "/Scopeline/CSV"},
        {"", ""},
        {dir.File("missing"), ""},
        {dir.File("file"), ""},
        {"/", "/Scopeline/CSV"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(JoinPath(c.folder, "Scopeline/CSV"), c.expected);
    }
}

// Levels that already exist, a trailing slash and a doubled slash are all accepted, and "d" is
// created under the existing a/b.
TEST(AppPathsTest, CreateDirectoriesCreatesEveryLevel) {
    TempDir dir;
    const std::string path = dir.Path() + "/a/b/c";
    EXPECT_TRUE(CreateDirectories(path));
    EXPECT_TRUE(fs::is_directory(dir.Path() + "/a"));
    EXPECT_TRUE(fs::is_directory(dir.Path() + "/a/b"));
    EXPECT_TRUE(fs::is_directory(dir.Path() + "/a/b/c"));
    EXPECT_TRUE(CreateDirectories(path + "/")) << "existing levels are fine";
    EXPECT_TRUE(CreateDirectories(dir.Path() + "/a//b/d"));
    EXPECT_TRUE(fs::is_directory(dir.Path() + "/a/b/d"));
}

// A name with no separator is refused, as is a path that runs through a file or ends at one. The
// root succeeds because it already exists.
TEST(AppPathsTest, CreateDirectoriesRefusals) {
    TempDir dir;
    ASSERT_TRUE(WriteBytes(dir.File("file"), "x"));
    EXPECT_FALSE(CreateDirectories(""));
    EXPECT_FALSE(CreateDirectories("plainname")) << "no separator at all";
    EXPECT_FALSE(CreateDirectories(dir.File("file") + "/sub")) << "a file in the way";
    EXPECT_FALSE(CreateDirectories(dir.File("file"))) << "the last level exists as a file";
    EXPECT_TRUE(CreateDirectories("/")) << "the root exists";
}

TEST(AppPathsTest, CreateDirectoriesAcceptsRelativePaths) {
    TempDir dir;
    const fs::path saved = fs::current_path();
    // The working directory changes only for the call and is restored before the check, so later
    // tests run in the folder they started in.
    fs::current_path(dir.Path());
    EXPECT_TRUE(CreateDirectories("x/y"));
    fs::current_path(saved);
    EXPECT_TRUE(fs::is_directory(dir.Path() + "/x/y"));
}

// An XDG_DOCUMENTS_DIR variable wins, with its trailing slash dropped, and the value's $HOME is
// expanded. Next comes user-dirs.dirs under XDG_CONFIG_HOME, else under ~/.config, and then
// ~/Documents. A documents folder that does not exist gives HOME, and with no HOME the result is
// empty. An XDG_CONFIG_HOME without the file skips ~/.config's Dokumente entirely. CsvFolder
// appends Scopeline/CSV, or stays empty.
TEST(AppPathsTest, DocumentsFolderFollowsTheXdgUserDirectories) {
    TempDir home;
    fs::create_directories(home.Path() + "/Documents");
    fs::create_directories(home.Path() + "/Dokumente");
    fs::create_directories(home.Path() + "/Papers");
    fs::create_directories(home.Path() + "/cfg");
    fs::create_directories(home.Path() + "/.config");
    ASSERT_TRUE(WriteBytes(home.Path() + "/.config/user-dirs.dirs",
                           "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                           "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"));
    ASSERT_TRUE(WriteBytes(home.Path() + "/cfg/user-dirs.dirs",
                           "XDG_DOCUMENTS_DIR=\"" + home.Path() + "/Papers\"\n"));

    const std::string h = home.Path();
    struct Case {
        const char* what;
        std::map<std::string, std::string> env;
        std::string expected;
    };
    const Case cases[] = {
        {"user-dirs.dirs in ~/.config", {{"HOME", h}}, h + "/Dokumente"},
        {"environment variable first", {{"HOME", h}, {"XDG_DOCUMENTS_DIR", h + "/Papers/"}}, h + "/Papers"},
        {"XDG_CONFIG_HOME", {{"HOME", h}, {"XDG_CONFIG_HOME", h + "/cfg"}}, h + "/Papers"},
        {"no user-dirs file: ~/Documents", {{"HOME", h}, {"XDG_CONFIG_HOME", h + "/none"}}, h + "/Documents"},
        {"a missing documents folder falls back to home",
         {{"HOME", h}, {"XDG_DOCUMENTS_DIR", "$HOME/Gone"}},
         h},
        {"nothing known", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DocumentsFolder(FixedEnvironment(c.env)), c.expected);
    }
    EXPECT_EQ(CsvFolder(FixedEnvironment({{"HOME", h}})), h + "/Dokumente/Scopeline/CSV");
    EXPECT_EQ(CsvFolder(FixedEnvironment({})), "");
}

} // namespace

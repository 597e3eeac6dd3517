/*
 * Tests saving the waveform view as a PNG file. PictureWorkspace builds a headless 860 × 500
 * window with a two-channel file loaded. SaveViewPicture returns the path it wrote, or an empty
 * text after reporting a failure to the RecordingUserMessages. ExpectedPng draws the same picture
 * in memory for a byte-for-byte comparison. The failure tests run the save in a child process so
 * that dropping root or a file-size limit does not affect the test runner, and they compare folder
 * listings before and after.
 */
#include "shell/ViewPictureFile.h"

#include "platform/HeadlessWindow.h"
#include "platform/Language.h"
#include "platform/PngWriter.h"
#include "platform/UserMessages.h"
#include "platform/messages.h"
#include "support/RunInChild.h"
#include "support/TempDir.h"
#include "wavegen/SavWriter.h"
#include "workspace/ViewPicture.h"
#include "workspace/WaveformAnalysis.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

namespace {

// A workspace in a headless window of the client view's usual size, with a two-channel file loaded.
class PictureWorkspace {
public:
    explicit PictureWorkspace(const TempDir& dir) : window(860, 500), analysis(messages) {
        // Window messages reach the analysis through its WindowProc, so the WM_SIZE sent below is
        // handled by it.
        window.SetMessageHandler([this](uint32_t message, WPARAM wParam, LPARAM lParam) {
            return analysis.WindowProc(message, wParam, lParam);
        });
        analysis.Attach(&window, window.GetClientRect());
        // The width and height are packed into lParam, low word then high word, as a real resize
        // would deliver them.
        window.SendMessage(WM_SIZE, SIZE_RESTORED, MakeLParam(860, 500));
        wavegen::SavDescription description;
        wavegen::SavFrame frame;
        for (uint8_t c = 0; c < 2; ++c) {
            wavegen::SavChannel channel;
            channel.index = c;
            for (int i = 0; i < 700; ++i) {
                // Each channel is a sine around code 128, with amplitude 30 for channel 0 and 40
                // for channel 1. With a step of 0.03 rad, 700 samples cover about 3.3 periods.
                channel.codes.push_back(int16_t(128 + (30 + 10 * c) * std::sin(0.03 * i)));
            }
            frame.channels.push_back(channel);
        }
        description.frames.push_back(frame);
        std::string error;
        EXPECT_TRUE(wavegen::WriteSavFile(description, dir.File("scope.sav"), error)) << error;
        EXPECT_TRUE(analysis.LoadFile(dir.File("scope.sav"), false));
    }

    // Members are built in declaration order, so messages exists before analysis(messages)
    // receives it.
    RecordingUserMessages messages;
    HeadlessWindow window;
    WaveformAnalysis analysis;
};

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing file gives an empty text, which fails any comparison with real PNG bytes.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The PNG file of the view's picture at `size`, byte for byte (the encoder is deterministic).
std::string ExpectedPng(WaveformAnalysis& analysis, gdi::Size size) {
    std::vector<uint8_t> png;
    // Drawing and encoding at the same size gives the exact bytes the saved file must hold.
    EXPECT_TRUE(gdi::EncodePng(DrawViewPicture(analysis, size), png));
    return std::string(png.begin(), png.end());
}

std::set<std::string> FolderNames(const std::string& folder) {
    std::set<std::string> names;
    // A missing or unreadable folder gives an empty set.
    if (DIR* d = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(d)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                names.insert(name);
            }
        }
        ::closedir(d);
    }
    return names;
}

// Each side is clamped on its own into 100..8000. For example, 99 becomes 100, 8001 becomes 8000,
// 0 and -5 become 100, and 20000 becomes 8000.
TEST(ViewPictureFileTest, SizesAreHeldWithinTheLimits) {
    const struct {
        gdi::Size given;
        gdi::Size held;
    } cases[] = {
        {{860, 500}, {860, 500}}, {{100, 8000}, {100, 8000}}, {{99, 8001}, {100, 8000}},
        {{0, -5}, {100, 100}},    {{20000, 50}, {8000, 100}},
    };
    for (const auto& c : cases) {
        const gdi::Size held = ClampPictureSize(c.given);
        EXPECT_EQ(held.cx, c.held.cx) << c.given.cx;
        EXPECT_EQ(held.cy, c.held.cy) << c.given.cy;
    }
}

// Only the last extension is replaced. A name starting with a dot keeps that dot. A path with no
// file name falls back to "picture.png".
TEST(ViewPictureFileTest, TheOfferedNameIsTheLoadedFilesWithPng) {
    const struct {
        const char* loaded;
        const char* offered;
    } cases[] = {
        {"/data/scope.sav", "scope.png"},
        {"/data/run.2.rec", "run.2.png"},
        {"noext", "noext.png"},
        {"/data/.hidden", ".hidden.png"},
        {"", "picture.png"},
        {"/data/", "picture.png"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DefaultPictureName(c.loaded), c.offered) << c.loaded;
    }
}

TEST(ViewPictureFileTest, TheFileHoldsThePictureOfTheView) {
    TempDir dir;
    PictureWorkspace ws(dir);
    for (const gdi::Size size : {gdi::Size{860, 500}, gdi::Size{1280, 720}, gdi::Size{100, 100}}) {
        const std::string path = dir.File("view_" + std::to_string(size.cx) + ".png");
        EXPECT_EQ(SaveViewPicture(ws.analysis, size, path, ws.messages), path);
        EXPECT_EQ(ReadAll(path), ExpectedPng(ws.analysis, size)) << size.cx;
    }
    // A successful save reports nothing.
    EXPECT_TRUE(ws.messages.Empty());
}

// An existing file is never replaced: the picture takes the first free numbered name, and the status text
// says so.
TEST(ViewPictureFileTest, AnExistingFileIsKept) {
    TempDir dir;
    PictureWorkspace ws(dir);
    const std::string path = dir.File("view.png");
    // A file with known contents, so that any overwriting would show.
    ASSERT_TRUE(std::ofstream(path) << "mine");
    // The first free numbered name is taken. Once _2 exists, the next save moves on to _3.
    EXPECT_EQ(SaveViewPicture(ws.analysis, {860, 500}, path, ws.messages), dir.File("view_2.png"));
    EXPECT_EQ(SaveViewPicture(ws.analysis, {860, 500}, path, ws.messages), dir.File("view_3.png"));
    EXPECT_EQ(ReadAll(path), "mine");
    EXPECT_EQ(ReadAll(dir.File("view_3.png")), ExpectedPng(ws.analysis, {860, 500}));
    SetUiLanguage(kLangEnglish);
    // PictureSavedText compares the requested path with the path actually written. When they
    // differ, the text says the requested one existed.
    EXPECT_EQ(PictureSavedText(path, path), "Picture saved to " + path);
    EXPECT_EQ(PictureSavedText(path, dir.File("view_2.png")),
              path + " exists: the picture was saved to " + dir.File("view_2.png"));
    SetUiLanguage(kLangChineseSimplified);
    EXPECT_EQ(PictureSavedText(path, path), "图片已保存到 " + path);
    SetUiLanguage(kLangEnglish);
}

// Where the picture cannot go, the failure is reported naming the file and the system's reason, and nothing
// is left in the folder.
TEST(ViewPictureFileTest, FoldersThatCannotTakeThePictureKeepNothing) {
    TempDir dir;
    PictureWorkspace ws(dir);
    // Taken after the workspace wrote scope.sav, so only files left by the saves below would
    // change it.
    const std::set<std::string> before = FolderNames(dir.Path());
    const struct {
        std::string path;
        int error;
        const char* what;
    } cases[] = {
        {dir.File("missing/view.png"), ENOENT, "a missing folder"},
        {dir.File("scope.sav/view.png"), ENOTDIR, "a file where the folder should be"},
    };
    // One case fails because the folder is missing (ENOENT). In the other, a path component is the
    // regular file scope.sav (ENOTDIR).
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ws.messages.Clear();
        EXPECT_EQ(SaveViewPicture(ws.analysis, {860, 500}, c.path, ws.messages), "");
        ASSERT_EQ(ws.messages.FileFailures().size(), 1u);
        EXPECT_EQ(ws.messages.FileFailures()[0].path, c.path);
        // The reason must be the system's own text for the errno, not a generic message.
        EXPECT_EQ(ws.messages.FileFailures()[0].reason, std::strerror(c.error));
    }
    EXPECT_EQ(FolderNames(dir.Path()), before);
}

// Root ignores permissions, so the save runs in a child that gives them up.
TEST(ViewPictureFileTest, AReadOnlyFolderKeepsNothing) {
    TempDir dir;
    PictureWorkspace ws(dir);
    const std::string folder = dir.File("locked");
    // Mode 0555 allows listing and entering the folder but not creating files in it.
    ASSERT_EQ(::mkdir(folder.c_str(), 0555), 0);
    // The temporary folder is opened to others so the child can still reach "locked" after giving
    // up root.
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    const std::string target = folder + "/view.png";
    // The child's return value becomes the status: 10 means setup failed, 1 means the file was
    // written, 2 means the refusal was not reported correctly, and 0 means success.
    const int status = RunInChild([&] {
        if (!GiveUpRoot()) {
            return 10;
        }
        ws.messages.Clear();
        if (!SaveViewPicture(ws.analysis, {860, 500}, target, ws.messages).empty()) {
            return 1;
        }
        const auto& failures = ws.messages.FileFailures();
        return failures.size() == 1 && failures[0].path == target &&
                       failures[0].reason == std::strerror(EACCES)
                   ? 0
                   : 2;
    });
    ::chmod(folder.c_str(), 0755);
    // The folder's mode was restored to 0755 just before, so the checks and the later cleanup can
    // work in it.
    ASSERT_NE(status, 10) << "cannot give up root";
    EXPECT_EQ(status, 0) << "1: written anyway, 2: not reported as refused";
    EXPECT_TRUE(FolderNames(folder).empty());
}

// A full disk, as a file-size limit below the picture's size: the write fails with EFBIG (SIGXFSZ ignored),
// and neither the picture nor its temporary file stays.
TEST(ViewPictureFileTest, AFullDiskKeepsNothing) {
    TempDir dir;
    PictureWorkspace ws(dir);
    const std::string folder = dir.File("out");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string target = folder + "/view.png";
    // The picture must be larger than the 8192-byte limit, or the write would succeed and the test
    // would prove nothing.
    ASSERT_GT(ExpectedPng(ws.analysis, {1600, 1000}).size(), 8192u);
    const int status = RunInChild([&] {
        // Writing past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. Ignoring it
        // makes the write fail with EFBIG instead.
        std::signal(SIGXFSZ, SIG_IGN);
        // The soft and hard limits are both 8192 bytes, so the child cannot raise its own limit.
        const rlimit limit{8192, 8192};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            return 10;
        }
        ws.messages.Clear();
        if (!SaveViewPicture(ws.analysis, {1600, 1000}, target, ws.messages).empty()) {
            return 1;
        }
        const auto& failures = ws.messages.FileFailures();
        return failures.size() == 1 && failures[0].path == target &&
                       failures[0].reason == std::strerror(EFBIG)
                   ? 0
                   : 2;
    });
    ASSERT_NE(status, 10) << "cannot set the file-size limit";
    EXPECT_EQ(status, 0) << "1: written beyond the limit, 2: not reported as a failed write";
    EXPECT_TRUE(FolderNames(folder).empty());
}

// The analysis is never attached to a window, so the save stops before creating any file and gives
// that reason.
TEST(ViewPictureFileTest, WithoutAWindowNothingIsWritten) {
    TempDir dir;
    RecordingUserMessages messages;
    WaveformAnalysis detached(messages);
    const std::string path = dir.File("view.png");
    EXPECT_EQ(SaveViewPicture(detached, {860, 500}, path, messages), "");
    ASSERT_EQ(messages.FileFailures().size(), 1u);
    EXPECT_EQ(messages.FileFailures()[0].reason, "there is no view to draw");
    EXPECT_TRUE(FolderNames(dir.Path()).empty());
}

} // namespace

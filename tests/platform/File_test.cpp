// Opening existing files by path: only regular files open, and nothing else is waited for (a named pipe
// without a writer would hold the open forever).

#include "platform/File.h"

#include "platform/UserMessages.h"
#include "support/RunInChild.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(FileTest, OnlyRegularFilesOpen) {
    TempDir dir;
    ASSERT_TRUE(WriteBytes(dir.File("plain.bin"), "abc"));
    // A named pipe with a writer (this process holds it open for both), so that even an open that waits
    // for one comes back.
    ASSERT_EQ(::mkfifo(dir.File("pipe").c_str(), 0600), 0);
    const int writer = ::open(dir.File("pipe").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    const struct {
        const char* what;
        std::string path;
        std::string reason; // empty: it opens
    } cases[] = {
        {"a regular file", dir.File("plain.bin"), ""},
        {"a folder", dir.Path(), std::strerror(EISDIR)},
        {"a named pipe", dir.File("pipe"), "not a regular file"},
        {"a device", "/dev/null", "not a regular file"},
        {"a missing file", dir.File("missing.bin"), std::strerror(ENOENT)},
    };
    for (const auto& c : cases) {
        for (const File::Mode mode : {File::Mode::Read, File::Mode::ReadWriteExisting}) {
            SCOPED_TRACE(std::string(c.what) + (mode == File::Mode::Read ? ", reading" : ", read-write"));
            RecordingUserMessages messages;
            File file(&messages);
            EXPECT_EQ(file.Open(c.path, mode), c.reason.empty());
            EXPECT_EQ(file.IsOpen(), c.reason.empty());
            if (c.reason.empty()) {
                char bytes[8] = {};
                EXPECT_EQ(file.Read(bytes, sizeof bytes), std::optional<size_t>(3));
                EXPECT_EQ(std::string(bytes, 3), "abc");
                EXPECT_TRUE(messages.Empty());
                continue;
            }
            ASSERT_EQ(messages.FileFailures().size(), 1u);
            EXPECT_EQ(messages.FileFailures()[0].operation, FileOperation::Open);
            EXPECT_EQ(messages.FileFailures()[0].path, c.path);
            EXPECT_EQ(messages.FileFailures()[0].reason, c.reason);
        }
    }
    ::close(writer);
}

// Without a writer the pipe is refused at once. (Run in a child that an alarm ends, so that a regression
// fails instead of stopping the suite.)
TEST(FileTest, ANamedPipeWithoutWriterIsRefusedAtOnce) {
    TempDir dir;
    const std::string pipe = dir.File("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const int status = RunInChild([&] {
        ::alarm(60);
        File reading(nullptr);
        File both(nullptr);
        return reading.Open(pipe, File::Mode::Read) || both.Open(pipe, File::Mode::ReadWriteExisting) ? 1 : 0;
    });
    EXPECT_EQ(status, 0);
}

} // namespace

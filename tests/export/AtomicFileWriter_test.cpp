#include "export/AtomicFileWriter.h"

#include "ExportFixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using exportfix::FolderNames;
using exportfix::ReadFile;
using exportfix::RunInChild;
using Names = std::vector<std::string>;

bool WriteText(AtomicFileWriter& writer, const std::string& path, const std::string& text) {
    return writer.Open(path) && writer.Append(text) && writer.Commit();
}

TEST(AtomicFileWriterTest, WritesTheWholeTextUnderTheTargetName) {
    TempDir dir;
    RecordingUserMessages messages;
    AtomicFileWriter writer(messages);
    const std::string text(3 * AtomicFileWriter::kChunkSize + 17, 'x'); // several chunks and a rest
    ASSERT_TRUE(WriteText(writer, dir.File("a.csv"), text));
    EXPECT_EQ(writer.CommittedPath(), dir.File("a.csv"));
    EXPECT_EQ(ReadFile(dir.File("a.csv")), text);
    EXPECT_EQ(FolderNames(dir.Path()), Names{"a.csv"}) << "no temporary file stays";
    EXPECT_TRUE(messages.Empty());
}

TEST(AtomicFileWriterTest, NeverReplacesAnExistingFile) {
    TempDir dir;
    ASSERT_TRUE(WriteBytes(dir.File("a.csv"), "first"));
    ASSERT_TRUE(WriteBytes(dir.File("a_2.csv"), "second"));
    RecordingUserMessages messages;
    const std::vector<std::string> expected = {dir.File("a_3.csv"), dir.File("a_4.csv")};
    for (const std::string& path : expected) {
        AtomicFileWriter writer(messages);
        ASSERT_TRUE(WriteText(writer, dir.File("a.csv"), "new"));
        EXPECT_EQ(writer.CommittedPath(), path);
    }
    EXPECT_EQ(ReadFile(dir.File("a.csv")), "first");
    EXPECT_EQ(ReadFile(dir.File("a_2.csv")), "second");
    EXPECT_EQ(ReadFile(dir.File("a_3.csv")), "new");
    EXPECT_EQ(FolderNames(dir.Path()), (Names{"a.csv", "a_2.csv", "a_3.csv", "a_4.csv"}));
    EXPECT_TRUE(messages.Empty());
}

TEST(AtomicFileWriterTest, AnUncommittedWriterLeavesNothing) {
    // By default the file under way has no name in the folder at all; with a named temporary file (systems
    // without unnamed ones) it has a short hidden one. Either way nothing stays.
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed temporary file" : "named temporary file");
        TempDir dir;
        RecordingUserMessages messages;
        {
            AtomicFileOptions options;
            options.unnamedTemporary = unnamed;
            AtomicFileWriter writer(messages, options);
            ASSERT_TRUE(writer.Open(dir.File("a.csv")));
            ASSERT_TRUE(writer.Append(std::string(2 * AtomicFileWriter::kChunkSize, 'x')))
                << "a chunk written";
            const Names during = FolderNames(dir.Path());
            ASSERT_EQ(during.size(), unnamed ? 0u : 1u);
            if (!unnamed) {
                EXPECT_EQ(during[0][0], '.');
                EXPECT_EQ(during[0].find("a.csv"), std::string::npos)
                    << "the name does not grow with the target's";
            }
        }
        EXPECT_TRUE(FolderNames(dir.Path()).empty());
        EXPECT_TRUE(messages.Empty());
    }
}

// Every way the file can get its name without replacing another (the fallbacks of file systems without
// unnamed files, without RENAME_NOREPLACE, without hard links) numbers around existing files.
TEST(AtomicFileWriterTest, EveryWayOfNamingTheFileKeepsExistingFiles) {
    const struct {
        const char* what;
        bool unnamed;
        bool renameNoReplace;
        bool hardLinks;
    } ways[] = {
        {"unnamed temporary file", true, true, true},
        {"named, RENAME_NOREPLACE", false, true, true},
        {"named, hard link", false, false, true},
        {"named, look then rename", false, false, false},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        TempDir dir;
        ASSERT_TRUE(WriteBytes(dir.File("a.csv"), "first"));
        RecordingUserMessages messages;
        AtomicFileOptions options;
        options.unnamedTemporary = way.unnamed;
        options.renameNoReplace = way.renameNoReplace;
        options.hardLinks = way.hardLinks;
        AtomicFileWriter writer(messages, options);
        const std::string text(AtomicFileWriter::kChunkSize + 5, 'y');
        ASSERT_TRUE(WriteText(writer, dir.File("a.csv"), text));
        EXPECT_EQ(writer.CommittedPath(), dir.File("a_2.csv"));
        EXPECT_EQ(ReadFile(dir.File("a.csv")), "first");
        EXPECT_EQ(ReadFile(dir.File("a_2.csv")), text);
        EXPECT_EQ(FolderNames(dir.Path()), (Names{"a.csv", "a_2.csv"}));
        EXPECT_TRUE(messages.Empty());
    }
}

// A random source that gives `first` once, then `rest` for ever.
std::function<uint64_t()> FirstThen(uint64_t first, uint64_t rest) {
    auto used = std::make_shared<bool>(false);
    return [=] { return std::exchange(*used, true) ? rest : first; };
}

// A temporary name that is taken (another writer's, or a link planted there) is skipped, never opened.
TEST(AtomicFileWriterTest, ATakenTemporaryNameIsSkipped) {
    TempDir probe;
    std::string taken;
    {
        RecordingUserMessages messages;
        AtomicFileOptions options;
        options.unnamedTemporary = false;
        options.random = FirstThen(7, 7);
        AtomicFileWriter writer(messages, options);
        ASSERT_TRUE(writer.Open(probe.File("a.csv")));
        const Names names = FolderNames(probe.Path());
        ASSERT_EQ(names.size(), 1u);
        taken = names[0];
    }
    TempDir dir;
    ASSERT_TRUE(WriteBytes(dir.File("victim"), "victim"));
    ASSERT_EQ(::symlink("victim", dir.File(taken).c_str()), 0);
    RecordingUserMessages messages;
    AtomicFileOptions options;
    options.unnamedTemporary = false;
    options.random = FirstThen(7, 8);
    AtomicFileWriter writer(messages, options);
    ASSERT_TRUE(WriteText(writer, dir.File("a.csv"), "text"));
    EXPECT_EQ(ReadFile(dir.File("a.csv")), "text");
    EXPECT_EQ(ReadFile(dir.File("victim")), "victim");
    EXPECT_EQ(FolderNames(dir.Path()), (Names{taken, "a.csv", "victim"}));
    EXPECT_TRUE(messages.Empty());

    // When every name tried is taken, the open fails, reported once, and nothing is touched.
    RecordingUserMessages refused;
    options.random = FirstThen(7, 7);
    AtomicFileWriter blocked(refused, options);
    EXPECT_FALSE(WriteText(blocked, dir.File("b.csv"), "text"));
    ASSERT_EQ(refused.FileFailures().size(), 1u);
    EXPECT_EQ(refused.FileFailures()[0].operation, FileOperation::Open);
    EXPECT_EQ(refused.FileFailures()[0].reason, std::strerror(EEXIST));
    EXPECT_EQ(ReadFile(dir.File("victim")), "victim");
    EXPECT_EQ(FolderNames(dir.Path()), (Names{taken, "a.csv", "victim"}));
}

// Asking for more room than kMaxReserve is a caller's mistake: it fails the file (reported once) rather
// than writing past the buffer, and nothing is left.
TEST(AtomicFileWriterTest, AReservationOverTheMaximumFailsTheFile) {
    TempDir dir;
    RecordingUserMessages messages;
    AtomicFileWriter writer(messages);
    ASSERT_TRUE(writer.Open(dir.File("a.csv")));
    char* room = writer.Reserve(AtomicFileWriter::kMaxReserve);
    ASSERT_NE(room, nullptr) << "the maximum itself is allowed";
    std::memset(room, 'x', AtomicFileWriter::kMaxReserve);
    writer.Advance(room + AtomicFileWriter::kMaxReserve);
    EXPECT_EQ(writer.Reserve(AtomicFileWriter::kMaxReserve + 1), nullptr);
    EXPECT_TRUE(writer.Failed());
    EXPECT_EQ(writer.Reserve(1), nullptr) << "nothing more after the failure";
    EXPECT_FALSE(writer.Commit());
    ASSERT_EQ(messages.FileFailures().size(), 1u);
    EXPECT_EQ(messages.FileFailures()[0].operation, FileOperation::Write);
    EXPECT_EQ(messages.FileFailures()[0].path, dir.File("a.csv"));
    EXPECT_EQ(messages.FileFailures()[0].reason, std::strerror(EINVAL));
    EXPECT_TRUE(writer.CommittedPath().empty());
    EXPECT_TRUE(FolderNames(dir.Path()).empty());
}

TEST(AtomicFileWriterTest, CommitWithoutOpenFails) {
    RecordingUserMessages messages;
    AtomicFileWriter writer(messages);
    EXPECT_EQ(writer.Reserve(10), nullptr);
    EXPECT_FALSE(writer.Append("text"));
    EXPECT_FALSE(writer.Commit());
    EXPECT_TRUE(writer.Failed());
    EXPECT_TRUE(writer.CommittedPath().empty());
    ASSERT_EQ(messages.FileFailures().size(), 1u);
    EXPECT_EQ(messages.FileFailures()[0].reason, std::strerror(EBADF));
    EXPECT_FALSE(writer.Commit()) << "still nothing, and no second report";
    EXPECT_EQ(messages.FileFailures().size(), 1u);
}

// Target names up to the file system's limit: the temporary name does not grow with the target's.
TEST(AtomicFileWriterTest, NamesUpToTheLimitOfTheFileSystem) {
    for (const bool unnamed : {true, false}) {
        for (size_t length = 242; length <= 255; ++length) {
            SCOPED_TRACE(length);
            TempDir dir;
            const std::string name = std::string(length - 4, 'w') + ".csv";
            RecordingUserMessages messages;
            AtomicFileOptions options;
            options.unnamedTemporary = unnamed;
            AtomicFileWriter writer(messages, options);
            ASSERT_TRUE(WriteText(writer, dir.File(name), "text"));
            EXPECT_EQ(FolderNames(dir.Path()), Names{name});
            EXPECT_TRUE(messages.Empty());
        }
    }
}

// Where the file cannot be created: the failure is reported once, naming the target and the system's
// reason, and nothing is created.
TEST(AtomicFileWriterTest, FoldersThatCannotTakeTheFile) {
    TempDir dir;
    ASSERT_TRUE(WriteBytes(dir.File("plain"), "x"));
    struct Case {
        std::string target;
        int error;
        const char* what;
    };
    const Case cases[] = {
        {dir.File("missing/a.csv"), ENOENT, "a missing folder"},
        {dir.File("plain/a.csv"), ENOTDIR, "a file where the folder should be"},
        {dir.Path() + "/", EISDIR, "a folder instead of a file name"},
        {"", ENOENT, "no path at all"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingUserMessages messages;
        AtomicFileWriter writer(messages);
        EXPECT_FALSE(WriteText(writer, c.target, "text"));
        EXPECT_TRUE(writer.Failed());
        ASSERT_EQ(messages.FileFailures().size(), 1u);
        EXPECT_EQ(messages.FileFailures()[0].operation, FileOperation::Open);
        EXPECT_EQ(messages.FileFailures()[0].path, c.target);
        EXPECT_EQ(messages.FileFailures()[0].reason, std::strerror(c.error));
        EXPECT_TRUE(writer.CommittedPath().empty());
    }
    EXPECT_EQ(FolderNames(dir.Path()), Names{"plain"});
}

// A read-only folder. Root ignores permissions, so as root the writer runs in a child that gives them up.
TEST(AtomicFileWriterTest, AReadOnlyFolderLeavesNothing) {
    TempDir dir;
    const std::string folder = dir.File("locked");
    ASSERT_EQ(::mkdir(folder.c_str(), 0555), 0);
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    const std::string target = folder + "/a.csv";
    const int status = RunInChild([&] {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            return 10;
        }
        RecordingUserMessages messages;
        AtomicFileWriter writer(messages);
        if (WriteText(writer, target, "text")) {
            return 1;
        }
        const auto& failures = messages.FileFailures();
        if (failures.size() != 1 || failures[0].operation != FileOperation::Open ||
            failures[0].path != target || failures[0].reason != std::strerror(EACCES)) {
            return 2;
        }
        return 0;
    });
    ::chmod(folder.c_str(), 0755);
    ASSERT_NE(status, 10) << "cannot give up root";
    EXPECT_EQ(status, 0) << "1: written anyway, 2: not reported as a refused open";
    EXPECT_TRUE(FolderNames(folder).empty());
}

// A full disk, as a file-size limit: writes beyond it fail with EFBIG (SIGXFSZ ignored, as a program that
// wants the error must).
TEST(AtomicFileWriterTest, AFullDiskLeavesNothing) {
    TempDir dir;
    const std::string target = dir.File("a.csv");
    const int status = RunInChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64 * 1024, 64 * 1024};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            return 10;
        }
        RecordingUserMessages messages;
        AtomicFileWriter writer(messages);
        if (!writer.Open(target)) {
            return 1;
        }
        if (writer.Append(std::string(3 * AtomicFileWriter::kChunkSize, 'x'))) {
            return 2;
        }
        if (writer.Reserve(10) != nullptr || writer.Append("more")) {
            return 5;
        }
        if (writer.Commit() || !writer.CommittedPath().empty()) {
            return 3;
        }
        const auto& failures = messages.FileFailures();
        if (failures.size() != 1 || failures[0].operation != FileOperation::Write ||
            failures[0].path != target || failures[0].reason != std::strerror(EFBIG)) {
            return 4;
        }
        return 0;
    });
    ASSERT_NE(status, 10) << "cannot set the file-size limit";
    EXPECT_EQ(status, 0)
        << "1: open failed, 2: written beyond the limit, 3: commit succeeded, 4: wrong report, "
           "5: writing went on after the failure";
    EXPECT_TRUE(FolderNames(dir.Path()).empty()) << "neither the file nor its temporary file stays";
}

// A stream that another program left non-blocking (a pipe or terminal shared with it): when it is full the
// writer waits until it takes more instead of failing halfway. The pipe is made small and filled before the
// first write, so the writer meets a full pipe at once; a reader empties it meanwhile.
TEST(AtomicFileWriterTest, ANonBlockingStreamIsWaitedOnWhenFull) {
    int ends[2] = {-1, -1};
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    ::fcntl(ends[1], F_SETPIPE_SZ, 4096);
    ASSERT_EQ(::fcntl(ends[1], F_SETFL, ::fcntl(ends[1], F_GETFL) | O_NONBLOCK), 0);
    std::string filled;
    for (;;) {
        const ssize_t written = ::write(ends[1], "f", 1);
        if (written != 1) {
            ASSERT_TRUE(errno == EAGAIN || errno == EWOULDBLOCK) << std::strerror(errno);
            break;
        }
        filled += 'f';
    }
    std::string received;
    std::thread reader([&] {
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(ends[0], buffer, sizeof buffer)) > 0) {
            received.append(buffer, size_t(n));
        }
    });
    const std::string text(2 * AtomicFileWriter::kChunkSize + 17, 'x');
    RecordingUserMessages messages;
    AtomicFileWriter writer(messages);
    const bool written = writer.OpenStream(ends[1], "-") && writer.Append(text) && writer.Commit();
    ::close(ends[1]);
    reader.join();
    ::close(ends[0]);
    EXPECT_TRUE(written);
    EXPECT_TRUE(messages.Empty());
    EXPECT_EQ(received.size(), filled.size() + text.size());
    EXPECT_TRUE(received == filled + text);
}

} // namespace

#include "platform/MappedFile.h"

#include "platform/UserMessages.h"
#include "support/RunInChild.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <random>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

size_t Page() {
    return static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

// Bytes that differ from page to page and from zero, so a page read from the wrong place or as zeros shows.
std::string Pattern(size_t size) {
    std::string bytes(size, '\0');
    std::mt19937 random(static_cast<uint32_t>(size));
    for (char& byte : bytes) {
        byte = static_cast<char>(1 + random() % 255);
    }
    return bytes;
}

std::string BytesOf(const MappedFile& file) {
    return file.Size() == 0 ? std::string()
                            : std::string(reinterpret_cast<const char*>(file.Data()), file.Size());
}

TEST(MappedFileTest, GivesEveryByteOfTheFile) {
    const size_t page = Page();
    const size_t sizes[] = {1, page - 1, page, page + 1, 3 * page + 5, 100000};
    TempDir dir;
    for (size_t size : sizes) {
        SCOPED_TRACE(size);
        const std::string bytes = Pattern(size);
        ASSERT_TRUE(WriteBytes(dir.File("f.bin"), bytes));
        RecordingUserMessages messages;
        MappedFile file(&messages);
        ASSERT_TRUE(file.Open(dir.File("f.bin")));
        EXPECT_TRUE(file.IsOpen());
        EXPECT_EQ(file.Path(), dir.File("f.bin"));
        EXPECT_EQ(BytesOf(file), bytes);
        EXPECT_FALSE(file.Damaged());
        EXPECT_TRUE(messages.Empty());
    }
}

TEST(MappedFileTest, EmptyFilesOpenWithNoBytes) {
    TempDir dir;
    ASSERT_TRUE(WriteBytes(dir.File("empty.bin"), ""));
    RecordingUserMessages messages;
    MappedFile file(&messages);
    ASSERT_TRUE(file.Open(dir.File("empty.bin")));
    EXPECT_TRUE(file.IsOpen());
    EXPECT_EQ(file.Data(), nullptr);
    EXPECT_EQ(file.Size(), 0u);
    EXPECT_FALSE(file.Damaged());
    EXPECT_TRUE(messages.Empty());
}

TEST(MappedFileTest, FailuresAreReportedOnceWithTheSystemsReason) {
    TempDir dir;
    ASSERT_TRUE(WriteBytes(dir.File("good.bin"), "abc"));
    // A named pipe with a writer (this process holds it open for both), so that even an open that waits
    // for one comes back.
    ASSERT_EQ(::mkfifo(dir.File("pipe").c_str(), 0600), 0);
    const int writer = ::open(dir.File("pipe").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    const std::string notRegular = "not a regular file";
    const struct {
        const char* what;
        std::string path;
        std::string reason;
    } cases[] = {
        {"a missing file", dir.File("missing.bin"), std::strerror(ENOENT)},
        {"a folder", dir.Path(), std::strerror(EISDIR)},
        {"a path through a file", dir.File("good.bin") + "/x", std::strerror(ENOTDIR)},
        {"a named pipe", dir.File("pipe"), notRegular},
        {"a device", "/dev/null", notRegular},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingUserMessages messages;
        MappedFile file(&messages);
        ASSERT_TRUE(file.Open(dir.File("good.bin")));
        EXPECT_FALSE(file.Open(c.path));
        EXPECT_FALSE(file.IsOpen()) << "a failed open leaves nothing of the earlier file";
        EXPECT_EQ(file.Data(), nullptr);
        EXPECT_EQ(file.Size(), 0u);
        ASSERT_EQ(messages.FileFailures().size(), 1u);
        EXPECT_EQ(messages.FileFailures()[0].operation, FileOperation::Open);
        EXPECT_EQ(messages.FileFailures()[0].path, c.path);
        EXPECT_EQ(messages.FileFailures()[0].reason, c.reason);
        EXPECT_TRUE(messages.Boxes().empty());
    }
    ::close(writer);
    MappedFile silent(nullptr);
    EXPECT_FALSE(silent.Open(dir.File("missing.bin"))) << "without messages the failure is only returned";
}

// A named pipe that nobody writes to is refused at once instead of holding the program. (Run in a child
// that an alarm ends, so that a regression fails instead of stopping the suite.)
TEST(MappedFileTest, ANamedPipeWithoutWriterIsRefusedAtOnce) {
    TempDir dir;
    const std::string pipe = dir.File("pipe.sav");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const int status = RunInChild([&] {
        ::alarm(60);
        MappedFile file(nullptr);
        return file.Open(pipe) ? 1 : 0;
    });
    EXPECT_EQ(status, 0);
}

// The file shrinks while it is mapped, as when another program truncates or rewrites it: the bytes that
// are still the file's keep their values, those beyond its new end read as zeros, and nothing ends the
// process.
TEST(MappedFileTest, AFileThatShrinksWhileMappedReadsZerosBeyondItsNewEnd) {
    const size_t page = Page();
    const size_t size = 5 * page + 123;
    const struct {
        const char* what;
        size_t cut;
    } cases[] = {
        {"to nothing", 0},
        {"to one byte", 1},
        {"to a page boundary", 2 * page},
        {"inside a page", 3 * page + 77},
        {"inside the last page, so no page goes", size - 1},
    };
    TempDir dir;
    const std::string bytes = Pattern(size);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteBytes(dir.File("f.bin"), bytes));
        MappedFile file(nullptr);
        ASSERT_TRUE(file.Open(dir.File("f.bin")));
        EXPECT_EQ(BytesOf(file), bytes) << "every page touched before the cut";
        ASSERT_EQ(::truncate(dir.File("f.bin").c_str(), static_cast<off_t>(c.cut)), 0);

        std::string expected = bytes.substr(0, c.cut);
        expected.resize(size, '\0');
        EXPECT_EQ(file.Size(), size) << "the length is the one the file had when it was opened";
        EXPECT_EQ(BytesOf(file), expected);
        EXPECT_EQ(BytesOf(file), expected) << "read a second time";
        EXPECT_TRUE(file.Damaged());
    }
}

TEST(MappedFileTest, ARemovedFileKeepsItsBytes) {
    TempDir dir;
    const std::string bytes = Pattern(3 * Page());
    ASSERT_TRUE(WriteBytes(dir.File("f.bin"), bytes));
    MappedFile file(nullptr);
    ASSERT_TRUE(file.Open(dir.File("f.bin")));
    ASSERT_EQ(::unlink(dir.File("f.bin").c_str()), 0);
    EXPECT_EQ(BytesOf(file), bytes);
    EXPECT_FALSE(file.Damaged());
}

TEST(MappedFileTest, DroppedPagesAreReadAgainFromTheFile) {
    const size_t page = Page();
    TempDir dir;
    const std::string bytes = Pattern(8 * page + 9);
    ASSERT_TRUE(WriteBytes(dir.File("f.bin"), bytes));
    MappedFile file(nullptr);
    ASSERT_TRUE(file.Open(dir.File("f.bin")));
    ASSERT_EQ(BytesOf(file), bytes);
    const struct {
        size_t offset;
        size_t length;
    } ranges[] = {
        {0, bytes.size()},
        {page / 2, 3 * page},
        {bytes.size() - 3, 100},
        {bytes.size(), 1},
        {~size_t(0), 4},
        {5, ~size_t(0)},
        {0, 0},
    };
    for (const auto& r : ranges) {
        file.DropResident(r.offset, r.length);
        EXPECT_EQ(BytesOf(file), bytes) << r.offset << " " << r.length;
    }
}

TEST(MappedFileTest, AWalkGivesBackThePagesWellBehindIt) {
    // A walk in order drops up to a trail behind where it is, whole pages from where it left off, and at the
    // end of the file the rest; the bytes read the same throughout.
    const size_t page = Page();
    const size_t trail = MappedFile::kWalkTrailBytes;
    TempDir dir;
    const std::string bytes = Pattern(trail + 10 * page + 5);
    ASSERT_TRUE(WriteBytes(dir.File("w.bin"), bytes));
    MappedFile file(nullptr);
    ASSERT_TRUE(file.Open(dir.File("w.bin")));
    const struct {
        size_t position;
        size_t droppedUpTo; // after the call
    } steps[] = {
        {page, 0},                           // within the trail: nothing yet
        {trail + 2 * page + 7, 2 * page},    // two whole pages behind the trail
        {trail + 2 * page + 9, 2 * page},    // no further page
        {trail + 6 * page, 6 * page},        //
        {trail + 3 * page, 6 * page},        // a walk never goes back
        {bytes.size(), bytes.size()},        // the end: everything
        {bytes.size() + page, bytes.size()}, //
    };
    size_t droppedUpTo = 0;
    for (const auto& step : steps) {
        file.DropBehind(droppedUpTo, step.position);
        EXPECT_EQ(droppedUpTo, step.droppedUpTo) << step.position;
        EXPECT_EQ(BytesOf(file), bytes) << step.position;
    }
}

TEST(MappedFileTest, MovingHandsTheBytesOver) {
    TempDir dir;
    const std::string first = Pattern(2 * Page() + 1);
    const std::string second = Pattern(Page() + 3);
    ASSERT_TRUE(WriteBytes(dir.File("a.bin"), first));
    ASSERT_TRUE(WriteBytes(dir.File("b.bin"), second));

    MappedFile a(nullptr);
    ASSERT_TRUE(a.Open(dir.File("a.bin")));
    const uint8_t* data = a.Data();
    MappedFile moved(std::move(a));
    EXPECT_EQ(moved.Data(), data);
    EXPECT_EQ(BytesOf(moved), first);

    MappedFile b(nullptr);
    ASSERT_TRUE(b.Open(dir.File("b.bin")));
    moved = std::move(b);
    EXPECT_EQ(BytesOf(moved), second);

    // The moved mapping is still watched: it survives its file shrinking.
    ASSERT_EQ(::truncate(dir.File("b.bin").c_str(), 0), 0);
    EXPECT_EQ(BytesOf(moved), std::string(second.size(), '\0'));
    EXPECT_TRUE(moved.Damaged());
}

TEST(MappedFileTest, ManyOpenFilesAllGiveTheirBytes) {
    // More files than the guard watches at once: the ones beyond are read into memory instead, and every
    // one of them survives its file shrinking.
    TempDir dir;
    const std::string bytes = Pattern(2 * Page() + 11);
    std::vector<std::unique_ptr<MappedFile>> files;
    for (int i = 0; i < 100; ++i) {
        const std::string path = dir.File("f" + std::to_string(i) + ".bin");
        ASSERT_TRUE(WriteBytes(path, bytes));
        files.push_back(std::make_unique<MappedFile>(nullptr));
        ASSERT_TRUE(files.back()->Open(path)) << i;
    }
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(::truncate(dir.File("f" + std::to_string(i) + ".bin").c_str(), 0), 0);
    }
    size_t copies = 0;
    for (const auto& file : files) {
        // A mapping now reads zeros and tells so; a copy keeps the bytes it read.
        const std::string read = BytesOf(*file);
        EXPECT_TRUE(read == bytes || read == std::string(bytes.size(), '\0'));
        EXPECT_EQ(file->Damaged(), read != bytes);
        copies += read == bytes ? 1 : 0;
    }
    EXPECT_GT(copies, 0u);
    EXPECT_LT(copies, files.size());
}

// A bus error the guard does not own must end the process as before: here a mapping made without
// MappedFile, of a file that shrinks, once the guard is in place.
void TouchAShrunkMappingOfOurOwn(const std::string& path) {
    MappedFile watched(nullptr); // puts the guard in place
    if (!watched.Open(path)) {
        return;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const size_t length = 3 * Page();
    void* mapping = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, 0);
    if (fd < 0 || mapping == MAP_FAILED || ::truncate(path.c_str(), 0) != 0) {
        return;
    }
    const volatile char byte = static_cast<const char*>(mapping)[2 * Page()];
    (void)byte;
    ::munmap(mapping, length);
    ::close(fd);
}

TEST(MappedFileDeathTest, BusErrorsOutsideMappedFilesStillEndTheProcess) {
    TempDir dir;
    ASSERT_TRUE(WriteBytes(dir.File("f.bin"), Pattern(3 * Page())));
    EXPECT_DEATH(TouchAShrunkMappingOfOurOwn(dir.File("f.bin")), "");

    MappedFile watched(nullptr);
    ASSERT_TRUE(WriteBytes(dir.File("g.bin"), Pattern(10)));
    ASSERT_TRUE(watched.Open(dir.File("g.bin")));
    EXPECT_DEATH(std::raise(SIGBUS), "") << "a SIGBUS sent to the process is not a fault of a mapped file";
}

void ExitWith42(int /*signal*/, siginfo_t* /*info*/, void* /*context*/) {
    ::_exit(42);
}

TEST(MappedFileDeathTest, BusErrorsOutsideMappedFilesReachTheHandlerInstalledBefore) {
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process, where the guard comes second
    TempDir dir;
    ASSERT_TRUE(WriteBytes(dir.File("f.bin"), Pattern(3 * Page())));
    EXPECT_EXIT(
        {
            struct sigaction action {};
            action.sa_sigaction = ExitWith42;
            action.sa_flags = SA_SIGINFO;
            sigemptyset(&action.sa_mask);
            ::sigaction(SIGBUS, &action, nullptr);
            TouchAShrunkMappingOfOurOwn(dir.File("f.bin"));
        },
        ::testing::ExitedWithCode(42), "");
}

} // namespace

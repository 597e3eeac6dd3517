#include "platform/AtomicFile.h"

#include "platform/InterruptCleanup.h"
#include "support/RunInChild.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// The names in a folder (hidden ones included), sorted.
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

std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool IsSymlink(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

mode_t PermissionsOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
}

// Sets the process's file-creation mask for the lifetime of the object.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : m_previous(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_previous); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t m_previous;
};

// The ways a file can be created and named, as systems with and without each feature take them.
struct Strategy {
    const char* name;
    bool unnamedTemporary;
    bool renameNoReplace;
    bool hardLinks;
    bool temporaryVisible; // the temporary file has a name in the folder while it is written
};

const Strategy kStrategies[] = {
    {"Unnamed", true, true, true, false},
    {"Named", false, true, true, true},
    {"NamedWithoutRenameNoReplace", false, false, true, true},
    {"NamedWithoutRenameNoReplaceOrHardLinks", false, false, false, true},
    // An unnamed file needs a hard link to get its name: without them the named way is taken.
    {"UnnamedAskedWithoutHardLinks", true, true, false, true},
};

void PrintTo(const Strategy& strategy, std::ostream* out) {
    *out << strategy.name;
}

AtomicFileOptions OptionsFor(const Strategy& strategy, ExistingFile existing) {
    AtomicFileOptions options;
    options.existing = existing;
    options.unnamedTemporary = strategy.unnamedTemporary;
    options.renameNoReplace = strategy.renameNoReplace;
    options.hardLinks = strategy.hardLinks;
    return options;
}

bool WriteText(AtomicFile& file, const std::string& path, const std::string& text) {
    return file.Open(path) && file.Write(text.data(), text.size()) && file.Commit();
}

class AtomicFileStrategyTest : public ::testing::TestWithParam<Strategy> {
protected:
    AtomicFileOptions Options(ExistingFile existing) const { return OptionsFor(GetParam(), existing); }
    TempDir m_dir;
};

TEST_P(AtomicFileStrategyTest, KeepGivesTheFileTheFirstFreeNumberedName) {
    ASSERT_TRUE(WriteBytes(m_dir.File("a.csv"), "first"));
    ASSERT_TRUE(WriteBytes(m_dir.File("a_2.csv"), "second"));
    for (const char* expected : {"a_3.csv", "a_4.csv"}) {
        AtomicFile file(Options(ExistingFile::Keep));
        ASSERT_TRUE(WriteText(file, m_dir.File("a.csv"), expected)) << std::strerror(file.Error());
        EXPECT_EQ(file.CommittedPath(), m_dir.File(expected));
    }
    EXPECT_EQ(ReadFile(m_dir.File("a.csv")), "first");
    EXPECT_EQ(ReadFile(m_dir.File("a_2.csv")), "second");
    EXPECT_EQ(ReadFile(m_dir.File("a_3.csv")), "a_3.csv");
    EXPECT_EQ(ReadFile(m_dir.File("a_4.csv")), "a_4.csv");

    // A symbolic link counts as a taken name: the file it points to is never written.
    ASSERT_TRUE(WriteBytes(m_dir.File("victim"), "victim"));
    ASSERT_EQ(::symlink("victim", m_dir.File("b.csv").c_str()), 0);
    AtomicFile linked(Options(ExistingFile::Keep));
    ASSERT_TRUE(WriteText(linked, m_dir.File("b.csv"), "new"));
    EXPECT_EQ(linked.CommittedPath(), m_dir.File("b_2.csv"));
    EXPECT_EQ(ReadFile(m_dir.File("victim")), "victim");
    EXPECT_TRUE(IsSymlink(m_dir.File("b.csv")));
    EXPECT_EQ(FolderNames(m_dir.Path()),
              (Names{"a.csv", "a_2.csv", "a_3.csv", "a_4.csv", "b.csv", "b_2.csv", "victim"}));
}

TEST_P(AtomicFileStrategyTest, ReplaceTakesThePlaceOfTheFileButNotOfWhatALinkPointsTo) {
    ASSERT_TRUE(WriteBytes(m_dir.File("out.png"), "old"));
    AtomicFile file(Options(ExistingFile::Replace));
    ASSERT_TRUE(WriteText(file, m_dir.File("out.png"), "new")) << std::strerror(file.Error());
    EXPECT_EQ(file.CommittedPath(), m_dir.File("out.png"));
    EXPECT_EQ(ReadFile(m_dir.File("out.png")), "new");

    // A link in the target's place is replaced itself; the file it pointed to stays as it was.
    ASSERT_TRUE(WriteBytes(m_dir.File("victim"), "victim"));
    ASSERT_EQ(::symlink("victim", m_dir.File("link.png").c_str()), 0);
    AtomicFile linked(Options(ExistingFile::Replace));
    ASSERT_TRUE(WriteText(linked, m_dir.File("link.png"), "new"));
    EXPECT_FALSE(IsSymlink(m_dir.File("link.png")));
    EXPECT_EQ(ReadFile(m_dir.File("link.png")), "new");
    EXPECT_EQ(ReadFile(m_dir.File("victim")), "victim");

    // A folder in the target's place stays; the failure leaves nothing.
    ASSERT_EQ(::mkdir(m_dir.File("folder").c_str(), 0755), 0);
    AtomicFile blocked(Options(ExistingFile::Replace));
    EXPECT_FALSE(WriteText(blocked, m_dir.File("folder"), "new"));
    EXPECT_TRUE(blocked.Failed());
    EXPECT_EQ(blocked.Error(), EISDIR);
    EXPECT_TRUE(blocked.CommittedPath().empty());
    EXPECT_EQ(FolderNames(m_dir.File("folder")), Names{});
    EXPECT_EQ(FolderNames(m_dir.Path()), (Names{"folder", "link.png", "out.png", "victim"}));
}

TEST_P(AtomicFileStrategyTest, NothingIsLeftWithoutACommit) {
    const std::string chunk(1 << 20, 'x');
    {
        AtomicFile file(Options(ExistingFile::Keep));
        ASSERT_TRUE(file.Open(m_dir.File("a.csv")));
        ASSERT_TRUE(file.Write(chunk.data(), chunk.size()));
        const Names during = FolderNames(m_dir.Path());
        if (GetParam().temporaryVisible) {
            ASSERT_EQ(during.size(), 1u);
            EXPECT_EQ(during[0][0], '.') << "a hidden name";
            EXPECT_LE(during[0].size(), InterruptSection::kMaxName) << "a short name";
        } else {
            EXPECT_EQ(during, Names{}) << "an unnamed file has no name in the folder";
        }
    } // the destructor discards
    EXPECT_EQ(FolderNames(m_dir.Path()), Names{});

    AtomicFile file(Options(ExistingFile::Replace));
    ASSERT_TRUE(file.Open(m_dir.File("b.csv")));
    ASSERT_TRUE(file.Write(chunk.data(), chunk.size()));
    file.Discard();
    EXPECT_EQ(FolderNames(m_dir.Path()), Names{});
    EXPECT_FALSE(file.Commit()) << "nothing to commit after a discard";
    EXPECT_EQ(FolderNames(m_dir.Path()), Names{});
}

// Space reserved for what will be written: the unused part is given back at Commit (the file holds only
// what was written), and a reservation the disk or the file-size limit cannot hold fails at once, before
// anything is written, leaving nothing.
TEST_P(AtomicFileStrategyTest, ReservedSpace) {
    const std::string text(10000, 'x');
    AtomicFile file(Options(ExistingFile::Keep));
    ASSERT_TRUE(file.Open(m_dir.File("r.bin")));
    ASSERT_TRUE(file.Reserve(64 << 20));
    ASSERT_TRUE(file.Write(text.data(), text.size()));
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(ReadFile(m_dir.File("r.bin")), text);
    struct stat info {};
    ASSERT_EQ(::stat(m_dir.File("r.bin").c_str(), &info), 0);
    EXPECT_LT(uint64_t(info.st_blocks) * 512, uint64_t(1) << 20) << "the reserved space is given back";

    struct statvfs disk {};
    ASSERT_EQ(::statvfs(m_dir.Path().c_str(), &disk), 0);
    {
        AtomicFile tooBig(Options(ExistingFile::Keep));
        ASSERT_TRUE(tooBig.Open(m_dir.File("big.bin")));
        EXPECT_FALSE(tooBig.Reserve(uint64_t(disk.f_bavail) * disk.f_frsize + (uint64_t(1) << 30)));
        EXPECT_EQ(tooBig.Error(), ENOSPC);
        EXPECT_FALSE(tooBig.Write(text.data(), text.size()));
        EXPECT_FALSE(tooBig.Commit());
    }
    EXPECT_EQ(FolderNames(m_dir.Path()), Names{"r.bin"});

    const std::string limited = m_dir.File("limited.bin");
    const Strategy strategy = GetParam();
    const int status = RunInChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1 << 20, 1 << 20};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            return 10;
        }
        AtomicFile child(OptionsFor(strategy, ExistingFile::Keep));
        if (!child.Open(limited) || !child.Reserve(1 << 20)) {
            return 1; // up to the limit is allowed
        }
        child.Discard();
        if (!child.Open(limited) || child.Reserve((1 << 20) + 1) || child.Error() != EFBIG) {
            return 2;
        }
        return 0;
    });
    ASSERT_NE(status, 10) << "cannot set the file-size limit";
    EXPECT_EQ(status, 0) << "1: a reservation within the limit refused, 2: one beyond it not refused";
    EXPECT_EQ(FolderNames(m_dir.Path()), Names{"r.bin"});
}

// Names up to the file system's limit (255 bytes) are written whatever the temporary file is called; a
// longer one is refused when the file is opened, before anything is written.
TEST_P(AtomicFileStrategyTest, NamesUpToTheLimitOfTheFileSystem) {
    for (ExistingFile existing : {ExistingFile::Keep, ExistingFile::Replace}) {
        for (size_t length = 242; length <= 255; ++length) {
            SCOPED_TRACE(length);
            TempDir dir;
            const std::string name = std::string(length - 4, 'n') + ".csv";
            AtomicFile file(Options(existing));
            ASSERT_TRUE(WriteText(file, dir.File(name), "text")) << std::strerror(file.Error());
            EXPECT_EQ(file.CommittedPath(), dir.File(name));
            EXPECT_EQ(FolderNames(dir.Path()), Names{name});
        }
        TempDir dir;
        AtomicFile file(Options(existing));
        EXPECT_FALSE(file.Open(dir.File(std::string(252, 'n') + ".csv")));
        EXPECT_EQ(file.FailedOperation(), FileOperation::Open);
        EXPECT_EQ(file.Error(), ENAMETOOLONG);
        EXPECT_EQ(FolderNames(dir.Path()), Names{});
    }
}

// A file that is kept makes the new one take a numbered name ("_2" more): when the target is taken and that
// name would be too long for the file system, the file is refused when it is opened, before anything is
// written, instead of failing at Commit after all the writing. A file that replaces needs no other name.
TEST_P(AtomicFileStrategyTest, NumberedNamesBeyondTheLimitAreRefusedWhenOpened) {
    const struct {
        size_t length;         // of the taken name
        const char* alsoTaken; // a numbered name taken too, or null
        bool keepFits;         // the numbered name Keep takes fits into 255 bytes
    } cases[] = {
        {253, nullptr, true},                     // "_2" makes 255
        {254, nullptr, false},                    // 256
        {255, nullptr, false},                    // 257
        {245, nullptr, true},  {252, "_9", true}, // "_10" makes 255
        {253, "_9", false},                       // 256
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + (c.alsoTaken != nullptr ? c.alsoTaken : ""));
        TempDir dir;
        const std::string stem(c.length - 4, 't');
        const std::string name = stem + ".csv";
        ASSERT_TRUE(WriteBytes(dir.File(name), "kept"));
        Names expected{name};
        if (c.alsoTaken != nullptr) {
            for (int number = 2; number <= 9; ++number) {
                const std::string numbered = stem + "_" + std::to_string(number) + ".csv";
                ASSERT_TRUE(WriteBytes(dir.File(numbered), "kept"));
                expected.push_back(numbered);
            }
        }
        std::sort(expected.begin(), expected.end());
        AtomicFile keep(Options(ExistingFile::Keep));
        if (c.keepFits) {
            ASSERT_TRUE(WriteText(keep, dir.File(name), "new")) << std::strerror(keep.Error());
            EXPECT_EQ(ReadFile(dir.File(name)), "kept");
            EXPECT_EQ(FolderNames(dir.Path()).size(), expected.size() + 1);
            continue;
        }
        EXPECT_FALSE(keep.Open(dir.File(name)));
        EXPECT_EQ(keep.FailedOperation(), FileOperation::Open);
        EXPECT_EQ(keep.Error(), ENAMETOOLONG);
        EXPECT_EQ(FolderNames(dir.Path()), expected);

        AtomicFile replace(Options(ExistingFile::Replace));
        ASSERT_TRUE(WriteText(replace, dir.File(name), "new")) << std::strerror(replace.Error());
        EXPECT_EQ(ReadFile(dir.File(name)), "new");
    }
}

TEST_P(AtomicFileStrategyTest, NewFilesGetTheUsersFileCreationMask) {
    for (const mode_t mask : {mode_t{022}, mode_t{027}, mode_t{077}}) {
        for (ExistingFile existing : {ExistingFile::Keep, ExistingFile::Replace}) {
            SCOPED_TRACE(mask);
            const std::string path = m_dir.File("mask" + std::to_string(mask));
            ASSERT_TRUE(WriteBytes(path, "old")); // Keep numbers around it, Replace takes its place
            const ScopedUmask scoped(mask);
            AtomicFile file(Options(existing));
            ASSERT_TRUE(WriteText(file, path, "text"));
            EXPECT_EQ(PermissionsOf(file.CommittedPath()), 0666 & ~mask);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryWayOfNamingTheFile, AtomicFileStrategyTest, ::testing::ValuesIn(kStrategies),
                         [](const ::testing::TestParamInfo<Strategy>& row) { return row.param.name; });

TEST(AtomicFileTest, TargetsThatCannotBeOpened) {
    TempDir dir;
    ASSERT_TRUE(WriteBytes(dir.File("plain"), "x"));
    const struct {
        std::string target;
        int error;
        const char* what;
    } cases[] = {
        {dir.File("missing/a.csv"), ENOENT, "a missing folder"},
        {dir.File("plain/a.csv"), ENOTDIR, "a file where the folder should be"},
        {dir.Path() + "/", EISDIR, "a folder instead of a file name"},
        {dir.Path() + "/.", EISDIR, "the folder itself"},
        {dir.Path() + "/..", EISDIR, "the folder above"},
        {"", ENOENT, "no path at all"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AtomicFile file;
        EXPECT_FALSE(file.Open(c.target));
        EXPECT_TRUE(file.Failed());
        EXPECT_EQ(file.FailedOperation(), FileOperation::Open);
        EXPECT_EQ(file.Error(), c.error);
        EXPECT_FALSE(file.Write("x", 1)) << "every later step does nothing";
        EXPECT_FALSE(file.Commit());
        EXPECT_EQ(file.Error(), c.error) << "the first failure is kept";
    }
    EXPECT_EQ(FolderNames(dir.Path()), Names{"plain"});
}

TEST(AtomicFileTest, WritingOrCommittingWithoutOpeningFails) {
    AtomicFile unopened;
    EXPECT_FALSE(unopened.Commit());
    EXPECT_EQ(unopened.FailedOperation(), FileOperation::Write);
    EXPECT_EQ(unopened.Error(), EBADF);
    AtomicFile unwritten;
    EXPECT_FALSE(unwritten.Write("x", 1));
    EXPECT_EQ(unwritten.Error(), EBADF);
}

// A random source that repeats a fixed list, the last entry for ever.
std::function<uint64_t()> Sequence(std::vector<uint64_t> values) {
    auto next = std::make_shared<size_t>(0);
    return [values, next] { return values[std::min(values.size() - 1, (*next)++)]; };
}

// The hidden name a named temporary file takes for a random value, as the folder shows it.
std::string TemporaryNameFor(uint64_t value) {
    TempDir dir;
    AtomicFileOptions options;
    options.unnamedTemporary = false;
    options.random = Sequence({value});
    AtomicFile file(std::move(options));
    if (!file.Open(dir.File("a.csv"))) {
        return std::string();
    }
    const Names names = FolderNames(dir.Path());
    return names.size() == 1 ? names[0] : std::string();
}

// A name that is taken (another program's file, a link planted to redirect the data) is never opened: the
// next random name is tried, and when all are taken the file fails without touching any of them.
TEST(AtomicFileTest, TakenTemporaryNamesAreSkippedNeverOpened) {
    const std::string first = TemporaryNameFor(1);
    const std::string second = TemporaryNameFor(2);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    ASSERT_NE(first, second);

    TempDir dir;
    ASSERT_TRUE(WriteBytes(dir.File(first), "someone else's"));
    ASSERT_TRUE(WriteBytes(dir.File("victim"), "victim"));
    ASSERT_EQ(::symlink("victim", dir.File(second).c_str()), 0);
    const Names before = FolderNames(dir.Path());

    for (ExistingFile existing : {ExistingFile::Keep, ExistingFile::Replace}) {
        AtomicFileOptions options;
        options.existing = existing;
        options.unnamedTemporary = false;
        options.random = Sequence({1, 2, 3});
        AtomicFile file(std::move(options));
        ASSERT_TRUE(WriteText(file, dir.File("a.csv"), "new"));
        EXPECT_EQ(ReadFile(dir.File("a.csv")), "new");
        ASSERT_EQ(::unlink(dir.File("a.csv").c_str()), 0);
    }

    AtomicFileOptions options;
    options.unnamedTemporary = false;
    options.random = Sequence({1, 2});
    AtomicFile file(std::move(options));
    EXPECT_FALSE(file.Open(dir.File("a.csv")));
    EXPECT_EQ(file.FailedOperation(), FileOperation::Open);
    EXPECT_EQ(file.Error(), EEXIST);

    EXPECT_EQ(ReadFile(dir.File(first)), "someone else's");
    EXPECT_EQ(ReadFile(dir.File("victim")), "victim");
    EXPECT_TRUE(IsSymlink(dir.File(second)));
    EXPECT_EQ(FolderNames(dir.Path()), before);
}

// An unnamed file that replaces its target gets a hidden name for the rename: a taken one is skipped too.
TEST(AtomicFileTest, ReplacingThroughATakenHiddenNameTakesAnother) {
    const std::string first = TemporaryNameFor(1);
    ASSERT_FALSE(first.empty());
    TempDir dir;
    ASSERT_TRUE(WriteBytes(dir.File(first), "someone else's"));
    ASSERT_TRUE(WriteBytes(dir.File("out.png"), "old"));

    AtomicFileOptions taken;
    taken.existing = ExistingFile::Replace;
    taken.random = Sequence({1});
    AtomicFile blocked(std::move(taken));
    EXPECT_FALSE(WriteText(blocked, dir.File("out.png"), "new"));
    EXPECT_EQ(blocked.Error(), EEXIST);
    EXPECT_EQ(ReadFile(dir.File("out.png")), "old");

    AtomicFileOptions free;
    free.existing = ExistingFile::Replace;
    free.random = Sequence({1, 2});
    AtomicFile file(std::move(free));
    ASSERT_TRUE(WriteText(file, dir.File("out.png"), "new"));
    EXPECT_EQ(ReadFile(dir.File("out.png")), "new");
    EXPECT_EQ(ReadFile(dir.File(first)), "someone else's");
    EXPECT_EQ(FolderNames(dir.Path()), (Names{first, "out.png"}));
}

// ---------------------------------------------------------------------------------------------------------
// Interruption: a child process writes, the test signals it mid-write.

struct Interruption {
    const char* name;
    int signal;
    bool unnamedTemporary;
};

void PrintTo(const Interruption& interruption, std::ostream* out) {
    *out << interruption.name;
}

class AtomicFileInterruptTest : public ::testing::TestWithParam<Interruption> {};

TEST_P(AtomicFileInterruptTest, ASignalMidWriteLeavesNothing) {
    const Interruption& c = GetParam();
    TempDir dir;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(ready[0]);
        for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
            std::signal(signal, SIG_DFL); // as a program starts, whatever the test runner does
        }
        if (!InstallInterruptCleanup()) {
            ::_exit(10);
        }
        AtomicFileOptions options;
        options.unnamedTemporary = c.unnamedTemporary;
        AtomicFile file(std::move(options));
        const std::string chunk(1 << 16, 'x');
        if (!file.Open(dir.File("a.csv")) || !file.Write(chunk.data(), chunk.size())) {
            ::_exit(11);
        }
        const char byte = 'r';
        if (::write(ready[1], &byte, 1) != 1) {
            ::_exit(12);
        }
        for (;;) {
            ::pause(); // mid-write until the signal comes
        }
    }
    ::close(ready[1]);
    char byte = 0;
    const bool started = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    if (started) {
        EXPECT_EQ(FolderNames(dir.Path()).size(), c.unnamedTemporary ? 0u : 1u) << "the file under way";
        ::kill(pid, c.signal);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(started) << "the child could not start writing: status " << status;
    ASSERT_TRUE(WIFSIGNALED(status)) << "ended with status " << status;
    EXPECT_EQ(WTERMSIG(status), c.signal) << "the program ends as the signal's default action ends it";
    EXPECT_EQ(FolderNames(dir.Path()), Names{});
}

const Interruption kInterruptions[] = {
    {"InterruptUnnamed", SIGINT, true}, {"TerminateUnnamed", SIGTERM, true}, {"HangUpUnnamed", SIGHUP, true},
    {"InterruptNamed", SIGINT, false},  {"TerminateNamed", SIGTERM, false},  {"HangUpNamed", SIGHUP, false},
};

INSTANTIATE_TEST_SUITE_P(EverySignal, AtomicFileInterruptTest, ::testing::ValuesIn(kInterruptions),
                         [](const ::testing::TestParamInfo<Interruption>& row) { return row.param.name; });

// A program started to ignore hang-ups (nohup) keeps ignoring them, and its writes go on.
TEST(AtomicFileInterruptTest, AnIgnoredSignalStaysIgnored) {
    TempDir dir;
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::signal(SIGHUP, SIG_IGN);
        InstallInterruptCleanup();
        AtomicFileOptions options;
        options.unnamedTemporary = false;
        AtomicFile file(std::move(options));
        if (!file.Open(dir.File("a.csv")) || !file.Write("text", 4)) {
            ::_exit(11);
        }
        ::raise(SIGHUP);
        ::_exit(file.Commit() ? 0 : 12);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadFile(dir.File("a.csv")), "text");
    EXPECT_EQ(FolderNames(dir.Path()), Names{"a.csv"});
}

} // namespace

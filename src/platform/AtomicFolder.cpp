/*
 * Builds a folder of files under a hidden random name beside the target, and renames it into place
 * only after every file and the folder itself are flushed to the disk. Open resolves the parent
 * through an O_PATH descriptor, creates the hidden folder and registers it for interrupt cleanup.
 * BeginFile, Write and EndFile then fill the folder one file at a time. Commit calls the
 * beforeNaming hook and tries names in turn with a rename that does not replace. A failure keeps
 * the first operation and errno, then Discard removes the recorded files and the hidden folder.
 */
#include "platform/AtomicFolder.h"

#include "platform/DescriptorWrite.h"
#include "platform/InterruptCleanup.h"
#include "platform/PathNames.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// Errors of renameat2 that mean "this file system cannot rename without replacing", not "it failed".
bool NoReplaceUnsupported(int error) {
    // PlaceWithoutReplacing then falls back to looking the name up before a plain rename; any
    // other errno, EEXIST included, becomes its result.
    return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

uint64_t SystemRandom() {
    uint64_t value = 0;
    if (::getrandom(&value, sizeof value, GRND_NONBLOCK) == ssize_t(sizeof value)) {
        return value;
    }
    // No entropy yet: names only need to differ between writers, and mkdir settles a clash.
    static uint64_t counter = 0;
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // tv_nsec is below 2^30, so the shifted parts fill separate bit ranges. The counter makes two
    // calls in the same nanosecond differ.
    return (uint64_t(now.tv_nsec) << 20) ^ (uint64_t(::getpid()) << 40) ^ ++counter;
}

void CloseDescriptor(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        // Resetting to -1 means a second call closes nothing, so Discard may run any number of
        // times.
        fd = -1;
    }
}

// fsync, repeated when a signal interrupts it: 0 or the errno.
int Flush(int fd) {
    int result = 0;
    do {
        result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    // errno is read only after fsync returned nonzero, so it still holds that failure.
    return result == 0 ? 0 : errno;
}

} // namespace

AtomicFolder::AtomicFolder(AtomicFolderOptions options) : m_options(std::move(options)) {}

AtomicFolder::~AtomicFolder() {
    Discard();
}

bool AtomicFolder::Fail(FileOperation operation, int error) {
    if (!m_failed) {
        m_failed = true;
        m_operation = operation;
        m_error = error;
    }
    // Discard runs on every Fail, including those after the first, so a failed object never keeps
    // its hidden folder.
    Discard();
    return false;
}

void AtomicFolder::CloseFile() {
    CloseDescriptor(m_fileFd);
}

void AtomicFolder::Discard() {
    CloseFile();
    // After a Commit, placed() has cleared the name and the file list, so the committed folder is
    // left alone. Files go first because AT_REMOVEDIR fails on a folder that is not empty.
    if (!m_temporaryName.empty()) {
        for (const std::string& file : m_files) {
            ::unlinkat(m_folderFd, file.c_str(), 0);
        }
        InterruptSection section;
        ::unlinkat(m_parentFd, m_temporaryName.c_str(), AT_REMOVEDIR);
        section.Forget(m_registration);
        m_registration = -1;
        m_temporaryName.clear();
    }
    m_files.clear();
    CloseDescriptor(m_folderFd);
    CloseDescriptor(m_parentFd);
}

std::string AtomicFolder::TemporaryName() {
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    uint64_t value = m_options.random ? m_options.random() : SystemRandom();
    std::string name = ".scopeline-";
    // Takes eight base-36 digits, lowest first. For example, value 37 gives "11000000" (37 % 36 =
    // 1, 37 / 36 = 1).
    for (int i = 0; i < 8; ++i) {
        name.push_back(kDigits[value % 36]);
        value /= 36;
    }
    return name;
}

bool AtomicFolder::Open(const std::string& targetPath) {
    Discard();
    m_failed = false;
    m_error = 0;
    m_committedPath.clear();
    // A trailing "/" names the same folder.
    std::string path = targetPath;
    // Size 1 is kept, so "/" stays "/". Its name is then empty and Open fails with EISDIR; an
    // empty path fails with ENOENT. "out/data/" becomes prefix "out/" and name "data".
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    m_targetPath = targetPath;
    const size_t slash = path.rfind('/');
    m_prefix = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    m_name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (m_name.empty() || m_name == "." || m_name == ".." || m_name == "/") {
        return Fail(FileOperation::Open, path.empty() ? ENOENT : EISDIR);
    }
    // "data" gives ".", "/data" gives "/" and "a/b" gives "a".
    const std::string parent = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    do {
        m_parentFd = ::open(parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    } while (m_parentFd < 0 && errno == EINTR);
    if (m_parentFd < 0) {
        return Fail(FileOperation::Open, errno);
    }
    // A name the file system cannot take would fail only at the rename, after all the writing.
    struct stat existing {};
    // Other errors, such as ENOENT for a name not yet taken, are expected and ignored.
    if (::fstatat(m_parentFd, m_name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENAMETOOLONG) {
        return Fail(FileOperation::Open, ENAMETOOLONG);
    }
    for (int attempt = 0; attempt < kMaxTemporaryNames; ++attempt) {
        const std::string name = TemporaryName();
        InterruptSection section;
        if (!section.Entered()) {
            return Fail(FileOperation::Open, EINTR);
        }
        // EEXIST means another writer holds this random name, so another is drawn. After 100
        // clashes Open fails with EEXIST.
        if (::mkdirat(m_parentFd, name.c_str(), 0777) == 0) {
            m_temporaryName = name;
            // Registered in the same section that created it.
            m_registration = section.RegisterFolder(m_parentFd, name.c_str());
            break;
        }
        if (errno != EEXIST) {
            return Fail(FileOperation::Open, errno);
        }
    }
    if (m_temporaryName.empty()) {
        return Fail(FileOperation::Open, EEXIST);
    }
    do {
        m_folderFd =
            ::openat(m_parentFd, m_temporaryName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    } while (m_folderFd < 0 && errno == EINTR);
    if (m_folderFd < 0) {
        return Fail(FileOperation::Open, errno);
    }
    return true;
}

bool AtomicFolder::BeginFile(const std::string& name) {
    if (m_failed) {
        return false;
    }
    // A "/" would put a file outside the hidden folder or in a subfolder that was never made.
    if (m_folderFd < 0 || name.empty() || name.find('/') != std::string::npos) {
        return Fail(FileOperation::Open, m_folderFd < 0 ? EBADF : EINVAL);
    }
    if (m_fileFd >= 0 && !EndFile()) {
        return false;
    }
    int fd = -1;
    do {
        // O_EXCL makes a repeated name fail with EEXIST instead of overwriting. The name is
        // recorded only once created, so Discard unlinks only files that exist.
        fd = ::openat(m_folderFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return Fail(FileOperation::Open, errno);
    }
    m_fileFd = fd;
    m_files.push_back(name);
    return true;
}

bool AtomicFolder::Write(const void* data, size_t size) {
    if (m_failed) {
        return false;
    }
    if (m_fileFd < 0) {
        return Fail(FileOperation::Write, EBADF);
    }
    const int error = WriteToDescriptor(m_fileFd, data, size);
    // Fail returns false, so the result is true only when every byte was written.
    return error == 0 || Fail(FileOperation::Write, error);
}

bool AtomicFolder::EndFile() {
    if (m_failed) {
        return false;
    }
    if (m_fileFd < 0) {
        return true;
    }
    const int error = Flush(m_fileFd);
    if (error != 0) {
        return Fail(FileOperation::Write, error);
    }
    const int fd = m_fileFd;
    // Cleared before close, so a failing close followed by Fail never closes the number twice.
    // EINTR still counts as closed.
    m_fileFd = -1;
    if (::close(fd) != 0 && errno != EINTR) {
        return Fail(FileOperation::Close, errno);
    }
    return true;
}

int AtomicFolder::PlaceWithoutReplacing(const std::string& name) {
    InterruptSection section;
    if (!section.Entered()) {
        return EINTR;
    }
    const char* temporary = m_temporaryName.c_str();
    // Clearing the name and the list keeps a later Discard from removing the folder now in place.
    auto placed = [&] {
        section.Forget(m_registration);
        m_registration = -1;
        m_temporaryName.clear();
        m_files.clear();
        return 0;
    };
    if (m_options.renameNoReplace) {
        if (::renameat2(m_parentFd, temporary, m_parentFd, name.c_str(), RENAME_NOREPLACE) == 0) {
            return placed();
        }
        if (!NoReplaceUnsupported(errno)) {
            return errno;
        }
    }
    // A plain rename would replace an empty folder of that name: look first.
    struct stat info {};
    // AT_SYMLINK_NOFOLLOW makes any entry count as taken, even a dangling link.
    if (::fstatat(m_parentFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        return EEXIST;
    }
    if (::renameat(m_parentFd, temporary, m_parentFd, name.c_str()) == 0) {
        return placed();
    }
    return errno;
}

bool AtomicFolder::Commit() {
    if (m_failed) {
        return false;
    }
    if (m_folderFd < 0) {
        return Fail(FileOperation::Write, EBADF);
    }
    if (!EndFile()) {
        return false;
    }
    const int error = Flush(m_folderFd);
    if (error != 0) {
        return Fail(FileOperation::Write, error);
    }
    if (m_options.beforeNaming) {
        m_options.beforeNaming();
    }
    for (int number = 1; number <= kMaxNumberedNames && m_committedPath.empty(); ++number) {
        const std::string name = NumberedPath(m_name, number);
        const int placed = PlaceWithoutReplacing(name);
        if (placed == 0) {
            m_committedPath = m_prefix + name;
        } else if (placed != EEXIST && placed != ENOTEMPTY) {
            return Fail(FileOperation::Write, placed);
        }
    }
    if (m_committedPath.empty()) {
        return Fail(FileOperation::Write, EEXIST);
    }
    // The new name made durable; a failure here loses nothing that was not already safe.
    const int parent = ::openat(m_parentFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent >= 0) {
        ::fsync(parent);
        ::close(parent);
    }
    // m_temporaryName is already empty, so the destructor's Discard only closes what remains.
    CloseDescriptor(m_folderFd);
    CloseDescriptor(m_parentFd);
    return true;
}

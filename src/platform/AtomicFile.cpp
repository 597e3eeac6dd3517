#include "platform/AtomicFile.h"

#include "platform/InterruptCleanup.h"
#include "platform/PathNames.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>

namespace {

// Errors of renameat2 that mean "this file system cannot rename without replacing", not "it failed".
bool NoReplaceUnsupported(int error) {
    return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

// Errors of an O_TMPFILE open that mean "not on this system": a file system without it (EOPNOTSUPP), or a
// kernel that predates it and sees a directory opened for writing (EISDIR) or an unknown flag (EINVAL).
bool UnnamedUnsupported(int error) {
    return error == EOPNOTSUPP || error == ENOTSUP || error == EISDIR || error == EINVAL || error == ENOSYS;
}

uint64_t SystemRandom() {
    uint64_t value = 0;
    if (::getrandom(&value, sizeof value, GRND_NONBLOCK) == ssize_t(sizeof value)) {
        return value;
    }
    // No entropy yet (early boot): names only need to differ between writers, and O_EXCL settles a clash.
    static uint64_t counter = 0;
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return (uint64_t(now.tv_nsec) << 20) ^ (uint64_t(::getpid()) << 40) ^ ++counter;
}

void CloseDescriptor(int& fd) {
    if (fd >= 0) {
        // close is not retried after EINTR on Linux: the descriptor is gone either way.
        ::close(fd);
        fd = -1;
    }
}

} // namespace

AtomicFile::AtomicFile(AtomicFileOptions options) : m_options(std::move(options)) {}

AtomicFile::~AtomicFile() {
    Discard();
}

bool AtomicFile::Fail(FileOperation operation, int error) {
    if (!m_failed) {
        m_failed = true;
        m_operation = operation;
        m_error = error;
    }
    Discard();
    return false;
}

void AtomicFile::CloseFile() {
    CloseDescriptor(m_fd);
    m_procPath.clear();
}

void AtomicFile::CloseFolder() {
    CloseDescriptor(m_folderFd);
}

void AtomicFile::Discard() {
    CloseFile();
    m_reserved = false;
    if (!m_temporaryName.empty()) {
        InterruptSection section;
        ::unlinkat(m_folderFd, m_temporaryName.c_str(), 0);
        section.Forget(m_registration);
        m_registration = -1;
        m_temporaryName.clear();
    }
    CloseFolder();
}

bool AtomicFile::Open(const std::string& targetPath) {
    Discard();
    m_failed = false;
    m_error = 0;
    m_committedPath.clear();
    m_targetPath = targetPath;
    const size_t slash = targetPath.rfind('/');
    m_prefix = slash == std::string::npos ? std::string() : targetPath.substr(0, slash + 1);
    m_name = slash == std::string::npos ? targetPath : targetPath.substr(slash + 1);
    if (m_name.empty() || m_name == "." || m_name == "..") {
        return Fail(FileOperation::Open, targetPath.empty() ? ENOENT : EISDIR);
    }
    const std::string folder =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : targetPath.substr(0, slash));
    // A path descriptor of the folder: every later step is relative to it, so the folder cannot change under
    // the file, and a folder that may be written but not listed still works.
    do {
        m_folderFd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    } while (m_folderFd < 0 && errno == EINTR);
    if (m_folderFd < 0) {
        return Fail(FileOperation::Open, errno);
    }
    // A name longer than the file system takes would fail only when the file is named, after all the
    // writing: looking it up tells now.
    struct stat existing {};
    const bool taken = ::fstatat(m_folderFd, m_name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    if (!taken && errno == ENAMETOOLONG) {
        return Fail(FileOperation::Open, ENAMETOOLONG);
    }
    // A file that must not be replaced makes Commit take a numbered name, a few bytes longer. The numbered
    // names are looked up now, in Commit's order up to the first free one, so that one the file system cannot
    // take is refused before anything is written too.
    if (taken && m_options.existing == ExistingFile::Keep) {
        for (int number = 2; number <= kMaxNumberedNames; ++number) {
            const std::string numbered = NumberedPath(m_name, number);
            struct stat info {};
            if (::fstatat(m_folderFd, numbered.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
                continue;
            }
            if (errno == ENAMETOOLONG) {
                return Fail(FileOperation::Open, ENAMETOOLONG);
            }
            break;
        }
    }
    if (m_options.unnamedTemporary && m_options.hardLinks && OpenUnnamed()) {
        return true;
    }
    return !m_failed && OpenNamed();
}

bool AtomicFile::OpenUnnamed() {
    int fd = -1;
    do {
        fd = ::openat(m_folderFd, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (!UnnamedUnsupported(errno)) {
            Fail(FileOperation::Open, errno);
        }
        return false;
    }
    // The file gets its name through /proc at Commit; without /proc (a chroot, a container without it) that
    // would fail after all the writing, so it is checked now and the named way taken instead.
    const std::string procPath = "/proc/self/fd/" + std::to_string(fd);
    struct stat direct {};
    struct stat viaProc {};
    if (::fstat(fd, &direct) != 0 || ::stat(procPath.c_str(), &viaProc) != 0 ||
        direct.st_dev != viaProc.st_dev || direct.st_ino != viaProc.st_ino) {
        CloseDescriptor(fd);
        return false;
    }
    m_fd = fd;
    m_procPath = procPath;
    return true;
}

std::string AtomicFile::TemporaryName() {
    // Short and fixed in length, so that any target name the file system takes can be written.
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    uint64_t value = m_options.random ? m_options.random() : SystemRandom();
    std::string name = ".scopeline-";
    for (int i = 0; i < 8; ++i) {
        name.push_back(kDigits[value % 36]);
        value /= 36;
    }
    return name;
}

bool AtomicFile::OpenNamed() {
    for (int attempt = 0; attempt < kMaxTemporaryNames; ++attempt) {
        const std::string name = TemporaryName();
        InterruptSection section;
        if (!section.Entered()) {
            return Fail(FileOperation::Open, EINTR);
        }
        // O_EXCL with O_NOFOLLOW: an existing name, a symbolic link planted there included, is never opened.
        int fd = -1;
        do {
            fd = ::openat(m_folderFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          0666);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0) {
            m_fd = fd;
            m_temporaryName = name;
            m_registration = section.Register(m_folderFd, name.c_str());
            return true;
        }
        if (errno != EEXIST) {
            return Fail(FileOperation::Open, errno);
        }
    }
    return Fail(FileOperation::Open, EEXIST);
}

std::string AtomicFile::DataPath() const {
    if (m_fd < 0) {
        return {};
    }
    if (!m_procPath.empty()) {
        return m_procPath;
    }
    // A named temporary file: through /proc too when it shows this descriptor, so that a folder renamed
    // meanwhile cannot matter.
    const std::string procPath = "/proc/self/fd/" + std::to_string(m_fd);
    struct stat direct {};
    struct stat viaProc {};
    if (::fstat(m_fd, &direct) == 0 && ::stat(procPath.c_str(), &viaProc) == 0 &&
        direct.st_dev == viaProc.st_dev && direct.st_ino == viaProc.st_ino) {
        return procPath;
    }
    return m_prefix + m_temporaryName;
}

bool AtomicFile::Write(const void* data, size_t size) {
    if (m_failed) {
        return false;
    }
    if (m_fd < 0) {
        return Fail(FileOperation::Write, EBADF);
    }
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(m_fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Fail(FileOperation::Write, errno);
        }
        if (written == 0) {
            return Fail(FileOperation::Write, ENOSPC);
        }
        bytes += written;
        size -= size_t(written);
    }
    return true;
}

bool AtomicFile::Reserve(uint64_t bytes, uint64_t largest) {
    if (m_failed) {
        return false;
    }
    if (m_fd < 0) {
        return Fail(FileOperation::Write, EBADF);
    }
    struct stat info {};
    if (::fstat(m_fd, &info) != 0) {
        return Fail(FileOperation::Write, errno);
    }
    const auto endAfter = [&info](uint64_t more) {
        return uint64_t(info.st_size) + std::min<uint64_t>(more, INT64_MAX - uint64_t(info.st_size));
    };
    // The kernel checks the process's file-size limit where a file grows, not for space reserved beyond its
    // end: it is compared here, so that a file that would outgrow it fails as its writing would (EFBIG).
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        endAfter(std::max(bytes, largest)) > limit.rlim_cur) {
        return Refuse(EFBIG);
    }
    if (bytes == 0) {
        return true;
    }
    // A request beyond the free space is refused before the kernel is asked: a file system may reserve
    // block after block until it runs out, and the disk would then be full for everyone until the file goes.
    struct statvfs disk {};
    if (::fstatvfs(m_fd, &disk) == 0 && disk.f_frsize > 0 &&
        bytes > uint64_t(disk.f_bavail) * uint64_t(disk.f_frsize)) {
        return Refuse(ENOSPC);
    }
    const uint64_t end = endAfter(bytes);
    int result = 0;
    do {
        result = ::fallocate(m_fd, FALLOC_FL_KEEP_SIZE, info.st_size, off_t(end - uint64_t(info.st_size)));
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
        m_reserved = true;
        return true;
    }
    const int error = errno;
    if (error == EOPNOTSUPP || error == ENOTSUP || error == ENOSYS) {
        return true; // the file system does not reserve: a full disk shows when the data is written
    }
    // Whatever was reserved before the failure is given back at once (a truncation to the file's own size
    // frees the blocks beyond it).
    while (::ftruncate(m_fd, info.st_size) != 0 && errno == EINTR) {
    }
    return Refuse(error);
}

bool AtomicFile::Refuse(int error) {
    // Kept as any failure, but the file stays open until Discard: a library that holds it too (HDF5) must
    // let go of it first.
    m_failed = true;
    m_operation = FileOperation::Write;
    m_error = error;
    return false;
}

void AtomicFile::Truncate() {
    if (m_fd >= 0) {
        ::ftruncate(m_fd, 0);
    }
    m_reserved = false;
}

int AtomicFile::LinkUnnamed(const std::string& name) {
    if (::linkat(AT_FDCWD, m_procPath.c_str(), m_folderFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        return 0;
    }
    return errno;
}

int AtomicFile::PlaceNamedWithoutReplacing(const std::string& name) {
    InterruptSection section;
    if (!section.Entered()) {
        return EINTR;
    }
    const char* temporary = m_temporaryName.c_str();
    auto placed = [&] {
        section.Forget(m_registration);
        m_registration = -1;
        m_temporaryName.clear();
        return 0;
    };
    if (m_options.renameNoReplace) {
        if (::renameat2(m_folderFd, temporary, m_folderFd, name.c_str(), RENAME_NOREPLACE) == 0) {
            return placed();
        }
        if (!NoReplaceUnsupported(errno)) {
            return errno;
        }
    }
    if (m_options.hardLinks) {
        // A hard link fails with EEXIST rather than replacing; then the temporary name goes.
        if (::linkat(m_folderFd, temporary, m_folderFd, name.c_str(), 0) == 0) {
            ::unlinkat(m_folderFd, temporary, 0);
            return placed();
        }
        if (errno == EEXIST) {
            return EEXIST;
        }
    }
    // A file system without hard links either: look, then rename (a race here can only lose to another
    // program creating the same name in the same instant).
    struct stat info {};
    if (::fstatat(m_folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        return EEXIST;
    }
    if (::renameat(m_folderFd, temporary, m_folderFd, name.c_str()) == 0) {
        return placed();
    }
    return errno;
}

int AtomicFile::PlaceReplacing(const std::string& name) {
    InterruptSection section;
    if (!section.Entered()) {
        return EINTR;
    }
    if (m_temporaryName.empty()) {
        // An unnamed file cannot be renamed: it gets a short hidden name first, which the rename then takes
        // away. Both happen inside the section, so no signal can leave the hidden name behind.
        std::string hidden;
        for (int attempt = 0; attempt < kMaxTemporaryNames && hidden.empty(); ++attempt) {
            const std::string candidate = TemporaryName();
            const int error = LinkUnnamed(candidate);
            if (error == 0) {
                hidden = candidate;
            } else if (error != EEXIST) {
                return error;
            }
        }
        if (hidden.empty()) {
            return EEXIST;
        }
        if (::renameat(m_folderFd, hidden.c_str(), m_folderFd, name.c_str()) == 0) {
            return 0;
        }
        const int error = errno;
        ::unlinkat(m_folderFd, hidden.c_str(), 0);
        return error;
    }
    if (::renameat(m_folderFd, m_temporaryName.c_str(), m_folderFd, name.c_str()) != 0) {
        return errno;
    }
    section.Forget(m_registration);
    m_registration = -1;
    m_temporaryName.clear();
    return 0;
}

bool AtomicFile::Commit() {
    if (m_failed) {
        return false;
    }
    if (m_fd < 0) {
        return Fail(FileOperation::Write, EBADF);
    }
    if (m_reserved) {
        // Cutting the file to its own size frees the space reserved beyond its end and not used.
        struct stat info {};
        if (::fstat(m_fd, &info) != 0 || ::ftruncate(m_fd, info.st_size) != 0) {
            return Fail(FileOperation::Write, errno);
        }
        m_reserved = false;
    }
    int result = 0;
    do {
        result = ::fsync(m_fd);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        return Fail(FileOperation::Write, errno);
    }
    const bool unnamed = m_temporaryName.empty();
    if (!unnamed) {
        // A named file is closed before it gets its name, so a failure of the close (a network file system
        // reports late write errors there) still keeps it from appearing. An unnamed one needs its descriptor
        // for the link; its data is on the disk already.
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0 && errno != EINTR) {
            return Fail(FileOperation::Close, errno);
        }
    }
    if (m_options.beforeNaming) {
        m_options.beforeNaming();
    }
    if (m_options.existing == ExistingFile::Replace) {
        const int error = PlaceReplacing(m_name);
        if (error != 0) {
            return Fail(FileOperation::Write, error);
        }
        m_committedPath = m_prefix + m_name;
    } else {
        for (int number = 1; number <= kMaxNumberedNames && m_committedPath.empty(); ++number) {
            const std::string name = NumberedPath(m_name, number);
            const int error = unnamed ? LinkUnnamed(name) : PlaceNamedWithoutReplacing(name);
            if (error == 0) {
                m_committedPath = m_prefix + name;
            } else if (error != EEXIST) {
                return Fail(FileOperation::Write, error);
            }
        }
        if (m_committedPath.empty()) {
            return Fail(FileOperation::Write, EEXIST);
        }
    }
    CloseFile();
    // The new name itself is made durable by flushing the folder; a failure there loses nothing that was not
    // already safe, so it is not reported.
    const int folder = ::openat(m_folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    CloseFolder();
    return true;
}

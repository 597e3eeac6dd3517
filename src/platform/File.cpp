#include "platform/File.h"

#include "platform/StringTable.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

RegularFileOpen OpenRegularFile(const std::string& path, int accessFlags) {
    RegularFileOpen result;
    int fd = -1;
    do {
        fd = ::open(path.c_str(), accessFlags | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        result.reason = std::strerror(errno);
        return result;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        result.failedOperation = FileOperation::Length;
        result.reason = std::strerror(errno);
    } else if (S_ISDIR(st.st_mode)) {
        result.reason = std::strerror(EISDIR);
    } else if (!S_ISREG(st.st_mode)) {
        result.reason = LoadString(StringId::NotARegularFile);
    } else {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) {
            result.reason = std::strerror(errno);
        } else {
            result.fd = fd;
            return result;
        }
    }
    ::close(fd);
    return result;
}

File::~File() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

void File::Report(FileOperation operation, int error) {
    Report(operation, std::string(std::strerror(error)));
}

void File::Report(FileOperation operation, const std::string& reason) {
    if (m_messages != nullptr) {
        m_messages->FileError(operation, m_path, reason);
    }
}

bool File::Open(const std::string& path, Mode mode) {
    Close();
    m_path = path;
    const RegularFileOpen opened = OpenRegularFile(path, mode == Mode::Read ? O_RDONLY : O_RDWR);
    if (opened.fd < 0) {
        Report(opened.failedOperation, opened.reason);
        return false;
    }
    m_fd = opened.fd;
    return true;
}

std::optional<uint64_t> File::Length() {
    struct stat st {};
    if (m_fd < 0) {
        Report(FileOperation::Length, EBADF);
        return std::nullopt;
    }
    if (::fstat(m_fd, &st) != 0) {
        Report(FileOperation::Length, errno);
        return std::nullopt;
    }
    return static_cast<uint64_t>(st.st_size);
}

std::optional<size_t> File::Read(void* buffer, size_t size) {
    if (m_fd < 0) {
        Report(FileOperation::Read, EBADF);
        return std::nullopt;
    }
    auto* out = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(m_fd, out + done, size - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            Report(FileOperation::Read, errno);
            return std::nullopt;
        }
        if (n == 0) {
            break;
        }
        done += static_cast<size_t>(n);
    }
    return done;
}

bool File::Write(const void* buffer, size_t size) {
    if (m_fd < 0) {
        Report(FileOperation::Write, EBADF);
        return false;
    }
    const auto* in = static_cast<const unsigned char*>(buffer);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(m_fd, in + done, size - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            Report(FileOperation::Write, errno);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool File::Close() {
    if (m_fd < 0) {
        return true;
    }
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0 && errno != EINTR) {
        Report(FileOperation::Close, errno);
        return false;
    }
    return true;
}

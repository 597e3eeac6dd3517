#include "platform/File.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

File::~File() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

void File::Report(FileOperation operation, int error) {
    if (m_messages != nullptr) {
        m_messages->FileError(operation, m_path, std::strerror(error));
    }
}

bool File::Open(const std::string& path, Mode mode) {
    Close();
    m_path = path;
    int flags = O_CLOEXEC;
    switch (mode) {
    case Mode::Read:
        flags |= O_RDONLY;
        break;
    case Mode::ReadWriteExisting:
        flags |= O_RDWR;
        break;
    }
    do {
        m_fd = ::open(path.c_str(), flags);
    } while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0) {
        Report(FileOperation::Open, errno);
        return false;
    }
    struct stat st {};
    if (::fstat(m_fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(m_fd);
        m_fd = -1;
        Report(FileOperation::Open, EISDIR);
        return false;
    }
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

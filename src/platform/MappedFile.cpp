#include "platform/MappedFile.h"

#include "platform/File.h"
#include "platform/MappingGuard.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

size_t MappedFile::PageSize() {
    static const size_t pageSize = [] {
        const long size = ::sysconf(_SC_PAGESIZE);
        return size > 0 ? static_cast<size_t>(size) : size_t(4096);
    }();
    return pageSize;
}

MappedFile::~MappedFile() {
    Close();
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : m_messages(other.m_messages), m_path(std::move(other.m_path)), m_open(other.m_open), m_fd(other.m_fd),
      m_mapping(other.m_mapping), m_mappedLength(other.m_mappedLength), m_watchSlot(other.m_watchSlot),
      m_bytes(std::move(other.m_bytes)), m_shortRead(other.m_shortRead), m_data(other.m_data),
      m_size(other.m_size) {
    other.m_open = false;
    other.m_fd = -1;
    other.m_mapping = nullptr;
    other.m_mappedLength = 0;
    other.m_watchSlot = -1;
    other.m_shortRead = false;
    other.m_data = nullptr;
    other.m_size = 0;
}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    if (this != &other) {
        Close();
        MappedFile taken(std::move(other));
        std::swap(m_messages, taken.m_messages);
        std::swap(m_path, taken.m_path);
        std::swap(m_open, taken.m_open);
        std::swap(m_fd, taken.m_fd);
        std::swap(m_mapping, taken.m_mapping);
        std::swap(m_mappedLength, taken.m_mappedLength);
        std::swap(m_watchSlot, taken.m_watchSlot);
        std::swap(m_bytes, taken.m_bytes);
        std::swap(m_shortRead, taken.m_shortRead);
        std::swap(m_data, taken.m_data);
        std::swap(m_size, taken.m_size);
    }
    return *this;
}

void MappedFile::Report(FileOperation operation, int error) {
    if (m_messages != nullptr) {
        m_messages->FileError(operation, m_path, std::strerror(error));
    }
}

bool MappedFile::Open(const std::string& path) {
    Close();
    m_path = path;
    // Only a regular file: a named pipe would hold the open (and the read) until some writer came, and a
    // device's bytes are not a file's.
    const RegularFileOpen opened = OpenRegularFile(path, O_RDONLY);
    if (opened.fd < 0) {
        if (m_messages != nullptr) {
            m_messages->FileError(opened.failedOperation, path, opened.reason);
        }
        return false;
    }
    const int fd = opened.fd;
    // The descriptor stays open with the mapping, so Damaged can compare the file's length with it.
    m_fd = fd;
    m_open = true;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        Report(FileOperation::Length, errno);
        Close();
        return false;
    }
    if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > SIZE_MAX) {
        Report(FileOperation::Length, EFBIG);
        Close();
        return false;
    }
    const auto length = static_cast<size_t>(st.st_size);
    if (length == 0 || Map(fd, length)) {
        return true;
    }
    if (!Read(fd, length)) {
        Close();
        return false;
    }
    return true;
}

bool MappedFile::Map(int fd, size_t length) {
    void* mapping = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapping == MAP_FAILED) {
        return false; // read instead: some file systems cannot map, and memory may still hold a copy
    }
    const int slot = mapping_guard::Watch(mapping, length);
    if (slot < 0) {
        // Without the guard a shrinking file could end the process: read it instead.
        ::munmap(mapping, length);
        return false;
    }
    // Parsers walk the file from its start; reading ahead serves them (a hint, so its failure is harmless).
    ::madvise(mapping, length, MADV_SEQUENTIAL);
    m_mapping = mapping;
    m_mappedLength = length;
    m_watchSlot = slot;
    m_data = static_cast<const uint8_t*>(mapping);
    m_size = length;
    return true;
}

bool MappedFile::Read(int fd, size_t length) {
    m_bytes.reset(static_cast<uint8_t*>(std::malloc(length > 0 ? length : 1)));
    if (m_bytes == nullptr) {
        Report(FileOperation::Read, ENOMEM);
        return false;
    }
    size_t done = 0;
    while (done < length) {
        const ssize_t n = ::read(fd, m_bytes.get() + done, length - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            Report(FileOperation::Read, errno);
            return false;
        }
        if (n == 0) {
            m_shortRead = true; // the file shrank after its length was taken
            break;
        }
        done += static_cast<size_t>(n);
    }
    m_data = done == 0 ? nullptr : m_bytes.get();
    m_size = done;
    return true;
}

void MappedFile::Close() {
    if (m_mapping != nullptr) {
        // The guard lets go first, so it never puts pages into a range that is no longer ours.
        mapping_guard::Forget(m_watchSlot);
        ::munmap(m_mapping, m_mappedLength);
    }
    m_mapping = nullptr;
    m_mappedLength = 0;
    m_watchSlot = -1;
    m_bytes.reset();
    m_shortRead = false;
    m_data = nullptr;
    m_size = 0;
    if (m_fd >= 0) {
        ::close(m_fd);
    }
    m_fd = -1;
    m_open = false;
}

bool MappedFile::Damaged() const {
    if (m_shortRead || mapping_guard::Damaged(m_watchSlot)) {
        return true;
    }
    // A cut inside the last page takes no page away, so no fault tells; the length does.
    struct stat st {};
    return m_mapping != nullptr && ::fstat(m_fd, &st) == 0 && static_cast<uint64_t>(st.st_size) < m_size;
}

void MappedFile::DropBehind(size_t& droppedUpTo, size_t position) {
    const size_t page = PageSize();
    const size_t from = droppedUpTo / page * page;
    const size_t to = position >= m_size           ? m_size
                      : position > kWalkTrailBytes ? (position - kWalkTrailBytes) / page * page
                                                   : 0;
    if (to <= from) {
        return;
    }
    DropResident(from, to - from);
    droppedUpTo = to;
}

void MappedFile::DropResident(size_t offset, size_t length) {
    if (m_mapping == nullptr || offset >= m_size || length == 0) {
        return;
    }
    const size_t end = length > m_size - offset ? m_size : offset + length;
    const size_t page = PageSize();
    const size_t first = (offset + page - 1) / page * page;
    // The last page of the file is whole for this purpose: nothing lies beyond the file's end.
    const size_t last = end == m_size ? (end + page - 1) / page * page : end / page * page;
    if (first < last) {
        // Private, never written pages: dropping them loses nothing, the next touch maps the file's page
        // again (or the guard's zeros).
        ::madvise(static_cast<uint8_t*>(m_mapping) + first, last - first, MADV_DONTNEED);
    }
}

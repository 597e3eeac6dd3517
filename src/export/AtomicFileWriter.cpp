/*
 * Buffers text and hands it, a chunk at a time, to an AtomicFile (after Open) or to a caller's
 * descriptor (after OpenStream). Reserve and Advance fill the buffer, WriteBuffer empties it, and
 * Commit sends the rest and then names the file. Every error goes through Fail, which reports only
 * the first, discards the file and drops the buffer; the sticky m_failed flag makes later calls
 * return false or null.
 */
#include "export/AtomicFileWriter.h"

#include "platform/DescriptorWrite.h"

#include <cerrno>
#include <cstring>

void AtomicFileWriter::Fail(FileOperation operation, int error) {
    if (!m_failed) {
        m_failed = true;
        m_messages.FileError(operation, m_targetPath, std::strerror(error));
    }
    m_file.Discard();
    m_data.reset();
    m_used = 0;
}

void AtomicFileWriter::FileFailed() {
    Fail(m_file.FailedOperation(), m_file.Error());
}

bool AtomicFileWriter::Open(const std::string& targetPath) {
    m_targetPath = targetPath;
    if (!m_file.Open(targetPath)) {
        FileFailed();
        return false;
    }
    // The extra kMaxReserve bytes hold what a Reserve granted below kChunkSize may add: at most
    // 1048575 + 65536 bytes are ever used.
    m_data = std::make_unique<char[]>(kChunkSize + kMaxReserve);
    m_used = 0;
    return true;
}

bool AtomicFileWriter::OpenStream(int fd, const std::string& name) {
    m_targetPath = name;
    if (fd < 0) {
        Fail(FileOperation::Open, EBADF);
        return false;
    }
    m_streamFd = fd;
    m_data = std::make_unique<char[]>(kChunkSize + kMaxReserve);
    m_used = 0;
    return true;
}

bool AtomicFileWriter::WriteStream(const char* data, size_t size) {
    if (const int error = WriteToDescriptor(m_streamFd, data, size)) {
        Fail(FileOperation::Write, error);
        return false;
    }
    return true;
}

bool AtomicFileWriter::WriteBuffer() {
    // Checked first, so a writer that already failed reports nothing more; one never opened, or
    // already committed, has no buffer and fails with EBADF.
    if (m_failed) {
        return false;
    }
    if (!m_data) {
        Fail(FileOperation::Write, EBADF);
        return false;
    }
    if (m_streamFd >= 0) {
        if (!WriteStream(m_data.get(), m_used)) {
            return false;
        }
    } else if (!m_file.Write(m_data.get(), m_used)) {
        FileFailed();
        return false;
    }
    m_used = 0;
    return true;
}

char* AtomicFileWriter::Reserve(size_t size) {
    if (m_failed || !m_data) {
        return nullptr;
    }
    if (size > kMaxReserve) {
        Fail(FileOperation::Write, EINVAL);
        return nullptr;
    }
    // Only a buffer holding at least kChunkSize bytes is written out, so each write carries
    // between one chunk and one chunk plus kMaxReserve bytes.
    if (m_used >= kChunkSize && !WriteBuffer()) {
        return nullptr;
    }
    return m_data.get() + m_used;
}

bool AtomicFileWriter::Append(const char* text, size_t size) {
    while (size > 0) {
        const size_t piece = size < kMaxReserve ? size : kMaxReserve;
        char* out = Reserve(piece);
        if (out == nullptr) {
            return false;
        }
        std::memcpy(out, text, piece);
        Advance(out + piece);
        text += piece;
        size -= piece;
    }
    return !m_failed;
}

bool AtomicFileWriter::Commit() {
    if (!WriteBuffer()) {
        return false;
    }
    // Releasing the buffer makes every later Reserve return null.
    m_data.reset();
    if (m_streamFd >= 0) {
        m_committedStream = m_targetPath;
        return true;
    }
    if (!m_file.Commit()) {
        FileFailed();
        return false;
    }
    return true;
}

/*
 * Buffers a command's output in 64 KiB and writes it to a descriptor, keeping the error code of
 * the first write that fails. Buffer is the std::streambuf under the std::ostream that Stream
 * returns. Its overflow, xsputn and sync all go through Drain, so once a write fails the rest of
 * the output is dropped instead of piling up. Finish flushes and turns the remembered code into
 * the system's text, and FinishStandardOutput turns that into status 1 with a message.
 */
#include "StandardOutput.h"

#include "platform/DescriptorWrite.h"

#include <cstring>
#include <ostream>
#include <streambuf>
#include <vector>

// A stream buffer over a descriptor that remembers the first failure.
class StandardOutput::Buffer : public std::streambuf {
public:
    explicit Buffer(int fd) : m_fd(fd), m_bytes(kSize) { Reset(); }

    int Error() const { return m_error; }

    // Writes out what is buffered; false once anything failed.
    bool Drain() {
        const size_t size = static_cast<size_t>(pptr() - pbase());
        // Reset comes before the write so the buffer is empty even when the write fails. After a
        // failure, each drain discards what was put in without writing it.
        Reset();
        if (m_error == 0 && size > 0) {
            m_error = WriteToDescriptor(m_fd, m_bytes.data(), size);
        }
        return m_error == 0;
    }

protected:
    int_type overflow(int_type c) override {
        if (!Drain()) {
            return traits_type::eof();
        }
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }

    // Text larger than the buffer (a picture) goes out directly, after what is buffered.
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        if (count <= epptr() - pptr()) {
            std::memcpy(pptr(), text, static_cast<size_t>(count));
            pbump(static_cast<int>(count));
            return count;
        }
        if (!Drain()) {
            return 0;
        }
        // The drain has just emptied the buffer, so text shorter than 64 KiB now fits and goes
        // through the copying path. Text of 64 KiB or more is written straight to the descriptor.
        if (count < static_cast<std::streamsize>(kSize)) {
            return xsputn(text, count);
        }
        m_error = WriteToDescriptor(m_fd, text, static_cast<size_t>(count));
        return m_error == 0 ? count : 0;
    }

    int sync() override { return Drain() ? 0 : -1; }

private:
    static constexpr size_t kSize = size_t{64} << 10;

    void Reset() { setp(m_bytes.data(), m_bytes.data() + m_bytes.size()); }

    int m_fd;
    std::vector<char> m_bytes;
    int m_error = 0;
};

StandardOutput::StandardOutput(int fd)
    : m_buffer(std::make_unique<Buffer>(fd)), m_stream(std::make_unique<std::ostream>(m_buffer.get())) {}

StandardOutput::~StandardOutput() {
    m_stream->flush();
}

std::ostream& StandardOutput::Stream() {
    return *m_stream;
}

bool StandardOutput::Finish(std::string& reason) {
    m_stream->flush();
    if (m_buffer->Drain()) {
        return true;
    }
    reason = std::strerror(m_buffer->Error());
    return false;
}

int FinishStandardOutput(StandardOutput& out, std::ostream& err, int status) {
    std::string reason;
    if (out.Finish(reason)) {
        return status;
    }
    err << "standard output: " << reason << "\n";
    return 1;
}

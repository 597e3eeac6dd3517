#pragma once

#include "platform/AtomicFile.h"
#include "platform/UserMessages.h"

#include <cstddef>
#include <memory>
#include <string>
#include <utility>

// Writes a new text file in large chunks so that it appears whole or not at all, and never in place of an
// existing file.
//
// The file itself is an AtomicFile: a temporary file in the target's folder that Commit flushes to the disk
// and gives the target name, or the first free numbered name ("_2", "_3", … before the extension) when the
// target exists. A failure at any step (missing folder, no permission, full disk, file-size limit) is
// reported once through the messages, naming the target file and the system's reason, and every later step
// does nothing; nothing is left behind whenever the writer goes without a successful Commit.
class AtomicFileWriter {
public:
    // Text is handed to the file in chunks of about this size; memory stays bounded however long the text.
    static constexpr size_t kChunkSize = size_t(1) << 20;
    // The most one Reserve may ask for.
    static constexpr size_t kMaxReserve = size_t(64) << 10;
    // Numbered names tried after the target itself before giving up.
    static constexpr int kMaxNumberedNames = AtomicFile::kMaxNumberedNames;

    // `options` as AtomicFile takes them; an export keeps existing files (the default).
    explicit AtomicFileWriter(UserMessages& messages, AtomicFileOptions options = {})
        : m_messages(messages), m_file(std::move(options)) {}
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Creates the temporary file beside `targetPath`. False (reported) when that is impossible.
    bool Open(const std::string& targetPath);
    // Writes to an open descriptor instead (standard output, a pipe), named `name` in messages: the text goes
    // out chunk by chunk as it is written, and Commit only sends the rest. The descriptor stays open.
    bool OpenStream(int fd, const std::string& name);

    // Room for `size` (at most kMaxReserve) more bytes of text: the caller writes into it and hands the end
    // of what it wrote to Advance. A full chunk is written out first. Null after any failure.
    char* Reserve(size_t size);
    void Advance(const char* end) { m_used = size_t(end - m_data.get()); }
    // Adds text of any length. False after any failure.
    bool Append(const char* text, size_t size);
    bool Append(const std::string& text) { return Append(text.data(), text.size()); }

    // Writes the rest, flushes the file to the disk, closes it and gives it its name. False (reported) on
    // failure; nothing is left behind then.
    bool Commit();

    // The name the file received (a stream's name); empty until Commit succeeded.
    const std::string& CommittedPath() const {
        return m_streamFd >= 0 ? m_committedStream : m_file.CommittedPath();
    }
    bool Failed() const { return m_failed; }

private:
    bool WriteBuffer();
    bool WriteStream(const char* data, size_t size);
    void Fail(FileOperation operation, int error);
    // Reports the file's own failure.
    void FileFailed();

    UserMessages& m_messages;
    AtomicFile m_file;
    std::string m_targetPath;
    std::unique_ptr<char[]> m_data; // kChunkSize + kMaxReserve bytes once open
    size_t m_used = 0;
    int m_streamFd = -1;           // OpenStream's descriptor, not owned
    std::string m_committedStream; // the stream's name once Commit succeeded
    bool m_failed = false;
};

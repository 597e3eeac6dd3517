#pragma once

#include "platform/UserMessages.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// Opens an existing regular file for reading (`accessFlags` O_RDONLY) or reading and writing (O_RDWR),
// without ever waiting: the open itself does not block (a named pipe without a writer would hold it
// forever), and anything but a regular file (a folder, a pipe, a device, a socket) is refused. The
// descriptor is blocking again when it is returned. On failure `fd` is -1 and the rest says what failed:
// the operation and the reason in words (the system's, or "not a regular file" in the user-interface
// language).
struct RegularFileOpen {
    int fd = -1;
    FileOperation failedOperation = FileOperation::Open;
    std::string reason;
};
RegularFileOpen OpenRegularFile(const std::string& path, int accessFlags);

// An existing file opened by path, closed when the object goes. New files are written through AtomicFile,
// which never leaves a partial file nor writes through a name it did not create. Every failure is reported
// once, where it happens, through the given UserMessages (naming the file and the system's reason) and then
// returned as a result; without a UserMessages the failures are silent.
class File {
public:
    enum class Mode {
        Read,              // existing file, reading only
        ReadWriteExisting, // existing file, reading and writing; never created
    };

    explicit File(UserMessages* messages) : m_messages(messages) {}
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opens an existing regular file (see OpenRegularFile): anything else is refused as a failure.
    bool Open(const std::string& path, Mode mode);
    bool IsOpen() const { return m_fd >= 0; }
    const std::string& Path() const { return m_path; }

    // The file's length in bytes.
    std::optional<uint64_t> Length();

    // Reads up to `size` bytes; fewer only at the end of the file. Nothing on failure.
    std::optional<size_t> Read(void* buffer, size_t size);

    // Writes all `size` bytes or reports the failure.
    bool Write(const void* buffer, size_t size);

    // Closes the file, reporting a failure of the final flush. Closing a closed file succeeds.
    bool Close();

private:
    void Report(FileOperation operation, int error);
    void Report(FileOperation operation, const std::string& reason);

    UserMessages* m_messages;
    std::string m_path;
    int m_fd = -1;
};

#pragma once

#include "platform/UserMessages.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

// A whole file's bytes in memory, read-only, for as long as the object lives: mapped (mmap, private,
// read-only) so nothing is copied and only the pages touched cost memory, and unmapped when the object goes.
//
// The bytes stay readable even when another program shrinks the file meanwhile: the mapping is watched by
// mapping_guard, which turns the pages that vanished into zeros instead of letting a read end the process,
// and Damaged() tells that it happened. A file that cannot be mapped (a file system without mmap, no watch
// slot left) is read into memory instead, with the same interface. Failures are reported once through the
// given UserMessages (naming the file and the system's reason) and then returned, as File does.
class MappedFile {
public:
    explicit MappedFile(UserMessages* messages) : m_messages(messages) {}
    ~MappedFile();
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Maps the file at `path` after unmapping any earlier one. An empty file opens with no bytes; anything
    // that is not a regular file (a folder, a pipe, a device) fails at once, without waiting for a pipe's
    // writer (see OpenRegularFile).
    bool Open(const std::string& path);

    // Unmaps the bytes; the pointers Data gave are no longer valid. Closing a closed file does nothing.
    void Close();

    bool IsOpen() const { return m_open; }
    const std::string& Path() const { return m_path; }

    // The first byte (null when there is none) and the number of bytes, as long as the file was when opened.
    const uint8_t* Data() const { return m_data; }
    size_t Size() const { return m_size; }

    // Whether some bytes are no longer the file's: the file is now shorter than the mapping (the bytes past
    // its end read as zeros), the disk failed to deliver a page (that page and every one after it read as
    // zeros), or the file shrank while it was being read.
    bool Damaged() const;

    // Lets the system take back this process's memory for the whole pages inside a byte range that has been
    // copied elsewhere; touching them again reads them from the file again. Ranges outside the bytes, and
    // files read instead of mapped, are left alone.
    void DropResident(size_t offset, size_t length);

    // For a walk through the file in order: lets the system take back the pages from `droppedUpTo` to a
    // trail of kWalkTrailBytes behind `position`, and moves `droppedUpTo` there; at the end of the file,
    // every page from `droppedUpTo` on. The system maps pages around each page a walk touches, some of them
    // behind it; the trail keeps those inside the range of a later call, so none stays behind.
    void DropBehind(size_t& droppedUpTo, size_t position);
    static constexpr size_t kWalkTrailBytes = size_t{1} << 20;

    // The system's page size, the unit DropResident works in.
    static size_t PageSize();

private:
    // Untyped storage, like the mapping: readers may view a code block inside it as 16-bit codes, which a
    // buffer of uint8_t objects would not allow.
    struct FreeStorage {
        void operator()(uint8_t* bytes) const { std::free(bytes); }
    };

    bool Map(int fd, size_t length);
    bool Read(int fd, size_t length);
    void Report(FileOperation operation, int error);

    UserMessages* m_messages;
    std::string m_path;
    bool m_open = false;
    int m_fd = -1;                                   // the open file, kept with its mapping
    void* m_mapping = nullptr;                       // the mapped pages, or null when nothing is mapped
    size_t m_mappedLength = 0;                       // the length passed to mmap
    int m_watchSlot = -1;                            // the mapping's slot in mapping_guard
    std::unique_ptr<uint8_t[], FreeStorage> m_bytes; // the bytes of a file read instead of mapped
    bool m_shortRead = false; // the file ended before its announced length while it was read
    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
};

#pragma once

#include "platform/UserMessages.h" // FileOperation

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// What Commit does when the target's name is already taken.
enum class ExistingFile {
    Keep,    // the existing file stays; the new one takes the first free numbered name ("_2", "_3", …)
    Replace, // the new file takes the name in one rename; readers see the old file or the new, never a mix
};

// How an AtomicFile is written. The defaults fit every caller; the feature switches say what the kernel and
// the file system may be relied on for, and each one turned off takes the way a system without it takes.
struct AtomicFileOptions {
    ExistingFile existing = ExistingFile::Keep;
    // An unnamed temporary file (O_TMPFILE) that gets its name at Commit through /proc/self/fd: nothing is
    // visible in the folder before Commit, and the kernel discards the file when the process ends. Without
    // it (or on a system that lacks it or /proc) the temporary file has a short random hidden name.
    bool unnamedTemporary = true;
    // renameat2 with RENAME_NOREPLACE, for Keep with a named temporary file.
    bool renameNoReplace = true;
    // Hard links: for Keep with a named temporary file when RENAME_NOREPLACE is missing, and for naming an
    // unnamed temporary file (without them there is none).
    bool hardLinks = true;
    // Where the random part of hidden temporary names comes from; the system's random source when empty.
    std::function<uint64_t()> random;
    // Called by Commit once the data is on the disk, just before the file takes its name (and only then): a
    // caller writing several files side by side waits here for its turn, so that the numbered names go to
    // the files in its order rather than in the order the writing happened to end.
    std::function<void()> beforeNaming;
};

// Writes a new file so that it appears whole under its name or not at all. Every file the programs write goes
// through it: CSV exports, pictures, the state file, generated recordings.
//
// The file is created in the target's folder (so the final step is a link or rename within one file system)
// through a folder descriptor opened once, and written only through the descriptor that the exclusive
// creation returned: nothing is ever reopened by name, so a name swapped for a symbolic link in the meantime
// cannot redirect the data. Commit flushes the file to the disk, gives it its name and flushes the folder.
// The temporary file's name never grows with the target's: any target name the file system takes can be
// written. New files get the permissions of any new file (0666 less the umask, applied by the kernel at
// creation).
//
// Nothing is left behind: the temporary file goes on every failure and when the object goes without a
// Commit; a named temporary file is also removed on SIGINT, SIGTERM and SIGHUP where the program installed
// InstallInterruptCleanup. The first failure is kept (operation and errno) and every later step does nothing.
class AtomicFile {
public:
    // Numbered names tried after the target itself before giving up.
    static constexpr int kMaxNumberedNames = 9999;
    // Random hidden names tried before giving up.
    static constexpr int kMaxTemporaryNames = 100;

    explicit AtomicFile(AtomicFileOptions options = {});
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file for `targetPath`. False when that is impossible (missing folder, no
    // permission, no file name in the path).
    bool Open(const std::string& targetPath);
    // Writes all `size` bytes.
    bool Write(const void* data, size_t size);
    // Flushes the file, gives it its name (see ExistingFile) and flushes the folder. False on failure, with
    // nothing left behind.
    bool Commit();
    // Drops the file; nothing stays. Done by the destructor too.
    void Discard();

    // Sets aside `bytes` of disk space for what will be written, beyond the file's end (its size does not
    // change), so that a disk too full for them is known before anything is written: false with ENOSPC then
    // (EFBIG beyond the process's file-size limit), a failure as any other, except that the file stays open
    // until Discard (or the destructor). A file system that cannot reserve space goes on without (true).
    // Commit gives back what the file did not use. `largest`, when more than `bytes`, is what the file may
    // grow to (compressed data of unknown size, say): only the file-size limit is checked against it.
    bool Reserve(uint64_t bytes, uint64_t largest = 0);
    // Drops everything written so far and the space reserved, keeping the file open: frees the disk for a
    // library that still holds the file and must write to it before it lets go (HDF5 after a failed close).
    void Truncate();

    // A path that opens the temporary file again, for a library that writes only to files it opens by name
    // (HDF5): /proc/self/fd/N of the open file, or the named temporary file's path when /proc is not there.
    // What is written through it is part of the file Commit names. Empty when no file is open.
    std::string DataPath() const;

    const std::string& TargetPath() const { return m_targetPath; }
    // The path the file received; empty until Commit succeeded.
    const std::string& CommittedPath() const { return m_committedPath; }
    bool Failed() const { return m_failed; }
    // The first failure: what was attempted and the system's errno.
    FileOperation FailedOperation() const { return m_operation; }
    int Error() const { return m_error; }

private:
    bool Fail(FileOperation operation, int error);
    bool Refuse(int error); // a failed reservation
    bool OpenUnnamed();
    bool OpenNamed();
    std::string TemporaryName();
    // Give the written file the name `name` in the folder: 0, or the errno of the failure (EEXIST when the
    // name is taken and the file must not replace it).
    int LinkUnnamed(const std::string& name);
    int PlaceNamedWithoutReplacing(const std::string& name);
    int PlaceReplacing(const std::string& name);
    void CloseFile();
    void CloseFolder();

    AtomicFileOptions m_options;
    std::string m_targetPath;
    std::string m_prefix; // the target's folder as given, with its "/", or empty
    std::string m_name;   // the target's file name
    std::string m_committedPath;
    std::string m_procPath;      // /proc/self/fd/N of an unnamed temporary file
    std::string m_temporaryName; // a named temporary file's name in the folder
    int m_registration = -1;     // its entry in the interrupt cleanup
    int m_folderFd = -1;
    int m_fd = -1;
    bool m_failed = false;
    bool m_reserved = false; // space was reserved beyond the end: Commit gives back what was not used
    FileOperation m_operation = FileOperation::Open;
    int m_error = 0;
};

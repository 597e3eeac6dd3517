#pragma once

#include "platform/UserMessages.h" // FileOperation

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// How an AtomicFolder is written; the defaults fit every caller.
struct AtomicFolderOptions {
    // renameat2 with RENAME_NOREPLACE; without it (or on a file system that lacks it) the name is looked up
    // just before a plain rename, which only loses to another program creating it in that instant.
    bool renameNoReplace = true;
    // Where the random part of the hidden temporary name comes from; the system's random source when empty.
    std::function<uint64_t()> random;
    // Called by Commit once every file is on the disk, just before the folder takes its name (see
    // AtomicFileOptions::beforeNaming).
    std::function<void()> beforeNaming;
};

// Builds a new folder of files so that it appears whole under its name or not at all, and never in place of
// anything that exists: what AtomicFile does for one file, for an export that writes several (NumPy).
//
// The folder is made under a short hidden random name in the target's parent folder and filled there, one
// file after another, each written only through the descriptor its exclusive creation returned. Commit
// flushes the files and the folder, and renames the folder without replacing in one step: to the target's
// name, or to the first free numbered name ("_2", "_3", … before an extension). Nothing is left behind: the
// folder and its files go on every failure, when the object goes without a Commit, and on SIGINT, SIGTERM
// and SIGHUP where the program installed InstallInterruptCleanup. The first failure is kept (operation and
// errno) and every later step does nothing.
class AtomicFolder {
public:
    static constexpr int kMaxNumberedNames = 9999;
    static constexpr int kMaxTemporaryNames = 100;

    explicit AtomicFolder(AtomicFolderOptions options = {});
    ~AtomicFolder();
    AtomicFolder(const AtomicFolder&) = delete;
    AtomicFolder& operator=(const AtomicFolder&) = delete;

    // Creates the hidden folder for `targetPath`. False when that is impossible (missing parent folder, no
    // permission, no name in the path).
    bool Open(const std::string& targetPath);
    // Starts the file `name` (a plain name, no "/") in the folder, ending the one before.
    bool BeginFile(const std::string& name);
    // Writes all `size` bytes to the current file.
    bool Write(const void* data, size_t size);
    // Flushes the current file to the disk and closes it.
    bool EndFile();
    // Ends the current file, flushes the folder, gives it its name and flushes the parent. False on failure,
    // with nothing left behind.
    bool Commit();
    // Removes the folder and everything in it. Done by the destructor too.
    void Discard();

    const std::string& TargetPath() const { return m_targetPath; }
    // The path the folder received; empty until Commit succeeded.
    const std::string& CommittedPath() const { return m_committedPath; }
    bool Failed() const { return m_failed; }
    FileOperation FailedOperation() const { return m_operation; }
    int Error() const { return m_error; }

private:
    bool Fail(FileOperation operation, int error);
    std::string TemporaryName();
    // Renames the folder to `name` without replacing: 0, or the errno (EEXIST when the name is taken).
    int PlaceWithoutReplacing(const std::string& name);
    void CloseFile();

    AtomicFolderOptions m_options;
    std::string m_targetPath;
    std::string m_prefix; // the target's parent as given, with its "/", or empty
    std::string m_name;   // the target's own name
    std::string m_committedPath;
    std::string m_temporaryName; // the hidden folder's name in the parent
    std::vector<std::string> m_files;
    int m_registration = -1; // the hidden folder's entry in the interrupt cleanup
    int m_parentFd = -1;     // O_PATH descriptor of the parent
    int m_folderFd = -1;     // the hidden folder
    int m_fileFd = -1;       // the current file
    bool m_failed = false;
    FileOperation m_operation = FileOperation::Open;
    int m_error = 0;
};

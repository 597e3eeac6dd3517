#pragma once

#include <csignal>
#include <cstddef>

// Removes the named temporary files (and folders) of unfinished writes when the program is interrupted
// (SIGINT, SIGTERM, SIGHUP), so that an interrupted export or picture leaves nothing behind. Writers register
// the names they create (a folder descriptor and a short name, see AtomicFile); the handler unlinks every
// registered name and then ends the program as the signal's default action would, by raising it again.
//
// The handler is installed by a program's main function, never by library code: signals are the program's
// business. Without it a write still removes its temporary file on every failure it sees, but not when a
// signal ends the process.

// Installs the handler for SIGINT, SIGTERM and SIGHUP. A signal the process ignores (a program started by
// nohup ignores SIGHUP) stays ignored. False when the system refused an installation.
bool InstallInterruptCleanup();

// A short stretch of code during which the interrupting signals wait: creating a temporary file and
// registering its name, or renaming it and forgetting the name. The signals are blocked in this thread,
// and a handler running in another thread waits until the stretch ends, so a name is never created without
// being registered nor forgotten while it still exists. Sections nest; each lasts a few system calls.
class InterruptSection {
public:
    // Longest name (without the terminating zero) the table holds.
    static constexpr size_t kMaxName = 31;

    InterruptSection();
    ~InterruptSection();
    InterruptSection(const InterruptSection&) = delete;
    InterruptSection& operator=(const InterruptSection&) = delete;

    // False when a signal is already ending the process: the caller then creates nothing.
    bool Entered() const { return m_entered; }

    // Registers the file `name` in the folder `folderFd` for removal on interruption. The descriptor must
    // stay open until the name is forgotten. Returns a handle for Forget, or -1 when the name is too long or
    // the table is full (the file is then not removed on interruption).
    int Register(int folderFd, const char* name);
    // Registers the folder `name` in `folderFd` for removal on interruption, with the files in it (a folder
    // of files built under a temporary name; it holds no folders). Folders go after the registered files.
    int RegisterFolder(int folderFd, const char* name);
    // Forgets a registered name; -1 is ignored.
    void Forget(int handle);

private:
    int RegisterName(int folderFd, const char* name, bool isFolder);

    sigset_t m_previousMask{}; // the thread's signal mask before the section
    bool m_entered = false;
};

#include "platform/InterruptCleanup.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace {

// The registered names. A signal handler may only touch lock-free atomics and plain data they publish.
enum SlotState : int { kFree = 0, kFilling = 1, kActive = 2 };

struct Slot {
    std::atomic<int> state{kFree};
    bool isFolder = false; // the name is a folder of files
    int folderFd = -1;
    char name[InterruptSection::kMaxName + 1] = {};
};

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the signal handler may only touch lock-free atomics");

// One table per process, as the signal handler that reads it is. More slots than the programs ever have
// writes under way at once: `export --jobs` writes up to 1024 files side by side, the application one export,
// one picture and the state file.
constexpr int kSlots = 1100;
Slot g_slots[kSlots];
// Sections under way in any thread, and whether a signal is ending the process.
std::atomic<int> g_busy{0};
std::atomic<bool> g_ending{false};

constexpr int kInterruptSignals[] = {SIGINT, SIGTERM, SIGHUP};

sigset_t InterruptSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kInterruptSignals) {
        sigaddset(&set, signal);
    }
    return set;
}

// The kernel's directory entry as getdents64 returns it (readdir is not safe in a signal handler).
struct DirectoryEntry64 {
    uint64_t inode;
    int64_t offset;
    uint16_t length;
    uint8_t type;
    char name[1];
};

// Removes the files of the folder `name` in `parentFd`, then the folder; only calls that are safe in a
// signal handler. Entries removed while the folder is read can make the kernel skip others, so it is read
// again from its start until it is empty (a few rounds at most).
void RemoveFolder(int parentFd, const char* name) {
    const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        alignas(8) char buffer[4096];
        for (int round = 0; round < 64; ++round) {
            if (::lseek(fd, 0, SEEK_SET) != 0) {
                break;
            }
            bool removed = false;
            long length = 0;
            while ((length = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer)) > 0) {
                for (long at = 0; at < length;) {
                    const auto* entry = reinterpret_cast<const DirectoryEntry64*>(buffer + at);
                    const char* entryName = entry->name;
                    const bool dots = entryName[0] == '.' &&
                                      (entryName[1] == '\0' || (entryName[1] == '.' && entryName[2] == '\0'));
                    if (!dots && ::unlinkat(fd, entryName, 0) == 0) {
                        removed = true;
                    }
                    at += entry->length;
                }
            }
            if (!removed) {
                break;
            }
        }
        ::close(fd);
    }
    ::unlinkat(parentFd, name, AT_REMOVEDIR);
}

void OnInterrupt(int signal) {
    g_ending.store(true);
    // A section in another thread is a few system calls from its end; once it ends, every name it created
    // is registered and no new one follows (new sections see g_ending and give up).
    while (g_busy.load() != 0) {
        const timespec pause{0, 100 * 1000};
        ::nanosleep(&pause, nullptr);
    }
    for (Slot& slot : g_slots) {
        if (slot.state.load() == kActive && !slot.isFolder) {
            ::unlinkat(slot.folderFd, slot.name, 0);
        }
    }
    for (Slot& slot : g_slots) {
        if (slot.state.load() == kActive && slot.isFolder) {
            RemoveFolder(slot.folderFd, slot.name);
        }
    }
    // End as the signal would have without this handler. The signal is blocked while the handler runs, so
    // the raised one arrives as soon as the handler returns.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);
}

} // namespace

bool InstallInterruptCleanup() {
    bool ok = true;
    for (int signal : kInterruptSignals) {
        struct sigaction previous {};
        if (::sigaction(signal, nullptr, &previous) != 0) {
            ok = false;
            continue;
        }
        if ((previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction action {};
        action.sa_handler = OnInterrupt;
        action.sa_mask = InterruptSignals(); // one cleanup at a time, whichever signal comes
        ok = ::sigaction(signal, &action, nullptr) == 0 && ok;
    }
    return ok;
}

InterruptSection::InterruptSection() {
    const sigset_t signals = InterruptSignals();
    ::pthread_sigmask(SIG_BLOCK, &signals, &m_previousMask);
    // Counted before looking at g_ending, as the handler sets g_ending before looking at the count: one of
    // the two always sees the other.
    g_busy.fetch_add(1);
    m_entered = !g_ending.load();
    if (!m_entered) {
        g_busy.fetch_sub(1);
    }
}

InterruptSection::~InterruptSection() {
    if (m_entered) {
        g_busy.fetch_sub(1);
    }
    ::pthread_sigmask(SIG_SETMASK, &m_previousMask, nullptr);
}

int InterruptSection::Register(int folderFd, const char* name) {
    return RegisterName(folderFd, name, false);
}

int InterruptSection::RegisterFolder(int folderFd, const char* name) {
    return RegisterName(folderFd, name, true);
}

int InterruptSection::RegisterName(int folderFd, const char* name, bool isFolder) {
    const size_t length = std::strlen(name);
    if (!m_entered || length > kMaxName) {
        return -1;
    }
    for (int i = 0; i < kSlots; ++i) {
        int expected = kFree;
        if (g_slots[i].state.compare_exchange_strong(expected, kFilling)) {
            g_slots[i].folderFd = folderFd;
            g_slots[i].isFolder = isFolder;
            std::memcpy(g_slots[i].name, name, length + 1);
            g_slots[i].state.store(kActive);
            return i;
        }
    }
    return -1;
}

void InterruptSection::Forget(int handle) {
    if (handle >= 0 && handle < kSlots) {
        g_slots[handle].state.store(kFree);
    }
}

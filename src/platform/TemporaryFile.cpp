#include "platform/TemporaryFile.h"

#include <cerrno>
#include <fcntl.h>
#include <random>

int CreateTemporaryBeside(const std::string& path, std::string& tempPath) {
    constexpr int kAttempts = 64;
    std::random_device random;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        tempPath = path + "." + std::to_string(random()) + ".tmp";
        int fd = -1;
        do {
            fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

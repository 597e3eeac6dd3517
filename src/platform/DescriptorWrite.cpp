#include "platform/DescriptorWrite.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace {

// Waits until the descriptor takes more bytes: 0, or the errno of the failure.
int WaitUntilWritable(int fd) {
    pollfd watched{};
    watched.fd = fd;
    watched.events = POLLOUT;
    for (;;) {
        const int ready = ::poll(&watched, 1, -1);
        if (ready > 0) {
            // An error or a hang-up shows in the next write's own errno.
            return 0;
        }
        if (ready < 0 && errno != EINTR) {
            return errno;
        }
    }
}

} // namespace

int WriteToDescriptor(int fd, const void* data, size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                if (const int error = WaitUntilWritable(fd)) {
                    return error;
                }
                continue;
            }
            return errno;
        }
        if (written == 0) {
            return EIO; // a write that takes nothing and says no reason would loop forever
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return 0;
}

/*
 * Wraps the system calls so that interruptions are retried and would-block results become waits
 * with a deadline. WriteAll and Read try the call first and go to WaitReady only on EAGAIN. The
 * deadline is a fixed point in time, so repeated waits share one allowance.
 */
#include "io_p.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace files::io {

Deadline After(int ms)
{
    return Clock::now() + std::chrono::milliseconds(ms);
}

int Open(int folder, const char* path, int flags, mode_t mode)
{
    int fd;
    do
        fd = openat(folder, path, flags, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

void CloseKeepingErrno(int fd)
{
    // close may overwrite errno, which the caller still needs to report the earlier failure.
    const int saved = errno;
    close(fd);
    errno = saved;
}

std::string FdPath(int fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}

bool WaitReady(int fd, short events, Deadline until)
{
    pollfd ready{fd, events, 0};
    int r;
    do {
        long long ms = -1;
        if (until != Forever) {
            // Recomputed after each interruption. Rounding up turns 0.4 ms left into 1, not an
            // early timeout; a past deadline becomes 0, since a negative value would make poll
            // wait forever.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
            ms = std::clamp<long long>(left, 0, 1 << 30);
        }
        r = poll(&ready, 1, static_cast<int>(ms));
    } while (r < 0 && errno == EINTR);
    // poll leaves errno unset on a timeout.
    if (r == 0)
        errno = EAGAIN;
    return r > 0;
}

bool WriteAll(int fd, const unsigned char* data, size_t count, off_t offset, Deadline until)
{
    for (size_t done = 0; done < count;) {
        // If 4 of 10 bytes went out at offset 100, the next call sends 6 at 104.
        const ssize_t n = offset >= 0 ? pwrite(fd, data + done, count - done, offset + static_cast<off_t>(done))
                                      : write(fd, data + done, count - done);
        if (n > 0)
            done += static_cast<size_t>(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else if (n < 0 && errno == EAGAIN) {
            if (!WaitReady(fd, POLLOUT, until))
                return false;
        } else {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
    }
    return true;
}

ssize_t Read(int fd, void* buf, size_t count, Deadline until)
{
    for (;;) {
        const ssize_t n = read(fd, buf, count);
        if (n >= 0)
            return n;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN || !WaitReady(fd, POLLIN, until))
            return -1;
    }
}

}  // namespace files::io

/*
 * Wraps open, poll, read and write so that a call interrupted by a signal is started again. Read
 * and WriteAll try the call first and turn to WaitReady only on EAGAIN, so a blocking descriptor
 * simply blocks in the call itself.
 */
#include "io_p.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace files::io {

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
    const int saved = errno;
    close(fd);
    errno = saved;
}

// An interrupted wait starts again with the full `ms`. An error or a hang-up also counts as ready,
// and the next read or write then reports it.
bool WaitReady(int fd, short events, int ms)
{
    pollfd ready{fd, events, 0};
    int r;
    do
        r = poll(&ready, 1, ms);
    while (r < 0 && errno == EINTR);
    if (r == 0)
        errno = EAGAIN;
    return r > 0;
}

bool WriteAll(int fd, const unsigned char* data, size_t count, off_t offset, int ms)
{
    for (size_t done = 0; done < count;) {
        // With offset 100 and 30 bytes done, the next write goes to 130; pwrite leaves the
        // descriptor's own position alone.
        const ssize_t n = offset >= 0 ? pwrite(fd, data + done, count - done, offset + static_cast<off_t>(done))
                                      : write(fd, data + done, count - done);
        if (n > 0)
            done += static_cast<size_t>(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else if (n < 0 && errno == EAGAIN) {
            if (!WaitReady(fd, POLLOUT, ms))
                return false;
        } else {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
    }
    return true;
}

ssize_t Read(int fd, void* buf, size_t count, int ms)
{
    for (;;) {
        const ssize_t n = read(fd, buf, count);
        if (n >= 0)
            return n;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN || !WaitReady(fd, POLLIN, ms))
            return -1;
    }
}

}  // namespace files::io

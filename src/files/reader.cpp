#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "files.h"
#include "io_p.h"

namespace files {

Reader::~Reader()
{
    if (Fd >= 0)
        close(Fd);
}

bool Reader::Open(const char* path, Mode mode)
{
    if (Fd >= 0) {
        errno = EBUSY;
        return false;
    }
    if (!path) {
        errno = ENOENT;
        return false;
    }
    // Interactive: non-blocking, so that a FIFO without a writer cannot hold
    // the open. On a regular file the flag changes nothing.
    const bool interactive = mode == Mode::Interactive;
    const int fd = io::Open(AT_FDCWD, path, O_RDONLY | O_CLOEXEC | O_NOCTTY | (interactive ? O_NONBLOCK : 0));
    if (fd < 0)
        return false;
    struct stat st;
    int refused = 0;
    if (fstat(fd, &st) != 0)
        refused = errno;
    else if (S_ISDIR(st.st_mode))
        refused = EISDIR;
    else if (interactive && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)))
        refused = ENXIO;  // what would come through it is at the other end's pace
    if (refused != 0) {
        close(fd);
        errno = refused;
        return false;
    }
    Fd = fd;
    // The patience counts from the open: the whole read of a device ends
    // within it, however the device trickles its bytes.
    Until = interactive && !S_ISREG(st.st_mode) ? io::After(PatienceMs) : io::Forever;
    return true;
}

ssize_t Reader::Read(void* buf, size_t count)
{
    if (Fd < 0) {
        errno = EBADF;
        return -1;
    }
    return io::Read(Fd, buf, count, Until);
}

bool Reader::ReadUpTo(size_t limit, std::string& data)
{
    data.clear();
    char chunk[65536];
    while (data.size() <= limit) {
        // With limit 10 and 8 bytes held, at most 3 more are asked for, so `data` never passes 11
        // bytes.
        const ssize_t n = Read(chunk, std::min(sizeof chunk, limit + 1 - data.size()));
        if (n < 0)
            return false;
        if (n == 0)
            break;
        data.append(chunk, static_cast<size_t>(n));
    }
    return true;
}

bool Reader::Close()
{
    if (Fd < 0) {
        errno = EBADF;
        return false;
    }
    // Fd is cleared before closing, so the destructor cannot close the same number again, even
    // after a failure.
    const int fd = Fd;
    Fd = -1;
    return close(fd) == 0;
}

}  // namespace files

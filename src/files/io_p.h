// The system calls under the policy, retried where the system asks to.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace files::io {

// Never ends: for a stream that may block as long as it likes.
constexpr int WaitForever = -1;

int Open(int folder, const char* path, int flags, mode_t mode = 0);
void CloseKeepingErrno(int fd);

// Waits up to `ms` for `events` (POLLIN, POLLOUT); false with EAGAIN once
// the time is up.
bool WaitReady(int fd, short events, int ms);

// Every byte, through partial and interrupted writes; on a non-blocking
// descriptor a full buffer is waited for up to `ms` each time. At
// `offset` when it is not negative (a regular file), else at the stream's
// position. No write at all is ENOSPC.
bool WriteAll(int fd, const unsigned char* data, size_t count, off_t offset, int ms);

// Up to `count` bytes, or -1; a non-blocking descriptor with nothing to
// read is waited for up to `ms`.
ssize_t Read(int fd, void* buf, size_t count, int ms);

}  // namespace files::io

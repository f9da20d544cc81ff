// The system calls under the policy, retried where the system asks to.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <string>

namespace files::io {

using Clock = std::chrono::steady_clock;

// When a wait for a pipe or a device gives up. Forever: for a stream that
// may block as long as it likes.
using Deadline = Clock::time_point;
constexpr Deadline Forever = Deadline::max();
Deadline After(int ms);

int Open(int folder, const char* path, int flags, mode_t mode = 0);
void CloseKeepingErrno(int fd);

// The open descriptor's own name, which reaches the very file it holds.
std::string FdPath(int fd);

// Waits until `until` for `events` (POLLIN, POLLOUT); false with EAGAIN
// once the time is up.
bool WaitReady(int fd, short events, Deadline until);

// Every byte, through partial and interrupted writes; on a non-blocking
// descriptor a full buffer is waited for until `until`. At `offset` when
// it is not negative (a regular file), else at the stream's position. No
// write at all is ENOSPC.
bool WriteAll(int fd, const unsigned char* data, size_t count, off_t offset, Deadline until);

// Up to `count` bytes, or -1; a non-blocking descriptor with nothing to
// read is waited for until `until`.
ssize_t Read(int fd, void* buf, size_t count, Deadline until);

}  // namespace files::io

// Byte-wise files by handle, -1 on failure: a buffer over the file policy
// (src/files) in its interactive mode, the one zandrel-tool uses too.
//
// Writing never loses the old file: _lcreat on a regular file writes the
// new bytes into an unnamed file beside it, which _lclose gives the name
// only once every byte reached the disk; until then, and after any failure,
// the old file stays as it was and nothing else is left in the folder. A
// file that may be written but not replaced (its folder is closed to us, or
// its owner could not be kept) is written in place at _lclose, and its old
// bytes are put back if that fails. No call waits for the other end of a
// pipe, a socket or a device: a pipe without a reader or a socket is
// refused, and a device or pipe that stays full (or, read, empty) fails the
// call after a few seconds. Writes may be held back until _lclose, so its
// result is the save's: 0 only when the whole file is in place.
#pragma once

#include "types.h"

constexpr int OF_READ = 0;

HFILE _lopen(const char* path, int mode);                     // read only; a folder, pipe or socket cannot be opened
HFILE _lcreat(const char* path, int attr);                    // attr 0: a normal file
inline int _lread(HFILE file, void* buf, UINT count);         // bytes read, 0 at the end, -1 on failure
inline int _lwrite(HFILE file, const void* buf, UINT count);  // bytes taken, -1 on failure
int _lclose(HFILE file);                                      // 0, or -1 when the file could not be completed

namespace file_detail {

// The program moves one byte per call, 2049 of them for an image: those
// calls are inline, as getc and putc are, over the block of the handle
// read last and of the handle written last. Any other call, and a byte
// beyond the block, goes through Read and Write.
struct TByteWindow {
    HFILE File = HFILE_ERROR;
    unsigned char* Next = nullptr;  // the next byte to hand out, or the place of the next byte taken
    unsigned char* End = nullptr;   // where the one-byte path stops
};
extern TByteWindow Reading;
extern TByteWindow Writing;

int Read(HFILE file, void* buf, UINT count);
int Write(HFILE file, const void* buf, UINT count);

}  // namespace file_detail

inline int _lread(HFILE file, void* buf, UINT count)
{
    file_detail::TByteWindow& w = file_detail::Reading;
    if (count == 1 && buf && file == w.File && w.Next != w.End) {
        *static_cast<unsigned char*>(buf) = *w.Next++;
        return 1;
    }
    return file_detail::Read(file, buf, count);
}

inline int _lwrite(HFILE file, const void* buf, UINT count)
{
    file_detail::TByteWindow& w = file_detail::Writing;
    if (count == 1 && buf && file == w.File && w.Next != w.End) {
        *w.Next++ = *static_cast<const unsigned char*>(buf);
        return 1;
    }
    return file_detail::Write(file, buf, count);
}

// Byte-wise files by handle, -1 on failure.
//
// Writing never loses the old file: _lcreat on a regular file writes the
// new bytes into an unnamed file beside it, which _lclose gives the name
// only once every byte reached the disk; until then, and after any failure,
// the old file stays as it was and nothing else is left in the folder. A
// file that may be written but not replaced (its folder is closed to us, or
// its owner could not be kept) is written in place at _lclose, and its old
// bytes are put back if that fails. Devices and pipes with a reader are
// written as they are; a pipe or socket never makes a call wait for the
// other end. Writes may be held back until _lclose, so its result is the
// save's: 0 only when the whole file is in place.
#pragma once

#include "types.h"

constexpr int OF_READ = 0;

HFILE _lopen(const char* path, int mode);   // read only; a folder, pipe or socket cannot be opened
HFILE _lcreat(const char* path, int attr);  // attr 0: a normal file
int _lread(HFILE file, void* buf, UINT count);         // bytes read, 0 at the end, -1 on failure
int _lwrite(HFILE file, const void* buf, UINT count);  // bytes taken, -1 on failure
int _lclose(HFILE file);                               // 0, or -1 when the file could not be completed

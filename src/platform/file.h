// Byte-wise files by handle, -1 on failure.
//
// Writing is safe: _lcreat on a regular file (new or existing) writes into a
// temporary file beside it, and _lclose renames it over the target only if
// every write succeeded and the data reached the disk; otherwise the old
// file stays as it was and the temporary file is removed. A target that is
// not a regular file (a device, a pipe) is written in place.
#pragma once

#include "types.h"

constexpr int OF_READ = 0;

HFILE _lopen(const char* path, int mode);   // read only; a directory cannot be opened
HFILE _lcreat(const char* path, int attr);  // attr 0: a normal file
int _lread(HFILE file, void* buf, UINT count);         // bytes read, 0 at the end, -1 on failure
int _lwrite(HFILE file, const void* buf, UINT count);  // bytes written, -1 on failure
int _lclose(HFILE file);                               // 0, or -1 when the file could not be completed

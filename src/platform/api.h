// Free functions of the original API: text formatting, beeps, cursors.
#pragma once

#include <cstddef>

#include "types.h"

// printf-style formatting into a caller's array; never writes past it and
// never leaves half a UTF-8 character at a cut. Returns the length written.
int wsprintf_n(char* buf, size_t size, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

// The array form: the size comes from the array itself, and the format is
// checked against the arguments as printf's is (a macro, as a template
// would hide the arguments from that check).
template <size_t N> constexpr size_t ArraySize(char (&)[N])
{
    return N;
}
#define wsprintf(buf, ...) wsprintf_n((buf), ArraySize(buf), __VA_ARGS__)

// Rings the desktop bell; 0 is the default sound, 0x30 the exclamation.
void MessageBeep(UINT type);

HCURSOR LoadCursor(HINSTANCE instance, int id);  // IDC_ARROW, IDC_WAIT
HCURSOR SetCursor(HCURSOR cursor);               // returns the previous cursor

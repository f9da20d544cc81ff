// Free functions of the original API: text formatting, beeps, cursors.
#pragma once

#include <cstdarg>
#include <cstddef>

#include "types.h"

// printf-style formatting into a caller's array; never writes past it and
// never leaves half a UTF-8 character at a cut. Returns the length written.
int wvsprintf_n(char* buf, size_t size, const char* fmt, va_list args);
int wsprintf_n(char* buf, size_t size, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

template <size_t N>
int wsprintf(char (&buf)[N], const char* fmt, auto... args)
{
    return wsprintf_n(buf, N, fmt, args...);
}

// Rings the desktop bell; 0 is the default sound, 0x30 the exclamation.
void MessageBeep(UINT type);

HCURSOR LoadCursor(HINSTANCE instance, int id);  // IDC_ARROW, IDC_WAIT
HCURSOR SetCursor(HCURSOR cursor);               // returns the previous cursor

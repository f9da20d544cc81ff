// Text formatting, beeps and cursors of the original API.
#include "api.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <cstdarg>
#include <cstdio>

#include "observer.h"
#include "text_p.h"

// A cursor handle names one of the platform's standard cursors.
struct HCURSOR__ {
    int Id;
};

namespace {

HCURSOR__ ArrowCursor{IDC_ARROW};
HCURSOR__ WaitCursor{IDC_WAIT};
HCURSOR CurrentCursor = &ArrowCursor;
bool CursorOverridden = false;
TPlatformObserver* Observer = nullptr;

bool IsContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Bytes a UTF-8 sequence takes, from its first byte; 1 for anything else.
size_t SequenceLength(char c)
{
    const auto u = static_cast<unsigned char>(c);
    if ((u & 0xE0) == 0xC0)
        return 2;
    if ((u & 0xF0) == 0xE0)
        return 3;
    if ((u & 0xF8) == 0xF0)
        return 4;
    return 1;
}

}  // namespace

// Steps back over trailing continuation bytes to the lead byte, and drops that sequence only if it
// needs more bytes than remain: for 'a' 0xC3 with len 2, lead is 1 and need is 2, so 1 is
// returned.
size_t WholeCharacters(const char* buf, size_t len)
{
    size_t start = len;
    while (start > 0 && len - start < 3 && IsContinuation(buf[start - 1]))
        --start;
    // Continuation bytes only, or nothing at all: there is no lead byte to judge by, so the length
    // stays.
    if (start == 0)
        return len;
    const size_t lead = start - 1;
    const size_t need = SequenceLength(buf[lead]);
    if (need > 1 && lead + need > len)
        return lead;
    return len;
}

int wsprintf_n(char* buf, size_t size, const char* fmt, ...)
{
    if (!buf || size == 0)
        return 0;
    va_list args;
    va_start(args, fmt);
    const int n = std::vsnprintf(buf, size, fmt, args);
    va_end(args);
    if (n < 0) {
        buf[0] = '\0';
        return 0;
    }
    if (static_cast<size_t>(n) < size)
        return n;
    // The text did not fit: vsnprintf left size - 1 bytes and a terminator, and the cut may fall
    // inside a character.
    const size_t len = WholeCharacters(buf, size - 1);
    buf[len] = '\0';
    return static_cast<int>(len);
}

void SetPlatformObserver(TPlatformObserver* observer)
{
    Observer = observer;
}

void MessageBeep(UINT type)
{
    // The bell takes no type; only the observer learns which was asked for.
    QApplication::beep();
    if (Observer)
        Observer->Beeped(type);
}

HCURSOR LoadCursor(HINSTANCE, int id)
{
    switch (id) {
    case IDC_ARROW: return &ArrowCursor;
    case IDC_WAIT: return &WaitCursor;
    default: return nullptr;
    }
}

// Qt stacks override cursors, so at most one is kept: the first non-arrow sets it, later ones
// change it, and the arrow restores it once.
HCURSOR SetCursor(HCURSOR cursor)
{
    const HCURSOR previous = CurrentCursor;
    CurrentCursor = cursor;
    // The arrow is the widgets' own cursor; anything else overrides it.
    if (cursor == &ArrowCursor) {
        if (CursorOverridden)
            QGuiApplication::restoreOverrideCursor();
        CursorOverridden = false;
        return previous;
    }
    // A null handle, as LoadCursor returns for an unknown id, gives the blank cursor.
    const QCursor shape(cursor == &WaitCursor ? Qt::WaitCursor : Qt::BlankCursor);
    if (CursorOverridden)
        QGuiApplication::changeOverrideCursor(shape);
    else
        QGuiApplication::setOverrideCursor(shape);
    CursorOverridden = true;
    return previous;
}

#include <algorithm>
#include <limits>

#include "state/state.h"
#include "view.h"

namespace {

int16_t LevelAt(int base, int y)
{
    return static_cast<int16_t>(std::clamp(base - y, 0, SAMPLE_MAX));
}

// The layer drops positions outside the client area, but a message may
// carry any: no column left of the first one, none whose edge would not
// fit `curx`.
int ColumnAt(int x)
{
    return std::clamp(x / COLUMN_WIDTH, 0, std::numeric_limits<int16_t>::max() / COLUMN_WIDTH);
}

// The bar gives positions in the range the view set, 0 to ScrollMax; a
// message may carry any, and xorg must never leave the page.
int16_t ThumbOrigin(UINT thumbPos, int16_t scrollMax)
{
    return static_cast<int16_t>(std::min<UINT>(thumbPos, static_cast<UINT>(scrollMax)));
}

} // namespace

void TMyWindow::EvSize(UINT, const TSize&)
{
    if (!DC)
        return;
    ComputeVisibleColumns();
    SetScrollRange(SB_HORZ, 0, ScrollMax, true);
    SetScrollPos(SB_HORZ, xorg, true);
    Invalidate(true);
}

void TMyWindow::EvMove(const TPoint&)
{
    Invalidate(true);
}

void TMyWindow::EvHScroll(UINT scrollCode, UINT thumbPos, HWND)
{
    switch (scrollCode) {
    case SB_LINELEFT:
        if (xorg == 0) {
            MessageBeep(0);
            return;
        }
        --xorg;
        SetScrollPos(SB_HORZ, xorg, true);
        Invalidate(true);
        break;
    case SB_LINERIGHT:
        // Above ScrollMax (after a signal type moved xorg) steps go on, but
        // never past the last sample, so xorg cannot run away or wrap.
        if (xorg == ScrollMax || xorg >= std::max<int16_t>(ScrollMax, PAGE_SIZE - 1)) {
            MessageBeep(0);
            return;
        }
        ++xorg;
        SetScrollPos(SB_HORZ, xorg, true);
        Invalidate(true);
        break;
    case SB_PAGELEFT:
        xorg = static_cast<int16_t>(std::max(xorg - NbVisible, 0));
        SetScrollPos(SB_HORZ, xorg, true);
        Invalidate(true);
        break;
    case SB_PAGERIGHT:
        xorg = static_cast<int16_t>(std::min<int>(xorg + NbVisible, ScrollMax));
        SetScrollPos(SB_HORZ, xorg, true);
        Invalidate(true);
        break;
    case SB_THUMBPOSITION:
        xorg = ThumbOrigin(thumbPos, ScrollMax);
        SetScrollPos(SB_HORZ, xorg, true);
        Invalidate(true);
        break;
    case SB_THUMBTRACK:
        xorg = ThumbOrigin(thumbPos, ScrollMax);
        Invalidate(true);
        SetScrollPos(SB_HORZ, xorg, true);
        break;
    default:
        break;
    }
}

void TMyWindow::EvLButtonDown(UINT, const TPoint& point)
{
    if (!DC)
        return;
    const int base = BaseLine();
    const int16_t level = LevelAt(base, point.y);
    const int index = ColumnAt(point.x) + xorg;
    if (index > xmax)
        return;
    valeur[page_active * PAGE_SIZE + index] = static_cast<uint8_t>(level);
    IsDirty = 1;
}

void TMyWindow::EvMouseMove(UINT, const TPoint& point)
{
    if (!DC)
        return;
    const int base = BaseLine();
    const int16_t level = LevelAt(base, point.y);
    const int16_t edge = static_cast<int16_t>(COLUMN_WIDTH * ColumnAt(point.x));
    if (edge == curx && level == cury)
        return;
    // Down to the base line's row included: a bar's fill reaches it, and a
    // bar lowered to 0 would otherwise leave that row coloured.
    InvalidateRect(TRect(curx, 0, curx + COLUMN_WIDTH, base + 1), true);
    curx = edge;
    cury = level;
}

void TMyWindow::EvLButtonUp(UINT, const TPoint&)
{
}

#include "memory/memory.h"
#include "view.h"

// Draws through the view's own DC, not the one handed over: the visited
// columns are drawn whole, and the cursor box and the status line are
// redrawn wherever they lie.
void TMyWindow::Paint(TDC&, bool, TRect& rect)
{
    if (!DC)
        return;
    DC->SelectObject(*BlackPen);
    const int base = BaseLine();

    for (int i = rect.left / 10; i < rect.right / 10; ++i) {
        const int s = i + xorg;
        if (s > xmax)
            continue;
        TBrush* brush = s < xfirst ? OutsideBrush : PeriodBrush;
        const int v = valeur[page_active * 256 + s];
        DC->Rectangle(10 * i, base - v, 10 * i + 10, base);
        // Down to one row below the rectangle, so the fill reaches the base line.
        DC->FillRect(TRect(10 * i + 1, base - v + 1, 10 * i + 9, base + 1), *brush);
        DC->MoveToEx(10 * i + 1, base + 2);
        DC->LineTo(10 * i + 9, base + 2);
    }

    DC->Rectangle(curx, base - cury, curx + 10, base);

    if (GetScrollPos(SB_HORZ) != xorg)
        SetScrollPos(SB_HORZ, xorg, true);

    int k = curx / 10 + xorg;
    if (k > 255)
        k = 255;
    if (k < 0)
        k = 0;
    char text[64];
    wsprintf(text, "Page = [%1d]   Ech [%03d] =%03d   Curseur=%03d", page_active, k,
             valeur[page_active * 256 + k], cury);
    DC->TextOut(5, 5, text, -1);
}

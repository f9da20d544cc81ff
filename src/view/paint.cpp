#include "state/state.h"
#include "view.h"

namespace {

TRect RectOf(const TBarRect& r)
{
    return TRect(r.left, r.top, r.right, r.bottom);
}

} // namespace

// Draws through the view's own DC, not the one handed over: the visited
// columns are drawn whole, and the cursor box and the status line are
// redrawn wherever they lie.
void TMyWindow::Paint(TDC&, bool, TRect& rect)
{
    if (!DC)
        return;
    DC->SelectObject(*BlackPen);
    const int base = BaseLine();

    for (int i = rect.left / COLUMN_WIDTH; i < rect.right / COLUMN_WIDTH; ++i) {
        const int s = i + xorg;
        if (s > xmax)
            continue;
        TBrush* brush = s < xfirst ? OutsideBrush : PeriodBrush;
        const int v = valeur[page_active * PAGE_SIZE + s];
        const int x = COLUMN_WIDTH * i;
        const TBarRect edge = BarEdge(x, base, v);
        DC->Rectangle(edge.left, edge.top, edge.right, edge.bottom);
        // Down to one row below the rectangle, so the fill reaches the base line.
        DC->FillRect(RectOf(BarFill(x, base, v)), *brush);
        const TBarRect underline = Underline(x, base);
        DC->MoveToEx(underline.left, underline.top);
        DC->LineTo(underline.right, underline.top);
    }

    const TBarRect box = CursorBox(curx, base, cury);
    DC->Rectangle(box.left, box.top, box.right, box.bottom);

    if (GetScrollPos(SB_HORZ) != xorg)
        SetScrollPos(SB_HORZ, xorg, true);

    int k = curx / COLUMN_WIDTH + xorg;
    if (k > PAGE_SIZE - 1)
        k = PAGE_SIZE - 1;
    if (k < 0)
        k = 0;
    char text[64];
    wsprintf(text, "Page = [%1d]   Ech [%03d] =%03d   Curseur=%03d", page_active, k,
             valeur[page_active * PAGE_SIZE + k], cury);
    DC->TextOut(5, 5, text, -1);
}

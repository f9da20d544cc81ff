// Not built: ctest compiles this file to show that the compiler refuses the
// classic mistakes. Without a WRONG_* definition it must compile cleanly.
#include "view/view.h"

class TWrongView : public TMyWindow {
public:
    static const TResponseTableEntry __entries[];
    void Status(int page);
};

// Scrolling with the no-argument decoder would turn every scroll into a
// silent line-left.
const TResponseTableEntry TWrongView::__entries[] = {
#ifdef WRONG_DECODER
    {WM_HSCROLL, 0, v_Dispatch,       &TMyWindow::EvHScroll},
#else
    {WM_HSCROLL, 0, v_U_U_W_Dispatch, &TMyWindow::EvHScroll},
#endif
    {0,          0, nullptr,          nullptr},
};

void TWrongView::Status(int page)
{
    char text[16];
#ifdef WRONG_FORMAT
    wsprintf(text, "%s", page);
#else
    wsprintf(text, "%d", page);
#endif
    SetCaption(text);
}

// Not built: ctest compiles this file to show that the compiler refuses the
// classic mistakes. Without a WRONG_* definition it must compile cleanly.
#include "view/view.h"
#include "dialogs/dlgedit.h"

class TWrongView : public TMyWindow {
public:
#ifdef WRONG_TABLE_WITHOUT_SEARCH
    // Its own table but TMyWindow's Find, which would never look at it.
    static const TResponseTableEntry<TWrongView> __entries[];
#else
    DECLARE_RESPONSE_TABLE(TWrongView);
#endif
    void Status(int page);
};

#ifdef WRONG_TABLE_WITHOUT_SEARCH
const TResponseTableEntry<TWrongView> TWrongView::__entries[] = {
#else
DEFINE_RESPONSE_TABLE1(TWrongView, TMyWindow)
#endif
// Scrolling with the no-argument decoder would turn every scroll into a
// silent line-left.
#ifdef WRONG_DECODER
    {WM_HSCROLL, 0,    v_Dispatch,       &TMyWindow::EvHScroll},
#else
    {WM_HSCROLL, 0,    v_U_U_W_Dispatch, &TMyWindow::EvHScroll},
#endif
// A dialog's handler called on a view would run on the wrong object.
#ifdef WRONG_CLASS
    {0,          IDOK, v_Dispatch,       &DlgEdit::CmOk},
#else
    {0,          IDOK, v_Dispatch,       &TMyWindow::CmEdit},
#endif
    {0,          0,    nullptr,          nullptr},
END_RESPONSE_TABLE;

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

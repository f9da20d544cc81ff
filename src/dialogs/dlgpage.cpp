/*
 * Lets the user pick a page by its text in a list box. The same "Page n" format fills the list,
 * finds the active line and is parsed back to a number, so these steps must agree. OK stores that
 * number in page_active and repaints the parent; clearing zeroes one page's samples after a
 * confirmation and leaves the dialog open.
 */
#include "dialogs/dlgpage.h"

#include <cstdlib>
#include <cstring>

#include "state/state.h"
#include "res/resources.h"
#include "view/view.h"

namespace {

using TListLine = char[16];
constexpr int NumberStart = 5;  // just after "Page "

void FormatLine(TListLine& line, int page)
{
    wsprintf(line, "Page %d", page);
}

} // namespace

// Cancel (2) is the dialog's own: it closes without CmOk.
DEFINE_RESPONSE_TABLE1(DlgPage, TDialog)
    {0, IDOK,         v_Dispatch, &DlgPage::CmOk},
    {0, IDC_PAGE_RAZ, v_Dispatch, &DlgPage::CmRaz},
    {0, 0,            nullptr,    nullptr},
END_RESPONSE_TABLE;

DlgPage::DlgPage(TWindow* parent, TResId resId, TModule* module)
    : TDialog(parent, resId, module), ParentView(parent)
{
}

DlgPage::~DlgPage() = default;

bool DlgPage::EvInitDialog(HWND hWndFocus)
{
    TDialog::EvInitDialog(hWndFocus);
    TListLine line;
    for (int p = 0; p < PAGE_COUNT; ++p) {
        FormatLine(line, p);
        SendDlgItemMessage(IDC_PAGE_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
    }
    FormatLine(line, page_active);
    // A start of -1 searches from the top of the list.
    SendDlgItemMessage(IDC_PAGE_LIST, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(line));
    return true;
}

// The page number read back from the selected line, after "Page ".
int DlgPage::SelectedPage()
{
    // With no selection, OK and clear both act on the active page. Otherwise "Page 3" is read from
    // offset 5, giving 3.
    const LRESULT index = SendDlgItemMessage(IDC_PAGE_LIST, LB_GETCURSEL);
    if (index == LB_ERR)
        return page_active;
    TListLine line = {};
    SendDlgItemMessage(IDC_PAGE_LIST, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(line));
    return std::atoi(line + NumberStart);
}

void DlgPage::CmOk()
{
    page_active = static_cast<int16_t>(SelectedPage());
    xorg = 0;
    CloseWindow(IDOK);
    ParentView->Invalidate(true);
}

void DlgPage::CmRaz()
{
    const int p = SelectedPage();
    char text[64];
    wsprintf(text, "Voulez vous vraiment effacer la page %d", p);
    MessageBeep(MB_ICONEXCLAMATION);
    if (MessageBox(text, "Confirmation", MB_OKCANCEL) == IDOK) {
        // A page begins at p * PAGE_SIZE: with 256 samples a page, page 3 covers elements 768 to
        // 1023.
        std::memset(&valeur[p * PAGE_SIZE], 0, PAGE_SIZE);
        IsDirty = 1;
    }
}

void TMyWindow::CmSelectPage()
{
    DlgPage dialog(this, DLG_PAGE, nullptr);
    dialog.Execute();
}

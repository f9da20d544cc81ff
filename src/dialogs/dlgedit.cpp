/*
 * Lets the user change the active page's samples one at a time from a list. The dialog is either
 * browsing or editing: CmChange starts an edit of the selected line, and CmAccept or CmAbort goes
 * back through SetBrowsing. Accepted values go straight into valeur, and list lines are found
 * again by their text, so each line has to agree with its stored sample. Closing the dialog
 * repaints the parent view.
 */
#include "dialogs/dlgedit.h"

#include <cstdlib>

#include "state/state.h"
#include "res/resources.h"
#include "view/view.h"

namespace {

// Returns a reference, so the same call reads and writes the sample. Nothing checks n, which must
// be from 0 to PAGE_SIZE - 1.
uint8_t& Sample(int n)
{
    return valeur[page_active * PAGE_SIZE + n];
}

// A list line: the zero-filled sample number, so that text order is sample
// order, then the value.
using TListLine = char[32];
constexpr int NumberStart = 5;  // just after "Ech ("

// Sample 7 with value 42 gives "Ech (007)= 042". Filling, searching and parsing the list all
// depend on this layout.
void FormatLine(TListLine& line, int n, int value)
{
    wsprintf(line, "Ech (%03d)= %03d", n, value);
}

} // namespace

// The title bar's close keeps the accepted changes, as OK does.
DEFINE_RESPONSE_TABLE1(DlgEdit, TDialog)
    {0,        IDOK,            v_Dispatch, &DlgEdit::CmOk},
    {0,        IDC_EDIT_CHANGE, v_Dispatch, &DlgEdit::CmChange},
    {0,        IDC_EDIT_ACCEPT, v_Dispatch, &DlgEdit::CmAccept},
    {0,        IDC_EDIT_ABORT,  v_Dispatch, &DlgEdit::CmAbort},
    {WM_CLOSE, 0,               v_Dispatch, &DlgEdit::EvClose},
    {0,        0,               nullptr,    nullptr},
END_RESPONSE_TABLE;

DlgEdit::DlgEdit(TWindow* parent, TResId resId, TModule* module)
    : TDialog(parent, resId, module), ParentView(parent), EditIndex(0), Editing(0)
{
}

DlgEdit::~DlgEdit() = default;

bool DlgEdit::EvInitDialog(HWND hWndFocus)
{
    TDialog::EvInitDialog(hWndFocus);
    TListLine line;
    for (int n = 0; n < PAGE_SIZE; ++n) {
        FormatLine(line, n, Sample(n));
        SendDlgItemMessage(IDC_EDIT_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
    }
    FormatLine(line, 0, Sample(0));
    // A start index of -1 searches the list from the top.
    SendDlgItemMessage(IDC_EDIT_LIST, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(line));
    char label[32];
    wsprintf(label, "Page active = %d", page_active);
    SendDlgItemMessage(IDC_EDIT_PAGE, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(label));
    EnableWindow(GetDlgItem(IDC_EDIT_ACCEPT), false);
    EnableWindow(GetDlgItem(IDC_EDIT_ABORT), false);
    Editing = 0;
    return true;
}

void DlgEdit::CmChange()
{
    const LRESULT index = SendDlgItemMessage(IDC_EDIT_LIST, LB_GETCURSEL);
    // Without a selected line there is nothing to edit, and the dialog stays in browsing.
    if (index == LB_ERR)
        return;
    TListLine line = {};
    SendDlgItemMessage(IDC_EDIT_LIST, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(line));
    // atoi stops at the parenthesis, so "007)= 042" yields 7.
    const int n = std::atoi(line + NumberStart);
    EditIndex = static_cast<int16_t>(n);
    ShowStoredValue();
    Editing = 1;
    EnableWindow(GetDlgItem(IDC_EDIT_ACCEPT), true);
    EnableWindow(GetDlgItem(IDC_EDIT_ABORT), true);
    EnableWindow(GetDlgItem(IDC_EDIT_CHANGE), false);
    EnableWindow(GetDlgItem(IDOK), false);
}

void DlgEdit::CmAccept()
{
    if (Editing) {
        // Only the first four characters count. Texts are UTF-8, so the
        // limit is applied to characters, not bytes: "123é" is rejected.
        char text[64] = {};
        SendDlgItemMessage(IDC_EDIT_VALUE, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
        int value = 0;
        bool valid = true;
        const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
        // Four digits at most keep value within 9999. "0042x" gives 42, as the fifth character is
        // not read, and an empty field gives 0.
        for (int chars = 0; *p && chars < 4; ++chars, ++p) {
            if (*p < '0' || *p > '9') {
                valid = false;
                break;
            }
            value = value * 10 + (*p - '0');
        }
        // A rejected entry leaves Editing set and the buttons as they are, so the user can type
        // again over the restored value.
        if (!valid || value > SAMPLE_MAX) {
            MessageBeep(MB_ICONEXCLAMATION);
            MessageBox("La valeur n'est pas correcte", "Erreur de saisie", MB_OK);
            ShowStoredValue();
            return;
        }
        TListLine line;
        // The old line has to be built and found before the sample is overwritten, since its text
        // contains the old value.
        FormatLine(line, EditIndex, Sample(EditIndex));
        const LRESULT old = SendDlgItemMessage(IDC_EDIT_LIST, LB_SELECTSTRING, static_cast<WPARAM>(-1),
                                               reinterpret_cast<LPARAM>(line));
        SendDlgItemMessage(IDC_EDIT_LIST, LB_DELETESTRING, static_cast<WPARAM>(old));
        Sample(EditIndex) = static_cast<uint8_t>(value);
        FormatLine(line, EditIndex, value);
        SendDlgItemMessage(IDC_EDIT_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
        // The line was deleted and added anew, so it is selected again by its new text.
        SendDlgItemMessage(IDC_EDIT_LIST, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(line));
        IsDirty = 1;
    }
    SetBrowsing();
}

// Nothing needs undoing, because valeur is written only on acceptance.
void DlgEdit::CmAbort()
{
    SetBrowsing();
}

void DlgEdit::CmOk()
{
    CloseWindow(IDOK);
    ParentView->Invalidate(true);
}

void DlgEdit::EvClose()
{
    CmOk();
}

// The field shows the stored value of the sample being edited, caret after it.
void DlgEdit::ShowStoredValue()
{
    char value[8];
    wsprintf(value, "%d", Sample(EditIndex));
    // Emptying the field and then inserting through EM_REPLACESEL leaves the caret behind the
    // digits; WM_SETTEXT alone would leave it in front.
    SendDlgItemMessage(IDC_EDIT_VALUE, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
    SendDlgItemMessage(IDC_EDIT_VALUE, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(value));
    SetFocus(GetDlgItem(IDC_EDIT_VALUE));
}

// Reverses the button states set by CmChange, so that OK and Change are available exactly when no
// edit is open.
void DlgEdit::SetBrowsing()
{
    Editing = 0;
    SendDlgItemMessage(IDC_EDIT_VALUE, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
    EnableWindow(GetDlgItem(IDC_EDIT_ACCEPT), false);
    EnableWindow(GetDlgItem(IDC_EDIT_ABORT), false);
    EnableWindow(GetDlgItem(IDC_EDIT_CHANGE), true);
    EnableWindow(GetDlgItem(IDOK), true);
}

void TMyWindow::CmEdit()
{
    // Passing this makes the view the ParentView that CmOk invalidates.
    DlgEdit dialog(this, DLG_EDIT, nullptr);
    dialog.Execute();
}

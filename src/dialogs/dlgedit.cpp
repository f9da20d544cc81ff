#include "dialogs/dlgedit.h"

#include <cstdlib>

#include "memory/memory.h"
#include "view/view.h"

namespace {

constexpr int IdList = 101;
constexpr int IdValue = 102;
constexpr int IdAbort = 103;
constexpr int IdAccept = 104;
constexpr int IdLabel = 155;

uint8_t& Sample(int n)
{
    return valeur[page_active * 256 + n];
}

} // namespace

// Command 2 is Change here, so Escape starts an edit instead of closing.
// The title bar's close keeps the accepted changes, as OK does.
const TResponseTableEntry DlgEdit::__entries[] = {
    {0,        1,   v_Dispatch, &DlgEdit::CmOk},
    {0,        2,   v_Dispatch, &DlgEdit::CmChange},
    {0,        104, v_Dispatch, &DlgEdit::CmAccept},
    {0,        103, v_Dispatch, &DlgEdit::CmAbort},
    {WM_CLOSE, 0,   v_Dispatch, &DlgEdit::EvClose},
    {0,        0,   nullptr,    nullptr},
};

bool DlgEdit::Find(TEventInfo& ev, TEqualOperator equal)
{
    ev.Object = this;
    if (SearchEntries(__entries, ev, equal))
        return true;
    return TDialog::Find(ev, equal);
}

DlgEdit::DlgEdit(TWindow* parent, TResId resId, TModule* module)
    : TDialog(parent, resId, module), ParentView(parent), EditIndex(0), Editing(0)
{
}

DlgEdit::~DlgEdit() = default;

bool DlgEdit::EvInitDialog(HWND hWndFocus)
{
    TDialog::EvInitDialog(hWndFocus);
    char line[32];
    for (int n = 0; n < 256; ++n) {
        wsprintf(line, "Ech (%03d)= %03d", n, Sample(n));
        SendDlgItemMessage(IdList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
    }
    wsprintf(line, "Ech (000)= %03d", Sample(0));
    SendDlgItemMessage(IdList, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(line));
    char label[32];
    wsprintf(label, "Page active = %d", page_active);
    SendDlgItemMessage(IdLabel, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(label));
    EnableWindow(GetDlgItem(IdAccept), false);
    EnableWindow(GetDlgItem(IdAbort), false);
    Editing = 0;
    return true;
}

void DlgEdit::CmChange()
{
    const LRESULT index = SendDlgItemMessage(IdList, LB_GETCURSEL);
    if (index == LB_ERR)
        return;
    char line[32] = {};
    SendDlgItemMessage(IdList, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(line));
    const int n = std::atoi(line + 5);
    EditIndex = static_cast<int16_t>(n);
    ShowStoredValue();
    Editing = 1;
    EnableWindow(GetDlgItem(IdAccept), true);
    EnableWindow(GetDlgItem(IdAbort), true);
    EnableWindow(GetDlgItem(2), false);
    EnableWindow(GetDlgItem(1), false);
}

void DlgEdit::CmAccept()
{
    if (Editing) {
        // Only the first four characters count. Texts are UTF-8, so the
        // limit is applied to characters, not bytes: "123é" is rejected.
        char text[64] = {};
        SendDlgItemMessage(IdValue, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
        int value = 0;
        bool valid = true;
        const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
        for (int chars = 0; *p && chars < 4; ++chars, ++p) {
            if (*p < '0' || *p > '9') {
                valid = false;
                break;
            }
            value = value * 10 + (*p - '0');
        }
        if (!valid || value > 255) {
            MessageBeep(MB_ICONEXCLAMATION);
            MessageBox("La valeur n'est pas correcte", "Erreur de saisie", MB_OK);
            ShowStoredValue();
            return;
        }
        char line[32];
        wsprintf(line, "Ech (%03d)= %03d", EditIndex, Sample(EditIndex));
        const LRESULT old = SendDlgItemMessage(IdList, LB_SELECTSTRING, static_cast<WPARAM>(-1),
                                               reinterpret_cast<LPARAM>(line));
        SendDlgItemMessage(IdList, LB_DELETESTRING, static_cast<WPARAM>(old));
        Sample(EditIndex) = static_cast<uint8_t>(value);
        wsprintf(line, "Ech (%03d)= %03d", EditIndex, value);
        SendDlgItemMessage(IdList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
        SendDlgItemMessage(IdList, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(line));
        IsDirty = 1;
    }
    SetBrowsing();
}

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
    SendDlgItemMessage(IdValue, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
    SendDlgItemMessage(IdValue, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(value));
    SetFocus(GetDlgItem(IdValue));
}

void DlgEdit::SetBrowsing()
{
    Editing = 0;
    SendDlgItemMessage(IdValue, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
    EnableWindow(GetDlgItem(IdAccept), false);
    EnableWindow(GetDlgItem(IdAbort), false);
    EnableWindow(GetDlgItem(2), true);
    EnableWindow(GetDlgItem(1), true);
}

void TMyWindow::CmEdit()
{
    DlgEdit dialog(this, 2500, nullptr);
    dialog.Execute();
}

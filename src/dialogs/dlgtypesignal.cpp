/*
 * Maps a run of consecutive radio button ids onto indexes of signal_types. Opening checks the
 * button for signal_type; OK turns the checked button back into an index, loads that type's xfirst
 * and repaints the parent.
 */
#include "dialogs/dlgtypesignal.h"

#include "state/state.h"
#include "res/resources.h"
#include "view/view.h"

// Cancel (2) is the dialog's own: it closes without CmOk.
DEFINE_RESPONSE_TABLE1(DlgTypeSignal, TDialog)
    {0, IDOK, v_Dispatch, &DlgTypeSignal::CmOk},
    {0, 0,    nullptr,    nullptr},
END_RESPONSE_TABLE;

DlgTypeSignal::DlgTypeSignal(TWindow* parent, TResId resId, TModule* module)
    : TDialog(parent, resId, module), ParentView(parent)
{
}

DlgTypeSignal::~DlgTypeSignal() = default;

bool DlgTypeSignal::EvInitDialog(HWND hWndFocus)
{
    TDialog::EvInitDialog(hWndFocus);
    int radio = IDC_TYPE_FIRST;
    // A stored type outside the table checks the first button instead, so no id beyond the group
    // is used.
    if (signal_type >= 0 && signal_type < SIGNAL_TYPE_COUNT)
        radio = IDC_TYPE_FIRST + signal_type;
    SendDlgItemMessage(radio, BM_SETCHECK, BF_CHECKED);
    return true;
}

void DlgTypeSignal::CmOk()
{
    // If no button is checked, the type and both x values stay as they were.
    for (int t = 0; t < SIGNAL_TYPE_COUNT; ++t) {
        if (SendDlgItemMessage(IDC_TYPE_FIRST + t, BM_GETCHECK) == BF_CHECKED) {
            signal_type = static_cast<int16_t>(t);
            xfirst = signal_types[t].xfirst;
            xorg = signal_types[t].xfirst;
        }
    }
    CloseWindow(IDOK);
    ParentView->Invalidate(true);
}

void TMyWindow::CmSelectType()
{
    DlgTypeSignal dialog(this, DLG_TYPESIGNAL, nullptr);
    dialog.Execute();
}

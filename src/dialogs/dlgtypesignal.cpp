#include "dialogs/dlgtypesignal.h"

#include "memory/memory.h"
#include "view/view.h"

namespace {

constexpr int FirstRadio = 101;  // 101..104, one per signal type

} // namespace

// Cancel (2) is the dialog's own: it closes without CmOk.
const TResponseTableEntry DlgTypeSignal::__entries[] = {
    {0, 1, v_Dispatch, &DlgTypeSignal::CmOk},
    {0, 0, nullptr,    nullptr},
};

bool DlgTypeSignal::Find(TEventInfo& ev, TEqualOperator equal)
{
    ev.Object = this;
    if (SearchEntries(__entries, ev, equal))
        return true;
    return TDialog::Find(ev, equal);
}

DlgTypeSignal::DlgTypeSignal(TWindow* parent, TResId resId, TModule* module)
    : TDialog(parent, resId, module), ParentView(parent)
{
}

DlgTypeSignal::~DlgTypeSignal() = default;

bool DlgTypeSignal::EvInitDialog(HWND hWndFocus)
{
    TDialog::EvInitDialog(hWndFocus);
    int radio = FirstRadio;
    if (signal_type >= 0 && signal_type < SIGNAL_TYPE_COUNT)
        radio = FirstRadio + signal_type;
    SendDlgItemMessage(radio, BM_SETCHECK, BF_CHECKED);
    return true;
}

void DlgTypeSignal::CmOk()
{
    for (int t = 0; t < SIGNAL_TYPE_COUNT; ++t) {
        if (SendDlgItemMessage(FirstRadio + t, BM_GETCHECK) == BF_CHECKED) {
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
    DlgTypeSignal dialog(this, 500, nullptr);
    dialog.Execute();
}

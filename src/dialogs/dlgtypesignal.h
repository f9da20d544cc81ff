// The signal type dialog: how many samples make one period.
#pragma once

#include "platform/platform.h"

class DlgTypeSignal : public TDialog {
public:
    DlgTypeSignal(TWindow* parent, TResId resId, TModule* module = nullptr);
    ~DlgTypeSignal() override;

    bool EvInitDialog(HWND hWndFocus) override;

    DECLARE_RESPONSE_TABLE(DlgTypeSignal);

    void CmOk();

    TWindow* ParentView;
};

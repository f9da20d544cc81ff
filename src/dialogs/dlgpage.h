// The active page dialog: choose the page that the view edits, or clear one.
#pragma once

#include "platform/platform.h"

class DlgPage : public TDialog {
public:
    DlgPage(TWindow* parent, TResId resId, TModule* module = nullptr);
    ~DlgPage() override;

    bool EvInitDialog(HWND hWndFocus) override;

    DECLARE_RESPONSE_TABLE(DlgPage);

    void CmOk();
    void CmRaz();

    TWindow* ParentView;

private:
    int SelectedPage();
};

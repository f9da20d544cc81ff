// The sample list editor: the active page as a numbered list, one sample
// changed at a time by typing its value.
#pragma once

#include <cstdint>

#include "platform/platform.h"

class DlgEdit : public TDialog {
public:
    DlgEdit(TWindow* parent, TResId resId, TModule* module = nullptr);
    ~DlgEdit() override;

    bool EvInitDialog(HWND hWndFocus) override;

    DECLARE_RESPONSE_TABLE(DlgEdit);

    void CmOk();
    void CmChange();
    void CmAccept();
    void CmAbort();
    void EvClose();

    TWindow* ParentView;
    int16_t EditIndex;
    int16_t Editing;

private:
    void ShowStoredValue();
    void SetBrowsing();
};

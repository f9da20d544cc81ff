// Modal dialogs built from the templates of res/, and their controls.
#pragma once

#include <memory>

#include "window.h"

class TDialog : public TWindow {
public:
    TDialog(TWindow* parent, TResId resId, TModule* module = nullptr);
    ~TDialog() override;

    // Builds the dialog from its template, runs EvInitDialog before it is
    // shown (a true result gives the focus to the first tab stop), then
    // runs modally; returns the value given to CloseWindow.
    virtual int Execute();
    void CloseWindow(int retVal = IDCANCEL) override;

    virtual bool EvInitDialog(HWND hWndFocus);  // runs SetupWindow

    void CmOk();      // CloseWindow(IDOK)
    void CmCancel();  // CloseWindow(IDCANCEL)

    DECLARE_RESPONSE_TABLE(TDialog);

protected:
    // WM_CLOSE from the title bar becomes command IDCANCEL, as on the
    // original platform.
    LRESULT DefaultProcessing(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    TResId ResId;
    struct TDialogImpl;
    std::unique_ptr<TDialogImpl> Impl;
};

// The waveform view: draws the active page as bars, scrolls over its 256
// samples, sets samples by mouse, and carries the document commands.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "look/look.h"  // the column width, the base line, the bars' colours
#include "platform/platform.h"

class TMyWindow : public TWindow {
public:
    explicit TMyWindow(TWindow* parent = nullptr);
    ~TMyWindow() override;

    bool CanClose() override;
    void Paint(TDC& dc, bool erase, TRect& rect) override;
    void SetupWindow() override;

    DECLARE_RESPONSE_TABLE(TMyWindow);

    // Scrolling and mouse
    void EvSize(UINT sizeType, const TSize& size);
    void EvMove(const TPoint& clientOrigin);
    void EvHScroll(UINT scrollCode, UINT thumbPos, HWND hWndCtl);
    void EvLButtonDown(UINT modKeys, const TPoint& point);
    void EvMouseMove(UINT modKeys, const TPoint& point);
    void EvLButtonUp(UINT modKeys, const TPoint& point);

    // Document commands
    void CmFileOpen();
    void CmExit();
    void CmNew();
    void CmFileSave();
    void CmFileSaveAs();

    // The image file
    void SaveFile();
    void OpenFile();

    // Dialogs and the About box
    void CmEdit();
    void CmSelectType();
    void CmSelectPage();
    void CmAbout();

    TClientDC* DC;
    int16_t PenWidth;
    TPen* BlackPen;
    TBrush* PeriodBrush;
    TBrush* OutsideBrush;
    int16_t NbVisible;
    int16_t ScrollMax;
    TOpenSaveDialog::TData* FileData;

private:
    void ComputeVisibleColumns();
    int16_t BaseLine() const;
    bool SavePrompt();  // false: the command must stop
    void SaveThroughDialog();
    int RunFileDialog(bool save);  // IDOK: a file was chosen
    void KeepNameBeforeDialog();  // after a failed open or save
    void ShowCaption(const char* fileName);

    // The document's name while a name chosen in a dialog is tried, so that
    // a file that cannot be opened or saved does not rename the document.
    std::optional<std::string> NameBeforeDialog;
};

#include <cstring>

#include "state/state.h"
#include "res/resources.h"
#include "view.h"

// Yes saves through Save as; if that did not save (cancelled or failed),
// the command stops as for Cancel, so the changes are never dropped.
bool TMyWindow::SavePrompt()
{
    if (IsDirty == 0)
        return true;
    MessageBeep(MB_ICONEXCLAMATION);
    const int answer = MessageBox("Voulez vous enregistrer?", "Le contenu de la mémoire a changé",
                                  MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL)
        return false;
    if (answer == IDYES) {
        CmFileSaveAs();
        if (IsDirty != 0)
            return false;
    }
    return true;
}

void TMyWindow::CmNew()
{
    if (!SavePrompt())
        return;
    page_active = 0;
    xorg = 0;
    std::memset(valeur, 0, sizeof valeur);
    IsDirty = 0;
    IsNewFile = 1;
    Invalidate(true);
    Parent->SetCaption(MAIN_CAPTION);
}

void TMyWindow::CmFileOpen()
{
    if (!SavePrompt())
        return;
    NameBeforeDialog = FileData->FileName;
    if (RunFileDialog(false) == IDOK)
        OpenFile();
    NameBeforeDialog.reset();
}

void TMyWindow::CmFileSave()
{
    if (IsNewFile == 1) {
        FileData->FileName[0] = 0;
        SaveThroughDialog();
        return;
    }
    SaveFile();
}

void TMyWindow::CmFileSaveAs()
{
    if (IsNewFile == 1)
        FileData->FileName[0] = 0;
    SaveThroughDialog();
}

// A save that fails leaves the document's name as it was, as a failed open
// does.
void TMyWindow::SaveThroughDialog()
{
    NameBeforeDialog = FileData->FileName;
    if (RunFileDialog(true) == IDOK)
        SaveFile();
    NameBeforeDialog.reset();
}

// The dialog is gone when this returns, before the chosen file is used.
int TMyWindow::RunFileDialog(bool save)
{
    if (save) {
        TFileSaveDialog dialog(this, *FileData);
        return dialog.Execute();
    }
    TFileOpenDialog dialog(this, *FileData);
    return dialog.Execute();
}

bool TMyWindow::CanClose()
{
    if (IsDirty == 0)
        return true;
    return SavePrompt();
}

void TMyWindow::CmExit()
{
    SendMessage(WM_CLOSE, 0, 0);
}

void TMyWindow::ShowCaption(const char* fileName)
{
    char caption[128];
    wsprintf(caption, "%s [%s]", MAIN_CAPTION, fileName);
    Parent->SetCaption(caption);
}

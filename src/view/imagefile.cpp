// Reading and writing the EPROM image file: 2048 raw bytes, no header.
#include <cstring>

#include "eprom/image.h"
#include "state/translate.h"
#include "state/state.h"
#include "view.h"

void TMyWindow::KeepNameBeforeDialog()
{
    if (!NameBeforeDialog)
        return;
    std::strncpy(FileData->FileName, NameBeforeDialog->c_str(), static_cast<size_t>(FileData->MaxPath - 1));
    FileData->FileName[FileData->MaxPath - 1] = 0;
}

void TMyWindow::OpenFile()
{
    const HFILE file = _lopen(FileData->FileName, OF_READ);
    if (file == HFILE_ERROR) {
        KeepNameBeforeDialog();
        MessageBox("Impossible d'ouvrir le fichier", "Erreur Fichier", MB_ICONEXCLAMATION);
        return;
    }
    const HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    std::memset(valeur, 0, sizeof valeur);

    auto refuse = [&](const char* text, const char* caption) {
        SetCursor(previous);
        MessageBeep(MB_ICONEXCLAMATION);
        MessageBox(text, caption, MB_ICONEXCLAMATION);
        // Unnamed, so that Save asks for a name instead of overwriting
        // the file that could not be loaded.
        IsDirty = 0;
        IsNewFile = 1;
        Parent->SetCaption("Erreur Fichier");
        _lclose(file);
        // The samples are gone: what the view still shows is no longer there.
        Invalidate(true);
    };
    // One byte past the image, into the probe, tells a file too long.
    size_t n = 0;
    uint8_t probe = 0;
    for (;;) {
        uint8_t* target = n < IMAGE_SIZE ? &buffer[n] : &probe;
        const int result = _lread(file, target, 1);
        if (result == 0)
            break;
        if (result == -1) {
            refuse("Erreur lors de la lecture du fichier", "Erreur Fichier");
            return;
        }
        ++n;
        if (target == &probe)
            break;
    }
    if (!CompleteImage(buffer, n)) {
        refuse("Le contenu du fichier depasse la taille de l'eprom", "Erreur Chargement Fichier");
        return;
    }
    _lclose(file);
    translate_in();
    SetCursor(previous);
    IsDirty = 0;
    IsNewFile = 0;
    page_active = 0;
    xorg = 0;
    Invalidate(true);
    ShowCaption(FileData->FileName);
}

void TMyWindow::SaveFile()
{
    const HFILE file = _lcreat(FileData->FileName, 0);
    if (file == HFILE_ERROR) {
        KeepNameBeforeDialog();
        MessageBeep(MB_ICONEXCLAMATION);
        MessageBox("Impossible de créer le fichier", "Erreur Fichier", MB_ICONEXCLAMATION);
        return;
    }
    const HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    translate_out();
    bool written = true;
    for (int a = 0; a < IMAGE_SIZE; ++a) {
        if (_lwrite(file, &buffer[a], 1) == -1) {
            written = false;
            break;
        }
    }
    // The file layer only puts the new file in place at close; a failure
    // there is a failed write too.
    if (_lclose(file) == -1)
        written = false;
    SetCursor(previous);
    if (!written) {
        KeepNameBeforeDialog();
        MessageBeep(MB_ICONEXCLAMATION);
        MessageBox("Erreur lors de dl'ecriture dans le fichier", "Erreur Fichier", MB_ICONEXCLAMATION);
        return;
    }
    IsDirty = 0;
    IsNewFile = 0;
    ShowCaption(FileData->FileName);
}

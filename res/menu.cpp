// Menu 1, the main frame's menu bar. "&Edit" and "A &Propos" are commands on
// the bar itself: choosing them runs the command at once.
#include "resources.h"

const TMenuEntry MainMenu[] = {
    {TMenuKind::Popup,     "&Fichier",             0},
    {TMenuKind::Command,   "&Nouveau",             CMD_NEW},
    {TMenuKind::Command,   "&Ouvrir...",           CMD_OPEN},
    {TMenuKind::Command,   "&Enregistrer",         CMD_SAVE},
    {TMenuKind::Command,   "Enregistrer &sous...", CMD_SAVEAS},
    {TMenuKind::Separator, nullptr,                0},
    {TMenuKind::Command,   "&Fin",                 CMD_EXIT},
    {TMenuKind::EndPopup,  nullptr,                0},
    {TMenuKind::Command,   "&Edit",                CMD_EDIT},
    {TMenuKind::Popup,     "&Options",             0},
    {TMenuKind::Command,   "&Nb d'échantillons",   CMD_SELECTTYPE},
    {TMenuKind::Command,   "&Page active",         CMD_SELECTPAGE},
    {TMenuKind::EndPopup,  nullptr,                0},
    {TMenuKind::Command,   "A &Propos",            CMD_ABOUT},
    {TMenuKind::Command,   nullptr,                0},
};

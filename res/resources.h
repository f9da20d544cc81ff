// Identifiers of the program's resources and menu commands, and the tables
// that res/ defines for them.
#pragma once

#include <cstdint>

#include "platform/resource.h"

constexpr int MENU_MAIN = 1;
constexpr int ICON_MAIN = 100;
constexpr int DLG_TYPESIGNAL = 500;
constexpr int DLG_PAGE = 1500;
constexpr int DLG_EDIT = 2500;
constexpr int DLG_ABOUT = 3000;

// Menu commands. "&Edit" shares 1 with the dialogs' OK buttons; menu commands
// and dialog buttons reach different response tables.
constexpr uint16_t CMD_NEW = 102;
constexpr uint16_t CMD_OPEN = 24332;
constexpr uint16_t CMD_SAVE = 101;
constexpr uint16_t CMD_SAVEAS = 24334;
constexpr uint16_t CMD_EXIT = 24338;
constexpr uint16_t CMD_EDIT = 1;
constexpr uint16_t CMD_SELECTTYPE = 105;
constexpr uint16_t CMD_SELECTPAGE = 106;
constexpr uint16_t CMD_ABOUT = 104;

extern const TMenuEntry MainMenu[];

extern const TDialogTemplate TypeSignalDialog;
extern const TDialogTemplate PageDialog;
extern const TDialogTemplate EditDialog;
extern const TDialogTemplate AboutDialog;

extern const char* const MainIconXpm[];

// Identifiers of the program's resources and menu commands, and the tables
// that res/ defines for them. OwlMain hands ZandrelResources to the layer.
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

// The main frame's caption, at start and before a document has a name.
constexpr const char* MAIN_CAPTION = "Générateur de fonction synthetisée";

// Controls of DLG_EDIT. "Change" is 2, the number Escape sends, so that
// Escape starts an edit instead of closing the dialog.
constexpr int IDC_EDIT_CHANGE = IDCANCEL;
constexpr int IDC_EDIT_LIST = 101;
constexpr int IDC_EDIT_VALUE = 102;
constexpr int IDC_EDIT_ABORT = 103;
constexpr int IDC_EDIT_ACCEPT = 104;
constexpr int IDC_EDIT_PAGE = 155;

// Controls of DLG_TYPESIGNAL: one radio button per signal type, in order.
constexpr int IDC_TYPE_FIRST = 101;
constexpr int IDC_TYPE_GROUP = 105;

// Controls of DLG_PAGE.
constexpr int IDC_PAGE_LIST = 101;
constexpr int IDC_PAGE_RAZ = 102;

extern const TResourceSet ZandrelResources;

extern const TMenuEntry MainMenu[];

extern const TDialogTemplate TypeSignalDialog;
extern const TDialogTemplate PageDialog;
extern const TDialogTemplate EditDialog;
extern const TDialogTemplate AboutDialog;

extern const char* const MainIconXpm[];

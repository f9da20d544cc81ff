// Resources as data: the program's res/ provides menus, dialog templates and
// icons in these forms; the layer builds widgets from them.
#pragma once

#include <cstdint>

#include "types.h"

enum class TMenuKind { Popup, Command, Separator, EndPopup };

// A menu is a flat list, as in a resource script: a Popup opens a sub-menu
// that its matching EndPopup closes; an entry with Text null ends the menu.
struct TMenuEntry {
    TMenuKind Kind;
    const char* Text;  // with "&" before the mnemonic
    uint16_t Id;
};

enum class TControlKind {
    DefPushButton,
    PushButton,
    ListBox,
    Edit,
    Static,  // SS_LEFT / SS_CENTER in Style
    AutoRadioButton,
    GroupBox,
    Icon,  // Text holds nothing; IconId names the icon
};

struct TControlTemplate {
    int Id;  // -1: never addressed
    TControlKind Kind;
    const char* Text;
    int X, Y, W, H;  // dialog units
    uint32_t Style;  // WS_* and the kind's own style bits
    int IconId = 0;
};

struct TDialogTemplate {
    int Id;
    const char* Caption;
    int X, Y, W, H;  // dialog units
    const char* FontFace;
    int FontPoints;
    uint32_t Style;
    const TControlTemplate* Controls;
    int ControlCount;
};

struct TIconResource {
    int Id;
    const char* const* Xpm;  // an XPM image, 16 colours, "None" is transparent
};

struct TMenuResource {
    int Id;
    const TMenuEntry* Entries;
};

struct TResourceSet {
    const TMenuResource* Menus;
    int MenuCount;
    const TDialogTemplate* const* Dialogs;
    int DialogCount;
    const TIconResource* Icons;
    int IconCount;
};

// The program hands its resources to the layer at start-up, before it
// builds any window; the lookups below search them.
void SetResources(const TResourceSet& resources);

const TMenuEntry* FindMenu(int id);
const TDialogTemplate* FindDialog(int id);
const TIconResource* FindIcon(int id);

// The dialog templates: positions and sizes in dialog units, controls in
// resource order, which is also their tab order.
#include <iterator>

#include "memory/memory.h"
#include "resources.h"

namespace {

// DS_SETFONT tells that the template names its own font, so each dialog below also gives a face
// and a point size.
constexpr uint32_t Modal = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
constexpr uint32_t Child = WS_CHILD | WS_VISIBLE;
// Tab stops are asked for here and not in Child, so labels, radio buttons and lists don't carry
// the style themselves.
constexpr uint32_t Button = Child | WS_TABSTOP;
// LBS_SORT orders entries by their text, where "10" comes before "2", so a position in the list
// need not be the order of insertion. LBS_NOTIFY reports selections and double clicks to the
// dialog.
constexpr uint32_t SortedList = Child | WS_BORDER | WS_VSCROLL | LBS_SORT | LBS_NOTIFY;

// Dialog units follow the font: one is a quarter of the average character width across and an
// eighth of the character height down. With characters 6 pixels wide, a button of 50 units is 75
// pixels wide, so changing the face or the size rescales every dialog here.
constexpr const char* DialogFace = "MS Sans Serif";
constexpr int DialogPoints = 8;

// The radio buttons form one group: no control of this dialog starts one.
// One button per signal type, in the table's order.
static_assert(SIGNAL_TYPE_COUNT == 4);
// The button for signal type n has the identifier IDC_TYPE_FIRST + n, here 101 to 104. A fifth
// type would take 105, which is IDC_TYPE_GROUP, so the identifiers must move before the table
// grows. The box spans 7 to 99 down, and the last button ends at 79 + 12 = 91, inside it.
const TControlTemplate TypeSignalControls[] = {
    {IDOK,               TControlKind::DefPushButton,   "OK",                        133, 37, 50, 14, Button},
    {IDCANCEL,           TControlKind::PushButton,      "Cancel",                    133, 63, 50, 14, Button},
    {IDC_TYPE_FIRST,     TControlKind::AutoRadioButton, signal_types[0].option_text, 27,  23, 69, 12, Child},
    {IDC_TYPE_FIRST + 1, TControlKind::AutoRadioButton, signal_types[1].option_text, 27,  40, 69, 12, Child},
    {IDC_TYPE_FIRST + 2, TControlKind::AutoRadioButton, signal_types[2].option_text, 27,  59, 69, 12, Child},
    {IDC_TYPE_FIRST + 3, TControlKind::AutoRadioButton, signal_types[3].option_text, 27,  79, 69, 12, Child},
    {IDC_TYPE_GROUP,     TControlKind::GroupBox,        "Type de signal",            12,  7,  99, 92, Child},
};

// The list's own text is never shown.
const TControlTemplate PageControls[] = {
    {IDOK,          TControlKind::DefPushButton, "OK",            64, 23, 56, 14, Button},
    {IDCANCEL,      TControlKind::PushButton,    "Cancel",        64, 69, 56, 14, Button},
    {IDC_PAGE_LIST, TControlKind::ListBox,       "Page active",   12, 21, 36, 68, SortedList},
    {IDC_PAGE_RAZ,  TControlKind::PushButton,    "Remise à Zéro", 64, 46, 56, 14, Button},
};

// Without automatic scrolling the field takes no more than it can show.
const TControlTemplate EditControls[] = {
    {IDOK,            TControlKind::DefPushButton, "OK",          140, 146, 50,  14,  Button},
    {IDC_EDIT_CHANGE, TControlKind::PushButton,    "Change",      140, 47,  50,  14,  Button},
    {IDC_EDIT_LIST,   TControlKind::ListBox,       nullptr,       16,  26,  110, 114, SortedList},
    {IDC_EDIT_VALUE,  TControlKind::Edit,          "",            51,  148, 35,  13,  Child | WS_BORDER | WS_TABSTOP | ES_LEFT},
    {IDC_EDIT_ABORT,  TControlKind::PushButton,    "Abandon",     140, 70,  50,  14,  Button},
    {IDC_EDIT_ACCEPT, TControlKind::PushButton,    "Accepte",     140, 93,  50,  14,  Button},
    {IDC_EDIT_PAGE,   TControlKind::Static,        "PAGE_ACTIVE", 17,  10,  108, 10,  Child | WS_GROUP | SS_LEFT},
};

// The texts and the icon share -1, so they can't be told apart by identifier; one that code has to
// change needs its own number. The icon has no text and names its picture in the extra last field,
// which the other rows leave out.
const TControlTemplate AboutControls[] = {
    {IDOK, TControlKind::DefPushButton, "OK",                        78, 129, 50,  14, Button},
    {-1,   TControlKind::Static,        "Zandrel V1.0",              45, 19,  118, 9,  Child | WS_GROUP | SS_CENTER},
    {-1,   TControlKind::Static,        "Logiciel libre, 2026",      45, 34,  118, 12, Child | WS_GROUP | SS_CENTER},
    {-1,   TControlKind::Static,        "Générateur de fonction",    64, 52,  79,  13, Child | WS_GROUP | SS_LEFT},
    {-1,   TControlKind::Static,        "synthétisée par une EPROM", 45, 71,  118, 13, Child | WS_GROUP | SS_CENTER},
    {-1,   TControlKind::Icon,          nullptr,                     98, 92,  18,  20, Child, ICON_MAIN},
};

}  // namespace

// A const at namespace scope is private to its source file unless declared extern before;
// resources.h does that, so res/resources.cpp can take this address. The count comes from the
// array itself and follows when a row is added.
const TDialogTemplate TypeSignalDialog = {
    DLG_TYPESIGNAL, "Type de signal", 6, 15, 207, 111, DialogFace, DialogPoints, Modal,
    TypeSignalControls, static_cast<int>(std::size(TypeSignalControls)),
};

// The buttons end at 64 + 56 = 120 of 129 units across, and the list at 21 + 68 = 89 of 107 down.
const TDialogTemplate PageDialog = {
    DLG_PAGE, "Selection de la page active", 16, 29, 129, 107, DialogFace, DialogPoints, Modal,
    PageControls, static_cast<int>(std::size(PageControls)),
};

const TDialogTemplate EditDialog = {
    DLG_EDIT, "Edition des échantillons", 34, 38, 203, 174, DialogFace, DialogPoints, Modal,
    EditControls, static_cast<int>(std::size(EditControls)),
};

// OK has its middle at 78 + 25 = 103, about half of the width of 207; a new width means moving the
// controls too.
const TDialogTemplate AboutDialog = {
    DLG_ABOUT, "A propos de Zandrel", 96, 59, 207, 154, DialogFace, DialogPoints, Modal,
    AboutControls, static_cast<int>(std::size(AboutControls)),
};

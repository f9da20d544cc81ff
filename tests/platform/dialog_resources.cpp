// Dialog templates and an icon of the layer's own dialog tests: every
// control kind, in the forms the program's resources use.
#include "platform/resource.h"
#include "test_resources.h"

namespace {

// Describes five dialogs and one icon as constant tables, handed out together by TestResources. A
// template names its control array and that array's length, and its positions and sizes are in
// dialog units, which become pixels through the dialog's font. The dialog tests look controls up
// by number and also rely on the order of the rows, for the first tab stop and for the order of
// the labels, so a change here has to be matched there.
constexpr uint32_t Dialog = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
// Part of the style of every control below; the rows add what is special to them.
constexpr uint32_t Child = WS_CHILD | WS_VISIBLE;

// A list editor: sorted list, a field that does not scroll, push buttons.
const TControlTemplate ListControls[] = {
    {1,   TControlKind::DefPushButton, "OK",          140, 146, 50,  14,  Child | WS_TABSTOP},
    {2,   TControlKind::PushButton,    "Change",      140, 47,  50,  14,  Child | WS_TABSTOP},
    {101, TControlKind::ListBox,       nullptr,       16,  26,  110, 114, Child | WS_BORDER | WS_VSCROLL | LBS_SORT | LBS_NOTIFY},
    {102, TControlKind::Edit,          "",            51,  148, 35,  13,  Child | WS_BORDER | WS_TABSTOP | ES_LEFT},
    {103, TControlKind::PushButton,    "Abandon",     140, 70,  50,  14,  Child | WS_TABSTOP},
    {104, TControlKind::PushButton,    "Accepte",     140, 93,  50,  14,  Child | WS_TABSTOP},
    {155, TControlKind::Static,        "PAGE_ACTIVE", 17,  10,  108, 10,  Child | WS_GROUP | SS_LEFT},
    {105, TControlKind::Edit,          "",            51,  162, 35,  10,  Child | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
    {106, TControlKind::ListBox,       nullptr,       140, 110, 50,  30,  Child | WS_BORDER},
};
// The last number is the length of ListControls and must change with it. List 106 and field 105
// are the counterparts of 101 and 102, unsorted and scrolling, so a test can compare both
// behaviours within one dialog.
const TDialogTemplate ListDialog = {
    10, "Edition des échantillons", 34, 38, 203, 174, "MS Sans Serif", 8, Dialog, ListControls, 9,
};

// Four automatic radio buttons in one group, behind them a group box.
const TControlTemplate RadioControls[] = {
    {1,   TControlKind::DefPushButton,   "OK",               133, 37, 50, 14, Child | WS_TABSTOP},
    {2,   TControlKind::PushButton,      "Cancel",           133, 63, 50, 14, Child | WS_TABSTOP},
    {101, TControlKind::AutoRadioButton, "256 échantillons", 27,  23, 69, 12, Child},
    {102, TControlKind::AutoRadioButton, "64 échantillons",  27,  40, 69, 12, Child},
    {103, TControlKind::AutoRadioButton, "32 échantillons",  27,  59, 69, 12, Child},
    {104, TControlKind::AutoRadioButton, "16 échantillons",  27,  79, 69, 12, Child},
    {105, TControlKind::GroupBox,        "Type de signal",   12,  7,  99, 92, Child},
};
// The group box spans 12 to 111 across and 7 to 99 down, and the radio buttons 27 to 96 and 23 to
// 91. The tests require the buttons to lie wholly inside it, so they must be moved together.
const TDialogTemplate RadioDialog = {
    20, "Type de signal", 6, 15, 207, 111, "MS Sans Serif", 8, Dialog, RadioControls, 7,
};

// Texts, an icon, and the only tab stop last.
const TControlTemplate AboutControls[] = {
    {-1, TControlKind::Static,        "Zandrel V1.0",           45, 19,  118, 9,  Child | WS_GROUP | SS_CENTER},
    {-1, TControlKind::Static,        "Générateur de fonction", 64, 52,  79,  13, Child | WS_GROUP | SS_LEFT},
    {-1, TControlKind::Icon,          nullptr,                  98, 92,  18,  20, Child, 100},
    {1,  TControlKind::DefPushButton, "OK",                     78, 129, 50,  14, Child | WS_TABSTOP},
};
// The two texts share the number -1 and so cannot be told apart by it; the tests find them by
// their order among the labels. The extra 100 in the Icon row is the number of the icon to show.
const TDialogTemplate AboutDialog = {
    30, "A propos de Zandrel", 96, 59, 207, 154, "MS Sans Serif", 8, Dialog, AboutControls, 4,
};

// The same controls in two font sizes.
const TControlTemplate ScaledControls[] = {
    {1,   TControlKind::DefPushButton, "OK", 40, 60, 50, 14, Child | WS_TABSTOP},
    {101, TControlKind::ListBox,       nullptr, 8, 8, 100, 40, Child | WS_BORDER | LBS_SORT},
};
// Shares its controls and its size in units with LargeDialog. Apart from number and title just the
// font size differs, so a difference in pixels between the two comes from the font.
const TDialogTemplate SmallDialog = {
    40, "Petit", 10, 10, 120, 80, "MS Sans Serif", 8, Dialog, ScaledControls, 2,
};
const TDialogTemplate LargeDialog = {
    41, "Grand", 10, 10, 120, 80, "MS Sans Serif", 16, Dialog, ScaledControls, 2,
};

// The length, 5, is repeated by hand in Resources below.
const TDialogTemplate* const Dialogs[] = {&ListDialog, &RadioDialog, &AboutDialog, &SmallDialog, &LargeDialog};

// 32 x 32: a red square with a blue line across, on a transparent ground.
const char* const IconXpm[] = {
    "32 32 3 1",
    ". c None",
    "r c #FF0000",
    "b c #0000FF",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "........rrrrrrrrrrrrrrrr........",
    "........rrrrrrrrrrrrrrrr........",
    "........rrrrrrrrrrrrrrrr........",
    "........rrrrrrrrrrrrrrrr........",
    "........rrrrrrrrrrrrrrrr........",
    "........rrrrrrrrrrrrrrrr........",
    "........rrrrrrrrrrrrrrrr........",
    "........rrrrrrrrrrrrrrrr........",
    "........bbbbbbbbbbbbbbbb........",
    "........rrrrrrrrrrrrrrrr........",
    "........rrrrrrrrrrrrrrrr........",
    "........rrrrrrrrrrrrrrrr........",
    "........rrrrrrrrrrrrrrrr........",
    "........rrrrrrrrrrrrrrrr........",
    "........rrrrrrrrrrrrrrrr........",
    "........rrrrrrrrrrrrrrrr........",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
};
// Number 100 is the one the Icon row of AboutControls names. The square fills columns and rows 8
// to 23 and the blue line is row 16; the tests read pixels at (0, 0), (16, 10) and (16, 16), so
// the picture cannot change freely.
const TIconResource Icons[] = {{100, IconXpm}};

// The first pair, null and 0, means that this set has no menus.
const TResourceSet Resources = {nullptr, 0, Dialogs, 5, Icons, 1};

}  // namespace

// The result refers to constant data of static storage, so it stays valid for the whole run.
const TResourceSet& TestResources()
{
    return Resources;
}

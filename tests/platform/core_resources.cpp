// Resources of the layer's own tests: one menu with popups (one nested), a
// separator and commands directly on the bar, and a 32x32 icon.
#include "platform/resource.h"
#include "test_resources.h"

namespace {

// Supplies one menu and one icon as constant tables, handed out together by TestResources. The
// menu is a flat list in which a Popup entry opens a level and an EndPopup entry closes it, so
// nesting depends on order alone and the two kinds must stay balanced.
const TMenuEntry TestMenu[] = {
    {TMenuKind::Popup, "&Fichier", 0},
    {TMenuKind::Command, "&Nouveau", 102},
    {TMenuKind::Command, "&Ouvrir...", 24332},
    {TMenuKind::Separator, nullptr, 0},
    {TMenuKind::Command, "&Fin", 24338},
    {TMenuKind::EndPopup, nullptr, 0},
    {TMenuKind::Command, "&Edit", 1},
    {TMenuKind::Popup, "&Options", 0},
    {TMenuKind::Command, "&Nb d'échantillons", 105},
    {TMenuKind::Popup, "&Plus", 0},
    {TMenuKind::Command, "&Détail", 201},
    {TMenuKind::EndPopup, nullptr, 0},
    {TMenuKind::EndPopup, nullptr, 0},
    {TMenuKind::Command, "A &Propos", 104},
    {TMenuKind::Command, nullptr, 0},
};

// The menu is listed under number 1 without a length; the Command entry with a null text stands
// after its last real entry.
const TMenuResource Menus[] = {{1, TestMenu}};

// The header states 32 columns, 32 rows, 3 colours and one character per pixel, so each row below
// must stay 32 characters long. Blanks are transparent.
const char* const TestIconXpm[] = {
    "32 32 3 1",
    "  c None",
    ". c #FF00FF",
    "# c #000000",
    "                                ",
    "                                ",
    "   ##########################   ",
    "   #........................#   ",
    "   #........................#   ",
    "   #........................#   ",
    "   #........................#   ",
    "   #........................#   ",
    "   #........................#   ",
    "   #........................#   ",
    "   #........................#   ",
    "   #........................#   ",
    "   #........................#   ",
    "   #........................#   ",
    "   #........................#   ",
    "   #........................#   ",
    "   #........................#   ",
    "   #........................#   ",
    "   #........................#   ",
    "   #........................#   ",
    "   #........................#   ",
    "   #........................#   ",
    "   #........................#   ",
    "   #........................#   ",
    "   #........................#   ",
    "   #........................#   ",
    "   #........................#   ",
    "   #........................#   ",
    "   #........................#   ",
    "   ##########################   ",
    "                                ",
    "                                ",
};

const TIconResource Icons[] = {{100, TestIconXpm}};

// A count follows each table and must change with it; the null and 0 in the middle mean no
// dialogs.
const TResourceSet Resources = {Menus, 1, nullptr, 0, Icons, 1};

}  // namespace

// The dialog tests' resource file defines this same function, so a program can link just one of
// the two.
const TResourceSet& TestResources()
{
    return Resources;
}

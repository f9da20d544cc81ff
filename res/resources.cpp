// The set of the program's resources that OwlMain hands to the layer.
#include <iterator>

#include "resources.h"

namespace {

const TMenuResource Menus[] = {
    {MENU_MAIN, MainMenu},
};

const TDialogTemplate* const Dialogs[] = {
    &TypeSignalDialog,
    &PageDialog,
    &EditDialog,
    &AboutDialog,
};

const TIconResource Icons[] = {
    {ICON_MAIN, MainIconXpm},
};

}  // namespace

const TResourceSet ZandrelResources = {
    Menus,   static_cast<int>(std::size(Menus)),
    Dialogs, static_cast<int>(std::size(Dialogs)),
    Icons,   static_cast<int>(std::size(Icons)),
};

// The resources the program links in, as the layer looks them up.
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

const TResourceSet Resources = {
    Menus,   static_cast<int>(std::size(Menus)),
    Dialogs, static_cast<int>(std::size(Dialogs)),
    Icons,   static_cast<int>(std::size(Icons)),
};

}  // namespace

const TResourceSet& ProgramResources()
{
    return Resources;
}

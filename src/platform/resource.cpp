// Lookups in the resources the program handed over at start-up.
#include "resource.h"

namespace {

const TResourceSet NoResources{};
// Points at a set from the start, so the lookups need no null check: before SetResources runs, the
// zero counts end their loops at once.
const TResourceSet* Current = &NoResources;

}  // namespace

void SetResources(const TResourceSet& resources)
{
    // Only the address is kept, so the caller's set must outlive every later lookup.
    Current = &resources;
}

const TMenuEntry* FindMenu(int id)
{
    const TResourceSet& set = *Current;
    for (int i = 0; i < set.MenuCount; ++i)
        if (set.Menus[i].Id == id)
            return set.Menus[i].Entries;
    return nullptr;
}

const TDialogTemplate* FindDialog(int id)
{
    const TResourceSet& set = *Current;
    // This table holds pointers, so an empty slot is skipped; the first match wins.
    for (int i = 0; i < set.DialogCount; ++i)
        if (set.Dialogs[i] && set.Dialogs[i]->Id == id)
            return set.Dialogs[i];
    return nullptr;
}

const TIconResource* FindIcon(int id)
{
    const TResourceSet& set = *Current;
    for (int i = 0; i < set.IconCount; ++i)
        if (set.Icons[i].Id == id)
            return &set.Icons[i];
    return nullptr;
}

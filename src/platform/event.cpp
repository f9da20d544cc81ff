/*
 * Ends a failed Find chain, and runs the entry a successful one recorded.
 */
#include "event.h"

bool TEventHandler::Find(TEventInfo& ev, TEqualOperator)
{
    ev.Object = this;
    return false;
}

LRESULT TEventHandler::Dispatch(const TEventInfo& ev, WPARAM wParam, LPARAM lParam)
{
    return ev.Entry->Dispatcher(*ev.Object, ev.Entry->Handler, wParam, lParam);
}

bool TEventHandler::DefaultEqual(const TGenericTableEntry& entry, const TEventInfo& ev)
{
    // A message matches by number alone; its Id is ignored.
    if (ev.Msg != 0)
        return entry.Msg == ev.Msg;
    return entry.Msg == 0 && entry.Id == ev.Id;
}

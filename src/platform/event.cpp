#include "event.h"

namespace {

// Window coordinates travel as two signed 16-bit halves of LPARAM.
TPoint PointOf(LPARAM l)
{
    const auto u = static_cast<uintptr_t>(l);
    return TPoint(static_cast<int16_t>(LOWORD(u)), static_cast<int16_t>(HIWORD(u)));
}

}  // namespace

LRESULT TNoArgsDecoder::Call(TEventHandler& t, TMemberOf<> f, WPARAM, LPARAM)
{
    (t.*f)();
    return 0;
}

LRESULT TPointDecoder::Call(TEventHandler& t, TMemberOf<const TPoint&> f, WPARAM, LPARAM l)
{
    (t.*f)(PointOf(l));
    return 0;
}

LRESULT TUPointDecoder::Call(TEventHandler& t, TMemberOf<UINT, const TPoint&> f, WPARAM w, LPARAM l)
{
    (t.*f)(static_cast<UINT>(w), PointOf(l));
    return 0;
}

LRESULT TUPointDecoder::Call(TEventHandler& t, TMemberOf<UINT, const TSize&> f, WPARAM w, LPARAM l)
{
    const TPoint p = PointOf(l);
    (t.*f)(static_cast<UINT>(w), TSize(p.x, p.y));
    return 0;
}

LRESULT TUUWDecoder::Call(TEventHandler& t, TMemberOf<UINT, UINT, HWND> f, WPARAM w, LPARAM l)
{
    (t.*f)(LOWORD(w), HIWORD(w), reinterpret_cast<HWND>(l));
    return 0;
}

bool TEventHandler::Find(TEventInfo& ev, TEqualOperator)
{
    ev.Object = this;
    return false;
}

LRESULT TEventHandler::Dispatch(const TEventInfo& ev, WPARAM wParam, LPARAM lParam)
{
    return ev.Entry->Dispatcher(*ev.Object, ev.Entry->Handler, wParam, lParam);
}

bool TEventHandler::SearchEntries(const TResponseTableEntry* entries, TEventInfo& ev, TEqualOperator equal)
{
    if (!entries)
        return false;
    for (const TResponseTableEntry* e = entries; e->Msg || e->Id || e->Dispatcher; ++e) {
        if (equal ? equal(*e, ev) : DefaultEqual(*e, ev)) {
            ev.Entry = e;
            return true;
        }
    }
    return false;
}

bool TEventHandler::DefaultEqual(const TResponseTableEntry& entry, const TEventInfo& ev)
{
    if (ev.Msg != 0)
        return entry.Msg == ev.Msg;
    return entry.Msg == 0 && entry.Id == ev.Id;
}

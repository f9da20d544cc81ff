#include "event.h"

#include <bit>

namespace {

// Each invoker casts the erased member back to the signature it was made with.
template <class... A> auto Restore(TAnyPMF p)
{
    return std::bit_cast<void (TEventHandler::*)(A...)>(p);
}

// Window coordinates travel as two signed 16-bit halves of LPARAM.
TPoint PointOf(LPARAM l)
{
    const auto u = static_cast<uintptr_t>(l);
    return TPoint(static_cast<int16_t>(LOWORD(u)), static_cast<int16_t>(HIWORD(u)));
}

}  // namespace

void THandler::Call0(TEventHandler& t, TAnyPMF p, const TDecodedArgs&)
{
    (t.*p)();
}

void THandler::CallPoint(TEventHandler& t, TAnyPMF p, const TDecodedArgs& a)
{
    (t.*Restore<const TPoint&>(p))(a.Point);
}

void THandler::CallUPoint(TEventHandler& t, TAnyPMF p, const TDecodedArgs& a)
{
    (t.*Restore<UINT, const TPoint&>(p))(a.U1, a.Point);
}

void THandler::CallUSize(TEventHandler& t, TAnyPMF p, const TDecodedArgs& a)
{
    (t.*Restore<UINT, const TSize&>(p))(a.U1, TSize(a.Point.x, a.Point.y));
}

void THandler::CallUUW(TEventHandler& t, TAnyPMF p, const TDecodedArgs& a)
{
    (t.*Restore<UINT, UINT, HWND>(p))(a.U1, a.U2, a.Wnd);
}

LRESULT v_Dispatch(TEventHandler& target, const THandler& handler, WPARAM, LPARAM)
{
    handler(target, TDecodedArgs{});
    return 0;
}

LRESULT v_POINT_Dispatch(TEventHandler& target, const THandler& handler, WPARAM, LPARAM l)
{
    TDecodedArgs args;
    args.Point = PointOf(l);
    handler(target, args);
    return 0;
}

LRESULT v_U_POINT_Dispatch(TEventHandler& target, const THandler& handler, WPARAM w, LPARAM l)
{
    TDecodedArgs args;
    args.U1 = static_cast<UINT>(w);
    args.Point = PointOf(l);
    handler(target, args);
    return 0;
}

LRESULT v_U_U_W_Dispatch(TEventHandler& target, const THandler& handler, WPARAM w, LPARAM l)
{
    TDecodedArgs args;
    args.U1 = LOWORD(w);
    args.U2 = HIWORD(w);
    args.Wnd = reinterpret_cast<HWND>(l);
    handler(target, args);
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
    for (const TResponseTableEntry* e = entries; e->Msg || e->Id || e->Dispatcher || e->Handler; ++e) {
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

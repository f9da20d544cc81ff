// Response tables: each window class lists the messages and commands it
// handles; a lookup tries the class's own entries, then its base class's.
#pragma once

#include <bit>
#include <cstddef>
#include <type_traits>

#include "types.h"

class TEventHandler;

// Every handler is stored as a member of TEventHandler taking no arguments
// and cast back to its real signature by the invoker made with it.
using TAnyPMF = void (TEventHandler::*)();

// Arguments unpacked from a message by a decoder, once, for the handler.
struct TDecodedArgs {
    UINT U1 = 0;
    UINT U2 = 0;
    TPoint Point;
    HWND Wnd = nullptr;
};

// A handler, remembered with an invoker that knows its signature.
class THandler {
public:
    using TInvoker = void (*)(TEventHandler&, TAnyPMF, const TDecodedArgs&);

    constexpr THandler() = default;
    constexpr THandler(std::nullptr_t) {}

    template <class C> THandler(void (C::*f)()) : Pmf(Erase(f)), Invoker(&Call0) {}
    template <class C> THandler(void (C::*f)(const TPoint&)) : Pmf(Erase(f)), Invoker(&CallPoint) {}
    template <class C> THandler(void (C::*f)(UINT, const TPoint&)) : Pmf(Erase(f)), Invoker(&CallUPoint) {}
    template <class C> THandler(void (C::*f)(UINT, const TSize&)) : Pmf(Erase(f)), Invoker(&CallUSize) {}
    template <class C> THandler(void (C::*f)(UINT, UINT, HWND)) : Pmf(Erase(f)), Invoker(&CallUUW) {}

    explicit operator bool() const { return Invoker != nullptr; }
    void operator()(TEventHandler& target, const TDecodedArgs& args) const { Invoker(target, Pmf, args); }

private:
    template <class C, class... A> static TAnyPMF Erase(void (C::*f)(A...))
    {
        static_assert(std::is_base_of_v<TEventHandler, C>);
        return std::bit_cast<TAnyPMF>(static_cast<void (TEventHandler::*)(A...)>(f));
    }
    static void Call0(TEventHandler& t, TAnyPMF p, const TDecodedArgs&);
    static void CallPoint(TEventHandler& t, TAnyPMF p, const TDecodedArgs& a);
    static void CallUPoint(TEventHandler& t, TAnyPMF p, const TDecodedArgs& a);
    static void CallUSize(TEventHandler& t, TAnyPMF p, const TDecodedArgs& a);
    static void CallUUW(TEventHandler& t, TAnyPMF p, const TDecodedArgs& a);

    TAnyPMF Pmf = nullptr;
    TInvoker Invoker = nullptr;
};

// A decoder unpacks WPARAM/LPARAM into the handler's arguments and calls it.
using TDispatcher = LRESULT (*)(TEventHandler&, const THandler&, WPARAM, LPARAM);

LRESULT v_Dispatch(TEventHandler&, const THandler&, WPARAM, LPARAM);          // no arguments
LRESULT v_POINT_Dispatch(TEventHandler&, const THandler&, WPARAM, LPARAM);    // point (LPARAM)
LRESULT v_U_POINT_Dispatch(TEventHandler&, const THandler&, WPARAM, LPARAM);  // uint (WPARAM), point (LPARAM)
LRESULT v_U_U_W_Dispatch(TEventHandler&, const THandler&, WPARAM, LPARAM);    // LOWORD(w), HIWORD(w), HWND (LPARAM)

// One entry: message number (0 for a command), command id (0 for a message),
// decoder, handler. An all-zero entry ends a table.
struct TResponseTableEntry {
    uint16_t Msg;
    uint16_t Id;
    TDispatcher Dispatcher;
    THandler Handler;
};

// The event being looked up. Commands have Msg 0 and their identifier in Id.
struct TEventInfo {
    UINT Msg = 0;
    UINT Id = 0;
    TEventHandler* Object = nullptr;              // set by Find: the target
    const TResponseTableEntry* Entry = nullptr;  // set by Find when found
};

using TEqualOperator = bool (*)(const TResponseTableEntry&, const TEventInfo&);

class TEventHandler {
public:
    virtual ~TEventHandler() = default;

    // Own entries first, then the base class's; the first match wins.
    virtual bool Find(TEventInfo& ev, TEqualOperator equal = nullptr);

    // Calls the found entry's decoder; Find must have returned true.
    static LRESULT Dispatch(const TEventInfo& ev, WPARAM wParam, LPARAM lParam);

protected:
    static bool SearchEntries(const TResponseTableEntry* entries, TEventInfo& ev, TEqualOperator equal);
    static bool DefaultEqual(const TResponseTableEntry& entry, const TEventInfo& ev);
};

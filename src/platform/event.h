// Response tables: each window class lists the messages and commands it
// handles; its Find tries the class's own entries, then its base class's.
//
// A class declares its table with one line, and the table's definition
// writes the Find, so no class searches its table by hand:
//
//   class TMyWindow : public TWindow {
//       DECLARE_RESPONSE_TABLE(TMyWindow);
//   };
//
//   DEFINE_RESPONSE_TABLE1(TMyWindow, TWindow)
//       {WM_SIZE, 0,       v_U_POINT_Dispatch, &TMyWindow::EvSize},
//       {0,       CMD_NEW, v_Dispatch,         &TMyWindow::CmNew},
//       {0,       0,       nullptr,            nullptr},
//   END_RESPONSE_TABLE;
#pragma once

#include <cstddef>
#include <type_traits>

#include "types.h"

class TEventHandler;
struct TGenericTableEntry;

// The event being looked up. Commands have Msg 0 and their identifier in Id.
struct TEventInfo {
    UINT Msg = 0;
    UINT Id = 0;
    TEventHandler* Object = nullptr;             // set by Find: the target
    const TGenericTableEntry* Entry = nullptr;  // set by Find when found
};

using TEqualOperator = bool (*)(const TGenericTableEntry&, const TEventInfo&);

// What every entry holds, whatever its class: message number (0 for a
// command), command id (0 for a message), decoder, handler. An all-zero
// entry ends a table.
struct TGenericTableEntry {
    // The handler, cast to one member type for storage; its dispatcher casts
    // it back to its own type, the round trip the language guarantees.
    using TAnyPMF = void (TEventHandler::*)();
    using TDispatcher = LRESULT (*)(TEventHandler&, TAnyPMF, WPARAM, LPARAM);

    uint16_t Msg;
    uint16_t Id;
    TDispatcher Dispatcher;
    TAnyPMF Handler;
};

class TEventHandler {
public:
    virtual ~TEventHandler() = default;

    // Records this object as the target; it has no entries of its own.
    virtual bool Find(TEventInfo& ev, TEqualOperator equal = nullptr);

    // Calls the found entry's decoder; Find must have returned true.
    static LRESULT Dispatch(const TEventInfo& ev, WPARAM wParam, LPARAM lParam);

protected:
    // The first entry before the all-zero one that matches, into ev.Entry.
    template <class Entry> static bool SearchEntries(const Entry* entries, TEventInfo& ev, TEqualOperator equal)
    {
        for (const Entry* e = entries; e->Msg || e->Id || e->Dispatcher; ++e) {
            if (equal ? equal(*e, ev) : DefaultEqual(*e, ev)) {
                ev.Entry = e;
                return true;
            }
        }
        return false;
    }
    static bool DefaultEqual(const TGenericTableEntry& entry, const TEventInfo& ev);
};

// Window coordinates travel as two signed 16-bit halves of LPARAM.
inline TPoint PointOf(LPARAM l)
{
    const auto u = static_cast<uintptr_t>(l);
    return TPoint(static_cast<int16_t>(LOWORD(u)), static_cast<int16_t>(HIWORD(u)));
}

// Decoders unpack WPARAM/LPARAM once and call the handler with typed
// arguments. Each has a Call for exactly the handler signatures it can
// feed, so an entry whose decoder does not fit its handler fails to compile.
struct TNoArgsDecoder {  // no arguments
    template <class C> static void Call(C& t, void (C::*f)(), WPARAM, LPARAM) { (t.*f)(); }
};
struct TPointDecoder {  // point (LPARAM)
    template <class C> static void Call(C& t, void (C::*f)(const TPoint&), WPARAM, LPARAM l) { (t.*f)(PointOf(l)); }
};
struct TUPointDecoder {  // uint (WPARAM), point or size (LPARAM)
    template <class C> static void Call(C& t, void (C::*f)(UINT, const TPoint&), WPARAM w, LPARAM l)
    {
        (t.*f)(static_cast<UINT>(w), PointOf(l));
    }
    template <class C> static void Call(C& t, void (C::*f)(UINT, const TSize&), WPARAM w, LPARAM l)
    {
        const TPoint p = PointOf(l);
        (t.*f)(static_cast<UINT>(w), TSize(p.x, p.y));
    }
};
struct TUUWDecoder {  // LOWORD(w), HIWORD(w), HWND (LPARAM)
    template <class C> static void Call(C& t, void (C::*f)(UINT, UINT, HWND), WPARAM w, LPARAM l)
    {
        (t.*f)(LOWORD(w), HIWORD(w), reinterpret_cast<HWND>(l));
    }
};

inline constexpr TNoArgsDecoder v_Dispatch{};
inline constexpr TPointDecoder v_POINT_Dispatch{};
inline constexpr TUPointDecoder v_U_POINT_Dispatch{};
inline constexpr TUUWDecoder v_U_U_W_Dispatch{};

template <class D, class C, class... A>
concept DecoderFits = requires(C& t, void (C::*f)(A...)) { D::Call(t, f, WPARAM{}, LPARAM{}); };

// A class has its search when it declares its own Find, as
// DECLARE_RESPONSE_TABLE does; an inherited one would pass over its table.
template <class T>
concept HasOwnSearch = std::is_same_v<decltype(&T::Find), bool (T::*)(TEventInfo&, TEqualOperator)>;

// GCC warns at any cast between member pointer types; these casts go only
// to the stored type and back to the handler's own.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wcast-function-type"

// An entry of class T's table.
template <class T> struct TResponseTableEntry : TGenericTableEntry {
    template <class D, class C, class... A>
    TResponseTableEntry(uint16_t msg, uint16_t id, D, void (C::*handler)(A...))
        : TGenericTableEntry{msg, id, &Decode<D, C, A...>, reinterpret_cast<TAnyPMF>(handler)}
    {
        static_assert(HasOwnSearch<T>, "a class with a response table declares it with DECLARE_RESPONSE_TABLE");
        static_assert(std::is_base_of_v<C, T>, "a handler is a member of the table's class or of one of its bases");
        static_assert(DecoderFits<D, C, A...>, "this decoder does not unpack the arguments this handler takes");
    }

    TResponseTableEntry(uint16_t msg, uint16_t id, std::nullptr_t, std::nullptr_t)
        : TGenericTableEntry{msg, id, nullptr, nullptr}
    {
        static_assert(HasOwnSearch<T>, "a class with a response table declares it with DECLARE_RESPONSE_TABLE");
    }

private:
    template <class D, class C, class... A>
    static LRESULT Decode(TEventHandler& target, TAnyPMF handler, WPARAM w, LPARAM l)
    {
        // The target is the object whose Find chose the entry, a T.
        if constexpr (DecoderFits<D, C, A...>)
            D::Call(static_cast<C&>(target), reinterpret_cast<void (C::*)(A...)>(handler), w, l);
        return 0;
    }
};

#pragma GCC diagnostic pop

// In the class: its table and the Find that searches it.
#define DECLARE_RESPONSE_TABLE(cls)                   \
    static const TResponseTableEntry<cls> __entries[]; \
    bool Find(TEventInfo& ev, TEqualOperator equal = nullptr) override

// Opens the table of `cls`, whose base class `base` is searched after it;
// END_RESPONSE_TABLE closes it after its all-zero entry.
#define DEFINE_RESPONSE_TABLE1(cls, base)                                    \
    bool cls::Find(TEventInfo& ev, TEqualOperator equal)                     \
    {                                                                        \
        ev.Object = this;                                                    \
        return SearchEntries(__entries, ev, equal) || base::Find(ev, equal); \
    }                                                                        \
    const TResponseTableEntry<cls> cls::__entries[] = {

#define END_RESPONSE_TABLE }

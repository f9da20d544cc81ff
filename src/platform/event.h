// Response tables: each window class lists the messages and commands it
// handles; a lookup tries the class's own entries, then its base class's.
#pragma once

#include <bit>
#include <cstddef>
#include <type_traits>
#include <utility>

#include "types.h"

class TEventHandler;
struct TResponseTableEntry;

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

// Decoders unpack WPARAM/LPARAM once and call the handler with typed
// arguments. Each has a Call for exactly the handler signatures it can
// feed, so an entry whose decoder does not fit its handler fails to compile.
template <class... A> using TMemberOf = void (TEventHandler::*)(A...);

struct TNoArgsDecoder {  // no arguments
    static LRESULT Call(TEventHandler& t, TMemberOf<> f, WPARAM, LPARAM);
};
struct TPointDecoder {  // point (LPARAM)
    static LRESULT Call(TEventHandler& t, TMemberOf<const TPoint&> f, WPARAM, LPARAM l);
};
struct TUPointDecoder {  // uint (WPARAM), point or size (LPARAM)
    static LRESULT Call(TEventHandler& t, TMemberOf<UINT, const TPoint&> f, WPARAM w, LPARAM l);
    static LRESULT Call(TEventHandler& t, TMemberOf<UINT, const TSize&> f, WPARAM w, LPARAM l);
};
struct TUUWDecoder {  // LOWORD(w), HIWORD(w), HWND (LPARAM)
    static LRESULT Call(TEventHandler& t, TMemberOf<UINT, UINT, HWND> f, WPARAM w, LPARAM l);
};

inline constexpr TNoArgsDecoder v_Dispatch{};
inline constexpr TPointDecoder v_POINT_Dispatch{};
inline constexpr TUPointDecoder v_U_POINT_Dispatch{};
inline constexpr TUUWDecoder v_U_U_W_Dispatch{};

template <class D, class... A>
concept DecoderFits = requires(TEventHandler& t, TMemberOf<A...> f) { D::Call(t, f, WPARAM{}, LPARAM{}); };

// One entry: message number (0 for a command), command id (0 for a message),
// decoder, handler. An all-zero entry ends a table.
struct TResponseTableEntry {
    // The handler is stored as a member of TEventHandler taking nothing and
    // cast back to its own signature by the dispatcher made with it.
    using TAnyPMF = TMemberOf<>;
    using TDispatcher = LRESULT (*)(TEventHandler&, TAnyPMF, WPARAM, LPARAM);

    template <class D, class C, class... A>
    TResponseTableEntry(uint16_t msg, uint16_t id, D, void (C::*handler)(A...))
        : Msg(msg), Id(id), Dispatcher(&Decode<D, A...>),
          Handler(std::bit_cast<TAnyPMF>(static_cast<TMemberOf<A...>>(handler)))
    {
        static_assert(std::is_base_of_v<TEventHandler, C>, "a handler is a member of a window class");
        static_assert(DecoderFits<D, A...>, "this decoder does not unpack the arguments this handler takes");
    }

    constexpr TResponseTableEntry(uint16_t msg, uint16_t id, std::nullptr_t, std::nullptr_t)
        : Msg(msg), Id(id)
    {
    }

    uint16_t Msg;
    uint16_t Id;
    TDispatcher Dispatcher = nullptr;
    TAnyPMF Handler = nullptr;

private:
    template <class D, class... A>
    static LRESULT Decode(TEventHandler& target, TAnyPMF handler, WPARAM w, LPARAM l)
    {
        if constexpr (DecoderFits<D, A...>)
            return D::Call(target, std::bit_cast<TMemberOf<A...>>(handler), w, l);
        else
            return 0;
    }
};

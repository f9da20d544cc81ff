// Basic types and constants of the windowing layer, with the numbers the
// program's code expects of the original platform.
#pragma once

#include <cstdint>

using UINT = unsigned int;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using HFILE = int;

// Opaque handle of a window or control: the layer's widget behind it.
struct HWND__;
using HWND = HWND__*;
// A tag type of its own, so the compiler rejects an HCURSOR where an HWND is wanted; HINSTANCE, a
// plain void*, gets no such check.
struct HCURSOR__;
using HCURSOR = HCURSOR__*;
using HINSTANCE = void*;

constexpr HFILE HFILE_ERROR = -1;

// Window messages
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;

// Mouse key-state flags
constexpr UINT MK_LBUTTON = 0x0001;
constexpr UINT MK_RBUTTON = 0x0002;
constexpr UINT MK_SHIFT = 0x0004;
constexpr UINT MK_CONTROL = 0x0008;

// Scroll bars
constexpr int SB_HORZ = 0;
// Shares the value 0 with SB_HORZ, which names a bar; this and the codes below name what the user
// did to it.
constexpr UINT SB_LINELEFT = 0;
constexpr UINT SB_LINERIGHT = 1;
constexpr UINT SB_PAGELEFT = 2;
constexpr UINT SB_PAGERIGHT = 3;
constexpr UINT SB_THUMBPOSITION = 4;
constexpr UINT SB_THUMBTRACK = 5;
constexpr UINT SB_LEFT = 6;
constexpr UINT SB_RIGHT = 7;
constexpr UINT SB_ENDSCROLL = 8;

// Message boxes
constexpr UINT MB_OK = 0x0000;
// The low hex digit picks the buttons and the next one the icon, so one of each is combined with
// |: MB_YESNOCANCEL | MB_ICONQUESTION is 0x0023. They are values, not single bits: 0x0030 contains
// 0x0020, so mask the whole digit before comparing.
constexpr UINT MB_OKCANCEL = 0x0001;
constexpr UINT MB_YESNOCANCEL = 0x0003;
constexpr UINT MB_ICONQUESTION = 0x0020;
constexpr UINT MB_ICONEXCLAMATION = 0x0030;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Cursors (LoadCursor identifiers)
constexpr int IDC_ARROW = 32512;
constexpr int IDC_WAIT = 32514;

// List box messages and results
constexpr UINT LB_ADDSTRING = 0x0180;
constexpr UINT LB_DELETESTRING = 0x0182;
constexpr UINT LB_GETCURSEL = 0x0188;
constexpr UINT LB_GETTEXT = 0x0189;
constexpr UINT LB_SELECTSTRING = 0x018C;
// Compare results with this, not with zero: 0 is the index of the first item.
constexpr LRESULT LB_ERR = -1;

// Edit field messages
constexpr UINT EM_REPLACESEL = 0x00C2;

// Button messages and states
constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr int BF_UNCHECKED = 0;
constexpr int BF_CHECKED = 1;

// Window and control styles used by the resource templates
constexpr uint32_t WS_POPUP = 0x80000000u;
constexpr uint32_t WS_CHILD = 0x40000000u;
constexpr uint32_t WS_VISIBLE = 0x10000000u;
// Two bits, one of them WS_BORDER: a window has a caption only if (style & WS_CAPTION) ==
// WS_CAPTION, as a bare border also gives a nonzero result.
constexpr uint32_t WS_CAPTION = 0x00C00000u;
constexpr uint32_t WS_BORDER = 0x00800000u;
constexpr uint32_t WS_VSCROLL = 0x00200000u;
constexpr uint32_t WS_SYSMENU = 0x00080000u;
constexpr uint32_t WS_GROUP = 0x00020000u;
constexpr uint32_t WS_TABSTOP = 0x00010000u;
// The low 16 bits mean something else for each kind of window: 0x0080 is also ES_AUTOHSCROLL, and
// 0x0001 is both LBS_NOTIFY and SS_CENTER. Know the class before testing them.
constexpr uint32_t DS_MODALFRAME = 0x0080u;
constexpr uint32_t DS_SETFONT = 0x0040u;
constexpr uint32_t LBS_NOTIFY = 0x0001u;
constexpr uint32_t LBS_SORT = 0x0002u;
constexpr uint32_t ES_LEFT = 0x0000u;
constexpr uint32_t ES_AUTOHSCROLL = 0x0080u;
constexpr uint32_t SS_LEFT = 0x0000u;
constexpr uint32_t SS_CENTER = 0x0001u;

// File-dialog flags
constexpr uint32_t OFN_HIDEREADONLY = 0x0004u;
constexpr uint32_t OFN_FILEMUSTEXIST = 0x1000u;

// The result is unsigned: a coordinate of -1 packed by MAKELPARAM comes back as 65535, and needs a
// cast to int16_t to be -1 again.
inline constexpr uint16_t LOWORD(uintptr_t v) { return static_cast<uint16_t>(v & 0xFFFF); }
inline constexpr uint16_t HIWORD(uintptr_t v) { return static_cast<uint16_t>((v >> 16) & 0xFFFF); }
inline constexpr LPARAM MAKELPARAM(int lo, int hi)
{
    // Each half is cut to 16 bits first, or the sign bits of a negative `lo` would overwrite `hi`:
    // (-1, 2) gives 0x0002FFFF. Widening to uint32_t before the shift keeps a `hi` of 0x8000 or
    // more out of int's sign bit.
    return static_cast<LPARAM>((static_cast<uint32_t>(static_cast<uint16_t>(lo))) |
                               (static_cast<uint32_t>(static_cast<uint16_t>(hi)) << 16));
}
inline constexpr WPARAM MAKEWPARAM(int lo, int hi) { return static_cast<WPARAM>(MAKELPARAM(lo, hi)); }

struct TPoint {
    int x = 0;
    int y = 0;
    constexpr TPoint() = default;
    constexpr TPoint(int x_, int y_) : x(x_), y(y_) {}
    friend constexpr bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
    int cx = 0;
    int cy = 0;
    constexpr TSize() = default;
    constexpr TSize(int cx_, int cy_) : cx(cx_), cy(cy_) {}
    friend constexpr bool operator==(const TSize&, const TSize&) = default;
};

// left/top inclusive, right/bottom exclusive, as on the original platform
struct TRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    constexpr TRect() = default;
    constexpr TRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
    // No + 1, as right is exclusive: left 2 and right 5 cover 3 units. Negative if the edges are
    // swapped; nothing here normalizes them.
    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    // Swapped edges count as empty too, so a rectangle that passes has a positive width and
    // height.
    constexpr bool IsEmpty() const { return right <= left || bottom <= top; }
    // Compares edges, not area: two empty rectangles at different places are unequal.
    friend constexpr bool operator==(const TRect&, const TRect&) = default;
};

class TColor {
public:
    constexpr TColor() = default;
    constexpr TColor(uint8_t r, uint8_t g, uint8_t b) : R(r), G(g), B(b) {}
    constexpr uint8_t Red() const { return R; }
    constexpr uint8_t Green() const { return G; }
    constexpr uint8_t Blue() const { return B; }
    friend constexpr bool operator==(const TColor&, const TColor&) = default;

    // Only declared here, since the class is still incomplete at this point and can't hold objects
    // of itself; the definitions follow it.
    static const TColor Black;
    static const TColor White;
    static const TColor Gray;
    static const TColor LtBlue;
    // Equal to White in value, so == can't tell the two apart.
    static const TColor SysWindow;  // the default window background

private:
    uint8_t R = 0, G = 0, B = 0;
};

// Inline lets every source file include these definitions and share one object; the constexpr
// constructor sets them at compile time, so other static initializers can use them.
inline const TColor TColor::Black{0, 0, 0};
inline const TColor TColor::White{255, 255, 255};
inline const TColor TColor::Gray{128, 128, 128};
inline const TColor TColor::LtBlue{0, 0, 255};
inline const TColor TColor::SysWindow{255, 255, 255};

// A resource identifier (menus, dialogs, icons are numbered).
class TResId {
public:
    // Implicit in both directions, so plain numbers and TResId mix freely in calls and
    // comparisons.
    constexpr TResId(int id) : Id(id) {}
    constexpr operator int() const { return Id; }

private:
    int Id;
};

// The program's module. The layer's start-up fills in the global `Module`.
class TModule {
public:
    TModule() = default;
    TModule(const TModule&) = delete;
    TModule& operator=(const TModule&) = delete;
};
extern TModule* Module;

// What xdotool of this age cannot do or tell: a window manager's close
// request, the frame a window manager put round a window, a window's size
// hints, a window of the test's own. Apart, as Xlib's macros clash with
// ordinary names.
#include "x_session.h"

// After our own header: Xlib defines Status, Bool and None as macros.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>

namespace e2e {

namespace {

// unique_ptr skips its deleter for null, so a failed Open() does not reach XCloseDisplay, which
// needs a real connection.
struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// Null makes Xlib read DISPLAY, which XServer points at its own server. The free functions open a
// connection per call and drop it on return; window ids stay valid across connections, as they
// belong to the server.
DisplayPtr Open()
{
    return DisplayPtr(XOpenDisplay(nullptr));
}

// The CARDINAL/WINDOW values of a 32-bit property; empty when unset.
std::vector<unsigned long> Property32(Display* d, Window w, const char* name, Atom type)
{
    std::vector<unsigned long> values;
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length 64 counts 32-bit units, so at most 64 values come back. A property of a type
    // other than `type` still gives Success, but with a count of 0, so it ends up empty like an
    // unset one.
    if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 64, False, type, &actual, &format, &count, &after,
                           &data) == Success &&
        data && format == 32) {
        // Xlib hands over format 32 data as an array of long, 8 bytes each on 64-bit Linux; read
        // as uint32_t, each value would split in two.
        const auto* longs = reinterpret_cast<const unsigned long*>(data);
        values.assign(longs, longs + count);
    }
    if (data)
        XFree(data);
    return values;
}

// Xlib's default handler ends the process on an error such as BadWindow; with this one the failing
// call just returns its failure status. XSetErrorHandler is process-wide, so other connections are
// covered too.
int IgnoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

}  // namespace

bool RequestClose(WindowId w)
{
    DisplayPtr display = Open();
    if (!display)
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = w;
    event.xclient.message_type = XInternAtom(display.get(), "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display.get(), "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // An empty event mask sends the event to the client that created the window. Success means
    // only that it was sent: the program may still ask the user or refuse, so the closing has to
    // be waited for separately.
    const bool sent = XSendEvent(display.get(), w, False, NoEventMask, &event) != 0;
    XFlush(display.get());
    return sent;
}

bool Iconic(WindowId w)
{
    DisplayPtr display = Open();
    if (!display)
        return false;
    const Atom state = XInternAtom(display.get(), "WM_STATE", False);
    // WM_STATE is both the name and the type of the property, and its first value is the state.
    // Unset, it reads as not iconic.
    const std::vector<unsigned long> v = Property32(display.get(), w, "WM_STATE", state);
    return !v.empty() && v[0] == IconicState;
}

bool WindowManagerRunning()
{
    DisplayPtr display = Open();
    if (!display)
        return false;
    return !Property32(display.get(), DefaultRootWindow(display.get()), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty();
}

namespace {

// The window's parent is not the root: a window manager has framed it.
bool Reparented(WindowId w)
{
    DisplayPtr display = Open();
    if (!display)
        return false;
    XSetErrorHandler(IgnoreErrors);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    // A window that is already gone fails here and counts as not framed.
    const bool known = XQueryTree(display.get(), w, &root, &parent, &children, &n) != 0;
    if (children)
        XFree(children);
    return known && parent != root;
}

}  // namespace

bool WindowManagerReady(int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // Both waits share one time budget. WaitUntil checks before it looks at the clock, so even 0
    // left gives one check.
    auto left = [&] {
        return static_cast<int>(
            std::max<long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count()));
    };
    if (!WaitUntil(WindowManagerRunning, left(), 100))
        return false;
    // A window the manager never saw stays unframed: each try is a new one,
    // waited for longer each time, for a loaded machine.
    for (int patience = 500; left() > 0; patience *= 2) {
        // Destroyed at the end of each round, also on success. With 10000 ms and a manager already
        // announced, the rounds last about 500, 1000, 2000 and 4000 ms, and the fifth is cut from
        // 8000 to the 2500 left.
        const TitledWindow probe("window manager probe", 40, 30);
        if (WaitUntil([&] { return Reparented(probe.Id()); }, std::min(left(), patience), 20))
            return true;
    }
    return false;
}

Rect ClientGeometry(WindowId w)
{
    Rect r;
    DisplayPtr display = Open();
    if (!display)
        return r;
    XSetErrorHandler(IgnoreErrors);
    XWindowAttributes attributes{};
    Window child = 0;
    // The attributes' own x and y are relative to the parent, which is the frame once there is
    // one; translating the corner (0, 0) to the root gives the screen position. The size is set
    // only when both calls succeed, so a vanished window has size 0.
    if (XGetWindowAttributes(display.get(), w, &attributes) &&
        XTranslateCoordinates(display.get(), w, DefaultRootWindow(display.get()), 0, 0, &r.X, &r.Y, &child))
        r.Width = attributes.width, r.Height = attributes.height;
    return r;
}

FrameExtents FrameOf(WindowId w)
{
    FrameExtents f;
    DisplayPtr display = Open();
    if (!display)
        return f;
    const std::vector<unsigned long> v = Property32(display.get(), w, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    // The property lists left, right, top, bottom, the order of the fields: {4, 4, 24, 4} is 24
    // pixels on top and 4 on the other sides.
    if (v.size() == 4)
        f = {static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]), static_cast<int>(v[3])};
    return f;
}

SizeHints SizeHintsOf(WindowId w)
{
    SizeHints h;
    DisplayPtr display = Open();
    if (!display)
        return h;
    XSizeHints hints{};
    long supplied = 0;
    // The flags tell which pairs were set: with only a minimum of 300x200, both maximum fields
    // stay -1.
    if (XGetWMNormalHints(display.get(), w, &hints, &supplied)) {
        if (hints.flags & PMinSize)
            h.MinWidth = hints.min_width, h.MinHeight = hints.min_height;
        if (hints.flags & PMaxSize)
            h.MaxWidth = hints.max_width, h.MaxHeight = hints.max_height;
    }
    // Motif hints: flags, functions, decorations, ...; bit 0 of the flags
    // says the functions are given.
    const std::vector<unsigned long> motif = Property32(display.get(), w, "_MOTIF_WM_HINTS", AnyPropertyType);
    if (motif.size() >= 3) {
        // Bit 1 says the same of the decorations. Both words are copied regardless, so each counts
        // only with its Has flag: {2, 0, 0} asks for no decorations and says nothing of functions.
        h.HasFunctions = (motif[0] & 1) != 0;
        h.Functions = motif[1];
        h.HasDecorations = (motif[0] & 2) != 0;
        h.Decorations = motif[2];
    }
    return h;
}

unsigned long FocusedWindow()
{
    DisplayPtr display = Open();
    if (!display)
        return 0;
    Window focus = 0;
    int revert = 0;
    // The answer can also be None (0) or PointerRoot (1), which are not windows.
    XGetInputFocus(display.get(), &focus, &revert);
    return focus;
}

std::string DescribeWindows()
{
    DisplayPtr display = Open();
    if (!display)
        return "no display\n";
    Display* d = display.get();
    XSetErrorHandler(IgnoreErrors);
    const Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    std::string text;
    // The top-level windows and, inside a window manager's frames, the
    // clients; those with a name only.
    auto describe = [&](auto&& self, Window w, int depth) -> void {
        std::optional<std::string> name;
        unsigned char* data = nullptr;
        Atom actual = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        // This name is preferred, up to 1024 bytes (256 units of 4); WM_NAME is asked only when it
        // is not set.
        if (XGetWindowProperty(d, w, netName, 0, 256, False, utf8, &actual, &format, &count, &after, &data) ==
                Success &&
            data)
            name = std::string(reinterpret_cast<const char*>(data), count);
        if (data)
            XFree(data);
        char* plain = nullptr;
        if (!name && XFetchName(d, w, &plain) && plain)
            name = plain;
        if (plain)
            XFree(plain);
        XWindowAttributes attributes{};
        const bool known = XGetWindowAttributes(d, w, &attributes) != 0;
        if (name) {
            const char* state = !known                                  ? "gone"
                                : attributes.map_state == IsViewable    ? "viewable"
                                : attributes.map_state == IsUnviewable  ? "mapped in an unmapped parent"
                                                                        : "unmapped";
            // The position is relative to the parent, so for a client in a frame +4+24 is its
            // offset inside that frame.
            text += std::string(static_cast<size_t>(depth) * 2, ' ') + std::to_string(w) + " \"" + *name + "\" " +
                    state + " " + std::to_string(attributes.width) + "x" + std::to_string(attributes.height) + "+" +
                    std::to_string(attributes.x) + "+" + std::to_string(attributes.y) + "\n";
        }
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int n = 0;
        // Depth 0 is the root, 1 its children, 2 the clients in frames; going deeper would list
        // the inner windows of framed programs.
        if (depth < 2 && XQueryTree(d, w, &root, &parent, &children, &n)) {
            for (unsigned int i = 0; i < n; ++i)
                self(self, children[i], depth + 1);
            if (children)
                XFree(children);
        }
    };
    describe(describe, DefaultRootWindow(d), 0);
    return text.empty() ? "no named window\n" : text;
}

// The connection has to live as long as the window, as the server by default destroys a client's
// windows when it disconnects.
struct TitledWindow::Impl {
    DisplayPtr Connection;
    Window Id = 0;
};

TitledWindow::TitledWindow(const std::string& title, int width, int height) : P(std::make_unique<Impl>())
{
    P->Connection = Open();
    Display* d = P->Connection.get();
    if (!d)
        return;
    const int screen = DefaultScreen(d);
    P->Id = XCreateSimpleWindow(d, RootWindow(d, screen), 20, 20, static_cast<unsigned>(width),
                                static_cast<unsigned>(height), 0, BlackPixel(d, screen), WhitePixel(d, screen));
    const auto* text = reinterpret_cast<const unsigned char*>(title.c_str());
    const int length = static_cast<int>(title.size());
    // Both names are set before mapping, so a window manager finds the title when it first handles
    // the window.
    XChangeProperty(d, P->Id, XInternAtom(d, "_NET_WM_NAME", False), XInternAtom(d, "UTF8_STRING", False), 8,
                    PropModeReplace, text, length);
    XChangeProperty(d, P->Id, XA_WM_NAME, XInternAtom(d, "UTF8_STRING", False), 8, PropModeReplace, text, length);
    XMapWindow(d, P->Id);
    // Without the flush the requests could stay in Xlib's buffer, and other connections, such as
    // the one in Reparented, would not see the window.
    XFlush(d);
}

TitledWindow::~TitledWindow()
{
    if (P->Connection && P->Id) {
        XDestroyWindow(P->Connection.get(), P->Id);
        XFlush(P->Connection.get());
    }
}

WindowId TitledWindow::Id() const
{
    return P->Id;
}

}  // namespace e2e

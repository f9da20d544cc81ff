// The close request of a window manager's close button, which xdotool of
// this age cannot send (its windowclose destroys the window). Apart, as
// Xlib's macros clash with ordinary names.
#include "x_session.h"

// After our own header: Xlib defines Status, Bool and None as macros.
#include <X11/Xlib.h>

namespace e2e {

bool RequestClose(WindowId w)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = w;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(display, w, False, NoEventMask, &event) != 0;
    XFlush(display);
    XCloseDisplay(display);
    return sent;
}

}  // namespace e2e

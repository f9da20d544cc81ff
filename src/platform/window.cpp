/*
 * Gives a window its life cycle: creation of its widgets, message routing, invalidation and
 * closing. Create makes the widgets once, then runs SetupWindow once; before that, the caption is
 * only stored and the client rectangle comes back as a default one. SendMessage offers a message
 * to the response tables first and falls back to DefaultProcessing, where WM_CLOSE leads to
 * CloseWindow. A client window passes its closing on to its holder. For a top-level window,
 * CloseWindow and the widget's close event meet in TCloseHandshake through two shared flags.
 */
#include "window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QWidget>

#include "api.h"
#include "dlgcontrols_p.h"
#include "surface_p.h"
#include "window_p.h"

TWindow::TWindow(TWindow* parent, const char* title, TModule*)
    : Parent(parent)
{
    if (title)
        SetCaption(title);
}

TWindow::~TWindow()
{
    // The surface goes while the other members still exist; left to the implicit order, the
    // private members declared after it would go first.
    SurfacePtr.reset();
}

void TWindow::SetCaption(const char* title)
{
    wsprintf_n(CaptionText, sizeof CaptionText, "%s", title ? title : "");
    if (Outer && Outer->isWindow())
        Outer->setWindowTitle(QString::fromUtf8(CaptionText));
}

LRESULT TWindow::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // WM_COMMAND is looked up as a command: message field 0, its identifier.
    TEventInfo ev;
    if (msg == WM_COMMAND) {
        ev.Msg = 0;
        ev.Id = LOWORD(wParam);
    } else {
        ev.Msg = msg;
    }
    if (Route(ev))
        return Dispatch(ev, wParam, lParam);
    return DefaultProcessing(msg, wParam, lParam);
}

// No message of its own: what no derived table handles gets DefaultProcessing.
DEFINE_RESPONSE_TABLE1(TWindow, TEventHandler)
    {0, 0, nullptr, nullptr},
END_RESPONSE_TABLE;

LRESULT TWindow::DefaultProcessing(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_CLOSE) {
        // Sent as a message, so the holder's own tables can catch it before its default closes
        // anything.
        if (Holder)
            return Holder->SendMessage(WM_CLOSE, wParam, lParam);
        CloseWindow(0);
    }
    return 0;
}

void TWindow::InvalidateRect(const TRect& rect, bool erase)
{
    if (SurfacePtr)
        SurfacePtr->Invalidate(ToQRect(rect), erase);
    else if (Inner)
        Inner->update(ToQRect(rect));
}

void TWindow::Invalidate(bool erase)
{
    InvalidateRect(GetClientRect(), erase);
}

TRect TWindow::GetClientRect() const
{
    if (SurfacePtr) {
        const QSize size = SurfacePtr->ClientSize();
        return TRect(0, 0, size.width(), size.height());
    }
    if (Inner)
        return TRect(0, 0, Inner->width(), Inner->height());
    return TRect();
}

void TWindow::SetupWindow() {}

void TWindow::Paint(TDC&, bool, TRect&) {}

bool TWindow::CanClose()
{
    return true;
}

void TWindow::CloseWindow(int retVal)
{
    // The holder decides alone: the client's CanClose is not asked here.
    if (Holder) {
        Holder->CloseWindow(retVal);
        return;
    }
    if (CanClose() && Outer)
        CloseOuterWidget(*this);
}

void TWindow::BecomeClientOf(TWindow& holder)
{
    Holder = &holder;
    Parent = &holder;
}

void TWindow::Create()
{
    if (!Outer)
        TSurface::Make(*this);
    if (!SetUp) {
        // Set before the call, so a Create made from within SetupWindow does not run it a second
        // time.
        SetUp = true;
        SetupWindow();
    }
}

QWidget* WidgetOf(const TWindow& window)
{
    return window.Inner;
}

QWidget* OuterWidgetOf(const TWindow& window)
{
    return window.Outer;
}

void TWindow::SetOuterWidget(QWidget* outer, QWidget* inner)
{
    Outer = outer;
    Inner = inner;
    // A caption set before the widget existed reaches it here; an empty one leaves the widget's
    // title alone.
    if (Outer && Outer->isWindow() && CaptionText[0])
        Outer->setWindowTitle(QString::fromUtf8(CaptionText));
}

// Joins the two ways a window closes. From the title bar, Handle sends WM_CLOSE, and a Close
// reached during it only sets CloseAccepted, which Handle passes to the event. From the program,
// Close sets the flag first, so the event raised by close() is accepted without asking again.
struct TCloseHandshake {
    static void Handle(TWindow& window, QWidget* outer, QCloseEvent* event)
    {
        if (window.CloseAccepted) {
            event->accept();
            return;
        }
        // The window may be gone with its widget once WM_CLOSE has run.
        QPointer<QWidget> guard(outer);
        window.InClose = true;
        window.SendMessage(WM_CLOSE);
        if (!guard) {
            event->accept();
            return;
        }
        window.InClose = false;
        event->setAccepted(window.CloseAccepted);
        // Cleared so that the next close event asks again.
        window.CloseAccepted = false;
    }

    static void Close(TWindow& window)
    {
        window.CloseAccepted = true;
        // Inside a title-bar close the running event carries the answer.
        if (window.InClose)
            return;
        // Closing may delete the widget and the window with it, so the flag is touched only if the
        // widget is still there.
        QPointer<QWidget> guard(window.Outer);
        window.Outer->close();
        if (guard)
            window.CloseAccepted = false;
    }
};

void HandleCloseEvent(TWindow& window, QWidget* outer, QCloseEvent* event)
{
    TCloseHandshake::Handle(window, outer, event);
}

void CloseOuterWidget(TWindow& window)
{
    TCloseHandshake::Close(window);
}

bool EnableWindow(HWND wnd, bool enable)
{
    auto* widget = reinterpret_cast<QWidget*>(wnd);
    if (!widget)
        return false;
    const bool wasDisabled = !widget->isEnabled();
    QWidget* window = widget->window();
    // Disabling a widget makes Qt move the focus off it; the property is set on the top-level
    // widget just while that happens.
    const bool keepFocus = !enable && window->focusWidget() == widget;
    if (keepFocus)
        window->setProperty(dlgctl::KeepFocusProperty, true);
    widget->setEnabled(enable);
    if (keepFocus)
        window->setProperty(dlgctl::KeepFocusProperty, QVariant());
    return wasDisabled;
}

HWND SetFocus(HWND wnd)
{
    QWidget* previous = QApplication::focusWidget();
    // A null handle leaves the focus where it is and still returns its holder.
    if (auto* widget = reinterpret_cast<QWidget*>(wnd))
        widget->setFocus(Qt::OtherFocusReason);
    return reinterpret_cast<HWND>(previous);
}

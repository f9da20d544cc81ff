// TWindow: a window with a response table, a backing-image surface that a
// persistent client DC draws into, its own horizontal scroll bar, and the
// original platform's invalidate/erase/Paint cycle.
#pragma once

#include <memory>

#include "event.h"
#include "types.h"

class QWidget;
class TDC;
struct TSurface;  // the client area: widget, backing image, pending update

class TWindow : public TEventHandler {
public:
    TWindow(TWindow* parent, const char* title = nullptr, TModule* module = nullptr);
    ~TWindow() override;
    TWindow(const TWindow&) = delete;
    TWindow& operator=(const TWindow&) = delete;

    TWindow* Parent;  // not owned

    void SetCaption(const char* title);  // UTF-8

    // Synchronous: routes through Find, or default handling.
    LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

    // Accumulates into the pending update; the next paint erases what was
    // invalidated with erase, then calls Paint once with the bounding box.
    void InvalidateRect(const TRect& rect, bool erase = true);
    void Invalidate(bool erase = true);
    TRect GetClientRect() const;

    // The window's own horizontal scroll bar; it moves only when told to.
    void ShowScrollBar(int bar, bool show = true);
    void SetScrollRange(int bar, int minPos, int maxPos, bool redraw = true);
    int SetScrollPos(int bar, int pos, bool redraw = true);  // returns the previous position
    int GetScrollPos(int bar) const;                         // as last set, even out of range

    int MessageBox(const char* text, const char* caption = nullptr, UINT type = MB_OK);

    // Dialog controls (meaningful on windows built from a dialog template).
    HWND GetDlgItem(int id) const;
    LRESULT SendDlgItemMessage(int id, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

    virtual void SetupWindow();
    virtual void Paint(TDC& dc, bool erase, TRect& rect);
    virtual bool CanClose();
    virtual void CloseWindow(int retVal = 0);

    // Creates the Qt widgets (if not yet) and runs SetupWindow.
    virtual void Create();

    // This window fills `holder`'s client area: `holder` becomes its Parent
    // and receives its close requests, as a frame does for its client.
    void BecomeClientOf(TWindow& holder);

    TSurface* Surface() const { return SurfacePtr.get(); }

    DECLARE_RESPONSE_TABLE(TWindow);

protected:
    // Where SendMessage looks a message up: this window's tables; a frame
    // offers commands to its client's first.
    virtual bool Route(TEventInfo& ev) { return Find(ev); }

    // What no table handles. WM_CLOSE: a client hands it to its holder; a
    // top-level window closes when CanClose agrees.
    virtual LRESULT DefaultProcessing(UINT msg, WPARAM wParam, LPARAM lParam);

    // Top-level frames and dialogs provide their own widgets.
    void SetOuterWidget(QWidget* outer, QWidget* inner);
    bool IsSetUp() const { return SetUp; }  // SetupWindow has run

    friend struct TSurface;
    friend struct TCloseHandshake;  // window.cpp
    friend QWidget* WidgetOf(const TWindow& window);       // window_p.h
    friend QWidget* OuterWidgetOf(const TWindow& window);  // window_p.h

private:
    std::unique_ptr<TSurface> SurfacePtr;
    QWidget* Outer = nullptr;
    QWidget* Inner = nullptr;
    bool SetUp = false;
    char CaptionText[512] = {};
    TWindow* Holder = nullptr;  // set when this is a client (BecomeClientOf)
    // The close handshake of a top-level window (HandleCloseEvent).
    bool InClose = false;        // a title-bar close is being handled
    bool CloseAccepted = false;  // the window decided to close meanwhile
};

// Win API forms used by the program's dialogs.
bool EnableWindow(HWND wnd, bool enable);
HWND SetFocus(HWND wnd);

// The client area: invalidation and the one Paint it leads to, erasing,
// drawing through the client DC, resizing and the mouse.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <functional>
#include <vector>

#include "platform/dc.h"
#include "platform/testing.h"
#include "platform/window.h"

namespace {

const QColor White(255, 255, 255);
const QColor Black(0, 0, 0);

struct TMsg {
    UINT Msg;
    UINT Keys;
    TPoint Point;
    friend bool operator==(const TMsg&, const TMsg&) = default;
};

class TPaintWin : public TWindow {
public:
    TPaintWin() : TWindow(nullptr) {}

    struct TCall {
        TRect Rect;
        bool Erase;
    };
    std::vector<TCall> Calls;
    std::function<void(TRect&)> OnPaint;
    std::vector<TMsg> Msgs;

    // Records the call before running OnPaint, so a hook that reads Calls.size() already counts
    // the paint it runs in. Calls keeps the rectangle as it came in, even if the hook changes it
    // through the reference. Nothing is drawn here, so any pixels a test finds come from erasing,
    // the client DC or its hook.
    void Paint(TDC&, bool erase, TRect& rect) override
    {
        Calls.push_back({rect, erase});
        if (OnPaint)
            OnPaint(rect);
    }

    // Stores the size type in Keys and the new width and height in Point, so sizes and mouse
    // messages share one log and can be compared in order.
    void EvSize(UINT type, const TSize& s) { Msgs.push_back({WM_SIZE, type, TPoint(s.cx, s.cy)}); }
    void EvMouseMove(UINT keys, const TPoint& p) { Msgs.push_back({WM_MOUSEMOVE, keys, p}); }
    void EvLButtonDown(UINT keys, const TPoint& p) { Msgs.push_back({WM_LBUTTONDOWN, keys, p}); }
    void EvLButtonUp(UINT keys, const TPoint& p) { Msgs.push_back({WM_LBUTTONUP, keys, p}); }
    void EvRButtonDown(UINT keys, const TPoint& p) { Msgs.push_back({WM_RBUTTONDOWN, keys, p}); }
    void EvRButtonUp(UINT keys, const TPoint& p) { Msgs.push_back({WM_RBUTTONUP, keys, p}); }

    DECLARE_RESPONSE_TABLE(TPaintWin);
};

DEFINE_RESPONSE_TABLE1(TPaintWin, TWindow)
    {WM_SIZE, 0, v_U_POINT_Dispatch, &TPaintWin::EvSize},
    {WM_MOUSEMOVE, 0, v_U_POINT_Dispatch, &TPaintWin::EvMouseMove},
    {WM_LBUTTONDOWN, 0, v_U_POINT_Dispatch, &TPaintWin::EvLButtonDown},
    {WM_LBUTTONUP, 0, v_U_POINT_Dispatch, &TPaintWin::EvLButtonUp},
    {WM_RBUTTONDOWN, 0, v_U_POINT_Dispatch, &TPaintWin::EvRButtonDown},
    {WM_RBUTTONUP, 0, v_U_POINT_Dispatch, &TPaintWin::EvRButtonUp},
    {0, 0, nullptr, nullptr},
END_RESPONSE_TABLE;

class Surface : public ::testing::Test {
protected:
    // Leaves the window shown at 200 by 120 with empty logs. The wait for exposure and the event
    // run after it let the first paint finish; its calls move to FirstCalls, so each test counts
    // paints and messages from zero.
    void SetUp() override
    {
        W.Create();
        OuterWidgetOf(W)->resize(200, 120);
        OuterWidgetOf(W)->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(OuterWidgetOf(W)));
        ProcessEvents();
        FirstCalls = W.Calls;
        W.Calls.clear();
        W.Msgs.clear();
    }

    // What the screen shows of the client area (the flushed backing store).
    QImage Screen()
    {
        // grabWindow takes coordinates in the top-level window, so the client's origin has to be
        // mapped there first; otherwise any offset of the client inside its window would shift the
        // pixels.
        QWidget* client = WidgetOf(W);
        const QPoint at = client->mapTo(client->window(), QPoint(0, 0));
        return client->screen()
            ->grabWindow(client->window()->winId(), at.x(), at.y(), client->width(), client->height())
            .toImage();
    }

    // Gives the erase tests a background that differs from the white an erase leaves. It draws
    // through a client DC without invalidating, so it adds no entry to Calls.
    void FillBlack()
    {
        TClientDC dc(W);
        dc.FillRect(W.GetClientRect(), TBrush(TColor::Black));
        ProcessEvents();
    }

    TPaintWin W;
    std::vector<TPaintWin::TCall> FirstCalls;
};

TEST_F(Surface, TheFirstShowPaintsTheWholeClientArea)
{
    // The resize before show() must not lead to a paint of its own: creation, sizing and showing
    // together give a single call.
    ASSERT_EQ(FirstCalls.size(), 1u);
    EXPECT_EQ(FirstCalls[0].Rect, TRect(0, 0, 200, 120));
    EXPECT_EQ(W.GetClientRect(), TRect(0, 0, 200, 120));
    EXPECT_EQ(WindowImage(W).size(), QSize(200, 120));
}

TEST_F(Surface, TwoInvalidationsMergeIntoOnePaintOfTheirBoundingRectangle)
{
    W.InvalidateRect(TRect(10, 10, 20, 20));
    // The two requests disagree on erasing, and one that asks for it is enough for the merged
    // paint. The rectangle takes the smallest left and top (10, 10) and the largest right and
    // bottom (60, 70).
    W.InvalidateRect(TRect(50, 40, 60, 70), false);
    ProcessEvents();
    ASSERT_EQ(W.Calls.size(), 1u);
    EXPECT_EQ(W.Calls[0].Rect, TRect(10, 10, 60, 70));
    EXPECT_TRUE(W.Calls[0].Erase);
}

TEST_F(Surface, EraseFillsOnlyWhatWasInvalidatedWithErase)
{
    FillBlack();
    W.InvalidateRect(TRect(10, 10, 20, 20), true);
    W.InvalidateRect(TRect(50, 40, 60, 70), false);
    ProcessEvents();
    ASSERT_EQ(W.Calls.size(), 1u);
    const QImage img = WindowImage(W);
    // Right and bottom edges are exclusive: (19, 19) is the last erased pixel of the 10 to 20
    // square, while (20, 19) and (9, 10) lie just outside it and stay black.
    EXPECT_EQ(img.pixelColor(10, 10), White);
    EXPECT_EQ(img.pixelColor(19, 19), White);
    EXPECT_EQ(img.pixelColor(20, 19), Black);
    EXPECT_EQ(img.pixelColor(9, 10), Black);
    EXPECT_EQ(img.pixelColor(30, 30), Black);  // inside the bounding box only
    EXPECT_EQ(img.pixelColor(55, 55), Black);  // invalidated without erase
    EXPECT_EQ(Screen().pixelColor(15, 15), White);
}

TEST_F(Surface, WithoutEraseThePaintSaysSo)
{
    W.InvalidateRect(TRect(0, 0, 5, 5), false);
    ProcessEvents();
    ASSERT_EQ(W.Calls.size(), 1u);
    EXPECT_FALSE(W.Calls[0].Erase);
}

TEST_F(Surface, APaintHappensOnlyWhenSomethingWasInvalidated)
{
    ProcessEvents(50);
    {
        TClientDC dc(W);
        dc.Rectangle(5, 5, 50, 50);
    }
    // repaint() runs a Qt paint event at once and update() queues one. Neither may reach Paint,
    // which answers only to invalidation, so Qt's own redraws have to be served from the image
    // already drawn.
    WidgetOf(W)->repaint();
    WidgetOf(W)->update();
    // Left and right are both 30, so the width is 0 and there is nothing to paint.
    W.InvalidateRect(TRect(30, 30, 30, 40));      // empty
    W.InvalidateRect(TRect(300, 300, 310, 310));  // outside the client area
    ProcessEvents(50);
    EXPECT_TRUE(W.Calls.empty());

    W.Invalidate();
    ProcessEvents();
    ASSERT_EQ(W.Calls.size(), 1u);
    EXPECT_EQ(W.Calls[0].Rect, TRect(0, 0, 200, 120));
    // A rectangle reaching past the client area is cut to it.
    W.InvalidateRect(TRect(190, -5, 260, 10));
    ProcessEvents();
    ASSERT_EQ(W.Calls.size(), 2u);
    // 190 to 260 is cut to 190 to 200 by the client width, and -5 to 10 becomes 0 to 10.
    EXPECT_EQ(W.Calls[1].Rect, TRect(190, 0, 200, 10));
}

TEST_F(Surface, DrawingThroughTheClientDCIsShownWhereverItFalls)
{
    TClientDC dc(W);
    // The square drawn here lies well outside the invalidated 10 by 10 corner. It must still show,
    // so a client DC used during a paint is not clipped to the paint's rectangle.
    W.OnPaint = [&](TRect&) { dc.FillRect(TRect(150, 100, 160, 110), TBrush(TColor::Black)); };
    W.InvalidateRect(TRect(0, 0, 10, 10));
    ProcessEvents();
    ASSERT_EQ(W.Calls.size(), 1u);
    EXPECT_EQ(Screen().pixelColor(155, 105), Black);

    // Outside any paint: shown too, and no Paint for it.
    dc.FillRect(TRect(20, 20, 30, 30), TBrush(TColor(255, 0, 0)));
    ProcessEvents();
    EXPECT_EQ(W.Calls.size(), 1u);
    EXPECT_EQ(Screen().pixelColor(25, 25), QColor(255, 0, 0));
}

TEST_F(Surface, WhatPaintInvalidatesGoesToTheNextPaint)
{
    W.OnPaint = [&](TRect&) {
        // True in the first paint only, as Paint records the call before the hook runs. Without
        // this condition each paint would ask for another.
        if (W.Calls.size() == 1)
            W.InvalidateRect(TRect(0, 0, 5, 5));
    };
    W.InvalidateRect(TRect(100, 100, 110, 110));
    ProcessEvents();
    ASSERT_EQ(W.Calls.size(), 2u);
    EXPECT_EQ(W.Calls[0].Rect, TRect(100, 100, 110, 110));
    EXPECT_EQ(W.Calls[1].Rect, TRect(0, 0, 5, 5));
}

TEST_F(Surface, UpdateWindowPaintsAtOnce)
{
    // With nothing invalidated, UpdateWindow must not paint.
    UpdateWindow(W);
    EXPECT_TRUE(W.Calls.empty());
    W.InvalidateRect(TRect(10, 10, 20, 20));
    UpdateWindow(W);
    ASSERT_EQ(W.Calls.size(), 1u);
    // The paint made by UpdateWindow uses up the pending request, so running the events afterwards
    // must not bring a second one.
    ProcessEvents();
    EXPECT_EQ(W.Calls.size(), 1u);
}

TEST_F(Surface, AResizeKeepsTheImageAndSendsTheNewClientSize)
{
    FillBlack();
    OuterWidgetOf(W)->resize(260, 150);
    ProcessEvents();
    ASSERT_FALSE(W.Msgs.empty());
    // Only the last message is checked, so any sizes reported on the way to the final one do not
    // matter.
    EXPECT_EQ(W.Msgs.back(), (TMsg{WM_SIZE, 0, TPoint(260, 150)}));
    EXPECT_EQ(W.GetClientRect(), TRect(0, 0, 260, 150));
    const QImage img = WindowImage(W);
    ASSERT_EQ(img.size(), QSize(260, 150));
    // (199, 119) is the last pixel of the old 200 by 120 image; (200, 10) lies in the new strip on
    // the right and (10, 120) in the one below, both erased to white.
    EXPECT_EQ(img.pixelColor(199, 119), Black);
    EXPECT_EQ(img.pixelColor(200, 10), White);
    EXPECT_EQ(img.pixelColor(10, 120), White);
    // The exposed strips ask for a paint.
    ASSERT_EQ(W.Calls.size(), 1u);
    // The right strip starts at x = 200 and the bottom one at y = 120; their bounding rectangle is
    // the whole client area.
    EXPECT_EQ(W.Calls[0].Rect, TRect(0, 0, 260, 150));
}

// Delivers one mouse event synchronously, so the messages are logged on return. `held` is the
// button state after the event, as Qt reports it: a press includes its own button, a release no
// longer does.
void SendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
               Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, held, mods);
    QCoreApplication::sendEvent(w, &e);
}

TEST_F(Surface, MouseMessagesCarryTheKeyStateAndClientPosition)
{
    QWidget* c = WidgetOf(W);
    SendMouse(c, QEvent::MouseMove, QPoint(30, 40), Qt::NoButton, Qt::NoButton);
    SendMouse(c, QEvent::MouseButtonPress, QPoint(5, 6), Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    SendMouse(c, QEvent::MouseMove, QPoint(6, 6), Qt::NoButton, Qt::LeftButton);
    // The left button is the one released and no longer held, so the expected keys are MK_SHIFT
    // alone.
    SendMouse(c, QEvent::MouseButtonRelease, QPoint(6, 6), Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier);
    SendMouse(c, QEvent::MouseButtonPress, QPoint(7, 8), Qt::RightButton, Qt::RightButton, Qt::ControlModifier);
    SendMouse(c, QEvent::MouseButtonRelease, QPoint(7, 8), Qt::RightButton, Qt::NoButton, Qt::ControlModifier);
    // A second press in a row comes as a double click from Qt.
    SendMouse(c, QEvent::MouseButtonDblClick, QPoint(9, 9), Qt::LeftButton, Qt::LeftButton);
    const std::vector<TMsg> expected = {
        {WM_MOUSEMOVE, 0, TPoint(30, 40)},
        {WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, TPoint(5, 6)},
        {WM_MOUSEMOVE, MK_LBUTTON, TPoint(6, 6)},
        {WM_LBUTTONUP, MK_SHIFT, TPoint(6, 6)},
        {WM_RBUTTONDOWN, MK_RBUTTON | MK_CONTROL, TPoint(7, 8)},
        {WM_RBUTTONUP, MK_CONTROL, TPoint(7, 8)},
        {WM_LBUTTONDOWN, MK_LBUTTON, TPoint(9, 9)},
    };
    EXPECT_EQ(W.Msgs, expected);
}

// Mouse tracking: moves come with no button held, through the real window.
TEST_F(Surface, MovesWithoutAButtonAreReported)
{
    QTest::mouseMove(WidgetOf(W), QPoint(31, 41));
    QTest::mouseMove(WidgetOf(W), QPoint(32, 42));
    ProcessEvents();
    ASSERT_FALSE(W.Msgs.empty());
    EXPECT_EQ(W.Msgs.back(), (TMsg{WM_MOUSEMOVE, 0, TPoint(32, 42)}));
}

TEST_F(Surface, WhatHappensOutsideTheClientAreaIsNotTheWindows)
{
    // Qt keeps sending to the widget that got the press; the platform would not.
    QWidget* c = WidgetOf(W);
    SendMouse(c, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton, Qt::LeftButton);
    SendMouse(c, QEvent::MouseMove, QPoint(250, 10), Qt::NoButton, Qt::LeftButton);
    SendMouse(c, QEvent::MouseMove, QPoint(-3, 10), Qt::NoButton, Qt::LeftButton);
    SendMouse(c, QEvent::MouseButtonRelease, QPoint(250, 10), Qt::LeftButton, Qt::NoButton);
    // With a client area 200 wide, x = 250 and x = -3 fall outside and (199, 119) is the last
    // pixel inside. The release outside is dropped too, yet this move reports no button: the keys
    // come from the event's own state, not from a remembered press.
    SendMouse(c, QEvent::MouseMove, QPoint(199, 119), Qt::NoButton, Qt::NoButton);
    const std::vector<TMsg> expected = {
        {WM_LBUTTONDOWN, MK_LBUTTON, TPoint(10, 10)},
        {WM_MOUSEMOVE, 0, TPoint(199, 119)},
    };
    EXPECT_EQ(W.Msgs, expected);
}

TEST(SurfaceFree, InvalidateRectByHandleReachesTheWindow)
{
    TPaintWin w;
    w.Create();
    OuterWidgetOf(w)->resize(100, 50);
    // Uses up whatever creation and resizing left pending, so that after the clear only the calls
    // by handle count. UpdateWindow paints even though this window is never shown.
    UpdateWindow(w);
    w.Calls.clear();
    const TRect r(1, 2, 3, 4);
    InvalidateRect(HandleOf(w), &r, true);
    // A null rectangle stands for the whole client area, which swallows the small one above in the
    // merged paint.
    InvalidateRect(HandleOf(w), nullptr, true);
    UpdateWindow(w);
    ASSERT_EQ(w.Calls.size(), 1u);
    EXPECT_EQ(w.Calls[0].Rect, TRect(0, 0, 100, 50));
}

// While hidden no paint runs; showing brings the pending one.
TEST(SurfaceFree, AHiddenWindowPaintsWhenShown)
{
    TPaintWin w;
    w.Create();
    OuterWidgetOf(w)->resize(100, 50);
    w.InvalidateRect(TRect(0, 0, 10, 10));
    ProcessEvents();
    EXPECT_TRUE(w.Calls.empty());
    OuterWidgetOf(w)->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(OuterWidgetOf(w)));
    ProcessEvents();
    ASSERT_EQ(w.Calls.size(), 1u);
    // Showing invalidates the whole client area, so the 10 by 10 request is merged into it and
    // does not get a paint of its own.
    EXPECT_EQ(w.Calls[0].Rect, TRect(0, 0, 100, 50));
}

}  // namespace

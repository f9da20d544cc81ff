// The window's own scroll bar: every action reaches the window as WM_HSCROLL,
// and the bar moves only when the program sets its position.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <vector>

#include "platform/testing.h"
#include "platform/window.h"

namespace {

// One WM_HSCROLL as the handler received it. Equality is memberwise, so a whole sequence of
// messages can be compared in one EXPECT_EQ.
struct TScroll {
    UINT Code;
    UINT Pos;
    friend bool operator==(const TScroll&, const TScroll&) = default;
};

// gtest finds this through argument-dependent lookup and uses it to print failed comparisons;
// without it a mismatch would show only the raw bytes.
std::ostream& operator<<(std::ostream& os, const TScroll& s)
{
    return os << "{" << s.Code << "," << s.Pos << "}";
}

// Records each scroll message it is sent. Got and Bars grow together, one entry per message, but
// Take() empties only Got, so their indexes stop matching after the first Take().
class TScrollWin : public TWindow {
public:
    TScrollWin() : TWindow(nullptr) {}

    std::vector<TScroll> Got;
    std::vector<HWND> Bars;
    bool Follow = false;  // set the position as the view does

    void EvHScroll(UINT code, UINT pos, HWND bar)
    {
        Got.push_back({code, pos});
        Bars.push_back(bar);
        if (!Follow)
            return;
        // Steps start from the position the window keeps, not from the bar's value, which is
        // clamped to the range. With the position at 50, SB_LINERIGHT sets 51, and SB_PAGERIGHT
        // after it sets 61.
        const int now = GetScrollPos(SB_HORZ);
        switch (code) {
        case SB_LINELEFT: SetScrollPos(SB_HORZ, now - 1); break;
        case SB_LINERIGHT: SetScrollPos(SB_HORZ, now + 1); break;
        case SB_PAGELEFT: SetScrollPos(SB_HORZ, now - 10); break;
        case SB_PAGERIGHT: SetScrollPos(SB_HORZ, now + 10); break;
        // The thumb codes are the ones that use pos, as the new absolute position. The line and
        // page codes come with 0, so using pos for them would throw the bar back to the start.
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: SetScrollPos(SB_HORZ, static_cast<int>(pos)); break;
        default: break;
        }
    }

    DECLARE_RESPONSE_TABLE(TScrollWin);
};

DEFINE_RESPONSE_TABLE1(TScrollWin, TWindow)
    {WM_HSCROLL, 0, v_U_U_W_Dispatch, &TScrollWin::EvHScroll},
    {0, 0, nullptr, nullptr},
END_RESPONSE_TABLE;

// The event is handled before this returns, so its messages can be checked right after. held is
// the button state once the event has happened: left for a press or a drag, none for a release. A
// move names no button as its cause, since Qt reserves that for presses and releases.
void SendMouse(QWidget* w, QEvent::Type type, const QPoint& pos, Qt::MouseButtons held)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

class ScrollBar : public ::testing::Test {
protected:
    // Each test starts with a visible bar at 50 in 0..100. The bar is a child of the outer widget
    // and can be found while still hidden. The ASSERTs keep a test body from running with a null
    // Bar.
    void SetUp() override
    {
        W.Create();
        OuterWidgetOf(W)->resize(300, 100);
        OuterWidgetOf(W)->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(OuterWidgetOf(W)));
        Bar = OuterWidgetOf(W)->findChild<QScrollBar*>();
        ASSERT_NE(Bar, nullptr);
        W.ShowScrollBar(SB_HORZ);
        W.SetScrollRange(SB_HORZ, 0, 100);
        W.SetScrollPos(SB_HORZ, 50);
        ProcessEvents();
    }

    // Asks the style where a part of the bar lies, so clicks land correctly whatever the style or
    // font size. The answer holds only for the current range and position: the slider and both
    // page areas move with them, so ask again after either changes.
    QRect Part(QStyle::SubControl part) const
    {
        QStyleOptionSlider opt;
        opt.initFrom(Bar);
        opt.subControls = QStyle::SC_All;
        opt.orientation = Qt::Horizontal;
        opt.state |= QStyle::State_Horizontal;
        opt.minimum = Bar->minimum();
        opt.maximum = Bar->maximum();
        opt.sliderPosition = Bar->sliderPosition();
        opt.sliderValue = Bar->value();
        opt.singleStep = Bar->singleStep();
        opt.pageStep = Bar->pageStep();
        return Bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, part, Bar);
    }

    void Press(const QPoint& at) { SendMouse(Bar, QEvent::MouseButtonPress, at, Qt::LeftButton); }
    void Move(const QPoint& at) { SendMouse(Bar, QEvent::MouseMove, at, Qt::LeftButton); }
    void Release(const QPoint& at) { SendMouse(Bar, QEvent::MouseButtonRelease, at, Qt::NoButton); }

    // The point is taken once, before the press, so the release lands at the same place even if
    // the handler has moved the slider in between.
    void Click(QStyle::SubControl part)
    {
        const QPoint at = Part(part).center();
        Press(at);
        Release(at);
    }

    // Hands over the messages so far and leaves Got empty, so the next check sees only what came
    // after this one.
    std::vector<TScroll> Take()
    {
        std::vector<TScroll> got;
        got.swap(W.Got);
        return got;
    }

    // Looks without emptying Got, so it can be polled while messages are still arriving.
    int Count(UINT code) const
    {
        return static_cast<int>(std::count_if(W.Got.begin(), W.Got.end(), [code](const TScroll& s) { return s.Code == code; }));
    }

    TScrollWin W;
    QScrollBar* Bar = nullptr;
};

using Scrolls = std::vector<TScroll>;

TEST_F(ScrollBar, HiddenUntilShownAndThenTakenFromTheClientArea)
{
    // A window of its own, because SetUp has already shown the bar of W.
    TScrollWin w;
    w.Create();
    OuterWidgetOf(w)->resize(300, 100);
    OuterWidgetOf(w)->show();
    auto* bar = OuterWidgetOf(w)->findChild<QScrollBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(w.GetClientRect(), TRect(0, 0, 300, 100));
    w.ShowScrollBar(SB_HORZ);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(w.GetClientRect(), TRect(0, 0, 300, 100 - bar->height()));
}

TEST_F(ScrollBar, LineClicksAtTheEndsStillReachTheHandler)
{
    // At an end the value cannot change, so a report tied to value changes would be lost here. The
    // exact lists below also show that SetScrollPos sends no message itself.
    W.SetScrollPos(SB_HORZ, 0);
    Click(QStyle::SC_ScrollBarSubLine);
    EXPECT_EQ(Take(), (Scrolls{{SB_LINELEFT, 0}, {SB_ENDSCROLL, 0}}));
    EXPECT_EQ(Bar->value(), 0);

    W.SetScrollPos(SB_HORZ, 100);
    Click(QStyle::SC_ScrollBarAddLine);
    EXPECT_EQ(Take(), (Scrolls{{SB_LINERIGHT, 0}, {SB_ENDSCROLL, 0}}));
    EXPECT_EQ(Bar->value(), 100);
    ASSERT_FALSE(W.Bars.empty());
    EXPECT_EQ(W.Bars.back(), reinterpret_cast<HWND>(static_cast<QWidget*>(Bar)));
}

TEST_F(ScrollBar, TheBarMovesOnlyWhenTheProgramSetsIt)
{
    const QStyle::SubControl parts[] = {QStyle::SC_ScrollBarAddLine, QStyle::SC_ScrollBarSubLine,
                                        QStyle::SC_ScrollBarAddPage, QStyle::SC_ScrollBarSubPage};
    // Follow is off, so the bar stays at 50 and each part is clicked from the same layout.
    for (QStyle::SubControl part : parts) {
        Click(part);
        EXPECT_EQ(Bar->value(), 50);
        EXPECT_EQ(Bar->sliderPosition(), 50);
    }
    EXPECT_EQ(Take(), (Scrolls{{SB_LINERIGHT, 0},
                               {SB_ENDSCROLL, 0},
                               {SB_LINELEFT, 0},
                               {SB_ENDSCROLL, 0},
                               {SB_PAGERIGHT, 0},
                               {SB_ENDSCROLL, 0},
                               {SB_PAGELEFT, 0},
                               {SB_ENDSCROLL, 0}}));
    EXPECT_EQ(W.GetScrollPos(SB_HORZ), 50);

    W.Follow = true;
    Click(QStyle::SC_ScrollBarAddLine);
    EXPECT_EQ(Bar->value(), 51);
    Click(QStyle::SC_ScrollBarAddPage);
    EXPECT_EQ(Bar->value(), 61);
}

TEST_F(ScrollBar, AThumbDragTracksThenGivesTheFinalPosition)
{
    for (bool follow : {false, true}) {
        SCOPED_TRACE(follow ? "following" : "not following");
        W.Follow = follow;
        W.SetScrollPos(SB_HORZ, 50);
        Take();
        const QPoint start = Part(QStyle::SC_ScrollBarSlider).center();
        Press(start);
        Move(start + QPoint(20, 0));
        Move(start + QPoint(40, 0));
        Release(start + QPoint(40, 0));
        const Scrolls got = Take();
        // One message for each of the two moves, then two for the release; pressing the thumb
        // sends nothing.
        ASSERT_EQ(got.size(), 4u);
        EXPECT_EQ(got[0].Code, SB_THUMBTRACK);
        EXPECT_EQ(got[1].Code, SB_THUMBTRACK);
        // The exact positions depend on the style's slider length, so only their order is checked:
        // each 20 pixels to the right must give a higher one.
        EXPECT_GT(got[0].Pos, 50u);
        EXPECT_GT(got[1].Pos, got[0].Pos);
        EXPECT_EQ(got[2], (TScroll{SB_THUMBPOSITION, got[1].Pos}));
        EXPECT_EQ(got[3], (TScroll{SB_ENDSCROLL, 0}));
        // A bar whose program ignored the drag must be back at 50 after the release, not left
        // where the mouse dropped it.
        EXPECT_EQ(Bar->value(), follow ? static_cast<int>(got[1].Pos) : 50);
    }
}

TEST_F(ScrollBar, APositionOutsideTheRangeIsKeptAndShownClamped)
{
    W.SetScrollRange(SB_HORZ, 0, 192);
    // SetScrollPos returns the position before the call, here the 50 from SetUp.
    EXPECT_EQ(W.SetScrollPos(SB_HORZ, 250), 50);
    EXPECT_EQ(W.GetScrollPos(SB_HORZ), 250);
    EXPECT_EQ(Bar->value(), 192);
    // Widening the range is enough for the bar to show 250; the position is not set again.
    W.SetScrollRange(SB_HORZ, 0, 300);
    EXPECT_EQ(W.GetScrollPos(SB_HORZ), 250);
    EXPECT_EQ(Bar->value(), 250);
    EXPECT_EQ(ScrollRangeOf(W), std::pair(0, 300));

    // A line step above the range still reaches the program.
    W.SetScrollRange(SB_HORZ, 0, 192);
    Click(QStyle::SC_ScrollBarAddLine);
    EXPECT_EQ(Take(), (Scrolls{{SB_LINERIGHT, 0}, {SB_ENDSCROLL, 0}}));
    EXPECT_EQ(W.GetScrollPos(SB_HORZ), 250);
}

// An empty range (a window wider than what it scrolls over) is the
// application's too: every part of the bar still reports, a thumb position
// never leaves the range.
TEST_F(ScrollBar, AnEmptyRangeStillReportsEveryAction)
{
    W.SetScrollRange(SB_HORZ, 0, 0);
    W.SetScrollPos(SB_HORZ, 192);
    EXPECT_EQ(Bar->value(), 0);
    Take();
    const std::pair<QStyle::SubControl, UINT> clicks[] = {{QStyle::SC_ScrollBarSubLine, SB_LINELEFT},
                                                          {QStyle::SC_ScrollBarAddLine, SB_LINERIGHT},
                                                          {QStyle::SC_ScrollBarAddPage, SB_PAGERIGHT}};
    for (const auto& [part, code] : clicks) {
        SCOPED_TRACE(code);
        Click(part);
        EXPECT_EQ(Take(), (Scrolls{{code, 0}, {SB_ENDSCROLL, 0}}));
        EXPECT_EQ(Bar->value(), 0);
    }
    const QPoint start = Part(QStyle::SC_ScrollBarSlider).center();
    Press(start);
    // However far the thumb is dragged, 0 is the one position in 0..0, so the messages carry 0
    // while the window keeps its 192.
    Move(start + QPoint(150, 0));
    Release(start + QPoint(150, 0));
    EXPECT_EQ(Take(), (Scrolls{{SB_THUMBTRACK, 0}, {SB_THUMBPOSITION, 0}, {SB_ENDSCROLL, 0}}));
    EXPECT_EQ(W.GetScrollPos(SB_HORZ), 192);
    EXPECT_EQ(ScrollRangeOf(W), std::pair(0, 0));
}

TEST_F(ScrollBar, TheWheelAndTheContextMenuDoNothing)
{
    const QPoint at = Part(QStyle::SC_ScrollBarSlider).center();
    // An angle delta of 120 is one usual wheel notch.
    QWheelEvent wheel(QPointF(at), QPointF(Bar->mapToGlobal(at)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(Bar, &wheel);
    EXPECT_TRUE(W.Got.empty());
    EXPECT_EQ(Bar->value(), 50);
    EXPECT_EQ(Bar->contextMenuPolicy(), Qt::PreventContextMenu);
}

TEST_F(ScrollBar, HoldingTheMouseRepeatsUntilReleased)
{
    // With the bar held at 0 the slider never comes under the mouse, so nothing but the release
    // can end the repeating.
    W.SetScrollPos(SB_HORZ, 0);
    const std::pair<QStyle::SubControl, UINT> cases[] = {{QStyle::SC_ScrollBarAddPage, SB_PAGERIGHT},
                                                          {QStyle::SC_ScrollBarAddLine, SB_LINERIGHT}};
    for (const auto& [part, code] : cases) {
        SCOPED_TRACE(code);
        Take();
        const QPoint at = Part(part).center();
        Press(at);
        const bool repeated = QTest::qWaitFor([&] { return Count(code) >= 3; }, 5000);
        // Released before the result is checked, so a wait that timed out does not leave the
        // button down for the next case.
        Release(at);
        EXPECT_TRUE(repeated);
        const int held = Count(code);
        // Gives a timer left running the chance to fire; the count must stand still and
        // SB_ENDSCROLL must remain the last message.
        ProcessEvents(150);
        EXPECT_EQ(Count(code), held);
        EXPECT_EQ(W.Got.back(), (TScroll{SB_ENDSCROLL, 0}));
        EXPECT_EQ(Bar->value(), 0);
    }
}

}  // namespace

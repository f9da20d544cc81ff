#include <QMenuBar>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

#include "modal_helpers.h"
#include "program_fixture.h"

namespace {

class ScrollTest : public ProgramTest {
protected:
    void Scroll(UINT code, UINT pos = 0) { view->SendMessage(WM_HSCROLL, MAKEWPARAM(code, pos), 0); }
    void Press(int x, int y) { view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y)); }
    void Move(int x, int y, UINT keys = 0) { view->SendMessage(WM_MOUSEMOVE, keys, MAKELPARAM(x, y)); }
    void Release(int x, int y) { view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y)); }
};

TEST_F(ScrollTest, ScrollCodes)
{
    // 645 px: 64 columns, ScrollMax 192.
    struct Case { int start; UINT code; UINT pos; int end; bool beep; };
    const Case cases[] = {
        {0, SB_LINELEFT, 0, 0, true},
        {5, SB_LINELEFT, 0, 4, false},
        {192, SB_LINERIGHT, 0, 192, true},
        {100, SB_LINERIGHT, 0, 101, false},
        {5, SB_PAGELEFT, 0, 0, false},
        {100, SB_PAGELEFT, 0, 36, false},
        {150, SB_PAGERIGHT, 0, 192, false},
        {10, SB_PAGERIGHT, 0, 74, false},
        {10, SB_THUMBPOSITION, 120, 120, false},
        {10, SB_THUMBTRACK, 33, 33, false},
        // The bar gives no position past its range; a message may.
        {10, SB_THUMBPOSITION, 60000, 192, false},
        {10, SB_THUMBTRACK, 193, 192, false},
        {10, SB_LEFT, 0, 10, false},
        {10, SB_RIGHT, 0, 10, false},
        {10, SB_ENDSCROLL, 0, 10, false},
        // Above ScrollMax, as after choosing 16 samples per period.
        {240, SB_LINERIGHT, 0, 241, false},
        {240, SB_PAGERIGHT, 0, 192, false},
        {240, SB_LINELEFT, 0, 239, false},
        // Never past the last sample: there the step beeps as at ScrollMax.
        {255, SB_LINERIGHT, 0, 255, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.start << " code " << c.code);
        xorg = static_cast<int16_t>(c.start);
        view->SetScrollPos(SB_HORZ, xorg);
        UpdateWindow(*view);
        BeepLog().clear();
        Scroll(c.code, c.pos);
        EXPECT_EQ(xorg, c.end);
        EXPECT_EQ(view->GetScrollPos(SB_HORZ), c.end);
        EXPECT_EQ(BeepLog().size(), c.beep ? 1u : 0u);
        if (c.beep) {
            EXPECT_EQ(BeepLog()[0], 0u);
        }
    }
}

TEST_F(ScrollTest, ViewWithoutAWholeColumn)
{
    // Only the menu bar keeps a frame from shrinking to nothing.
    OuterWidgetOf(*frame)->window()->findChild<QMenuBar*>()->hide();
    SetClientSize(5, 300);  // narrower than one column, as a zero width
    EXPECT_EQ(view->NbVisible, 0);
    EXPECT_EQ(view->ScrollMax, 256);
    xorg = 10;
    Scroll(SB_PAGERIGHT);
    EXPECT_EQ(xorg, 10);
    Scroll(SB_PAGELEFT);
    EXPECT_EQ(xorg, 10);
    xorg = 254;
    Scroll(SB_LINERIGHT);
    Scroll(SB_LINERIGHT);
    EXPECT_EQ(xorg, 256);
    BeepLog().clear();
    Scroll(SB_LINERIGHT);
    EXPECT_EQ(xorg, 256);
    EXPECT_EQ(BeepLog().size(), 1u);
}

TEST_F(ScrollTest, ResizingKeepsTheOriginAndMovesTheRange)
{
    xorg = 150;
    SetClientSize(1005, 300);  // 100 columns
    EXPECT_EQ(xorg, 150);
    EXPECT_EQ(view->ScrollMax, 156);
    SetClientSize(505, 300);  // 50 columns
    EXPECT_EQ(view->ScrollMax, 206);
    EXPECT_EQ(view->GetScrollPos(SB_HORZ), 150);
}

TEST_F(ScrollTest, PressSetsTheLevelUnderTheMouse)
{
    const int base = Base();
    struct Case { int x, y, org, index, level; };
    const Case cases[] = {
        {5, base, 0, 0, 0},          // on the base line
        {5, base + 7, 0, 0, 0},      // in the band below it
        {9, base - 1, 0, 0, 1},
        {10, base - 77, 0, 1, 77},   // x 10 is the next sample
        {5, base - 255, 0, 0, 255},
        {5, base - 290, 0, 0, 255},  // above: limited to 255
        {5, -40, 0, 0, 255},
        {33, base - 20, 100, 103, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << " y " << c.y);
        ResetEditingState();
        std::memset(valeur, 99, sizeof valeur);
        page_active = 2;
        xorg = static_cast<int16_t>(c.org);
        Press(c.x, c.y);
        EXPECT_EQ(valeur[2 * 256 + c.index], c.level);
        EXPECT_EQ(IsDirty, 1);
        int changed = 0;
        for (int i = 0; i < MEMORY_SIZE; ++i) changed += valeur[i] != 99;
        EXPECT_LE(changed, 1);
    }
}

TEST_F(ScrollTest, PressPastTheLastSampleChangesNothing)
{
    xorg = 240;
    std::memset(valeur, 7, sizeof valeur);
    Press(16 * 10 + 3, 100);  // sample 256
    for (int i = 0; i < MEMORY_SIZE; ++i)
        ASSERT_EQ(valeur[i], 7) << i;
    EXPECT_EQ(IsDirty, 0);
}

TEST_F(ScrollTest, GrayBarsAreEditable)
{
    xfirst = 240;
    Press(5, Base() - 60);
    EXPECT_EQ(valeur[0], 60);
}

TEST_F(ScrollTest, PressDragReleaseSetsOneSample)
{
    const int base = Base();
    Move(25, base - 50);
    Press(25, base - 50);
    Move(35, base - 80, MK_LBUTTON);
    Move(55, base - 10, MK_LBUTTON);
    Release(55, base - 10);
    EXPECT_EQ(valeur[2], 50);
    EXPECT_EQ(valeur[3], 0);
    EXPECT_EQ(valeur[5], 0);
}

TEST_F(ScrollTest, PressDoesNotRepaintAndTheNextMoveDoes)
{
    const int base = Base();
    Move(25, base - 50);
    Shot();
    Press(25, base - 50);
    QImage image = Shot();
    EXPECT_EQ(image.pixel(25, base - 30) | 0xFF000000u, qRgb(255, 255, 255));  // cursor box, no new bar yet
    Move(45, base - 50);
    image = Shot();
    EXPECT_EQ(image.pixel(25, base - 30) | 0xFF000000u, qRgb(0, 0, 255));  // the bar, redrawn
}

TEST_F(ScrollTest, MouseMoveTracksTheCursorColumn)
{
    const int base = Base();
    struct Step { int x, y; int curx, cury; };
    const Step steps[] = {
        {25, base - 10, 20, 10},
        {27, base - 10, 20, 10},   // same column and level: nothing
        {27, base - 11, 20, 11},   // straight up
        {61, base - 11, 60, 11},   // sideways
        {61, base + 5, 60, 0},
        {61, -100, 60, 255},
    };
    for (const Step& s : steps) {
        Move(s.x, s.y);
        EXPECT_EQ(curx, s.curx);
        EXPECT_EQ(cury, s.cury);
    }
}

// What a move's Paint draws, the column left behind, the cursor box and the
// status line, reaches the screen in one paint event of the view.
TEST_F(ScrollTest, AMoveIsShownByOnePaintEvent)
{
    struct TPaintEvents : QObject {
        int Count = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            Count += e->type() == QEvent::Paint;
            return false;
        }
    } events;
    const int base = Base();
    Move(25, base - 10);
    Shot();
    ProcessEvents();
    view->Paints.clear();
    WidgetOf(*view)->installEventFilter(&events);
    Move(95, base - 100);
    ProcessEvents();
    WidgetOf(*view)->removeEventFilter(&events);
    EXPECT_EQ(view->Paints.size(), 1u);
    EXPECT_EQ(events.Count, 1);
}

// The cursor box stays where it is, so nothing is worth a repaint.
TEST_F(ScrollTest, MoveInTheSameColumnAtTheSameLevelRepaintsNothing)
{
    const int base = Base();
    Move(25, base - 10);
    Shot();
    view->Paints.clear();
    for (int x : {20, 25, 29}) {
        Move(x, base - 10, x == 29 ? MK_LBUTTON : 0);
        UpdateWindow(*view);
        EXPECT_TRUE(view->Paints.empty()) << "x " << x;
    }
}

TEST_F(ScrollTest, RepaintRequests)
{
    const int base = Base();
    Move(25, base - 10);
    Shot();
    view->Paints.clear();

    Move(25, base - 12);  // level change: the old column, down to the base line's row
    Move(26, base - 12);  // no change
    UpdateWindow(*view);
    ASSERT_EQ(view->Paints.size(), 1u);
    EXPECT_EQ(view->Paints[0], TRect(20, 0, 30, base + 1));

    view->Paints.clear();
    xorg = 0;
    Scroll(SB_LINELEFT);  // at the end: a beep, no repaint
    UpdateWindow(*view);
    EXPECT_TRUE(view->Paints.empty());

    Scroll(SB_LINERIGHT);
    UpdateWindow(*view);
    ASSERT_EQ(view->Paints.size(), 1u);
    EXPECT_EQ(view->Paints[0], view->GetClientRect());
}

// A bar lowered to 0 by a click: once the cursor leaves, nothing of it is
// left on the base line's row, where its fill reached.
TEST_F(ScrollTest, ABarLoweredToZeroLeavesNoRowBehind)
{
    const int base = Base();
    valeur[5] = 100;
    view->Invalidate(true);
    Move(55, base);
    Shot();
    Press(55, base);
    ASSERT_EQ(valeur[5], 0);
    Move(205, base + 5);
    const QImage image = Shot();
    for (int x = 50; x < 60; ++x)
        EXPECT_EQ(image.pixel(x, base) | 0xFF000000u, qRgb(255, 255, 255)) << "x " << x;
}

// Whatever position a message carries, the view reads and writes only the
// active page, and its cursor stays in its columns.
TEST_F(ScrollTest, PositionsOutsideTheClientAreaStayOnTheActivePage)
{
    struct Case { int x, y, org, index; };
    const Case cases[] = {
        {-50, 100, 0, 0},  // a column left of the first one: sample xorg
        {-32744, -36650, 0, 0},
        {-1, 100, 200, 200},
        {40000, 100, 0, -1},  // far right: past the last sample, ignored
        {32767, -5, 240, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << " y " << c.y);
        std::memset(valeur, 99, sizeof valeur);
        page_active = 2;
        xorg = static_cast<int16_t>(c.org);
        view->EvMouseMove(0, TPoint(c.x, c.y));
        EXPECT_GE(curx, 0);
        EXPECT_EQ(curx % 10, 0);
        Shot();  // paints the status line for the cursor's sample
        view->EvLButtonDown(MK_LBUTTON, TPoint(c.x, c.y));
        for (int i = 0; i < MEMORY_SIZE; ++i) {
            if (i != 2 * 256 + c.index) {
                ASSERT_EQ(valeur[i], 99) << "byte " << i;
            }
        }
        if (c.index >= 0) {
            EXPECT_NE(valeur[2 * 256 + c.index], 99);
        }
    }
}

// A view wider than its 256 samples has an empty scroll range; its bar
// still takes every action, and the view's scroll table holds there.
class WideViewTest : public ScrollTest {
protected:
    QScrollBar* Bar() const { return OuterWidgetOf(*frame)->findChild<QScrollBar*>(); }

    QRect Part(QStyle::SubControl part) const
    {
        QScrollBar* bar = Bar();
        QStyleOptionSlider opt;
        opt.initFrom(bar);
        opt.subControls = QStyle::SC_All;
        opt.orientation = Qt::Horizontal;
        opt.state |= QStyle::State_Horizontal;
        opt.minimum = bar->minimum();
        opt.maximum = bar->maximum();
        opt.sliderPosition = bar->sliderPosition();
        opt.sliderValue = bar->value();
        opt.singleStep = bar->singleStep();
        opt.pageStep = bar->pageStep();
        return bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, part, bar);
    }

    void Mouse(QEvent::Type type, QPoint at)
    {
        QScrollBar* bar = Bar();
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, QPointF(at), QPointF(bar->mapToGlobal(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(bar, &e);
    }

    void ClickBar(QStyle::SubControl part)
    {
        const QPoint at = Part(part).center();
        Mouse(QEvent::MouseButtonPress, at);
        Mouse(QEvent::MouseButtonRelease, at);
    }

    void DragThumb(int dx)
    {
        const QPoint at = Part(QStyle::SC_ScrollBarSlider).center();
        Mouse(QEvent::MouseButtonPress, at);
        Mouse(QEvent::MouseMove, at + QPoint(dx, 0));
        Mouse(QEvent::MouseButtonRelease, at + QPoint(dx, 0));
    }

    void ChooseType(const char* option)
    {
        ModalScript script({[option](QWidget* d) {
            for (QRadioButton* r : d->findChildren<QRadioButton*>())
                if (r->text() == QString::fromUtf8(option))
                    r->click();
            ClickButton(d, "OK");
        }});
        view->CmSelectType();
        EXPECT_EQ(script.Remaining(), 0u);
    }
};

TEST_F(WideViewTest, AfterSixtyFourSamplesLineLeftStepsBackToZeroThenBeeps)
{
    SetClientSize(2700, 300);
    ASSERT_EQ(view->ScrollMax, 0);
    ChooseType("64 échantillons");
    ASSERT_EQ(xorg, 192);
    BeepLog().clear();
    for (int expected = 191; expected >= 0; --expected) {
        ClickBar(QStyle::SC_ScrollBarSubLine);
        ASSERT_EQ(xorg, expected);
    }
    EXPECT_TRUE(BeepLog().empty());
    ClickBar(QStyle::SC_ScrollBarSubLine);
    EXPECT_EQ(xorg, 0);
    EXPECT_EQ(BeepLog(), std::vector<UINT>{0});
}

TEST_F(WideViewTest, EveryActionOfTheBarReachesTheView)
{
    struct Case { int width; int start; const char* action; int end; bool beep; };
    const Case cases[] = {
        {2560, 192, "line left", 191, false},
        {2560, 0, "line left", 0, true},
        {2560, 240, "line right", 241, false},  // above ScrollMax: steps on
        {2560, 0, "line right", 0, true},       // at ScrollMax 0
        {2700, 224, "page right", 0, false},    // down to ScrollMax
        {2700, 240, "thumb", 0, false},         // the only position of the range
        {2700, 5, "line left", 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " px from " << c.start << ": " << c.action);
        SetClientSize(c.width, 300);
        ASSERT_EQ(view->ScrollMax, 0);
        xorg = static_cast<int16_t>(c.start);
        view->SetScrollPos(SB_HORZ, xorg);
        UpdateWindow(*view);
        BeepLog().clear();
        const std::string action = c.action;
        if (action == "line left")
            ClickBar(QStyle::SC_ScrollBarSubLine);
        else if (action == "line right")
            ClickBar(QStyle::SC_ScrollBarAddLine);
        else if (action == "page right")
            ClickBar(QStyle::SC_ScrollBarAddPage);
        else
            DragThumb(60);
        EXPECT_EQ(xorg, c.end);
        EXPECT_EQ(BeepLog().size(), c.beep ? 1u : 0u);
    }
}

} // namespace

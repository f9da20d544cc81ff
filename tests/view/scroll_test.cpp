#include <QMenuBar>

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
        view->UpdateWindow();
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
    frame->OuterWidget()->window()->findChild<QMenuBar*>()->hide();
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

TEST_F(ScrollTest, RepaintRequests)
{
    const int base = Base();
    Move(25, base - 10);
    Shot();
    view->Paints.clear();

    Move(25, base - 12);  // level change: the old column, down to the base line
    Move(26, base - 12);  // no change
    view->UpdateWindow();
    ASSERT_EQ(view->Paints.size(), 1u);
    EXPECT_EQ(view->Paints[0], TRect(20, 0, 30, base));

    view->Paints.clear();
    xorg = 0;
    Scroll(SB_LINELEFT);  // at the end: a beep, no repaint
    view->UpdateWindow();
    EXPECT_TRUE(view->Paints.empty());

    Scroll(SB_LINERIGHT);
    view->UpdateWindow();
    ASSERT_EQ(view->Paints.size(), 1u);
    EXPECT_EQ(view->Paints[0], view->GetClientRect());
}

} // namespace

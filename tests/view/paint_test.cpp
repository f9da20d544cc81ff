#include <QColor>

#include "program_fixture.h"

namespace {

const QRgb White = qRgb(255, 255, 255);
const QRgb Black = qRgb(0, 0, 0);
const QRgb Blue = qRgb(0, 0, 255);
const QRgb Gray = qRgb(128, 128, 128);

QRgb At(const QImage& image, int x, int y)
{
    return image.pixel(x, y) | 0xFF000000u;
}

// What one 10-pixel column shows, read back from the pixels.
struct Column {
    int top_edge = -1;  // y of the black top edge, -1 when none
    QRgb fill = White;  // colour just above the base line, inside the bar
    bool underline = false;
};

Column ReadColumn(const QImage& image, int column, int base)
{
    Column c;
    const int x0 = column * 10;
    for (int y = base - 1; y >= 25; --y) {  // the status line lies above
        if (At(image, x0 + 5, y) == Black) {
            c.top_edge = y;
            break;
        }
    }
    c.fill = At(image, x0 + 5, base);
    c.underline = At(image, x0 + 1, base + 2) == Black && At(image, x0 + 8, base + 2) == Black &&
                  At(image, x0, base + 2) != Black && At(image, x0 + 9, base + 2) != Black;
    return c;
}

class PaintTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        curx = 630;  // keep the cursor box out of the columns under test
        cury = 0;
    }

    QImage Repaint()
    {
        view->Invalidate(true);
        return Shot();
    }
};

TEST_F(PaintTest, BarEdgesFillsAndUnderline)
{
    valeur[0] = 0;
    valeur[1] = 1;
    valeur[2] = 2;
    valeur[3] = 255;
    valeur[4] = 100;
    const QImage image = Repaint();
    const int base = Base();

    // Level 0: nothing above the base line, only the underline.
    for (int y = 20; y <= base + 1; ++y)  // below the status line
        ASSERT_EQ(At(image, 5, y), White) << y;
    EXPECT_TRUE(ReadColumn(image, 0, base).underline);

    // Level 1: a black top edge at base - 1 across the column, a coloured base row.
    for (int x = 10; x < 20; ++x)
        EXPECT_EQ(At(image, x, base - 1), Black) << x;
    for (int x = 11; x < 19; ++x)
        EXPECT_EQ(At(image, x, base), Blue) << x;
    EXPECT_EQ(At(image, 10, base), White);
    EXPECT_EQ(At(image, 19, base), White);

    // Level 2: edge on top, the fill covers the bottom edge row and the base row.
    EXPECT_EQ(At(image, 25, base - 2), Black);
    EXPECT_EQ(At(image, 25, base - 1), Blue);
    EXPECT_EQ(At(image, 20, base - 1), Black);  // left edge
    EXPECT_EQ(At(image, 29, base - 1), Black);  // right edge

    // Level 100: left and right edges black, inside blue, the base row blue
    // between the edges only, the underline two pixels below it.
    const Column c = ReadColumn(image, 4, base);
    EXPECT_EQ(c.top_edge, base - 100);
    EXPECT_EQ(c.fill, Blue);
    EXPECT_TRUE(c.underline);
    EXPECT_EQ(At(image, 40, base - 50), Black);
    EXPECT_EQ(At(image, 49, base - 50), Black);
    EXPECT_EQ(At(image, 41, base - 50), Blue);
    EXPECT_EQ(At(image, 40, base), White);
    EXPECT_EQ(At(image, 45, base + 1), White);

    // Level 255 reaches base - 255.
    EXPECT_EQ(ReadColumn(image, 3, base).top_edge, base - 255);
}

TEST_F(PaintTest, FillColourFollowsTheFirstSampleOfThePeriod)
{
    struct Case { int xfirst, xorg, column; QRgb fill; };
    const Case cases[] = {
        {0, 0, 0, Blue},     {0, 0, 63, Blue},
        {192, 0, 0, Gray},   {192, 150, 41, Gray},  // sample 191
        {192, 150, 42, Blue},                         // sample 192
        {240, 200, 39, Gray}, {240, 200, 40, Blue},
    };
    std::memset(valeur, 50, 256);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "xfirst " << c.xfirst << " xorg " << c.xorg << " column " << c.column);
        xfirst = static_cast<int16_t>(c.xfirst);
        xorg = static_cast<int16_t>(c.xorg);
        const QImage image = Repaint();
        EXPECT_EQ(ReadColumn(image, c.column, Base()).fill, c.fill);
    }
}

TEST_F(PaintTest, ColumnsPastTheLastSampleStayBackground)
{
    std::memset(valeur, 80, 256);
    xorg = 240;
    const QImage image = Repaint();
    const int base = Base();
    for (int column = 0; column < 16; ++column)
        EXPECT_EQ(ReadColumn(image, column, base).top_edge, base - 80) << column;
    for (int column = 16; column < 63; ++column) {
        const Column c = ReadColumn(image, column, base);
        EXPECT_EQ(c.top_edge, -1) << column;
        EXPECT_FALSE(c.underline) << column;
    }
}

TEST_F(PaintTest, OnlyColumnsSpannedByTheUpdateRectangleAreRedrawn)
{
    std::memset(valeur, 40, 256);
    Repaint();
    std::memset(valeur, 90, 256);
    view->InvalidateRect(TRect(95, 0, 143, view->GetClientRect().Height()), true);
    const QImage image = Shot();
    const int base = Base();
    EXPECT_EQ(ReadColumn(image, 8, base).top_edge, base - 40);  // outside: old bar
    for (int column = 9; column <= 13; ++column)
        EXPECT_EQ(ReadColumn(image, column, base).top_edge, base - 90) << column;
    // Column 14: erased where invalidated (x 140..142), old bar beyond, not redrawn.
    EXPECT_EQ(At(image, 141, base - 20), White);
    EXPECT_EQ(At(image, 145, base - 20), Blue);
    EXPECT_EQ(At(image, 145, base - 90), White);
    // Column 9 is drawn whole, also left of the update rectangle.
    EXPECT_EQ(At(image, 90, base - 60), Black);
}

TEST_F(PaintTest, CursorBoxIsDrawnOnEveryRepaintInWhite)
{
    valeur[3] = 200;
    curx = 30;
    cury = 120;
    view->InvalidateRect(TRect(300, 0, 310, 20), true);  // far from the cursor
    const QImage image = Shot();
    const int base = Base();
    EXPECT_EQ(At(image, 35, base - 120), Black);  // box top edge
    EXPECT_EQ(At(image, 35, base - 60), White);   // box inside, over the bar
    EXPECT_EQ(At(image, 30, base - 60), Black);
}

// The status line is compared with the same text drawn through the view's DC.
class StatusLineTest : public PaintTest {
protected:
    QImage StatusBox(const QImage& image) { return image.copy(0, 0, 400, 30); }

    QImage Expected(const char* text)
    {
        view->DC->TextOut(5, 5, text, -1);
        return StatusBox(WindowImage(*view));
    }
};

TEST_F(StatusLineTest, ShowsPageSampleValueAndLevel)
{
    struct Case { int page, cx, cy, org; int sample; const char* text; };
    const Case cases[] = {
        {0, 0, 0, 0, 0, "Page = [0]   Ech [000] =000   Curseur=000"},
        {3, 70, 42, 10, 17, "Page = [3]   Ech [017] =123   Curseur=042"},
        {7, 700, 255, 200, 255, "Page = [7]   Ech [255] =123   Curseur=255"},  // 70 + 200 is limited to 255
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        page_active = static_cast<int16_t>(c.page);
        valeur[c.page * 256 + c.sample] = c.sample == 0 ? 0 : 123;
        curx = static_cast<int16_t>(c.cx);
        cury = static_cast<int16_t>(c.cy);
        xorg = static_cast<int16_t>(c.org);
        const QImage shown = StatusBox(Repaint());
        EXPECT_EQ(shown, Expected(c.text));
        EXPECT_NE(shown, Expected("Page = [1]   Ech [000] =000   Curseur=000"));
    }
}

TEST_F(PaintTest, VisibleColumnsFollowTheWidth)
{
    struct Case { int width, visible, scroll_max; };
    const Case cases[] = {{645, 64, 192}, {2560, 256, 0}, {3000, 300, 0}, {95, 9, 247}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        SetClientSize(c.width, 300);
        EXPECT_EQ(view->NbVisible, c.visible);
        EXPECT_EQ(view->ScrollMax, c.scroll_max);
        EXPECT_EQ(ScrollRangeOf(*view), std::pair(0, c.scroll_max));
    }
}

TEST(ViewLifecycle, ConstructionSetsFlagsAndSetupResetsTheOrigin)
{
    ResetEditingState();
    IsDirty = 1;
    xorg = 77;
    auto* view = new TMyWindow(nullptr);
    EXPECT_EQ(IsNewFile, 1);
    EXPECT_EQ(IsDirty, 0);
    EXPECT_EQ(view->DC, nullptr);
    EXPECT_EQ(view->PenWidth, 1);
    EXPECT_EQ(view->BlackPen->Color, TColor::Black);
    EXPECT_EQ(view->PeriodBrush->Color, TColor(0, 0, 255));
    EXPECT_EQ(view->OutsideBrush->Color, TColor(128, 128, 128));
    EXPECT_EQ(view->FileData->Flags, 0x1004u);
    EXPECT_STREQ(view->FileData->Filter, "Fichier Binaire (*.BIN)|*.bin|");
    EXPECT_STREQ(view->FileData->DefExt, "BIN");
    EXPECT_STREQ(view->FileData->FileName, "");

    TFrameWindow frame(nullptr, "x", view);
    frame.Create();
    EXPECT_NE(view->DC, nullptr);
    EXPECT_EQ(xorg, 0);
    EXPECT_EQ(view->GetScrollPos(SB_HORZ), 0);
}

} // namespace

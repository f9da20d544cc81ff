// The DC's pixel rules, read back from the window's backing image.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <string>

#include "platform/dc.h"
#include "platform/testing.h"
#include "platform/window.h"

namespace {

// Draws through a TClientDC on a real window and compares the pixels of the image that WindowImage
// returns. The fixture creates the window, and its Row and Column turn strips of pixels into
// letters, so that an expected shape can be read as text. Drawing tests first lay a gray or black
// ground, which makes both the drawn and the untouched pixels visible. The text tests take Qt's
// own metrics and drawing as their reference, so no glyph sizes are written down here.
const QColor White(255, 255, 255);
const QColor Black(0, 0, 0);
const QColor Blue(0, 0, 255);
const QColor Gray(128, 128, 128);

// A new fixture object is made for each test, so no test sees another's pixels or window size.
class Dc : public ::testing::Test {
protected:
    void SetUp() override
    {
        W.Create();
        // The widget is there to resize only after Create. Tests count on this size: x = 119 and y
        // = 79 are the last column and row.
        OuterWidgetOf(W)->resize(120, 80);
    }

    // Fills the client gray so that every drawn pixel shows.
    void Ground(TDC& dc) { dc.FillRect(W.GetClientRect(), TBrush(TColor::Gray)); }

    // The colours of one row (or column) over [from, to), as letters.
    std::string Row(int y, int from, int to) const
    {
        // The image is taken anew at each call, so it shows everything drawn up to that moment.
        const QImage img = WindowImage(W);
        std::string s;
        for (int x = from; x < to; ++x)
            s += Letter(img.pixelColor(x, y));
        return s;
    }
    std::string Column(int x, int from, int to) const
    {
        const QImage img = WindowImage(W);
        std::string s;
        for (int y = from; y < to; ++y)
            s += Letter(img.pixelColor(x, y));
        return s;
    }

    // Colours must match exactly; a blended or unexpected one becomes '?' and so fails the
    // comparison with the expected letters.
    static char Letter(const QColor& c)
    {
        if (c == Black)
            return 'k';
        if (c == White)
            return 'w';
        if (c == Blue)
            return 'b';
        if (c == Gray)
            return '.';
        return '?';
    }

    TWindow W{nullptr};
};

struct TRectCase {
    const char* Name;
    TRect R;
    // Column x = 9 .. 15 at the rows y = 9 .. 15, left to right, top to bottom
    const char* Rows[7];
};

class DcRectangle : public Dc, public ::testing::WithParamInterface<TRectCase> {};

TEST_P(DcRectangle, EdgeWithThePenInsideWhite)
{
    const TRectCase& c = GetParam();
    TClientDC dc(W);
    Ground(dc);
    // Right and bottom are exclusive. TRect(10, 10, 15, 13) covers x = 10 to 14 and y = 10 to 12,
    // so just the row y = 11 has an inside: ".kwwwk.".
    dc.Rectangle(c.R.left, c.R.top, c.R.right, c.R.bottom);
    // The shapes lie within 10 to 14 both ways; reading 9 to 15 adds a margin of one pixel, where
    // a line drawn too far would show.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(Row(9 + i, 9, 16), c.Rows[i]) << "y = " << 9 + i;
}

// Empty and reversed rectangles draw nothing. One or two pixels of height are all edge, and three
// is the smallest height that leaves a white row.
INSTANTIATE_TEST_SUITE_P(
    Dc, DcRectangle,
    ::testing::Values(
        TRectCase{"HeightZero", TRect(10, 10, 15, 10), {".......", ".......", ".......", ".......", ".......", ".......", "......."}},
        TRectCase{"WidthZero", TRect(10, 10, 10, 15), {".......", ".......", ".......", ".......", ".......", ".......", "......."}},
        TRectCase{"Reversed", TRect(15, 15, 10, 10), {".......", ".......", ".......", ".......", ".......", ".......", "......."}},
        TRectCase{"HeightOne", TRect(10, 10, 15, 11), {".......", ".kkkkk.", ".......", ".......", ".......", ".......", "......."}},
        TRectCase{"HeightTwo", TRect(10, 10, 15, 12), {".......", ".kkkkk.", ".kkkkk.", ".......", ".......", ".......", "......."}},
        TRectCase{"HeightThree", TRect(10, 10, 15, 13), {".......", ".kkkkk.", ".kwwwk.", ".kkkkk.", ".......", ".......", "......."}},
        TRectCase{"Square", TRect(10, 10, 15, 15), {".......", ".kkkkk.", ".kwwwk.", ".kwwwk.", ".kwwwk.", ".kkkkk.", "......."}},
        TRectCase{"WidthOne", TRect(12, 10, 13, 15), {".......", "...k...", "...k...", "...k...", "...k...", "...k...", "......."}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(Dc, ANewDCDrawsWithABlackPenTheSelectedPenAfterwards)
{
    TClientDC dc(W);
    Ground(dc);
    dc.Rectangle(10, 10, 14, 14);
    EXPECT_EQ(Row(11, 9, 15), ".kwwk.");

    // The pen is a temporary that is gone after this statement, yet the next rectangle must still
    // be drawn with it.
    dc.SelectObject(TPen(TColor::LtBlue));
    dc.Rectangle(20, 10, 24, 14);
    EXPECT_EQ(Row(11, 19, 25), ".bwwb.");
}

TEST_F(Dc, FillRectFillsExactlyItsRectangle)
{
    TClientDC dc(W);
    Ground(dc);
    // Right and bottom are left out: 13 - 10 gives three columns and 12 - 10 gives two rows.
    dc.FillRect(TRect(10, 10, 13, 12), TBrush(TColor::LtBlue));
    EXPECT_EQ(Row(9, 9, 14), ".....");
    EXPECT_EQ(Row(10, 9, 14), ".bbb.");
    EXPECT_EQ(Row(11, 9, 14), ".bbb.");
    EXPECT_EQ(Row(12, 9, 14), ".....");
    // Zero width must fill nothing; black on gray would show even a single column.
    dc.FillRect(TRect(20, 10, 20, 15), TBrush(TColor::Black));
    EXPECT_EQ(Column(20, 9, 16), ".......");
}

TEST_F(Dc, LineToLeavesOutTheEndPointAndMovesThere)
{
    TClientDC dc(W);
    Ground(dc);
    // Set to a value that cannot be the answer, so the check below proves that MoveToEx wrote the
    // old position, (0, 0) in a new DC.
    TPoint old(-1, -1);
    dc.MoveToEx(10, 20, &old);
    EXPECT_EQ(old, TPoint(0, 0));
    dc.LineTo(18, 20);
    // From 10 to 18 gives the eight pixels 10 to 17; x = 18 stays gray.
    EXPECT_EQ(Row(20, 9, 20), ".kkkkkkkk..");
    dc.LineTo(18, 25);  // from where the last line ended
    // The corner (18, 20), left out by the first line, is the first pixel of this one, which ends
    // at y = 24.
    EXPECT_EQ(Column(18, 19, 27), ".kkkkk..");

    dc.MoveToEx(40, 10);
    dc.LineTo(44, 14);
    const QImage img = WindowImage(W);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(img.pixelColor(40 + i, 10 + i), Black) << i;
    // The end point is left out on a diagonal too.
    EXPECT_EQ(img.pixelColor(44, 14), Gray);

    // A line to where it starts draws nothing.
    dc.MoveToEx(60, 10);
    dc.LineTo(60, 10);
    EXPECT_EQ(WindowImage(W).pixelColor(60, 10), Gray);
}

TEST_F(Dc, DrawingPastTheEdgesIsCut)
{
    TClientDC dc(W);
    Ground(dc);
    // Covers -5 to 2 both ways. Its left and top edges fall outside, so row 0 shows inside white
    // at x = 0 and 1 and the right edge at x = 2.
    dc.Rectangle(-5, -5, 3, 3);
    dc.MoveToEx(-10, 79);
    dc.LineTo(200, 79);
    EXPECT_EQ(Row(0, 0, 4), "wwk.");
    EXPECT_EQ(Row(2, 0, 4), "kkk.");
    EXPECT_EQ(Row(79, 0, 3), "kkk");
    EXPECT_EQ(WindowImage(W).pixelColor(119, 79), Black);
}

// Locates the white box that a text leaves on a black ground.
QRect WhiteBox(const QImage& img)
{
    // Starts as a null rectangle, which a union ignores, and grows by each white pixel. Without
    // white it stays empty, so the ground must contain none.
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) == White)
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST_F(Dc, TextIsBlackOnAnOpaqueWhiteBoxFromItsTopLeftCorner)
{
    TClientDC dc(W);
    dc.FillRect(W.GetClientRect(), TBrush(TColor::Black));
    dc.TextOut(5, 5, "Page", -1);
    const QImage img = WindowImage(W);
    const QRect box = WhiteBox(img);
    ASSERT_FALSE(box.isEmpty());
    EXPECT_EQ(box.topLeft(), QPoint(5, 5));
    const QFontMetrics fm(QApplication::font());
    // The box has the full height of the font, whatever letters the text holds.
    EXPECT_EQ(box.height(), fm.height());
    int black = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            EXPECT_TRUE(c == Black || c == White) << x << "," << y;  // no antialiasing
            black += c == Black;
        }
    // Guards against a box that is blank or nearly so, which the checks above would accept.
    EXPECT_GT(black, 10);
}

TEST_F(Dc, TextLengthCountsBytesAndMinusOneMeansToTheEnd)
{
    TClientDC dc(W);
    const auto boxOf = [&](const char* text, int len) {
        // Each call covers the previous text first; otherwise a longer box from before would be
        // measured again.
        dc.FillRect(W.GetClientRect(), TBrush(TColor::Black));
        dc.TextOut(0, 0, text, len);
        return WhiteBox(WindowImage(W));
    };
    EXPECT_EQ(boxOf("Page = [0]", 4), boxOf("Page", -1));
    EXPECT_LT(boxOf("Page", 2).width(), boxOf("Page", -1).width());
    // UTF-8: "é" is two bytes and one character.
    EXPECT_EQ(boxOf("\xC3\xA9", -1).width(), QFontMetrics(QApplication::font()).horizontalAdvance(QString::fromUtf8("é")));
}

// Qt's own drawing of plain text on a white ground: the glyphs that TextOut
// must put in its box.
QImage PlainText(const QImage& like, int x, int y, const QString& text)
{
    // Size, format and pixel ratio are copied from the window's image so that the two can be
    // compared pixel by pixel.
    QImage ref(like.size(), like.format());
    ref.setDevicePixelRatio(like.devicePixelRatio());
    ref.fill(Qt::white);
    QFont font = QApplication::font();
    font.setStyleStrategy(QFont::NoAntialias);
    QPainter p(&ref);
    p.setFont(font);
    p.setPen(Qt::black);
    // drawText takes the baseline while TextOut takes the top of the box, hence the ascent added
    // to y.
    p.drawText(x, y + QFontMetrics(font, &ref).ascent(), text);
    return ref;
}

TEST_F(Dc, TextIsQtsPlainTextInTheBoxOfItsMetrics)
{
    // Widened from 120 so that the longer texts are not cut at the right edge.
    OuterWidgetOf(W)->resize(400, 40);
    TClientDC dc(W);
    QFont font = QApplication::font();
    font.setStyleStrategy(QFont::NoAntialias);
    // The texts cover runs of blanks, blanks at both ends, letter pairs a font may kern, and
    // two-byte characters.
    const char* texts[] = {"Page = [0]   Ech [003] =100   Curseur=100", "  spaces around  ", "AVATAR Wave To",
                           "G\xC3\xA9n\xC3\xA9rateur \xC3\xA0 \xC3\xA7", "1"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        dc.FillRect(W.GetClientRect(), TBrush(TColor::Black));
        dc.TextOut(5, 5, text, -1);
        const QImage img = WindowImage(W);
        const QString s = QString::fromUtf8(text);
        // Measured for the image as the paint device, so that its resolution counts in the widths.
        const QFontMetrics metrics(font, &img);
        const QRect box(5, 5, metrics.horizontalAdvance(s), metrics.height());
        EXPECT_EQ(WhiteBox(img), box);
        const QImage ref = PlainText(img, 5, 5, s);
        // Differences are summed so that a wrong text gives one failure with a count instead of
        // one for each pixel.
        int differ = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                differ += img.pixelColor(x, y) != ref.pixelColor(x, y);
        EXPECT_EQ(differ, 0);
    }
}

TEST_F(Dc, TextFollowsAChangeOfTheApplicationFont)
{
    OuterWidgetOf(W)->resize(400, 60);
    TClientDC dc(W);
    const auto boxOf = [&] {
        dc.FillRect(W.GetClientRect(), TBrush(TColor::Black));
        dc.TextOut(5, 5, "Page", -1);
        return WhiteBox(WindowImage(W));
    };
    const QFont before = QApplication::font();
    // pointSize is -1 for a font set in pixels, and doubling that would mean nothing.
    ASSERT_GT(before.pointSize(), 0);
    const QRect normal = boxOf();
    QFont big = before;
    big.setPointSize(before.pointSize() * 2);
    QApplication::setFont(big);
    const QRect large = boxOf();
    // Put back before the checks, since the application font is shared with the tests that follow.
    QApplication::setFont(before);
    EXPECT_EQ(large.height(), QFontMetrics(big).height());
    EXPECT_GT(large.width(), normal.width());
    // The same DC must return to the old size as well, so a font kept from the first or second
    // drawing would fail.
    EXPECT_EQ(boxOf(), normal);
}

TEST_F(Dc, TheClipBoxIsTheClientArea)
{
    TClientDC dc(W);
    TRect r;
    EXPECT_TRUE(dc.GetClipBox(r));
    EXPECT_EQ(r, TRect(0, 0, 120, 80));
    // The DC stays open across the resize, so the box must be worked out at the call and not when
    // the DC was made.
    OuterWidgetOf(W)->resize(60, 30);
    EXPECT_TRUE(dc.GetClipBox(r));
    EXPECT_EQ(r, TRect(0, 0, 60, 30));
}

}  // namespace

// The client area on screens of other device pixel ratios: the program
// draws in its own units, the image holds device pixels, and what is shown
// is the image, one device pixel to one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QTest>
#include <cmath>
#include <functional>
#include <vector>

#include "platform/dc.h"
#include "platform/testing.h"
#include "platform/window.h"
#include "scaled_screens.h"

namespace {

class TScaledWin : public TWindow {
public:
    TScaledWin() : TWindow(nullptr) {}

    struct TCall {
        TRect Rect;
        bool Erase;
    };
    std::vector<TCall> Calls;
    std::vector<TPoint> Moves;
    std::function<void(TWindow&)> Draw;  // what Paint draws, if anything

    void Paint(TDC&, bool erase, TRect& rect) override
    {
        Calls.push_back({rect, erase});
        if (Draw)
            Draw(*this);
    }
    void EvMouseMove(UINT, const TPoint& p) { Moves.push_back(p); }

    DECLARE_RESPONSE_TABLE(TScaledWin);
};

DEFINE_RESPONSE_TABLE1(TScaledWin, TWindow)
    {WM_MOUSEMOVE, 0, v_U_POINT_Dispatch, &TScaledWin::EvMouseMove},
    {0, 0, nullptr, nullptr},
END_RESPONSE_TABLE;

// A shown window of 201 × 121 units on the screen of `ratio`.
class Scaled : public ::testing::TestWithParam<qreal> {
protected:
    void SetUp() override { Show(W, Ratio()); }

    static void Show(TScaledWin& w, qreal ratio)
    {
        w.Create();
        OuterWidgetOf(w)->resize(201, 121);
        OuterWidgetOf(w)->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(OuterWidgetOf(w)));
        ASSERT_TRUE(PutOnScreen(OuterWidgetOf(w), ratio)) << "no screen of ratio " << ratio;
        UpdateWindow(w);
        ProcessEvents();
        w.Calls.clear();
    }

    qreal Ratio() const { return GetParam(); }

    // A scene of every kind of drawing but text, on a gray ground.
    static void DrawScene(TWindow& w)
    {
        TClientDC dc(w);
        dc.FillRect(w.GetClientRect(), TBrush(TColor::Gray));
        for (int i = 0; i < 12; ++i) {
            dc.Rectangle(10 * i + 3, 100 - 7 * i, 10 * i + 13, 110);
            if (i % 2)
                dc.FillRect(TRect(10 * i + 4, 101 - 7 * i, 10 * i + 12, 109), TBrush(TColor::LtBlue));
            dc.MoveToEx(10 * i + 4, 112);
            dc.LineTo(10 * i + 12, 112);
        }
        dc.FillRect(TRect(61, 7, 67, 50), TBrush(TColor::Black));
        dc.MoveToEx(150, 10);
        dc.LineTo(190, 47);
        dc.SelectObject(TPen(TColor::Black, 3));
        dc.Rectangle(150, 60, 170, 75);
    }

    TScaledWin W;
};

TEST_P(Scaled, TheImageHoldsTheClientAreaInDevicePixels)
{
    EXPECT_EQ(W.GetClientRect(), TRect(0, 0, 201, 121));
    const QImage image = WindowImage(W);
    EXPECT_EQ(image.devicePixelRatio(), Ratio());
    EXPECT_EQ(image.width(), std::ceil(201 * Ratio()));
    EXPECT_EQ(image.height(), std::ceil(121 * Ratio()));
}

// Every device pixel shows one of the unit pixels it lies on: no gap, no
// seam and no blur between shapes that meet, whatever the ratio.
TEST_P(Scaled, EachDevicePixelShowsAUnitPixelUnderIt)
{
    TScaledWin one;
    Show(one, 1);
    DrawScene(one);
    DrawScene(W);
    const QImage units = WindowImage(one);
    const QImage device = WindowImage(W);
    const qreal r = Ratio();
    int mismatches = 0;
    // A sliver past the last unit's rounded edge is background.
    for (int y = 0; y < std::lround(121 * r); ++y) {
        for (int x = 0; x < std::lround(201 * r); ++x) {
            const QRgb got = At(device, x, y);
            bool found = false;
            for (int uy = int(std::floor(y / r)); uy <= int(std::floor((y + 1) / r - 1e-9)) && !found; ++uy)
                for (int ux = int(std::floor(x / r)); ux <= int(std::floor((x + 1) / r - 1e-9)) && !found; ++ux)
                    found = units.valid(ux, uy) && At(units, ux, uy) == got;
            if (!found && ++mismatches < 5)
                ADD_FAILURE() << "device pixel " << x << "," << y << " is " << std::hex << got;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// A 1-unit pen stays one unit wide: between floor and ceil of the ratio in
// device pixels, and exactly the ratio where it is whole.
TEST_P(Scaled, AOneUnitEdgeIsOneUnitWide)
{
    TClientDC dc(W);
    dc.FillRect(W.GetClientRect(), TBrush(TColor::Gray));
    for (int i = 0; i < 8; ++i)
        dc.Rectangle(10 * i, 20, 10 * i + 10, 60);
    const QImage image = WindowImage(W);
    const int row = int(40 * Ratio());
    std::vector<int> runs;
    for (int x = 0, run = 0; x < int(80 * Ratio()); ++x) {
        run = At(image, x, row) == Black ? run + 1 : 0;
        if (run > 0 && At(image, x + 1, row) != Black)
            runs.push_back(run);
    }
    // Edges of neighbouring rectangles meet: one run at each end, double ones between.
    ASSERT_EQ(runs.size(), 9u);
    for (size_t i = 0; i < runs.size(); ++i) {
        const int units = i == 0 || i == 8 ? 1 : 2;
        EXPECT_GE(runs[i], int(std::floor(units * Ratio()))) << i;
        EXPECT_LE(runs[i], int(std::ceil(units * Ratio()))) << i;
        if (Ratio() == std::floor(Ratio())) {
            EXPECT_EQ(runs[i], units * Ratio()) << i;
        }
    }
}

// What is drawn at any time, in any part, reaches the screen whole: the
// shown device pixels equal the image.
TEST_P(Scaled, TheScreenShowsTheImageOneToOne)
{
    DrawScene(W);
    QRandomGenerator random(14);
    TClientDC dc(W);
    for (int i = 0; i < 60; ++i) {
        const int x = random.bounded(-5, 200), y = random.bounded(-5, 120);
        const TColor colors[] = {TColor::Black, TColor::White, TColor::LtBlue, TColor::Gray};
        dc.FillRect(TRect(x, y, x + random.bounded(1, 15), y + random.bounded(1, 15)), TBrush(colors[i % 4]));
        if (i % 7 == 0)
            ProcessEvents();
        if (i % 10 == 0)
            W.InvalidateRect(TRect(x, 0, x + 10, 80), true);
    }
    UpdateWindow(W);
    ProcessEvents();
    const QImage image = WindowImage(W);
    const QImage shown = Shown(WidgetOf(W));
    ASSERT_FALSE(shown.isNull());
    const int width = std::min(image.width(), shown.width());
    const int height = std::min(image.height(), shown.height());
    EXPECT_GE(width, image.width() / 2);
    EXPECT_GE(height, image.height() / 2);
    int mismatches = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (At(image, x, y) != At(shown, x, y) && ++mismatches < 5)
                ADD_FAILURE() << "shown pixel " << x << "," << y << " differs from the image";
    EXPECT_EQ(mismatches, 0);
}

// The device pixels of `got` and `expected` up to the last whole unit of
// a client of `units`, and no further than both reach.
int Mismatches(const QImage& got, const QImage& expected, QSize units, qreal ratio)
{
    const int width = std::min({got.width(), expected.width(), int(std::lround(units.width() * ratio))});
    const int height = std::min({got.height(), expected.height(), int(std::lround(units.height() * ratio))});
    int mismatches = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (At(got, x, y) != At(expected, x, y) && ++mismatches < 5)
                ADD_FAILURE() << "pixel " << x << "," << y;
    return mismatches;
}

// A Paint over most of the window is drawn straight where Qt shows it and
// reaches the image only when the image is next needed. Either way its
// pixels are those of the same drawing done outside Paint, text included,
// and what is drawn after it, or a resize, builds on them.
TEST_P(Scaled, ALargePaintShowsAndKeepsWhatTheSameDrawingOutsidePaintDoes)
{
    const auto draw = [](TWindow& w) {
        DrawScene(w);
        TClientDC(w).TextOut(5, 5, "Page = [0]   Ech [003]", -1);
    };
    const auto after = [](TWindow& w) { TClientDC(w).FillRect(TRect(20, 20, 47, 31), TBrush(TColor::LtBlue)); };
    TScaledWin outside;
    Show(outside, Ratio());
    draw(outside);
    const QImage drawn = WindowImage(outside);
    after(outside);
    ProcessEvents();
    const QImage drawnThenAfter = WindowImage(outside);
    draw(outside);
    TClientDC(outside).FillRect(TRect(30, 40, 75, 70), TBrush(TColor::SysWindow));
    const QImage drawnThenErased = WindowImage(outside);
    const QSize units(201, 121);

    W.Draw = draw;
    W.Invalidate(true);
    ProcessEvents();
    W.Draw = nullptr;
    ASSERT_EQ(W.Calls.size(), 1u);
    {
        SCOPED_TRACE("shown, before the image is asked for");
        const QImage shown = Shown(WidgetOf(W));
        ASSERT_GE(shown.width(), int(units.width() * Ratio()) / 2);
        EXPECT_EQ(Mismatches(shown, drawn, units, Ratio()), 0);
    }
    {
        SCOPED_TRACE("drawn outside Paint after it");
        after(W);
        ProcessEvents();
        EXPECT_EQ(Mismatches(WindowImage(W), drawnThenAfter, units, Ratio()), 0);
        EXPECT_EQ(Mismatches(Shown(WidgetOf(W)), drawnThenAfter, units, Ratio()), 0);
    }
    {
        SCOPED_TRACE("a small Paint after it");
        W.Draw = draw;
        W.Invalidate(true);
        ProcessEvents();
        W.Draw = nullptr;
        W.InvalidateRect(TRect(30, 40, 75, 70), true);
        ProcessEvents();
        EXPECT_EQ(Mismatches(Shown(WidgetOf(W)), drawnThenErased, units, Ratio()), 0);
        EXPECT_EQ(Mismatches(WindowImage(W), drawnThenErased, units, Ratio()), 0);
    }
    {
        SCOPED_TRACE("a resize right after the Paint");
        W.Draw = draw;
        W.Invalidate(true);
        ProcessEvents();
        W.Draw = nullptr;
        OuterWidgetOf(W)->resize(241, 151);
        ProcessEvents();
        ASSERT_EQ(W.GetClientRect(), TRect(0, 0, 241, 151));
        EXPECT_EQ(Mismatches(WindowImage(W), drawn, units, Ratio()), 0);
    }
}

// The mouse lands in the unit whose device pixels it is over: Qt reports
// device pixel k of the window as k / ratio, and to the client the same
// rounded to whole units; each device pixel must give its own unit.
TEST_P(Scaled, TheMouseIsInTheUnitItIsSeenOver)
{
    {
        TClientDC dc(W);
        for (int x = 0; x < 40; ++x)
            dc.FillRect(TRect(x, 0, x + 1, 121), TBrush(x % 2 ? TColor::Black : TColor::White));
    }
    const QImage image = WindowImage(W);
    QWidget* client = WidgetOf(W);
    for (int k = 0; k < int(40 * Ratio()); ++k) {
        W.Moves.clear();
        const QPointF at(k / Ratio(), 30.0 + 0.5 / Ratio());
        const QPointF local(at.toPoint());
        QMouseEvent e(QEvent::MouseMove, local, at, client->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(client, &e);
        ASSERT_EQ(W.Moves.size(), 1u) << k;
        EXPECT_EQ(W.Moves[0].y, 30) << k;
        const QRgb seen = At(image, k, int(30 * Ratio()));
        EXPECT_EQ(seen, W.Moves[0].x % 2 ? Black : White) << "device pixel " << k << " gave unit " << W.Moves[0].x;
    }
}

// Another screen, another ratio: the image is made anew at once and the
// whole client area is painted again, erased first.
TEST_P(Scaled, MovingToAnotherScreenPaintsEverythingAtItsRatio)
{
    const qreal other = Ratio() == 2 ? 1 : 2;
    ASSERT_TRUE(PutOnScreen(OuterWidgetOf(W), other));
    ProcessEvents();
    EXPECT_EQ(WindowImage(W).devicePixelRatio(), other);
    EXPECT_EQ(WindowImage(W).width(), std::ceil(201 * other));
    ASSERT_EQ(W.Calls.size(), 1u);
    EXPECT_EQ(W.Calls[0].Rect, TRect(0, 0, 201, 121));
    EXPECT_TRUE(W.Calls[0].Erase);

    DrawScene(W);
    W.Calls.clear();
    ASSERT_TRUE(PutOnScreen(OuterWidgetOf(W), Ratio()));
    ProcessEvents();
    const QImage image = WindowImage(W);
    EXPECT_EQ(image.devicePixelRatio(), Ratio());
    ASSERT_EQ(W.Calls.size(), 1u);
    EXPECT_EQ(W.Calls[0].Rect, TRect(0, 0, 201, 121));
    // Erased, not an enlargement of the old pixels.
    EXPECT_EQ(At(image, int(64 * Ratio()), int(30 * Ratio())), White);
    EXPECT_EQ(Shown(WidgetOf(W)).pixel(int(64 * Ratio()), int(30 * Ratio())) | 0xFF000000u, White);
}

// The glyphs are those Qt draws for plain text at the ratio, in the box.
TEST_P(Scaled, TextGlyphsAreQtsPlainText)
{
    TClientDC dc(W);
    QFont font = QApplication::font();
    font.setStyleStrategy(QFont::NoAntialias);
    for (const char* text : {"Page = [0]   Ech [003]", "AVA Wave", "\xC3\xA9 \xC3\xA0 \xC3\xA7"}) {
        SCOPED_TRACE(text);
        dc.FillRect(W.GetClientRect(), TBrush(TColor::Black));
        dc.TextOut(5, 5, text, -1);
        const QImage image = WindowImage(W);
        // The last device row and column may lie past the last whole unit,
        // where no fill reaches: the box is looked for before them.
        QRect box;
        for (int y = 0; y < image.height() - 1; ++y)
            for (int x = 0; x < image.width() - 1; ++x)
                if (At(image, x, y) == White)
                    box |= QRect(x, y, 1, 1);
        ASSERT_FALSE(box.isEmpty());
        QImage ref(image.size(), image.format());
        ref.setDevicePixelRatio(image.devicePixelRatio());
        ref.fill(Qt::white);
        QPainter p(&ref);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(5, 5 + QFontMetrics(font, &ref).ascent(), QString::fromUtf8(text));
        p.end();
        int differ = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                differ += At(image, x, y) != At(ref, x, y);
        EXPECT_EQ(differ, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Ratios, Scaled, ::testing::Values(2.0, 1.25, 1.5, 1.75),
                         [](const auto& info) { return "x" + std::to_string(int(info.param * 100)); });

// The box and glyphs of one text at ratio 1 and 2.
struct TTextShots {
    QImage One;
    QImage Two;
};

TTextShots DrawText(const char* text)
{
    TTextShots shots;
    for (qreal ratio : {1.0, 2.0}) {
        TScaledWin w;
        w.Create();
        OuterWidgetOf(w)->resize(300, 60);
        OuterWidgetOf(w)->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(OuterWidgetOf(w)));
        EXPECT_TRUE(PutOnScreen(OuterWidgetOf(w), ratio));
        TClientDC dc(w);
        dc.FillRect(w.GetClientRect(), TBrush(TColor::Black));
        dc.TextOut(5, 5, text, -1);
        (ratio == 1 ? shots.One : shots.Two) = WindowImage(w);
    }
    return shots;
}

QRect WhiteBox(const QImage& img)
{
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (At(img, x, y) == White)
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST(ScaledText, TextIsDrawnAtDeviceResolutionInTheSameBox)
{
    const TTextShots shots = DrawText("Page = [0]   Ech [003] =100   Curseur=100");
    const QRect one = WhiteBox(shots.One);
    const QRect two = WhiteBox(shots.Two);
    ASSERT_FALSE(one.isEmpty());
    EXPECT_EQ(one.topLeft(), QPoint(5, 5));
    EXPECT_EQ(one.height(), QFontMetrics(QApplication::font()).height());
    // The same box in units, twice as many device pixels.
    EXPECT_EQ(two, QRect(one.x() * 2, one.y() * 2, one.width() * 2, one.height() * 2));

    // Black and white only, and glyph edges inside 2 × 2 blocks: no unit
    // pixel enlarged, as the 1× text scaled up would be.
    int splitBlocks = 0, black = 0;
    for (int y = two.top(); y < two.bottom(); y += 2) {
        for (int x = two.left(); x < two.right(); x += 2) {
            const QRgb c[] = {At(shots.Two, x, y), At(shots.Two, x + 1, y), At(shots.Two, x, y + 1),
                              At(shots.Two, x + 1, y + 1)};
            for (QRgb v : c) {
                ASSERT_TRUE(v == Black || v == White) << x << "," << y;
                black += v == Black;
            }
            splitBlocks += !(c[0] == c[1] && c[1] == c[2] && c[2] == c[3]);
        }
    }
    EXPECT_GT(black, 100);
    EXPECT_GT(splitBlocks, 20);
    const QImage enlarged = shots.One.scaled(shots.One.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    EXPECT_NE(enlarged.copy(two).convertToFormat(QImage::Format_RGB32),
              shots.Two.copy(two).convertToFormat(QImage::Format_RGB32));
}

}  // namespace

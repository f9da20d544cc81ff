// The view on high-density screens: the same bars in the same units, drawn
// in device pixels; partial repaints at fractional ratios leave no seam.
#include <QCoreApplication>
#include <QMenuBar>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTest>
#include <QWindow>
#include <cmath>

#include "program_fixture.h"
#include "scaled_screens.h"

namespace {

class ScaledView : public ProgramTest {
protected:
    void OnScreen(qreal ratio)
    {
        ASSERT_TRUE(PutOnScreen(OuterWidgetOf(*frame)->window(), ratio)) << "no screen of ratio " << ratio;
        SetClientSize(645, 300);
    }

    // The mouse over device pixel (x, y) of the view, as Qt reports it: in
    // the window, device pixel over the ratio; in the view, rounded to whole
    // units, less the view's offset. The view's pixels start where that
    // offset rounds to (at 1.5, 19 units of menu bar make 28.5 device
    // pixels: the view starts on the 29th).
    void Mouse(QEvent::Type type, int x, int y, Qt::MouseButton button = Qt::NoButton)
    {
        QWidget* client = WidgetOf(*view);
        const qreal r = client->devicePixelRatioF();
        const QPoint offset = client->mapTo(client->window(), QPoint(0, 0));
        const QPointF scene((x + std::round(offset.x() * r)) / r, (y + std::round(offset.y() * r)) / r);
        const QPointF local(scene.toPoint() - offset);
        QMouseEvent e(type, local, scene, client->mapToGlobal(local), button,
                      type == QEvent::MouseButtonPress ? button : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(client, &e);
    }
    void Click(int x, int y)
    {
        Mouse(QEvent::MouseButtonPress, x, y, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, x, y, Qt::LeftButton);
    }
};

// At 2× a bar covers twice its unit rectangle in device pixels, and all but
// the status line's text is the 1× view enlarged: the same look, only sharp.
TEST_F(ScaledView, AtTwiceTheBarsAreTheirUnitRectanglesDoubled)
{
    valeur[3] = 100;
    valeur[5] = 255;
    curx = 630;
    OnScreen(1);
    view->Invalidate(true);
    const QImage one = Shot();
    OnScreen(2);
    const QImage two = Shot();
    ASSERT_EQ(two.size(), one.size() * 2);
    const int base = Base();

    // Column 3: edge from x 30 to 39 and y base - 100 to base - 1, fill
    // inside down to the base line, underline at base + 2 from x 31 to 38.
    for (int y = 2 * (base - 102); y < 2 * (base + 5); ++y) {
        for (int x = 2 * 29; x < 2 * 41; ++x) {
            const int ux = x / 2, uy = y / 2;
            QRgb want = White;
            if (ux >= 30 && ux < 40 && uy >= base - 100 && uy < base)
                want = ux == 30 || ux == 39 || uy == base - 100 ? Black : Blue;
            if (ux > 30 && ux < 39 && uy == base)
                want = Blue;
            if (ux > 30 && ux < 39 && uy == base + 2)
                want = Black;
            ASSERT_EQ(At(two, x, y), want) << "device pixel " << x << "," << y;
        }
    }

    const QImage enlarged = one.scaled(two.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const int textBottom = 2 * 30;  // the status line lies above
    const auto rows = [](const QImage& image, int from, int to) {
        return image.copy(0, from, image.width(), to - from).convertToFormat(QImage::Format_RGB32);
    };
    EXPECT_EQ(rows(two, textBottom, two.height()), rows(enlarged, textBottom, two.height()));
    EXPECT_NE(rows(two, 0, textBottom), rows(enlarged, 0, textBottom));
}

// Wherever the mouse is seen over a bar's device pixels, a press sets that
// bar's sample to the level of that row.
TEST_F(ScaledView, APressSetsTheSampleAndLevelItIsSeenOver)
{
    for (qreal ratio : {2.0, 1.25, 1.5, 1.75}) {
        OnScreen(ratio);
        const int base = Base();
        const auto edge = [&](int u) { return int(std::floor(u * ratio + 0.5)); };
        struct Case {
            int X, Y;  // device pixel
            int Sample, Level;
        };
        const Case cases[] = {
            {edge(30), edge(base - 100), 3, 100},         // the first device pixel of the unit
            {edge(40) - 1, edge(base - 99) - 1, 3, 100},  // the last one
            {edge(40), edge(base - 99), 4, 99},
            {edge(10) - 1, edge(base) - 1, 0, 1},
            {edge(10), edge(base + 1) - 1, 1, 0},
        };
        for (const Case& c : cases) {
            valeur[c.Sample] = 7;
            Click(c.X, c.Y);
            EXPECT_EQ(valeur[c.Sample], c.Level) << "ratio " << ratio << ", device pixel " << c.X << "," << c.Y;
        }
    }
}

// The first move into the view, whatever the pointer was over before (the
// view's scroll bar, the menu bar, another window), reaches the view: the
// cursor box and the status line follow it, and a press there sets the
// sample and level that the box outlines. Through the window system, as a
// pointer that jumps (a tablet, a remote desktop) moves.
TEST_F(ScaledView, TheFirstMoveIntoTheViewIsSeenWhereverThePointerCameFrom)
{
    QWidget top;  // another window, beside the frame
    top.resize(80, 80);
    top.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
    for (qreal ratio : {1.0, 2.0}) {
        OnScreen(ratio);
        ASSERT_TRUE(PutOnScreen(&top, ratio));
        top.move(top.screen()->geometry().topLeft() + QPoint(900, 600));
        ProcessEvents();
        QWidget* main = OuterWidgetOf(*frame)->window();
        QWindow* window = main->windowHandle();
        QWidget* client = WidgetOf(*view);
        auto inWindow = [&](QWidget* w, QPoint p) { return w->mapTo(main, p); };
        const QScrollBar* bar = OuterWidgetOf(*view)->findChild<QScrollBar*>();
        QMenuBar* menu = main->findChild<QMenuBar*>();
        ASSERT_TRUE(bar && bar->isVisible() && menu);
        const int base = Base();
        struct Source {
            const char* name;
            std::function<void()> hover;
        };
        const Source sources[] = {
            {"the scroll bar", [&] { QTest::mouseMove(window, inWindow(const_cast<QScrollBar*>(bar), bar->rect().center())); }},
            {"the menu bar", [&] { QTest::mouseMove(window, inWindow(menu, menu->actionGeometry(menu->actions()[0]).center())); }},
            {"another window", [&] { QTest::mouseMove(top.windowHandle(), QPoint(40, 40)); }},
        };
        int x = 123;
        for (const Source& source : sources) {
            SCOPED_TRACE(std::string("ratio ") + std::to_string(ratio) + ", from " + source.name);
            QTest::mouseMove(window, inWindow(client, QPoint(x + 200, 150)));  // somewhere else first
            source.hover();
            ProcessEvents();
            const QPoint at(x, base - 77);
            QTest::mouseMove(window, inWindow(client, at));
            EXPECT_EQ(curx, 10 * (x / 10));
            EXPECT_EQ(cury, 77);
            valeur[x / 10] = 3;
            QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, inWindow(client, at));
            QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, inWindow(client, at));
            EXPECT_EQ(valeur[x / 10], cury);
            x += 61;
        }
    }
}

class ScaledSweep : public ScaledView, public ::testing::WithParamInterface<qreal> {};

// Moves invalidate one column at a time; after many of them, with clicks
// and paints in between, the view is what a full repaint draws, and the
// screen shows it.
TEST_P(ScaledSweep, PartialRepaintsEqualAFullOne)
{
    OnScreen(GetParam());
    const qreal r = GetParam();
    for (int i = 0; i < 256; ++i)
        valeur[i] = static_cast<uint8_t>((i * 37) % 200);
    view->Invalidate(true);
    Shot();

    QRandomGenerator random(14);
    const int width = int(645 * r), height = int(300 * r);
    for (int step = 0; step < 400; ++step) {
        const int x = random.bounded(width), y = random.bounded(height);
        Mouse(QEvent::MouseMove, x, y);
        if (step % 9 == 0)
            Click(x, y);
        if (step % 5 == 0)
            ProcessEvents();
    }
    // Sideways at one level and straight down in one column as well.
    for (int x = 0; x < width; x += 3)
        Mouse(QEvent::MouseMove, x, height / 2);
    for (int y = 0; y < height; y += 2)
        Mouse(QEvent::MouseMove, int(95 * r), y);
    const QImage partial = Shot();
    ProcessEvents();
    const QImage shown = Shown(WidgetOf(*view));

    // A full repaint is drawn straight where Qt shows it.
    view->Invalidate(true);
    ProcessEvents();
    const QImage shownFull = Shown(WidgetOf(*view));
    const QImage full = Shot();
    ASSERT_EQ(partial.size(), full.size());
    int stale = 0;
    for (int y = 0; y < full.height(); ++y)
        for (int x = 0; x < full.width(); ++x)
            if (At(partial, x, y) != At(full, x, y) && ++stale < 5)
                ADD_FAILURE() << "device pixel " << x << "," << y << " differs from a full repaint";
    EXPECT_EQ(stale, 0);

    // The offscreen grab reaches only as far as the frame's size in units.
    for (const QImage& screen : {shown, shownFull}) {
        SCOPED_TRACE(&screen == &shown ? "after the moves" : "after the full repaint");
        ASSERT_GE(screen.width(), full.width() / 2);
        ASSERT_GE(screen.height(), full.height() / 3);
        int unshown = 0;
        for (int y = 0; y < std::min(screen.height(), full.height()); ++y)
            for (int x = 0; x < std::min(screen.width(), full.width()); ++x)
                if (At(screen, x, y) != At(full, x, y) && ++unshown < 5)
                    ADD_FAILURE() << "the screen shows device pixel " << x << "," << y << " stale";
        EXPECT_EQ(unshown, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Ratios, ScaledSweep, ::testing::Values(1.25, 1.5, 1.75, 2.0),
                         [](const auto& info) { return "x" + std::to_string(int(info.param * 100)); });

}  // namespace

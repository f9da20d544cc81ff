// The view's full repaint and mouse move over all 256 columns against a
// bare QWidget of the same size drawing the same bars with QPainter, each
// measured until Qt has shown it. scripts/bench runs this at 1× and again
// under QT_SCALE_FACTOR=2.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <cstdlib>
#include <string>

#include "bare_bars.h"
#include "state/state.h"
#include "micro.h"
#include "program.h"

namespace {

constexpr int AllColumnsWidth = 2600;  // 256 columns of 10 pixels and a little more
constexpr int ClientHeight = 340;      // the frame's default

TProgramWindow& Window()
{
    static std::unique_ptr<TProgramWindow> w;
    if (!w) {
        LoadSineWave();
        w = std::make_unique<TProgramWindow>(AllColumnsWidth);
        AtEnd([] { w.reset(); });
    }
    return *w;
}

// The floor, the size of the view's client area, as a window of its own.
struct TBare {
    TBareBars Widget{valeur};
    TShownWatch Watch{&Widget};
};

TBare& Bare()
{
    static std::unique_ptr<TBare> b;
    if (!b) {
        const QSize size = Window().Client()->size();
        b = std::make_unique<TBare>();
        b->Widget.resize(size);
        b->Widget.show();
        b->Watch.UntilShown();
        AtEnd([] { b.reset(); });
    }
    return *b;
}

void Move(QWidget* client, QPoint pos)
{
    QMouseEvent event(QEvent::MouseMove, QPointF(pos), QPointF(client->mapToGlobal(pos)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(client, &event);
}

// Back and forth between two neighbouring columns in the middle, at two
// levels, so that every move leaves a column and changes the status line.
template <class Shown>
void Moves(benchmark::State& state, QWidget* widget, Shown shown)
{
    const int x = widget->width() / 2;
    const int base = widget->height() - 10;
    const QPoint a(x - 5, base - 60), b(x + 5, base - 180);
    Move(widget, a);
    shown();
    bool there = false;
    for (auto _ : state) {
        Move(widget, there ? a : b);
        there = !there;
        if (!shown()) {
            state.SkipWithError("the move was never shown");
            break;
        }
    }
}

bool Sized(benchmark::State& state)
{
    const QSize size = Window().Client()->size();
    if (size == QSize(AllColumnsWidth, ClientHeight))
        return true;
    const std::string error = "the view is " + std::to_string(size.width()) + "x" + std::to_string(size.height()) +
                              ", not the size asked for";
    state.SkipWithError(error.c_str());
    return false;
}

void BM_MouseMove(benchmark::State& state)
{
    if (Sized(state))
        Moves(state, Window().Client(), [] { return Window().UntilShown(); });
}

void BM_BareMouseMove(benchmark::State& state)
{
    if (Sized(state))
        Moves(state, &Bare().Widget, [] { return Bare().Watch.UntilShown(); });
}

void BM_FullRepaint(benchmark::State& state)
{
    if (!Sized(state))
        return;
    for (auto _ : state) {
        Window().View().Invalidate(true);
        if (!Window().UntilShown()) {
            state.SkipWithError("the repaint was never shown");
            break;
        }
    }
}

void BM_BareFullRepaint(benchmark::State& state)
{
    if (!Sized(state))
        return;
    TBare& bare = Bare();
    for (auto _ : state) {
        bare.Widget.update();
        if (!bare.Watch.UntilShown()) {
            state.SkipWithError("the repaint was never shown");
            break;
        }
    }
}

BENCHMARK(BM_MouseMove)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareMouseMove)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareFullRepaint)->Unit(benchmark::kMicrosecond);

const bool Registered = [] {
    const char* scale = std::getenv("QT_SCALE_FACTOR");
    const bool doubled = scale && std::string(scale) == "2";
    const std::string at = doubled ? ", 2x" : ", 1x";
    AddGoal("full repaint vs a bare QWidget, 2600x340" + at, "BM_FullRepaint", "BM_BareFullRepaint",
            doubled ? 1.3 : 1.5);
    AddGoal("mouse move vs a bare QWidget, 2600x340" + at, "BM_MouseMove", "BM_BareMouseMove", 1.10);
    return true;
}();

}  // namespace

// A mouse move against a full repaint of the same view, each measured until
// Qt has shown it: over all 256 columns, and at the frame's default size.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include "memory/memory.h"
#include "micro.h"
#include "program.h"

namespace {

constexpr int AllColumnsWidth = 2600;  // 256 columns of 10 pixels and a little more

TProgramWindow& Window(int clientWidth)
{
    static std::unique_ptr<TProgramWindow> windows[2];
    std::unique_ptr<TProgramWindow>& w = windows[clientWidth == 0 ? 0 : 1];
    if (!w) {
        LoadSineWave();
        w = std::make_unique<TProgramWindow>(clientWidth);
        AtEnd([&w] { w.reset(); });
    }
    return *w;
}

void Move(QWidget* client, QPoint pos)
{
    QMouseEvent event(QEvent::MouseMove, QPointF(pos), QPointF(client->mapToGlobal(pos)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(client, &event);
}

// Back and forth between two neighbouring columns in the middle, at two
// levels, so that every move leaves a column.
bool Sized(benchmark::State& state, TProgramWindow& w, int clientWidth)
{
    if (clientWidth == 0 || w.Client()->width() == clientWidth)
        return true;
    state.SkipWithError("the view did not get the width asked for");
    return false;
}

void MouseMove(benchmark::State& state, int clientWidth)
{
    TProgramWindow& w = Window(clientWidth);
    if (!Sized(state, w, clientWidth))
        return;
    QWidget* client = w.Client();
    const int x = client->width() / 2;
    const int base = client->height() - 10;
    const QPoint a(x - 5, base - 60), b(x + 5, base - 180);
    Move(client, a);
    w.UntilShown();
    bool there = false;
    for (auto _ : state) {
        Move(client, there ? a : b);
        there = !there;
        if (!w.UntilShown()) {
            state.SkipWithError("the move was never shown");
            break;
        }
    }
}

void FullRepaint(benchmark::State& state, int clientWidth)
{
    TProgramWindow& w = Window(clientWidth);
    if (!Sized(state, w, clientWidth))
        return;
    for (auto _ : state) {
        w.View().Invalidate(true);
        if (!w.UntilShown()) {
            state.SkipWithError("the repaint was never shown");
            break;
        }
    }
}

void BM_MouseMove256(benchmark::State& state) { MouseMove(state, AllColumnsWidth); }
void BM_FullRepaint256(benchmark::State& state) { FullRepaint(state, AllColumnsWidth); }
void BM_MouseMoveDefault(benchmark::State& state) { MouseMove(state, 0); }
void BM_FullRepaintDefault(benchmark::State& state) { FullRepaint(state, 0); }
BENCHMARK(BM_MouseMove256)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullRepaint256)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MouseMoveDefault)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullRepaintDefault)->Unit(benchmark::kMicrosecond);

const bool Registered = [] {
    AddGoal("a mouse move vs a full repaint, 256 columns", "BM_MouseMove256", "BM_FullRepaint256", 0.05);
    AddGoal("a mouse move vs a full repaint, default size", "BM_MouseMoveDefault", "BM_FullRepaintDefault", 0.15);
    return true;
}();

}  // namespace

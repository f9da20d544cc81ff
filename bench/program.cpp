/*
 * Builds the program's frame around a real view and tells when Qt has finished painting a widget.
 * The window constructor shows the frame, corrects its width and only then attaches a watch to the
 * client widget. From there an event filter raises a count, which UntilShown reads while it pumps
 * events.
 */
#include "program.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <cmath>

#include "state/state.h"
#include "platform/testing.h"
#include "res/resources.h"

namespace {

class TPaintCounter : public QObject {
public:
    explicit TPaintCounter(int& count) : Count(count) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++Count;
        // False passes the event on; true would swallow it and the widget would never paint.
        return false;
    }

private:
    int& Count;
};

}  // namespace

TProgramWindow::TProgramWindow(int clientWidth) : ViewPtr(new TMyWindow(nullptr))
{
    Frame = std::make_unique<TFrameWindow>(nullptr, MAIN_CAPTION, ViewPtr, false, nullptr);
    Frame->AssignMenu(1);
    Frame->Create();
    QWidget* top = OuterWidgetOf(*Frame)->window();
    top->show();
    ProcessEvents();
    if (clientWidth > 0) {
        // Adds the missing client width to the outer width: an outer 640 around a client 630,
        // asked for 2600, becomes 2610. Each try measures again once events have run, and the loop
        // gives up after five.
        for (int tries = 0; tries < 5 && ViewPtr->GetClientRect().Width() != clientWidth; ++tries) {
            top->resize(top->width() + clientWidth - ViewPtr->GetClientRect().Width(), top->height());
            ProcessEvents();
        }
    }
    Watch = std::make_unique<TShownWatch>(Client());
    ProcessEvents();
}

TProgramWindow::~TProgramWindow()
{
    // The watch goes first, because its destructor still uses the client widget to remove the
    // filter.
    Watch.reset();
    Frame.reset();
    ProcessEvents();
}

QWidget* TProgramWindow::Client() const
{
    return WidgetOf(*ViewPtr);
}

TShownWatch::TShownWatch(QWidget* widget) : Widget(widget), Counter(std::make_unique<TPaintCounter>(Paints))
{
    Widget->installEventFilter(Counter.get());
}

TShownWatch::~TShownWatch()
{
    Widget->removeEventFilter(Counter.get());
}

bool TShownWatch::UntilShown()
{
    // A paint event leaves what it drew outside its own region to a next
    // one, which Qt delivers a round later: shown once two rounds in a row
    // paint nothing more.
    const int before = Paints;
    int seen = Paints;
    int quiet = 0;
    // With a paint in round 0, rounds 1 and 2 must be quiet, so the earliest success is the third
    // round. If no paint arrives during the call, all 30 rounds run and the result is false.
    for (int round = 0; round < 30; ++round) {
        QCoreApplication::processEvents();
        quiet = Paints == seen ? quiet + 1 : 0;
        seen = Paints;
        if (Paints != before && quiet == 2)
            return true;
    }
    return false;
}

void LoadSineWave()
{
    // The sine restarts on every page. Its peak is 127.5 + 127.5 = 255, which still fits a byte.
    for (int i = 0; i < MEMORY_SIZE; ++i)
        valeur[i] = static_cast<uint8_t>(std::lround(127.5 + 127.5 * std::sin(2 * M_PI * (i % PAGE_SIZE) / PAGE_SIZE)));
}

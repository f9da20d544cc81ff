#include "program.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <cmath>

#include "memory/memory.h"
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
        for (int tries = 0; tries < 5 && ViewPtr->GetClientRect().Width() != clientWidth; ++tries) {
            top->resize(top->width() + clientWidth - ViewPtr->GetClientRect().Width(), top->height());
            ProcessEvents();
        }
    }
    PaintCounter = std::make_unique<TPaintCounter>(Paints);
    Client()->installEventFilter(PaintCounter.get());
    ProcessEvents();
}

TProgramWindow::~TProgramWindow()
{
    Client()->removeEventFilter(PaintCounter.get());
    Frame.reset();
    ProcessEvents();
}

QWidget* TProgramWindow::Client() const
{
    return WidgetOf(*ViewPtr);
}

bool TProgramWindow::UntilShown()
{
    // Shown once a round of events paints nothing more: a paint event
    // leaves what it drew outside its own region to a next one.
    const int before = Paints;
    int seen = Paints;
    for (int round = 0; round < 20; ++round) {
        QCoreApplication::processEvents();
        if (Paints != before && Paints == seen)
            return true;
        seen = Paints;
    }
    return false;
}

void LoadSineWave()
{
    for (int i = 0; i < MEMORY_SIZE; ++i)
        valeur[i] = static_cast<uint8_t>(std::lround(127.5 + 127.5 * std::sin(2 * M_PI * (i % PAGE_SIZE) / PAGE_SIZE)));
}

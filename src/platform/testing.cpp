#include "testing.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "observer.h"
#include "startup_p.h"
#include "surface_p.h"

namespace {

class TBeepRecorder : public TPlatformObserver {
public:
    void Beeped(UINT type) override { BeepLog().push_back(type); }
};

// The handles HandleOf gave out; a widget's entry dies with the widget.
std::vector<std::pair<QPointer<QWidget>, TWindow*>>& Handles()
{
    static std::vector<std::pair<QPointer<QWidget>, TWindow*>> handles;
    return handles;
}

}  // namespace

HWND HandleOf(const TWindow& window)
{
    std::erase_if(Handles(), [](const auto& entry) { return !entry.first; });
    QWidget* widget = WidgetOf(window);
    if (widget && !WindowOf(reinterpret_cast<HWND>(widget)))
        Handles().emplace_back(widget, const_cast<TWindow*>(&window));
    return reinterpret_cast<HWND>(widget);
}

TWindow* WindowOf(HWND handle)
{
    for (const auto& [widget, window] : Handles())
        if (widget && widget.data() == reinterpret_cast<QWidget*>(handle))
            return window;
    return nullptr;
}

void InvalidateRect(HWND handle, const TRect* rect, bool erase)
{
    if (TWindow* window = WindowOf(handle)) {
        if (rect)
            window->InvalidateRect(*rect, erase);
        else
            window->Invalidate(erase);
    } else if (auto* widget = reinterpret_cast<QWidget*>(handle)) {
        if (rect)
            widget->update(ToQRect(*rect));
        else
            widget->update();
    }
}

void UpdateWindow(TWindow& window)
{
    if (TSurface* surface = window.Surface())
        surface->RunPaint();
}

std::string CaptionOf(const TWindow& window)
{
    const QWidget* outer = OuterWidgetOf(window);
    return outer && outer->isWindow() ? outer->windowTitle().toStdString() : std::string();
}

std::unique_ptr<QApplication> MakeTestApplication(int& argc, char** argv)
{
    static TBeepRecorder recorder;
    auto app = std::make_unique<QApplication>(argc, argv);
    SetUpPlatform(*app);
    SetPlatformObserver(&recorder);
    return app;
}

std::vector<UINT>& BeepLog()
{
    static std::vector<UINT> log;
    return log;
}

QImage WindowImage(const TWindow& window)
{
    TSurface* surface = window.Surface();
    if (!surface)
        return QImage();
    surface->SyncImageSize();
    surface->Settle();
    return surface->Image.copy();
}

std::pair<int, int> ScrollRangeOf(const TWindow& window)
{
    const TSurface* surface = window.Surface();
    return surface ? std::pair{surface->ScrollMin, surface->ScrollMax} : std::pair{0, 0};
}

void ProcessEvents(int ms)
{
    // A few rounds: a paint request posts the blit that shows it, and so on.
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (ms > 0) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

QPointer<QObject> OnNextModal(std::function<void(QWidget* modal)> answer, int timeoutMs)
{
    // Long, as it costs only when a modal never gets the keyboard; the
    // answer then runs anyway, and whatever it checks of the focus fails.
    constexpr qint64 ActivationPatienceMs = 10000;
    auto* timer = new QTimer(qApp);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    // A modal already up when the poll is armed is not the next one.
    QPointer<QWidget> before = QApplication::activeModalWidget();
    // Shown is not yet active: the window system activates a new window a
    // moment later (long on a loaded machine), and until then the keyboard
    // and the focus that the answer looks at are still elsewhere. A user
    // answers a window once it has the keyboard; so does the poll.
    auto seen = std::make_shared<QElapsedTimer>();
    QObject::connect(timer, &QTimer::timeout, timer, [=]() mutable {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal == before)
            modal = nullptr;
        else
            before = nullptr;
        if (!modal && clock->elapsed() < timeoutMs)
            return;
        if (modal && !modal->isActiveWindow()) {
            if (!seen->isValid())
                seen->start();
            if (seen->elapsed() < ActivationPatienceMs)
                return;
        }
        timer->stop();
        timer->deleteLater();
        if (modal)
            answer(modal);
    });
    timer->start(20);
    return timer;
}

bool ClickButton(QWidget* modal, const QString& text)
{
    if (!modal)
        return false;
    for (QAbstractButton* button : modal->findChildren<QAbstractButton*>()) {
        QString label = button->text();
        label.remove(QLatin1Char('&'));
        if (label == text && button->isEnabled()) {
            button->click();
            return true;
        }
    }
    return false;
}

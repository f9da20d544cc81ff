// Every window wholly on the screen it opens on: no larger than the room
// the screen has for windows, and moved the least to lie in it.
#include "onscreen_p.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <set>

namespace {

constexpr char KeepOnScreenProperty[] = "zandrelKeepOnScreen";

// The frame a window manager put round the window; none before it has
// decorated the shown window, and none without a window manager.
QMargins FrameOf(const QWidget& window)
{
    const QWindow* handle = window.windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

void Fit(QWidget& window)
{
    const QMargins margins = FrameOf(window);
    const QRect frame = window.geometry().marginsAdded(margins);
    const QRect fitted = FittedIn(RoomOf(window), frame);
    if (fitted == frame)
        return;
    window.resize(fitted.size().shrunkBy(margins));
    window.move(fitted.topLeft());  // the frame's corner, as for any top-level window
}

class TKeepOnScreen final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (!watched->isWidgetType())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!window->isWindow() || !(qobject_cast<QDialog*>(window) || window->property(KeepOnScreenProperty).toBool()))
            return false;
        switch (e->type()) {
        case QEvent::Show:
            if (e->spontaneous() || Showing.count(window))
                return false;
            // The window places and sizes itself first, then it is fitted,
            // before it is mapped.
            Showing.insert(window);
            QCoreApplication::sendEvent(window, e);
            Showing.erase(window);
            Fit(*window);
            Undecorated.insert(window);
            return true;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowActivate:
            if (!window->isVisible() || FrameOf(*window).isNull() || Fitting.count(window))
                return false;
            // The frame's first look fits the main window once; a dialog or
            // a box is kept on the screen at every change, because on a
            // loaded machine the window manager's own placing can come
            // after that first look and undo it.
            if (Undecorated.erase(window) || (e->type() != QEvent::WindowActivate && qobject_cast<QDialog*>(window))) {
                Fitting.insert(window);
                Fit(*window);
                Fitting.erase(window);
            }
            return false;
        case QEvent::Hide:
            Undecorated.erase(window);
            return false;
        default:
            return false;
        }
    }

private:
    std::set<const QWidget*> Showing;      // whose Show event is being delivered
    std::set<const QWidget*> Undecorated;  // shown, their frame not known yet
    std::set<const QWidget*> Fitting;      // being fitted: its own moves wait
};

}  // namespace

QRect RoomOf(const QWidget& window)
{
    const QScreen* screen = window.screen();
    if (!screen)
        return QRect();
    QRect room = screen->availableGeometry();
    // At a fractional ratio Qt rounds the frame's margins and the window's
    // size to whole units each, and their device pixels can come to one
    // more than the screen has: a unit is left spare there.
    const qreal ratio = screen->devicePixelRatio();
    if (ratio != std::floor(ratio))
        room.adjust(0, 0, -1, -1);
    return room;
}

QRect FittedIn(const QRect& room, const QRect& frame)
{
    if (room.isEmpty())
        return frame;
    const QSize size = frame.size().boundedTo(room.size());
    const int x = std::clamp(frame.x(), room.left(), room.left() + room.width() - size.width());
    const int y = std::clamp(frame.y(), room.top(), room.top() + room.height() - size.height());
    return QRect(QPoint(x, y), size);
}

void InstallKeepOnScreen(QApplication& app)
{
    app.installEventFilter(new TKeepOnScreen(&app));
}

void KeepOnScreen(QWidget& window)
{
    window.setProperty(KeepOnScreenProperty, true);
}

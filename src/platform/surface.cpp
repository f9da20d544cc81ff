// A plain window's client area: a widget showing a backing image that the
// window's DCs draw into, and the platform's invalidate/erase/Paint cycle.
#include <QCloseEvent>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QLayout>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>

#include "dc.h"
#include "surface_p.h"

namespace {

const QColor Background(TColor::SysWindow.Red(), TColor::SysWindow.Green(), TColor::SysWindow.Blue());

// Paint runs from a posted event of low priority, as WM_PAINT comes only
// when the queue holds nothing else.
const QEvent::Type PaintRequest = static_cast<QEvent::Type>(QEvent::registerEventType());
// Parts drawn while a Qt paint event ran are shown by a later one.
const QEvent::Type BlitRequest = static_cast<QEvent::Type>(QEvent::registerEventType());

UINT KeyState(const QMouseEvent* e)
{
    UINT keys = 0;
    if (e->buttons() & Qt::LeftButton)
        keys |= MK_LBUTTON;
    if (e->buttons() & Qt::RightButton)
        keys |= MK_RBUTTON;
    if (e->modifiers() & Qt::ShiftModifier)
        keys |= MK_SHIFT;
    if (e->modifiers() & Qt::ControlModifier)
        keys |= MK_CONTROL;
    return keys;
}

LPARAM PointParam(const QPoint& p)
{
    return MAKELPARAM(p.x(), p.y());
}

class TClientWidget : public QWidget {
public:
    TClientWidget(TSurface& surface, QWidget* parent) : QWidget(parent), S(surface)
    {
        setMouseTracking(true);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == PaintRequest) {
            S.PaintPosted = false;
            if (isVisible())
                S.RunPaint();
            return true;
        }
        if (e->type() == BlitRequest) {
            update(S.PendingBlit);
            S.PendingBlit = QRegion();
            return true;
        }
        return QWidget::event(e);
    }

    void paintEvent(QPaintEvent* e) override
    {
        if (S.PaintPending) {
            S.InPaintEvent = true;
            S.RunPaint();
            S.InPaintEvent = false;
        } else {
            S.SyncImageSize();
        }
        QPainter p(this);
        for (const QRect& r : e->region())
            p.drawImage(r, S.Image, r);
        p.end();
        S.PendingBlit -= e->region();
        if (!S.PendingBlit.isEmpty())
            QCoreApplication::postEvent(this, new QEvent(BlitRequest));
    }

    void resizeEvent(QResizeEvent*) override
    {
        S.SyncImageSize();
        S.Owner.SendMessage(WM_SIZE, 0, MAKELPARAM(width(), height()));
    }

    // Qt grabs the mouse while a button is down; the platform does not, so
    // what happens outside the client area is not the window's.
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (rect().contains(e->position().toPoint()))
            S.Owner.SendMessage(WM_MOUSEMOVE, KeyState(e), PointParam(e->position().toPoint()));
    }

    void mousePressEvent(QMouseEvent* e) override { Press(e); }
    // Without double-click messages the second press is a press.
    void mouseDoubleClickEvent(QMouseEvent* e) override { Press(e); }

    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (!rect().contains(e->position().toPoint()))
            return;
        if (e->button() == Qt::LeftButton)
            S.Owner.SendMessage(WM_LBUTTONUP, KeyState(e), PointParam(e->position().toPoint()));
        else if (e->button() == Qt::RightButton)
            S.Owner.SendMessage(WM_RBUTTONUP, KeyState(e), PointParam(e->position().toPoint()));
    }

private:
    void Press(QMouseEvent* e)
    {
        if (e->button() == Qt::LeftButton)
            S.Owner.SendMessage(WM_LBUTTONDOWN, KeyState(e), PointParam(e->position().toPoint()));
        else if (e->button() == Qt::RightButton)
            S.Owner.SendMessage(WM_RBUTTONDOWN, KeyState(e), PointParam(e->position().toPoint()));
    }

    TSurface& S;
};

// The client area over the scroll bar; a top-level one closes through WM_CLOSE.
class TOuterWidget : public QWidget {
public:
    TOuterWidget(TSurface& surface, QWidget* parent) : QWidget(parent), S(surface) {}

protected:
    void closeEvent(QCloseEvent* e) override
    {
        if (isWindow())
            HandleCloseEvent(S.Owner, this, e);
    }

    void moveEvent(QMoveEvent*) override
    {
        if (!S.Client)
            return;
        const QPoint origin = isWindow() ? S.Client->mapToGlobal(QPoint(0, 0)) : pos();
        S.Owner.SendMessage(WM_MOVE, 0, PointParam(origin));
    }

private:
    TSurface& S;
};

}  // namespace

TSurface::~TSurface()
{
    delete Outer.data();
}

void TSurface::Make(TWindow& window)
{
    auto surface = std::make_unique<TSurface>(window);
    QWidget* parent = window.Parent ? window.Parent->Widget() : nullptr;
    auto* outer = new TOuterWidget(*surface, parent);
    surface->Outer = outer;
    auto* layout = new QVBoxLayout(outer);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    surface->Client = new TClientWidget(*surface, outer);
    surface->Bar = MakeScrollBar(*surface, outer);
    layout->addWidget(surface->Client, 1);
    layout->addWidget(surface->Bar);
    if (!parent)
        outer->resize(640, 400);
    QWidget* client = surface->Client;
    window.SurfacePtr = std::move(surface);
    window.SetOuterWidget(outer, client);
}

QSize TSurface::ClientSize() const
{
    if (!Client)
        return QSize();
    // A hidden widget gets no layout pass: place the client as it would.
    if (Outer && !Outer->isVisible()) {
        if (QLayout* layout = Outer->layout()) {
            layout->activate();
            if (layout->geometry() != Outer->rect())
                layout->setGeometry(Outer->rect());
        }
    }
    return Client->size();
}

void TSurface::SyncImageSize()
{
    const QSize size = ClientSize();
    if (Image.size() == size)
        return;
    const QRect oldArea(QPoint(0, 0), Image.size());
    QImage next(size, QImage::Format_RGB32);
    if (!next.isNull()) {
        next.fill(Background);
        if (!Image.isNull()) {
            QPainter p(&next);
            p.drawImage(0, 0, Image);
        }
    }
    Image = next;

    const QRect area(QPoint(0, 0), size);
    EraseArea &= area;
    PaintBounds &= area;
    if (PaintBounds.isEmpty()) {
        PaintPending = false;
        EraseArea = QRegion();
    }
    for (const QRect& r : QRegion(area) - QRegion(oldArea))
        Invalidate(r, true);
}

void TSurface::Invalidate(const QRect& area, bool erase)
{
    SyncImageSize();
    const QRect clipped = area.normalized() & QRect(QPoint(0, 0), ClientSize());
    if (clipped.isEmpty())
        return;
    if (erase)
        EraseArea += clipped;
    PaintBounds |= clipped;
    PaintPending = true;
    if (!PaintPosted && Client) {
        PaintPosted = true;
        QCoreApplication::postEvent(Client, new QEvent(PaintRequest), Qt::LowEventPriority);
    }
}

void TSurface::RunPaint()
{
    SyncImageSize();
    if (!PaintPending)
        return;
    const QRegion erase = EraseArea;
    const QRect bounds = PaintBounds;
    // Cleared first: what Paint invalidates belongs to the next paint.
    EraseArea = QRegion();
    PaintBounds = QRect();
    PaintPending = false;

    if (!erase.isEmpty() && !Image.isNull()) {
        QPainter p(&Image);
        for (const QRect& r : erase)
            p.fillRect(r, Background);
        p.end();
        for (const QRect& r : erase)
            Touch(r);
    }
    TPaintDC dc(Owner);
    TRect rect = ToTRect(bounds);
    Owner.Paint(dc, !erase.isEmpty(), rect);
}

void TSurface::Touch(const QRect& area)
{
    const QRect clipped = area & QRect(QPoint(0, 0), Image.size());
    if (clipped.isEmpty() || !Client)
        return;
    if (InPaintEvent)
        PendingBlit += clipped;
    else
        Client->update(clipped);
}

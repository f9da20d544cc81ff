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
#include <algorithm>
#include <cmath>

#include "dc.h"
#include "surface_p.h"
#include "window_p.h"

namespace {

const QColor Background(TColor::SysWindow.Red(), TColor::SysWindow.Green(), TColor::SysWindow.Blue());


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

// The device edge of unit edge u.
int Edge(int u, qreal ratio)
{
    return static_cast<int>(std::floor(u * ratio + 0.5));
}

// The unit that device pixel k belongs to: Edge(u) <= k < Edge(u + 1).
int UnitOfPixel(int k, qreal ratio)
{
    int u = static_cast<int>(std::floor(k / ratio));
    while (Edge(u + 1, ratio) <= k)
        ++u;
    while (Edge(u, ratio) > k)
        --u;
    return u;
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
        // Another screen may have another ratio: the image follows at once,
        // before Qt repaints the window there.
        if (e->type() == QEvent::ScreenChangeInternal)
            S.SyncImageSize();
        return QWidget::event(e);
    }

    void paintEvent(QPaintEvent* e) override
    {
        // A new size or ratio found only now is painted before it is shown.
        S.SyncImageSize();
        if (S.PaintPending) {
            S.InPaintEvent = true;
            S.RunPaint();
            S.InPaintEvent = false;
        }
        // Device pixels one to one: the image has the painter's ratio, and
        // each part starts on a whole device pixel of it; Qt's clip keeps
        // what lies outside the part. Each part is drawn under a clip
        // rectangle of its own, as under the clip of the whole region Qt
        // takes its slow path (it even starts threads).
        S.Requested.clear();
        QPainter p(this);
        for (const QRect& r : e->region()) {
            const QRect source = S.DeviceCover(r) & S.Image.rect();
            if (source.isEmpty())
                continue;
            const QRectF shown(QPointF(source.topLeft()) / S.Ratio, QSizeF(source.size()) / S.Ratio);
            p.setClipRect(shown);
            p.drawImage(shown.topLeft(), S.Image, QRectF(source));
        }
        p.end();
        // Parts drawn while this event ran, outside its region, are shown by
        // the next one.
        S.PendingBlit -= e->region();
        if (!S.PendingBlit.isEmpty())
            update(S.PendingBlit);
        S.PendingBlit = QRegion();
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
        const QPoint at = S.UnitAt(e->scenePosition());
        if (rect().contains(at))
            S.Owner.SendMessage(WM_MOUSEMOVE, KeyState(e), PointParam(at));
    }

    void mousePressEvent(QMouseEvent* e) override { Press(e); }
    // Without double-click messages the second press is a press.
    void mouseDoubleClickEvent(QMouseEvent* e) override { Press(e); }

    void mouseReleaseEvent(QMouseEvent* e) override
    {
        const QPoint at = S.UnitAt(e->scenePosition());
        if (!rect().contains(at))
            return;
        if (e->button() == Qt::LeftButton)
            S.Owner.SendMessage(WM_LBUTTONUP, KeyState(e), PointParam(at));
        else if (e->button() == Qt::RightButton)
            S.Owner.SendMessage(WM_RBUTTONUP, KeyState(e), PointParam(at));
    }

private:
    void Press(QMouseEvent* e)
    {
        const QPoint at = S.UnitAt(e->scenePosition());
        if (e->button() == Qt::LeftButton)
            S.Owner.SendMessage(WM_LBUTTONDOWN, KeyState(e), PointParam(at));
        else if (e->button() == Qt::RightButton)
            S.Owner.SendMessage(WM_RBUTTONDOWN, KeyState(e), PointParam(at));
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

// Runs the surface's pending Paint when its window takes Qt's update
// request, before Qt paints: what Paint draws outside the invalidated area
// (a cursor, a status line) is then part of the same paint event instead of
// a second one.
class TUpdateHook : public QObject {
public:
    explicit TUpdateHook(TSurface& surface) : S(surface) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::UpdateRequest && S.PaintPending && S.Client && S.Client->isVisible())
            S.RunPaint();
        return false;
    }

private:
    TSurface& S;
};

}  // namespace

TSurface::~TSurface()
{
    if (UpdatedWindow)
        UpdatedWindow->removeEventFilter(UpdateHook.get());
    delete Outer.data();
}

void TSurface::Make(TWindow& window)
{
    auto surface = std::make_unique<TSurface>(window);
    QWidget* parent = window.Parent ? WidgetOf(*window.Parent) : nullptr;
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
    const qreal ratio = Client ? Client->devicePixelRatioF() : 1.0;
    if (Size == size && Ratio == ratio)
        return;
    // At another ratio the old pixels are of no use: all is painted anew.
    const bool rescaled = Ratio != ratio;
    const QRect oldArea = rescaled ? QRect() : QRect(QPoint(0, 0), Size);
    QImage next;
    if (!size.isEmpty()) {
        // Rounded up: below a menu bar the client may start on a half device
        // pixel and so span one more than its size rounds to; that sliver
        // shows background, not what the screen held before.
        const QSize device(static_cast<int>(std::ceil(size.width() * ratio)),
                           static_cast<int>(std::ceil(size.height() * ratio)));
        next = QImage(device, QImage::Format_RGB32);
        next.setDevicePixelRatio(ratio);
        next.fill(Background);
        if (!Image.isNull() && !rescaled) {
            QPainter p(&next);
            p.drawImage(QPointF(0, 0), Image);
        }
    }
    Image = next;
    Size = size;
    Ratio = ratio;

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
    // Qt's own update runs Paint with the next paint, which, like WM_PAINT,
    // comes once the queue holds nothing else.
    if (!Client)
        return;
    QWidget* window = Client->window();
    if (window != UpdatedWindow) {
        if (!UpdateHook)
            UpdateHook = std::make_unique<TUpdateHook>(*this);
        if (UpdatedWindow)
            UpdatedWindow->removeEventFilter(UpdateHook.get());
        window->installEventFilter(UpdateHook.get());
        UpdatedWindow = window;
    }
    Request(Covering(clipped));
}

void TSurface::Request(const QRect& shown)
{
    for (const QRect& r : Requested) {
        if (r.contains(shown))
            return;
    }
    Client->update(shown);
    // Qt drops what a hidden widget asks; it paints the whole widget again
    // once it is shown.
    constexpr size_t MostRequested = 8;
    if (Client->isVisible() && Client->updatesEnabled() && Requested.size() < MostRequested)
        Requested.push_back(shown);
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

    for (const QRect& r : erase) {
        Fill(r, Background.rgb());
        Touch(r);
    }
    TPaintDC dc(Owner);
    TRect rect = ToTRect(bounds);
    Owner.Paint(dc, !erase.isEmpty(), rect);
}

void TSurface::Touch(const QRect& area)
{
    const QRect clipped = area & QRect(QPoint(0, 0), Size);
    if (clipped.isEmpty() || !Client)
        return;
    const QRect shown = Covering(clipped);
    if (InPaintEvent)
        PendingBlit += shown;
    else
        Request(shown);
}

void TSurface::Fill(const QRect& units, QRgb color)
{
    const QRect device = ToDevice(units) & Image.rect();
    if (device.isEmpty())
        return;
    // The pixels are reached once (each scanLine() would check for sharing
    // again); rows that span the image are one run.
    const qsizetype stride = Image.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
    QRgb* first = reinterpret_cast<QRgb*>(Image.bits()) + device.top() * stride + device.left();
    const qsizetype width = device.width();
    if (width == stride) {
        std::fill_n(first, width * device.height(), color);
        return;
    }
    for (int y = 0; y < device.height(); ++y, first += stride)
        std::fill_n(first, width, color);
}

QRect TSurface::ToDevice(const QRect& units) const
{
    const QRect r = units.normalized();
    if (Ratio == 1)
        return r;
    const int left = Edge(r.left(), Ratio);
    const int top = Edge(r.top(), Ratio);
    return QRect(left, top, Edge(r.left() + r.width(), Ratio) - left, Edge(r.top() + r.height(), Ratio) - top);
}

QRect TSurface::DeviceCover(const QRect& units) const
{
    const QRect r = units.normalized();
    const int left = static_cast<int>(std::floor(r.left() * Ratio));
    const int top = static_cast<int>(std::floor(r.top() * Ratio));
    const int right = static_cast<int>(std::ceil((r.left() + r.width()) * Ratio));
    const int bottom = static_cast<int>(std::ceil((r.top() + r.height()) * Ratio));
    return QRect(left, top, right - left, bottom - top);
}

QRect TSurface::Covering(const QRect& units) const
{
    const QRect device = ToDevice(units);
    if (device.isEmpty())
        return QRect();
    const int left = static_cast<int>(std::floor(device.left() / Ratio));
    const int top = static_cast<int>(std::floor(device.top() / Ratio));
    const int right = static_cast<int>(std::ceil((device.left() + device.width()) / Ratio));
    const int bottom = static_cast<int>(std::ceil((device.top() + device.height()) / Ratio));
    return QRect(left, top, right - left, bottom - top);
}

QPoint TSurface::UnitAt(const QPointF& scenePosition) const
{
    // Device pixel k of the window comes as k / ratio. The image starts on
    // the device pixel that the client's offset in the window rounds to, as
    // Qt places what the client paints.
    const QPoint offset = Client ? Client->mapTo(Client->window(), QPoint(0, 0)) : QPoint();
    const auto unit = [&](qreal v, int o) {
        const int k = static_cast<int>(std::floor(v * Ratio + 0.5)) - Edge(o, Ratio);
        return UnitOfPixel(k, Ratio);
    };
    return QPoint(unit(scenePosition.x(), offset.x()), unit(scenePosition.y(), offset.y()));
}

// A plain window's client area: a widget showing a backing image that the
// window's DCs draw into, and the platform's invalidate/erase/Paint cycle.
// A large Paint is drawn straight into Qt's own pixels when Qt paints, and
// into the image later, when the image is needed.
#include <QCloseEvent>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QLayout>
#include <QPaintEngine>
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

// Fills device pixels already cut to the image. A full repaint at 2× is
// millions of them: wider stores where the processor has them.
[[gnu::target_clones("avx2", "default")]] void FillPixels(QImage& image, const QRect& device, QRgb color)
{
    // The pixels are reached once (each scanLine() would check for sharing
    // again); rows that span the image are one run.
    const qsizetype stride = image.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
    QRgb* first = reinterpret_cast<QRgb*>(image.bits()) + device.top() * stride + device.left();
    const qsizetype width = device.width();
    if (width == stride) {
        std::fill_n(first, width * device.height(), color);
        return;
    }
    for (int y = 0; y < device.height(); ++y, first += stride)
        std::fill_n(first, width, color);
}

// Lays premultiplied ink with its corner at `at` over the image, inside `clip`.
void LayInk(QImage& image, const QImage& ink, const QPoint& at, const QRect& clip)
{
    const QRect area = QRect(at, ink.size()) & clip & image.rect();
    const qsizetype stride = image.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
    QRgb* pixels = reinterpret_cast<QRgb*>(image.bits());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const QRgb* from = reinterpret_cast<const QRgb*>(ink.constScanLine(y - at.y())) - at.x();
        QRgb* to = pixels + y * stride;
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb s = from[x];
            const int a = qAlpha(s);
            if (a == 255) {
                to[x] = s;
            } else if (a != 0) {
                const QRgb d = to[x];
                const auto over = [&](int sc, int dc) { return sc + (dc * (255 - a) + 127) / 255; };
                to[x] = qRgb(over(qRed(s), qRed(d)), over(qGreen(s), qGreen(d)), over(qBlue(s), qBlue(d)));
            }
        }
    }
}

// The 32-bit pixels Qt paints the client into during a paint event, as a
// view whose (0, 0) is the client's corner, and the parts of it this event
// may draw (in the view's coordinates). False when the painter does not
// reach such pixels one to one: a printer, a scaled or rotated grab.
bool ScreenPixels(QPainter& p, qreal ratio, const QSize& size, QImage& view, QRegion& allowed)
{
    QPaintEngine* engine = p.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster)
        return false;
    QPaintDevice* device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return false;
    auto* pixels = static_cast<QImage*>(device);
    if (pixels->format() != QImage::Format_RGB32 && pixels->format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    const QTransform t = p.deviceTransform();
    if (t.type() > QTransform::TxScale || !qFuzzyCompare(t.m11(), ratio) || !qFuzzyCompare(t.m22(), ratio))
        return false;
    // Where Qt puts the image's pixel (0, 0) when it draws the image: the
    // client's offset rounded as the painter rounds it.
    const QPoint corner(qRound(t.dx()), qRound(t.dy()));
    if (corner.x() < 0 || corner.y() < 0)
        return false;
    const QSize inside = (QRect(QPoint(0, 0), size) & QRect(-corner, pixels->size())).size();
    if (inside.isEmpty())
        return false;
    allowed = engine->systemClip().translated(-corner) & QRect(QPoint(0, 0), inside);
    if (allowed.isEmpty())
        return false;
    // The painter has made these pixels its own already; bits() would copy
    // them if anything else still shared them, and the view would miss.
    uchar* bits = const_cast<uchar*>(pixels->constBits()) + corner.y() * pixels->bytesPerLine() +
                  corner.x() * static_cast<qsizetype>(sizeof(QRgb));
    view = QImage(bits, inside.width(), inside.height(), pixels->bytesPerLine(), pixels->format());
    return true;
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
        S.Requested.clear();
        QPainter p(this);
        QImage screen;
        QRegion allowed;
        const bool direct = !S.Deferred.empty() && ScreenPixels(p, S.Ratio, S.Image.size(), screen, allowed);
        if (!direct)
            S.Settle();
        // What a deferred erase fills needs nothing of the image.
        QRegion blit;
        for (const QRect& r : e->region())
            blit += S.DeviceCover(r) & S.Image.rect();
        if (direct)
            blit -= S.DeferredCover;
        // Device pixels one to one, through a view of the image at ratio 1:
        // under the painter's scale Qt would copy pixel by pixel, here row
        // by row. Each part starts on a whole device pixel and is drawn
        // under a clip rectangle of its own, as under the clip of the whole
        // region Qt takes its slow path (it even starts threads).
        if (!blit.isEmpty()) {
            p.setWorldTransform(QTransform::fromScale(1 / S.Ratio, 1 / S.Ratio));
            const QImage& image = S.Image;
            const QImage pixels(image.constBits(), image.width(), image.height(), image.bytesPerLine(),
                                image.format());
            for (const QRect& source : blit) {
                p.setClipRect(source);
                p.drawImage(source.topLeft(), pixels, source);
            }
        }
        p.end();
        // Then what Paint drew, straight into Qt's pixels, only where this
        // event may draw: the rest of them may still be on their way to
        // the screen.
        if (direct) {
            for (const QRect& part : allowed)
                S.DrawDeferred(screen, part);
        }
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
        const QPoint at = S.UnitAt(*e);
        if (rect().contains(at))
            S.Owner.SendMessage(WM_MOUSEMOVE, KeyState(e), PointParam(at));
    }

    void mousePressEvent(QMouseEvent* e) override { Press(e); }
    // Without double-click messages the second press is a press.
    void mouseDoubleClickEvent(QMouseEvent* e) override { Press(e); }

    void mouseReleaseEvent(QMouseEvent* e) override
    {
        const QPoint at = S.UnitAt(*e);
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
        const QPoint at = S.UnitAt(*e);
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
    if (rescaled) {
        ClearDeferred();
    } else {
        Settle();
    }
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

    // A small Paint (a column, the cursor) costs less drawn into the image
    // and copied than deferred: only a large one goes straight to Qt's
    // pixels. What an earlier Paint deferred is drawn into the image first,
    // unless this one erases all of it, as a full repaint does.
    const QRect all(QPoint(0, 0), Size);
    const bool hidesAll = (QRegion(all) - erase).isEmpty() && ToDevice(all).contains(Image.rect());
    if (hidesAll)
        ClearDeferred();
    else
        Settle();
    const QRect painted = ToDevice(bounds);
    const qint64 image = static_cast<qint64>(Image.width()) * Image.height();
    struct TRestore {
        bool& Flag;
        bool Was;
        ~TRestore() { Flag = Was; }
    } restore{Recording, Recording};
    Recording = static_cast<qint64>(painted.width()) * painted.height() >= image / 8;
    // All of it is to be shown: what is drawn inside needs no request of
    // its own (a full repaint would otherwise ask once per bar).
    RecordedBounds = QRect();
    if (Recording && Client) {
        Touch(bounds);
        RecordedBounds = bounds;
    }
    for (const QRect& r : erase) {
        Fill(r, Background.rgb());
        if (Recording)
            DeferredCover += ToDevice(r) & Image.rect();
        Touch(r);
    }
    TPaintDC dc(Owner);
    TRect rect = ToTRect(bounds);
    Owner.Paint(dc, !erase.isEmpty(), rect);
}

void TSurface::Touch(const QRect& area)
{
    const QRect clipped = area & QRect(QPoint(0, 0), Size);
    if (clipped.isEmpty() || !Client || (Recording && RecordedBounds.contains(clipped)))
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
    if (Recording) {
        Defer({device, color});
        return;
    }
    Settle();
    FillPixels(Image, device, color);
}

void TSurface::Ink(const QImage& ink, const QPoint& at)
{
    if ((QRect(at, ink.size()) & Image.rect()).isEmpty())
        return;
    if (Recording) {
        DeferredInk.push_back(ink);
        Defer({QRect(at, ink.size()), 0, static_cast<int>(DeferredInk.size() - 1)});
        return;
    }
    Settle();
    LayInk(Image, ink, at, Image.rect());
}

void TSurface::Defer(const TDeferred& op)
{
    // A fill of the whole image hides all that came before it.
    if (op.Ink < 0 && op.Device == Image.rect())
        ClearDeferred();
    Deferred.push_back(op);
    // Paints that never meet a use of the image would gather without end.
    constexpr size_t MostDeferred = 16384;
    constexpr size_t MostInk = 64;
    if (Deferred.size() > MostDeferred || DeferredInk.size() > MostInk)
        Settle();
}

void TSurface::DrawDeferred(QImage& target, const QRect& clip) const
{
    const QRect within = clip & target.rect();
    for (const TDeferred& op : Deferred) {
        if (op.Ink >= 0) {
            LayInk(target, DeferredInk[static_cast<size_t>(op.Ink)], op.Device.topLeft(), within);
            continue;
        }
        const QRect device = op.Device & within;
        if (!device.isEmpty())
            FillPixels(target, device, op.Color);
    }
}

void TSurface::Settle()
{
    if (Deferred.empty())
        return;
    DrawDeferred(Image, Image.rect());
    ClearDeferred();
}

void TSurface::ClearDeferred()
{
    Deferred.clear();
    DeferredInk.clear();
    DeferredCover = QRegion();
}

QRect TSurface::ToDevice(const QRect& units) const
{
    const QRect r = units.normalized();
    if (Ratio == 1)
        return r;
    // A whole ratio rounds nothing: each unit is its square of pixels.
    if (Ratio == 2)
        return QRect(r.left() * 2, r.top() * 2, r.width() * 2, r.height() * 2);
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

QPoint TSurface::UnitAt(const QMouseEvent& e) const
{
    const QPoint offset = Client ? Client->mapTo(Client->window(), QPoint(0, 0)) : QPoint();
    // Where the mouse is in the window. The client's own position is rounded
    // to whole units and the window's (scene) position is exact, but the
    // first move after the pointer has left a widget that follows hovering
    // (the scroll bar, the menu bar) still carries the scene position of
    // Qt's hover-leave, (-1, -1). A scene position a unit or more from the
    // client's is that one, and the client's is taken (Qt rounds the global
    // position as well): that one move may then land a unit beside the
    // device pixel at ratios above 1, the next is exact again.
    const QPointF rounded = e.position() + QPointF(offset);
    const QPointF scene = e.scenePosition();
    const bool stale = std::abs(scene.x() - rounded.x()) >= 1 || std::abs(scene.y() - rounded.y()) >= 1;
    const QPointF at = stale ? rounded : scene;
    // Device pixel k of the window comes as k / ratio. The image starts on
    // the device pixel that the client's offset in the window rounds to, as
    // Qt places what the client paints.
    const auto unit = [&](qreal v, int o) {
        const int k = static_cast<int>(std::floor(v * Ratio + 0.5)) - Edge(o, Ratio);
        return UnitOfPixel(k, Ratio);
    };
    return QPoint(unit(at.x(), offset.x()), unit(at.y(), offset.y()));
}

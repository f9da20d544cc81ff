// Inside the layer: a plain window's client area (widget, backing image,
// pending paint), its scroll bar, and the close handshake of top-level widgets.
//
// The program draws in units, its own pixels; the backing image holds device
// pixels at the screen's ratio. A unit edge u lies on the device edge
// round(u × ratio), so rectangles that meet in units meet in device pixels:
// no gap, no overlap, whatever the ratio.
#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <memory>
#include <vector>

#include "window.h"

class QCloseEvent;
class QMouseEvent;
class QScrollBar;
class QWidget;

inline QRect ToQRect(const TRect& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }
inline TRect ToTRect(const QRect& r) { return TRect(r.x(), r.y(), r.x() + r.width(), r.y() + r.height()); }

struct TSurface {
    explicit TSurface(TWindow& owner) : Owner(owner) {}
    ~TSurface();
    TSurface(const TSurface&) = delete;
    TSurface& operator=(const TSurface&) = delete;

    // Builds the widgets of a plain window: the client area over its
    // (hidden) scroll bar, in one outer widget.
    static void Make(TWindow& window);

    QSize ClientSize() const;
    // Keeps the image the size of the client area at the client's ratio;
    // what a growth exposes is invalidated with erase, as the platform does,
    // and a new ratio invalidates everything.
    void SyncImageSize();
    void Invalidate(const QRect& area, bool erase);
    // The paint cycle: erase what asked for it, one Paint with the bounding
    // rectangle of everything invalidated since the last one.
    void RunPaint();
    // Something was drawn into the image: show that part.
    void Touch(const QRect& area);

    // Fills the device pixels of a unit rectangle, cut to the image.
    void Fill(const QRect& units, QRgb color);
    // Lays ink (device pixels, premultiplied, at `at` in the image) over
    // what is there: glyphs.
    void Ink(const QImage& ink, const QPoint& at);
    // Draws what Paint left to draw into the image.
    void Settle();
    void ClearDeferred();
    // Device pixels of a unit rectangle, edges rounded as above.
    QRect ToDevice(const QRect& units) const;
    // Device pixels that a unit rectangle overlaps, even in part.
    QRect DeviceCover(const QRect& units) const;
    // The unit rectangle, rounded outward, that holds the device pixels of
    // `units` whole: what Qt must show when they change, as it rounds the
    // edges of what it updates at fractional ratios by itself.
    QRect Covering(const QRect& units) const;
    // The unit whose device pixels are under the mouse, from its position
    // in the window: Qt rounds the one it gives the client to whole units,
    // which at 2× puts every second device pixel into the next unit.
    QPoint UnitAt(const QMouseEvent& e) const;

    TWindow& Owner;
    QPointer<QWidget> Outer;  // owned, unless a parent widget took it first
    QWidget* Client = nullptr;
    QScrollBar* Bar = nullptr;
    QImage Image;      // device pixels, its ratio set, Size × Ratio rounded up
    QSize Size{0, 0};  // the image in units
    qreal Ratio = 1;

    // "needs Paint"
    QRegion EraseArea;
    QRect PaintBounds;
    bool PaintPending = false;

    // What Paint draws goes straight into Qt's buffer when Qt paints, and
    // into the image only when the image is next needed (drawing outside
    // Paint, a resize): a full repaint then writes each pixel once. What
    // the window shows is the image with these drawn over it, in order.
    struct TDeferred {
        QRect Device;   // cut to the image
        QRgb Color;     // a fill
        int Ink = -1;   // or glyphs: DeferredInk[Ink], at Device's corner
    };
    bool Recording = false;  // a large Paint is running
    QRect RecordedBounds;    // its rectangle, already to be shown whole
    std::vector<TDeferred> Deferred;
    std::vector<QImage> DeferredInk;
    QRegion DeferredCover;  // device pixels a deferred erase fills whole
    void Defer(const TDeferred& op);
    // Draws the deferred operations into `target` (the image's device
    // pixels, in its coordinates), cut to `clip`.
    void DrawDeferred(QImage& target, const QRect& clip) const;

    // "touched, needs blit", gathered while a Qt paint event runs
    bool InPaintEvent = false;
    QRegion PendingBlit;
    // What Qt was asked to show since its last paint event: a part drawn
    // inside one of these is shown with it, without asking again (a full
    // repaint would otherwise ask once per bar). A few at most.
    std::vector<QRect> Requested;
    // Asks Qt to show `shown` (in units) with its next paint.
    void Request(const QRect& shown);

    // The window whose update request runs a pending Paint just before Qt
    // paints it, so that one paint event shows all that Paint drew.
    QPointer<QWidget> UpdatedWindow;
    std::unique_ptr<QObject> UpdateHook;

    // The application's scroll position, kept as set, even out of range.
    int ScrollMin = 0;
    int ScrollMax = 100;
    int ScrollPos = 0;
};

// scrollbar.cpp: the bar of a surface, hidden until ShowScrollBar.
QScrollBar* MakeScrollBar(TSurface& surface, QWidget* parent);

// A title-bar close becomes WM_CLOSE; the event is accepted only if the
// window decided to close (CloseOuterWidget) while handling it.
void HandleCloseEvent(TWindow& window, QWidget* outer, QCloseEvent* event);
// Closes a top-level window's widget without asking again.
void CloseOuterWidget(TWindow& window);

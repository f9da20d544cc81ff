// Inside the layer: a plain window's client area (widget, backing image,
// pending paint), its scroll bar, and the close handshake of top-level widgets.
#pragma once

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QRegion>

#include "window.h"

class QCloseEvent;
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
    // Keeps the image the size of the client area; what a growth exposes
    // is invalidated with erase, as the platform does.
    void SyncImageSize();
    void Invalidate(const QRect& area, bool erase);
    // The paint cycle: erase what asked for it, one Paint with the bounding
    // rectangle of everything invalidated since the last one.
    void RunPaint();
    // Something was drawn into the image: show that part.
    void Touch(const QRect& area);

    TWindow& Owner;
    QPointer<QWidget> Outer;  // owned, unless a parent widget took it first
    QWidget* Client = nullptr;
    QScrollBar* Bar = nullptr;
    QImage Image;

    // "needs Paint"
    QRegion EraseArea;
    QRect PaintBounds;
    bool PaintPending = false;
    bool PaintPosted = false;

    // "touched, needs blit", gathered while a Qt paint event runs
    bool InPaintEvent = false;
    QRegion PendingBlit;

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
// Closes a top-level widget without asking again.
void CloseOuterWidget(QWidget* outer);

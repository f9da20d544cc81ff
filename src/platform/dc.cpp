// Drawing into a window's backing image with the platform's pixel rules:
// no antialiasing, right and bottom edges exclusive, line end points left out.
// Coordinates are units; each unit pixel is filled as its block of device
// pixels, so a 1-unit pen stays one unit wide at any ratio, and text is
// rendered at device resolution.
#include "dc.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "surface_p.h"
#include "window.h"

namespace {

QRgb ToRgb(const TColor& c)
{
    return qRgb(c.Red(), c.Green(), c.Blue());
}

// The surface of a window with its image the size of its client area; null
// when the window has no surface (yet) or an empty client area.
TSurface* DrawableOf(TWindow& window)
{
    TSurface* surface = window.Surface();
    if (!surface)
        return nullptr;
    // A large Paint runs with the image synced just before it.
    if (!surface->Recording)
        surface->SyncImageSize();
    return surface->Image.isNull() ? nullptr : surface;
}

}  // namespace

TPen::TPen(const TColor& color, int width, int) : Color(color), Width(width) {}

TBrush::TBrush(const TColor& color) : Color(color) {}

TDC::TDC(TWindow& window)
    : Window(window), PenColor(TColor::Black), PenWidth(1)
{
}

// The status line is drawn on every mouse move: its font and metrics are
// made once, for as long as the application's font and the resolution of
// the image stay the same.
struct TDC::TTextFont {
    TTextFont(const QFont& base, const QPaintDevice& device)
        : Base(base), DpiX(device.logicalDpiX()), DpiY(device.logicalDpiY()), Font(Monochrome(base)),
          Metrics(Font, &device)
    {
    }

    static QFont Monochrome(QFont font)
    {
        font.setStyleStrategy(QFont::NoAntialias);
        return font;
    }

    bool Fits(const QFont& base, const QPaintDevice& device) const
    {
        return base == Base && device.logicalDpiX() == DpiX && device.logicalDpiY() == DpiY;
    }

    QFont Base;  // the application's font it was made from
    int DpiX, DpiY;
    QFont Font;
    QFontMetrics Metrics;  // in units
};

TDC::~TDC() = default;

TClientDC::TClientDC(TWindow& window) : TDC(window) {}

void TDC::SelectObject(const TPen& pen)
{
    PenColor = pen.Color;
    PenWidth = pen.Width;
}

bool TDC::GetClipBox(TRect& rect) const
{
    rect = Window.GetClientRect();
    return true;
}

bool TDC::Rectangle(int left, int top, int right, int bottom)
{
    if (right <= left || bottom <= top)
        return true;
    TSurface* surface = DrawableOf(Window);
    if (!surface)
        return Window.Surface() != nullptr;
    const QRect area(left, top, right - left, bottom - top);
    // The edge lies inside the rectangle, one pen width thick.
    const int edge = std::max(1, PenWidth);
    const int across = std::min(edge, area.width());
    const int down = std::min(edge, area.height());
    const QRgb pen = ToRgb(PenColor);
    surface->Fill(QRect(left, top, area.width(), down), pen);
    surface->Fill(QRect(left, bottom - down, area.width(), down), pen);
    surface->Fill(QRect(left, top, across, area.height()), pen);
    surface->Fill(QRect(right - across, top, across, area.height()), pen);
    const QRect inside = area.adjusted(edge, edge, -edge, -edge);
    if (inside.isValid())
        surface->Fill(inside, ToRgb(TColor::White));
    surface->Touch(area);
    return true;
}

bool TDC::FillRect(const TRect& rect, const TBrush& brush)
{
    if (rect.IsEmpty())
        return true;
    TSurface* surface = DrawableOf(Window);
    if (!surface)
        return Window.Surface() != nullptr;
    const QRect area = ToQRect(rect);
    surface->Fill(area, ToRgb(brush.Color));
    surface->Touch(area);
    return true;
}

bool TDC::MoveToEx(int x, int y, TPoint* old)
{
    if (old)
        *old = Pos;
    Pos = TPoint(x, y);
    return true;
}

bool TDC::LineTo(int x, int y)
{
    const TPoint from = Pos;
    Pos = TPoint(x, y);
    TSurface* surface = DrawableOf(Window);
    if (!surface)
        return Window.Surface() != nullptr;
    const QRgb pen = ToRgb(PenColor);
    const QRect shown(QPoint(std::min(from.x, x), std::min(from.y, y)), QPoint(std::max(from.x, x), std::max(from.y, y)));
    // A level or upright line is the run of pixels from its start up to,
    // and without, its end point: one fill.
    if (from.y == y || from.x == x) {
        const QRect run = from.y == y ? QRect(from.x < x ? from.x : x + 1, y, std::abs(x - from.x), 1)
                                      : QRect(x, from.y < y ? from.y : y + 1, 1, std::abs(y - from.y));
        if (!run.isEmpty())
            surface->Fill(run, pen);
        surface->Touch(shown);
        return true;
    }
    // Bresenham, stopping before the end point.
    int cx = from.x, cy = from.y;
    const int dx = std::abs(x - cx), sx = cx < x ? 1 : -1;
    const int dy = -std::abs(y - cy), sy = cy < y ? 1 : -1;
    int err = dx + dy;
    while (cx != x || cy != y) {
        surface->Fill(QRect(cx, cy, 1, 1), pen);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            cx += sx;
        }
        if (e2 <= dx) {
            err += dx;
            cy += sy;
        }
    }
    surface->Touch(shown);
    return true;
}

bool TDC::TextOut(int x, int y, const char* text, int len)
{
    if (!text)
        return false;
    TSurface* surface = DrawableOf(Window);
    if (!surface)
        return Window.Surface() != nullptr;
    const QString s = QString::fromUtf8(text, len < 0 ? static_cast<qsizetype>(std::strlen(text)) : len);
    const QFont base = QApplication::font();
    if (!TextFont || !TextFont->Fits(base, surface->Image))
        TextFont = std::make_unique<TTextFont>(base, surface->Image);
    const QFontMetrics& metrics = TextFont->Metrics;
    // Shaped once, for the width of the box and for the glyphs (kept after
    // the layout, so that drawing does not shape it again), as plain text
    // is drawn on one line in the painter's direction.
    QTextLayout layout(s, TextFont->Font, &surface->Image);
    QTextOption option;
    option.setTextDirection(QGuiApplication::layoutDirection());
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    const QRect box(x, y, line.isValid() ? qRound(line.horizontalAdvance()) : 0, metrics.height());
    surface->Fill(box, qRgb(255, 255, 255));
    const QPointF origin(x, y + metrics.ascent() - line.ascent());
    QRect shown = box;
    if (line.isValid()) {
        // Glyphs may overhang the box: what they cover is shown with it,
        // and no more, as the status line is drawn on every mouse move.
        for (const QGlyphRun& run : line.glyphRuns())
            shown |= run.boundingRect().translated(origin).toAlignedRect();
        // Metrics in units; the painter takes the image's ratio, so the
        // glyphs come out at device resolution, on the same base line as
        // the box's.
        if (!surface->Recording) {
            surface->Settle();
            QPainter p(&surface->Image);
            p.setPen(Qt::black);
            layout.draw(&p, origin);
        } else {
            // Paint's text is kept as its ink, on the same device pixels,
            // to be laid on Qt's pixels and later on the image.
            const QRect device = surface->DeviceCover(shown) & surface->Image.rect();
            if (!device.isEmpty()) {

                QImage ink(device.size(), QImage::Format_ARGB32_Premultiplied);
                ink.fill(Qt::transparent);
                // The image's scale, then a shift by whole device pixels: a
                // shift in units would not be exact, and a glyph on a half
                // pixel would round the other way.
                QPainter p(&ink);
                const qreal r = surface->Ratio;
                p.setWorldTransform(QTransform(r, 0, 0, r, -device.left(), -device.top()));
                p.setPen(Qt::black);
                layout.draw(&p, origin);
                p.end();
                surface->Ink(ink, device.topLeft());
            }
        }
    }
    surface->Touch(shown);
    return true;
}

// Drawing into a window's backing image with the platform's pixel rules:
// no antialiasing, right and bottom edges exclusive, line end points left out.
#include "dc.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "surface_p.h"
#include "window.h"

namespace {

QColor ToQColor(const TColor& c)
{
    return QColor(c.Red(), c.Green(), c.Blue());
}

// The image of a window, the size of its client area; null when the window
// has no surface (yet) or an empty client area.
QImage* ImageOf(TWindow& window)
{
    TSurface* surface = window.Surface();
    if (!surface)
        return nullptr;
    surface->SyncImageSize();
    return surface->Image.isNull() ? nullptr : &surface->Image;
}

TWindow& WindowOf(HWND wnd)
{
    TWindow* window = TWindow::FromHandle(wnd);
    if (!window)
        qFatal("TClientDC: the handle is no window of the layer");
    return *window;
}

}  // namespace

TPen::TPen(const TColor& color, int width, int style) : Color(color), Width(width), Style(style) {}

TBrush::TBrush(const TColor& color) : Color(color) {}

TDC::TDC(TWindow& window)
    : Window(window), PenColor(TColor::Black), PenWidth(1), BrushColor(TColor::White)
{
}

TDC::~TDC() = default;

TClientDC::TClientDC(TWindow& window) : TDC(window) {}

TClientDC::TClientDC(HWND wnd) : TDC(WindowOf(wnd)) {}

void TDC::SelectObject(const TPen& pen)
{
    PenColor = pen.Color;
    PenWidth = pen.Width;
}

void TDC::SelectObject(const TBrush& brush)
{
    BrushColor = brush.Color;
}

void TDC::RestoreObjects()
{
    PenColor = TColor::Black;
    PenWidth = 1;
    BrushColor = TColor::White;
}

bool TDC::GetClipBox(TRect& rect) const
{
    rect = Window.GetClientRect();
    return true;
}

TRect TDC::GetClipBox() const
{
    return Window.GetClientRect();
}

bool TDC::Rectangle(int left, int top, int right, int bottom)
{
    if (right <= left || bottom <= top)
        return true;
    QImage* image = ImageOf(Window);
    if (!image)
        return Window.Surface() != nullptr;
    const QRect area(left, top, right - left, bottom - top);
    // The edge lies inside the rectangle, one pen width thick.
    const int edge = std::max(1, PenWidth);
    const int across = std::min(edge, area.width());
    const int down = std::min(edge, area.height());
    const QColor pen = ToQColor(PenColor);
    QPainter p(image);
    p.fillRect(QRect(left, top, area.width(), down), pen);
    p.fillRect(QRect(left, bottom - down, area.width(), down), pen);
    p.fillRect(QRect(left, top, across, area.height()), pen);
    p.fillRect(QRect(right - across, top, across, area.height()), pen);
    const QRect inside = area.adjusted(edge, edge, -edge, -edge);
    if (inside.isValid())
        p.fillRect(inside, ToQColor(BrushColor));
    p.end();
    Window.Surface()->Touch(area);
    return true;
}

bool TDC::FillRect(const TRect& rect, const TBrush& brush)
{
    if (rect.IsEmpty())
        return true;
    QImage* image = ImageOf(Window);
    if (!image)
        return Window.Surface() != nullptr;
    const QRect area = ToQRect(rect);
    QPainter p(image);
    p.fillRect(area, ToQColor(brush.Color));
    p.end();
    Window.Surface()->Touch(area);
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
    QImage* image = ImageOf(Window);
    if (!image)
        return Window.Surface() != nullptr;
    const QRgb pen = qRgb(PenColor.Red(), PenColor.Green(), PenColor.Blue());
    const QRect bounds = image->rect();
    // Bresenham, stopping before the end point.
    int cx = from.x, cy = from.y;
    const int dx = std::abs(x - cx), sx = cx < x ? 1 : -1;
    const int dy = -std::abs(y - cy), sy = cy < y ? 1 : -1;
    int err = dx + dy;
    while (cx != x || cy != y) {
        if (bounds.contains(cx, cy))
            image->setPixel(cx, cy, pen);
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
    Window.Surface()->Touch(QRect(QPoint(std::min(from.x, x), std::min(from.y, y)),
                                  QPoint(std::max(from.x, x), std::max(from.y, y))));
    return true;
}

bool TDC::TextOut(int x, int y, const char* text, int len)
{
    if (!text)
        return false;
    QImage* image = ImageOf(Window);
    if (!image)
        return Window.Surface() != nullptr;
    const QString s = QString::fromUtf8(text, len < 0 ? static_cast<qsizetype>(std::strlen(text)) : len);
    QFont font = QApplication::font();
    font.setStyleStrategy(QFont::NoAntialias);
    const QFontMetrics metrics(font, image);
    const QRect box(x, y, metrics.horizontalAdvance(s), metrics.height());
    QPainter p(image);
    p.fillRect(box, Qt::white);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(x, y + metrics.ascent(), s);
    p.end();
    // Glyphs may overhang the box a little.
    Window.Surface()->Touch(box | metrics.boundingRect(s).translated(x, y + metrics.ascent()));
    return true;
}

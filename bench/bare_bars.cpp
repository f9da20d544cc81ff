#include "bare_bars.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int Column = 10;
constexpr int Columns = 256;

}  // namespace

TBareBars::TBareBars(const uint8_t* samples, QWidget* parent) : QWidget(parent), Samples(samples)
{
    // Every pixel is painted: Qt need not fill the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    Font = QApplication::font();
    Font.setStyleStrategy(QFont::NoAntialias);
}

QRect TBareBars::StatusBox() const
{
    return QRect(5, 5, std::max(StatusWidth, 1), QFontMetrics(Font).height());
}

void TBareBars::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    const int base = Base();
    // Part by part, as a region's bounding rectangle may span the width;
    // each under a clip rectangle of its own, as under the clip of a region
    // of several rectangles QPainter takes its slow path.
    for (const QRect& area : e->region()) {
        p.setClipRect(area);
        p.fillRect(area, Qt::white);
        const int last = std::min(Columns, (area.right() + Column) / Column);
        for (int i = std::max(0, area.left() / Column); i < last; ++i) {
            const int v = Samples[i];
            const int x = i * Column;
            p.fillRect(x, base - v, Column, v, Qt::black);
            p.fillRect(x + 1, base - v + 1, Column - 2, v, QColor(0, 0, 255));
            p.fillRect(x + 1, base + 2, Column - 2, 1, Qt::black);
        }
        const QRect cursor(CurX, base - CurY, Column, CurY);
        if (area.intersects(cursor)) {
            p.fillRect(cursor, Qt::black);
            p.fillRect(cursor.adjusted(1, 1, -1, -1), Qt::white);
        }
    }
    // The status line once, whatever parts its box was cut into.
    if (e->region().intersects(StatusBox())) {
        p.setClipRect(StatusBox());
        PaintStatus(p);
    }
}

void TBareBars::PaintStatus(QPainter& p)
{
    const int k = std::clamp(CurX / Column, 0, Columns - 1);
    char text[64];
    std::snprintf(text, sizeof text, "Page = [%1d]   Ech [%03d] =%03d   Curseur=%03d", 0, k, Samples[k], CurY);
    p.setFont(Font);
    const QString s = QString::fromLatin1(text);
    const QFontMetrics metrics(Font);
    const QRect box(5, 5, metrics.horizontalAdvance(s), metrics.height());
    p.fillRect(box, Qt::white);
    p.setPen(Qt::black);
    p.drawText(box, Qt::AlignLeft | Qt::AlignTop, s);
    StatusWidth = box.width();
}

void TBareBars::mouseMoveEvent(QMouseEvent* e)
{
    const int base = Base();
    const int x = std::clamp(e->position().toPoint().x() / Column, 0, Columns - 1) * Column;
    const int y = std::clamp(base - e->position().toPoint().y(), 0, 255);
    if (x == CurX && y == CurY)
        return;
    update(CurX, 0, Column, base + 1);
    CurX = x;
    CurY = y;
    update(CurX, base - CurY, Column, CurY);
    update(StatusBox());
}

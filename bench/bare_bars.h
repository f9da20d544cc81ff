// The floor of the view's drawing: a plain QWidget that paints the same
// bars, cursor box and status line with QPainter::fillRect and drawText into
// its backing store, and on a mouse move updates the same small rectangles
// as the view. Nothing of our own layer.
#pragma once

#include <QFont>
#include <QWidget>
#include <cstdint>

class QPainter;

class TBareBars : public QWidget {
public:
    // 256 levels, read as they are when painting.
    explicit TBareBars(const uint8_t* samples, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    int Base() const { return height() - 10; }
    QRect StatusBox() const;
    void PaintStatus(QPainter& p);

    const uint8_t* Samples;
    QFont Font;
    int CurX = 0, CurY = 0;
    int StatusWidth = 0;  // of the last status line painted
};

// Screens of several device pixel ratios side by side on the offscreen
// platform (scaled_screens.json), and what a window shows on them.
#pragma once

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QString>
#include <QWidget>
#include <QWindow>

#include "platform/testing.h"

inline constexpr QRgb White = 0xFFFFFFFFu;
inline constexpr QRgb Black = 0xFF000000u;
inline constexpr QRgb Blue = 0xFF0000FFu;

// Pixel (x, y) of an image, opaque.
inline QRgb At(const QImage& image, int x, int y)
{
    return image.pixel(x, y) | 0xFF000000u;
}

inline QScreen* ScreenOfRatio(qreal ratio)
{
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->devicePixelRatio() == ratio)
            return screen;
    }
    return nullptr;
}

// Moves a top-level widget onto the screen of `ratio`, as a user drags it.
inline bool PutOnScreen(QWidget* top, qreal ratio)
{
    QScreen* screen = ScreenOfRatio(ratio);
    if (!screen)
        return false;
    top->move(screen->geometry().topLeft() + QPoint(40, 40));
    ProcessEvents();
    return top->screen() == screen && top->devicePixelRatioF() == ratio;
}

// The device pixels of `widget` as the screen shows them. The offscreen
// platform grabs no further than the window's size in units, so at ratios
// above 1 this may be only the top-left part.
inline QImage Shown(QWidget* widget)
{
    QWidget* top = widget->window();
    const QPoint at = widget->mapTo(top, QPoint(0, 0));
    return top->screen()->grabWindow(top->winId(), at.x(), at.y(), widget->width(), widget->height()).toImage();
}

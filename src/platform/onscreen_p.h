// Inside the layer: every window wholly on the screen it opens on.
#pragma once

#include <QRect>

class QApplication;
class QWidget;

// The area for windows of the screen that `window` is on, where panels
// leave it, in units (less a unit at fractional ratios, for rounding).
QRect RoomOf(const QWidget& window);

// `frame` made no larger than `room` and moved the least to lie wholly in it.
QRect FittedIn(const QRect& room, const QRect& frame);

// Fits every dialog and message box, and each window marked with
// KeepOnScreen, to its screen as it is shown, after its own placing (a
// dialog centres itself over its owner, a message box takes its size), and
// once more with the frame a window manager puts round it, once that is
// known.
void InstallKeepOnScreen(QApplication& app);
void KeepOnScreen(QWidget& window);

// Inside the layer (and its test support): the Qt widgets behind a window,
// which program code never sees.
#pragma once

#include "window.h"

class QWidget;

// The window's own widget (the client area of a plain window); null before
// Create.
QWidget* WidgetOf(const TWindow& window);
// The outermost widget (a plain window's client area with its scroll bar).
QWidget* OuterWidgetOf(const TWindow& window);

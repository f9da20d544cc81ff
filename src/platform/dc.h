// Drawing: pens, brushes and device contexts that draw into a window's
// backing image with the original platform's pixel rules.
#pragma once

#include <memory>

#include "types.h"

class TWindow;

constexpr int PS_SOLID = 0;

class TPen {
public:
    TPen(const TColor& color, int width = 1, int style = PS_SOLID);  // solid is the only style
    TColor Color;
    int Width;
};

class TBrush {
public:
    explicit TBrush(const TColor& color);
    TColor Color;
};

// A device context. Rectangle draws the edge with the current pen (edge
// pixels at left..right-1, top..bottom-1) and fills the inside with the
// white brush that every DC keeps; a new DC has a black 1-pixel pen.
// Text is the default font, black on an opaque white box.
class TDC {
public:
    virtual ~TDC();
    TDC(const TDC&) = delete;
    TDC& operator=(const TDC&) = delete;

    void SelectObject(const TPen& pen);

    bool GetClipBox(TRect& rect) const;

    bool Rectangle(int left, int top, int right, int bottom);
    bool FillRect(const TRect& rect, const TBrush& brush);
    bool MoveToEx(int x, int y, TPoint* old = nullptr);
    bool LineTo(int x, int y);  // the end point is not drawn
    bool TextOut(int x, int y, const char* text, int len = -1);

protected:
    explicit TDC(TWindow& window);

private:
    struct TTextFont;  // the font of TextOut, kept while it stays the same

    TWindow& Window;
    TColor PenColor;
    int PenWidth;
    TPoint Pos;
    std::unique_ptr<TTextFont> TextFont;
};

// Draws on the client area at any time, not clipped to an update rectangle;
// what it touches is shown.
class TClientDC : public TDC {
public:
    explicit TClientDC(TWindow& window);
};

// The DC handed to Paint by the layer.
class TPaintDC : public TDC {
public:
    explicit TPaintDC(TWindow& window) : TDC(window) {}
};

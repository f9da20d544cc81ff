// How the bars of a page look, in the editor's view and in the tool's
// plots: one column per sample, the bar of level v v pixels high on a base
// line, a black edge on its left, top and right, filled with the colour of
// its place in the period, and a short black underline below the base line.
// No drawing here: rectangles and colours that each program draws its way.
#pragma once

#include <cstdint>

// The view's columns; a plot may draw narrower ones, with the same bars.
constexpr int COLUMN_WIDTH = 10;
// The base line lies this far above the bottom; below it, the underlines.
constexpr int BASELINE_MARGIN = 10;

struct TBarColour {
    uint8_t Red, Green, Blue;
};
constexpr TBarColour EDGE_COLOUR{0, 0, 0};           // black: edges, underlines, the cursor box
constexpr TBarColour PERIOD_COLOUR{0, 0, 255};       // light blue: samples from xfirst on
constexpr TBarColour OUTSIDE_COLOUR{128, 128, 128};  // gray: samples before xfirst

// From left to right - 1 and from top to bottom - 1.
struct TBarRect {
    int left, top, right, bottom;
};

// For the column whose left edge is x and the base line base.
// The edge of a bar of level v: empty at level 0.
constexpr TBarRect BarEdge(int x, int base, int level, int width = COLUMN_WIDTH)
{
    return {x, base - level, x + width, base};
}
// Its fill, inside the edge and down to the base line's row included.
constexpr TBarRect BarFill(int x, int base, int level, int width = COLUMN_WIDTH)
{
    return {x + 1, base - level + 1, x + width - 1, base + 1};
}
// The underline, one row two pixels below the base line, a pixel short of
// each side of the column.
constexpr TBarRect Underline(int x, int base, int width = COLUMN_WIDTH)
{
    return {x + 1, base + 2, x + width - 1, base + 3};
}
// The cursor box: a bar's edge at the cursor's level, over the cursor's
// column, white inside.
constexpr TBarRect CursorBox(int x, int base, int level)
{
    return BarEdge(x, base, level);
}

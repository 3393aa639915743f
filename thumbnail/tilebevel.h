#pragma once
// Drawing of a tile's surface: the background and up to two bevels, each a
// set of one-pixel rings. Style 1 puts the first colour on the top and left
// edges and the second on the right and bottom; style 2 swaps them; any
// other style draws nothing.

#include <QColor>
#include <QPainter>
#include <QSize>
#include <cstdint>

struct Bevel {
    int32_t style = 0;
    int16_t width = 0;
    QColor col1;
    QColor col2;
};

// Ring i: top and left in topLeft, then right and bottom in bottomRight, so
// the top-right and bottom-left corners take bottomRight.
void DrawBevelRing(QPainter& p, QSize size, int i, const QColor& topLeft, const QColor& bottomRight);

// Rings first .. first + width - 1 of a bevel whose style is 1 or 2.
void DrawBevel(QPainter& p, QSize size, int first, const Bevel& bevel);

// The whole surface: background, the outer bevel from the edge, the inner
// bevel right inside the outer one's width (taken whenever its style is not 0).
void PaintTileSurface(QPainter& p, QSize size, const QColor& background, const Bevel& outer,
                      const Bevel& inner);

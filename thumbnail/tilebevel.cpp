/*
 * Paints a tile surface: a background fill, then an outer and an inner bevel, each a run of nested
 * one-pixel rings coloured one way on the top and left edges and another on the bottom and right.
 * Lines are one-pixel fillRects over half-open ranges.
 */
#include "tilebevel.h"

namespace {

// Pixels from `from` up to but not including `to`, in either direction.
void HLine(QPainter& p, int from, int to, int y, const QColor& c)
{
    // A reversed range covers the mirrored span, so from 5 to 2 fills 3..5; equal ends draw
    // nothing.
    if (from < to)
        p.fillRect(QRect(from, y, to - from, 1), c);
    else if (from > to)
        p.fillRect(QRect(to + 1, y, from - to, 1), c);
}

void VLine(QPainter& p, int x, int from, int to, const QColor& c)
{
    if (from < to)
        p.fillRect(QRect(x, from, 1, to - from), c);
    else if (from > to)
        p.fillRect(QRect(x, to + 1, 1, from - to), c);
}

} // namespace

void DrawBevelRing(QPainter& p, QSize size, int i, const QColor& topLeft, const QColor& bottomRight)
{
    const int w = size.width();
    const int h = size.height();
    // Ring i is inset i pixels: the top row spans x = i..w-i-1, the bottom row sits at y = h-i-1
    // and the right column at x = w-i-1.
    HLine(p, i, w - i, i, topLeft);
    VLine(p, i, i, h - i, topLeft);
    VLine(p, w - i - 1, i, h - i, bottomRight);
    HLine(p, i, w - i, h - i - 1, bottomRight);
}

void DrawBevel(QPainter& p, QSize size, int first, const Bevel& bevel)
{
    // Only styles 1 and 2 draw; style 2 swaps the two colours between the top-left and
    // bottom-right edges.
    if (bevel.style != 1 && bevel.style != 2)
        return;
    const QColor& tl = bevel.style == 1 ? bevel.col1 : bevel.col2;
    const QColor& br = bevel.style == 1 ? bevel.col2 : bevel.col1;
    for (int i = first; i < first + bevel.width; ++i)
        DrawBevelRing(p, size, i, tl, br);
}

void PaintTileSurface(QPainter& p, QSize size, const QColor& background, const Bevel& outer,
                      const Bevel& inner)
{
    p.fillRect(QRect(QPoint(0, 0), size), background);
    // The inner bevel starts just inside the outer rings; an outer style of 0 gives no offset, but
    // any other style, even one DrawBevel skips, still reserves its width.
    const int n = outer.style != 0 ? outer.width : 0;
    DrawBevel(p, size, 0, outer);
    DrawBevel(p, size, n, inner);
}

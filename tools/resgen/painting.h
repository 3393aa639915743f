#pragma once
// Palette, drawing helpers and file writers shared by the skin and media
// generators. Everything is drawn flat: plates, lines and simple glyphs.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>

namespace pal {
inline const QColor base{0xDC, 0xDC, 0xDC};      // window and dialog body
inline const QColor band{0xC8, 0xD6, 0xDB};      // main window top band
inline const QColor bandLine{0x9A, 0xB0, 0xB7};
inline const QColor frame{0x8F, 0xA3, 0xAA};     // panel borders
inline const QColor outer{0x4E, 0x6A, 0x73};     // window edge
inline const QColor panel{0xFF, 0xFF, 0xFF};
inline const QColor well{0xB7, 0xB7, 0xB7};      // browser and bar buffer grey
inline const QColor plate{0xEE, 0xF2, 0xF3};     // normal button face
inline const QColor plateEdge{0x9A, 0xA7, 0xAD};
inline const QColor hover{0xE2, 0xF4, 0xF8};     // highlighted face
inline const QColor accent{0x20, 0x76, 0x8C};    // theme teal (text 997)
inline const QColor accentLight{0x6F, 0xB6, 0xC7};
inline const QColor accentPale{0xC9, 0xE6, 0xEE};
inline const QColor ink{0x2F, 0x4A, 0x52};       // glyph strokes
inline const QColor tabOff{0xC9, 0xD3, 0xD7};
inline const QColor dialogFace{0xEF, 0xEF, 0xEF}; // face of the ordinary (unskinned) dialogs
}

enum class Face { Normal, Hover, Selected };

QImage NewImage(int w, int h, const QColor& fill);
void FillRect(QImage& img, const QRect& r, const QColor& c);
void FrameRect(QPainter& p, const QRect& r, const QColor& c);
// A flat rounded plate filling rect r; hover and selected looks are lighter with an accent edge.
void DrawPlate(QPainter& p, const QRect& r, Face face, int radius = 3);
// One line of DejaVu Sans in rect r, left-aligned and centred vertically.
void DrawTextLine(QPainter& p, const QRect& r, int pixelSize, bool bold, const QColor& c, const QString& text);
// A borderless text box's white field with a thin frame just outside it.
void DrawField(QPainter& p, const QRect& inner);

// Writes a 24-bit bottom-up BMP file (no palette).
bool WriteBmp24(const QImage& img, const QString& path);
// Writes an .ico with the given 32-bit images (alpha kept).
bool WriteIco(const QList<QImage>& images, const QString& path);

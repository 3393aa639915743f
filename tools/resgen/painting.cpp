/*
 * Provides the drawing helpers and file writers that the generators share. Images start as opaque
 * 32-bit fills and are painted with the palette colours through plates, frames, text lines and
 * field boxes. They are then written out either as 24-bit BMP or as an ICO of 32-bit images with
 * AND masks. FrameRect, DrawPlate and DrawField wrap their painter changes in save() and
 * restore(), while DrawTextLine leaves its font and pen set on the painter. Both writers build the
 * whole file in memory and report failure when it cannot be opened or is written short.
 */
#include "painting.h"

#include <QFile>
#include <QtEndian>

QImage NewImage(int w, int h, const QColor& fill)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(fill);
    return img;
}

// Opens its own painter on img, which ends when the function returns, so no other painter may be
// active on that image during the call.
void FillRect(QImage& img, const QRect& r, const QColor& c)
{
    QPainter p(&img);
    p.fillRect(r, c);
}

void FrameRect(QPainter& p, const QRect& r, const QColor& c)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(c);
    p.setBrush(Qt::NoBrush);
    // Shrinking by one keeps the 1-pixel outline inside r, because drawRect with this pen covers
    // one extra pixel to the right and below. QRect(0, 0, 10, 10) is therefore outlined on pixels
    // 0..9.
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.restore();
}

void DrawPlate(QPainter& p, const QRect& r, Face face, int radius)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    // The half-pixel inset centres the 1-pixel antialiased pen on the outermost pixel rows and
    // columns, so the edge stays sharp and inside r.
    const QRectF rf = QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
    switch (face) {
    case Face::Normal:
        p.setPen(QPen(pal::plateEdge, 1));
        p.setBrush(pal::plate);
        break;
    case Face::Hover:
        p.setPen(QPen(pal::accentLight, 1));
        p.setBrush(pal::hover);
        break;
    case Face::Selected:
        p.setPen(QPen(pal::accent, 1));
        p.setBrush(pal::accentPale);
        break;
    }
    p.drawRoundedRect(rf, radius, radius);
    if (face == Face::Hover) {
        // A thin accent line along the bottom marks the highlighted zone.
        p.setRenderHint(QPainter::Antialiasing, false);
        // With r = (0, 0, 84, 22) and radius 3, the line spans x 3..80 on rows 20 and 21, clear of
        // the rounded corners.
        p.fillRect(QRect(r.left() + radius, r.bottom() - 1, r.width() - 2 * radius, 2), pal::accentLight);
    }
    p.restore();
}

void DrawTextLine(QPainter& p, const QRect& r, int pixelSize, bool bold, const QColor& c, const QString& text)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    p.setFont(f);
    p.setPen(c);
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, text);
}

void DrawField(QPainter& p, const QRect& inner)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    // The white fill reaches 2 pixels beyond inner, and the frame starts one pixel further out at
    // the top left. For inner (10, 10, 20, 10), the fill covers 8..31 x 8..21 and the frame is
    // drawn on 7..32 x 7..22, bordering the fill on every side.
    p.fillRect(inner.adjusted(-2, -2, 2, 2), pal::panel);
    p.setPen(pal::frame);
    p.setBrush(Qt::NoBrush);
    p.drawRect(inner.adjusted(-3, -3, 2, 2));
    p.restore();
}

static void put16(QByteArray& b, quint16 v) { char c[2]; qToLittleEndian(v, c); b.append(c, 2); }
static void put32(QByteArray& b, quint32 v) { char c[4]; qToLittleEndian(v, c); b.append(c, 4); }

bool WriteBmp24(const QImage& src, const QString& path)
{
    const QImage img = src.convertToFormat(QImage::Format_RGB32);
    const int w = img.width(), h = img.height();
    // Each BMP row is padded to a multiple of 4 bytes, so a width of 13 gives 39 bytes of pixels
    // padded to 40.
    const int stride = (w * 3 + 3) & ~3;
    QByteArray b;
    b.reserve(54 + stride * h);
    b.append("BM", 2);
    // The file size is the 54-byte header (a 14-byte file header plus a 40-byte info header) plus
    // all the padded rows.
    put32(b, 54 + stride * h);
    put32(b, 0);
    put32(b, 54);
    put32(b, 40);
    put32(b, w);
    // A positive height marks the rows as stored bottom-up, which is why the loop below starts at
    // the last scanline.
    put32(b, h);
    put16(b, 1);
    put16(b, 24);
    put32(b, 0);
    put32(b, stride * h);
    put32(b, 3780); // 96 DPI
    put32(b, 3780);
    put32(b, 0);
    put32(b, 0);
    for (int y = h - 1; y >= 0; --y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        int n = 0;
        for (int x = 0; x < w; ++x, n += 3) {
            // Pixels are written as blue, green and red bytes, and the alpha byte of the RGB32
            // source is dropped.
            b.append(char(qBlue(line[x])));
            b.append(char(qGreen(line[x])));
            b.append(char(qRed(line[x])));
        }
        for (; n < stride; ++n)
            b.append('\0');
    }
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(b) == b.size();
}

bool WriteIco(const QList<QImage>& images, const QString& path)
{
    QList<QByteArray> dibs;
    for (const QImage& src : images) {
        const QImage img = src.convertToFormat(QImage::Format_ARGB32);
        const int w = img.width(), h = img.height();
        // The AND mask holds one bit per pixel, with each row padded to 32 bits, so widths of 16
        // and of 32 both give 4 bytes per row.
        const int maskStride = ((w + 31) / 32) * 4;
        QByteArray d;
        put32(d, 40);
        put32(d, w);
        put32(d, h * 2); // colour rows plus mask rows
        put16(d, 1);
        put16(d, 32);
        put32(d, 0);
        put32(d, w * h * 4 + maskStride * h);
        put32(d, 0);
        put32(d, 0);
        put32(d, 0);
        put32(d, 0);
        for (int y = h - 1; y >= 0; --y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            for (int x = 0; x < w; ++x)
                put32(d, line[x]);
        }
        for (int y = h - 1; y >= 0; --y) {
            QByteArray row(maskStride, '\0');
            const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            for (int x = 0; x < w; ++x)
                if (qAlpha(line[x]) < 128)
                    row[x / 8] = char(uchar(row[x / 8]) | (0x80 >> (x % 8)));
            d.append(row);
        }
        dibs.append(d);
    }
    QByteArray b;
    put16(b, 0);
    put16(b, 1);
    put16(b, quint16(images.size()));
    // The image data starts after the 6-byte directory header and one 16-byte entry per image, so
    // with two images the first one begins at byte 38.
    quint32 offset = 6 + 16 * images.size();
    for (int i = 0; i < images.size(); ++i) {
        // Width and height take one byte each in the directory, where 0 stands for 256 or more.
        b.append(char(images[i].width() >= 256 ? 0 : images[i].width()));
        b.append(char(images[i].height() >= 256 ? 0 : images[i].height()));
        b.append('\0');
        b.append('\0');
        put16(b, 1);
        put16(b, 32);
        put32(b, quint32(dibs[i].size()));
        put32(b, offset);
        offset += quint32(dibs[i].size());
    }
    for (const QByteArray& d : dibs)
        b.append(d);
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(b) == b.size();
}

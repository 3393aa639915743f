// Media beside the program: splash, header banner, text overlay background
// and the two short animation clips.

#include "generators.h"
#include "painting.h"

#include <QBuffer>
#include <QFile>
#include <QLinearGradient>
#include <QPainterPath>
#include <QtEndian>
#include <cmath>

namespace {

// Draws a tilted print: a white card holding a sky gradient, a hill and a sun, rotated by angle
// degrees about its centre. hueShift turns the sky and hill hues and wraps past 360, so a shift of
// 200 gives a sky hue of (195 + 200) % 360 = 35.
void DrawPhotoCard(QPainter& p, const QPointF& topLeft, qreal w, qreal h, qreal angle, int hueShift)
{
    p.save();
    // Translating to the centre first makes rotate() turn the card in place, so the card's
    // coordinates run from -w/2 to w/2.
    p.translate(topLeft + QPointF(w / 2, h / 2));
    p.rotate(angle);
    const QRectF card(-w / 2, -h / 2, w, h);
    p.setPen(QPen(QColor(0x8F, 0xA3, 0xAA), 1));
    p.setBrush(pal::panel);
    p.drawRect(card);
    // The picture leaves a margin of 10% of the card at the top and sides and 25% at the bottom.
    const QRectF pic = card.adjusted(w * 0.1, h * 0.1, -w * 0.1, -h * 0.25);
    QLinearGradient sky(pic.topLeft(), pic.bottomLeft());
    sky.setColorAt(0, QColor::fromHsv((195 + hueShift) % 360, 90, 235));
    sky.setColorAt(1, QColor::fromHsv((185 + hueShift) % 360, 50, 250));
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawRect(pic);
    QPolygonF hill;
    hill << pic.bottomLeft() << QPointF(pic.left() + pic.width() * 0.35, pic.top() + pic.height() * 0.45)
         << QPointF(pic.left() + pic.width() * 0.6, pic.bottom() - pic.height() * 0.25)
         << QPointF(pic.left() + pic.width() * 0.8, pic.top() + pic.height() * 0.55) << pic.bottomRight();
    p.setBrush(QColor::fromHsv((140 + hueShift) % 360, 110, 170));
    p.drawPolygon(hill);
    p.setBrush(QColor(0xF4, 0xC8, 0x4A));
    p.drawEllipse(QPointF(pic.right() - pic.width() * 0.22, pic.top() + pic.height() * 0.28), pic.height() * 0.14,
                  pic.height() * 0.14);
    // restore() undoes the translation, the rotation, the pen and the brush, so the caller's
    // painter comes back unchanged.
    p.restore();
}

void DrawComputer(QPainter& p, const QRectF& r)
{
    p.save();
    p.setPen(QPen(pal::ink, 1.5));
    p.setBrush(pal::accentPale);
    const QRectF screen(r.left(), r.top(), r.width(), r.height() * 0.7);
    p.drawRoundedRect(screen, 2, 2);
    p.setBrush(pal::panel);
    p.drawRect(screen.adjusted(3, 3, -3, -3));
    p.setBrush(pal::ink);
    p.drawRect(QRectF(r.center().x() - 3, screen.bottom(), 6, r.height() * 0.15));
    p.drawRoundedRect(QRectF(r.left() + r.width() * 0.2, r.bottom() - r.height() * 0.12, r.width() * 0.6,
                             r.height() * 0.1), 1.5, 1.5);
    p.restore();
}

void DrawCloud(QPainter& p, const QRectF& r)
{
    p.save();
    QPainterPath path;
    // The winding fill together with simplified() merges the three overlapping ellipses into one
    // outline, so their inner arcs are not stroked.
    path.setFillRule(Qt::WindingFill);
    path.addEllipse(QRectF(r.left(), r.top() + r.height() * 0.35, r.width() * 0.45, r.height() * 0.6));
    path.addEllipse(QRectF(r.left() + r.width() * 0.22, r.top(), r.width() * 0.5, r.height() * 0.8));
    path.addEllipse(QRectF(r.left() + r.width() * 0.5, r.top() + r.height() * 0.25, r.width() * 0.5, r.height() * 0.7));
    p.setPen(QPen(pal::accent, 1.5));
    p.setBrush(pal::accentPale);
    p.drawPath(path.simplified());
    p.restore();
}

// One frame of a clip: cards travel from the lab's cloud (left) to the
// computer (right) or back, three at a time, so that the loop is seamless.
QImage ClipFrame(int frame, int frames, bool upload)
{
    QImage img = NewImage(260, 60, QColor(0xF0, 0xF0, 0xF0));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    DrawCloud(p, QRectF(6, 10, 58, 38));
    DrawComputer(p, QRectF(204, 8, 50, 46));
    // Cards travel from x0 at the right of the cloud to x1 at the left of the computer, and t in
    // [0, 1) maps onto that span. The -14 centres the 28-pixel card on the point.
    const qreal x0 = 52, x1 = 196;
    for (int k = 0; k < 3; ++k) {
        // The three cards are a third of a cycle apart: at frame 0 they sit at t = 0, 1/3 and 2/3.
        // Frame i moves all three by i/frames, and frame 36 would equal frame 0, so the loop has
        // no jump.
        qreal t = std::fmod(qreal(frame) / frames + k / 3.0, 1.0);
        // Reversing t sends the cards from the computer back to the cloud.
        if (upload)
            t = 1.0 - t;
        const qreal x = x0 + (x1 - x0) * t - 14;
        // Each card rises on a sine arch. It is 16 pixels above its base line at mid-trip (t =
        // 0.5) and level with it at both ends.
        const qreal y = 30 - 16 * std::sin(t * M_PI) - 10;
        const qreal angle = -12 + 24 * t;
        // Cards fade near the ends of their trip. At t = 0.05 the opacity is 0.05 * 6 + 0.15 =
        // 0.45, and it is full from about t = 0.14 up to t = 0.86.
        p.setOpacity(std::min(1.0, std::min(t, 1.0 - t) * 6 + 0.15));
        DrawPhotoCard(p, QPointF(x, y), 28, 22, angle, k * 40);
    }
    p.setOpacity(1);
    return img;
}

// Little-endian writers, as the RIFF fields of an AVI file require.
void put16(QByteArray& b, quint16 v) { char c[2]; qToLittleEndian(v, c); b.append(c, 2); }
void put32(QByteArray& b, quint32 v) { char c[4]; qToLittleEndian(v, c); b.append(c, 4); }

// Builds a RIFF chunk: a four-character id, the 32-bit data size, the data, and then one pad byte
// when the size is odd. The size field does not count the pad byte.
QByteArray Chunk(const char* id, const QByteArray& data)
{
    QByteArray b(id, 4);
    put32(b, quint32(data.size()));
    b.append(data);
    if (data.size() & 1)
        b.append('\0');
    return b;
}

// Builds a LIST chunk, whose size counts the 4-byte list type plus the data, so 100 bytes of data
// give a size of 104. The data is not padded here.
QByteArray List(const char* type, const QByteArray& data)
{
    QByteArray b("LIST", 4);
    put32(b, quint32(data.size() + 4));
    b.append(type, 4);
    b.append(data);
    return b;
}

} // namespace

QImage DrawSplash()
{
    // The base fill is covered at once by the diagonal gradient. The three circles on the left
    // form the brand mark, and the two text lines sit beside it.
    QImage img = NewImage(500, 162, pal::accent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient g(0, 0, 500, 162);
    g.setColorAt(0, QColor(0x1A, 0x63, 0x76));
    g.setColorAt(1, QColor(0x2E, 0x8F, 0xA6));
    p.fillRect(img.rect(), g);
    DrawPhotoCard(p, QPointF(330, 30), 100, 78, -8, 0);
    DrawPhotoCard(p, QPointF(372, 52), 100, 78, 7, 60);
    p.setPen(Qt::NoPen);
    p.setBrush(pal::accentPale);
    p.drawEllipse(QPointF(62, 81), 34, 34);
    p.setBrush(pal::accent);
    p.drawEllipse(QPointF(62, 81), 17, 17);
    p.setBrush(pal::panel);
    p.drawEllipse(QPointF(55, 74), 5, 5);
    DrawTextLine(p, QRect(112, 42, 220, 52), 44, true, pal::panel, QStringLiteral("Lumora"));
    DrawTextLine(p, QRect(114, 94, 220, 22), 15, false, pal::accentPale, QStringLiteral("Prints of your photos"));
    return img;
}

QImage DrawHeader()
{
    // Sits at (293, 0) in the main window's top band, left of the title buttons.
    QImage img = NewImage(420, 50, pal::band);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    // This is the same 3-pixel accent stripe that MainBackground paints along the top of the band,
    // so the banner continues it.
    p.fillRect(0, 0, 420, 3, pal::accent);
    // The horizontal gradient peaks in pale accent at 70% of the width, behind the two photo
    // cards.
    QLinearGradient g(0, 0, 420, 0);
    g.setColorAt(0, pal::band);
    g.setColorAt(0.7, pal::accentPale);
    g.setColorAt(1, pal::band);
    p.fillRect(QRect(0, 3, 420, 47), g);
    DrawPhotoCard(p, QPointF(300, 8), 44, 34, -8, 0);
    DrawPhotoCard(p, QPointF(344, 10), 44, 34, 6, 90);
    DrawTextLine(p, QRect(16, 6, 270, 24), 18, true, pal::accent, QStringLiteral("Your photo lab"));
    DrawTextLine(p, QRect(16, 28, 270, 16), 11, false, pal::ink, QStringLiteral("Prints in every size, ready in a day"));
    return img;
}

QImage DrawLabSplash()
{
    QImage img = NewImage(500, 162, pal::accent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    // A vertical gradient, where DrawSplash uses a diagonal one.
    QLinearGradient g(0, 0, 0, 162);
    g.setColorAt(0, QColor(0x2A, 0x6F, 0x97));
    g.setColorAt(1, QColor(0xA9, 0xD6, 0xE5));
    p.fillRect(img.rect(), g);
    DrawPhotoCard(p, QPointF(24, 36), 92, 72, -6, 200);
    DrawTextLine(p, QRect(140, 44, 350, 40), 30, true, pal::panel, QStringLiteral("Foto Lab Ljubljana"));
    DrawTextLine(p, QRect(142, 86, 350, 22), 15, false, pal::panel, QStringLiteral("Local lab"));
    return img;
}

QImage DrawLabHeader()
{
    QImage img = NewImage(420, 50, pal::band);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient g(0, 0, 420, 0);
    g.setColorAt(0, QColor(0x2A, 0x6F, 0x97));
    g.setColorAt(1, QColor(0xA9, 0xD6, 0xE5));
    p.fillRect(img.rect(), g);
    // A translucent white strip (alpha 40) on rows 17..32, centred behind the vertically centred
    // text line.
    p.fillRect(QRect(0, 17, 420, 16), QColor(255, 255, 255, 40));
    DrawTextLine(p, QRect(16, 0, 390, 50), 18, true, pal::panel, QStringLiteral("Foto Lab Ljubljana"));
    return img;
}

QImage DrawDummy()
{
    // Room for one long line of text at 98 points (about 160 pixels high).
    return NewImage(6000, 240, QColor(0xF2, 0xF2, 0xF2));
}

bool WriteClip(const QString& path, bool upload)
{
    // 36 frames at 18 fps make a two-second loop. Each frame is 260 x 60, the size ClipFrame
    // draws.
    const int frames = 36, fps = 18, w = 260, h = 60;
    QList<QByteArray> jpegs;
    quint32 maxFrame = 0;
    for (int i = 0; i < frames; ++i) {
        QByteArray jpg;
        QBuffer buf(&jpg);
        buf.open(QIODevice::WriteOnly);
        if (!ClipFrame(i, frames, upload).save(&buf, "JPG", 85))
            return false;
        jpegs.append(jpg);
        // The largest JPEG sets the buffer size and the bytes-per-second figure in both headers.
        maxFrame = std::max<quint32>(maxFrame, quint32(jpg.size()));
    }

    // Main AVI header fields in order: microseconds per frame (1000000 / 18 = 55555), maximum
    // bytes per second, padding, flags, total frames, initial frames, stream count, suggested
    // buffer size, width, height, and four reserved words.
    QByteArray avih;
    put32(avih, 1000000 / fps);
    put32(avih, maxFrame * fps);
    put32(avih, 0);
    put32(avih, 0x10); // has index
    put32(avih, frames);
    put32(avih, 0);
    put32(avih, 1);
    put32(avih, maxFrame);
    put32(avih, w);
    put32(avih, h);
    for (int i = 0; i < 4; ++i)
        put32(avih, 0);

    // The stream header starts with the stream type and the handler code. It gives the frame count
    // as the length and the largest frame as the buffer size, and its last four 16-bit values form
    // the frame rectangle.
    QByteArray strh("vidsMJPG", 8);
    put32(strh, 0);
    put16(strh, 0);
    put16(strh, 0);
    put32(strh, 0);
    put32(strh, 1);   // scale
    put32(strh, fps); // rate
    put32(strh, 0);
    put32(strh, frames);
    put32(strh, maxFrame);
    put32(strh, 0xFFFFFFFF);
    put32(strh, 0);
    put16(strh, 0);
    put16(strh, 0);
    put16(strh, w);
    put16(strh, h);

    // A 40-byte bitmap info header that declares MJPG compression at 24 bits, with an image size
    // of w * h * 3 = 46800 bytes.
    QByteArray strf;
    put32(strf, 40);
    put32(strf, w);
    put32(strf, h);
    put16(strf, 1);
    put16(strf, 24);
    strf.append("MJPG", 4);
    put32(strf, w * h * 3);
    for (int i = 0; i < 4; ++i)
        put32(strf, 0);

    // Nesting follows the AVI layout: hdrl holds avih and one strl, which holds strh and then
    // strf.
    const QByteArray hdrl = List("hdrl", Chunk("avih", avih) + List("strl", Chunk("strh", strh) + Chunk("strf", strf)));
    QByteArray movi;
    QByteArray idx;
    // Each frame becomes a '00dc' chunk in movi and a 16-byte idx1 entry. The offset is taken
    // before the chunk is appended, so the first frame's offset is 4.
    for (const QByteArray& j : jpegs) {
        idx.append("00dc", 4);
        put32(idx, 0x10); // key frame
        put32(idx, quint32(movi.size() + 4)); // from the 'movi' type
        put32(idx, quint32(j.size()));
        movi.append(Chunk("00dc", j));
    }
    QByteArray body("AVI ", 4);
    // The RIFF body is the 'AVI ' form type followed by the header list, the movi list and the
    // idx1 index, and the RIFF size counts all of it.
    body += hdrl + List("movi", movi) + Chunk("idx1", idx);
    QByteArray file("RIFF", 4);
    put32(file, quint32(body.size()));
    file += body;
    QFile f(path);
    // Fails if the file cannot be opened or is written short.
    return f.open(QIODevice::WriteOnly) && f.write(file) == file.size();
}

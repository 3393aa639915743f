#pragma once
// Small JPEG files with a hand-made EXIF block, for the capture-date tests.

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QtEndian>

namespace exiffixture {

inline void Put16(QByteArray& b, int v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}
inline void Put32(QByteArray& b, quint32 v)
{
    Put16(b, int(v & 0xFFFF));
    Put16(b, int(v >> 16));
}

// "Exif\0\0" and a little-endian TIFF block: IFD 0 points to an EXIF IFD
// that holds DateTimeOriginal = `date` (or, with `inIfd0`, IFD 0 holds it).
inline QByteArray ExifBlock(const QByteArray& date, bool inIfd0 = false)
{
    QByteArray t("II*\0", 4);
    Put32(t, 8);
    QByteArray value = date + '\0';
    if (inIfd0) {
        Put16(t, 1);
        Put16(t, 0x9003);
        Put16(t, 2);
        Put32(t, quint32(value.size()));
        Put32(t, 8 + 2 + 12 + 4);
        Put32(t, 0);
        t += value;
    } else {
        const quint32 exifIfd = 8 + 2 + 12 + 4;
        Put16(t, 1);
        Put16(t, 0x8769);
        Put16(t, 4);
        Put32(t, 1);
        Put32(t, exifIfd);
        Put32(t, 0);
        Put16(t, 1);
        Put16(t, 0x9003);
        Put16(t, 2);
        Put32(t, quint32(value.size()));
        Put32(t, exifIfd + 2 + 12 + 4);
        Put32(t, 0);
        t += value;
    }
    return QByteArray("Exif\0\0", 6) + t;
}

// A small JPEG; with a non-empty `app1` that payload goes into an APP1
// segment right after the start marker. `lengthOverride` > 0 writes that
// segment length instead of the true one.
inline QByteArray Jpeg(const QByteArray& app1 = {}, int lengthOverride = 0, QImage img = {})
{
    if (img.isNull()) {
        img = QImage(16, 12, QImage::Format_RGB32);
        img.fill(QColor(90, 140, 200));
    }
    QByteArray jpeg;
    QBuffer buf(&jpeg);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPG", 90);
    if (app1.isEmpty())
        return jpeg;
    const int length = lengthOverride > 0 ? lengthOverride : int(app1.size()) + 2;
    QByteArray segment("\xFF\xE1", 2);
    segment.append(char((length >> 8) & 0xFF));
    segment.append(char(length & 0xFF));
    segment += app1;
    return jpeg.left(2) + segment + jpeg.mid(2);
}

inline bool Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace exiffixture

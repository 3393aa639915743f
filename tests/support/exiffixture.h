#pragma once
// Small JPEG files with a hand-made EXIF block, for the capture-date tests
// and the EXIF carried over to edited copies.

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QSize>
#include <QtEndian>

#include <libexif/exif-data.h>
#include <libexif/exif-loader.h>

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

// The fields of a camera-like TIFF block: IFD 0 with width, length,
// orientation and the EXIF IFD's place; the EXIF IFD with the capture date
// and pixel dimensions; IFD 1 with a thumbnail.
struct CameraFields {
    bool motorola = false;
    int orientation = 6;
    QSize pixels{400, 200};
    bool longPixels = true; // the pixel dimensions as LONG, else SHORT
    QByteArray date = "2006:07:15 14:03:22";
    QByteArray thumbnail = QByteArray(64, 'T');
};

class TiffWriter {
public:
    explicit TiffWriter(bool motorola) : motorola_(motorola) {}
    void u16(quint32 v)
    {
        const char hi = char((v >> 8) & 0xFF), lo = char(v & 0xFF);
        b.append(motorola_ ? hi : lo).append(motorola_ ? lo : hi);
    }
    void u32(quint32 v)
    {
        u16(motorola_ ? v >> 16 : v & 0xFFFF);
        u16(motorola_ ? v & 0xFFFF : v >> 16);
    }
    // One entry; a SHORT value sits in the first two bytes of the field.
    void entry(quint32 tag, quint32 type, quint32 count, quint32 value)
    {
        u16(tag);
        u16(type);
        u32(count);
        if (type == 3 && count == 1) {
            u16(value);
            u16(0);
        } else {
            u32(value);
        }
    }
    QByteArray b;

private:
    bool motorola_;
};

// The TIFF block alone (no "Exif" header), as ReadExifBlock gives it.
inline QByteArray CameraBlock(const CameraFields& f = {})
{
    TiffWriter w(f.motorola);
    w.b = f.motorola ? QByteArray("MM\0*", 4) : QByteArray("II*\0", 4);
    const quint32 ifd0 = 8, exif = ifd0 + 2 + 4 * 12 + 4, ifd1 = exif + 2 + 3 * 12 + 4, date = ifd1 + 2 + 2 * 12 + 4,
                  thumb = date + quint32(f.date.size()) + 1;
    w.u32(ifd0);
    w.u16(4);
    w.entry(0x0100, 3, 1, quint32(f.pixels.width()));
    w.entry(0x0101, 3, 1, quint32(f.pixels.height()));
    w.entry(0x0112, 3, 1, quint32(f.orientation));
    w.entry(0x8769, 4, 1, exif);
    w.u32(ifd1);
    w.u16(3);
    w.entry(0x9003, 2, quint32(f.date.size()) + 1, date);
    w.entry(0xA002, f.longPixels ? 4 : 3, 1, quint32(f.pixels.width()));
    w.entry(0xA003, f.longPixels ? 4 : 3, 1, quint32(f.pixels.height()));
    w.u32(0);
    w.u16(2);
    w.entry(0x0201, 4, 1, thumb);
    w.entry(0x0202, 4, 1, quint32(f.thumbnail.size()));
    w.u32(0);
    w.b += f.date + '\0';
    w.b += f.thumbnail;
    return w.b;
}

// What libexif reads from a JPEG file: -1 for a missing number.
struct ReadBack {
    bool hasExif = false;
    int orientation = -1;
    int width = -1, length = -1, pixelX = -1, pixelY = -1;
    bool thumbnail = false;
};

inline ReadBack ReadFields(const QString& path)
{
    ReadBack r;
    ExifLoader* loader = exif_loader_new();
    exif_loader_write_file(loader, path.toLocal8Bit().constData());
    const unsigned char* buf = nullptr;
    unsigned int size = 0;
    exif_loader_get_buf(loader, &buf, &size);
    if (!buf || size == 0) {
        exif_loader_unref(loader);
        return r;
    }
    // As the block is, with nothing added or dropped by the reader.
    ExifData* d = exif_data_new();
    exif_data_unset_option(d, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_unset_option(d, EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
    exif_data_load_data(d, buf, size);
    exif_loader_unref(loader);
    r.hasExif = true;
    const ExifByteOrder order = exif_data_get_byte_order(d);
    auto number = [&](ExifIfd ifd, ExifTag tag) {
        ExifEntry* e = exif_content_get_entry(d->ifd[ifd], tag);
        if (!e || e->components != 1)
            return -1;
        if (e->format == EXIF_FORMAT_SHORT)
            return int(exif_get_short(e->data, order));
        if (e->format == EXIF_FORMAT_LONG)
            return int(exif_get_long(e->data, order));
        return -1;
    };
    r.orientation = number(EXIF_IFD_0, EXIF_TAG_ORIENTATION);
    r.width = number(EXIF_IFD_0, EXIF_TAG_IMAGE_WIDTH);
    r.length = number(EXIF_IFD_0, EXIF_TAG_IMAGE_LENGTH);
    r.pixelX = number(EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION);
    r.pixelY = number(EXIF_IFD_EXIF, EXIF_TAG_PIXEL_Y_DIMENSION);
    r.thumbnail = d->data && d->size > 0;
    exif_data_unref(d);
    return r;
}

inline bool Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace exiffixture

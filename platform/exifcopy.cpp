/*
 * Carries a photo's EXIF block over to an edited JPEG copy. ReadExifBlock walks the source file's
 * marker segments up to the scan and returns the TIFF data of its APP1 "Exif" segment.
 * ExifForEditedCopy patches a copy of that data in place through Tiff, which reads and writes
 * numbers in the block's own byte order; ForEntries visits a directory's entries, and SetNumber
 * rewrites single SHORT or LONG values. JpegWithExif then splices the result in as a new APP1
 * segment, and leaves the JPEG unchanged when the block is empty.
 */
#include "exifcopy.h"

#include <QFile>

#include <algorithm>

namespace {
const QByteArray ExifHeader("Exif\0\0", 6);
// A segment's length field counts itself: 2 bytes, the header and the block.
constexpr qsizetype MaxBlock = 0xFFFF - 2 - 6;

// Reads and writes the numbers of a TIFF block in its own byte order; every
// access is checked against the block's end.
class Tiff {
public:
    explicit Tiff(QByteArray& bytes) : b_(bytes)
    {
        // Any other start leaves valid_ false, so ExifForEditedCopy refuses the block.
        if (b_.startsWith(QByteArray("II*\0", 4)))
            valid_ = true;
        else if (b_.startsWith(QByteArray("MM\0*", 4)))
            valid_ = motorola_ = true;
    }
    bool valid() const { return valid_; }
    // The sum is taken in 64 bits, so an offset near 4 GB from a damaged directory cannot wrap
    // past the check.
    bool fits(quint64 at, quint64 bytes) const { return at + bytes <= quint64(b_.size()); }
    bool get16(quint64 at, quint32& v) const
    {
        if (!fits(at, 2))
            return false;
        // The bytes 0x12 0x34 read as 0x1234 in Motorola order and as 0x3412 in Intel order.
        v = motorola_ ? Byte(at) << 8 | Byte(at + 1) : Byte(at + 1) << 8 | Byte(at);
        return true;
    }
    bool get32(quint64 at, quint32& v) const
    {
        quint32 a = 0, b = 0;
        if (!get16(at, a) || !get16(at + 2, b))
            return false;
        v = motorola_ ? a << 16 | b : b << 16 | a;
        return true;
    }
    void put16(quint64 at, quint32 v)
    {
        const char hi = char((v >> 8) & 0xFF), lo = char(v & 0xFF);
        b_[qsizetype(at)] = motorola_ ? hi : lo;
        b_[qsizetype(at + 1)] = motorola_ ? lo : hi;
    }
    void put32(quint64 at, quint32 v)
    {
        // Motorola order stores the high half first, at `at`; Intel order stores the low half
        // there.
        put16(at + (motorola_ ? 2 : 0), v & 0xFFFF);
        put16(at + (motorola_ ? 0 : 2), v >> 16);
    }

private:
    quint32 Byte(quint64 at) const { return uchar(b_[qsizetype(at)]); }
    QByteArray& b_;
    bool valid_ = false;
    bool motorola_ = false;
};

constexpr quint32 TypeShort = 3, TypeLong = 4;
constexpr quint32 TagWidth = 0x0100, TagLength = 0x0101, TagOrientation = 0x0112, TagExifIfd = 0x8769;
constexpr quint32 TagPixelX = 0xA002, TagPixelY = 0xA003;

// Writes a one-value SHORT or LONG entry in place.
bool SetNumber(Tiff& t, quint64 entry, quint32 value)
{
    quint32 type = 0, count = 0;
    // An entry is tag (2 bytes), type (2), count (4) and value (4). Only a count of 1 keeps the
    // value inside the entry at entry + 8.
    if (!t.get16(entry + 2, type) || !t.get32(entry + 4, count) || count != 1)
        return false;
    // A size above 65535 cannot go in a SHORT. The false return refuses the whole block rather
    // than storing a cut-off number.
    if (type == TypeShort && value <= 0xFFFF) {
        t.put16(entry + 8, value);
        return true;
    }
    if (type == TypeLong) {
        t.put32(entry + 8, value);
        return true;
    }
    return false;
}

// Calls patch(tag, entryOffset) for each entry of the directory at `ifd`;
// gives the offset of its next-directory field, or 0 when it does not fit.
template <typename Patch>
quint64 ForEntries(const Tiff& t, quint32 ifd, const Patch& patch)
{
    quint32 count = 0;
    // Offsets below 8 would overlap the TIFF header. The count, every 12-byte entry and the 4-byte
    // next pointer must all fit before any entry is read; a count of 3 needs 2 + 36 + 4 bytes.
    if (ifd < 8 || !t.get16(ifd, count) || !t.fits(quint64(ifd) + 2, quint64(count) * 12 + 4))
        return 0;
    for (quint32 i = 0; i < count; ++i) {
        const quint64 entry = quint64(ifd) + 2 + quint64(i) * 12;
        quint32 tag = 0;
        t.get16(entry, tag);
        if (!patch(tag, entry))
            return 0;
    }
    return quint64(ifd) + 2 + quint64(count) * 12;
}
} // namespace

QByteArray ReadExifBlock(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.read(2) != QByteArray("\xFF\xD8", 2))
        return {};
    // The segments before the scan; the EXIF one is among the first.
    for (;;) {
        char c = 0;
        if (!file.getChar(&c) || uchar(c) != 0xFF)
            return {};
        uchar marker = 0xFF;
        // Extra 0xFF fill bytes before a marker are skipped.
        while (marker == 0xFF) {
            if (!file.getChar(&c))
                return {};
            marker = uchar(c);
        }
        // Start of scan or end of image: no EXIF segment can follow.
        if (marker == 0xDA || marker == 0xD9)
            return {};
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // markers without a length
        const QByteArray len = file.read(2);
        if (len.size() != 2)
            return {};
        // The big-endian length counts its own two bytes, so 2 means an empty payload.
        const int length = uchar(len[0]) << 8 | uchar(len[1]);
        if (length < 2)
            return {};
        if (marker == 0xE1) {
            const QByteArray payload = file.read(length - 2);
            if (payload.size() != length - 2)
                return {};
            // An APP1 segment that is not EXIF is passed over, and the search goes on.
            if (payload.startsWith(ExifHeader))
                return payload.mid(ExifHeader.size());
        } else if (!file.seek(file.pos() + length - 2)) {
            return {};
        }
    }
}

QByteArray ExifForEditedCopy(const QByteArray& block, QSize size, bool turned)
{
    QByteArray bytes = block;
    Tiff t(bytes);
    quint32 ifd0 = 0;
    // Bytes 4 to 7 hold the offset of IFD 0.
    if (!t.valid() || !t.get32(4, ifd0) || size.isEmpty())
        return {};
    quint32 exifIfd = 0;
    const quint64 next = ForEntries(t, ifd0, [&](quint32 tag, quint64 entry) {
        switch (tag) {
        case TagWidth: return SetNumber(t, entry, quint32(size.width()));
        case TagLength: return SetNumber(t, entry, quint32(size.height()));
        case TagOrientation: return !turned || SetNumber(t, entry, 1);
        case TagExifIfd: return t.get32(entry + 8, exifIfd);
        default: return true;
        }
    });
    if (next == 0)
        return {};
    // The thumbnail's directory follows IFD 0: no longer reachable, it goes.
    t.put32(next, 0);
    // An EXIF pointer back at IFD 0 is not walked a second time.
    if (exifIfd != 0 && exifIfd != ifd0) {
        const quint64 end = ForEntries(t, exifIfd, [&](quint32 tag, quint64 entry) {
            switch (tag) {
            case TagPixelX: return SetNumber(t, entry, quint32(size.width()));
            case TagPixelY: return SetNumber(t, entry, quint32(size.height()));
            default: return true;
            }
        });
        if (end == 0)
            return {};
    }
    return bytes;
}

QByteArray JpegWithExif(const QByteArray& jpeg, const QByteArray& block)
{
    if (block.isEmpty() || block.size() > MaxBlock || !jpeg.startsWith(QByteArray("\xFF\xD8", 2)))
        return jpeg;
    qsizetype at = 2;
    // JFIF asks for its header first; EXIF readers look past it.
    if (jpeg.size() >= 6 && uchar(jpeg[2]) == 0xFF && uchar(jpeg[3]) == 0xE0)
        at = std::min(jpeg.size(), 4 + (qsizetype(uchar(jpeg[4])) << 8 | uchar(jpeg[5])));
    // 2 length bytes plus the 6-byte header plus the block; MaxBlock keeps this at or below
    // 0xFFFF.
    const qsizetype length = 2 + ExifHeader.size() + block.size();
    QByteArray out;
    out.reserve(jpeg.size() + 2 + length);
    out.append(jpeg.constData(), at);
    out.append(char(0xFF)).append(char(0xE1)).append(char(length >> 8)).append(char(length & 0xFF));
    out.append(ExifHeader).append(block);
    out.append(jpeg.constData() + at, jpeg.size() - at);
    return out;
}

/*
 * Reads resources from a Windows PE library held in memory. fromBytes checks the headers, records
 * the section table and finds the resource section. resource() walks the type, id and language
 * levels to a data entry and maps its RVA back to a file offset through the sections. string() and
 * DecodeIconGroup build on resource(), and the DIB and icon helpers put a BMP or ICO header around
 * raw bitmap bytes so QImageReader can decode them. Reads go through bounds-checked Reader calls,
 * and failures come back as a PeResult with a PeStatus and its text.
 */
#include "peresources.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QtEndian>

namespace {

// Larger files are refused as BadImage before readAll loads them.
constexpr qint64 kMaxFileSize = 512LL * 1024 * 1024;
// When this bit is set in an entry's name or target, the low 31 bits are an offset into the
// resource section, to a name string or to a subdirectory.
constexpr uint32_t kSubdirFlag = 0x80000000u;
constexpr uint16_t kStringTable = 6;

// Bounds-checked little-endian reads from a byte array.
class Reader {
public:
    explicit Reader(const QByteArray& b) : d_(reinterpret_cast<const uchar*>(b.constData())), n_(b.size()) {}
    // Comparing len with n_ - off, rather than off + len with n_, keeps large offsets read from
    // the file from overflowing the sum.
    bool has(qint64 off, qint64 len) const { return off >= 0 && len >= 0 && off <= n_ && len <= n_ - off; }
    bool u16(qint64 off, uint16_t& v) const
    {
        if (!has(off, 2))
            return false;
        v = qFromLittleEndian<uint16_t>(d_ + off);
        return true;
    }
    bool u32(qint64 off, uint32_t& v) const
    {
        if (!has(off, 4))
            return false;
        v = qFromLittleEndian<uint32_t>(d_ + off);
        return true;
    }
    qint64 size() const { return n_; }

private:
    const uchar* d_;
    qint64 n_;
};

template <typename T>
PeResult<T> Fail(PeStatus s)
{
    return PeResult<T>::fail(s, PeStatusText(s));
}

void PutU16(QByteArray& b, uint16_t v)
{
    char c[2];
    qToLittleEndian<uint16_t>(v, c);
    b.append(c, 2);
}

void PutU32(QByteArray& b, uint32_t v)
{
    char c[4];
    qToLittleEndian<uint32_t>(v, c);
    b.append(c, 4);
}

// Auto transform is off, so the picture comes back as stored. Any decode failure becomes
// BadPicture.
PeResult<QImage> Decode(const QByteArray& bytes, const char* format)
{
    QBuffer buf;
    buf.setData(bytes);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf, format);
    reader.setAutoTransform(false);
    QImage img = reader.read();
    if (img.isNull())
        return Fail<QImage>(PeStatus::BadPicture);
    return {img};
}

} // namespace

QString PeStatusText(PeStatus status)
{
    switch (status) {
    case PeStatus::Ok: return {};
    case PeStatus::NotFound: return QStringLiteral("The specified resource name cannot be found in the image file.");
    case PeStatus::Unreadable: return QStringLiteral("The file cannot be read.");
    case PeStatus::BadImage: return QStringLiteral("The file is not a valid library or is damaged.");
    case PeStatus::BadDirectory: return QStringLiteral("The resource directory of the library is damaged.");
    case PeStatus::DataUnmapped: return QStringLiteral("The resource data lies outside every section of the library.");
    case PeStatus::DataOutOfFile: return QStringLiteral("The resource data runs past the end of its section.");
    case PeStatus::EmptyData: return QStringLiteral("The resource holds no data.");
    case PeStatus::BadPicture: return QStringLiteral("The picture resource cannot be decoded.");
    }
    return {};
}

// "#123" and "123" become the number 123, up to 65535. Anything else stays a name, whole: "#70000"
// is the name "#70000".
PeResId PeResId::parse(const QString& s)
{
    QStringView digits(s);
    if (digits.startsWith(QLatin1Char('#')))
        digits = digits.mid(1);
    bool isNum = !digits.isEmpty();
    for (QChar c : digits)
        isNum = isNum && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (isNum) {
        bool ok = false;
        const uint v = digits.toUInt(&ok);
        if (ok && v <= 0xFFFF)
            return num(uint16_t(v));
    }
    return named(s);
}

// A read shorter than the file's size counts as Unreadable, so a partial file never reaches the
// parser.
PeResult<PeResources> PeResources::fromFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return PeResult<PeResources>::fail(PeStatus::Unreadable, f.errorString());
    if (f.size() > kMaxFileSize)
        return Fail<PeResources>(PeStatus::BadImage);
    const QByteArray bytes = f.readAll();
    if (bytes.size() != f.size())
        return PeResult<PeResources>::fail(PeStatus::Unreadable, f.errorString());
    return fromBytes(bytes);
}

PeResult<PeResources> PeResources::fromBytes(const QByteArray& bytes)
{
    const Reader r(bytes);
    const auto bad = [] { return Fail<PeResources>(PeStatus::BadImage); };
    uint16_t mz = 0;
    uint32_t peOff = 0, sig = 0;
    if (!r.u16(0, mz) || mz != 0x5A4D || !r.u32(0x3C, peOff) || !r.u32(peOff, sig) || sig != 0x00004550)
        return bad();
    const qint64 fileHdr = qint64(peOff) + 4;
    uint16_t nSections = 0, optSize = 0, magic = 0;
    if (!r.u16(fileHdr + 2, nSections) || !r.u16(fileHdr + 16, optSize))
        return bad();
    const qint64 opt = fileHdr + 20;
    // The magic picks PE32 or PE32+, whose directory count and data directories sit at 92 and 96
    // or at 108 and 112.
    if (!r.u16(opt, magic) || (magic != 0x10B && magic != 0x20B))
        return bad();

    PeResources res;
    res.bytes_ = bytes;
    res.pe32Plus_ = magic == 0x20B;
    const qint64 countOff = opt + (res.pe32Plus_ ? 108 : 92);
    const qint64 dirs = opt + (res.pe32Plus_ ? 112 : 96);
    uint32_t nDirs = 0;
    // The directory count must lie inside the optional header as optSize declares it.
    if (!r.u32(countOff, nDirs) || countOff + 4 > opt + optSize)
        return bad();

    const qint64 secTable = opt + optSize;
    // Section headers are 40 bytes each, with virtual size, address, raw size and raw offset at
    // +8, +12, +16 and +20.
    if (!r.has(secTable, qint64(nSections) * 40))
        return bad();
    for (int i = 0; i < nSections; ++i) {
        const qint64 s = secTable + qint64(i) * 40;
        Section sec;
        r.u32(s + 8, sec.virtualSize);
        r.u32(s + 12, sec.va);
        r.u32(s + 16, sec.rawSize);
        r.u32(s + 20, sec.rawPtr);
        // The loader refuses a file whose sections run past its end.
        if (sec.rawSize != 0 && !r.has(sec.rawPtr, sec.rawSize))
            return bad();
        res.sections_.append(sec);
    }

    // Data directory 2 is the resource table; a library without one still loads.
    uint32_t rsrcRva = 0;
    const qint64 rsrcEntry = dirs + 2 * 8;
    // The resource section is taken to run from the RVA's file position to the end of its
    // section's raw data. Later bounds checks use these limits.
    if (nDirs > 2 && rsrcEntry + 8 <= opt + optSize && r.u32(rsrcEntry, rsrcRva) && rsrcRva != 0) {
        for (const Section& sec : std::as_const(res.sections_)) {
            if (rsrcRva >= sec.va && rsrcRva - sec.va < sec.rawSize) {
                res.rsrcStart_ = qint64(sec.rawPtr) + (rsrcRva - sec.va);
                res.rsrcEnd_ = qint64(sec.rawPtr) + sec.rawSize;
                break;
            }
        }
    }
    return {res};
}

// A section matches if the RVA lies within its larger size, but all `size` bytes must lie in raw
// data. With va 0x1000, rawSize 0x200, rva 0x1180 and size 0x100: delta is 0x180, and 0x280 >
// 0x200 gives DataOutOfFile.
qint64 PeResources::mapRva(uint32_t rva, uint32_t size, PeStatus* status) const
{
    for (const Section& sec : sections_) {
        const uint32_t span = qMax(sec.virtualSize, sec.rawSize);
        if (rva < sec.va || rva - sec.va >= span)
            continue;
        const qint64 delta = rva - sec.va;
        if (delta + qint64(size) > sec.rawSize) {
            *status = PeStatus::DataOutOfFile;
            return -1;
        }
        return qint64(sec.rawPtr) + delta;
    }
    *status = PeStatus::DataUnmapped;
    return -1;
}

// A name is a 16-bit length followed by that many UTF-16 units. It must fit inside both the
// resource section and the file, and it matches without regard to case.
bool PeResources::nameMatches(uint32_t nameOffset, const QString& name) const
{
    const Reader r(bytes_);
    const qint64 at = rsrcStart_ + nameOffset;
    uint16_t len = 0;
    if (!r.u16(at, len) || at + 2 + qint64(len) * 2 > rsrcEnd_ || !r.has(at + 2, qint64(len) * 2))
        return false;
    if (len != name.size())
        return false;
    const QString s = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes_.constData() + at + 2), len);
    return s.compare(name, Qt::CaseInsensitive) == 0;
}

// A directory is a 16-byte header that counts named and numbered entries at +12 and +14, followed
// by 8-byte entries of name and target. A null key takes the first entry, which is how the
// language is chosen. Otherwise a named entry matches only a name key, and a numbered entry only a
// number key.
PeResult<uint32_t> PeResources::findEntry(uint32_t dirOffset, const PeResId* key) const
{
    const Reader r(bytes_);
    const qint64 dir = rsrcStart_ + dirOffset;
    uint16_t nNamed = 0, nIds = 0;
    if (dir + 16 > rsrcEnd_ || !r.u16(dir + 12, nNamed) || !r.u16(dir + 14, nIds))
        return Fail<uint32_t>(PeStatus::BadDirectory);
    const int count = nNamed + nIds;
    if (dir + 16 + qint64(count) * 8 > rsrcEnd_ || !r.has(dir + 16, qint64(count) * 8))
        return Fail<uint32_t>(PeStatus::BadDirectory);
    for (int i = 0; i < count; ++i) {
        uint32_t name = 0, target = 0;
        r.u32(dir + 16 + i * 8, name);
        r.u32(dir + 20 + i * 8, target);
        bool match = key == nullptr;
        if (!match && (name & kSubdirFlag))
            match = !key->isNumber() && nameMatches(name & ~kSubdirFlag, key->name);
        else if (!match)
            match = key->isNumber() && name == key->number;
        if (match)
            return {target};
    }
    return Fail<uint32_t>(PeStatus::NotFound);
}

PeResult<QByteArray> PeResources::resource(const PeResId& type, const PeResId& id) const
{
    if (rsrcStart_ < 0)
        return PeResult<QByteArray>::fail(PeStatus::NotFound,
            QStringLiteral("The specified image file did not contain a resource section."));
    // The tree is walked at a fixed depth of three (type, id, language), so a
    // directory that points back at itself cannot make the walk loop.
    uint32_t offset = 0;
    const PeResId* keys[3] = {&type, &id, nullptr};
    for (int level = 0; level < 3; ++level) {
        const PeResult<uint32_t> e = findEntry(offset, keys[level]);
        if (!e.ok())
            return PeResult<QByteArray>::fail(e.status, e.error);
        const bool subdir = e.value & kSubdirFlag;
        // Type and id must lead to subdirectories and the language level to a data entry; any
        // other shape is BadDirectory.
        if (subdir != (level < 2))
            return Fail<QByteArray>(PeStatus::BadDirectory);
        offset = e.value & ~kSubdirFlag;
    }
    const Reader r(bytes_);
    const qint64 entry = rsrcStart_ + offset;
    uint32_t rva = 0, size = 0;
    if (entry + 16 > rsrcEnd_ || !r.u32(entry, rva) || !r.u32(entry + 4, size))
        return Fail<QByteArray>(PeStatus::BadDirectory);
    PeStatus st = PeStatus::Ok;
    const qint64 at = mapRva(rva, size, &st);
    if (at < 0)
        return Fail<QByteArray>(st);
    if (!r.has(at, size))
        return Fail<QByteArray>(PeStatus::DataOutOfFile);
    // Empty data has a status of its own, so string() can treat an empty block as a missing
    // string.
    if (size == 0)
        return Fail<QByteArray>(PeStatus::EmptyData);
    return {bytes_.mid(at, size)};
}

// Strings are stored in blocks of sixteen. Id 35 is in block 35/16+1 = 3, slot 35%16 = 3. Each
// slot is a 16-bit length followed by that many UTF-16 units, so the walk skips slots 0 to 2 by
// their lengths.
PeResult<QString> PeResources::string(uint32_t id) const
{
    if (id > 0xFFFF)
        return Fail<QString>(PeStatus::NotFound);
    const PeResult<QByteArray> block = resource(PeResId::num(kStringTable), PeResId::num(uint16_t(id / 16 + 1)));
    if (block.status == PeStatus::EmptyData)
        return Fail<QString>(PeStatus::NotFound);
    if (!block.ok())
        return PeResult<QString>::fail(block.status, block.error);
    const Reader r(block.value);
    qint64 pos = 0;
    // The walk stops at the wanted slot, or at BadDirectory once the block runs out.
    for (uint32_t slot = 0;; ++slot) {
        uint16_t len = 0;
        if (!r.u16(pos, len) || !r.has(pos + 2, qint64(len) * 2))
            return Fail<QString>(PeStatus::BadDirectory);
        if (slot == id % 16)
            return {QString::fromUtf16(reinterpret_cast<const char16_t*>(block.value.constData() + pos + 2), len)};
        pos += 2 + qint64(len) * 2;
    }
}

// A packed DIB has no 14-byte file header, so one is added in front. Its pixel offset is 14 plus
// the header size plus the colour table: with a 40-byte header, 8 bits and no used count, that is
// 14+40+256*4 = 1078.
PeResult<QByteArray> BmpFileFromPackedDib(const QByteArray& dib)
{
    const Reader r(dib);
    uint32_t hdr = 0;
    if (!r.u32(0, hdr) || (hdr != 12 && hdr < 40) || hdr > uint32_t(dib.size()))
        return Fail<QByteArray>(PeStatus::BadPicture);
    uint16_t bits = 0;
    uint32_t compression = 0, used = 0;
    qint64 palette = 0;
    // The 12-byte header holds the bit count at +10 and uses 3-byte palette entries. Larger
    // headers hold it at +14 and use 4-byte entries, and a used count other than 0 replaces the
    // default of 2^bits.
    if (hdr == 12) {
        r.u16(10, bits);
        palette = bits <= 8 ? (qint64(1) << bits) * 3 : 0;
    } else {
        r.u16(14, bits);
        r.u32(16, compression);
        r.u32(32, used);
        const qint64 entries = used != 0 ? qint64(used) : (bits <= 8 ? qint64(1) << bits : 0);
        palette = entries * 4;
        if (compression == 3 && hdr == 40) // BI_BITFIELDS: three masks follow a 40-byte header
            palette += 12;
        else if (compression == 6 && hdr == 40) // BI_ALPHABITFIELDS: four masks
            palette += 16;
    }
    const qint64 pixels = 14 + qint64(hdr) + palette;
    if (pixels > 14 + qint64(dib.size()))
        return Fail<QByteArray>(PeStatus::BadPicture);
    QByteArray file("BM");
    PutU32(file, uint32_t(14 + dib.size()));
    PutU32(file, 0);
    PutU32(file, uint32_t(pixels));
    file.append(dib);
    return {file};
}

PeResult<QImage> DecodePackedDib(const QByteArray& dib)
{
    const PeResult<QByteArray> file = BmpFileFromPackedDib(dib);
    if (!file.ok())
        return PeResult<QImage>::fail(file.status, file.error);
    PeResult<QImage> img = Decode(file.value, "bmp");
    // Pictures without alpha are converted to RGB32; pictures with alpha keep their format.
    if (img.ok() && img.value.format() != QImage::Format_RGB32 && !img.value.hasAlphaChannel())
        img.value = img.value.convertToFormat(QImage::Format_RGB32);
    return img;
}

PeResult<QImage> DecodeIconGroup(const PeResources& res, uint16_t id, bool cursor)
{
    const PeResult<QByteArray> group =
        res.resource(PeResId::num(cursor ? PeType::GroupCursor : PeType::GroupIcon), PeResId::num(id));
    if (!group.ok())
        return PeResult<QImage>::fail(group.status, group.error);
    const Reader g(group.value);
    uint16_t count = 0;
    // A 6-byte header with the count at +4, then 14-byte entries, each ending with the member's id
    // at +12.
    if (!g.u16(4, count) || count == 0 || !g.has(6, qint64(count) * 14))
        return Fail<QImage>(PeStatus::BadPicture);
    // The largest image (then the deepest), the first of equals.
    uint16_t bestId = 0;
    qint64 bestArea = -1;
    uint16_t bestBits = 0;
    for (int i = 0; i < count; ++i) {
        const qint64 e = 6 + qint64(i) * 14;
        qint64 w = 0, h = 0;
        uint16_t bits = 0, memberId = 0;
        if (cursor) {
            uint16_t cw = 0, ch = 0;
            g.u16(e, cw);
            g.u16(e + 2, ch);
            w = cw;
            h = ch / 2; // a cursor's height counts both masks
        } else {
            // Icon entries store width and height as single bytes, where 0 means 256.
            w = uchar(group.value[e]) == 0 ? 256 : uchar(group.value[e]);
            h = uchar(group.value[e + 1]) == 0 ? 256 : uchar(group.value[e + 1]);
        }
        g.u16(e + 6, bits);
        g.u16(e + 12, memberId);
        if (w * h > bestArea || (w * h == bestArea && bits > bestBits)) {
            bestArea = w * h;
            bestBits = bits;
            bestId = memberId;
        }
    }
    PeResult<QByteArray> member =
        res.resource(PeResId::num(cursor ? PeType::Cursor : PeType::Icon), PeResId::num(bestId));
    if (!member.ok())
        return PeResult<QImage>::fail(member.status, member.error);
    QByteArray data = member.value;
    if (cursor) {
        if (data.size() <= 4)
            return Fail<QImage>(PeStatus::BadPicture);
        data.remove(0, 4); // hotspot
    }
    if (data.startsWith("\x89PNG"))
        return Decode(data, "png");

    // Rebuild a one-image .ico around the DIB; its entry takes the DIB's own size.
    const Reader d(data);
    uint32_t hdr = 0, w = 0, h2 = 0;
    uint16_t bits = 0;
    if (!d.u32(0, hdr) || hdr < 40 || !d.u32(4, w) || !d.u32(8, h2) || !d.u16(14, bits))
        return Fail<QImage>(PeStatus::BadPicture);
    // The DIB's height counts both the colour image and the mask, so a 32x32 icon stores 64.
    const uint32_t h = h2 / 2;
    if (w == 0 || w > 256 || h == 0 || h > 256)
        return Fail<QImage>(PeStatus::BadPicture);
    QByteArray ico;
    // The header (reserved 0, type 1, one image) is followed by a 16-byte entry. The entry ends
    // with the data's size and its offset, 6+16 = 22.
    PutU16(ico, 0);
    PutU16(ico, 1);
    PutU16(ico, 1);
    ico.append(char(w == 256 ? 0 : w));
    ico.append(char(h == 256 ? 0 : h));
    ico.append(char(0));
    ico.append(char(0));
    PutU16(ico, 1);
    PutU16(ico, bits);
    PutU32(ico, uint32_t(data.size()));
    PutU32(ico, 6 + 16);
    ico.append(data);
    return Decode(ico, "ico");
}

// With no format given, QImageReader tells the format from the content.
PeResult<QImage> DecodePictureBytes(const QByteArray& bytes)
{
    return Decode(bytes, nullptr);
}

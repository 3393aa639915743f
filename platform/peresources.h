#pragma once
// Reads the resources of a Windows PE file (PE32 or PE32+) held in memory:
// string tables and any resource by type and id. Nothing in the file is
// ever run. Every offset is checked against the bytes, so a damaged or
// truncated file yields an error result, never a crash.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>

enum class PeStatus {
    Ok,
    NotFound,      // no such type, id or language
    Unreadable,    // the file could not be read
    BadImage,      // headers or section table damaged: the library cannot be loaded
    BadDirectory,  // the resource tree is damaged
    DataUnmapped,  // a data entry's address lies in no section
    DataOutOfFile, // the data runs past its section or the file
    EmptyData,     // the resource has no bytes
    BadPicture,    // the bytes do not decode as the picture asked for
};

template <typename T>
struct PeResult {
    T value{};
    PeStatus status = PeStatus::Ok;
    QString error{};
    bool ok() const { return status == PeStatus::Ok; }
    static PeResult fail(PeStatus s, QString text) { return PeResult{T{}, s, std::move(text)}; }
};

// Well-known numeric resource types.
namespace PeType {
constexpr uint16_t Cursor = 1, Bitmap = 2, Icon = 3, RcData = 10, GroupCursor = 12, GroupIcon = 14, Html = 23;
}

// A resource type or id: a number, or a name compared without regard to case.
struct PeResId {
    uint16_t number = 0;
    QString name; // empty for a numeric id

    static PeResId num(uint16_t n) { return PeResId{n, {}}; }
    static PeResId named(const QString& s) { return PeResId{0, s}; }
    // "#12" and "12" are the number 12; anything else is a name. Numbers
    // outside 0..65535 become a name that matches nothing numeric.
    static PeResId parse(const QString& s);
    bool isNumber() const { return name.isEmpty(); }
};

class PeResources {
public:
    static PeResult<PeResources> fromFile(const QString& path);
    static PeResult<PeResources> fromBytes(const QByteArray& bytes);

    bool isPe32Plus() const { return pe32Plus_; }

    // Bytes of resource `type`/`id`, first language found.
    PeResult<QByteArray> resource(const PeResId& type, const PeResId& id) const;
    // Text of string id; NotFound when its block is missing, "" for an empty slot.
    PeResult<QString> string(uint32_t id) const;

private:
    struct Section {
        uint32_t va = 0, virtualSize = 0, rawPtr = 0, rawSize = 0;
    };
    // Resource directory bounds in the file.
    qint64 rsrcStart_ = -1;
    qint64 rsrcEnd_ = -1;
    bool pe32Plus_ = false;
    QByteArray bytes_;
    QList<Section> sections_;

    // File offset of [rva, rva + size), or -1 with the status set.
    qint64 mapRva(uint32_t rva, uint32_t size, PeStatus* status) const;
    // Offset (from rsrcStart_) of the entry matching `key` in the directory at `dirOffset`.
    PeResult<uint32_t> findEntry(uint32_t dirOffset, const PeResId* key) const;
    bool nameMatches(uint32_t nameOffset, const QString& name) const;
};

// Status texts in the style of the platform's own error texts.
QString PeStatusText(PeStatus status);

// A bitmap resource (packed DIB) as a .bmp file: a 14-byte file header whose
// pixel offset skips the info header, palette and colour masks.
PeResult<QByteArray> BmpFileFromPackedDib(const QByteArray& dib);
// A bitmap resource (packed DIB) as an image; palette images come back as RGB32.
PeResult<QImage> DecodePackedDib(const QByteArray& dib);
// Group icon (`cursor` false) or group cursor `id`: its largest image, at its own size.
PeResult<QImage> DecodeIconGroup(const PeResources& res, uint16_t id, bool cursor);
// Encoded picture bytes (JPEG, GIF, PNG, ...), the format found from the content.
PeResult<QImage> DecodePictureBytes(const QByteArray& bytes);

/*
 * Reads resources from the library file named in Res through PeResources, keeping the last four
 * parsed files in a cache shared by all members. Each LoadRes member first checks the name with
 * CheckDllName, then takes the parsed library from OpenLibrary, and turns a failed lookup into a
 * LoadResError whose number tells the kind of failure. ResText and ResBitmap wrap the loader for
 * windows: they swallow those errors, and ResText falls back to the program's own texts parsed
 * from owntexts.inc.
 */
#include "loadres.h"

#include "codepage1250.h"
#include "helpers.h"
#include "peresources.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QTemporaryFile>

#include <memory>

// The single loader that ResText and ResBitmap read through; no lookup succeeds until its library
// name is set.
LoadRes Res;

namespace {

using Library = std::shared_ptr<const PeResources>;

// Windows ask for many texts in a row: keep the last few parsed files, keyed
// so that a replaced or rewritten file is read again.
struct CacheEntry {
    QString path;
    // Size, modification time and metadata-change time together stand for the file's content: a
    // rewrite that changes any of them misses the cache.
    qint64 size = -1;
    QDateTime modified;
    QDateTime changed;
    Library lib;
};

constexpr int kCacheSize = 4;
QMutex cacheMutex;
QList<CacheEntry> cache;

// Lookup and insertion each hold the mutex, but parsing runs unlocked, so two threads may parse
// one file at once; the later insert replaces the earlier entry for that path. A hit is not moved
// forward, so the entry inserted longest ago is dropped first when a fifth file arrives.
PeResult<Library> OpenLibrary(const QString& path)
{
    const QFileInfo fi(path);
    CacheEntry key{fi.absoluteFilePath(), fi.size(), fi.lastModified(),
                   fi.fileTime(QFileDevice::FileMetadataChangeTime), {}};
    {
        QMutexLocker lock(&cacheMutex);
        for (const CacheEntry& e : std::as_const(cache)) {
            if (e.path == key.path && e.size == key.size && e.modified == key.modified && e.changed == key.changed)
                return {e.lib};
        }
    }
    PeResult<PeResources> parsed = PeResources::fromFile(path);
    if (!parsed.ok())
        return PeResult<Library>::fail(parsed.status, parsed.error);
    key.lib = std::make_shared<const PeResources>(std::move(parsed.value));
    QMutexLocker lock(&cacheMutex);
    // Drops the stale entry for the same path, so a rewritten file is cached only once.
    cache.removeIf([&](const CacheEntry& e) { return e.path == key.path; });
    cache.prepend(key);
    while (cache.size() > kCacheSize)
        cache.removeLast();
    return {key.lib};
}

// The platform-style text of a failure, at most 256 characters.
QString SystemText(const QString& text)
{
    return text.left(256);
}

[[noreturn]] void Raise(int32_t number, const QString& text)
{
    throw LoadResError(number, SystemText(text));
}

// The resource "#" & id: ids outside 0..65535 name nothing.
PeResId IdOf(int32_t id)
{
    return PeResId::parse(QLatin1Char('#') + QString::number(id));
}

// The bytes of resource `id` of type `resType`, with the numbers that
// SaveAnyResource and LoadHtmlFromDLL raise.
QByteArray ResourceBytes(const PeResources& lib, int32_t id, const QString& resType)
{
    const PeResult<QByteArray> r = lib.resource(PeResId::parse(resType), IdOf(id));
    // Raise never returns, so no case falls into the next; any status not listed, such as a
    // missing resource, becomes 27001.
    switch (r.status) {
    case PeStatus::Ok: return r.value;
    case PeStatus::DataUnmapped: Raise(27002, r.error);
    case PeStatus::DataOutOfFile: Raise(27003, r.error);
    case PeStatus::EmptyData: Raise(27004, r.error);
    default: throw LoadResError(27001, QStringLiteral("The specified resource could not be found."));
    }
}

} // namespace

LoadResError::LoadResError(int32_t n, QString desc) : number(n), description(std::move(desc))
{
    source = QCoreApplication::applicationName() + QStringLiteral(".LoadRes");
    // Built once and kept in the error, so the pointer that what() returns lives as long as the
    // error, e.g. "27001: The specified resource could not be found.".
    what_ = QStringLiteral("%1: %2").arg(number).arg(description).toUtf8();
}

void LoadRes::CheckDllName() const
{
    if (dllName_.isEmpty())
        throw LoadResError(27000, QStringLiteral("Ime datoteke ni vpisano!"));
    if (!QFileInfo(dllName_).isFile())
        throw LoadResError(27005, QStringLiteral("Datoteka \r\n%1\r\n ne obstaja!").arg(dllName_));
}

QString LoadRes::LoadStringFromDLL(int32_t lngID) const
{
    CheckDllName();
    const PeResult<Library> lib = OpenLibrary(dllName_);
    if (!lib.ok())
        Raise(27001, lib.error);
    const PeResult<QString> text = lib.value->string(uint32_t(lngID));
    // A missing text is not a failure: it gives empty, which lets ResText fall back to the
    // program's own wording.
    if (text.status == PeStatus::NotFound)
        return {};
    if (!text.ok())
        Raise(27001, text.error);
    // The text is read into a buffer of 64000 characters, the last one for its end mark.
    return TrimBlanks(text.value.left(63999));
}

QImage LoadRes::LoadPictureFromDLL(int32_t intID, int32_t pic) const
{
    CheckDllName();
    const PeResult<Library> lib = OpenLibrary(dllName_);
    if (!lib.ok())
        Raise(27999, lib.error);
    const PeResources& res = *lib.value;
    const PeResId id = IdOf(intID);
    PeResult<QImage> img;
    switch (pic) {
    case 1:
    case 3:
        // Icon groups are looked up by number; an id that parses to no number raises 27999.
        if (!id.isNumber())
            Raise(27999, PeStatusText(PeStatus::NotFound));
        img = DecodeIconGroup(res, id.number, pic == 3);
        break;
    case 2: {
        const PeResult<QByteArray> dib = res.resource(PeResId::num(PeType::Bitmap), id);
        if (!dib.ok())
            Raise(27999, dib.error);
        img = DecodePackedDib(dib.value);
        break;
    }
    case 4:
    case 5: {
        // Decoded from memory: no temporary file is needed for these kinds.
        const auto type = PeResId::named(pic == 4 ? QStringLiteral("JPEG") : QStringLiteral("GIF"));
        const PeResult<QByteArray> raw = res.resource(type, id);
        if (!raw.ok())
            Raise(27999, raw.error);
        img = DecodePictureBytes(raw.value);
        break;
    }
    // Reached only after the name and library checks above, so an unknown kind with a missing
    // library still raises.
    default:
        return {};
    }
    if (!img.ok())
        Raise(27999, img.error);
    return img.value;
}

QString LoadRes::LoadHtmlFromDLL(int32_t intID, const QString& resType) const
{
    CheckDllName();
    const PeResult<Library> lib = OpenLibrary(dllName_);
    if (!lib.ok())
        Raise(27006, lib.error);
    return FromCp1250(ResourceBytes(*lib.value, intID, resType));
}

bool LoadRes::SaveAnyResource(int32_t lngID, const QString& resType, const QString& strFileName) const
{
    CheckDllName();
    const PeResult<Library> lib = OpenLibrary(dllName_);
    if (!lib.ok())
        Raise(27006, lib.error);
    const QByteArray bytes = ResourceBytes(*lib.value, lngID, resType);
    // Any earlier file is removed first. When opening, writing or flushing fails, the partial file
    // is removed as well, and 27008 carries the reason read before closing.
    QFile::remove(strFileName);
    QFile f(strFileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush()) {
        const QString why = f.errorString();
        f.close();
        f.remove();
        Raise(27008, why);
    }
    f.close();
    // Every failure above throws, so the result is always true.
    return true;
}

QImage LoadRes::LoadAnyPictureFromDLL(int32_t lngID, const QString& resType) const
{
    CheckDllName();
    const PeResult<Library> lib = OpenLibrary(dllName_);
    if (!lib.ok())
        Raise(27006, lib.error);
    const QByteArray bytes = ResourceBytes(*lib.value, lngID, resType);
    // Created exclusively under an unpredictable name, and removed on return.
    QTemporaryFile tmp(QDir::tempPath() + QStringLiteral("/&XXXXXX.jpg"));
    if (!tmp.open() || tmp.write(bytes) != bytes.size() || !tmp.flush())
        Raise(27008, tmp.errorString());
    tmp.close();
    // The reader picks the format from the bytes, not from the .jpg suffix, and leaves orientation
    // tags unapplied; a null result raises 27999.
    QImageReader reader(tmp.fileName());
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(false);
    const QImage img = reader.read();
    if (img.isNull())
        Raise(27999, PeStatusText(PeStatus::BadPicture));
    return img;
}

void LoadRes::PlayWaveFromDLL(int32_t lngID) const
{
    CheckDllName();
    const PeResult<Library> lib = OpenLibrary(dllName_);
    if (!lib.ok())
        Raise(27006, lib.error);
    // There is no sound output: the wave is found and checked, not played.
    const PeResult<QByteArray> wave = lib.value->resource(PeResId::named(QStringLiteral("WAVE")), IdOf(lngID));
    if (!wave.ok())
        Raise(27010, wave.error);
    // Needs at least the 12-byte RIFF header, with "RIFF" at offset 0 and "WAVE" at offset 8;
    // anything else raises 27010.
    if (wave.value.size() < 12 || !wave.value.startsWith("RIFF") || wave.value.mid(8, 4) != "WAVE")
        Raise(27010, QStringLiteral("The sound resource is not a wave file."));
}

namespace {
#include "owntexts.inc"

// The wording of the texts the program added to the library's original ones.
const QHash<int32_t, QString>& OwnTexts()
{
    // Parsed once, on first use. Each line is an id, a tab and its text. A line whose first field
    // is not a number, or that starts with "#", is skipped. Carriage returns are removed, and a
    // later line with the same id replaces an earlier one. Example: "1400<tab> text" maps 1400 to
    // "text".
    static const QHash<int32_t, QString> texts = [] {
        QHash<int32_t, QString> t;
        for (const QString& line : QString::fromUtf8(OwnTextsTsv).split(QLatin1Char('\n'))) {
            const qsizetype tab = line.indexOf(QLatin1Char('\t'));
            bool ok = false;
            const int32_t id = tab > 0 ? line.left(tab).toInt(&ok) : 0;
            if (ok && !line.startsWith(QLatin1Char('#')))
                t.insert(id, TrimBlanks(line.mid(tab + 1).remove(QLatin1Char('\r'))));
        }
        return t;
    }();
    return texts;
}
} // namespace

QString ResText(int32_t id)
{
    QString text;
    // Any loader error, such as an unset or missing library, is treated like a missing text; an id
    // absent from both sources gives empty.
    try {
        text = Res.LoadStringFromDLL(id);
    } catch (const LoadResError&) {
    }
    // A lab's translated library may predate the program's own texts.
    if (text.isEmpty())
        text = OwnTexts().value(id);
    return text;
}

QImage ResBitmap(int32_t id)
{
    try {
        return Res.LoadPictureFromDLL(id, 2);
    } catch (const LoadResError&) {
        return {};
    }
}

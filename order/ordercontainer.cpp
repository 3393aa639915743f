#include "ordercontainer.h"

#include "codepage1250.h"
#include "filecopy.h"
#include "loadres.h"
#include "paths.h"
#include "safefile.h"
#include "seams.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtEndian>

#include <limits>
#include <vector>

namespace {
constexpr qint64 CopyChunk = 64 * 1024;

// Failure numbers and descriptions of the reader's "Error" message.
struct Failure {
    int number;
    const char* text;
};
constexpr Failure SubscriptOutOfRange{9, "Subscript out of range"};
constexpr Failure BadFileName{52, "Bad file name or number"};
constexpr Failure FileNotFound{53, "File not found"};
constexpr Failure FileAlreadyExists{58, "File already exists"};
constexpr Failure DiskFull{61, "Disk full"};
constexpr Failure InputPastEnd{62, "Input past end of file"};
constexpr Failure PathFileAccess{75, "Path/File access error"};
constexpr Failure PathNotFound{76, "Path not found"};

UnpackResult Fail(UnpackResult r, Failure f)
{
    r.status = UnpackResult::Failed;
    r.errorNumber = f.number;
    r.errorText = QString::fromLatin1(f.text);
    return r;
}

PackResult PackFail(const QString& why, bool writeFailed = false) { return PackResult{false, why, writeFailed}; }

struct Entry {
    qint64 size = 0;
    qint64 offset = 0; // 0-based
    QString name;
};

// Bytes copied out of all there are to copy, told to the caller's progress.
struct CopyCount {
    const ContainerProgress& progress;
    qint64 total = 0;
    qint64 done = 0;
    void add(qint64 n)
    {
        done += n;
        if (progress)
            progress(done, total);
    }
};

// Copies `size` bytes from the current position of `from` to `to`.
bool CopyBytes(QFileDevice& from, SafeFile& to, qint64 size, CopyCount& count)
{
    QByteArray buffer;
    while (size > 0) {
        buffer = from.read(std::min(size, CopyChunk));
        if (buffer.isEmpty() || !to.write(buffer))
            return false;
        size -= buffer.size();
        count.add(buffer.size());
    }
    return true;
}
} // namespace

bool IsPlainFileName(const QString& name)
{
    if (name.isEmpty())
        return false;
    bool onlyDots = true;
    for (QChar c : name) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || u == u'/' || u == u'\\' || u == u':')
            return false;
        if (u != u'.')
            onlyDots = false;
    }
    return !onlyDots;
}

QByteArray ContainerEntryName(int index, int count, const QString& name)
{
    QString stored = name;
    if (index < count - 1) {
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        stored = QStringLiteral("%1").arg(index + 1, 4, 10, QLatin1Char('0')) + (dot < 0 ? name : name.mid(dot));
    }
    // A photo's name may hold what the reader refuses in an entry (a ":" on
    // Linux); stored as it is, the whole container could not be opened again.
    // A ";" would split the photo's line in the order text.
    for (QChar& c : stored) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || u == u'/' || u == u'\\' || u == u':' || u == u';')
            c = QLatin1Char('_');
    }
    QByteArray bytes = ToCp1250(stored).left(ContainerNameSize);
    return bytes.leftJustified(ContainerNameSize, ' ');
}

QString PackedFileName(const QString& path, const QStringList& names, const QStringList& folders)
{
    const qsizetype count = std::min(names.size(), folders.size());
    for (qsizetype i = 0; i < count; ++i) {
        if (SamePath(folders[i] + names[i], path))
            return PackedName(int(i), int(count), names[i]);
    }
    return {};
}

QString PackedName(int index, int count, const QString& name)
{
    QByteArray bytes = ContainerEntryName(index, count, name);
    while (bytes.endsWith(' '))
        bytes.chop(1);
    return FromCp1250(bytes);
}

PackResult PackFiles(const QStringList& folders, const QStringList& names, const QString& containerPath,
                     bool deleteSources, const ContainerProgress& progress)
{
    if (folders.size() != names.size())
        return PackFail(QStringLiteral("the folder and name lists differ in length"));
    const qsizetype count = names.size();
    if (count > MaxContainerEntries)
        return PackFail(QStringLiteral("more than %1 files").arg(MaxContainerEntries));

    std::vector<qint64> sizes;
    sizes.reserve(size_t(count));
    qint64 total = ContainerHeaderSize + ContainerEntrySize * qint64(count);
    for (qsizetype i = 0; i < count; ++i) {
        const QFileInfo info(folders[i] + names[i]);
        if (!info.isFile() || !info.isReadable())
            return PackFail(QStringLiteral("cannot read %1").arg(info.filePath()));
        sizes.push_back(info.size());
        total += info.size();
    }
    if (total > std::numeric_limits<int32_t>::max())
        return PackFail(QStringLiteral("the container would exceed 2 GB"));

    QByteArray head(ContainerHeaderSize + ContainerEntrySize * count, '\0');
    char* p = head.data();
    qToLittleEndian<int16_t>(int16_t(count), p);
    qToLittleEndian<int32_t>(int32_t(total), p + 2);
    qint64 position = ContainerHeaderSize + ContainerEntrySize * qint64(count) + 1;
    for (qsizetype i = 0; i < count; ++i) {
        char* e = p + ContainerHeaderSize + ContainerEntrySize * i;
        qToLittleEndian<int32_t>(int32_t(sizes[size_t(i)]), e);
        qToLittleEndian<int32_t>(int32_t(position), e + 4);
        const QByteArray name = ContainerEntryName(int(i), int(count), names[i]);
        memcpy(e + 8, name.constData(), ContainerNameSize);
        position += sizes[size_t(i)];
    }

    // Replacing one of the files being packed would lose that file, and a
    // container written over the line file would be deleted right after.
    if (const QFileInfo existing(containerPath); existing.exists()) {
        const QString target = existing.canonicalFilePath();
        for (qsizetype i = 0; i < count; ++i)
            if (SamePath(QFileInfo(folders[i] + names[i]).canonicalFilePath(), target))
                return PackFail(QStringLiteral("%1 is one of the files to pack").arg(containerPath));
    }
    // A read-only file stays as it is, also for a user whom the system would let write it.
    if (const QFileInfo existing(containerPath); existing.exists() && !(existing.permissions() & QFile::WriteOwner))
        return PackFail(QStringLiteral("%1 is read-only").arg(containerPath));
    SafeFile out(containerPath);
    if (!out.open())
        return PackFail(QStringLiteral("cannot create %1: %2").arg(containerPath, out.errorString()));
    if (!out.write(head))
        return PackFail(QStringLiteral("cannot write %1: %2").arg(containerPath, out.errorString()), true);
    CopyCount copied{progress};
    for (const qint64 size : sizes)
        copied.total += size;
    for (qsizetype i = 0; i < count; ++i) {
        QFile in(folders[i] + names[i]);
        if (!in.open(QIODevice::ReadOnly))
            return PackFail(QStringLiteral("cannot read %1").arg(in.fileName()));
        // A file that changed its length since it was measured would break the directory.
        if (in.size() != sizes[size_t(i)] || !CopyBytes(in, out, sizes[size_t(i)], copied)) {
            if (!out.errorString().isEmpty())
                return PackFail(QStringLiteral("cannot write %1: %2").arg(containerPath, out.errorString()), true);
            return PackFail(QStringLiteral("cannot copy %1 into the container").arg(in.fileName()));
        }
    }
    if (!out.commit())
        return PackFail(QStringLiteral("cannot write %1: %2").arg(containerPath, out.errorString()), true);

    if (deleteSources)
        for (qsizetype i = 0; i < count; ++i)
            QFile::remove(folders[i] + names[i]);
    return PackResult{true, QString(), false};
}

QString UnpackResult::message() const
{
    switch (status) {
    case Ok: return {};
    case WrongFormat: return QStringLiteral("Napačen format datoteke.");
    case Failed: return QStringLiteral("Error %1: %2").arg(errorNumber).arg(errorText);
    }
    return {};
}

UnpackResult ReadContainer(const QString& containerPath, const QString& targetFolder,
                           const ContainerProgress& progress)
{
    UnpackResult r;
    QFile in(containerPath);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return Fail(r, QFileInfo::exists(containerPath) ? PathFileAccess : FileNotFound);
    const qint64 length = in.size();
    const QByteArray header = in.read(ContainerHeaderSize);
    if (header.size() < ContainerHeaderSize
        || qFromLittleEndian<int32_t>(header.constData() + 2) != length) {
        r.status = UnpackResult::WrongFormat;
        return r;
    }
    const int count = qFromLittleEndian<int16_t>(header.constData());
    if (count < 0)
        return Fail(r, SubscriptOutOfRange);
    const qint64 directoryEnd = ContainerHeaderSize + qint64(ContainerEntrySize) * count;
    if (directoryEnd > length)
        return Fail(r, InputPastEnd);
    const QByteArray directory = in.read(directoryEnd - ContainerHeaderSize);
    if (directory.size() != directoryEnd - ContainerHeaderSize)
        return Fail(r, InputPastEnd);

    // The writer never stores more entries than this; a directory of
    // thousands of empty entries would only hold the window up.
    if (count > MaxContainerEntries) {
        r.status = UnpackResult::WrongFormat;
        return r;
    }

    // The whole directory is checked before the first file is written. The
    // writer lays the files out back to back in directory order after the
    // directory, so data that starts before the previous file's end (shared
    // or overlapping bytes, another order) was made by hand: refused, so the
    // files written never add up to more than the container holds.
    QVector<Entry> entries;
    entries.reserve(count);
    QSet<QString> seen;
    seen.reserve(count);
    qint64 dataEnd = directoryEnd;
    for (int i = 0; i < count; ++i) {
        const char* e = directory.constData() + qint64(ContainerEntrySize) * i;
        Entry entry;
        entry.size = qFromLittleEndian<int32_t>(e);
        const qint64 position = qFromLittleEndian<int32_t>(e + 4);
        if (entry.size < 0)
            return Fail(r, SubscriptOutOfRange);
        entry.offset = position - 1;
        if (entry.size > 0 && (position < 1 || entry.offset + entry.size > length))
            return Fail(r, InputPastEnd);
        if (entry.size > 0) {
            if (entry.offset < dataEnd) {
                r.status = UnpackResult::WrongFormat;
                return r;
            }
            dataEnd = entry.offset + entry.size;
        }
        QByteArray name(e + 8, ContainerNameSize);
        while (name.endsWith(' '))
            name.chop(1);
        entry.name = FromCp1250(name);
        if (!IsPlainFileName(entry.name))
            return Fail(r, BadFileName);
        const QString key = PathKey(entry.name);
        if (seen.contains(key))
            return Fail(r, FileAlreadyExists);
        seen.insert(key);
        entries.append(entry);
    }

    QString folder = targetFolder;
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    CopyCount copied{progress};
    for (const Entry& entry : entries)
        copied.total += entry.size;
    // A half-restored order is no order: a failure takes back every file
    // this unpacking wrote.
    auto failWhole = [&r, &folder](Failure f) {
        for (const QString& name : std::as_const(r.written))
            QFile::remove(folder + name);
        r.written.clear();
        return Fail(r, f);
    };
    QByteArray buffer; // one for all entries, where the kernel cannot copy
    for (const Entry& entry : entries) {
        QFile out(folder + entry.name);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
            return failWhole(QFileInfo(folder).isDir() ? PathFileAccess : PathNotFound);
        r.written.append(entry.name);
        if (entry.size > 0) {
            switch (CopyFileRange(in, entry.offset, entry.size, out, buffer, nullptr,
                                  [&copied](qint64 n) { copied.add(n); })) {
            case RangeCopy::Copied: break;
            case RangeCopy::SourceEnded: return failWhole(InputPastEnd);
            case RangeCopy::NoSpace: return failWhole(DiskFull);
            case RangeCopy::ReadFailed:
            case RangeCopy::WriteFailed: return failWhole(PathFileAccess);
            }
        }
        out.close();
        if (out.error() != QFileDevice::NoError)
            return failWhole(PathFileAccess);
    }
    return r;
}

bool UnpackFiles(const QString& containerPath, const QString& targetFolder, const ContainerProgress& progress)
{
    const UnpackResult r = ReadContainer(containerPath, targetFolder, progress);
    switch (r.status) {
    case UnpackResult::Ok: return true;
    case UnpackResult::WrongFormat:
        seams().message(r.message(), ResText(1001), MsgIcon::None, MsgButtons::Ok);
        return false;
    case UnpackResult::Failed:
        seams().message(r.message(), QStringLiteral("Warning"), MsgIcon::Critical, MsgButtons::Ok);
        return false;
    }
    return false;
}

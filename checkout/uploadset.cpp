/*
 * Builds the upload set of one order on disk. BuildUploadFiles fills the shared UploadFiles
 * vector, and CopyFilesToUpload copies those photos into the Upload folder. The writers then
 * encode summary.htm and the order XML to Windows-1250 through WriteWhole; PrepareUpload runs
 * these steps in that order. CountCopiesPerFormat sums the table's copies per format and refreshes
 * the shared FormatCopies. Window calls go through host(), which falls back to a do-nothing host
 * when none was given.
 */
#include "uploadset.h"

#include "formats.h"
#include "messages.h"
#include "numbers.h"
#include "ordertable.h"
#include "paths.h"
#include "safefile.h"
#include "codepage1250.h"
#include "filecopy.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Stands in for a missing host: events and the pointer are no-ops, there are no rotation steps,
// and StopRequested keeps its false.
class NullUploadHost : public UploadSetHost {
public:
    void ProcessEvents() override {}
    void SetWaitPointer(bool) override {}
    QHash<QString, int> TileRotationSteps() override { return {}; }
};

UploadSetResult Failure(const QString& error) { return {false, {error}}; }

UploadSetResult InvalidOrderNumber(const QString& orderId)
{
    return Failure(QStringLiteral("Invalid order number: %1").arg(orderId));
}

// The file is built whole before it replaces an earlier one of the same name.
UploadSetResult WriteWhole(const QString& path, const QString& text)
{
    // A write that lost bytes gets WriteFailureText's message; any other failure gives the native
    // path with the system's text.
    const SafeWriteResult written = WriteFileSafely(path, ToCp1250(text));
    if (written.bytesLost)
        return Failure(WriteFailureText(path));
    if (!written)
        return Failure(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), written.error));
    // The default result: ok, with no errors.
    return {};
}
} // namespace

QString UploadFolder() { return AppPath + QStringLiteral("Upload/"); }

QString OrderFileNumber(const QString& orderId)
{
    // At most 18 digits, so toLongLong cannot overflow; signs and spaces fail the digit test. The
    // width of six is only a minimum: "124" gives "000124", and "1234567" stays whole.
    if (orderId.isEmpty() || orderId.size() > 18)
        return QString();
    for (const QChar c : orderId)
        if (c < u'0' || c > u'9')
            return QString();
    return QStringLiteral("%1").arg(orderId.toLongLong(), 6, 10, QLatin1Char('0'));
}

void BuildUploadFiles(const OrderTable& table, const QString& orderId)
{
    const QString number = OrderFileNumber(orderId);
    // Element 0 is an empty placeholder, so the photos start at index 1, and the copy loop starts
    // there too. Order "124", row 3 gives "000124_0003.jpg".
    UploadFiles = QVector<UploadFile>(1);
    for (int row : table.FirstLines())
        UploadFiles.append({table.TextMatrix(row, ColPath),
                            QStringLiteral("%1_%2.jpg").arg(number).arg(row, 4, 10, QLatin1Char('0'))});
}

int16_t FindUploadFile(const QString& path, const QVector<UploadFile>& list)
{
    // Only the first 32767 elements are searched, so the index fits int16_t.
    const int n = int(qMin<qsizetype>(list.size(), std::numeric_limits<int16_t>::max()));
    for (int i = 0; i < n; ++i)
        if (SamePath(list[i].SourcePath, path))
            return int16_t(i);
    return -1;
}

QHash<QString, int16_t> UploadFileIndex(const QVector<UploadFile>& list)
{
    const int n = int(qMin<qsizetype>(list.size(), std::numeric_limits<int16_t>::max()));
    QHash<QString, int16_t> index;
    index.reserve(n);
    for (int i = 0; i < n; ++i) {
        const QString key = PathKey(list[i].SourcePath);
        // On duplicate keys the first element stays, matching what FindUploadFile answers.
        if (!index.contains(key))
            index.insert(key, int16_t(i));
    }
    return index;
}

QVector<qint64> CountCopiesPerFormat(const OrderTable& table)
{
    QVector<double> sums(Formats.size(), 0.0);
    // Rows 1 to ZapStev()-1 are read; a format that FindFormat does not know is skipped.
    for (int row = 1; row < table.ZapStev(); ++row) {
        const int i = FindFormat(table.TextMatrix(row, ColFormat));
        if (i >= 0)
            sums[i] += LeadingNumber(table.TextMatrix(row, ColCopies));
    }
    QVector<qint64> totals(sums.size());
    FormatCopies = QVector<int16_t>(sums.size(), 0);
    for (int i = 0; i < sums.size(); ++i) {
        // Rounding is half to even: sums of 2.5 and 3.5 give 2 and 4, and a non-finite sum counts
        // as 0. A total of 40000 is returned whole, but FormatCopies holds 32767.
        const double whole = RoundHalfEven(sums[i]);
        totals[i] = std::isfinite(whole) ? qint64(whole) : 0;
        // A total beyond the 16-bit entry keeps its largest value.
        FormatCopies[i] = int16_t(std::clamp<qint64>(totals[i], std::numeric_limits<int16_t>::min(),
                                                     std::numeric_limits<int16_t>::max()));
    }
    return totals;
}

UploadSet::UploadSet(OrderTable& table, CustomerData customer, UploadSetHost* host)
    : table_(table), customer_(std::move(customer)), host_(host)
{
}

UploadSetHost& UploadSet::host() const
{
    // One shared do-nothing host serves every UploadSet made without a host.
    static NullUploadHost none;
    return host_ ? *host_ : none;
}

UploadSetResult UploadSet::PrepareUpload(const QString& orderId)
{
    host().SetWaitPointer(true);
    if (OrderFileNumber(orderId).isEmpty())
        return InvalidOrderNumber(orderId);
    // The copy empties Upload first, so the two text files must be written after it or they would
    // be deleted. WriteOrderXml also looks up its server names in the UploadFiles built here.
    BuildUploadFiles(table_, orderId);
    UploadSetResult result = CopyFilesToUpload();
    if (!result)
        return result;
    result = WriteSummaryHtml(orderId);
    if (!result)
        return result;
    result = WriteOrderXml(orderId);
    if (!result)
        return result;
    host().SetWaitPointer(false);
    return result;
}

UploadSetResult UploadSet::CopyFilesToUpload()
{
    QDir folder(UploadFolder());
    if (!folder.exists()) {
        QDir().mkpath(folder.path());
    } else {
        // Every file is removed, hidden and system files too, so nothing from an earlier order
        // goes along; subfolders stay.
        for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
            folder.remove(name);
    }
    UploadSetResult result;
    // The kernel copies at the disk's speed; between its pieces the window
    // runs every few tens of milliseconds and a cancel stops the copy.
    constexpr qint64 EventIntervalMs = 40;
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    // Checked before each file and handed to CopyFileFast as its callback; false means the
    // customer cancelled.
    const auto between = [&] {
        if (sinceEvents.elapsed() >= EventIntervalMs) {
            host().ProcessEvents();
            sinceEvents.restart();
        }
        return !host().StopRequested();
    };
    for (int i = 1; i < UploadFiles.size(); ++i) {
        if (!between()) {
            result.ok = false;
            return result;
        }
        const UploadFile& file = UploadFiles[i];
        CopyFailure failure;
        if (!CopyFileFast(file.SourcePath, UploadFolder() + file.ServerName, &failure, between)) {
            result.ok = false;
            // A cancel during a copy ends with ok false and no error text, so the caller can tell
            // it apart from a failure.
            if (host().StopRequested())
                return result;
            result.errors.append(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(failure.file), failure.error));
            // A photo that cannot be read is named and the others still go;
            // where Upload cannot take a copy (a full disk), none would fit.
            if (failure.writing)
                return result;
        }
    }
    return result;
}

UploadSetResult UploadSet::WriteSummaryHtml(const QString& orderId)
{
    return WriteWhole(UploadFolder() + QStringLiteral("summary.htm"), SummaryHtmlText(orderId));
}

UploadSetResult UploadSet::WriteOrderXml(const QString& orderId)
{
    // Checked again because WriteOrderXml can be called without PrepareUpload.
    const QString number = OrderFileNumber(orderId);
    if (number.isEmpty())
        return InvalidOrderNumber(orderId);
    return WriteWhole(UploadFolder() + number + QStringLiteral(".xml"), OrderXmlText(orderId));
}

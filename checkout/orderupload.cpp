/*
 * Pure helpers of the order upload that turn text and numbers into text or numbers, with no window
 * involved. NextOrderNumber reads each entry's leading digits through LeadingOrderNumber.
 * ParseFtpAccess splits a reply into lines and passes the user and password to
 * UnscrambleCredential. TransferMeter keeps the total and start time from start(), so each later
 * update() works over the whole transfer. SpeedLineText then puts the meter's figures into a
 * pattern.
 */
#include "orderupload.h"

#include "labsettings.h"
#include "numbers.h"

#include <cmath>

qint64 LeadingOrderNumber(const QString& name)
{
    // Leading zeros are skipped before counting, so "000124_0003.jpg" gives 124 with three digits
    // counted, and a long zero pad never reaches the limit. Eighteen digits always fit in qint64.
    int i = 0;
    while (i < name.size() && name[i] == u'0')
        ++i;
    qint64 n = 0;
    int digits = 0;
    for (; i < name.size() && name[i] >= u'0' && name[i] <= u'9'; ++i) {
        if (++digits > 18)
            return -1;
        n = n * 10 + (name[i].unicode() - u'0');
    }
    return n;
}

QString NextOrderNumber(const QStringList& entries)
{
    qint64 largest = 0;
    for (const QString& name : entries)
        largest = qMax(largest, LeadingOrderNumber(name));
    return QStringLiteral("%1").arg(largest + 1, 6, 10, QLatin1Char('0'));
}

std::optional<FtpAccess> ParseFtpAccess(const QString& reply)
{
    QStringList lines = reply.split(u'\n');
    for (QString& line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    static const QString labels[3] = {QStringLiteral("FTP_Address="), QStringLiteral("FTP_User="),
                                      QStringLiteral("FTP_Pass=")};
    // Only the first three lines are read; any lines after them are ignored.
    if (lines.size() < 3)
        return std::nullopt;
    QString values[3];
    for (int i = 0; i < 3; ++i) {
        if (!lines[i].startsWith(labels[i]))
            return std::nullopt;
        values[i] = lines[i].mid(labels[i].size());
    }
    FtpAccess access{values[0], UnscrambleCredential(values[1]), UnscrambleCredential(values[2])};
    if (access.address.isEmpty() || access.user.isEmpty())
        return std::nullopt;
    return access;
}

QString AlternateRemoteName(const QString& localName)
{
    // The first dot splits the name, so "a.b.jpg" becomes "a(01).b.jpg".
    const int dot = localName.indexOf(u'.');
    if (dot < 0)
        return localName + QStringLiteral("(01)");
    return localName.left(dot) + QStringLiteral("(01)") + localName.mid(dot);
}

void TransferMeter::start(qint64 totalBytes, qint64 nowMs)
{
    total_ = totalBytes;
    startMs_ = nowMs;
    speed_ = 0;
    secondsLeft_ = 0;
}

bool TransferMeter::update(qint64 sentBytes, qint64 nowMs)
{
    const qint64 elapsedMs = nowMs - startMs_;
    // With no time passed, the earlier speed stays. Example: 512000 bytes in 2000 ms is 2000
    // kbit/s, which is 256000 bytes per second again, so of 1024000 bytes 2 seconds are left.
    if (elapsedMs > 0) {
        const double kbits = double(sentBytes) / (double(elapsedMs) / 1000.0) / 1024.0 * 8.0;
        speed_ = qint64(RoundHalfEven(kbits));
    }
    if (speed_ <= 0)
        return false;
    const qint64 bytesPerSecond = qint64(RoundHalfEven(double(speed_) / 8.0 * 1024.0));
    if (bytesPerSecond <= 0)
        return false;
    secondsLeft_ = (total_ - sentBytes) / bytesPerSecond;
    return true;
}

QString SpeedLineText(const QString& pattern, qint64 speed, qint64 secondsLeft, const QLocale& locale)
{
    QLocale loc = locale;
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = pattern;
    // The speed is whole, so the decimal is always 0: 2000 becomes "2000.0", or "2000,0" in a
    // comma locale, and never "2,000.0".
    text.replace(QStringLiteral("&Speed"), loc.toString(double(speed), 'f', 1), Qt::CaseInsensitive);
    text.replace(QStringLiteral("&RTime"), QString::number(secondsLeft), Qt::CaseInsensitive);
    return text;
}

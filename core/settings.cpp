/*
 * Reads and writes single INI values, with "/nl" standing for a line break, and loads config.ini
 * into the settings globals at start. Each read goes through ReadIniValue, which checks that the
 * file exists, takes the default for a blank value and turns "/nl" back into line breaks; numeric
 * keys then pass through LeadingNumber and FitInto into their global. Writes go through
 * WriteIniValues, which saves all keys in one write and remembers, per file, that a failure was
 * already reported.
 */
#include "settings.h"

#include "globals.h"
#include "inifile.h"
#include "messages.h"
#include "numbers.h"

#include <QFileInfo>
#include <QSet>

namespace {
// An empty string counts as blank too, so it also takes the default; only space and tab count, not
// other whitespace.
bool isBlankOnly(const QString& s)
{
    for (QChar c : s)
        if (c != u' ' && c != u'\t')
            return false;
    return true;
}

// Strips only spaces and tabs from both ends; e.g. "\t42 " gives "42".
QString trimBlanks(const QString& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && (s[b] == u' ' || s[b] == u'\t'))
        ++b;
    while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t'))
        --e;
    return s.mid(b, e - b);
}

template <typename T>
void readNumber(const QString& section, const QString& key, const QString& def, T& target)
{
    // The result of FitInto is dropped: a value that does not fit leaves `target` as it was.
    FitInto(LeadingNumber(ReadIniValue(section, key, ConfigIniPath, def)), target);
}

// Drop counts below 0 make no sense: such a value keeps the previous one.
void readCount(const QString& key, const QString& def, int& target)
{
    int v = target;
    // Starts from the current value so that a failed fit keeps it; e.g. "-1" fits an int but fails
    // v >= 0, so the previous count stays.
    if (FitInto(LeadingNumber(ReadIniValue(QStringLiteral("Service"), key, ConfigIniPath, def)), v) && v >= 0)
        target = v;
}
} // namespace

QString ReadIniValue(const QString& section, const QString& key, const QString& iniPath,
                     const QString& defaultValue)
{
    // Checked before every read, so a missing config.ini ends the program at its first key.
    if (!QFileInfo(iniPath).isFile())
        FatalResMessage(1015);
    QString value = IniRead(iniPath, section, key).value_or(QString());
    if (isBlankOnly(value))
        value = defaultValue;
    value.replace(QLatin1String("/nl"), QLatin1String("\r\n"), Qt::CaseInsensitive);
    return value;
}

bool WriteIniValue(const QString& section, const QString& key, const QString& value,
                   const QString& iniPath)
{
    return WriteIniValues(section, {{key, value}}, iniPath);
}

bool WriteIniValues(const QString& section, const QList<std::pair<QString, QString>>& values,
                    const QString& iniPath)
{
    // Commands write several keys in a row: one message for a run of failures.
    static QSet<QString> failing;
    IniFile ini(iniPath);
    bool ok = true;
    for (const auto& [key, value] : values) {
        QString stored = value;
        stored.replace(QLatin1String("\r\n"), QLatin1String("/nl"));
        // Once a key fails, && skips setValue for the rest and save() is never called, so the file
        // on disk stays as it was.
        ok = ok && ini.setValue(section, key, stored);
    }
    if (ok && ini.save()) {
        // A success clears the record, so a later failure of the same file is reported again.
        failing.remove(iniPath);
        return true;
    }
    if (!failing.contains(iniPath)) {
        failing.insert(iniPath);
        ShowWriteFailure(iniPath);
    }
    return false;
}

void ReadConfigIni()
{
    const QString proxy = QStringLiteral("Proxy");
    const QString general = QStringLiteral("General");
    ProxyName = ReadIniValue(proxy, QStringLiteral("ProxyName"), ConfigIniPath, QString());
    readNumber(proxy, QStringLiteral("ProxyPort"), QStringLiteral("0"), ProxyPort);
    readNumber(proxy, QStringLiteral("ProxyFTPPort"), QStringLiteral("21"), ProxyFTPPort);
    readNumber(proxy, QStringLiteral("UseProxy"), QStringLiteral("0"), UseProxy);
    readNumber(general, QStringLiteral("ID_MZT"), QStringLiteral("-1"), LabId);
    readNumber(general, QStringLiteral("ID_DSTR"), QStringLiteral("0"), DistributorId);
    UserId = trimBlanks(ReadIniValue(general, QStringLiteral("ID_User"), ConfigIniPath, QString()));

    QString base = ReadIniValue(QStringLiteral("Service"), QStringLiteral("BaseAddress"), ConfigIniPath,
                                QStringLiteral("http://127.0.0.1:8765/"));
    // An address without a final slash gets one; e.g. "svc" becomes "svc/".
    if (!base.endsWith(u'/'))
        base += u'/';
    ServiceBaseAddress = base;
    readCount(QStringLiteral("CredentialDropStart"), QStringLiteral("3"), ScrambleDropStart);
    readCount(QStringLiteral("CredentialDropEnd"), QStringLiteral("2"), ScrambleDropEnd);
    // Unlike the drop counts, a negative shift is accepted; only a value that does not fit keeps
    // the previous one.
    int shift = ScrambleShift;
    if (FitInto(LeadingNumber(ReadIniValue(QStringLiteral("Service"), QStringLiteral("CredentialShift"),
                                           ConfigIniPath, QStringLiteral("5"))),
                shift))
        ScrambleShift = shift;
}

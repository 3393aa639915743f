/*
 * Tests for the INI settings layer. ReadIniValue reads one key, with defaults and quoting rules.
 * ReadConfigIni fills the global proxy, lab, user, service and scramble values from config.ini,
 * and falls back to a default for each missing key. Each row writes its files into a TempAppDir,
 * and ReadConfigIni and ConfigIniPath then find them without being given a path. init resets the
 * globals and installs a TestSeams that records the message boxes the code shows. A program end
 * arrives as a ProgramEnd exception, which the tests expect instead of the process exiting.
 */
#include "globals.h"
#include "settings.h"
#include "testsupport.h"

#include <QTest>

class TstSettings : public QObject {
    Q_OBJECT
private slots:
    // Runs before every row: globals set by an earlier row would otherwise reach the next one, and
    // a fresh TestSeams starts with no recorded messages.
    void init()
    {
        ResetGlobals();
        seams_ = new TestSeams;
    }
    // Owned between init and cleanup; each new in init is paired with this delete, so every row
    // gets its own seams.
    void cleanup() { delete seams_; }
    void readIniValue_data();
    void readIniValue();
    void readConfigIni_data();
    void readConfigIni();
    void missingFileEndsProgram();
    void deletedFileEndsNextRead();

private:
    TestSeams* seams_ = nullptr;
};

void TstSettings::readIniValue_data()
{
    QTest::addColumn<QByteArray>("line"); // the key's line in [A], or empty for none
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << QByteArray("k=value") << "value";
    // The /nl marker becomes a CR LF pair in any letter case, as the next row also shows.
    QTest::newRow("/nl") << QByteArray("k=one/nltwo") << "one\r\ntwo";
    QTest::newRow("/NL and /Nl") << QByteArray("k=a/NLb/Nlc") << "a\r\nb\r\nc";
    // A value made only of blanks counts as absent and gives the default, quoted or not.
    QTest::newRow("three blanks") << QByteArray("k=   ") << "dflt";
    QTest::newRow("quoted blanks") << QByteArray("k=\"   \"") << "dflt";
    QTest::newRow("empty") << QByteArray("k=") << "dflt";
    QTest::newRow("missing") << QByteArray() << "dflt";
    // The quotes are removed, but blanks inside them stay when other text is between them.
    QTest::newRow("quoted inner blanks kept") << QByteArray("k=\" x \"") << " x ";
}

void TstSettings::readIniValue()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, expected);
    TempAppDir dir;
    // The file uses CR LF line ends, and the key always sits in section [A].
    dir.write(QStringLiteral("a.ini"), "[A]\r\n" + line + "\r\n");
    QCOMPARE(ReadIniValue("A", "k", dir.file(QStringLiteral("a.ini")), "dflt"), expected);
    // Reading a value, present or not, must never show a message.
    QVERIFY(seams_->messages.isEmpty());
}

namespace {
// Turns the named global into text, so one data table can check globals of several types. An
// unknown name returns a marker that no expected value equals, so a misspelt row fails.
QString globalText(const QString& name)
{
    if (name == QLatin1String("ProxyName")) return ProxyName;
    if (name == QLatin1String("ProxyPort")) return QString::number(ProxyPort);
    if (name == QLatin1String("ProxyFTPPort")) return QString::number(ProxyFTPPort);
    if (name == QLatin1String("UseProxy")) return QString::number(UseProxy);
    if (name == QLatin1String("LabId")) return QString::number(LabId);
    if (name == QLatin1String("DistributorId")) return QString::number(DistributorId);
    if (name == QLatin1String("UserId")) return UserId;
    if (name == QLatin1String("ServiceBaseAddress")) return ServiceBaseAddress;
    if (name == QLatin1String("ScrambleDropStart")) return QString::number(ScrambleDropStart);
    if (name == QLatin1String("ScrambleDropEnd")) return QString::number(ScrambleDropEnd);
    if (name == QLatin1String("ScrambleShift")) return QString::number(ScrambleShift);
    return QStringLiteral("<unknown global>");
}
} // namespace

void TstSettings::readConfigIni_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QString>("global");
    QTest::addColumn<QString>("expected");
    // One file that sets every key ReadConfigIni reads, across the General, Proxy and Service
    // sections.
    const QByteArray full = "[General]\r\nID_MZT=12\r\nID_DSTR=4\r\nID_User=  778  \r\n"
                            "[Proxy]\r\nProxyName=proxy.local\r\nProxyPort=8080\r\nProxyFTPPort=2121\r\nUseProxy=1\r\n"
                            "[Service]\r\nBaseAddress=https://lab.example/svc/\r\n"
                            "CredentialDropStart=4\r\nCredentialDropEnd=1\r\nCredentialShift=200\r\n";
    QTest::newRow("full: ProxyName") << full << "ProxyName" << "proxy.local";
    QTest::newRow("full: ProxyPort") << full << "ProxyPort" << "8080";
    QTest::newRow("full: ProxyFTPPort") << full << "ProxyFTPPort" << "2121";
    QTest::newRow("full: UseProxy") << full << "UseProxy" << "1";
    QTest::newRow("full: LabId") << full << "LabId" << "12";
    QTest::newRow("full: DistributorId") << full << "DistributorId" << "4";
    // The blanks around ID_User are trimmed: "  778  " gives 778.
    QTest::newRow("full: UserId") << full << "UserId" << "778";
    QTest::newRow("full: BaseAddress") << full << "ServiceBaseAddress" << "https://lab.example/svc/";
    QTest::newRow("full: DropStart") << full << "ScrambleDropStart" << "4";
    QTest::newRow("full: DropEnd") << full << "ScrambleDropEnd" << "1";
    QTest::newRow("full: Shift") << full << "ScrambleShift" << "200";

    // With only a section header, every global falls back to its own default; for example
    // ProxyFTPPort gets 21 and LabId gets -1, not 0.
    const QByteArray empty = "[General]\r\n";
    QTest::newRow("ProxyName missing") << empty << "ProxyName" << "";
    QTest::newRow("ProxyPort missing") << empty << "ProxyPort" << "0";
    QTest::newRow("ProxyFTPPort missing") << empty << "ProxyFTPPort" << "21";
    QTest::newRow("UseProxy missing") << empty << "UseProxy" << "0";
    QTest::newRow("ID_MZT missing") << empty << "LabId" << "-1";
    QTest::newRow("ID_DSTR missing") << empty << "DistributorId" << "0";
    QTest::newRow("ID_User missing") << empty << "UserId" << "";
    QTest::newRow("BaseAddress missing") << empty << "ServiceBaseAddress" << "http://127.0.0.1:8765/";
    QTest::newRow("DropStart missing") << empty << "ScrambleDropStart" << "3";
    QTest::newRow("DropEnd missing") << empty << "ScrambleDropEnd" << "2";
    QTest::newRow("Shift missing") << empty << "ScrambleShift" << "5";

    // A port too large for its 16-bit global leaves it at 0. 80.5 rounds half to even to 80, and
    // text after the number is ignored.
    QTest::newRow("ProxyPort above 32767") << QByteArray("[Proxy]\r\nProxyPort=40000\r\n") << "ProxyPort" << "0";
    QTest::newRow("ProxyPort half to even") << QByteArray("[Proxy]\r\nProxyPort=80.5\r\n") << "ProxyPort" << "80";
    QTest::newRow("ProxyPort with text") << QByteArray("[Proxy]\r\nProxyPort=3128 http\r\n") << "ProxyPort" << "3128";
    // UseProxy keeps any value it can hold, so 2 stays 2, but 300 is refused and leaves the
    // default 0.
    QTest::newRow("UseProxy 2 is on") << QByteArray("[Proxy]\r\nUseProxy=2\r\n") << "UseProxy" << "2";
    QTest::newRow("UseProxy 300 stays off") << QByteArray("[Proxy]\r\nUseProxy=300\r\n") << "UseProxy" << "0";
    // Text that is not a number gives 0, while a blank value counts as missing and gives the
    // default -1.
    QTest::newRow("ID_MZT abc") << QByteArray("[General]\r\nID_MZT=abc\r\n") << "LabId" << "0";
    QTest::newRow("ID_MZT blank") << QByteArray("[General]\r\nID_MZT=   \r\n") << "LabId" << "-1";
    QTest::newRow("ID_MZT negative") << QByteArray("[General]\r\nID_MZT=-7\r\n") << "LabId" << "-7";
    // Unlike ReadIniValue, which keeps blanks inside quotes, ReadConfigIni also trims the user id,
    // so " 55 " gives 55 and quoted blanks give an empty id.
    QTest::newRow("ID_User blanks") << QByteArray("[General]\r\nID_User=\"    \"\r\n") << "UserId" << "";
    QTest::newRow("ID_User quoted blanks around") << QByteArray("[General]\r\nID_User=\" 55 \"\r\n") << "UserId" << "55";
    // A missing trailing slash is added, so request paths can be appended to the base address
    // directly.
    QTest::newRow("BaseAddress gets /") << QByteArray("[Service]\r\nBaseAddress=https://lab.example\r\n")
                                        << "ServiceBaseAddress" << "https://lab.example/";
    // A negative drop count is refused and the default 3 is used, while a negative shift is kept
    // as it is.
    QTest::newRow("negative drop kept") << QByteArray("[Service]\r\nCredentialDropStart=-1\r\n")
                                        << "ScrambleDropStart" << "3";
    QTest::newRow("negative shift") << QByteArray("[Service]\r\nCredentialShift=-3\r\n") << "ScrambleShift" << "-3";
}

void TstSettings::readConfigIni()
{
    QFETCH(QByteArray, config);
    QFETCH(QString, global);
    QFETCH(QString, expected);
    TempAppDir dir;
    dir.write(QStringLiteral("config.ini"), config);
    // ReadConfigIni takes no path; it reads config.ini from the temporary program folder and sets
    // the globals.
    ReadConfigIni();
    QCOMPARE(globalText(global), expected);
    // Even a value that cannot be read as a number must not show a message.
    QVERIFY(seams_->messages.isEmpty());
}

void TstSettings::missingFileEndsProgram()
{
    TempAppDir dir;
    // A value set beforehand shows that the failed read changes no global.
    ProxyName = QStringLiteral("before");
    // Without config.ini the program ends after exactly one critical message.
    QVERIFY_THROWS_EXCEPTION(ProgramEnd, ReadConfigIni());
    QCOMPARE(seams_->messages.size(), 1);
    QCOMPARE(seams_->messages[0].icon, MsgIcon::Critical);
    QCOMPARE(ProxyName, QStringLiteral("before"));
}

void TstSettings::deletedFileEndsNextRead()
{
    TempAppDir dir;
    // A write creates the file with only what was written...
    WriteIniValue("Proxy", "UseProxy", "1", ConfigIniPath);
    // Reading back the value shows that the write created a readable file.
    QCOMPARE(ReadIniValue("Proxy", "UseProxy", ConfigIniPath, "0"), QStringLiteral("1"));
    QVERIFY(QFile::remove(ConfigIniPath));
    // ...and a read after the file is gone ends the program.
    QVERIFY_THROWS_EXCEPTION(ProgramEnd, ReadIniValue("User", "Name", ConfigIniPath, ""));
    // The end comes with one message, just as when the file is missing at start.
    QCOMPARE(seams_->messages.size(), 1);
}

QTEST_MAIN(TstSettings)
#include "tst_settings.moc"

/*
 * Tests the settings-file layer: IniRead and IniWrite, the WriteIniValue and ReadIniValue pair,
 * and the IniFile class underneath. profile runs a table of single reads and writes against a file
 * written beforehand. It compares either the value found or the whole file byte for byte, which
 * pins down the rules on case, quoting, encoding, line ends and where new keys go. A fresh
 * TestSeams is made before each test and deleted after it; its messages list records the warnings
 * shown to the user, and successful writes must leave it empty. Other tests cover names that
 * cannot be written, a full disk, and files made mostly of lines that are no key.
 */
#include "inifile.h"
#include "loadres.h"
#include "globals.h"
#include "settings.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {
// A file as someone might edit it by hand: comments, odd spacing, LF and
// CR LF lines, Windows-1250 letters and no line end on the last line.
const QByteArray kHandWritten =
    "; Lumora settings\r\n"
    "\r\n"
    "[General]\n"
    "  ID_MZT   =  12   \r\n"
    "ID_DSTR=3\n"
    ";  ID_User=old\r\n"
    "Note = \xE8\x9A\x9E \x8A\r\n"
    "\r\n"
    "[Proxy]\r\n"
    "\tProxyName = \"proxy.local\" \n"
    "ProxyPort=8080";

// Takes the text by value, so the shared constant is left unchanged and the edited copy is
// returned.
QByteArray replaced(QByteArray text, const QByteArray& from, const QByteArray& to)
{
    return text.replace(from, to);
}
} // namespace

class TstIniFile : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { LUMORA_REQUIRE_BUILT_APP(); }
    void init() { seams_ = new TestSeams; }
    void cleanup() { delete seams_; }
    void profile_data();
    void profile();
    void unwritableNamesRefused();
    void fullDiskKeepsEarlierFile_data();
    void fullDiskKeepsEarlierFile();
    void linesBetweenKeysKeptAsBytes_data();
    void linesBetweenKeysKeptAsBytes();

private:
    TestSeams* seams_ = nullptr;
};

void TstIniFile::profile_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("op"); // read, write, WriteIniValue
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");    // write: value to write; read: value expected
    QTest::addColumn<bool>("found");       // read: whether the key is found
    QTest::addColumn<QByteArray>("after"); // write: the whole file afterwards

    // Read rows always start from an existing file and leave the after column empty.
    auto read = [](const char* name, const QByteArray& file, const QString& section, const QString& key,
                   const QString& expected, bool found = true) {
        QTest::newRow(name) << true << file << "read" << section << key << expected << found << QByteArray();
    };
    // Write rows set found to true, which profile ignores for writes; op chooses between IniWrite
    // and WriteIniValue.
    auto write = [](const char* name, bool exists, const QByteArray& file, const QString& section,
                    const QString& key, const QString& value, const QByteArray& after,
                    const QString& op = QStringLiteral("write")) {
        QTest::newRow(name) << exists << file << op << section << key << value << true << after;
    };

    // Section and key names match regardless of case.
    read("case-insensitive names", "[General]\r\nID_MZT=5\r\n", "general", "id_mzt", "5");
    read("first key wins", "[A]\r\nk=1\r\nK=2\r\n", "A", "k", "1");
    read("first section wins", "[A]\r\nk=1\r\n[a]\r\nk=2\r\n", "a", "K", "1");
    // Spaces and tabs around the key and the value are removed, but the ones inside stay.
    read("blanks trimmed", "[A]\r\n \tk \t= \t v  w \t\r\n", "A", "k", "v  w");
    // One matching pair of quotes is removed after the outer blanks, and the blanks inside the
    // quotes are kept.
    read("double quotes", "[A]\r\nk=  \"  x \"  \r\n", "A", "k", "  x ");
    read("single quotes", "[A]\r\nk='y'\r\n", "A", "k", "y");
    read("one pair only", "[A]\r\nk=\"\"z\"\"\r\n", "A", "k", "\"z\"");
    // Quotes of different kinds, or a single quote, are not a pair and stay in the value.
    read("unmatched quotes", "[A]\r\nk=\"z'\r\n", "A", "k", "\"z'");
    read("lone quote", "[A]\r\nk=\"\r\n", "A", "k", "\"");
    read("empty value", "[A]\r\nk=\r\n", "A", "k", "");
    // Values are decoded from the single-byte cp1250 code page, as the expected string shows.
    read("cp1250 value", "[A]\r\nk=\xE8\x9A\x9E\x80\r\n", "A", "k", QString::fromUtf8("čšž€"));
    read("LF lines", "[A]\nx=1\nk=2\n", "A", "k", "2");
    read("last line without end", "[A]\r\nk=3", "A", "k", "3");
    read("section name spaced", "[ A ]\r\nk=4\r\n", "A", "k", "4");
    read("UTF-8 mark before first section", "\xEF\xBB\xBF[A]\r\nk=5\r\n", "A", "k", "5");
    // A value longer than IniValueMax is cut to that many characters instead of being refused.
    read("long value cut", "[A]\r\nk=" + QByteArray(25000, 'v') + "\r\n", "A", "k", QString(IniValueMax, u'v'));
    read("missing key", "[A]\r\nx=1\r\n[B]\r\nk=1\r\n", "A", "k", "", false);
    read("missing section", "[A]\r\nk=1\r\n", "B", "k", "", false);
    read("comment is no key", "[A]\r\n;k=1\r\n", "A", "k", "", false);
    // Lines before the first section belong to no section and are never found.
    read("key before any section", "k=1\r\n[A]\r\n", "A", "k", "", false);
    read("line without =", "[A]\r\nk\r\n", "A", "k", "", false);
    QTest::newRow("missing file") << false << QByteArray() << "read" << "A" << "k" << "" << false << QByteArray();

    // A replaced line is rewritten as name=value with the file's own spelling of the name and
    // without its old spacing; it keeps its own line end, LF in the next row.
    write("replace in place", true, "[A]\r\nx=1\r\n  K = old \r\ny=2\r\n", "a", "k", "new",
          "[A]\r\nx=1\r\nK=new\r\ny=2\r\n");
    write("replace keeps LF", true, "[A]\nk=old\nz=1\n", "A", "k", "n", "[A]\nk=n\nz=1\n");
    write("replace first of two", true, "[A]\r\nk=1\r\nk=2\r\n", "A", "k", "9", "[A]\r\nk=9\r\nk=2\r\n");
    // A new key goes right after the section's last key, ahead of the comments and blank lines
    // that follow; added lines always end in CR LF.
    write("key added after last key", true, "[A]\r\nx=1\r\n; note\r\n\r\n[B]\r\ny=2\r\n", "A", "k", "v",
          "[A]\r\nx=1\r\nk=v\r\n; note\r\n\r\n[B]\r\ny=2\r\n");
    write("key added to empty section", true, "[A]\n\n[B]\n", "A", "k", "v", "[A]\nk=v\r\n\n[B]\n");
    // If the last line has no line end, CR LF is added to it first so that the new line starts on
    // its own.
    write("key added at file end without line end", true, "[A]\nx=1", "A", "k", "v", "[A]\nx=1\r\nk=v\r\n");
    write("section appended", true, "[A]\r\nx=1\r\n", "B", "k", "v", "[A]\r\nx=1\r\n[B]\r\nk=v\r\n");
    write("section appended after last line", true, "[A]\nx=1", "B", "k", "v", "[A]\nx=1\r\n[B]\r\nk=v\r\n");
    write("section appended after a comment without line end", true, "[A]\nx=1\n\n; end", "B", "k", "v",
          "[A]\nx=1\n\n; end\r\n[B]\r\nk=v\r\n");
    write("section appended after blank lines", true, "[A]\nx=1\n\n\n", "B", "k", "v",
          "[A]\nx=1\n\n\n[B]\r\nk=v\r\n");
    write("key added before the section's trailing lines", true, "[A]\r\n\r\nx=1\r\n\r\n\r\n", "A", "k", "v",
          "[A]\r\n\r\nx=1\r\nk=v\r\n\r\n\r\n");
    write("missing file created", false, QByteArray(), "General", "ID_User", "123",
          "[General]\r\nID_User=123\r\n");
    write("UTF-8 mark kept", true, "\xEF\xBB\xBF[A]\r\nk=1\r\n", "A", "k", "2", "\xEF\xBB\xBF[A]\r\nk=2\r\n");
    // IniWrite drops CR and LF from a value, so the value cannot split into new lines or keys.
    write("raw line breaks dropped", true, "[A]\r\nk=1\r\n", "A", "k", "a\r\nb\nc", "[A]\r\nk=abc\r\n");
    // A character with no cp1250 form, here ñ, is written as '?'.
    write("cp1250 written", true, "[A]\r\n", "A", "k", QString::fromUtf8("Šola ñ"),
          "[A]\r\nk=\x8Aola ?\r\n");
    // The commented-out ID_User line is not a key, so the new ID_User goes after Note, the last
    // key of General.
    write("hand-written file: add key", true, kHandWritten, "GENERAL", "ID_User", "42",
          replaced(kHandWritten, "\x8A\r\n", "\x8A\r\nID_User=42\r\n"));
    write("hand-written file: replace spaced key", true, kHandWritten, "General", "id_mzt", "7",
          replaced(kHandWritten, "  ID_MZT   =  12   \r\n", "ID_MZT=7\r\n"));
    // The last line still has no line end after its value is replaced.
    write("hand-written file: last line", true, kHandWritten, "proxy", "PROXYPORT", "3128",
          replaced(kHandWritten, "ProxyPort=8080", "ProxyPort=3128"));

    // WriteIniValue stores line breaks as /nl, and profile checks that ReadIniValue turns them
    // back into the original value.
    write("WriteIniValue: line breaks as /nl", true, "[User]\r\nName=Ana\r\n", "User", "Address",
          "Street 1\r\n1000 Town\r\nSlovenia",
          "[User]\r\nName=Ana\r\nAddress=Street 1/nl1000 Town/nlSlovenia\r\n", "WriteIniValue");
    write("WriteIniValue: new file", false, QByteArray(), "User", "Name", QString::fromUtf8("Čop"),
          "[User]\r\nName=\xC8op\r\n", "WriteIniValue");
}

void TstIniFile::profile()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, before);
    QFETCH(QString, op);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, found);
    QFETCH(QByteArray, after);

    TempAppDir dir;
    const QString path = dir.file(QStringLiteral("test.ini"));
    if (exists)
        dir.write(QStringLiteral("test.ini"), before);

    if (op == QLatin1String("read")) {
        const std::optional<QString> got = IniRead(path, section, key);
        QCOMPARE(got.has_value(), found);
        if (found)
            QCOMPARE(*got, value);
        return;
    }
    if (op == QLatin1String("write")) {
        QVERIFY(IniWrite(path, section, key, value));
    } else {
        WriteIniValue(section, key, value, path);
        // The default must not come back, which also shows that the key was found.
        QCOMPARE(ReadIniValue(section, key, path, QStringLiteral("default")), value);
    }
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), after);
    // A successful write must not show any message.
    QVERIFY(seams_->messages.isEmpty());
}

void TstIniFile::unwritableNamesRefused()
{
    TempAppDir dir;
    const QString path = dir.file(QStringLiteral("test.ini"));
    dir.write(QStringLiteral("test.ini"), "[A]\r\nk=1\r\n");
    // A key with '=', a section with ']', an empty key, a section containing a line break and a
    // path in a missing folder are each refused, and the file stays as it was.
    QVERIFY(!IniWrite(path, "A", "k=x", "1"));
    QVERIFY(!IniWrite(path, "A]", "k", "1"));
    QVERIFY(!IniWrite(path, "A", "", "1"));
    QVERIFY(!IniWrite(path, "A\r\n[B", "k", "1"));
    QVERIFY(!IniWrite(dir.file(QStringLiteral("no/such/folder/test.ini")), "A", "k", "1"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("[A]\r\nk=1\r\n"));
}

void TstIniFile::fullDiskKeepsEarlierFile_data()
{
    QTest::addColumn<qint64>("room"); // bytes a file may grow to
    QTest::newRow("nothing") << qint64(0);
    QTest::newRow("a few bytes") << qint64(7);
    // Even ten bytes beyond the present size are too few, because each of the four writes below
    // grows the file by more than ten; RefreshDate=05032007 plus CR LF alone is 22.
    QTest::newRow("all but the end") << qint64(kHandWritten.size() + 10);
}

void TstIniFile::fullDiskKeepsEarlierFile()
{
    QFETCH(qint64, room);
    TempAppDir dir(true);
    Res.setDllName(dir.file(QStringLiteral("Language.dll")));
    const QString path = dir.file(QStringLiteral("config.ini"));
    dir.write(QStringLiteral("config.ini"), kHandWritten);
    {
        // Every write under the limit fails, and the file must come out unchanged.
        FileSizeLimit full(room);
        QVERIFY(!IniWrite(path, "General", "RefreshDate", "05032007"));
        QVERIFY(!IniWrite(path, "Proxy", "ProxyName", "a much longer proxy name than before"));
        QVERIFY(!WriteIniValue("General", "ImagePath", "/home/someone/Pictures", path));
        QVERIFY(!WriteIniValue("User", "Name", "Someone", path));
    }
    QCOMPARE(ReadFileOrMissing(path), kHandWritten);
    // No temporary file is left beside it.
    QCOMPARE(QDir(dir.path()).entryList({"config.ini*"}, QDir::Files | QDir::Hidden), QStringList({"config.ini"}));
    // One message for the run of failures, naming the file and the full disk.
    QCOMPARE(seams_->messages.size(), 1);
    QVERIFY(seams_->messages[0].text.contains(QDir::toNativeSeparators(path)));
    QVERIFY(seams_->messages[0].text.contains("disk may be full"));
    QCOMPARE(seams_->messages[0].icon, MsgIcon::Warning);
    // With room again the next write goes through.
    QVERIFY(WriteIniValue("General", "ImagePath", "/home/someone/Pictures", path));
    QVERIFY(ReadFileOrMissing(path).contains("ImagePath=/home/someone/Pictures\r\n"));
}

void TstIniFile::linesBetweenKeysKeptAsBytes_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("held"); // sections and keys
    QTest::addColumn<QByteArray>("written"); // after A/k=1, A/j=2, B/k=3
    // A hundred thousand blank lines hold no section or key, so heldLines is 0, and the new
    // sections are appended after all of them.
    QTest::newRow("only line breaks") << QByteArray(100000, '\n') << 0
                                      << QByteArray(100000, '\n') + "[A]\r\nk=1\r\nj=2\r\n[B]\r\nk=3\r\n";
    QTest::newRow("only CR LF") << QByteArray("\r\n").repeated(50000) << 0
                                << QByteArray("\r\n").repeated(50000) + "[A]\r\nk=1\r\nj=2\r\n[B]\r\nk=3\r\n";
    // '[no close' lacks its closing bracket and ' = no key' has an empty name, so neither line is
    // held.
    QTest::newRow("comments and words") << QByteArray("; c\r\nwords\r\n[no close\r\n = no key\n\t\n") << 0
                                        << QByteArray("; c\r\nwords\r\n[no close\r\n = no key\n\t\n"
                                                      "[A]\r\nk=1\r\nj=2\r\n[B]\r\nk=3\r\n");
    // The held lines are [A], k=old, [B] and z=1. k keeps its LF when replaced, j=2 follows it
    // with CR LF, and z=1 gets a CR LF before k=3 is appended to B.
    QTest::newRow("keys among blank lines")
        << QByteArray("\n\n[A]\n\n\nk=old\n\n; x\n\n[B]\r\n\r\nz=1") << 4
        << QByteArray("\n\n[A]\n\n\nk=1\nj=2\r\n\n; x\n\n[B]\r\n\r\nz=1\r\nk=3\r\n");
}

// Lines that are no section or key (blank lines, comments, other text) are
// not held one by one: a file of a million line breaks costs its bytes.
void TstIniFile::linesBetweenKeysKeptAsBytes()
{
    QFETCH(QByteArray, text);
    QFETCH(int, held);
    QFETCH(QByteArray, written);
    IniFile ini = IniFile::fromBytes(text);
    QCOMPARE(ini.heldLines(), qsizetype(held));
    // With no change, bytes() returns the input exactly.
    QCOMPARE(ini.bytes(), text);
    QVERIFY(ini.setValue("A", "k", "1"));
    // Section names match regardless of case, so 'a' adds to A.
    QVERIFY(ini.setValue("a", "j", "2"));
    QVERIFY(ini.setValue("B", "k", "3"));
    QCOMPARE(ini.bytes(), written);
    QCOMPARE(ini.text("A", "K"), QStringLiteral("1"));
    QCOMPARE(ini.text("A", "J"), QStringLiteral("2"));
    QCOMPARE(ini.text("b", "k"), QStringLiteral("3"));
    // What was written reads back the same.
    const IniFile again = IniFile::fromBytes(written);
    QCOMPARE(again.bytes(), written);
    QCOMPARE(again.text("A", "j"), QStringLiteral("2"));
}

QTEST_GUILESS_MAIN(TstIniFile)
#include "tst_inifile.moc"

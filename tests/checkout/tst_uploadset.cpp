/*
 * Exercises the code that prepares an order for upload: text escaping and code-page encoding,
 * order file numbers, the list of distinct photo copies, per-format copy counts, the crop and
 * angle lines of the order XML, and the full PrepareUpload run that empties Upload, copies the
 * photos, and writes summary.htm and the order XML. Before each test, init resets the globals and
 * creates a temporary app directory and test seams, and cleanup deletes them. Fixture JPEGs live
 * in one directory for the whole run. FakeHost stands in for the UI host, and golden tests compare
 * output bytes with files kept in the source tree.
 */
#include "globals.h"
#include "ordertable.h"
#include "paths.h"
#include "testsupport.h"
#include "loadres.h"
#include "uploadset.h"
#include "codepage1250.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

namespace {
// Host double handed to UploadSet: it records what the upload code asks of the UI instead of doing
// it, so tests can assert how often events were pumped and in what order the wait pointer changed.
class FakeHost : public UploadSetHost {
public:
    // Counts ProcessEvents calls; the crop tests expect exactly one per line whose crop was blank
    // and had to be computed.
    int events = 0;
    // Each SetWaitPointer argument in call order: a successful PrepareUpload leaves {true, false},
    // a failed one only {true}.
    QList<bool> pointer;
    // Rotation steps keyed by the path as the test spells it; TileRotationSteps rekeys them before
    // handing them over.
    QMap<QString, int> steps;
    void ProcessEvents() override { ++events; }
    void SetWaitPointer(bool wait) override { pointer.append(wait); }
    // Rekeys through PathKey so the upload code, which looks photos up by normalized key, finds a
    // step entered under the plain path.
    QHash<QString, int> TileRotationSteps() override
    {
        QHash<QString, int> byKey;
        for (auto it = steps.cbegin(); it != steps.cend(); ++it)
            byKey.insert(PathKey(it.key()), it.value());
        return byKey;
    }
    // Asked between the pieces of the copy; says stop from the given question on.
    int asked = 0;
    // At -1 the host never stops, since asked is already 1 at the first question and the second
    // clause needs a positive value.
    int stopFrom = -1;
    // Counts every question before answering. With stopFrom 4 the answers are false, false, false,
    // then true on the 4th and on every later one. With stopFrom 1 the very first question stops.
    // The second clause keeps saying stop after the match, so a further question cannot resume the
    // copy.
    bool StopRequested() override { return ++asked == stopFrom || (stopFrom > 0 && asked > stopFrom); }
};

// Writes a solid-colour JPEG of the given pixel size and returns its path; a failed save aborts
// the whole run through qFatal rather than letting later checks run without the fixture.
QString MakeJpeg(const QString& path, QSize size, QRgb colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    if (!image.save(path, "JPEG"))
        qFatal("cannot write fixture %s", qPrintable(path));
    return path;
}

// Golden files are resolved in the source tree, so update mode rewrites the kept copies directly.
QString GoldenPath(const QString& name) { return SourceDir() + QStringLiteral("/tests/checkout/golden/") + name; }

// Compares bytes exactly; LUMORA_UPDATE_GOLDEN=1 rewrites the golden file instead.
void CompareGolden(const QByteArray& actual, const QString& name)
{
    // In update mode the output is written and nothing is compared, so the test passes regardless;
    // the variable must be unset for a real check.
    if (qEnvironmentVariableIsSet("LUMORA_UPDATE_GOLDEN")) {
        QFile f(GoldenPath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(actual);
        return;
    }
    const QByteArray golden = ReadFileBytes(GoldenPath(name));
    // An empty read fails here, so a golden file must be non-empty; a missing file and an empty
    // one are reported the same way.
    QVERIFY2(!golden.isEmpty(), qPrintable(QStringLiteral("missing golden file ") + name));
    if (actual != golden) {
        // Walks to the first differing byte, stopping at the shorter length when one side is a
        // prefix of the other; the failure then shows up to 40 bytes of each side from that offset
        // in hex.
        qsizetype at = 0;
        while (at < actual.size() && at < golden.size() && actual[at] == golden[at])
            ++at;
        QFAIL(qPrintable(QStringLiteral("%1 differs at byte %2:\nactual: %3\ngolden: %4")
                             .arg(name)
                             .arg(at)
                             .arg(QString::fromLatin1(actual.mid(at, 40).toHex(' ')),
                                  QString::fromLatin1(golden.mid(at, 40).toHex(' ')))));
    }
}

// The outputs use CR LF line ends, so splitting on "\r\n" alone yields whole lines and a bare LF
// stays inside its line.
QStringList Lines(const QString& text) { return text.split(QStringLiteral("\r\n")); }

// Returns the first line that begins with start, or a null QString when none does, which then
// fails the caller's QCOMPARE.
QString LineStarting(const QString& text, const QString& start)
{
    for (const QString& line : Lines(text))
        if (line.startsWith(start))
            return line;
    return QString();
}
} // namespace

// Qt Test class: QTEST_MAIN runs initTestCase once, then wraps every test slot in init and
// cleanup, running each data-driven slot once per row of its _data function.
class TstUploadSet : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        LUMORA_REQUIRE_BUILT_APP();
        // Makes the C locale the default, so locale-dependent formatting does not vary with the
        // machine running the tests.
        QLocale::setDefault(QLocale::c());
    }
    void init();
    void cleanup();
    void escapeXml_data();
    void escapeXml();
    void escapeHtml_data();
    void escapeHtml();
    void encode_data();
    void encode();
    void orderFileNumber_data();
    void orderFileNumber();
    void uploadFilesDistinctInLineOrder();
    void findUploadFile_data();
    void findUploadFile();
    void copiesPerFormat();
    void copiesBeyondSixteenBits();
    void cropValues_data();
    void cropValues();
    void blankCropsStoredBack();
    void angle_data();
    void angle();
    void golden_data();
    void golden();
    void copyFailureReported();
    void writeFailureReported_data();
    void writeFailureReported();
    void fullDiskReported_data();
    void fullDiskReported();
    void invalidOrderNumberRefused();
    void copyInPieces_data();
    void copyInPieces();
    void fullDiskWhileCopying_data();
    void fullDiskWhileCopying();

private:
    void addFormats();
    QString photo(const QString& name, QSize size, QRgb colour = qRgb(200, 120, 40));

    // Created once for the class, so fixture files persist across tests; photo() overwrites a file
    // that already has the same name.
    QTemporaryDir photos_;
    // Created in init and deleted in cleanup, so each test starts with a fresh app directory and
    // its own Upload folder.
    TempAppDir* app_ = nullptr;
    TestSeams* seams_ = nullptr;
};

void TstUploadSet::init()
{
    // The reset has to come before the values below; the other way round would wipe Currency and
    // EuroRate.
    ResetGlobals();
    app_ = new TempAppDir;
    seams_ = new TestSeams;
    // A fixed date and time for every test.
    seams_->fixedNow = QDateTime(QDate(2026, 3, 4), QTime(9, 5, 7));
    Currency = QStringLiteral("EUR");
    EuroRate = 239.64f;
}

void TstUploadSet::cleanup()
{
    delete seams_;
    seams_ = nullptr;
    delete app_;
    app_ = nullptr;
}

// Four formats. 9x13 sits last so tests can drop it with removeAt(3), modelling a format that has
// left the price list. The third name holds a quote, an ampersand and angle brackets to exercise
// escaping in both output texts.
void TstUploadSet::addFormats()
{
    Formats = {{QStringLiteral("10x15"), 0.25f, QStringLiteral("1x1"), 10, 15},
               {QStringLiteral("13x18"), 0.5f, QStringLiteral("1x1"), 13, 18},
               {QStringLiteral("20x30 \"A&B\" <x>"), 2.5f, QStringLiteral("1x1"), 20, 30},
               {QStringLiteral("9x13"), 0.2f, QStringLiteral("1x1"), 9, 13}};
}

QString TstUploadSet::photo(const QString& name, QSize size, QRgb colour)
{
    return MakeJpeg(photos_.filePath(name), size, colour);
}

void TstUploadSet::escapeXml_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("plain") << "Ana Novak" << "Ana Novak";
    QTest::newRow("double quote") << "a\"b" << "a#70;#34;b";
    QTest::newRow("angle brackets") << "<b>" << "#70;#60;b#70;#62;";
    QTest::newRow("ampersand") << "A&B" << "A#70;B";
    // Text that already looks escaped is escaped again, not passed through.
    QTest::newRow("entity-looking text") << "&#34;" << "#70;#34;";
    // CR LF counts as one break, while each lone CR or LF counts as its own break, so LF CR gives
    // two.
    QTest::newRow("CR LF is one break") << "a\r\nb" << "a#nl;b";
    QTest::newRow("lone CR and LF") << "a\rb\nc" << "a#nl;b#nl;c";
    QTest::newRow("LF CR is two breaks") << "a\n\rb" << "a#nl;#nl;b";
    QTest::newRow("apostrophe passes") << "O'Neil" << "O'Neil";
    QTest::newRow("tab kept") << "a\tb" << "a\tb";
    // Controls other than tab are removed, including DEL and the C1 next-line character.
    QTest::newRow("controls dropped") << QStringLiteral("a\x01\x1f\x7f\u0085b\x0b\x0c") << "ab";
    QTest::newRow("NUL dropped") << QString(QStringLiteral("a")).append(QChar(0)).append(u'b') << "ab";
    QTest::newRow("letters kept") << QStringLiteral("Žaba ж") << QStringLiteral("Žaba ж");
}

void TstUploadSet::escapeXml()
{
    QFETCH(QString, text);
    QFETCH(QString, escaped);
    QCOMPARE(EscapeXml(text), escaped);
}

void TstUploadSet::escapeHtml_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("plain") << "10x15" << "10x15";
    // HTML escaping uses named entities and drops line breaks rather than marking them, unlike the
    // XML escaping above.
    QTest::newRow("markup") << "<a href=\"x\">&</a>" << "&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt;";
    QTest::newRow("line breaks and controls dropped") << "10x\r\n15\x01" << "10x15";
    QTest::newRow("tab kept") << "a\tb" << "a\tb";
}

void TstUploadSet::escapeHtml()
{
    QFETCH(QString, text);
    QFETCH(QString, escaped);
    QCOMPARE(EscapeHtml(text), escaped);
}

void TstUploadSet::encode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ASCII") << "Az09 <&>\r\n" << QByteArray("Az09 <&>\r\n");
    QTest::newRow("Slovene letters") << QStringLiteral("čšžČŠŽ") << QByteArray("\xE8\x9A\x9E\xC8\x8A\x8E");
    QTest::newRow("euro sign") << QStringLiteral("€") << QByteArray("\x80");
    QTest::newRow("Polish and German") << QStringLiteral("łŁßő") << QByteArray("\xB3\xA3\xDF\xF5");
    QTest::newRow("no-break space, caron") << QStringLiteral("\u00A0\u02C7") << QByteArray("\xA0\xA1");
    // Any character the code page lacks becomes one '?'.
    QTest::newRow("Cyrillic") << QStringLiteral("жA") << QByteArray("?A");
    QTest::newRow("CJK") << QStringLiteral("漢字") << QByteArray("??");
    QTest::newRow("Latin-1 letter outside") << QStringLiteral("ñ") << QByteArray("?");
    // A character beyond 16 bits is a surrogate pair in QString yet yields a single '?'; a lone
    // surrogate also yields one.
    QTest::newRow("beyond 16 bits is one ?") << QStringLiteral("a😀b") << QByteArray("a?b");
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << QByteArray("?");
}

void TstUploadSet::encode()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(ToCp1250(text), bytes);
}

void TstUploadSet::orderFileNumber_data()
{
    QTest::addColumn<QString>("orderId");
    QTest::addColumn<QString>("number");
    // Digit strings come out six digits long: shorter ones are zero-padded, longer ones kept, and
    // extra leading zeros trimmed (0000123 gives 000123). Anything with a non-digit, and the empty
    // string, gives an empty number.
    QTest::newRow("six digits unchanged") << "000123" << "000123";
    QTest::newRow("padded") << "7" << "000007";
    QTest::newRow("longer stays longer") << "1234567" << "1234567";
    QTest::newRow("extra zeros dropped") << "0000123" << "000123";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("letters") << "12a" << "";
    QTest::newRow("path parts") << "../1" << "";
    QTest::newRow("blank") << " 12" << "";
}

void TstUploadSet::orderFileNumber()
{
    QFETCH(QString, orderId);
    QFETCH(QString, number);
    QCOMPARE(OrderFileNumber(orderId), number);
}

void TstUploadSet::uploadFilesDistinctInLineOrder()
{
    addFormats();
    const QString a = photo(QStringLiteral("a.jpg"), {8, 6});
    const QString b = photo(QStringLiteral("Holiday.JPEG"), {6, 8});
    const QString c = photo(QStringLiteral("c.jpg"), {8, 8});
    OrderTable table;
    table.AppendLine(c, 0); // row 1
    table.AppendLine(a, 0); // row 2
    table.AppendLine(b, 0); // row 3
    table.AppendLine(c, 1); // row 4
    table.AppendLine(a, 1); // row 5
    // These x files are never created; building the list works from the paths alone.
    for (int i = 6; i < 9; ++i)
        table.AppendLine(photos_.filePath(QStringLiteral("x%1.jpg").arg(i)), 0);
    table.AppendLine(a, 2); // row 9
    // Index 0 of UploadFiles is an empty placeholder. Each distinct path then gets one entry in
    // first-appearance order, named by order number and the row of its first line: c, a and b take
    // 0001 to 0003, rows 4 and 5 add nothing, and x6 to x8 take 0006 to 0008. Row 9 repeats a, so
    // there are 7 entries.
    BuildUploadFiles(table, QStringLiteral("000123"));

    QCOMPARE(UploadFiles.size(), 7);
    QVERIFY(UploadFiles[0].SourcePath.isEmpty());
    QVERIFY(UploadFiles[0].ServerName.isEmpty());
    const QStringList sources = {c, a, b, photos_.filePath(QStringLiteral("x6.jpg")),
                                 photos_.filePath(QStringLiteral("x7.jpg")), photos_.filePath(QStringLiteral("x8.jpg"))};
    const QStringList names = {QStringLiteral("000123_0001.jpg"), QStringLiteral("000123_0002.jpg"),
                               QStringLiteral("000123_0003.jpg"), QStringLiteral("000123_0006.jpg"),
                               QStringLiteral("000123_0007.jpg"), QStringLiteral("000123_0008.jpg")};
    for (int i = 1; i < UploadFiles.size(); ++i) {
        QCOMPARE(UploadFiles[i].SourcePath, sources[i - 1]);
        QCOMPARE(UploadFiles[i].ServerName, names[i - 1]);
    }

    // Every line of photo a names the copy of its first line, row 2.
    UploadSet set(table, {});
    // Photo a, on rows 2, 5 and 9, gives three XML lines sharing one copy name, and
    // OriginalFileName keeps the file name's own letter case.
    const QString xml = set.OrderXmlText(QStringLiteral("000123"));
    QCOMPARE(xml.count(QStringLiteral("ServerFilename=\"000123_0002.jpg\" OriginalFileName=\"a.jpg\"")), 3);
    QCOMPARE(xml.count(QStringLiteral("ServerFilename=\"000123_0003.jpg\" OriginalFileName=\"Holiday.JPEG\"")), 1);

    // A second preparation starts the list afresh.
    OrderTable other;
    other.AppendLine(b, 0);
    // The id "42" is padded to 000042, and the new list holds only the placeholder and b, named
    // after its row 1.
    BuildUploadFiles(other, QStringLiteral("42"));
    QCOMPARE(UploadFiles.size(), 2);
    QCOMPARE(UploadFiles[1].ServerName, QStringLiteral("000042_0001.jpg"));
}

void TstUploadSet::findUploadFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("index");
    QTest::newRow("first") << "/p/a.jpg" << 1;
    QTest::newRow("later") << "/p/b.jpg" << 2;
    // Paths are compared after normalization, so "." and ".." steps and doubled slashes still
    // match; letter case is ignored only where PathCase reports a case-insensitive file system.
    QTest::newRow("same path spelled longer") << "/p/./b.jpg" << 2;
    QTest::newRow("doubled slash and parent step") << "/p//x/../a.jpg" << 1;
    QTest::newRow("other letter case") << "/P/A.JPG" << (PathCase() == Qt::CaseInsensitive ? 1 : -1);
    QTest::newRow("absent") << "/p/c.jpg" << -1;
    // The empty path matches the placeholder at index 0, whose path is empty.
    QTest::newRow("empty path finds the placeholder") << "" << 0;
}

void TstUploadSet::findUploadFile()
{
    QFETCH(QString, path);
    QFETCH(int, index);
    const QVector<UploadFile> list = {{}, {QStringLiteral("/p/a.jpg"), QStringLiteral("1_0001.jpg")},
                                      {QStringLiteral("/p/b.jpg"), QStringLiteral("1_0002.jpg")}};
    QCOMPARE(int(FindUploadFile(path, list)), index);
    // The table the XML writer looks paths up in gives the same answers.
    QCOMPARE(int(UploadFileIndex(list).value(PathKey(path), -1)), index);
}

void TstUploadSet::copiesPerFormat()
{
    addFormats();
    OrderTable table;
    // Arguments are path, format index and copies.
    table.AppendLine(QStringLiteral("/p/a.jpg"), 0, 3);
    table.AppendLine(QStringLiteral("/p/b.jpg"), 0, 2);
    table.AppendLine(QStringLiteral("/p/b.jpg"), 2, 7);
    table.AppendLine(QStringLiteral("/p/c.jpg"), 3, 4); // its format leaves the price list
    // Removing format 3 leaves the c line pointing past the list, so its 4 copies are counted
    // nowhere.
    Formats.removeAt(3);
    // Stale counts, one more than there are formats: counting replaces the vector, which comes
    // back with three entries (3 + 2 for 10x15, none for 13x18, 7 for the third).
    FormatCopies = {9, 9, 9, 9, 9};

    const QVector<qint64> totals = CountCopiesPerFormat(table);
    QCOMPARE(FormatCopies, (QVector<int16_t>{5, 0, 7}));
    QCOMPARE(totals, (QVector<qint64>{5, 0, 7}));

    UploadSet set(table, {});
    const QString html = set.SummaryHtmlText(QStringLiteral("000001"));
    QVERIFY(html.contains(QStringLiteral("\n10x15 ________ 5 kos<BR>\n")));
    QVERIFY(html.contains(QStringLiteral("\n13x18 ________ 0 kos<BR>\n")));
    // A format with zero copies still gets a summary line, while a removed format gets none.
    QVERIFY(!html.contains(QStringLiteral("9x13")));
}

void TstUploadSet::copiesBeyondSixteenBits()
{
    addFormats();
    OrderTable table;
    // Two lines at MaxCopies overflow the 16-bit per-format counter: the 64-bit total keeps the
    // full sum, FormatCopies holds MaxCopies, and the summary prints the total.
    table.AppendLine(QStringLiteral("/p/a.jpg"), 0, MaxCopies);
    table.AppendLine(QStringLiteral("/p/b.jpg"), 0, MaxCopies);
    const QVector<qint64> totals = CountCopiesPerFormat(table);
    QCOMPARE(totals[0], qint64(2 * MaxCopies));
    QCOMPARE(FormatCopies[0], int16_t(MaxCopies));
    UploadSet set(table, {});
    QVERIFY(set.SummaryHtmlText(QStringLiteral("1")).contains(QStringLiteral("10x15 ________ 65534 kos<BR>")));
}

void TstUploadSet::cropValues_data()
{
    QTest::addColumn<QString>("crop");
    QTest::addColumn<QString>("line");
    // A stored crop is four comma-separated numbers, each divided by 15 and floored; XML Width and
    // Height are Left or Top plus the floored third or fourth field. For 1500,750,6000,4500 that
    // gives Left 100, Top 50, Width 100 + 400 = 500 and Height 50 + 300 = 350.
    QTest::newRow("right and bottom edges") << "1500,750,6000,4500"
                                            << "<Crop Left=\"100\" Top=\"50\" Width=\"500\" Height=\"350\"/>";
    QTest::newRow("zero crop used as it is") << "0,0,0,0" << "<Crop Left=\"0\" Top=\"0\" Width=\"0\" Height=\"0\"/>";
    // 16,29,44,1 floors to 1, 1, 2 and 0, so Width is 1 + 2 = 3 and Height 1 + 0 = 1.
    QTest::newRow("floors") << "16,29,44,1" << "<Crop Left=\"1\" Top=\"1\" Width=\"3\" Height=\"1\"/>";
    // Without any comma the whole value reads as zeros; otherwise each missing or non-numeric
    // field alone counts as 0, so "30,15" gives Width 2 + 0 and Height 1 + 0.
    QTest::newRow("no comma reads as zeros") << "1500" << "<Crop Left=\"0\" Top=\"0\" Width=\"0\" Height=\"0\"/>";
    QTest::newRow("non-numeric fields") << "abc,30,x,45" << "<Crop Left=\"0\" Top=\"2\" Width=\"0\" Height=\"5\"/>";
    QTest::newRow("missing fields") << "30,15" << "<Crop Left=\"2\" Top=\"1\" Width=\"2\" Height=\"1\"/>";
    // Flooring goes toward minus infinity: -20 gives -2, so Width is -2 + 2 = 0.
    QTest::newRow("negative floors down") << "-20,0,30,30" << "<Crop Left=\"-2\" Top=\"0\" Width=\"0\" Height=\"2\"/>";
}

void TstUploadSet::cropValues()
{
    QFETCH(QString, crop);
    QFETCH(QString, line);
    addFormats();
    OrderTable table;
    table.AppendLine(QStringLiteral("/p/a.jpg"), 0, 1, crop);
    FakeHost host;
    UploadSet set(table, {}, &host);
    // A non-blank crop, even all zeros, is used as given: the table cell stays unchanged and no
    // events are pumped.
    QCOMPARE(LineStarting(set.OrderXmlText(QStringLiteral("000001")), QStringLiteral("<Crop")), line);
    QCOMPARE(table.TextMatrix(1, ColCrop), crop);
    QCOMPARE(host.events, 0);
}

void TstUploadSet::blankCropsStoredBack()
{
    addFormats();
    const QString wide = photo(QStringLiteral("wide.jpg"), {32, 20});
    const QString tall = photo(QStringLiteral("tall.jpg"), {20, 32});
    OrderTable table;
    table.AppendLine(wide, 0, 1, QString());
    table.AppendLine(tall, 0, 1, QStringLiteral("   "));
    table.AppendLine(wide, 1, 1, QStringLiteral("0,0,0,0"));
    FakeHost host;
    UploadSet set(table, {}, &host);
    const QStringList crops = Lines(set.OrderXmlText(QStringLiteral("000001"))).filter(QStringLiteral("<Crop"));
    // Empty and all-space crops count as blank, so they are computed from the photo and written
    // back to the table in the stored units. The 32x20 photo gets 15,0,450,300, shown as Left 1,
    // Width 1 + 30 = 31 and Height 20. "0,0,0,0" is not blank, so it is kept.
    QCOMPARE(crops, (QStringList{QStringLiteral("<Crop Left=\"1\" Top=\"0\" Width=\"31\" Height=\"20\"/>"),
                                 QStringLiteral("<Crop Left=\"0\" Top=\"1\" Width=\"20\" Height=\"31\"/>"),
                                 QStringLiteral("<Crop Left=\"0\" Top=\"0\" Width=\"0\" Height=\"0\"/>")}));
    QCOMPARE(table.TextMatrix(1, ColCrop), QStringLiteral("15,0,450,300"));
    QCOMPARE(table.TextMatrix(2, ColCrop), QStringLiteral("0,15,300,450"));
    QCOMPARE(table.TextMatrix(3, ColCrop), QStringLiteral("0,0,0,0"));
    // One event pump for each computed crop.
    QCOMPARE(host.events, 2);
}

void TstUploadSet::angle_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("angle");
    // Only odd steps give 90; a photo without a tile and even steps give 0.
    QTest::newRow("no tile") << -1 << "0";
    QTest::newRow("step 0") << 0 << "0";
    QTest::newRow("step 1") << 1 << "90";
    QTest::newRow("step 2") << 2 << "0";
    QTest::newRow("step 3") << 3 << "90";
}

void TstUploadSet::angle()
{
    QFETCH(int, step);
    QFETCH(QString, angle);
    addFormats();
    OrderTable table;
    table.AppendLine(QStringLiteral("/p/a.jpg"), 0, 1, QStringLiteral("0,0,0,0"));
    BuildUploadFiles(table, QStringLiteral("1"));
    FakeHost host;
    // A negative row value means the host reports no step for the photo.
    if (step >= 0)
        host.steps.insert(QStringLiteral("/p/a.jpg"), step);
    UploadSet set(table, {}, &host);
    QCOMPARE(LineStarting(set.OrderXmlText(QStringLiteral("1")), QStringLiteral("<Edit")),
             QStringLiteral("<Edit Angle=\"%1\"/>").arg(angle));
}

void TstUploadSet::golden_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("orderId");
    QTest::newRow("pick-up, awkward texts") << "pickup" << "000123";
    QTest::newRow("delivery by post") << "post" << "000124";
    QTest::newRow("empty order") << "empty" << "1";
}

void TstUploadSet::golden()
{
    QFETCH(QString, name);
    QFETCH(QString, orderId);
    addFormats();
    OrderTable table;
    CustomerData customer;
    QStringList copies; // expected server names
    QMap<int, QString> storedCrops;
    int blankCrops = 0;
    // The globals feed both outputs; the pickup row fills them with quotes, ampersands, angle
    // brackets, tabs, controls and characters outside the code page.
    DistributorId = 42;
    if (name == QLatin1String("pickup")) {
        const QString a = photo(QStringLiteral("a.jpg"), {32, 20});
        const QString c = photo(QStringLiteral("c.jpg"), {40, 30}, qRgb(20, 90, 200));
        const QString h = photo(QStringLiteral("Holiday.JPEG"), {20, 32}, qRgb(10, 200, 10));
        Currency = QStringLiteral("€<&>");
        UserId = QStringLiteral("C-17\"<&>");
        SurfaceType = 1;
        FillFitMode = 1;
        SelectedOffice = QStringLiteral("7|Center <North> & \"South\"");
        ShippingAddress = QStringLiteral("/");
        table.AppendLine(c, 0, 1, QStringLiteral("1500,750,6000,4500"));
        table.AppendLine(a, 0, 3, QString());
        table.AppendLine(h, 1, 2, QStringLiteral("0,0,0,0"));
        table.AppendLine(a, 2, 1, QStringLiteral("   "));
        table.AppendLine(a, 3, 4, QStringLiteral("30,15,300,150"));
        table.AppendLine(c, 1, 2, QString());
        // Removed after the lines are added, so a's 9x13 line with 4 copies has no format left; a,
        // c and Holiday still give three copies.
        Formats.removeAt(3); // 9x13 has left the price list
        customer = {QStringLiteral("Ana \"Bo\" <Ž> & ß"),
                    QStringLiteral("ana@example.com"),
                    QStringLiteral("Glavna 1\r\nŁódź\nжит 漢😀"),
                    QStringLiteral("+386 1\t234"),
                    QStringLiteral("A&B d.o.o."),
                    QStringLiteral("12345678"),
                    QStringLiteral("Mat, prosim.\r\nHvala\x01!")};
        copies = {QStringLiteral("000123_0001.jpg"), QStringLiteral("000123_0002.jpg"),
                  QStringLiteral("000123_0003.jpg")};
        // Rows 2 and 4 are blank crops of the 32x20 photo a, and row 6 is a blank crop of c in
        // 13x18. Row 3's zeros and row 1's explicit crop stay as written, which makes 3 computed
        // crops.
        storedCrops = {{2, QStringLiteral("15,0,450,300")}, {4, QStringLiteral("15,0,450,300")},
                       {6, QStringLiteral("0,8,600,433")}};
        blankCrops = 3;
    } else if (name == QLatin1String("post")) {
        const QString h = photo(QStringLiteral("Holiday.JPEG"), {20, 32});
        UserId = QStringLiteral("5521");
        ShippingAddress = QStringLiteral("Ana Novak\r\nGlavna 1\r\n1000 Ljubljana");
        table.AppendLine(h, 0, 1, QString());
        customer = {QStringLiteral("Ana Novak"), QStringLiteral("ana@example.com"),
                    QStringLiteral("Glavna 1\r\n1000 Ljubljana"), QString(), QString(), QString(), QString()};
        copies = {QStringLiteral("000124_0001.jpg")};
        storedCrops = {{1, QStringLiteral("0,15,300,450")}};
        blankCrops = 1;
    }
    table.NovaVrednost();
    QDir(UploadFolder()).mkpath(QStringLiteral("."));
    // A leftover file in Upload has to go, since the folder is expected to hold only the copies,
    // summary.htm and the XML.
    app_->write(QStringLiteral("Upload/stale.txt"), "left from an earlier order");

    FakeHost host;
    UploadSet set(table, customer, &host);
    const UploadSetResult result = set.PrepareUpload(orderId);
    QVERIFY2(result.ok, qPrintable(result.errors.join(u'\n')));
    QVERIFY(result.errors.isEmpty());
    // The wait pointer is set at the start and cleared at the end of a successful run.
    QCOMPARE(host.pointer, (QList<bool>{true, false}));
    QCOMPARE(host.events, blankCrops);
    for (auto it = storedCrops.cbegin(); it != storedCrops.cend(); ++it)
        QCOMPARE(table.TextMatrix(it.key(), ColCrop), it.value());

    const QString xmlName = OrderFileNumber(orderId) + QStringLiteral(".xml");
    QStringList expected = copies;
    expected << QStringLiteral("summary.htm") << xmlName;
    expected.sort();
    QCOMPARE(QDir(UploadFolder()).entryList(QDir::Files, QDir::Name), expected);
    // Each copy must match its source photo byte for byte.
    for (int i = 1; i < UploadFiles.size(); ++i)
        QCOMPARE(ReadFileBytes(UploadFolder() + UploadFiles[i].ServerName), ReadFileBytes(UploadFiles[i].SourcePath));

    CompareGolden(ReadFileBytes(UploadFolder() + QStringLiteral("summary.htm")), name + QStringLiteral("_summary.htm"));
    CompareGolden(ReadFileBytes(UploadFolder() + xmlName), name + QStringLiteral(".xml"));
}

void TstUploadSet::copyFailureReported()
{
    addFormats();
    const QString good = photo(QStringLiteral("good.jpg"), {8, 6});
    const QString missing = photos_.filePath(QStringLiteral("missing.jpg"));
    const QString folder = photos_.filePath(QStringLiteral("folder.jpg"));
    // A directory named like a photo, so opening it as a file fails.
    QVERIFY(QDir().mkpath(folder));
    OrderTable table;
    table.AppendLine(missing, 0);
    table.AppendLine(good, 0);
    table.AppendLine(folder, 0);
    table.AppendLine(missing, 1);
    table.NovaVrednost();
    app_->write(QStringLiteral("Upload/stale.jpg"), "old");

    FakeHost host;
    UploadSet set(table, {}, &host);
    // Both missing rows share one upload entry, so missing.jpg is reported once. Errors follow
    // list order, each starting with the native path and ": ".
    const UploadSetResult result = set.PrepareUpload(QStringLiteral("000200"));
    QVERIFY(!result.ok);
    QCOMPARE(result.errors.size(), 2);
    QVERIFY(result.errors[0].startsWith(QDir::toNativeSeparators(missing) + QStringLiteral(": ")));
    QVERIFY(result.errors[1].startsWith(QDir::toNativeSeparators(folder) + QStringLiteral(": ")));
    QVERIFY(result.errors[0].size() > missing.size() + 2); // carries the system's description
    // The good photo is still copied under its row number 0002 and the stale file is gone, so
    // copying goes on past a failure, but neither the summary nor the XML is written.
    QCOMPARE(QDir(UploadFolder()).entryList(QDir::Files), QStringList{QStringLiteral("000200_0002.jpg")});
    QCOMPARE(ReadFileBytes(UploadFolder() + QStringLiteral("000200_0002.jpg")), ReadFileBytes(good));
    QCOMPARE(host.pointer, QList<bool>{true}); // the caller restores it
    // No crop was computed after the copy failure, so row 1's blank crop stays empty.
    QCOMPARE(host.events, 0);
    QCOMPARE(table.TextMatrix(1, ColCrop), QString());
}

void TstUploadSet::writeFailureReported_data()
{
    QTest::addColumn<QString>("blocked");
    QTest::addColumn<bool>("summaryWritten");
    // Blocking summary.htm stops the run before the XML; blocking the XML still leaves the
    // summary, which is written first.
    QTest::newRow("summary.htm") << "summary.htm" << false;
    QTest::newRow("order XML") << "000300.xml" << true;
}

void TstUploadSet::writeFailureReported()
{
    QFETCH(QString, blocked);
    QFETCH(bool, summaryWritten);
    addFormats();
    OrderTable table;
    table.AppendLine(photo(QStringLiteral("p.jpg"), {8, 6}), 0, 1, QStringLiteral("0,0,0,0"));
    // A folder in the file's place: emptying Upload removes files only.
    QVERIFY(QDir().mkpath(UploadFolder() + blocked));

    FakeHost host;
    UploadSet set(table, {}, &host);
    const UploadSetResult result = set.PrepareUpload(QStringLiteral("000300"));
    QVERIFY(!result.ok);
    QCOMPARE(result.errors.size(), 1);
    // The single error names the blocked file.
    QVERIFY(result.errors[0].contains(blocked));
    QCOMPARE(QFileInfo(UploadFolder() + QStringLiteral("summary.htm")).isFile(), summaryWritten);
    QVERIFY(!QFileInfo(UploadFolder() + QStringLiteral("000300.xml")).isFile());
    QCOMPARE(host.pointer, QList<bool>{true});
}

void TstUploadSet::fullDiskReported_data()
{
    QTest::addColumn<QString>("cut"); // the file the disk fills up in
    QTest::newRow("summary.htm") << "summary.htm";
    QTest::newRow("order XML") << "000300.xml";
}

void TstUploadSet::fullDiskReported()
{
    QFETCH(QString, cut);
    addFormats();
    OrderTable table;
    table.AppendLine(photo(QStringLiteral("p.jpg"), {2, 2}), 0, 1, QStringLiteral("0,0,0,0"));
    table.NovaVrednost();
    // Many formats and a long comment: both texts outgrow the photo's copy.
    for (int i = 0; i < 40; ++i)
        Formats.append({QStringLiteral("f%1").arg(i), 1.0f, QStringLiteral("1x1"), 10, 10});
    CustomerData customer;
    customer.Comment = QString(2000, QLatin1Char('c'));
    FakeHost host;
    UploadSet set(table, customer, &host);
    // A first run with no limit measures the size of the file the disk is to fill up in.
    QVERIFY(set.PrepareUpload(QStringLiteral("000300")).ok);
    const QString path = UploadFolder() + cut;
    const qint64 size = QFileInfo(path).size();
    // Room for the small photo's copy but not for the whole file.
    const qint64 room = size - 1;
    // Makes sure the photo copy fits under the limit, so the failure falls inside the text file.
    QVERIFY2(QFileInfo(UploadFolder() + "000300_0001.jpg").size() <= room, qPrintable(QString::number(room)));
    // Loads the built app's language resources before the limited run, whose message is expected
    // to contain "disk may be full"; the name is cleared at the end.
    Res.setDllName(QDir(BuiltAppDir()).filePath("Language.dll"));

    UploadSetResult result;
    {
        // The braces end full's lifetime right after the call, so the limit applies to this run
        // only.
        FileSizeLimit full(room);
        result = set.PrepareUpload(QStringLiteral("000300"));
    }
    QVERIFY(!result.ok);
    QCOMPARE(result.errors.size(), 1);
    QVERIFY2(result.errors[0].contains(QDir::toNativeSeparators(path)), qPrintable(result.errors[0]));
    QVERIFY2(result.errors[0].contains("disk may be full"), qPrintable(result.errors[0]));
    // No cut file is left to be sent.
    QVERIFY(!QFileInfo::exists(path));
    Res.setDllName({});
}

void TstUploadSet::invalidOrderNumberRefused()
{
    addFormats();
    OrderTable table;
    table.AppendLine(photo(QStringLiteral("p.jpg"), {8, 6}), 0, 1, QStringLiteral("0,0,0,0"));
    FakeHost host;
    UploadSet set(table, {}, &host);
    // The id contains path steps, so OrderFileNumber yields empty and the run fails with one error
    // before the Upload folder exists.
    const UploadSetResult result = set.PrepareUpload(QStringLiteral("../1"));
    QVERIFY(!result.ok);
    QCOMPARE(result.errors.size(), 1);
    QVERIFY(!QFileInfo::exists(UploadFolder()));
    // WriteOrderXml refuses an id containing a slash when it is called on its own as well.
    QVERIFY(!set.WriteOrderXml(QStringLiteral("1/2")).ok);
}


void TstUploadSet::copyInPieces_data()
{
    QTest::addColumn<int>("stopFrom");
    QTest::newRow("whole") << -1;
    // The small photo takes question 1, so stopping there copies nothing.
    QTest::newRow("stopped before the first photo") << 1;
    // Question 4 falls between pieces of the large photo, after the small one is done.
    QTest::newRow("stopped inside the large photo") << 4;
}

// A large photo is copied in pieces, asking between them whether to go on;
// a stop leaves no partial copy behind.
void TstUploadSet::copyInPieces()
{
    QFETCH(int, stopFrom);
    addFormats();
    const QString small = photo(QStringLiteral("small.jpg"), {8, 6});
    const QString large = photos_.filePath(QStringLiteral("large.jpg"));
    // Just over 16 MiB of seeded random bytes (4 × 4 MiB + 1234), so the copy crosses several
    // piece boundaries and ends with a remainder.
    const QByteArray bytes = RandomBytes(4 * (4 << 20) + 1234, 77);
    WriteFile(large, bytes);
    OrderTable table;
    table.AppendLine(small, 0);
    table.AppendLine(large, 0);
    BuildUploadFiles(table, QStringLiteral("000300"));
    FakeHost host;
    host.stopFrom = stopFrom;
    UploadSet set(table, {}, &host);

    // Only the copy step, run against the list from BuildUploadFiles, with no summary or XML.
    const UploadSetResult result = set.CopyFilesToUpload();

    // A stop is not an error: the error list stays empty even when ok is false.
    QVERIFY(result.errors.isEmpty());
    const QStringList left = QDir(UploadFolder()).entryList(QDir::Files);
    if (stopFrom < 0) {
        QVERIFY(result.ok);
        QCOMPARE(ReadFileBytes(UploadFolder() + QStringLiteral("000300_0002.jpg")), bytes);
        QVERIFY(host.asked >= 5); // once per photo, and between the pieces of the large one
    } else {
        // A file system that clones copies the large photo at once, without pieces.
        QCOMPARE(result.ok, host.asked < stopFrom);
        if (left.contains(QStringLiteral("000300_0002.jpg")))
            QCOMPARE(ReadFileBytes(UploadFolder() + QStringLiteral("000300_0002.jpg")), bytes); // never a part
        // The small copy exists only when the stop came after the first question.
        QCOMPARE(left.contains(QStringLiteral("000300_0001.jpg")), stopFrom > 1);
    }
}

void TstUploadSet::fullDiskWhileCopying_data()
{
    QTest::addColumn<QString>("photoFolder");
    QTest::newRow("photos on the same disk") << QString();
    // The kernel cannot copy between two file systems: the copy reads and writes.
    if (QFileInfo(QStringLiteral("/dev/shm")).isWritable())
        QTest::newRow("photos on another file system") << QStringLiteral("/dev/shm");
}

// The disk under Upload fills up: the message names the copy that could not
// be written and the system's reason, once, and never blames the photo.
void TstUploadSet::fullDiskWhileCopying()
{
    QFETCH(QString, photoFolder);
    addFormats();
    // Photos go either into a subfolder of the fixture directory or under /dev/shm, so the copy is
    // either on the same disk or across file systems.
    QTemporaryDir elsewhere(photoFolder.isEmpty() ? photos_.path() + QStringLiteral("/XXXXXX")
                                                  : photoFolder + QStringLiteral("/lumora-XXXXXX"));
    QVERIFY(elsewhere.isValid());
    OrderTable table;
    for (const char* name : {"first.jpg", "second.jpg", "third.jpg"}) {
        const QString path = elsewhere.filePath(QString::fromLatin1(name));
        // Each photo is 300000 bytes, three times the 100000-byte limit set below, so the first
        // copy cannot finish.
        WriteFile(path, RandomBytes(300000, 5));
        table.AppendLine(path, 0);
    }
    BuildUploadFiles(table, QStringLiteral("000300"));
    FakeHost host;
    UploadSet set(table, {}, &host);

    UploadSetResult result;
    {
        FileSizeLimit full(100000);
        result = set.CopyFilesToUpload();
    }
    QVERIFY(!result.ok);
    QCOMPARE(result.errors.size(), 1);
    const QString copy = QDir::toNativeSeparators(UploadFolder() + QStringLiteral("000300_0001.jpg"));
    // The message is the native copy path, ": " and the system text for EFBIG (file too large);
    // the source photo is not named.
    QVERIFY2(result.errors[0] == copy + QStringLiteral(": ") + qt_error_string(EFBIG), qPrintable(result.errors[0]));
    // The partial copy is removed and the run stops at the first failure, so Upload holds no
    // files.
    QVERIFY(QDir(UploadFolder()).entryList(QDir::Files).isEmpty());
}

QTEST_MAIN(TstUploadSet)
#include "tst_uploadset.moc"

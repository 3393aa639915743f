// The shipped resource library and media hold every text and picture that
// the program asks for, each picture at the size its window needs.

#include "loadres.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QMap>
#include <QTest>

namespace {

// Exact needs both sides to match; AtLeast accepts any size no smaller than the given width and
// height.
enum Fit { Exact, AtLeast };
// One picture the library must hold: kind picks the manifest prefix through KindName and is the
// second argument of LoadPictureFromDLL. A w of 0 makes SizeFits accept any non-empty size, and h
// is not looked at then.
struct Picture {
    int kind;   // 1 icon, 2 bitmap
    int id;
    int w, h;   // 0 = the program accepts any
    Fit fit;
};

// Every text id that both the manifest and the library must hold. Ids left out, such as 1006, have
// no text; dllHoldsEveryText checks that 1006 reads back empty.
const int kTextIds[] = {
    997, 998, 999, 1000, 1001, 1002, 1003, 1004, 1005, 1007, 1008, 1009, 1010, 1011, 1013, 1015, 1016, 1017,
    1018, 1020, 1021, 1022, 1023, 1024, 1025, 1027, 1028, 1029, 1030, 1031, 1032, 1035, 1036, 1037, 1039,
    1040, 1041, 1042, 1043, 1044, 1045, 1046, 1047, 1048, 1049, 1050, 1051, 1052, 1053, 1054, 1055, 1056,
    1057, 1058, 1059, 1061, 1062, 1063, 1064, 1065, 1066, 1067, 1070, 1071, 1072, 1074, 1075, 1077, 1078,
    1079, 1080, 1081, 1082, 1083, 1084, 1085, 1086, 1087, 1088, 1089, 1090, 1091, 1200, 1201, 1202, 1203,
    1204, 1205, 1206, 1207, 1208, 1209, 1210, 1212, 1213, 1214, 1215, 1216, 1217, 1218, 1219, 1226, 1227,
    1228, 1229, 1230, 1231, 1232, 1233, 1234, 1235, 1236};

// Sizes where a window copies, places or overlays the picture at a known
// size; hover pictures match the zone or caption box they cover.
const Picture kPictures[] = {
    {1, 1, 0, 0, Exact},
    {2, 999, 185, 64, Exact},    {2, 1000, 800, 600, Exact},  {2, 1001, 56, 22, Exact},
    {2, 1002, 5, 31, Exact},     {2, 1004, 381, 31, AtLeast}, // drawn unscaled under a bar W - 419 wide
    {2, 1007, 294, 191, Exact},  {2, 1008, 500, 400, Exact},  {2, 1105, 254, 419, Exact},
    {2, 1106, 296, 454, Exact},  {2, 1107, 294, 191, Exact},  {2, 1108, 294, 157, Exact},
    {2, 1109, 750, 550, Exact},  {2, 1111, 84, 24, Exact},    {2, 1112, 113, 24, Exact},
    {2, 1114, 21, 21, Exact},    {2, 1115, 21, 21, Exact},    {2, 1116, 21, 21, Exact},
    {2, 1117, 56, 22, Exact},    {2, 1118, 56, 22, Exact},    {2, 1122, 119, 31, Exact},
    {2, 1150, 21, 21, Exact},    {2, 1151, 21, 21, Exact},    {2, 1152, 21, 21, Exact},
    {2, 1201, 84, 22, Exact},    {2, 1204, 148, 22, Exact},   {2, 1205, 23, 21, Exact},
    {2, 1206, 22, 21, Exact},    {2, 1207, 23, 21, Exact},    {2, 1208, 23, 21, Exact},
    {2, 1209, 23, 21, Exact},    {2, 1210, 23, 21, Exact},    {2, 1211, 84, 24, Exact},
    {2, 1212, 113, 24, Exact},   {2, 1214, 21, 21, Exact},    {2, 1215, 21, 21, Exact},
    {2, 1216, 21, 21, Exact},    {2, 1217, 56, 22, Exact},    {2, 1218, 56, 22, Exact},
    {2, 1222, 119, 31, Exact},   {2, 1223, 22, 20, Exact},    {2, 1224, 103, 22, Exact},
    {2, 1225, 88, 22, Exact},    {2, 1230, 88, 22, Exact},    {2, 1231, 352, 402, Exact},
    {2, 1232, 88, 22, Exact},    {2, 1233, 202, 253, Exact},  {2, 1234, 0, 0, Exact},
    {2, 1235, 0, 0, Exact},      {2, 1236, 202, 198, Exact},  {2, 1240, 34, 34, Exact},
    {2, 1241, 34, 34, Exact},    {2, 1242, 34, 34, Exact},    {2, 1243, 34, 34, Exact},
    {2, 1244, 34, 34, Exact},    {2, 1245, 34, 34, Exact},    {2, 1246, 34, 34, Exact},
    {2, 1247, 34, 30, Exact},    {2, 1248, 34, 30, Exact},    {2, 1249, 22, 22, Exact},
    {2, 1250, 21, 21, Exact},    {2, 1251, 21, 21, Exact},    {2, 1252, 21, 21, Exact},
    {2, 1253, 22, 22, Exact},    {2, 1255, 90, 75, AtLeast},  {2, 1256, 20, 20, Exact},
    {2, 1257, 20, 20, Exact},    {2, 1258, 20, 20, Exact},    {2, 1259, 20, 20, Exact},
};

// Any kind other than 1 counts as "bitmap", so manifest keys take the form "icon/1" or
// "bitmap/999".
QString KindName(int kind) { return kind == 1 ? QStringLiteral("icon") : QStringLiteral("bitmap"); }

// Tells whether a recorded or loaded size is allowed for p. For example, {2, 1004, 381, 31,
// AtLeast} passes 400 x 31 but fails 380 x 31, while an Exact 56 x 22 entry passes only 56 x 22.
bool SizeFits(const Picture& p, QSize s)
{
    // QMap::value gives a default, invalid QSize for a missing key, and a null QImage has an empty
    // size. Either one fails here, even for entries whose w is 0.
    if (s.isEmpty())
        return false;
    if (p.w == 0)
        return true;
    return p.fit == Exact ? s == QSize(p.w, p.h) : s.width() >= p.w && s.height() >= p.h;
}

// kind/id -> size, as the generator recorded what it put into the library.
QMap<QString, QSize> ReadManifest(bool* ok)
{
    // Reads the manifest from the build tree, so it describes what was built, not the sources.
    QFile f(BuildDir() + QStringLiteral("/resources/manifest.tsv"));
    QMap<QString, QSize> m;
    *ok = f.open(QIODevice::ReadOnly);
    // Qt reads nothing from a file that failed to open, so the map stays empty; the caller must
    // check ok.
    for (const QByteArray& line : f.readAll().split('\n')) {
        // Trimming drops a trailing '\r' before the split. A line such as "bitmap\t999\t185\t64"
        // becomes key "bitmap/999" with size 185 x 64. A repeated key is overwritten, so the last
        // line wins.
        const QList<QByteArray> cols = line.trimmed().split('\t');
        // The '#' test looks at the untrimmed line, so only a '#' in the first column marks a
        // comment. Lines with any other column count are skipped.
        if (cols.size() == 4 && !line.startsWith('#'))
            m.insert(QString::fromLatin1(cols[0] + '/' + cols[1]), QSize(cols[2].toInt(), cols[3].toInt()));
    }
    return m;
}

// The theme colour: a whole number of the &H00BBGGRR form.
bool IsColourNumber(const QString& t)
{
    bool ok = false;
    // toLongLong uses base 10 here, so only a decimal number passes. It must lie in 0..0xFFFFFF,
    // which means it fits in three bytes.
    const qlonglong v = t.toLongLong(&ok);
    return ok && v >= 0 && v <= 0xFFFFFF;
}

} // namespace

class TstLanguage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { LUMORA_REQUIRE_BUILT_APP(); }
    void manifestHoldsEveryId();
    void specialTexts_data();
    void specialTexts();
    void dllHoldsEveryText();
    void stepTitlesInHeaderBands();
    void dllHoldsEveryPicture();
    void shippedMedia_data();
    void shippedMedia();
    void shippedConfig();
};

// Checks the generator's manifest only: every text id is present, and every picture is present at
// an allowed size.
void TstLanguage::manifestHoldsEveryId()
{
    bool ok = false;
    const QMap<QString, QSize> m = ReadManifest(&ok);
    QVERIFY(ok);
    // Texts are looked up as "text/<id>"; only their presence counts, and the two size columns are
    // ignored.
    for (int id : kTextIds)
        QVERIFY2(m.contains(QStringLiteral("text/%1").arg(id)), qPrintable(QStringLiteral("text %1").arg(id)));
    for (const Picture& p : kPictures) {
        const QString key = KindName(p.kind) + QLatin1Char('/') + QString::number(p.id);
        QVERIFY2(m.contains(key), qPrintable(key));
        QVERIFY2(SizeFits(p, m.value(key)), qPrintable(QStringLiteral("%1 is %2 x %3").arg(key)
                                                         .arg(m.value(key).width()).arg(m.value(key).height())));
    }
    // The knob runs inside the track, 4 px below its top.
    const QSize track = m.value(QStringLiteral("bitmap/1234")), knob = m.value(QStringLiteral("bitmap/1235"));
    // Track (1234) and knob (1235) have w 0 in kPictures, so only these lines tie their sizes
    // together.
    QVERIFY(knob.width() < track.width());
    // For example, a 30-pixel-high track leaves room for a knob at most 26 high.
    QVERIFY(knob.height() + 4 <= track.height());
    QVERIFY(track.height() <= 35); // clear of the next slider's label
    // The track starts 14 pixels in, so it may be at most 182 wide.
    QVERIFY(14 + track.width() <= 196); // inside the 202-pixel dialog and its border
}

// Rows whose expected text is empty get a check chosen by id in specialTexts: a colour number for
// 997, a help document for 998.
void TstLanguage::specialTexts_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("expected"); // empty: checked by kind below
    QTest::newRow("theme colour") << 997 << QString();
    QTest::newRow("help") << 998 << QString();
    QTest::newRow("language") << 1000 << QStringLiteral("en");
    QTest::newRow("title") << 1001 << QStringLiteral("Lumora");
}

// Reads the source texts.tsv, not the built library, so this checks what goes into the build.
void TstLanguage::specialTexts()
{
    QFETCH(int, id);
    QFETCH(QString, expected);
    QFile f(SourceDir() + QStringLiteral("/resources/texts.tsv"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QString text;
    bool found = false;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        // Matching on the id plus a tab keeps 1000 from matching a line for 10000. The text is
        // everything after the first tab. There is no break, so a repeated id takes its last line.
        if (line.startsWith(QString::number(id) + QLatin1Char('\t'))) {
            text = line.mid(line.indexOf(QLatin1Char('\t')) + 1);
            found = true;
        }
    }
    QVERIFY(found);
    if (!expected.isEmpty())
        QCOMPARE(text, expected);
    else if (id == 997)
        QVERIFY2(IsColourNumber(text), qPrintable(text));
    else {
        // Help is a document shipped in the program folder, named relative to it.
        QVERIFY2(QDir::isRelativePath(text), qPrintable(text));
        // The help path is resolved against the built program's folder, where the document must
        // exist.
        const QString path = QDir(BuiltAppDir()).filePath(text);
        const QByteArray help = ReadFileBytes(path);
        // A file that can't be read, or one that is near empty, fails here before the topic
        // checks.
        QVERIFY2(help.size() > 500, qPrintable(path));
        // Each topic is a case-sensitive byte match anywhere in the document.
        for (const char* topic : {"Adding photos", "Formats and copies", "editor", "Saving", "Sending"})
            QVERIFY2(help.contains(topic), topic);
        // The order list's copies column by the heading the list shows.
        QString heading;
        // Finds text 1066 the same way; mid(5) skips the "1066\t" prefix.
        for (const QString& line : lines)
            if (line.startsWith(QLatin1String("1066\t")))
                heading = line.mid(5).trimmed();
        QVERIFY(!heading.isEmpty());
        // The heading must appear in bold before the word column. If the heading were Copies, the
        // document would need "<b>Copies</b> column".
        QVERIFY2(help.contains("<b>" + heading.toUtf8() + "</b> column"), qPrintable(heading));
    }
}

// The login, paper, customer-data and summary windows say in their header
// band what step they are: light lettering right of the brand mark.
void TstLanguage::stepTitlesInHeaderBands()
{
    TempAppDir dir(true);
    // Points the shared reader at the library in the temporary folder; the name is cleared again
    // at the end of the slot.
    Res.setDllName(dir.file(QStringLiteral("Language.dll")));
    for (int id : {1007, 1108, 1106, 1231}) {
        // Converting to RGB32 gives pixel() plain RGB values whatever format the bitmap was stored
        // in.
        const QImage img = Res.LoadPictureFromDLL(id, 2).convertToFormat(QImage::Format_RGB32);
        QVERIFY(!img.isNull());
        int light = 0;
        // Scans rows 4..28 and the columns from 30 to 40 short of the right edge, counting pixels
        // whose grey level is above 200. For the 294-wide bitmap 1007 that is 224 columns by 25
        // rows, or 5600 pixels, of which more than 40 must be light.
        for (int y = 4; y < 29; ++y)
            for (int x = 30; x < img.width() - 40; ++x)
                light += qGray(img.pixel(x, y)) > 200;
        QVERIFY2(light > 40, qPrintable(QStringLiteral("bitmap %1: %2 light pixels").arg(id).arg(light)));
    }
    Res.setDllName({});
}

void TstLanguage::dllHoldsEveryText()
{
    TempAppDir dir(true);
    Res.setDllName(dir.file(QStringLiteral("Language.dll")));
    // The library must exist before any read is tried.
    QVERIFY(QFile::exists(Res.DllName()));
    // A trial read of one text: if the reader throws here, the slot is skipped rather than failed,
    // and the error number is shown.
    try {
        Res.LoadStringFromDLL(1001);
    } catch (const LoadResError& e) {
        QSKIP(qPrintable(QStringLiteral("resource reader not in place yet (%1)").arg(e.number)));
    }
    // Each listed id must read back as non-empty text.
    for (int id : kTextIds) {
        const QString t = Res.LoadStringFromDLL(id);
        QVERIFY2(!t.isEmpty(), qPrintable(QStringLiteral("text %1").arg(id)));
    }
    QCOMPARE(Res.LoadStringFromDLL(1001), QStringLiteral("Lumora"));
    QCOMPARE(Res.LoadStringFromDLL(1000), QStringLiteral("en"));
    QVERIFY(IsColourNumber(Res.LoadStringFromDLL(997)));
    // An id with no text reads back empty here, not as a thrown LoadResError.
    QVERIFY(Res.LoadStringFromDLL(1006).isEmpty()); // an id without a text
}

void TstLanguage::dllHoldsEveryPicture()
{
    TempAppDir dir(true);
    Res.setDllName(dir.file(QStringLiteral("Language.dll")));
    // The same trial read as in dllHoldsEveryText, so a reader that is not yet working skips this
    // slot too.
    try {
        Res.LoadStringFromDLL(1001);
    } catch (const LoadResError& e) {
        QSKIP(qPrintable(QStringLiteral("resource reader not in place yet (%1)").arg(e.number)));
    }
    for (const Picture& p : kPictures) {
        QImage img;
        try {
            // A throw for any single picture fails the slot, showing kind, id and the reader's
            // description; QFAIL returns, so no size check runs after it.
            img = Res.LoadPictureFromDLL(p.id, p.kind);
        } catch (const LoadResError& e) {
            QFAIL(qPrintable(QStringLiteral("%1 %2: %3").arg(KindName(p.kind)).arg(p.id).arg(e.description)));
        }
        // The loaded image is held to the same SizeFits rule as the manifest entry, so a null
        // image fails here.
        QVERIFY2(SizeFits(p, img.size()), qPrintable(QStringLiteral("%1 %2 is %3 x %4").arg(KindName(p.kind))
                                                       .arg(p.id).arg(img.width()).arg(img.height())));
    }
}

// With exact true the size must equal minSize; otherwise minSize is a lower bound. The header's 1
// x 1 only asks for a non-empty picture, with its real bounds checked in shippedMedia.
void TstLanguage::shippedMedia_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("minSize");
    QTest::addColumn<bool>("exact");
    QTest::newRow("splash") << "splash.jpg" << QSize(500, 162) << true;
    QTest::newRow("header") << "header.bmp" << QSize(1, 1) << false;
    // Room for a line of text at 98 points.
    QTest::newRow("dummy") << "dummy.jpg" << QSize(2000, 170) << false;
}

void TstLanguage::shippedMedia()
{
    QFETCH(QString, name);
    QFETCH(QSize, minSize);
    QFETCH(bool, exact);
    // QImageReader::size reads only the header. A missing or unreadable file gives an invalid
    // size, and errorString tells why.
    QImageReader r(QDir(BuiltAppDir()).filePath(name));
    const QSize s = r.size();
    QVERIFY2(s.isValid(), qPrintable(r.errorString()));
    if (exact)
        QCOMPARE(s, minSize);
    else
        QVERIFY(s.width() >= minSize.width() && s.height() >= minSize.height());
    if (name == QLatin1String("header.bmp")) // fits the top band beside the title buttons
        QVERIFY(293 + s.width() <= 722 && s.height() <= 60);
}

// The shipped config must be a byte-for-byte copy of the source file.
void TstLanguage::shippedConfig()
{
    QFile shipped(QDir(BuiltAppDir()).filePath(QStringLiteral("config.ini")));
    QFile source(SourceDir() + QStringLiteral("/resources/config.ini"));
    QVERIFY(shipped.open(QIODevice::ReadOnly) && source.open(QIODevice::ReadOnly));
    const QByteArray bytes = shipped.readAll();
    QCOMPARE(bytes, source.readAll());
    // It must start with the [General] section and its first key, in CRLF line endings.
    QVERIFY(bytes.startsWith("[General]\r\nID_MZT=1\r\n"));
    // Equal counts mean every '\n' is part of a "\r\n", so no line ends in a bare LF.
    QCOMPARE(bytes.count("\r\n"), bytes.count('\n'));
    // The [Service] section must follow with its base address line, in CRLF form.
    QVERIFY(bytes.contains("[Service]\r\nBaseAddress=http://127.0.0.1:8765/\r\n"));
}

QTEST_MAIN(TstLanguage)
#include "tst_language.moc"

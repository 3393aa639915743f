/*
 * Exercises LoadRes, which reads strings, pictures, HTML, raw data and wave sounds from the
 * resources of a PE library file. It also covers ResText's fallback to the program's shipped
 * wording. initTestCase writes a good 64-bit library, a 32-bit library and several damaged copies,
 * all built from PeFixture, into one temporary folder, and dllPath maps each Dll value to its
 * file. Tests point a LoadRes at one of these files with setDllName, make a call, and compare
 * either the result or the number, source and description of the LoadResError it throws.
 */
#include "loadres.h"
#include "testsupport.h"

#include "../platform/pefixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

namespace {

// Library files used by the tests; EmptyName and Missing have no file behind them.
enum class Dll { EmptyName, Missing, Good, Pe32, Corrupt, Truncated, LoopedRoot, Unmapped, OutOfFile };
// Calls made by errors(). kCallNames must list the names in the same order, because the rows index
// it by the enum value.
enum class Call { Text, Bitmap, NoBitmap, Kind6, Save, SaveMissing, SaveEmpty, Html, HtmlMissing, HtmlEmpty,
                  Wave, NoWave, NotWave, AnyPicture };
const char* const kCallNames[] = {"text", "bitmap", "no bitmap", "kind 6", "save", "save missing", "save empty",
                                  "html", "html missing", "html empty", "wave", "no wave", "not wave", "any picture"};

// Restores TMPDIR when a test ends.
struct TmpDirOverride {
    // Initialised before the constructor body runs, so it captures the value TMPDIR had before the
    // override.
    QByteArray old = qgetenv("TMPDIR");
    explicit TmpDirOverride(const QString& dir) { qputenv("TMPDIR", QFile::encodeName(dir)); }
    ~TmpDirOverride()
    {
        // A null value means TMPDIR was unset, so it is unset again. An empty but set value is put
        // back as set.
        if (old.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", old);
    }
};

} // namespace

class TstLoadRes : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void texts_data();
    void texts();
    void pictures_data();
    void pictures();
    void errors_data();
    void errors();
    void saveAnyResourceReplacesFile();
    void loadAnyPictureLeavesNoFile();
    void unwritableTargets();
    void replacedLibraryIsReadAgain();
    void damagedCopiesNeverCrash();
    void ownTextsFallBack_data();
    void ownTextsFallBack();

private:
    QString dllPath(Dll which) const;
    QTemporaryDir dir_;
};

// Missing points inside a folder that is never created, and EmptyName gives an empty path.
QString TstLoadRes::dllPath(Dll which) const
{
    switch (which) {
    case Dll::EmptyName: return {};
    case Dll::Missing: return dir_.filePath(QStringLiteral("nowhere/Language.dll"));
    case Dll::Good: return dir_.filePath(QStringLiteral("Language.dll"));
    case Dll::Pe32: return dir_.filePath(QStringLiteral("Language32.dll"));
    case Dll::Corrupt: return dir_.filePath(QStringLiteral("corrupt.dll"));
    case Dll::Truncated: return dir_.filePath(QStringLiteral("truncated.dll"));
    case Dll::LoopedRoot: return dir_.filePath(QStringLiteral("looped.dll"));
    case Dll::Unmapped: return dir_.filePath(QStringLiteral("unmapped.dll"));
    case Dll::OutOfFile: return dir_.filePath(QStringLiteral("outoffile.dll"));
    }
    return {};
}

void TstLoadRes::initTestCase()
{
    QVERIFY(dir_.isValid());
    // Silences Qt's image-reader log categories, so decoding damaged pictures does not fill the
    // output.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio*=false"));
    const QByteArray good = PeFixture(QStringLiteral("x64"));
    WriteFile(dllPath(Dll::Good), good);
    WriteFile(dllPath(Dll::Pe32), PeFixture(QStringLiteral("x86")));
    QByteArray b = good;
    // Overwrites the first two bytes, the MZ signature of a PE file.
    b.replace(0, 2, "XX");
    WriteFile(dllPath(Dll::Corrupt), b);
    // Keeps only the first half of the file.
    WriteFile(dllPath(Dll::Truncated), good.left(good.size() / 2));
    b = good;
    PeLoopRoot(b);
    WriteFile(dllPath(Dll::LoopedRoot), b);
    b = good;
    // Writes 0x7FFF0000 at the offset PeMarkerEntry returns. errors expects 27002, data outside
    // the sections, for the resource read through it.
    PeSetU32(b, PeMarkerEntry(good), 0x7FFF0000);
    WriteFile(dllPath(Dll::Unmapped), b);
    b = good;
    // Four bytes further on, 0x00FFFFFF makes the data run past the end of the file, giving error
    // 27003.
    PeSetU32(b, PeMarkerEntry(good) + 4, 0x00FFFFFF);
    WriteFile(dllPath(Dll::OutOfFile), b);
}

void TstLoadRes::texts_data()
{
    QTest::addColumn<int>("dll");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("text");
    // Every text row runs against both the PE32+ and the PE32 library, which must give the same
    // strings.
    for (Dll dll : {Dll::Good, Dll::Pe32}) {
        const char* arch = dll == Dll::Good ? "PE32+" : "PE32";
        const auto row = [&](const char* name, int id, const QString& text) {
            QTest::addRow("%s %s", arch, name) << int(dll) << id << text;
        };
        // 15/16 and 31/32 sit on either side of a boundary between 16-string blocks.
        row("15", 15, QStringLiteral("fifteen"));
        row("16", 16, QStringLiteral("sixteen"));
        row("31", 31, QStringLiteral("thirty-one"));
        row("32", 32, QStringLiteral("thirty-two"));
        row("1000", 1000, QStringLiteral("sl"));
        row("non-ascii 1001", 1001, QStringLiteral("Naročilo čšž €"));
        row("blanks trimmed", 1002, QStringLiteral("spaced out"));
        row("tabs kept", 1003, QStringLiteral("\tkeeps tabs\t"));
        // An id inside an existing block with no text, an id whose block is absent, and ids
        // outside 0..65535 all give an empty string, not an error.
        row("empty slot", 17, QString());
        row("no block", 48, QString());
        row("negative id", -1, QString());
        row("id past 16 bits", 70000, QString());
    }
}

void TstLoadRes::texts()
{
    QFETCH(int, dll);
    QFETCH(int, id);
    QFETCH(QString, text);
    LoadRes res;
    res.setDllName(dllPath(Dll(dll)));
    QCOMPARE(res.LoadStringFromDLL(id), text);
}

// The program's own wording of a text, as the shipped library is made from it.
static QString ShippedWording(int id)
{
    // Reads resources/texts.tsv under the source tree. If the file is absent the result is empty,
    // which fails the non-empty check in ownTextsFallBack.
    QFile f(SourceDir() + QStringLiteral("/resources/texts.tsv"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The tab in the prefix keeps id 12 from matching a line for 123.
    const QByteArray prefix = QByteArray::number(id) + '\t';
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(prefix))
            return QString::fromUtf8(line.mid(prefix.size())).trimmed();
    return {};
}

void TstLoadRes::ownTextsFallBack_data()
{
    QTest::addColumn<int>("dll");
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("fallsBack");
    // A lab's translated library holds the original texts only.
    for (int id : {1236, 1301, 1302, 1303, 1320, 1321, 1322, 1323, 1400})
        QTest::addRow("%d, library without it", id) << int(Dll::Good) << id << true;
    // With no library or a damaged one, ResText still returns the shipped wording and does not
    // throw, since it is called outside any try.
    QTest::newRow("1302, no library") << int(Dll::Missing) << 1302 << true;
    QTest::newRow("1302, damaged library") << int(Dll::Corrupt) << 1302 << true;
    // An original text keeps what the library says, even nothing.
    QTest::newRow("original text the library lacks") << int(Dll::Good) << 1005 << false;
    QTest::newRow("original text the library has") << int(Dll::Good) << 1001 << false;
}

void TstLoadRes::ownTextsFallBack()
{
    QFETCH(int, dll);
    QFETCH(int, id);
    QFETCH(bool, fallsBack);
    // Res is shared with other tests. Its library name is saved and put back before any check, so
    // a failing comparison, which returns at once, cannot leave it changed.
    const QString before = Res.DllName();
    Res.setDllName(dllPath(Dll(dll)));
    const QString text = ResText(id);
    QString fromLibrary;
    try {
        // A LoadResError is swallowed here, which leaves fromLibrary empty.
        fromLibrary = Res.LoadStringFromDLL(id);
    } catch (const LoadResError&) {
    }
    Res.setDllName(before);
    if (fallsBack) {
        QVERIFY(!ShippedWording(id).isEmpty());
        QCOMPARE(text, ShippedWording(id));
    } else {
        QCOMPARE(text, fromLibrary);
    }
}

void TstLoadRes::pictures_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QRgb>("colour");
    QTest::addColumn<int>("tolerance");
    // kind selects the picture type, as the row names show: 1 icon, 2 bitmap, 3 cursor, 4 JPEG, 5
    // GIF.
    QTest::newRow("icon") << 201 << 1 << QSize(32, 32) << QPoint(5, 5) << qRgba(0, 128, 255, 255) << 0;
    // With a width of 5, each 24-bit row is 15 bytes padded to 16, so the pixel at x 4 checks that
    // the padding is skipped.
    QTest::newRow("bitmap 24 odd width") << 101 << 2 << QSize(5, 3) << QPoint(4, 2) << qRgb(170, 200, 135) << 0;
    QTest::newRow("bitmap 8 palette") << 102 << 2 << QSize(4, 2) << QPoint(1, 0) << qRgb(0, 255, 0) << 0;
    QTest::newRow("bitmap 32") << 103 << 2 << QSize(3, 2) << QPoint(0, 1) << qRgb(0, 150, 7) << 0;
    QTest::newRow("cursor") << 301 << 3 << QSize(32, 32) << QPoint(1, 9) << qRgba(255, 255, 255, 255) << 0;
    // JPEG is lossy, so each channel may differ by up to 6; alpha must match exactly in every row.
    QTest::newRow("jpeg") << 401 << 4 << QSize(16, 8) << QPoint(8, 4) << qRgb(200, 30, 30) << 6;
    QTest::newRow("gif") << 402 << 5 << QSize(1, 1) << QPoint(0, 0) << qRgb(255, 0, 0) << 0;
}

void TstLoadRes::pictures()
{
    QFETCH(int, id);
    QFETCH(int, kind);
    QFETCH(QSize, size);
    QFETCH(QPoint, at);
    QFETCH(QRgb, colour);
    QFETCH(int, tolerance);
    // Each picture must decode the same from both libraries.
    for (Dll dll : {Dll::Good, Dll::Pe32}) {
        LoadRes res;
        res.setDllName(dllPath(dll));
        const QImage img = res.LoadPictureFromDLL(id, kind);
        QCOMPARE(img.size(), size);
        const QRgb p = img.pixel(at);
        QVERIFY2(qAbs(qRed(p) - qRed(colour)) <= tolerance && qAbs(qGreen(p) - qGreen(colour)) <= tolerance
                     && qAbs(qBlue(p) - qBlue(colour)) <= tolerance && qAlpha(p) == qAlpha(colour),
                 qPrintable(QString::number(p, 16)));
    }
}

void TstLoadRes::errors_data()
{
    QTest::addColumn<int>("dll");
    QTest::addColumn<int>("call");
    QTest::addColumn<int>("number"); // 0: no error
    const auto row = [](const char* name, Dll dll, Call call, int number) {
        QTest::newRow(name) << int(dll) << int(call) << number;
    };
    // For each of these calls, an empty name gives 27000 and an absent file gives 27005.
    for (Call c : {Call::Text, Call::Bitmap, Call::Kind6, Call::Save, Call::Html, Call::Wave, Call::AnyPicture}) {
        QTest::addRow("empty name, %s", kCallNames[int(c)]) << int(Dll::EmptyName) << int(c) << 27000;
        QTest::addRow("missing file, %s", kCallNames[int(c)]) << int(Dll::Missing) << int(c) << 27005;
    }
    // A damaged file gives 27001 for texts, 27999 for the picture calls, and 27006 for save, HTML,
    // wave and any-picture calls.
    row("corrupt text", Dll::Corrupt, Call::Text, 27001);
    row("corrupt bitmap", Dll::Corrupt, Call::Bitmap, 27999);
    row("corrupt kind 6", Dll::Corrupt, Call::Kind6, 27999);
    row("corrupt save", Dll::Corrupt, Call::Save, 27006);
    row("corrupt html", Dll::Corrupt, Call::Html, 27006);
    row("corrupt wave", Dll::Corrupt, Call::Wave, 27006);
    row("corrupt any picture", Dll::Corrupt, Call::AnyPicture, 27006);
    row("truncated text", Dll::Truncated, Call::Text, 27001);
    row("truncated bitmap", Dll::Truncated, Call::Bitmap, 27999);
    row("truncated save", Dll::Truncated, Call::Save, 27006);
    row("truncated wave", Dll::Truncated, Call::Wave, 27006);
    row("looped tree text", Dll::LoopedRoot, Call::Text, 27001);
    row("looped tree bitmap", Dll::LoopedRoot, Call::Bitmap, 27999);
    // The looped tree gives 27001 for saving, unlike the corrupt and truncated copies, which give
    // 27006.
    row("looped tree save", Dll::LoopedRoot, Call::Save, 27001);
    row("good text", Dll::Good, Call::Text, 0);
    row("good bitmap", Dll::Good, Call::Bitmap, 0);
    // Resource 201 is an icon, so asking for it as a bitmap (kind 2) is 27999.
    row("no such bitmap", Dll::Good, Call::NoBitmap, 27999);
    // Kind 6 raises no error; the Kind6 call checks that the picture is null.
    row("kind 6", Dll::Good, Call::Kind6, 0);
    row("good save", Dll::Good, Call::Save, 0);
    row("save not found", Dll::Good, Call::SaveMissing, 27001);
    row("save size 0", Dll::Good, Call::SaveEmpty, 27004);
    row("good html", Dll::Good, Call::Html, 0);
    row("html not found", Dll::Good, Call::HtmlMissing, 27001);
    row("html size 0", Dll::Good, Call::HtmlEmpty, 27004);
    row("save data outside sections", Dll::Unmapped, Call::Save, 27002);
    row("html data outside sections", Dll::Unmapped, Call::Html, 27002);
    row("save data past the file", Dll::OutOfFile, Call::Save, 27003);
    row("good wave", Dll::Good, Call::Wave, 0);
    // An absent wave and a resource that is not a wave share 27010.
    row("no such wave", Dll::Good, Call::NoWave, 27010);
    row("wave that is not a wave", Dll::Good, Call::NotWave, 27010);
    row("good any picture", Dll::Good, Call::AnyPicture, 0);
}

void TstLoadRes::errors()
{
    QFETCH(int, dll);
    QFETCH(int, call);
    QFETCH(int, number);
    LoadRes res;
    res.setDllName(dllPath(Dll(dll)));
    const QString out = dir_.filePath(QStringLiteral("out.bin"));
    int raised = 0;
    QString description, source;
    try {
        switch (Call(call)) {
        // Each case checks its result, and any LoadResError reaches the catch below; rows with
        // number 0 expect none.
        case Call::Text: QCOMPARE(res.LoadStringFromDLL(1), QStringLiteral("one")); break;
        case Call::Bitmap: QVERIFY(!res.LoadPictureFromDLL(101, 2).isNull()); break;
        case Call::NoBitmap: res.LoadPictureFromDLL(201, 2); break;
        case Call::Kind6: QVERIFY(res.LoadPictureFromDLL(101, 6).isNull()); break;
        case Call::Save:
            QVERIFY(res.SaveAnyResource(603, QStringLiteral("10"), out));
            // Resource 603 of type 10 is 933 bytes of 0xA5.
            QCOMPARE(ReadFileBytes(out), QByteArray(933, char(0xA5)));
            break;
        case Call::SaveMissing: res.SaveAnyResource(604, QStringLiteral("10"), out); break;
        // The type may be given as a bare number or with a leading #, as in "#10".
        case Call::SaveEmpty: res.SaveAnyResource(601, QStringLiteral("#10"), out); break;
        case Call::Html: QCOMPARE(res.LoadHtmlFromDLL(603, QStringLiteral("10")).size(), 933); break;
        case Call::HtmlMissing: res.LoadHtmlFromDLL(602, QStringLiteral("HTML")); break;
        case Call::HtmlEmpty: res.LoadHtmlFromDLL(601, QStringLiteral("10")); break;
        case Call::Wave: res.PlayWaveFromDLL(501); break;
        case Call::NoWave: res.PlayWaveFromDLL(401); break;
        case Call::NotWave: res.PlayWaveFromDLL(502); break;
        case Call::AnyPicture:
            QCOMPARE(res.LoadAnyPictureFromDLL(401, QStringLiteral("jpeg")).size(), QSize(16, 8));
            break;
        }
    } catch (const LoadResError& e) {
        raised = e.number;
        description = e.description;
        source = e.source;
    }
    QCOMPARE(raised, number);
    if (!raised)
        return;
    // Every error names the application plus .LoadRes as its source and carries a description of 1
    // to 256 characters.
    QCOMPARE(source, QCoreApplication::applicationName() + QStringLiteral(".LoadRes"));
    QVERIFY(!description.isEmpty() && description.size() <= 256);
    if (raised == 27000)
        QCOMPARE(description, QStringLiteral("Ime datoteke ni vpisano!"));
    if (raised == 27005)
        QCOMPARE(description, QStringLiteral("Datoteka \r\n") + res.DllName() + QStringLiteral("\r\n ne obstaja!"));
    // For a resource that is not found, the description is a fixed English sentence.
    if (raised == 27001 && (call == int(Call::SaveMissing) || call == int(Call::HtmlMissing)))
        QCOMPARE(description, QStringLiteral("The specified resource could not be found."));
}

void TstLoadRes::saveAnyResourceReplacesFile()
{
    LoadRes res;
    res.setDllName(dllPath(Dll::Good));
    const QString out = dir_.filePath(QStringLiteral("page.htm"));
    // The target starts at 5000 bytes and afterwards must hold only the 14-byte resource, so the
    // file is replaced, not overwritten in place.
    WriteFile(out, QByteArray(5000, 'x'));
    QVERIFY(res.SaveAnyResource(602, QStringLiteral("10"), out));
    QCOMPARE(ReadFileBytes(out), QByteArray("<p>Pozdrav</p>"));
    // The same resource, read as HTML with the type written as #10.
    QCOMPARE(res.LoadHtmlFromDLL(602, QStringLiteral("#10")), QStringLiteral("<p>Pozdrav</p>"));
    // 8-bit text is Windows-1250 on every platform: bytes 8A 9A are "Šš".
    QCOMPARE(res.LoadHtmlFromDLL(605, QStringLiteral("10")), QString::fromUtf8("\u0160\u0161"));
}

void TstLoadRes::loadAnyPictureLeavesNoFile()
{
    QTemporaryDir tmp;
    // Points the temporary folder at an empty private folder, so any file the loads leave behind
    // shows up there.
    TmpDirOverride env(tmp.path());
    LoadRes res;
    res.setDllName(dllPath(Dll::Good));
    QCOMPARE(res.LoadAnyPictureFromDLL(402, QStringLiteral("GIF")).pixel(0, 0), qRgb(255, 0, 0));
    QCOMPARE(res.LoadPictureFromDLL(401, 4).size(), QSize(16, 8));
    // Hidden files are listed too, so a dot-named temporary file is also caught.
    QVERIFY(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    // A resource that is no picture is an error, not a null picture.
    try {
        res.LoadAnyPictureFromDLL(501, QStringLiteral("WAVE"));
        QFAIL("no error");
    } catch (const LoadResError& e) {
        QCOMPARE(e.number, 27999);
    }
    QVERIFY(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

void TstLoadRes::unwritableTargets()
{
    // A regular file where a folder should be: nothing can be created below it.
    const QString notADir = dir_.filePath(QStringLiteral("plain.txt"));
    WriteFile(notADir, "x");
    LoadRes res;
    res.setDllName(dllPath(Dll::Good));
    // Returns the error number a call raises, or 0 if it raises none.
    const auto number = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const LoadResError& e) {
            return e.number;
        }
        return 0;
    };
    {
        TmpDirOverride env(notADir);
        // LoadAnyPictureFromDLL needs a temporary file, and it fails with 27008 while TMPDIR names
        // a plain file.
        QCOMPARE(number([&] { res.LoadAnyPictureFromDLL(401, QStringLiteral("JPEG")); }), 27008);
        // Kinds 4 and 5 decode in memory and do not need the temporary folder.
        QCOMPARE(res.LoadPictureFromDLL(401, 4).size(), QSize(16, 8));
    }
    // Saving to a path below the plain file also fails with 27008, the same number as the
    // temporary-folder case.
    QCOMPARE(number([&] { res.SaveAnyResource(603, QStringLiteral("10"), notADir + QStringLiteral("/out.bin")); }),
             27008);
}

// One LoadRes must see every change to its file between calls: a cut copy gives 27001, the
// restored file reads again, and a removed file gives 27005.
void TstLoadRes::replacedLibraryIsReadAgain()
{
    const QString path = dir_.filePath(QStringLiteral("replaced.dll"));
    const QByteArray good = PeFixture(QStringLiteral("x64"));
    WriteFile(path, good);
    LoadRes res;
    res.setDllName(path);
    QCOMPARE(res.LoadStringFromDLL(16), QStringLiteral("sixteen"));
    // Cutting 100 bytes from the end is enough to make the text unreadable.
    WriteFile(path, good.left(good.size() - 100));
    try {
        res.LoadStringFromDLL(16);
        QFAIL("the damaged file was not read");
    } catch (const LoadResError& e) {
        QCOMPARE(e.number, 27001);
    }
    WriteFile(path, good);
    QCOMPARE(res.LoadStringFromDLL(16), QStringLiteral("sixteen"));
    QFile::remove(path);
    try {
        res.LoadStringFromDLL(16);
        QFAIL("the removed file was still read");
    } catch (const LoadResError& e) {
        QCOMPARE(e.number, 27005);
    }
}

// Cut and flipped copies of a good library give errors, never a crash.
void TstLoadRes::damagedCopiesNeverCrash()
{
    const QByteArray good = PeFixture(QStringLiteral("x64"));
    QTemporaryDir tmp;
    int n = 0, errors = 0;
    // Writes the bytes to a new numbered file, makes all nine calls (three texts, six pictures),
    // counts each LoadResError and deletes the file. n gives every copy its own name.
    const auto tryAll = [&](const QByteArray& bytes) {
        const QString path = tmp.filePath(QStringLiteral("%1.dll").arg(n++));
        WriteFile(path, bytes);
        LoadRes res;
        res.setDllName(path);
        for (int id : {1, 16, 1001}) {
            try {
                res.LoadStringFromDLL(id);
            } catch (const LoadResError&) {
                ++errors;
            }
        }
        for (auto [id, kind] : {std::pair{101, 2}, {102, 2}, {201, 1}, {301, 3}, {401, 4}, {402, 5}}) {
            try {
                res.LoadPictureFromDLL(id, kind);
            } catch (const LoadResError&) {
                ++errors;
            }
        }
        QFile::remove(path);
    };
    // Cut copies grow from 0 bytes in steps of 7 and are always shorter than the good file.
    for (qsizetype len = 0; len < good.size(); len += 7)
        tryAll(good.left(len));
    // n counts only cut copies at this point, since the flipped copies are written later.
    QVERIFY(errors >= n * 9); // every cut copy fails every call
    // Every 37th byte in turn is flipped by XOR with 0x5A. These copies may load or fail, and
    // nothing but a crash ends the test.
    for (qsizetype at = 0; at < good.size(); at += 37) {
        QByteArray flipped = good;
        flipped[at] = char(flipped[at] ^ 0x5A);
        tryAll(flipped);
    }
}

QTEST_MAIN(TstLoadRes)
#include "tst_loadres.moc"

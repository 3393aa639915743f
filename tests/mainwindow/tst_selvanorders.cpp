/*
 * Tests that an order window saves its order lines and photos into one container file and opens
 * such files back, through frmSelvan and its order table. Each test starts from the state set up
 * in init, builds an order with Naroci and tiles, queues answers for file dialogs and questions in
 * seams_, runs a command, and then checks the window, the table, the recorded messages and the
 * files on disk. A local reader (Entries) parses the container's header, 24-byte directory and
 * data. MakeContainer writes the same layout, so tests can open hand-made or damaged files. Photos
 * are stored under four-digit numbers, opened copies land in the temp folder, and the checks read
 * that folder directly.
 */
#include "codepage1250.h"
#include "frmselvan.h"
#include "globals.h"
#include "loadres.h"
#include "messages.h"
#include "ordercontainer.h"
#include "paths.h"
#include "selvanfixture.h"
#include "testsupport.h"
#include "thumbloader.h"
#include "tilette.h"

#include <QCheckBox>
#include <QMouseEvent>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QtEndian>

#include <memory>
#include <optional>

namespace {
// Three formats with their prices. Tests pass an index into this list to Naroci, so 0 is 9x13, 1
// is 10x15 and 2 is 13x18.
QVector<FormatInfo> ThreeFormats() { return {Format("9x13", 0.2f), Format("10x15", 0.25f), Format("13x18", 0.5f)}; }

// Writes a flat 64 x 48 picture of one colour. A failing QVERIFY here returns only from this
// helper, but QTest still records the failure against the running test.
void WritePhoto(const QString& path, QColor colour, const char* format = "JPG")
{
    QImage img(64, 48, QImage::Format_RGB32);
    img.fill(colour);
    QVERIFY(img.save(path, format));
}

// Names and contents of a container's entries, in directory order.
QList<QPair<QString, QByteArray>> Entries(const QString& container)
{
    QList<QPair<QString, QByteArray>> out;
    // Layout read here: a 6-byte header (a 16-bit entry count, then a 32-bit total), then 24 bytes
    // per entry, then the data. All numbers are little-endian.
    const QByteArray c = ReadFileBytes(container);
    // A file too short to hold the header gives no entries.
    if (c.size() < 6)
        return out;
    const int count = qFromLittleEndian<int16_t>(c.constData());
    for (int i = 0; i < count; ++i) {
        // Entry i starts right after the header, at 6 + 24 * i; for i = 2 that is byte 54.
        const char* e = c.constData() + 6 + 24 * i;
        const int size = qFromLittleEndian<int32_t>(e);
        const int position = qFromLittleEndian<int32_t>(e + 4);
        // The name is 16 bytes in code page 1250, padded with spaces that trimmed() removes. The
        // stored position is 1-based, hence position - 1.
        out.append({FromCp1250(QByteArray(e + 8, 16)).trimmed(), c.mid(position - 1, size)});
    }
    return out;
}

// Just the entry names, in directory order.
QStringList EntryNames(const QString& container)
{
    QStringList names;
    for (const auto& e : Entries(container))
        names << e.first;
    return names;
}

// The data of the first entry with exactly this name, or an empty array when none matches.
QByteArray EntryData(const QString& container, const QString& name)
{
    for (const auto& e : Entries(container))
        if (e.first == name)
            return e.second;
    return {};
}

// Every file below a folder, relative to it.
QStringList AllFiles(const QString& root)
{
    QStringList out;
    // Hidden files count as well, so a dot-file left in the folder would show up in the checks.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(root).relativeFilePath(it.next());
    // Sorted, so comparisons with fixed lists do not depend on the order of iteration.
    out.sort();
    return out;
}

// A container with the given entries, laid out as the writer lays it out.
QByteArray MakeContainer(const QList<QPair<QByteArray, QByteArray>>& files)
{
    const int count = int(files.size());
    // The total covers header, directory and all data, so it equals the length of the returned
    // bytes. For two entries of 10 and 20 bytes it is 6 + 48 + 30 = 84.
    int total = 6 + 24 * count;
    for (const auto& f : files)
        total += f.second.size();
    QByteArray out(6, '\0');
    qToLittleEndian<int16_t>(int16_t(count), out.data());
    qToLittleEndian<int32_t>(total, out.data() + 2);
    // Positions are 1-based. With two entries the directory ends at byte 6 + 48 = 54, so the first
    // data starts at 1-based byte 55, which is 24 * 2 + 7.
    int position = 24 * count + 7;
    for (const auto& f : files) {
        QByteArray e(8, '\0');
        qToLittleEndian<int32_t>(f.second.size(), e.data());
        qToLittleEndian<int32_t>(position, e.data() + 4);
        // Each directory entry is size, position and a name padded with spaces to 16 bytes. Names
        // are written as the given bytes, with no code-page conversion.
        out += e + f.first.leftJustified(16, ' ');
        position += f.second.size();
    }
    // All data follows the whole directory, in entry order, which keeps the positions computed
    // above right.
    for (const auto& f : files)
        out += f.second;
    return out;
}
} // namespace

// Test class run by QTEST_MAIN. Each private slot is one test, a _data slot supplies rows for the
// slot of the same name, and SelvanFixture provides app_, seams_ and the window helpers.
class TstSelvanOrders : public QObject, public SelvanFixture {
    Q_OBJECT
private slots:
    void initTestCase() { LUMORA_REQUIRE_BUILT_APP(); }
    void init();
    void cleanup();

    void saveWritesEachPhotoOnce();
    void saveAsAndCancelledDialog();
    void saveAddsTheExtension_data();
    void saveAddsTheExtension();
    void pathsDifferingInCase();
    void saveThenOpenRestores();
    void emptyOrderRoundTrip();
    void openWithVanishedFormat();
    void openTicksOnlyOrderedPhotos();
    void photoOtherThanJpeg();
    void photoNameWithColon_data();
    void photoNameWithColon();
    void failedSaveKeepsEarlierFile_data();
    void failedSaveKeepsEarlierFile();
    void saveNamesAVanishedPhoto();
    void fullDiskKeepsEarlierOrder_data();
    void fullDiskKeepsEarlierOrder();
    void newAsksToSave_data();
    void newAsksToSave();
    void openCancelled();
    void newAndOpenShowTheFirstLine_data();
    void newAndOpenShowTheFirstLine();
    void openHostileContainer();
    void failedOpenRecordsNoOrder_data();
    void failedOpenRecordsNoOrder();
    void openTellsWhatWasLeftOut_data();
    void openTellsWhatWasLeftOut();
    void openStopsAtBadCopies();
    void commandsIgnoredWhileOpening();
    void clicksIgnoredWhileSaving();
    void openDecodesAheadSameTiles_data();
    void openDecodesAheadSameTiles();
    void progressBarOnLongWork_data();
    void progressBarOnLongWork();
    void addingLinesLeavesTheTilesAlone();

private:
    // Tiles for a.jpg and b.jpg and the lines (a, 10x15, 2), (b, 10x15, 1), (a, 13x18, 1, crop).
    void makeOrder(frmSelvan& w);
    // Folder holding the source photos written in init.
    QString photos() const { return app_->file("photos/"); }
    // Folder that opening an order extracts container entries into; several checks list it
    // directly.
    QString temp() const { return app_->file("temp/"); }
};

// Runs before each test. It resets the fixture, then sets the globals the window reads, so every
// test starts with the same rate, no low-resolution questions, the three formats, and the photos
// a.jpg (red) and b.jpg (blue).
void TstSelvanOrders::init()
{
    initSelvan();
    EuroRate = 239.64f;
    WarnLowResolution = false;
    Formats = ThreeFormats();
    QVERIFY(QDir().mkpath(photos()));
    WritePhoto(photos() + "a.jpg", Qt::red);
    WritePhoto(photos() + "b.jpg", Qt::blue);
}

// Runs after each test function, pass or fail, and hands teardown to the fixture.
void TstSelvanOrders::cleanup()
{
    cleanupSelvan();
}

void TstSelvanOrders::makeOrder(frmSelvan& w)
{
    const QString a = photos() + "a.jpg", b = photos() + "b.jpg";
    Tilette* ta = w.AddPhotoTile(a);
    Tilette* tb = w.AddPhotoTile(b);
    QVERIFY(ta && tb);
    // Naroci takes a path, an index into Formats and a copy count, with an optional crop; index 1
    // here is 10x15.
    w.table()->Naroci(a, 1, 2);
    w.table()->Naroci(b, 1, 1);
    w.table()->Naroci(a, 2, 1, "15,30,900,675"); // inside the 64 x 48 photo
    // With picFormatMoveClick set, ticking the tiles does not touch the order: the count check
    // below still finds only the three lines added by Naroci.
    w.picFormatMoveClick = true;
    ta->setChkValue(1);
    tb->setChkValue(1);
    w.picFormatMoveClick = false;
    QCOMPARE(w.table()->LineCount(), 3);
    // The order must count as changed, since the save tests rely on it for their questions and for
    // OrderChanged turning false after a save.
    QVERIFY(w.table()->OrderChanged());
}

// Saving writes each photo once, numbered by its first appearance in the lines: a.jpg, used twice,
// is 0001.jpg, b.jpg is 0002.jpg, and order.txt comes last.
void TstSelvanOrders::saveWritesEachPhotoOnce()
{
    auto w = openWindow();
    QVERIFY(w);
    makeOrder(*w);
    const QString file = app_->file("mine.svo");
    // The first Save has no file yet, so the queued answer stands in for the dialog's choice.
    seams_->saveAnswers << file;

    QVERIFY(w->SaveOrderCommand());
    QCOMPARE(w->OrderFile(), file);
    QVERIFY(!w->table()->OrderChanged());
    QVERIFY(seams_->messages.isEmpty());
    // The order label shows a caption text followed by the file name only, not its folder.
    QCOMPARE(w->findChild<QLabel*>("lblNarocilo")->text(), ResText(1053) + " mine.svo");
    QCOMPARE(EntryNames(file), QStringList({"0001.jpg", "0002.jpg", "order.txt"}));
    QCOMPARE(EntryData(file, "0001.jpg"), ReadFileBytes(photos() + "a.jpg"));
    QCOMPARE(EntryData(file, "0002.jpg"), ReadFileBytes(photos() + "b.jpg"));
    // Each line is stored name, format, copies and crop, each followed by a semicolon and a space,
    // and ended by CR LF. Lines without a crop leave that field empty.
    QCOMPARE(EntryData(file, "order.txt"),
             QByteArray("0001.jpg; 10x15; 2; ; \r\n"
                        "0002.jpg; 10x15; 1; ; \r\n"
                        "0001.jpg; 13x18; 1; 15,30,900,675; \r\n"));
    // The line file is only a step of the save.
    QVERIFY(!QFile::exists(app_->file("order.txt")));

    // A later Save writes to the same file without asking.
    w->table()->Naroci(photos() + "b.jpg", 0, 3);
    // Adding a 9x13 line for b (index 0) makes the order changed again.
    QVERIFY(w->table()->OrderChanged());
    QVERIFY(w->SaveOrderCommand());
    QVERIFY(seams_->saveAnswers.isEmpty());
    // order.txt is the last entry, so four line ends there show that the new line went into the
    // same file.
    QCOMPARE(Entries(file).last().second.count('\n'), 4);
}

void TstSelvanOrders::saveAddsTheExtension_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("stored");
    QTest::newRow("save, no extension") << "save" << "Holiday 2024" << "Holiday 2024.svo";
    QTest::newRow("save as, no extension") << "save as" << "Holiday 2024" << "Holiday 2024.svo";
    QTest::newRow("dot in a folder name") << "save" << "my.orders/Holiday" << "my.orders/Holiday.svo";
    QTest::newRow("name ends in a dot") << "save" << "Holiday." << "Holiday.svo";
    QTest::newRow("own extension") << "save" << "Holiday.svo" << "Holiday.svo";
    QTest::newRow("extension in capitals") << "save as" << "Holiday.SVO" << "Holiday.SVO";
    QTest::newRow("another extension") << "save" << "Holiday.2024" << "Holiday.2024";
}

void TstSelvanOrders::saveAddsTheExtension()
{
    QFETCH(QString, command);
    QFETCH(QString, chosen);
    QFETCH(QString, stored);
    // The folder row saves into my.orders, which must exist beforehand; a missing folder makes a
    // save fail.
    QVERIFY(QDir().mkpath(app_->file("my.orders")));
    auto w = openWindow();
    QVERIFY(w);
    makeOrder(*w);
    seams_->saveAnswers << app_->file(chosen);

    // No order file is recorded yet, so both commands show the dialog and take the queued name.
    QVERIFY(command == "save" ? w->SaveOrderCommand() : w->SaveOrderAs());

    QCOMPARE(w->OrderFile(), app_->file(stored));
    QCOMPARE(EntryNames(app_->file(stored)).size(), 3);
    // When an extension was added, nothing may be written under the name as chosen.
    if (stored != chosen)
        QVERIFY(!QFileInfo::exists(app_->file(chosen)));
    QCOMPARE(w->findChild<QLabel*>("lblNarocilo")->text(), ResText(1053) + " " + QFileInfo(stored).fileName());
}

void TstSelvanOrders::saveAsAndCancelledDialog()
{
    auto w = openWindow();
    QVERIFY(w);
    makeOrder(*w);
    // A cancelled first save asks, writes nothing and leaves the order changed.
    QVERIFY(!w->SaveOrderCommand());
    QVERIFY(w->OrderFile().isEmpty());
    QVERIFY(w->table()->OrderChanged());
    QVERIFY(!w->SaveOrderAs());
    QVERIFY(w->OrderFile().isEmpty());

    // Given a path, SaveOrderAs skips the dialog. A later SaveOrderAs without one asks again, even
    // though a file is recorded.
    QVERIFY(w->SaveOrderAs(app_->file("first.svo")));
    seams_->saveAnswers << app_->file("second.svo");
    QVERIFY(w->SaveOrderAs());
    QCOMPARE(w->OrderFile(), app_->file("second.svo"));
    QCOMPARE(w->findChild<QLabel*>("lblNarocilo")->text(), ResText(1053) + " second.svo");
    // The same unchanged order saved twice gives byte-identical containers.
    QCOMPARE(ReadFileBytes(app_->file("first.svo")), ReadFileBytes(app_->file("second.svo")));
    QVERIFY(seams_->messages.isEmpty());
}

void TstSelvanOrders::pathsDifferingInCase()
{
    auto w = openWindow();
    QVERIFY(w);
    // PathCase reports how this file system compares names. On a case-blind one, A.JPG is the same
    // file as a.jpg, so no second photo is written.
    const bool twoFiles = PathCase() == Qt::CaseSensitive;
    if (twoFiles)
        WritePhoto(photos() + "A.JPG", Qt::green);
    w->table()->Naroci(photos() + "a.jpg", 0, 1);
    w->table()->Naroci(photos() + "A.JPG", 1, 1);
    const QString file = app_->file("case.svo");
    QVERIFY(w->SaveOrder(file));
    // Where case matters these are two photos, and each keeps its own picture.
    if (twoFiles) {
        // The stored name keeps the source's extension as written, so A.JPG becomes 0002.JPG.
        QCOMPARE(EntryNames(file), QStringList({"0001.jpg", "0002.JPG", "order.txt"}));
        QCOMPARE(EntryData(file, "0002.JPG"), ReadFileBytes(photos() + "A.JPG"));
    } else {
        // Both lines name one photo here, so it is stored once.
        QCOMPARE(EntryNames(file), QStringList({"0001.jpg", "order.txt"}));
    }
}

void TstSelvanOrders::saveThenOpenRestores()
{
    auto w = openWindow();
    QVERIFY(w);
    makeOrder(*w);
    const QString file = app_->file("round.svo");
    QVERIFY(w->SaveOrderAs(file));
    const QByteArray firstText = EntryData(file, "order.txt");
    QVERIFY(QDir().mkpath(temp()));
    // A stray file in the temp folder must be gone after opening, which shows the folder is
    // emptied before the entries are extracted.
    WriteFile(temp() + "leftover.txt", "old");

    // A fresh window opens it.
    auto v = openWindow();
    QVERIFY(v);
    // Opening extracts into temp() and points lines and tiles at the extracted copies, not at the
    // original photos.
    QVERIFY(v->OpenOrderFile(file));
    QVERIFY(seams_->messages.isEmpty());
    QCOMPARE(v->OrderFile(), file);
    QVERIFY(!v->table()->OrderChanged());
    QCOMPARE(v->findChild<QLabel*>("lblNarocilo")->text(), ResText(1053) + " round.svo");
    // -1 means that no tile is current after opening.
    QCOMPARE(v->CurrentThumb(), -1);
    QCOMPARE(AllFiles(temp()), QStringList({"0001.jpg", "0002.jpg", "order.txt"}));

    const QList<int> tiles = v->photoTileIndexes();
    QCOMPARE(tiles.size(), 2);
    // A tile's tag is its path followed by |0|, and tiles come in the order of the stored numbers.
    QCOMPARE(v->ThumbTag(tiles[0]), temp() + "0001.jpg|0|");
    QCOMPARE(v->ThumbTag(tiles[1]), temp() + "0002.jpg|0|");
    for (int index : tiles) {
        QCOMPARE(v->thumbnail(index)->ChkValue(), 1);
        QVERIFY(!v->thumbnail(index)->Selected());
    }

    OrderTable* t = v->table();
    QCOMPARE(t->LineCount(), 3);
    const QList<QStringList> expected{{"0001.jpg", "10x15", "2", ""},
                                      {"0002.jpg", "10x15", "1", ""},
                                      {"0001.jpg", "13x18", "1", "15,30,900,675"}};
    for (int row = 1; row <= 3; ++row) {
        const OrderLine line = t->Line(row);
        QCOMPARE(line.path, temp() + expected[row - 1][0]);
        QCOMPARE(line.format, expected[row - 1][1]);
        QCOMPARE(line.copies, expected[row - 1][2]);
        QCOMPARE(line.crop, expected[row - 1][3]);
    }
    // The first line's amount: 10x15 costs 0.25 and the line has 2 copies, so 0.5.
    QCOMPARE(t->Line(1).amount, MoneyText(0.5));
    // The total caption equals the one in the window that saved the order.
    QCOMPARE(t->TotalCaptionText(), w->table()->TotalCaptionText());

    // Saving it again without changes writes the same lines.
    const QString again = app_->file("again.svo");
    QVERIFY(v->SaveOrderAs(again));
    QCOMPARE(EntryData(again, "order.txt"), firstText);
    // The whole container matches too, since the extracted copies keep their numbers when saved
    // again.
    QCOMPARE(ReadFileBytes(again), ReadFileBytes(file));
}

void TstSelvanOrders::emptyOrderRoundTrip()
{
    auto w = openWindow();
    QVERIFY(w);
    QVERIFY(w->AddPhotoTile(photos() + "a.jpg"));
    const QString file = app_->file("empty.svo");
    // A tile with no lines puts nothing in the container, so only an empty order.txt is written.
    QVERIFY(w->SaveOrder(file));
    QCOMPARE(EntryNames(file), QStringList({"order.txt"}));
    QCOMPARE(EntryData(file, "order.txt"), QByteArray());

    // Opening replaces the browser's tiles with those of the file, here none, and still records
    // the file.
    QVERIFY(w->OpenOrderFile(file));
    QCOMPARE(w->table()->LineCount(), 0);
    QVERIFY(w->photoTileIndexes().isEmpty());
    QCOMPARE(w->OrderFile(), file);
}

void TstSelvanOrders::openWithVanishedFormat()
{
    auto w = openWindow();
    QVERIFY(w);
    makeOrder(*w);
    const QString file = app_->file("v.svo");
    QVERIFY(w->SaveOrder(file));

    // The lab dropped 13x18 and raised 10x15 since the order was saved.
    Formats = {Format("10x15", 0.3f), Format("20x30", 2.0f)};
    auto v = openWindow();
    QVERIFY(v);
    QVERIFY(v->OpenOrderFile(file));
    // The dropped format is named, once.
    QCOMPARE(seams_->messages.size(), 1);
    QVERIFY2(seams_->messages[0].text.contains("13x18"), qPrintable(seams_->messages[0].text));
    // Only the 13x18 line is dropped; the two 10x15 lines stay.
    QCOMPARE(v->table()->LineCount(), 2);
    QCOMPARE(v->table()->Line(1).format, QStringLiteral("10x15"));
    // Prices come from the current formats, not from the file: 0.3 a print times 2 copies gives
    // 0.6 for the first line.
    QCOMPARE(v->table()->Line(1).unitPrice, MoneyText(0.3f));
    QCOMPARE(v->table()->Line(1).amount, MoneyText(0.3f * 2));
    QCOMPARE(v->table()->Line(2).path, temp() + "0002.jpg");
    // Both photos keep a tile, since each still has a 10x15 line.
    QCOMPARE(v->photoTileIndexes().size(), 2);
    // It differs from its file now.
    QVERIFY(v->table()->OrderChanged());
}

void TstSelvanOrders::openTicksOnlyOrderedPhotos()
{
    auto w = openWindow();
    QVERIFY(w);
    makeOrder(*w);
    const QString file = app_->file("small.svo");
    QVERIFY(w->SaveOrder(file));

    // Both photos are too small for 10x15 now, and the customer declines:
    // a keeps its 13x18 line, b is left without any.
    Formats[1].Resolution = "1000x1500";
    // 10x15 now asks for 1000x1500, far above the 64 x 48 photos, and the low-resolution question
    // is switched on.
    WarnLowResolution = true;
    auto v = openWindow();
    QVERIFY(v);
    // QuestionAnswerer answers every question with no and counts them. The two 10x15 lines ask
    // once each, so there are two questions.
    QuestionAnswerer no(false);
    QVERIFY(v->OpenOrderFile(file));
    QCOMPARE(no.asked, 2);
    QCOMPARE(v->table()->LineCount(), 1);
    QCOMPARE(v->table()->Line(1).path, temp() + "0001.jpg");
    const QList<int> tiles = v->photoTileIndexes();
    QCOMPARE(tiles.size(), 2);
    // a still has its 13x18 line and is ticked; b lost its only line and stays as an unticked
    // tile.
    QCOMPARE(v->thumbnail(tiles[0])->ChkValue(), 1);
    QCOMPARE(v->thumbnail(tiles[1])->ChkValue(), 0);
}

void TstSelvanOrders::photoOtherThanJpeg()
{
    auto w = openWindow();
    QVERIFY(w);
    WritePhoto(photos() + "c.png", Qt::yellow, "PNG");
    w->table()->Naroci(photos() + "a.jpg", 0, 1);
    w->table()->Naroci(photos() + "c.png", 1, 4);
    const QString file = app_->file("png.svo");
    QVERIFY(w->SaveOrder(file));

    QVERIFY(w->OpenOrderFile(file));
    // The stored copy keeps its .png extension, under the number 0002 from its line's position.
    QVERIFY(QFile::exists(temp() + "0002.png"));
    QCOMPARE(w->table()->LineCount(), 2);
    QCOMPARE(w->table()->Line(2).path, temp() + "0002.png");
    QCOMPARE(w->table()->Line(2).copies, QStringLiteral("4"));
    // After opening, only the JPEG copy gets a tile; the PNG keeps its line without one.
    QCOMPARE(w->photoTileIndexes().size(), 1);
    QCOMPARE(w->ThumbTag(w->photoTileIndexes().first()), temp() + "0001.jpg|0|");
}

// A colon or a semicolon in the source name is stored as an underscore. The number replaces the
// part before the first dot, so shot.12:30.jpg becomes 0001.12_30.jpg.
void TstSelvanOrders::photoNameWithColon_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stored");
    QTest::newRow("colon") << "shot.12:30.jpg" << "0001.12_30.jpg";
    QTest::newRow("semicolon") << "shot.a;b.jpg" << "0001.a_b.jpg";
}

void TstSelvanOrders::photoNameWithColon()
{
    QFETCH(QString, name);
    QFETCH(QString, stored);
#ifdef Q_OS_WIN
    if (name.contains(u':'))
        QSKIP("Windows file names hold no colon");
#endif
    auto w = openWindow();
    QVERIFY(w);
    const QString photo = photos() + name;
    WritePhoto(photo, Qt::green);
    QVERIFY(w->AddPhotoTile(photo));
    w->table()->Naroci(photo, 0, 2);
    const QString file = app_->file("colon.svo");
    QVERIFY(w->SaveOrder(file));

    // The saved order opens again, photo and line.
    QVERIFY(w->OpenOrderFile(file));
    QVERIFY(seams_->messages.isEmpty());
    QCOMPARE(w->table()->LineCount(), 1);
    QCOMPARE(w->table()->Line(1).path, temp() + stored);
    QCOMPARE(w->table()->Line(1).copies, QStringLiteral("2"));
    QCOMPARE(w->photoTileIndexes().size(), 1);
    // The extracted copy holds the same bytes as the source photo.
    QCOMPARE(ReadFileBytes(temp() + stored), ReadFileBytes(photo));
}

// Three targets the save cannot write: a folder that is not there, an existing read-only file, and
// a path equal to one of the order's own photos, which must come through unchanged.
void TstSelvanOrders::failedSaveKeepsEarlierFile_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("folder missing") << "missing/x.svo" << false;
    QTest::newRow("read-only file") << "kept.svo" << true;
    QTest::newRow("one of the order's photos") << "photos/a.jpg" << false;
}

void TstSelvanOrders::failedSaveKeepsEarlierFile()
{
    QFETCH(QString, target);
    QFETCH(bool, readOnly);

    const QByteArray earlier = "earlier order";
    // kept.svo holds known bytes, so the test can see it was not touched whichever row runs.
    WriteFile(app_->file("kept.svo"), earlier);
    const QByteArray photo = ReadFileBytes(photos() + "a.jpg");
    const QString path = app_->file(target);
    if (readOnly)
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
    auto w = openWindow();
    QVERIFY(w);
    makeOrder(*w);
    seams_->saveAnswers << path;

    QVERIFY(!w->SaveOrderCommand());
    QCOMPARE(seams_->messages.size(), 1);
    // The failure gives one warning built from these two resource texts; the save returns false
    // and the order stays changed.
    QCOMPARE(seams_->messages[0].text, ResText(1061));
    QCOMPARE(seams_->messages[0].title, ResText(1001));
    QCOMPARE(seams_->messages[0].icon, MsgIcon::Warning);
    QVERIFY(w->table()->OrderChanged());
    // The chosen path stays, so the next Save tries the same file.
    QCOMPARE(w->OrderFile(), path);
    QCOMPARE(ReadFileBytes(app_->file("kept.svo")), earlier);
    QCOMPARE(ReadFileBytes(photos() + "a.jpg"), photo);
    QVERIFY(!QFile::exists(app_->file("missing")));
    // Gives write permission back to kept.svo for the row that removed it.
    QFile::setPermissions(app_->file("kept.svo"), QFile::ReadOwner | QFile::WriteOwner);
}

void TstSelvanOrders::saveNamesAVanishedPhoto()
{
    auto w = openWindow();
    QVERIFY(w);
    makeOrder(*w);
    QVERIFY(QFile::remove(photos() + "b.jpg"));
    const QString path = app_->file("gone.svo");
    seams_->saveAnswers << path;
    // The save fails when a photo named in the lines is gone. Its one message names that photo,
    // and no container is written.
    QVERIFY(!w->SaveOrderCommand());
    QCOMPARE(seams_->messages.size(), 1);
    QVERIFY2(seams_->messages[0].text.contains("b.jpg"), qPrintable(seams_->messages[0].text));
    QCOMPARE(seams_->messages[0].title, ResText(1001));
    QVERIFY(w->table()->OrderChanged());
    QVERIFY(!QFile::exists(path));
}

// The row picks which write runs out of room. With false the limit is 10 bytes, too small even for
// the order text. With true it is one byte under the earlier container: enough for the text, but
// not for the new, larger container.
void TstSelvanOrders::fullDiskKeepsEarlierOrder_data()
{
    QTest::addColumn<bool>("roomForLines"); // the order text fits, the container does not
    QTest::newRow("order text") << false;
    QTest::newRow("container") << true;
}

void TstSelvanOrders::fullDiskKeepsEarlierOrder()
{
    QFETCH(bool, roomForLines);
    auto w = openWindow();
    QVERIFY(w);
    makeOrder(*w);
    const QString file = app_->file("mine.svo");
    QVERIFY(w->SaveOrderAs(file));
    const QByteArray earlier = ReadFileBytes(file);
    // A 13x18 line for b makes the new container larger than the earlier one and gives the order a
    // fourth line.
    w->table()->Naroci(photos() + "b.jpg", 2, 4);
    seams_->messages.clear();

    bool saved = true;
    {
        // The limit lives only inside these braces, so the retry below runs without it.
        FileSizeLimit full(roomForLines ? earlier.size() - 1 : 10);
        saved = w->SaveOrderCommand();
    }
    QVERIFY(!saved);
    QVERIFY(w->table()->OrderChanged());
    QCOMPARE(ReadFileBytes(file), earlier);
    // One message: which file failed and that the disk may be full.
    QCOMPARE(seams_->messages.size(), 1);
    // The message names the file that failed: either the order text written as order.txt in the
    // app folder before packing, or the container itself.
    const QString named = roomForLines ? file : app_->file("order.txt");
    QVERIFY2(seams_->messages[0].text.contains(QDir::toNativeSeparators(named)), qPrintable(seams_->messages[0].text));
    QVERIFY(seams_->messages[0].text.contains("disk may be full"));
    // No partly written or temporary file named after the container or the order text stays
    // behind; only the earlier mine.svo remains.
    QCOMPARE(QDir(app_->path()).entryList({"mine.svo*", "order.txt*"}, QDir::Files | QDir::Hidden),
             QStringList({"mine.svo"}));

    // With room again the same Save goes through.
    QVERIFY(w->SaveOrderCommand());
    QCOMPARE(Entries(file).last().second.count('\n'), 4);
}

// Rows cover the three answers to the save question. Yes goes on only if the save dialog then
// gives a file; otherwise nothing is saved and the order stays.
void TstSelvanOrders::newAsksToSave_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("saveAnswer");
    QTest::addColumn<bool>("goesOn");
    QTest::addColumn<bool>("saved");

    QTest::newRow("yes") << int(MsgResult::Yes) << "saved.svo" << true << true;
    QTest::newRow("yes, save dialog cancelled") << int(MsgResult::Yes) << "" << false << false;
    QTest::newRow("no") << int(MsgResult::No) << "" << true << false;
    QTest::newRow("cancel") << int(MsgResult::Cancel) << "" << false << false;
}

void TstSelvanOrders::newAsksToSave()
{
    QFETCH(int, answer);
    QFETCH(QString, saveAnswer);
    QFETCH(bool, goesOn);
    QFETCH(bool, saved);

    auto w = openWindow();
    QVERIFY(w);
    makeOrder(*w);
    // A selected tile lets the test see whether the selection survives a New that stops.
    w->SelectTile(w->photoTileIndexes().first());
    seams_->answers << MsgResult(answer);
    if (!saveAnswer.isEmpty())
        seams_->saveAnswers << app_->file(saveAnswer);

    QCOMPARE(w->NewOrder(), goesOn);
    QCOMPARE(seams_->messages.size(), 1);
    const RecordedMessage& q = seams_->messages[0];
    // The question text is ResText(1058) with its &nl markers replaced in any case, and none may
    // be left.
    QCOMPARE(q.text, ReplaceNl(ResText(1058), NlMode::AnyCase));
    QVERIFY(!q.text.contains("&nl", Qt::CaseInsensitive));
    QCOMPARE(q.title, ResText(1001));
    QCOMPARE(q.icon, MsgIcon::Warning);
    QCOMPARE(q.buttons, MsgButtons::YesNoCancel);
    QCOMPARE(QFile::exists(app_->file("saved.svo")), saved);
    if (saved)
        QCOMPARE(EntryNames(app_->file("saved.svo")).size(), 3);

    // When New stops, the three lines, the changed state and the selected tile all stay.
    if (!goesOn) {
        QCOMPARE(w->table()->LineCount(), 3);
        QVERIFY(w->table()->OrderChanged());
        QCOMPARE(w->CurrentThumb(), w->photoTileIndexes().first());
        return;
    }
    // The order is emptied; the photos stay, unticked and unselected.
    QCOMPARE(w->table()->LineCount(), 0);
    QVERIFY(!w->table()->OrderChanged());
    QVERIFY(w->OrderFile().isEmpty());
    // The label keeps its caption followed by a space and no name.
    QCOMPARE(w->findChild<QLabel*>("lblNarocilo")->text(), ResText(1053) + " ");
    QCOMPARE(w->CurrentThumb(), -1);
    QVERIFY(w->FileNameTag().isEmpty());
    QCOMPARE(w->photoTileIndexes().size(), 2);
    for (int index : w->photoTileIndexes()) {
        QCOMPARE(w->thumbnail(index)->ChkValue(), 0);
        QVERIFY(!w->thumbnail(index)->Selected());
    }
    // The total caption is back to the text for an empty order.
    QCOMPARE(w->table()->TotalCaptionText(), TotalCaption(0, 0));

    // An unchanged order is emptied without a question.
    seams_->messages.clear();
    QVERIFY(w->NewOrder());
    QVERIFY(seams_->messages.isEmpty());
}

void TstSelvanOrders::openCancelled()
{
    auto w = openWindow();
    QVERIFY(w);
    makeOrder(*w);
    QVERIFY(w->SaveOrderAs(app_->file("o.svo")));
    w->table()->Naroci(photos() + "b.jpg", 0, 1);
    seams_->answers << MsgResult::No; // the save question; then the open dialog is cancelled

    // No open answer is queued, so the dialog is cancelled after the No. Nothing changes: the
    // recorded file stays, and so do the four lines (three plus the added 9x13).
    QVERIFY(!w->OpenOrder());
    QCOMPARE(seams_->messages.size(), 1);
    QCOMPARE(w->table()->LineCount(), 4);
    QCOMPARE(w->photoTileIndexes().size(), 2);
    QCOMPARE(w->OrderFile(), app_->file("o.svo"));
    QVERIFY(w->table()->OrderChanged());

    // Cancel at the question does not even show the dialog.
    seams_->answers << MsgResult::Cancel;
    seams_->openAnswers << QStringList{app_->file("o.svo")};
    QVERIFY(!w->OpenOrder());
    // The queued file name is still there, so the dialog was never shown.
    QCOMPARE(seams_->openAnswers.size(), 1);

    // Through the dialog it opens.
    seams_->answers << MsgResult::No;
    // This No leads to the dialog, which takes the file queued above and opens it, replacing four
    // lines with the saved three.
    QVERIFY(w->OpenOrder());
    QCOMPARE(w->table()->LineCount(), 3);
}

void TstSelvanOrders::newAndOpenShowTheFirstLine_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("new") << "new";
    QTest::newRow("open") << "open";
}

// After New or Open, the grid is scrolled back to the top so that the first line is in view.
void TstSelvanOrders::newAndOpenShowTheFirstLine()
{
    QFETCH(QString, command);
    auto w = openWindow();
    QVERIFY(w);
    makeOrder(*w);
    const QString file = app_->file("top.svo");
    QVERIFY(w->SaveOrderAs(file));
    OrderGrid* grid = w->grid();
    grid->scrollToBottom();
    // Three lines are enough to scroll. This is checked here so that the later 0 means a real move
    // back.
    QVERIFY(grid->verticalScrollBar()->value() > 0);

    if (command == "new") {
        QVERIFY(w->NewOrder());
        // The new empty order gets one line, so row 1 exists for the visibility check below.
        w->table()->Naroci(photos() + "b.jpg", 0, 1);
    } else {
        seams_->openAnswers << QStringList{file};
        QVERIFY(w->OpenOrder());
    }

    QCOMPARE(grid->verticalScrollBar()->value(), 0);
    // Row 1's file-name cell lies inside the visible viewport.
    QVERIFY(grid->viewport()->rect().contains(grid->visualRect(grid->cellIndex(1, ColFileName))));
}

void TstSelvanOrders::openHostileContainer()
{
    auto w = openWindow();
    QVERIFY(w);
    makeOrder(*w);
    QVERIFY(w->SaveOrderAs(app_->file("keep.svo")));
    const QByteArray photo = ReadFileBytes(photos() + "a.jpg");
    const QString outside = app_->file("evil.jpg");

    // An entry that climbs out of the folder: the reader refuses the whole container.
    const QString bad = app_->file("bad.svo");
    // The directory entry ../evil.jpg would land outside temp() if it were extracted.
    WriteFile(bad, MakeContainer({{"0001.jpg", photo}, {"../evil.jpg", "x"}, {"order.txt", "0001.jpg; 10x15; 1; ; \r\n"}}));
    QVERIFY(!w->OpenOrderFile(bad));
    QCOMPARE(seams_->messages.size(), 1);
    // The message and title are fixed texts here, not resource texts, and the icon is Critical.
    QCOMPARE(seams_->messages[0].text, QStringLiteral("Error 52: Bad file name or number"));
    QCOMPARE(seams_->messages[0].title, QStringLiteral("Warning"));
    QCOMPARE(seams_->messages[0].icon, MsgIcon::Critical);
    QVERIFY(!QFile::exists(outside));
    // Nothing is extracted at all, not even the valid entry listed before the bad one.
    QVERIFY(AllFiles(temp()).isEmpty());
    // The browser and the order were emptied, and no order file is recorded.
    QVERIFY(w->photoTileIndexes().isEmpty());
    QCOMPARE(w->table()->LineCount(), 0);
    QVERIFY(w->OrderFile().isEmpty());

    // Lines of order.txt naming a path are skipped and named; the others come back.
    seams_->messages.clear();
    const QString lines = app_->file("lines.svo");
    // Here the container itself is sound; only lines of order.txt name a relative path and an
    // absolute one.
    WriteFile(lines, MakeContainer({{"0001.jpg", photo},
                                    {"order.txt", "../evil.jpg; 10x15; 1; ; \r\n"
                                                  "/etc/passwd; 10x15; 1; ; \r\n"
                                                  "0001.jpg; 10x15; 3; ; \r\n"}}));
    QVERIFY(w->OpenOrderFile(lines));
    QCOMPARE(seams_->messages.size(), 1);
    QVERIFY(seams_->messages[0].text.contains("../evil.jpg"));
    QVERIFY(seams_->messages[0].text.contains("/etc/passwd"));
    QCOMPARE(w->table()->LineCount(), 1);
    QCOMPARE(w->table()->Line(1).path, temp() + "0001.jpg");
    QCOMPARE(w->table()->Line(1).copies, QStringLiteral("3"));
    // Only the container's own entries are extracted.
    QCOMPARE(AllFiles(temp()), QStringList({"0001.jpg", "order.txt"}));
    QVERIFY(!QFile::exists(outside));
}

// Four ways an open fails, each with its own message: a container one byte short, an entry
// climbing out of the folder, and a disk that fills while a photo or the order text is extracted.
void TstSelvanOrders::failedOpenRecordsNoOrder_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("wrong format") << "wrong format" << QString::fromUtf8("Napačen format datoteke.");
    QTest::newRow("entry climbing out") << "climbing entry" << "Error 52: Bad file name or number";
    QTest::newRow("full disk in a photo") << "full photo" << "Error 61: Disk full";
    QTest::newRow("full disk in the order text") << "full text" << "Error 61: Disk full";
}

void TstSelvanOrders::failedOpenRecordsNoOrder()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    auto w = openWindow();
    QVERIFY(w);
    makeOrder(*w);
    const QString kept = app_->file("A.svo");
    QVERIFY(w->SaveOrderAs(kept));
    const QByteArray earlier = ReadFileBytes(kept);

    const QByteArray photo = ReadFileBytes(photos() + "a.jpg");
    const QByteArray lines = "0001.jpg; 10x15; 1; ; \r\n0002.jpg; 10x15; 1; ; \r\n";
    constexpr qint64 Room = 10000; // what a file may grow to on the full disk
    QByteArray bytes;
    // chopped(1) drops the last byte, so the data no longer reaches the size that the header and
    // directory state.
    if (kind == "wrong format")
        bytes = MakeContainer({{"0001.jpg", photo}, {"order.txt", lines}}).chopped(1);
    else if (kind == "climbing entry")
        bytes = MakeContainer({{"0001.jpg", photo}, {"../evil.jpg", "x"}, {"order.txt", lines}});
    else if (kind == "full photo") // a photo with trailing bytes still reads, but is longer than the room
        bytes = MakeContainer({{"0001.jpg", photo}, {"0002.jpg", photo + QByteArray(2 * Room, '\0')}, {"order.txt", lines}});
    else // blank lines make the order text the one that does not fit
        bytes = MakeContainer({{"0001.jpg", photo}, {"0002.jpg", photo}, {"order.txt", lines + QByteArray(2 * Room, '\r')}});
    // The first photo must fit in the room, so that the failure comes from the padded entry the
    // row chose.
    QVERIFY(photo.size() < Room);
    const QString file = app_->file("B.svo");
    WriteFile(file, bytes);
    seams_->messages.clear();

    bool opened = true;
    {
        // Only the full-disk rows limit file sizes, and only for the open itself.
        std::optional<FileSizeLimit> full;
        if (kind.startsWith("full"))
            full.emplace(Room);
        opened = w->OpenOrderFile(file);
    }
    QVERIFY(!opened);
    QCOMPARE(seams_->messages.size(), 1);
    QCOMPARE(seams_->messages[0].text, message);
    // Nothing cut or half restored is left, and nothing shows an order that is not there.
    QVERIFY(AllFiles(temp()).isEmpty());
    QVERIFY(w->photoTileIndexes().isEmpty());
    QCOMPARE(w->table()->LineCount(), 0);
    QVERIFY(w->OrderFile().isEmpty());
    // Both labels are reset: no file name and zero totals.
    QCOMPARE(w->findChild<QLabel*>("lblNarocilo")->text(), ResText(1053) + " ");
    QCOMPARE(w->findChild<QLabel*>("lblZnesek")->text(), TotalCaption(0, 0));
    QVERIFY(!w->table()->OrderChanged());

    // Save asks where to write; the earlier order file stays as it was.
    seams_->saveAnswers << app_->file("C.svo");
    // With no file recorded, Save asks. The empty order goes to C.svo, and A.svo, saved earlier,
    // is not written over.
    QVERIFY(w->SaveOrderCommand());
    QVERIFY(seams_->saveAnswers.isEmpty());
    QCOMPARE(ReadFileBytes(kept), earlier);

    // With room again the same file opens whole.
    if (kind.startsWith("full")) {
        // The same file opens in full once the limit is gone: two lines, and the file recorded.
        QVERIFY(w->OpenOrderFile(file));
        QCOMPARE(w->table()->LineCount(), 2);
        QCOMPARE(w->OrderFile(), file);
    }
}

void TstSelvanOrders::openTellsWhatWasLeftOut_data()
{
    QTest::addColumn<int>("unreadable"); // photos that are no pictures, each with a line
    QTest::newRow("one photo") << 1;
    QTest::newRow("many photos") << 60;
}

// Entries that are not pictures and lines with an unknown format are left out, with one warning
// naming them. The order, now different from its file, is not saved over that file without asking.
void TstSelvanOrders::openTellsWhatWasLeftOut()
{
    QFETCH(int, unreadable);
    auto w = openWindow();
    QVERIFY(w);
    QList<QPair<QByteArray, QByteArray>> files{{"0001.jpg", ReadFileBytes(photos() + "a.jpg")}};
    QByteArray lines = "0001.jpg; 10x15; 2; ; \r\n0001.jpg; 50x70; 1; ; \r\n";
    for (int i = 0; i < unreadable; ++i) {
        // Names run from 0002.jpg upward, four digits with leading zeros; with 60 rows the last is
        // 0061.jpg.
        const QByteArray name = QByteArray::number(i + 2).rightJustified(4, '0') + ".jpg";
        files.append({name, "not a photo"});
        lines += name + "; 13x18; 1; ; \r\n";
    }
    files.append({"order.txt", lines});
    const QString file = app_->file("lost.svo");
    WriteFile(file, MakeContainer(files));
    const QByteArray stored = ReadFileBytes(file);

    QVERIFY(w->OpenOrderFile(file));
    // One message names what was left out.
    QCOMPARE(seams_->messages.size(), 1);
    const QString text = seams_->messages[0].text;
    QVERIFY2(text.contains("50x70") && text.contains("0002.jpg"), qPrintable(text));
    // With 60 left-out photos the message names at most 30 .jpg files, so the list is cut short.
    QVERIFY(text.count(".jpg") <= 30);
    QCOMPARE(seams_->messages[0].icon, MsgIcon::Warning);
    // Only the first line survives: the 50x70 line has an unknown format, and each 13x18 line
    // names an unreadable photo.
    QCOMPARE(w->table()->LineCount(), 1);
    QCOMPARE(w->OrderFile(), file);
    QCOMPARE(w->findChild<QLabel*>("lblNarocilo")->text(), ResText(1053) + " lost.svo");

    // Save does not write over the file unasked: a cancelled dialog leaves it.
    QVERIFY(!w->SaveOrderCommand());
    QCOMPARE(ReadFileBytes(file), stored);
    // Leaving the order asks to save it.
    seams_->messages.clear();
    seams_->answers << MsgResult::Cancel;
    // The order counts as changed after such an open, so New asks, and Cancel stops it.
    QVERIFY(!w->NewOrder());
    QCOMPARE(seams_->messages.size(), 1);
    QCOMPARE(seams_->messages[0].text, ReplaceNl(ResText(1058), NlMode::AnyCase));

    // Once the customer chose where, later Saves go there without asking.
    seams_->saveAnswers << file;
    QVERIFY(w->SaveOrderCommand());
    QVERIFY(!w->table()->OrderChanged());
    // The rewritten container holds only the readable photo and the order text.
    QCOMPARE(EntryNames(file), QStringList({"0001.jpg", "order.txt"}));
    w->table()->Naroci(temp() + "0001.jpg", 2, 1);
    QVERIFY(w->SaveOrderCommand());
    QVERIFY(seams_->saveAnswers.isEmpty());
}

void TstSelvanOrders::openStopsAtBadCopies()
{
    auto w = openWindow();
    QVERIFY(w);
    const QByteArray photo = ReadFileBytes(photos() + "a.jpg");
    const QString file = app_->file("copies.svo");
    // Lines end at CR or CR LF; blank and unknown-format lines are skipped.
    WriteFile(file, MakeContainer({{"0001.jpg", photo},
                                   {"0002.jpg", photo},
                                   {"order.txt", "0001.jpg; 10x15; 2; ; \r"
                                                 "\r\n"
                                                 "0002.jpg; 50x70; 1; ; \r\n"
                                                 "0002.jpg ;13x18 ;1 ;1,2,3,4 ;\r\n"
                                                 "0001.jpg; 13x18; many; ; \r\n"
                                                 "0002.jpg; 9x13; 1; ; \r\n"}}));
    // The copies field "many" stops the open. It returns false without a message, and the 9x13
    // line after it is never read.
    QVERIFY(!w->OpenOrderFile(file));
    QVERIFY(seams_->messages.isEmpty());
    // What came before the bad line stays; the opening stopped there.
    QCOMPARE(w->table()->LineCount(), 2);
    QCOMPARE(w->table()->Line(1).copies, QStringLiteral("2"));
    // The second kept line is the one with spaces before its semicolons, so fields are trimmed
    // when read.
    QCOMPARE(w->table()->Line(2).format, QStringLiteral("13x18"));
    QCOMPARE(w->table()->Line(2).crop, QStringLiteral("1,2,3,4"));
    QCOMPARE(w->photoTileIndexes().size(), 2);
    // An open that stops records no file.
    QVERIFY(w->OrderFile().isEmpty());
}

void TstSelvanOrders::commandsIgnoredWhileOpening()
{
    auto w = openWindow();
    QVERIFY(w);
    makeOrder(*w);
    const QString file = app_->file("busy.svo");
    QVERIFY(w->SaveOrderAs(file));

    // Commands that arrive while the order opens are ignored.
    bool busySeen = false;
    int commandsRun = 0;
    // A zero-delay timer fires only when events are processed, which the open does while it runs.
    // busySeen proves the lambda ran inside the open, and each command returns false, so the sum
    // stays 0.
    QTimer::singleShot(0, w.get(), [&] {
        busySeen = w->OrderBusy();
        commandsRun += w->NewOrder() + w->SaveOrderCommand() + w->OpenOrderFile(file) + w->SaveOrderAs(file);
    });
    QVERIFY(w->OpenOrderFile(file));
    QVERIFY(busySeen);
    QCOMPARE(commandsRun, 0);
    // The busy flag is cleared once the open returns.
    QVERIFY(!w->OrderBusy());
    QCOMPARE(w->table()->LineCount(), 3);
}

void TstSelvanOrders::clicksIgnoredWhileSaving()
{
    auto w = openWindow();
    QVERIFY(w);
    makeOrder(*w);
    Tilette* tile = w->thumbnail(w->photoTileIndexes().first());
    QWidget* box = tile->chkBox();
    // Posts a press and a release at the centre of the tile's check box, delivered whenever events
    // are next processed.
    auto postClick = [box] {
        const QPointF at = QRectF(box->rect()).center();
        const QPointF global = box->mapToGlobal(at);
        QCoreApplication::postEvent(box, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                         Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(box, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                         Qt::NoButton, Qt::NoModifier));
    };

    // The save lets pending events run; the customer's untick is not one of them.
    postClick();
    // The posted click is delivered during the save and dropped there, so the processEvents call
    // after it finds nothing left to untick.
    QVERIFY(w->SaveOrder(app_->file("s.svo")));
    QCoreApplication::processEvents();
    QCOMPARE(tile->ChkValue(), 1);
    QCOMPARE(w->table()->LineCount(), 3);

    // Outside a save the same click unticks the photo.
    postClick();
    QCoreApplication::processEvents();
    QCOMPARE(tile->ChkValue(), 0);
    // Unticking a.jpg removes both of its lines, leaving b's one line: 3 - 2 = 1.
    QCOMPARE(w->table()->LineCount(), 1);
}

// Worker counts for decoding thumbnails; zero workers is the baseline that the threaded runs must
// match.
void TstSelvanOrders::openDecodesAheadSameTiles_data()
{
    QTest::addColumn<int>("workers");
    QTest::newRow("each in turn") << 0;
    QTest::newRow("one worker") << 1;
    QTest::newRow("three workers") << 3;
}

// Thumbnails decoded ahead give the tiles, pictures, ticks and lines that
// decoding each photo in turn gives.
void TstSelvanOrders::openDecodesAheadSameTiles()
{
    QFETCH(int, workers);
    auto w = openWindow();
    QVERIFY(w);
    QStringList paths;
    // Eleven photos, p00 to p10, each a different hue, so their thumbnails differ.
    for (int i = 0; i < 11; ++i) {
        paths << photos() + QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
        WritePhoto(paths.last(), QColor::fromHsv(i * 31, 220, 200));
    }
    // Lines in an order other than the names', one photo twice.
    for (int i = 10; i >= 0; --i)
        w->table()->Naroci(paths[i], i % 3, 1);
    // p04 gets a second line, 13x18 with 3 copies, as the last line.
    w->table()->Naroci(paths[4], 2, 3);
    const QString file = app_->file("many.svo");
    QVERIFY(w->SaveOrder(file));

    auto v = openWindow();
    QVERIFY(v);
    // Set before the open, so the open uses this many decoders.
    v->setThumbnailWorkers(workers);
    QVERIFY(v->OpenOrderFile(file));
    QVERIFY(v->grid()->updatesEnabled()); // held back only while the lines were read
    const QList<int> tiles = v->photoTileIndexes();
    QCOMPARE(tiles.size(), 11);
    for (int i = 0; i < tiles.size(); ++i) {
        // Numbers follow first appearance in the lines. p10 came first, so it is 0001.jpg; p04
        // came seventh (counting 10 down to 4), so it is 0007.jpg.
        const QString stored = temp() + QStringLiteral("%1.jpg").arg(i + 1, 4, 10, QLatin1Char('0'));
        QCOMPARE(v->ThumbTag(tiles[i]), stored + "|0|");
        // Each tile's picture must equal a direct LoadThumbnail of the same copy at the window's
        // thumbnail box size.
        QCOMPARE(v->thumbnail(tiles[i])->Picture(), LoadThumbnail(stored, v->ThumbBox()));
        QCOMPARE(v->thumbnail(tiles[i])->ChkValue(), 1);
        QVERIFY(!v->thumbnail(tiles[i])->Selected());
    }
    QCOMPARE(v->table()->LineCount(), 12);
    QCOMPARE(v->table()->Line(1).path, temp() + "0001.jpg");
    // The last line is p04's second one, stored as 0007.jpg with 3 copies.
    QCOMPARE(v->table()->Line(12).path, temp() + "0007.jpg");
    QCOMPARE(v->table()->Line(12).copies, QStringLiteral("3"));
    // No photo adding is still running once the open returns.
    QVERIFY(!v->AddingPhotos());
}

// Each kind of work runs once with a zero delay, so the bar must show, and once with a delay far
// longer than the work, so it must not.
void TstSelvanOrders::progressBarOnLongWork_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<int>("delay");
    QTest::addColumn<bool>("shown");
    QTest::newRow("save past the delay") << false << 0 << true;
    QTest::newRow("save within the delay") << false << 600000 << false;
    QTest::newRow("open past the delay") << true << 0 << true;
    QTest::newRow("open within the delay") << true << 600000 << false;
}

// A save or an open that runs longer than the delay shows a progress bar in
// the window, with the wait pointer on, and hides it when done.
void TstSelvanOrders::progressBarOnLongWork()
{
    QFETCH(bool, open);
    QFETCH(int, delay);
    QFETCH(bool, shown);
    auto w = openWindow();
    QVERIFY(w);
    makeOrder(*w);
    const QString file = app_->file("long.svo");
    if (open)
        QVERIFY(w->SaveOrder(file));
    w->setOrderProgressDelay(delay);
    QProgressBar* bar = w->findChild<QProgressBar*>("prgOrder");
    QVERIFY(bar);
    QVERIFY(!bar->isVisible());
    QList<int> seen;
    bool waitPointer = true;
    // Records bar values only while the bar is visible, and clears waitPointer if any change
    // happens without the wait cursor set.
    connect(bar, &QProgressBar::valueChanged, this, [&](int value) {
        if (bar->isVisible())
            seen << value;
        waitPointer = waitPointer && QApplication::overrideCursor()
            && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    });

    QVERIFY(open ? w->OpenOrderFile(file) : w->SaveOrder(file));
    QCOMPARE(!seen.isEmpty(), shown);
    if (shown) {
        QVERIFY(waitPointer);
        // Values must never go down, and they must end at the bar's maximum.
        QVERIFY(std::is_sorted(seen.cbegin(), seen.cend()));
        QCOMPARE(seen.last(), bar->maximum());
    }
    QVERIFY(!bar->isVisible());
    // Hiding the bar also removes the override cursor.
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(w->table()->LineCount(), 3);
}

// Generates main, which creates the application and runs every private slot of TstSelvanOrders as
// a test.
QTEST_MAIN(TstSelvanOrders)
// A line being added keeps the tiles from taking clicks, as an open adds one
// per photo: without repainting every tile in view or moving the focus.
void TstSelvanOrders::addingLinesLeavesTheTilesAlone()
{
    auto w = openWindow();
    QVERIFY(w);
    QStringList paths;
    for (int i = 0; i < 6; ++i) {
        paths << photos() + QStringLiteral("t%1.jpg").arg(i);
        WritePhoto(paths.last(), QColor::fromHsv(i * 50, 200, 200));
    }
    // AddPictures takes paths joined by semicolons, here with a trailing one.
    w->AddPictures(paths.join(";") + ";");
    QCOMPARE(w->photoTileIndexes().size(), 6);
    Tilette* focused = w->thumbnail(3);
    focused->setFocus();
    // A direct click on tile 2's picture makes it current. Focus is then moved back to tile 3, and
    // the test later checks that it is kept there.
    QTest::mouseClick(w->thumbnail(2)->image1(), Qt::LeftButton);
    QCOMPARE(w->CurrentThumb(), 2);
    focused->setFocus();
    QCoreApplication::processEvents();
    QVERIFY(focused->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == focused);

    // Counts paint events on each widget it filters and lets every event through.
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            paints += e->type() == QEvent::Paint;
            return false;
        }
    } counter;
    for (int index : w->photoTileIndexes()) {
        w->thumbnail(index)->installEventFilter(&counter);
        for (QWidget* child : w->thumbnail(index)->findChildren<QWidget*>())
            child->installEventFilter(&counter);
    }
    // A click that reaches the window at the line's event point.
    QWidget* target = w->thumbnail(5)->image1();
    const QPointF at(5, 5);
    QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonPress, at, target->mapToGlobal(at),
                                                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonRelease, at, target->mapToGlobal(at),
                                                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    // The posted click is delivered while these lines are added and must be dropped, as the
    // unchanged current tile (2) shows after processEvents.
    for (int i = 0; i < 4; ++i)
        QVERIFY(w->table()->Naroci(paths[i], 0, 1));
    QCoreApplication::processEvents();
    QCOMPARE(w->table()->LineCount(), 4);
    QCOMPARE(w->CurrentThumb(), 2);
    // No tile or tile child was repainted while the lines were added.
    QCOMPARE(counter.paints, 0);
    QVERIFY(focused->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == focused);
    // The tiles take clicks again afterwards.
    QTest::mouseClick(w->thumbnail(5)->image1(), Qt::LeftButton);
    QCOMPARE(w->CurrentThumb(), 5);
}

#include "tst_selvanorders.moc"

/*
 * Exercises PeResources on fixture DLLs from PeFixture, in PE32+ (x64) and PE32 (x86) form. The
 * tests cover string-table lookups, named and numeric resource types, bitmaps turned into BMP
 * files or pictures, icon and cursor groups, and the statuses returned for missing resources. A
 * fixture copy is then damaged in chosen ways, each with the status expected from loading, from
 * string 1 and from an RcData resource. Finally the copy is truncated and flipped byte by byte to
 * check that every lookup still returns. Each result carries a status, an error text and a value,
 * and ok() decides whether the value may be used.
 */
#include "peresources.h"
#include "pefixture.h"

#include <QFile>
#include <QLoggingCategory>
#include <QTest>
#include <QtEndian>
#include <functional>


class TstPeResources : public QObject {
    Q_OBJECT
private slots:
    void strings_data();
    void strings();
    void namedTypesIgnoreCase();
    void bitmapOffsets_data();
    void bitmapOffsets();
    void bitmaps_data();
    void bitmaps();
    void iconTakesLargestImage();
    void cursor();
    void missing_data();
    void missing();
    void damaged_data();
    void damaged();
    void truncatedAndFlipped_data();
    void truncatedAndFlipped();
};

void TstPeResources::strings_data()
{
    QTest::addColumn<QString>("arch");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    for (const QString& arch : {QStringLiteral("x64"), QStringLiteral("x86")}) {
        // Each row name is prefixed with the architecture, so the same expectations run on both
        // fixtures.
        const auto row = [&](const char* name, int id, PeStatus st, const QString& text) {
            QTest::addRow("%s %s", qPrintable(arch), name) << arch << id << int(st) << text;
        };
        row("first", 1, PeStatus::Ok, QStringLiteral("one"));
        // Id 0 has a slot but no text, which is still Ok, with an empty string.
        row("slot 0 empty", 0, PeStatus::Ok, QString());
        row("last slot", 15, PeStatus::Ok, QStringLiteral("fifteen"));
        // Ids fall into blocks of sixteen: 15 is the last slot of the first block, and 16 is the
        // first slot of the next.
        row("next block", 16, PeStatus::Ok, QStringLiteral("sixteen"));
        row("empty in block", 17, PeStatus::Ok, QString());
        row("31", 31, PeStatus::Ok, QStringLiteral("thirty-one"));
        row("32", 32, PeStatus::Ok, QStringLiteral("thirty-two"));
        row("1000", 1000, PeStatus::Ok, QStringLiteral("sl"));
        row("non-ascii", 1001, PeStatus::Ok, QStringLiteral("Naročilo čšž €"));
        row("blanks kept", 1002, PeStatus::Ok, QStringLiteral("   spaced out   "));
        row("quotes", 1004, PeStatus::Ok, QStringLiteral("say \"hi\" \\ bye"));
        // 48 would lie in a block the fixture lacks, and 0x10000 does not fit a 16-bit resource
        // id; both give NotFound.
        row("no block", 48, PeStatus::NotFound, QString());
        row("beyond 16 bits", 0x10000, PeStatus::NotFound, QString());
    }
}

void TstPeResources::strings()
{
    QFETCH(QString, arch);
    QFETCH(int, id);
    QFETCH(int, status);
    QFETCH(QString, text);
    const auto res = PeResources::fromBytes(PeFixture(arch));
    QVERIFY2(res.ok(), qPrintable(res.error));
    // PE32+ is expected for the x64 fixture and only for it.
    QCOMPARE(res.value.isPe32Plus(), arch == QLatin1String("x64"));
    const PeResult<QString> s = res.value.string(uint32_t(id));
    QCOMPARE(int(s.status), status);
    QCOMPARE(s.value, text);
}

void TstPeResources::namedTypesIgnoreCase()
{
    // Loads a DLL from the fixture directory rather than building a fixture in memory.
    const auto res = PeResources::fromFile(QStringLiteral(LUMORA_FIXTURE_DIR "/lang_x64.dll"));
    QVERIFY(res.ok());
    // parse turns "jpeg" into a type name and "#401" into the number 401. As the slot name states,
    // type names must match whatever their case.
    const auto jpeg = res.value.resource(PeResId::parse(QStringLiteral("jpeg")), PeResId::parse(QStringLiteral("#401")));
    QVERIFY2(jpeg.ok(), qPrintable(jpeg.error));
    const auto img = DecodePictureBytes(jpeg.value);
    QVERIFY(img.ok());
    // A size of 16x8 and, below, a red first pixel confirm that the bytes are the fixture's
    // pictures and not just any data.
    QCOMPARE(img.value.size(), QSize(16, 8));
    const auto gif = res.value.resource(PeResId::named(QStringLiteral("Gif")), PeResId::num(402));
    QVERIFY(gif.ok());
    QCOMPARE(DecodePictureBytes(gif.value).value.pixel(0, 0), qRgb(255, 0, 0));
    // "#10" and "10" both mean the numeric type.
    QVERIFY(res.value.resource(PeResId::parse(QStringLiteral("#10")), PeResId::num(602)).ok());
    QCOMPARE(res.value.resource(PeResId::parse(QStringLiteral("10")), PeResId::num(602)).value,
             QByteArray("<p>Pozdrav</p>"));
}

void TstPeResources::bitmapOffsets_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<uint>("offset");
    // Expected pixel offsets: a 14-byte file header and a 40-byte info header give 54. Three
    // 4-byte palette entries add 12, and so do the three 4-byte masks of the bitfields bitmap.
    QTest::newRow("24 bit") << 101 << 54u;
    QTest::newRow("8 bit, 3 colours") << 102 << uint(14 + 40 + 3 * 4);
    QTest::newRow("32 bit") << 103 << 54u;
    QTest::newRow("32 bit bitfields") << 104 << uint(14 + 40 + 12);
}

void TstPeResources::bitmapOffsets()
{
    QFETCH(int, id);
    QFETCH(uint, offset);
    const auto res = PeResources::fromBytes(PeFixture(QStringLiteral("x64")));
    const auto dib = res.value.resource(PeResId::num(PeType::Bitmap), PeResId::num(uint16_t(id)));
    QVERIFY(dib.ok());
    const auto file = BmpFileFromPackedDib(dib.value);
    QVERIFY(file.ok());
    QCOMPARE(file.value.left(2), QByteArray("BM"));
    // Bytes 2 and 10 of the BMP file header hold the total file size and the offset of the pixels.
    QCOMPARE(PeU32(file.value, 2), uint32_t(file.value.size()));
    QCOMPARE(PeU32(file.value, 10), offset);
}

void TstPeResources::bitmaps_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QRgb>("colour");
    // Checking opposite corners of a 5-pixel-wide 24-bit bitmap, whose rows carry padding, shows
    // that both the padding and the row order are handled.
    QTest::newRow("24 bit odd width, top left") << 101 << QSize(5, 3) << QPoint(0, 0) << qRgb(10, 20, 255);
    QTest::newRow("24 bit odd width, bottom right") << 101 << QSize(5, 3) << QPoint(4, 2) << qRgb(170, 200, 135);
    QTest::newRow("8 bit palette red") << 102 << QSize(4, 2) << QPoint(0, 0) << qRgb(255, 0, 0);
    QTest::newRow("8 bit palette blue") << 102 << QSize(4, 2) << QPoint(1, 1) << qRgb(0, 0, 255);
    QTest::newRow("8 bit palette green") << 102 << QSize(4, 2) << QPoint(3, 1) << qRgb(0, 255, 0);
    QTest::newRow("32 bit") << 103 << QSize(3, 2) << QPoint(2, 1) << qRgb(120, 150, 7);
    QTest::newRow("32 bit bitfields") << 104 << QSize(3, 2) << QPoint(1, 0) << qRgb(60, 100, 7);
}

void TstPeResources::bitmaps()
{
    QFETCH(int, id);
    QFETCH(QSize, size);
    QFETCH(QPoint, at);
    QFETCH(QRgb, colour);
    const auto res = PeResources::fromBytes(PeFixture(QStringLiteral("x86")));
    const auto dib = res.value.resource(PeResId::num(PeType::Bitmap), PeResId::num(uint16_t(id)));
    QVERIFY(dib.ok());
    const auto img = DecodePackedDib(dib.value);
    QVERIFY2(img.ok(), qPrintable(img.error));
    QCOMPARE(img.value.size(), size);
    // The alpha byte is forced to FF so that only the colour is compared.
    QCOMPARE(img.value.pixel(at) | 0xFF000000u, colour);
    QCOMPARE(img.value.format(), QImage::Format_RGB32);
}

void TstPeResources::iconTakesLargestImage()
{
    const auto res = PeResources::fromBytes(PeFixture(QStringLiteral("x64")));
    // Group 201 holds several images and the 32x32 one is decoded; its corner must be transparent
    // and (5,5) opaque.
    const auto img = DecodeIconGroup(res.value, 201, false);
    QVERIFY2(img.ok(), qPrintable(img.error));
    QCOMPARE(img.value.size(), QSize(32, 32));
    QCOMPARE(img.value.pixel(5, 5), qRgba(0, 128, 255, 255));
    QCOMPARE(qAlpha(img.value.pixel(0, 0)), 0);
}

void TstPeResources::cursor()
{
    const auto res = PeResources::fromBytes(PeFixture(QStringLiteral("x64")));
    // true reads group 301 as a cursor; a white, a black and a transparent pixel are each checked.
    const auto img = DecodeIconGroup(res.value, 301, true);
    QVERIFY2(img.ok(), qPrintable(img.error));
    QCOMPARE(img.value.size(), QSize(32, 32));
    QCOMPARE(img.value.pixel(2, 5), qRgba(255, 255, 255, 255));
    QCOMPARE(img.value.pixel(20, 5), qRgba(0, 0, 0, 255));
    QCOMPARE(qAlpha(img.value.pixel(2, 0)), 0);
}

void TstPeResources::missing_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("status");
    // Type "2" exists but has no id 999. "#2" has no 401 either, because 401 lives under a named
    // type. Id 601 under type 10 exists with no bytes, which gives EmptyData rather than NotFound.
    QTest::newRow("no such id") << "2" << 999 << int(PeStatus::NotFound);
    QTest::newRow("no such type") << "PNG" << 401 << int(PeStatus::NotFound);
    QTest::newRow("numeric vs named type") << "#2" << 401 << int(PeStatus::NotFound);
    QTest::newRow("empty resource") << "10" << 601 << int(PeStatus::EmptyData);
}

void TstPeResources::missing()
{
    QFETCH(QString, type);
    QFETCH(int, id);
    QFETCH(int, status);
    const auto res = PeResources::fromBytes(PeFixture(QStringLiteral("x64")));
    const auto r = res.value.resource(PeResId::parse(type), PeResId::num(uint16_t(id)));
    QCOMPARE(int(r.status), status);
    // Every failure must carry an error text and an empty value.
    QVERIFY(!r.error.isEmpty());
    QVERIFY(r.value.isEmpty());
    QVERIFY(!DecodeIconGroup(res.value, 999, false).ok());
    // Group 201 is an icon group, so asking for it as a cursor gives NotFound.
    QCOMPARE(int(DecodeIconGroup(res.value, 201, true).status), int(PeStatus::NotFound));
}

using Damage = std::function<void(QByteArray&)>;

void TstPeResources::damaged_data()
{
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<int>("loadStatus");
    QTest::addColumn<int>("stringStatus");
    QTest::addColumn<int>("markerStatus");
    // Each row gives the status of loading, then of string 1, then of RcData resource 603; the
    // last two are checked only when loading succeeds.
    const int ok = int(PeStatus::Ok), bad = int(PeStatus::BadImage), dir = int(PeStatus::BadDirectory);
    QTest::newRow("no MZ") << Damage([](QByteArray& b) { b[0] = 'X'; }) << bad << ok << ok;
    // Offset 0x3C holds the offset of the PE header, and pointing it far past the end must fail
    // the load.
    QTest::newRow("PE header past the end") << Damage([](QByteArray& b) { PeSetU32(b, 0x3C, 0x7FFFFFF0); }) << bad << ok << ok;
    QTest::newRow("no PE signature") << Damage([](QByteArray& b) { b[PeU32(b, 0x3C)] = 'Q'; }) << bad << ok << ok;
    // The section count, two bytes at offset 6 of the PE header, is set to 65535.
    QTest::newRow("65535 sections") << Damage([](QByteArray& b) { b[PeU32(b, 0x3C) + 6] = char(0xFF); b[PeU32(b, 0x3C) + 7] = char(0xFF); })
                                    << bad << ok << ok;
    QTest::newRow("cut in half") << Damage([](QByteArray& b) { b.truncate(b.size() / 2); }) << bad << ok << ok;
    // Offset 24 skips the signature and the file header, 112 reaches the data directories of a
    // PE32+ optional header, and 16 selects the resource entry. Zeroing its address leaves no
    // resource table, so lookups give NotFound while loading still succeeds.
    QTest::newRow("no resource table")
        << Damage([](QByteArray& b) { PeSetU32(b, PeU32(b, 0x3C) + 24 + 112 + 16, 0); }) << ok << int(PeStatus::NotFound)
        << int(PeStatus::NotFound);
    QTest::newRow("root points at itself") << Damage(PeLoopRoot) << ok << dir << int(PeStatus::NotFound);
    QTest::newRow("root entry count too large") << Damage([](QByteArray& b) {
        // Bytes 14 and 15 of the root directory hold its count of numbered entries, and 0xFFFF
        // claims far more entries than exist.
        b[PeRsrcStart(b) + 14] = char(0xFF);
        b[PeRsrcStart(b) + 15] = char(0xFF);
    }) << ok << dir << dir;
    QTest::newRow("data outside every section")
        << Damage([](QByteArray& b) { PeSetU32(b, PeMarkerEntry(b), 0x7FFF0000); }) << ok << ok << int(PeStatus::DataUnmapped);
    QTest::newRow("data runs past the file")
        << Damage([](QByteArray& b) { PeSetU32(b, PeMarkerEntry(b) + 4, 0x00FFFFFF); }) << ok << ok << int(PeStatus::DataOutOfFile);
}

void TstPeResources::damaged()
{
    QFETCH(Damage, damage);
    QFETCH(int, loadStatus);
    QFETCH(int, stringStatus);
    QFETCH(int, markerStatus);
    QByteArray dll = PeFixture(QStringLiteral("x64"));
    // Both helper offsets must be found in the undamaged copy, or the damage would be written in
    // the wrong place.
    QVERIFY(PeRsrcStart(dll) > 0 && PeMarkerEntry(dll) > 0);
    damage(dll);
    const auto res = PeResources::fromBytes(dll);
    QCOMPARE(int(res.status), loadStatus);
    if (!res.ok()) {
        QVERIFY(!res.error.isEmpty());
        return;
    }
    const auto s = res.value.string(1);
    QCOMPARE(int(s.status), stringStatus);
    const auto m = res.value.resource(PeResId::num(PeType::RcData), PeResId::num(603));
    QCOMPARE(int(m.status), markerStatus);
    if (m.ok())
        QCOMPARE(m.value, QByteArray(933, char(0xA5)));
    else
        QVERIFY(!m.error.isEmpty());
}

void TstPeResources::truncatedAndFlipped_data()
{
    QTest::addColumn<QString>("arch");
    QTest::newRow("PE32+") << "x64";
    QTest::newRow("PE32") << "x86";
}

// Every lookup on a damaged copy ends in a result, never a crash or a hang.
void TstPeResources::truncatedAndFlipped()
{
    QFETCH(QString, arch);
    // Damaged pictures make Qt's image plugins log warnings, and this rule silences them for the
    // test.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio*=false"));
    const QByteArray good = PeFixture(arch);
    // Returns false only when loading fails. Otherwise it runs every lookup and decoder that the
    // other tests use, ignores their results, and returns true.
    const auto exercise = [](const QByteArray& bytes) {
        const auto res = PeResources::fromBytes(bytes);
        if (!res.ok())
            return false;
        for (uint32_t id : {1u, 15u, 16u, 1001u, 1002u})
            (void)res.value.string(id);
        for (uint16_t id : {101, 102, 103, 104}) {
            const auto dib = res.value.resource(PeResId::num(PeType::Bitmap), PeResId::num(id));
            if (dib.ok())
                (void)DecodePackedDib(dib.value);
        }
        (void)DecodeIconGroup(res.value, 201, false);
        (void)DecodeIconGroup(res.value, 301, true);
        for (const char* type : {"JPEG", "GIF"})
            for (uint16_t id : {401, 402}) {
                const auto raw = res.value.resource(PeResId::named(QLatin1String(type)), PeResId::num(id));
                if (raw.ok())
                    (void)DecodePictureBytes(raw.value);
            }
        return true;
    };
    QVERIFY(exercise(good));
    // Every prefix, taken in steps of 7 bytes starting from empty, must be refused at load.
    for (qsizetype len = 0; len < good.size(); len += 7)
        QVERIFY2(!exercise(good.left(len)), qPrintable(QString::number(len))); // sections run past the end
    int loaded = 0;
    for (qsizetype at = 0; at < good.size(); at += 13) {
        QByteArray flipped = good;
        // Every 13th byte in turn is inverted, each in its own copy. Some copies must still load,
        // so that the lookups also run on damaged data.
        flipped[at] = char(flipped[at] ^ 0xFF);
        loaded += exercise(flipped);
    }
    QVERIFY(loaded > 0);
}

QTEST_MAIN(TstPeResources)
#include "tst_peresources.moc"

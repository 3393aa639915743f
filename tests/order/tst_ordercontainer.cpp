/*
 * Checks the order container: a little-endian file made of a 2-byte entry count, a 4-byte total
 * length, a 24-byte directory entry per file, and then the files' data. PackFiles writes a
 * container from parallel lists of folders and names, storing names as ContainerEntryName gives
 * them. ReadContainer restores the files into a folder, and UnpackFiles does the same and also
 * shows one message through seams_ when it fails. The tests build containers byte by byte with the
 * helpers below, compare written files with them, feed broken ones to the reader and cap file
 * growth to act as a full disk, checking each time that no partial output is left.
 */
#include "codepage1250.h"
#include "globals.h"
#include "loadres.h"
#include "ordercontainer.h"
#include "paths.h"
#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {
// Writes v as a little-endian int16_t, the width of the entry count.
QByteArray Int16(int v)
{
    QByteArray b(2, '\0');
    qToLittleEndian<int16_t>(int16_t(v), b.data());
    return b;
}

// Four little-endian bytes, the width of the total length and of each entry's size and position;
// negative values such as -5 keep their two's-complement form.
QByteArray Int32(qint64 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian<int32_t>(int32_t(v), b.data());
    return b;
}

// Names take exactly 16 bytes: longer ones are cut, shorter ones padded with spaces.
QByteArray Name16(const QByteArray& name) { return name.left(16).leftJustified(16, ' '); }

// One 24-byte directory entry: the size, the one-based position of the data, then the name.
QByteArray Entry(qint64 size, qint64 position, const QByteArray& name)
{
    return Int32(size) + Int32(position) + Name16(name);
}

// Bytes seed, seed + 7, seed + 14 and so on, wrapping within char, so files with different seeds
// differ.
QByteArray Pattern(int size, char seed)
{
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char(seed + i * 7);
    return b;
}

struct Stored {
    QByteArray name;
    QByteArray data;
};

// A container laid out as the writer lays it out.
QByteArray MakeContainer(const QList<Stored>& files)
{
    const int count = int(files.size());
    // The 6-byte header, 24 bytes per entry, and all the data.
    qint64 total = 6 + 24 * count;
    for (const Stored& f : files)
        total += f.data.size();
    QByteArray out = Int16(count) + Int32(total);
    // Positions count from 1: data begins after 6 + 24 * count bytes, so the first position is 24
    // * count + 7, which is 79 for three entries.
    qint64 position = 24 * count + 7;
    for (const Stored& f : files) {
        out += Entry(f.data.size(), position, f.name);
        // Each file's data follows the one before with no gap.
        position += f.data.size();
    }
    for (const Stored& f : files)
        out += f.data;
    return out;
}

// Every file below a folder, relative to it.
QStringList AllFiles(const QString& root)
{
    QStringList out;
    // Hidden and system files are listed too, so no leftover file escapes the checks.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(root).relativeFilePath(it.next());
    // Sorted so that comparisons do not depend on the order of iteration.
    out.sort();
    return out;
}
} // namespace

class TstOrderContainer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { LUMORA_REQUIRE_BUILT_APP(); }
    void init();
    void cleanup();

    void goldenLayout();
    void entryNames_data();
    void entryNames();
    void packedFileName();
    void emptyFilesAndSingleEntry();
    void readsHandMadeContainer();
    void hostileContainers_data();
    void hostileContainers();
    void readerMessages_data();
    void readerMessages();
    void failedPackKeepsEarlierFile_data();
    void failedPackKeepsEarlierFile();
    void fullDiskKeepsEarlierContainer_data();
    void fullDiskKeepsEarlierContainer();
    void unpackFailsWhole_data();
    void unpackFailsWhole();
    void unpacksLargeEntries();
    void entryLimit();
    void plainFileNames_data();
    void plainFileNames();

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<TestSeams> seams_;
    // Ends with a separator because the tests append names directly.
    QString root() const { return dir_->path() + QLatin1Char('/'); }
};

void TstOrderContainer::init()
{
    ResetGlobals();
    dir_ = std::make_unique<QTemporaryDir>();
    // A new TestSeams per test gives each test empty message and answer lists.
    seams_ = std::make_unique<TestSeams>();
}

void TstOrderContainer::cleanup()
{
    seams_.reset();
    dir_.reset();
}

void TstOrderContainer::goldenLayout()
{
    const QString src = root() + QStringLiteral("src/");
    QVERIFY(QDir().mkpath(src));
    const QByteArray a = Pattern(1000, 'a');
    const QByteArray b = Pattern(2000, 'b');
    const QByteArray order = Pattern(30, 'o');
    WriteFile(src + "a.jpg", a);
    WriteFile(src + "b.jpeg", b);
    WriteFile(src + "order.txt", order);

    const QString container = root() + QStringLiteral("order.svo");
    // One folder for each name, and the same folder may repeat; false keeps the sources.
    const PackResult packed = PackFiles({src, src, src}, {"a.jpg", "b.jpeg", "order.txt"}, container, false);
    QVERIFY2(packed.ok, qPrintable(packed.error));

    QByteArray expected;
    expected += QByteArray::fromHex("0300") + QByteArray::fromHex("240c0000"); // 3 entries, 3108 bytes
    // The photos are stored as 0001 and 0002 with their own extensions, while the last entry keeps
    // its name.
    expected += QByteArray::fromHex("e8030000") + QByteArray::fromHex("4f000000") + "0001.jpg        ";
    expected += QByteArray::fromHex("d0070000") + QByteArray::fromHex("37040000") + "0002.jpeg       ";
    expected += QByteArray::fromHex("1e000000") + QByteArray::fromHex("070c0000") + "order.txt       ";
    // 78 bytes of header and directory: 6 + 3 x 24.
    QCOMPARE(expected.size(), 78);
    expected += a + b + order;
    const QByteArray written = ReadFileBytes(container);
    QCOMPARE(written.size(), 3108);
    QCOMPARE(written, expected);
    QVERIFY(QFile::exists(src + "a.jpg")); // sources stay unless asked

    const QString out = root() + QStringLiteral("out");
    QVERIFY(QDir().mkpath(out));
    // The target here ends with a separator; readsHandMadeContainer covers the form without one.
    const UnpackResult r = ReadContainer(container, out + "/");
    QCOMPARE(r.status, UnpackResult::Ok);
    // written lists the names in directory order.
    QCOMPARE(r.written, QStringList({"0001.jpg", "0002.jpeg", "order.txt"}));
    QCOMPARE(ReadFileBytes(out + "/0001.jpg"), a);
    QCOMPARE(ReadFileBytes(out + "/0002.jpeg"), b);
    QCOMPARE(ReadFileBytes(out + "/order.txt"), order);
    QVERIFY(seams_->messages.isEmpty());

    // Packing the restored files again gives the same bytes.
    const QString again = root() + QStringLiteral("again.svo");
    QVERIFY(PackFiles({out + "/", out + "/", out + "/"}, {"0001.jpg", "0002.jpeg", "order.txt"}, again, false).ok);
    QCOMPARE(ReadFileBytes(again), expected);
}

void TstOrderContainer::entryNames_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("stored");

    // The stored name is index + 1 in four digits, followed by the original name from its first
    // dot on, padded to 16 bytes.
    QTest::newRow("third photo") << 2 << 5 << "IMG_0042.JPG" << QByteArray("0003.JPG        ");
    QTest::newRow("from the first dot") << 0 << 2 << "holiday.beach.jpg" << QByteArray("0001.beach.jpg  ");
    QTest::newRow("no dot") << 9 << 12 << "README" << QByteArray("0010README      ");
    // Index 2 of 3 is the last entry, which keeps its whole name.
    QTest::newRow("last keeps its name") << 2 << 3 << "order.txt" << QByteArray("order.txt       ");
    QTest::newRow("cut at 16") << 0 << 2 << "a.verylongextension" << QByteArray("0001.verylongext");
    // Names are stored in windows-1250, and characters it lacks become '?'.
    QTest::newRow("windows-1250") << 0 << 2 << QString::fromUtf8("žaba.čšž") << QByteArray("0001.\xe8\x9a\x9e        ");
    QTest::newRow("outside the code page") << 0 << 2 << QString::fromUtf8("x.日本") << QByteArray("0001.??         ");
    // Colons, semicolons and control characters become underscores.
    QTest::newRow("colon") << 0 << 2 << "shot.12:30.jpg" << QByteArray("0001.12_30.jpg  ");
    QTest::newRow("semicolon") << 0 << 2 << "x.a;b.jpg" << QByteArray("0001.a_b.jpg    ");
    QTest::newRow("control character") << 1 << 3 << "x.a\tb" << QByteArray("0002.a_b        ");
    // Index 1233 is stored as 1234.
    QTest::newRow("four digits") << 1233 << 1365 << "p.jpg" << QByteArray("1234.jpg        ");
}

void TstOrderContainer::entryNames()
{
    QFETCH(int, index);
    QFETCH(int, count);
    QFETCH(QString, name);
    QFETCH(QByteArray, stored);
    QCOMPARE(ContainerEntryName(index, count, name), stored);
}

void TstOrderContainer::packedFileName()
{
    const QStringList folders{"/p/", "/p/", "/q/", "/app/"};
    const QStringList names{"a.jpg", "b.jpeg", "c.verylongextension", "order.txt"};
    // The full path is matched against the folder and name pairs, and the result is the name that
    // pair's entry gets inside the container.
    QCOMPARE(PackedFileName("/p/a.jpg", names, folders), QStringLiteral("0001.jpg"));
    QCOMPARE(PackedFileName("/p/b.jpeg", names, folders), QStringLiteral("0002.jpeg"));
    // The name in order.txt must be the name the entry really gets.
    QCOMPARE(PackedFileName("/q/c.verylongextension", names, folders), QStringLiteral("0003.verylongext"));
    // A path that is not in the lists gives an empty string.
    QCOMPARE(PackedFileName("/p/missing.jpg", names, folders), QString());
    // Letter case only matters where PathCase() reports case-sensitive paths.
    QCOMPARE(PackedFileName("/P/A.JPG", names, folders),
             PathCase() == Qt::CaseInsensitive ? QStringLiteral("0001.jpg") : QString());
}

void TstOrderContainer::emptyFilesAndSingleEntry()
{
    WriteFile(root() + "empty.jpg", QByteArray());
    WriteFile(root() + "order.txt", QByteArray("x"));
    const QString container = root() + "c.svo";
    QVERIFY(PackFiles({root(), root()}, {"empty.jpg", "order.txt"}, container, false).ok);
    // An empty file still gets an entry, of size 0.
    QCOMPARE(ReadFileBytes(container), MakeContainer({{"0001.jpg", {}}, {"order.txt", "x"}}));

    const QString single = root() + "single.svo";
    QVERIFY(PackFiles({root()}, {"order.txt"}, single, false).ok);
    // With one entry, that entry is also the last, so it keeps its name.
    QCOMPARE(ReadFileBytes(single), MakeContainer({{"order.txt", "x"}}));

    QVERIFY(QDir().mkpath(root() + "out"));
    QCOMPARE(ReadContainer(container, root() + "out").status, UnpackResult::Ok);
    QVERIFY(QFile::exists(root() + "out/0001.jpg"));
    QCOMPARE(QFileInfo(root() + "out/0001.jpg").size(), 0);
    QCOMPARE(ReadFileBytes(root() + "out/order.txt"), QByteArray("x"));

    // Deleting the sources happens only after the container was written.
    QVERIFY(PackFiles({root(), root()}, {"empty.jpg", "order.txt"}, root() + "del.svo", true).ok);
    QVERIFY(!QFile::exists(root() + "empty.jpg"));
    QVERIFY(!QFile::exists(root() + "order.txt"));
    // del.svo equals the container packed without deleting, so deleting the sources does not
    // change what is written.
    QCOMPARE(ReadFileBytes(root() + "del.svo"), ReadFileBytes(container));
}

void TstOrderContainer::readsHandMadeContainer()
{
    // Data with a gap before and between the files: the reader follows the
    // positions.
    const QByteArray first = "first photo";
    const QByteArray second = "2nd";
    // 54 bytes of header and directory for two entries; positions are one-based, so +1, and +3
    // skips "GAP".
    const int dataStart = 6 + 2 * 24;
    // The total length is 0 for now and is patched once the size is known.
    QByteArray c = Int16(2) + Int32(0);
    c += Entry(first.size(), dataStart + 1 + 3, QByteArray("0001.jpg"));
    // The second file's data starts after the first file and the four bytes of "GAP!"; its name
    // begins with a byte outside ASCII.
    c += Entry(second.size(), dataStart + 1 + 3 + first.size() + 4, QByteArray::fromHex("e8") + "order.txt");
    c += "GAP" + first + "GAP!" + second;
    // Offset 2 holds the 4-byte total length.
    c.replace(2, 4, Int32(c.size()));
    WriteFile(root() + "hand.svo", c);

    QVERIFY(QDir().mkpath(root() + "target"));
    // No trailing separator: the files go into the folder, not beside it.
    const UnpackResult r = ReadContainer(root() + "hand.svo", root() + "target");
    QCOMPARE(r.status, UnpackResult::Ok);
    QCOMPARE(ReadFileBytes(root() + "target/0001.jpg"), first);
    // The name's first byte comes back as č, and the spaces padding the name to 16 bytes are not
    // part of the file name.
    QCOMPARE(ReadFileBytes(root() + "target/" + QString::fromUtf8("čorder.txt")), second);
    // Nothing besides the two files is written anywhere below root.
    QCOMPARE(AllFiles(root()), QStringList({"hand.svo", "target/0001.jpg", QString::fromUtf8("target/čorder.txt")}));
}

void TstOrderContainer::hostileContainers_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("number");

    // good has two entries, so its data starts at position 6 + 48 + 1 = 55, the position the
    // withEntry rows reuse.
    const QByteArray good = MakeContainer({{"0001.jpg", Pattern(100, 'p')}, {"order.txt", "0001.jpg; 10x15; 1; ; \r\n"}});
    // The rows expect either WrongFormat with error number 0 or Failed with an error number.
    const int wrong = UnpackResult::WrongFormat;
    const int failed = UnpackResult::Failed;
    // A container whose TotalLength is made to match its (bad) length.
    auto fixed = [](QByteArray b) {
        // Buffers shorter than the header are left as they are.
        if (b.size() >= 6)
            b.replace(2, 4, Int32(b.size()));
        return b;
    };
    // Replaces the first directory entry of good and keeps everything else.
    auto withEntry = [&](qint64 size, qint64 position, const QByteArray& name) {
        QByteArray b = good;
        b.replace(6, 24, Entry(size, position, name));
        return b;
    };

    // The rows up to "one byte longer" break the agreement between the header's total length and
    // the file's size.
    QTest::newRow("empty file") << QByteArray() << wrong << 0;
    QTest::newRow("truncated in the header") << good.left(4) << wrong << 0;
    QTest::newRow("truncated in the directory") << good.left(20) << wrong << 0;
    QTest::newRow("truncated in the data") << good.left(good.size() - 1) << wrong << 0;
    QTest::newRow("one byte longer") << good + "x" << wrong << 0;
    // With the total patched to match, the cut shows up in the directory or the data, and the
    // result is Failed.
    QTest::newRow("directory cut, length patched") << fixed(good.left(20)) << failed << 62;
    QTest::newRow("data cut, length patched") << fixed(good.left(good.size() - 10)) << failed << 62;
    QTest::newRow("entry size beyond the file") << withEntry(1000000, 55, "0001.jpg") << failed << 62;
    QTest::newRow("entry size near 2 GB") << withEntry(0x7fffffff, 55, "0001.jpg") << failed << 62;
    // One-based position good.size() is the last byte, so 10 bytes from it run past the end.
    QTest::newRow("position past the end") << withEntry(10, good.size(), "0001.jpg") << failed << 62;
    QTest::newRow("position 0") << withEntry(10, 0, "0001.jpg") << failed << 62;
    QTest::newRow("negative position") << withEntry(10, -5, "0001.jpg") << failed << 62;
    QTest::newRow("negative size") << withEntry(-1, 55, "0001.jpg") << failed << 9;
    // The count claims 32767 entries while only two follow.
    QTest::newRow("huge count") << fixed(Int16(32767) + Int32(0) + good.mid(6)) << failed << 62;
    QTest::newRow("negative count") << fixed(Int16(-1) + Int32(0) + good.mid(6)) << failed << 9;
    // These names point outside the target folder, are empty, or hold control characters or NUL.
    QTest::newRow("name ..") << withEntry(10, 55, "..") << failed << 52;
    QTest::newRow("name .") << withEntry(10, 55, ".") << failed << 52;
    QTest::newRow("name with ../") << withEntry(10, 55, "../evil.jpg") << failed << 52;
    QTest::newRow("name with ..\\") << withEntry(10, 55, "..\\evil.jpg") << failed << 52;
    QTest::newRow("absolute name") << withEntry(10, 55, "/tmp/evil.jpg") << failed << 52;
    QTest::newRow("drive letter") << withEntry(10, 55, "C:evil.jpg") << failed << 52;
    QTest::newRow("empty name") << withEntry(10, 55, "") << failed << 52;
    QTest::newRow("control character") << withEntry(10, 55, QByteArray("a\nb.jpg")) << failed << 52;
    QTest::newRow("NUL in the name") << withEntry(10, 55, QByteArray("a\0b.jpg", 7)) << failed << 52;
    // Renaming the first entry to order.txt clashes with the second entry.
    QTest::newRow("duplicate names") << withEntry(10, 55, "order.txt") << failed << 58;

    // Directories the writer never makes: data that overlaps, data in
    // another order than the entries, more entries than it writes.
    const QByteArray three = MakeContainer({{"0001.jpg", Pattern(100, 'a')}, {"0002.jpg", Pattern(50, 'b')},
                                            {"order.txt", "0001.jpg; 10x15; 1; ; \r\n"}});
    auto entryOf = [](QByteArray b, int index, qint64 size, qint64 position, const QByteArray& name) {
        b.replace(6 + 24 * index, 24, Entry(size, position, name));
        return b;
    };
    // One-based position of the first data byte of three: 6 + 72 + 1 = 79.
    const int data3 = 6 + 3 * 24 + 1;
    QTest::newRow("same data twice") << entryOf(three, 1, 100, data3, "0002.jpg") << wrong << 0;
    // Starts at the last byte of the first entry's data.
    QTest::newRow("overlapping data") << entryOf(three, 1, 50, data3 + 99, "0002.jpg") << wrong << 0;
    // 24 bytes before the data lies inside the last directory entry.
    QTest::newRow("data reaching into the directory")
        << entryOf(three, 0, 100, data3 - 24, "0001.jpg") << wrong << 0;
    QTest::newRow("data in another order")
        << entryOf(entryOf(three, 0, 100, data3 + 50, "0001.jpg"), 1, 50, data3, "0002.jpg") << wrong << 0;
    // 200 entries all pointing at the same bytes.
    QByteArray shared = Int16(200) + Int32(0);
    // Every entry claims the same 1000 bytes that follow the 200-entry directory.
    for (int i = 0; i < 200; ++i)
        shared += Entry(1000, 6 + 200 * 24 + 1, QStringLiteral("%1.jpg").arg(i, 4, 10, QLatin1Char('0')).toLatin1());
    shared += Pattern(1000, 's');
    QTest::newRow("entries sharing their data") << fixed(shared) << wrong << 0;
    // Empty entries, more than the writer ever writes.
    QByteArray many = Int16(MaxContainerEntries + 1) + Int32(0);
    for (int i = 0; i <= MaxContainerEntries; ++i)
        many += Entry(0, 1, QStringLiteral("%1.jpg").arg(i, 5, 10, QLatin1Char('0')).toLatin1());
    QTest::newRow("more entries than written") << fixed(many) << wrong << 0;
    // A directory of 32767 all-zero entries and no data.
    QByteArray most = Int16(32767) + Int32(0) + QByteArray(24 * 32767, '\0');
    QTest::newRow("32767 entries") << fixed(most) << wrong << 0;
}

void TstOrderContainer::hostileContainers()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, status);
    QFETCH(int, number);

    WriteFile(root() + "hostile.svo", bytes);
    QVERIFY(QDir().mkpath(root() + "temp"));
    const UnpackResult r = ReadContainer(root() + "hostile.svo", root() + "temp/");
    QCOMPARE(int(r.status), status);
    QCOMPARE(r.errorNumber, number);
    // written stays empty, so no partial list of files is reported.
    QVERIFY(r.written.isEmpty());
    // Nothing was written, neither inside the target nor beside it.
    QCOMPARE(AllFiles(root()), QStringList({"hostile.svo"}));
    // A name leading out of the target must not have reached the system temporary folder either.
    QVERIFY(!QFile::exists(QDir::tempPath() + "/evil.jpg"));
}

void TstOrderContainer::readerMessages_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("targetExists");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("programTitle");
    QTest::addColumn<int>("icon");

    // One entry, so its data starts at position 6 + 24 + 1 = 31, the position used in the bad-name
    // row.
    const QByteArray good = MakeContainer({{"order.txt", "abc"}});
    // A format error shows the resource title and no icon; the other rows expect an error text
    // under the title "Warning" with a critical icon.
    QTest::newRow("wrong length") << good.left(good.size() - 1) << true
                                  << QString::fromUtf8("Napačen format datoteke.") << true << int(MsgIcon::None);
    QByteArray bad = good;
    bad.replace(6, 24, Entry(3, 31, "../x"));
    QTest::newRow("bad name") << bad << true << "Error 52: Bad file name or number" << false
                              << int(MsgIcon::Critical);
    QTest::newRow("no target folder") << good << false << "Error 76: Path not found" << false
                                      << int(MsgIcon::Critical);
}

void TstOrderContainer::readerMessages()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, targetExists);
    QFETCH(QString, text);
    QFETCH(bool, programTitle);
    QFETCH(int, icon);

    // Points Res at Language.dll in a temporary app folder, the source ResText(1001) reads from.
    TempAppDir app(true);
    Res.setDllName(app.file("Language.dll"));
    WriteFile(root() + "c.svo", bytes);
    if (targetExists)
        QVERIFY(QDir().mkpath(root() + "temp"));
    // UnpackFiles returns false and shows exactly one message.
    QVERIFY(!UnpackFiles(root() + "c.svo", root() + "temp"));
    QCOMPARE(seams_->messages.size(), 1);
    const RecordedMessage& m = seams_->messages.first();
    QCOMPARE(m.text, text);
    QCOMPARE(m.title, programTitle ? ResText(1001) : QStringLiteral("Warning"));
    QVERIFY(!m.title.isEmpty());
    QCOMPARE(int(m.icon), icon);
    QCOMPARE(m.buttons, MsgButtons::Ok);

    // A missing container is a failure of its own.
    seams_->messages.clear();
    QVERIFY(!UnpackFiles(root() + "none.svo", root() + "temp"));
    QCOMPARE(seams_->messages.value(0).text, QStringLiteral("Error 53: File not found"));
}

void TstOrderContainer::failedPackKeepsEarlierFile_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("missingSource");

    // Each row makes PackFiles fail: no target folder, a read-only target, a missing source, or a
    // target that is itself one of the sources.
    QTest::newRow("folder missing") << "missing/order.svo" << false << false;
    QTest::newRow("read-only file") << "earlier.svo" << true << false;
    QTest::newRow("source unreadable") << "earlier.svo" << false << true;
    QTest::newRow("container is a source") << "a.jpg" << false << false;
    QTest::newRow("container is the last source") << "order.txt" << false << false;
}

void TstOrderContainer::failedPackKeepsEarlierFile()
{
    QFETCH(QString, target);
    QFETCH(bool, readOnly);
    QFETCH(bool, missingSource);

    const QByteArray earlier = "the earlier container";
    WriteFile(root() + "earlier.svo", earlier);
    WriteFile(root() + "a.jpg", Pattern(500, 'a'));
    WriteFile(root() + "order.txt", "lines");
    const QString path = root() + target;
    if (readOnly)
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
    const QString photo = missingSource ? QStringLiteral("gone.jpg") : QStringLiteral("a.jpg");

    const PackResult r = PackFiles({root(), root()}, {photo, "order.txt"}, path, false);
    QVERIFY(!r.ok);
    QVERIFY(!r.error.isEmpty());
    // The earlier container and the sources must be untouched, whatever failed.
    QCOMPARE(ReadFileBytes(root() + "earlier.svo"), earlier);
    QCOMPARE(ReadFileBytes(root() + "a.jpg"), Pattern(500, 'a'));
    QCOMPARE(ReadFileBytes(root() + "order.txt"), QByteArray("lines"));
    // The missing folder is not created.
    QVERIFY(!QFile::exists(root() + "missing"));
    // Gives back the write permission that the read-only row took away.
    QFile::setPermissions(root() + "earlier.svo", QFile::ReadOwner | QFile::WriteOwner);
    // No temporary file is left behind either.
    QCOMPARE(AllFiles(root()), QStringList({"a.jpg", "earlier.svo", "order.txt"}));
}

void TstOrderContainer::fullDiskKeepsEarlierContainer_data()
{
    QTest::addColumn<int>("photoSize");
    QTest::addColumn<qint64>("room"); // bytes a file may grow to
    QTest::newRow("small, nothing") << 900 << qint64(0);
    QTest::newRow("small, in the directory") << 900 << qint64(40);
    // 6 + 2 * 24 + 900 + 4 is the header, two entries, the photo and four more bytes.
    QTest::newRow("small, short by a byte") << 900 << qint64(6 + 2 * 24 + 900 + 4);
    QTest::newRow("large, in the data") << 200000 << qint64(150000);
    QTest::newRow("large, short by a byte") << 200000 << qint64(6 + 2 * 24 + 200000 + 4);
}

void TstOrderContainer::fullDiskKeepsEarlierContainer()
{
    QFETCH(int, photoSize);
    QFETCH(qint64, room);
    WriteFile(root() + "a.jpg", Pattern(photoSize, 'a'));
    WriteFile(root() + "order.txt", "lines");
    const QString path = root() + "order.svo";
    // The first pack runs without a limit and gives the earlier container.
    QVERIFY(PackFiles({root(), root()}, {"a.jpg", "order.txt"}, path, false).ok);
    const QByteArray earlier = ReadFileBytes(path);
    // order.txt changes, so the new container would differ from the earlier one.
    WriteFile(root() + "order.txt", "other lines");

    PackResult r;
    {
        // Packing runs inside the block where the FileSizeLimit object lives; the reads after the
        // block run outside it.
        FileSizeLimit full(room);
        // Deleting the sources is asked for here, yet they must stay because the write failed.
        r = PackFiles({root(), root()}, {"a.jpg", "order.txt"}, path, true);
    }
    QVERIFY(!r.ok);
    // writeFailed must be set as well as ok being false.
    QVERIFY(r.writeFailed);
    QCOMPARE(ReadFileBytes(path), earlier);
    // The sources stay when the container was not written.
    QCOMPARE(AllFiles(root()), QStringList({"a.jpg", "order.svo", "order.txt"}));
}

void TstOrderContainer::unpackFailsWhole_data()
{
    QTest::addColumn<qint64>("room"); // bytes a file may grow to
    QTest::addColumn<QString>("message");
    // The entries are 3000, 9000 and 500 bytes long.
    QTest::newRow("cut in the second photo") << qint64(5000) << "Error 61: Disk full";
    QTest::newRow("no room at all") << qint64(0) << "Error 61: Disk full";
    QTest::newRow("short by a byte") << qint64(8999) << "Error 61: Disk full";
}

void TstOrderContainer::unpackFailsWhole()
{
    QFETCH(qint64, room);
    QFETCH(QString, message);
    WriteFile(root() + "o.svo", MakeContainer({{"0001.jpg", Pattern(3000, 'a')},
                                               {"0002.jpg", Pattern(9000, 'b')},
                                               {"order.txt", Pattern(500, 'c')}}));
    QVERIFY(QDir().mkpath(root() + "temp"));

    UnpackResult r;
    bool unpacked = true;
    {
        FileSizeLimit full(room);
        // Both calls run under the same limit, and only one message is expected in all, so
        // ReadContainer shows none itself.
        r = ReadContainer(root() + "o.svo", root() + "temp");
        unpacked = UnpackFiles(root() + "o.svo", root() + "temp");
    }
    QCOMPARE(r.status, UnpackResult::Failed);
    // r.message() is the same text that UnpackFiles shows.
    QCOMPARE(r.message(), message);
    QVERIFY(r.written.isEmpty());
    // Nothing cut is left to pass for a whole file, nor anything of the rest.
    QCOMPARE(AllFiles(root()), QStringList({"o.svo"}));
    QVERIFY(!unpacked);
    QCOMPARE(seams_->messages.size(), 1);
    QCOMPARE(seams_->messages[0].text, message);
    QCOMPARE(seams_->messages[0].icon, MsgIcon::Critical);

    // With room again every entry comes back whole.
    QVERIFY(UnpackFiles(root() + "o.svo", root() + "temp"));
    // The 9000-byte entry, cut in the limited run, now comes back whole.
    QCOMPARE(ReadFileBytes(root() + "temp/0002.jpg"), Pattern(9000, 'b'));
}

void TstOrderContainer::unpacksLargeEntries()
{
    // Entries larger than one piece of the copy, at odd offsets, back whole.
    const QByteArray big = RandomBytes(9 * 1024 * 1024 + 3, 7);
    WriteFile(root() + "big.svo", MakeContainer({{"0001.jpg", Pattern(5, 'x')},
                                                 {"0002.jpg", big},
                                                 {"order.txt", Pattern(17, 'o')}}));
    QVERIFY(QDir().mkpath(root() + "temp"));
    qint64 last = 0, total = 0;
    int calls = 0;
    // The callback gets the bytes done so far and the total; done must never go back.
    const UnpackResult r = ReadContainer(root() + "big.svo", root() + "temp", [&](qint64 done, qint64 all) {
        QVERIFY(done >= last);
        last = done;
        total = all;
        ++calls;
    });
    QCOMPARE(r.status, UnpackResult::Ok);
    QCOMPARE(ReadFileBytes(root() + "temp/0001.jpg"), Pattern(5, 'x'));
    QCOMPARE(ReadFileBytes(root() + "temp/0002.jpg"), big);
    QCOMPARE(ReadFileBytes(root() + "temp/order.txt"), Pattern(17, 'o'));
    // The total counts only the entries' data, not the header or the directory.
    QCOMPARE(total, qint64(5 + big.size() + 17));
    QCOMPARE(last, total);
    // Progress is reported at least three times.
    QVERIFY(calls >= 3);
}

void TstOrderContainer::entryLimit()
{
    QStringList folders;
    QStringList names;
    // Exactly MaxContainerEntries one-byte files, which PackFiles must accept.
    for (int i = 0; i < MaxContainerEntries; ++i) {
        const QString name = QStringLiteral("p%1.jpg").arg(i);
        WriteFile(root() + name, QByteArray(1, char(i)));
        folders << root();
        names << name;
    }
    QVERIFY(PackFiles(folders, names, root() + "full.svo", false).ok);
    const QByteArray full = ReadFileBytes(root() + "full.svo");
    QCOMPARE(qFromLittleEndian<int16_t>(full.constData()), int16_t(MaxContainerEntries));
    // Offset 10 is the first entry's position field, after the 6-byte header and the entry's
    // 4-byte size; its value follows the 24 * count + 7 rule.
    QCOMPARE(qFromLittleEndian<int32_t>(full.constData() + 6 + 4), 24 * MaxContainerEntries + 7);

    WriteFile(root() + "extra.jpg", "x");
    folders << root();
    names << "extra.jpg";
    // One entry over the limit fails and leaves no file behind.
    QVERIFY(!PackFiles(folders, names, root() + "over.svo", false).ok);
    QVERIFY(!QFile::exists(root() + "over.svo"));
}

void TstOrderContainer::plainFileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("plain");
    QTest::newRow("photo") << "0001.jpg" << true;
    QTest::newRow("letters of the code page") << QString::fromUtf8("0002.čšž") << true;
    // Dots inside a name are allowed, but a name made only of dots is not.
    QTest::newRow("dots inside") << "a..b" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("three dots") << "..." << false;
    // Separators, drive colons, control characters and DEL are refused.
    QTest::newRow("slash") << "a/b" << false;
    QTest::newRow("backslash") << "a\\b" << false;
    QTest::newRow("drive") << "c:" << false;
    QTest::newRow("tab") << "a\tb" << false;
    QTest::newRow("delete") << QString("a") + QChar(0x7f) << false;
}

void TstOrderContainer::plainFileNames()
{
    QFETCH(QString, name);
    QFETCH(bool, plain);
    QCOMPARE(IsPlainFileName(name), plain);
}

// QTEST_GUILESS_MAIN runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TstOrderContainer)
#include "tst_ordercontainer.moc"

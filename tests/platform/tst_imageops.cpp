/*
 * Exercises the picture operations: quarter-turn rotation, cropping, JPEG saving, the three
 * loaders, and carrying camera EXIF over to an edited copy. Numbered and Numbers let rotation and
 * crop results be checked pixel by pixel, because each pixel's red value is its row-major index in
 * the source. The save tests check that a failed save, whether it comes from bad input or from a
 * size limit on written files, leaves any earlier file intact byte for byte with no stray files.
 * The EXIF tests build blocks with exiffixture, pass them through ExifForEditedCopy into SaveJpeg,
 * and read the saved fields back.
 */
#include "exifcopy.h"
#include "exifdate.h"
#include "exiffixture.h"
#include "imageops.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

namespace {
// A w x h picture whose pixel (x, y) carries its row-major number in red.
QImage Numbered(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    // qRgb keeps only the low 8 bits of each channel, so the numbers stay unique only for pictures
    // of at most 256 pixels; the tests use 6 and 12.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(y * w + x, 0, 0));
    return img;
}

QList<int> Numbers(const QImage& img)
{
    // Reads red back in the same row-major order that Numbered wrote it, so an unchanged picture
    // yields 0, 1, 2 and so on.
    QList<int> out;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            out << qRed(img.pixel(x, y));
    return out;
}
} // namespace

class TstImageOps : public QObject {
    Q_OBJECT
private slots:
    void rotate_data();
    void rotate();
    void crop_data();
    void crop();
    void saveAndLoad_data();
    void saveAndLoad();
    void saveReplacesWhole();
    void saveFailures();
    void fullDiskKeepsEarlierPhoto_data();
    void fullDiskKeepsEarlierPhoto();
    void unreadable();
    void exifCarriedOver_data();
    void exifCarriedOver();
    void exifThatCannotBeCarried_data();
    void exifThatCannotBeCarried();
};

void TstImageOps::rotate_data()
{
    QTest::addColumn<int>("turns");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QList<int>>("pixels");
    // 0 1 2
    // 3 4 5
    QTest::newRow("none") << 0 << QSize(3, 2) << QList<int>{0, 1, 2, 3, 4, 5};
    // Turned clockwise, the 3 x 2 source becomes 2 x 3 and its bottom-left pixel 3 comes first:
    // the rows read 3 0, 4 1, 5 2.
    QTest::newRow("clockwise") << 1 << QSize(2, 3) << QList<int>{3, 0, 4, 1, 5, 2};
    QTest::newRow("half") << 2 << QSize(3, 2) << QList<int>{5, 4, 3, 2, 1, 0};
    QTest::newRow("three quarters") << 3 << QSize(2, 3) << QList<int>{2, 5, 1, 4, 0, 3};
    // Turns count modulo four, and negative counts turn the other way: -1 matches 3, 4 matches 0
    // and 5 matches 1.
    QTest::newRow("counter-clockwise") << -1 << QSize(2, 3) << QList<int>{2, 5, 1, 4, 0, 3};
    QTest::newRow("full turn") << 4 << QSize(3, 2) << QList<int>{0, 1, 2, 3, 4, 5};
    QTest::newRow("five") << 5 << QSize(2, 3) << QList<int>{3, 0, 4, 1, 5, 2};
}

void TstImageOps::rotate()
{
    QFETCH(int, turns);
    QFETCH(QSize, size);
    QFETCH(QList<int>, pixels);
    const QImage out = RotateQuarterTurns(Numbered(3, 2), turns);
    QCOMPARE(out.size(), size);
    QCOMPARE(Numbers(out), pixels);
}

void TstImageOps::crop_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("firstPixel");
    // A 4 x 3 picture numbered 0..11.
    QTest::newRow("inside") << QRect(1, 1, 2, 2) << QSize(2, 2) << 5;
    QTest::newRow("whole") << QRect(0, 0, 4, 3) << QSize(4, 3) << 0;
    // The rect is clipped to the picture: x 2..3 and y 1..2 remain, a 2 x 2 result starting at
    // 1*4+2 = 6.
    QTest::newRow("clipped right and bottom") << QRect(2, 1, 5, 5) << QSize(2, 2) << 6;
    // Only x 0 and y 0..1 overlap the picture, which gives 1 x 2 starting at pixel 0.
    QTest::newRow("clipped left and top") << QRect(-2, -1, 3, 3) << QSize(1, 2) << 0;
    // A firstPixel of -1 marks the rows where the crop must be a null image.
    QTest::newRow("outside") << QRect(10, 10, 2, 2) << QSize() << -1;
    QTest::newRow("empty") << QRect(1, 1, 0, 0) << QSize() << -1;
}

void TstImageOps::crop()
{
    QFETCH(QRect, rect);
    QFETCH(QSize, size);
    QFETCH(int, firstPixel);
    const QImage out = CropImage(Numbered(4, 3), rect);
    if (firstPixel < 0) {
        QVERIFY(out.isNull());
        return;
    }
    QCOMPARE(out.size(), size);
    QCOMPARE(qRed(out.pixel(0, 0)), firstPixel);
}

void TstImageOps::saveAndLoad_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<QSize>("reduced");
    // LoadImageReduced fits the picture inside the box and keeps its proportions: 40 x 30 into 20
    // x 20 scales by 0.5 to 20 x 15.
    QTest::newRow("landscape") << "a.jpg" << QSize(40, 30) << QSize(20, 20) << QSize(20, 15);
    QTest::newRow("portrait") << "b.JPG" << QSize(30, 60) << QSize(20, 20) << QSize(10, 20);
    // The content decides the format, not the name.
    QTest::newRow("named png") << "c.png" << QSize(16, 16) << QSize(8, 100) << QSize(8, 8);
    // It also scales up: 10 x 5 into 40 x 40 becomes 40 x 20.
    QTest::newRow("box larger") << "d.jpg" << QSize(10, 5) << QSize(40, 40) << QSize(40, 20);
}

void TstImageOps::saveAndLoad()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(QSize, box);
    QFETCH(QSize, reduced);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QImage img(size, QImage::Format_RGB32);
    img.fill(QColor(200, 40, 40));
    const ImageSaveResult r = SaveJpeg(img, path, 85);
    QVERIFY2(r.ok, qPrintable(r.error));
    QVERIFY(r.error.isEmpty());
    QImageReader reader(path);
    // The reader ignores the extension, so the check sees what SaveJpeg actually wrote, even for
    // c.png.
    reader.setDecideFormatFromContent(true);
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    const QImage full = LoadImageFile(path);
    QCOMPARE(full.size(), size);
    // JPEG is lossy, so the centre pixel only has to be near the fill colour.
    QVERIFY(qAbs(qRed(full.pixel(size.width() / 2, size.height() / 2)) - 200) < 12);
    QCOMPARE(LoadImageReduced(path, box).size(), reduced);
    // At an exact size the proportions are the caller's.
    const QImage exact = LoadImageAtSize(path, box);
    QCOMPARE(exact.size(), box);
    QVERIFY(qAbs(qRed(exact.pixel(box.width() / 2, box.height() / 2)) - 200) < 12);
    // A box with a zero side gives a null image instead of an empty picture.
    QVERIFY(LoadImageAtSize(path, QSize(0, 5)).isNull());
}

void TstImageOps::saveReplacesWhole()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("p.jpg");
    QImage small(8, 8, QImage::Format_RGB32);
    small.fill(Qt::blue);
    QVERIFY(SaveJpeg(small, path, 90).ok);
    QImage big(24, 12, QImage::Format_RGB32);
    big.fill(Qt::green);
    QVERIFY(SaveJpeg(big, path, 90).ok);
    QCOMPARE(LoadImageFile(path).size(), QSize(24, 12));
    // Only the one file remains, so the save leaves no temporary or backup file behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"p.jpg"});
}

void TstImageOps::saveFailures()
{
    QTemporaryDir dir;
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::red);
    const ImageSaveResult missingFolder = SaveJpeg(img, dir.filePath("no/such/folder/x.jpg"), 90);
    QVERIFY(!missingFolder.ok);
    QVERIFY(!missingFolder.error.isEmpty());
    const QString path = dir.filePath("keep.jpg");
    QVERIFY(SaveJpeg(img, path, 90).ok);
    // Keeps the saved bytes so the test can show that the failed save of a null image leaves them
    // untouched.
    const QByteArray before = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    const ImageSaveResult nothing = SaveJpeg(QImage(), path, 90);
    QVERIFY(!nothing.ok);
    QVERIFY(!nothing.error.isEmpty());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
}

void TstImageOps::fullDiskKeepsEarlierPhoto_data()
{
    QTest::addColumn<qint64>("room"); // bytes a file may grow to
    QTest::newRow("nothing") << qint64(0);
    QTest::newRow("the header") << qint64(300);
    QTest::newRow("short by a byte") << qint64(-1); // the new file's size less one
}

void TstImageOps::fullDiskKeepsEarlierPhoto()
{
    QFETCH(qint64, room);
    QTemporaryDir dir;
    const QString path = dir.filePath("edited.jpg");
    QImage img(64, 48, QImage::Format_RGB32);
    img.fill(Qt::red);
    QVERIFY(SaveJpeg(img, path, 90).ok);
    const QByteArray earlier = ReadFileBytes(path);
    // The noisy picture's JPEG differs from the earlier red one, so any partial overwrite would
    // show in the byte comparison.
    QImage noisy(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < noisy.height(); ++y)
        for (int x = 0; x < noisy.width(); ++x)
            noisy.setPixel(x, y, qRgb(x * 4, y * 5, (x * y) & 0xFF));
    // The -1 row measures the new JPEG with a probe save and allows one byte less than that, so
    // the save fails at its last byte.
    if (room < 0) {
        const QString probe = dir.filePath("probe.jpg");
        QVERIFY(SaveJpeg(noisy, probe, 90).ok);
        room = QFileInfo(probe).size() - 1;
        QFile::remove(probe);
    }
    ImageSaveResult r;
    {
        // The size limit lasts only while this object lives, so the checks after the braces run
        // without it.
        FileSizeLimit full(room);
        r = SaveJpeg(noisy, path, 90);
    }
    QVERIFY(!r.ok);
    QVERIFY(r.writeFailed);
    QVERIFY(!r.error.isEmpty());
    QCOMPARE(ReadFileBytes(path), earlier);
    // Listing hidden files as well shows that no partly written file is left next to the photo.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"edited.jpg"});
}

void TstImageOps::unreadable()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("broken.jpg");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    // Every loader returns a null image for content that is not a picture and for a missing file;
    // rotating a null image stays null.
    QVERIFY(LoadImageFile(path).isNull());
    QVERIFY(LoadImageReduced(path, QSize(10, 10)).isNull());
    QVERIFY(LoadImageAtSize(path, QSize(10, 10)).isNull());
    QVERIFY(LoadImageFile(dir.filePath("missing.jpg")).isNull());
    QVERIFY(RotateQuarterTurns(QImage(), 1).isNull());
}

void TstImageOps::exifCarriedOver_data()
{
    QTest::addColumn<bool>("motorola");
    QTest::addColumn<bool>("longPixels");
    QTest::addColumn<bool>("turned");
    QTest::newRow("Intel order, turned") << false << true << true;
    QTest::newRow("Motorola order, turned") << true << true << true;
    QTest::newRow("Motorola order, short sizes, turned") << true << false << true;
    QTest::newRow("Intel order, short sizes, not turned") << false << false << false;
}

void TstImageOps::exifCarriedOver()
{
    QFETCH(bool, motorola);
    QFETCH(bool, longPixels);
    QFETCH(bool, turned);
    QTemporaryDir dir;
    exiffixture::CameraFields fields;
    fields.motorola = motorola;
    fields.longPixels = longPixels;
    const QByteArray block = exiffixture::CameraBlock(fields);
    const QString original = dir.filePath("camera.jpg");
    // The fixture's JPEG carries the block behind the six-byte Exif identifier, and ReadExifBlock
    // must return the block without that prefix.
    QVERIFY(exiffixture::Write(original, exiffixture::Jpeg(QByteArray("Exif\0\0", 6) + block)));
    QCOMPARE(ReadExifBlock(original), block);

    QImage edited(20, 40, QImage::Format_RGB32);
    edited.fill(QColor(10, 200, 90));
    const QString copy = dir.filePath("copy.jpg");
    // When turned is true the edited pixels already show the photo upright, so orientation becomes
    // 1; otherwise the camera's value is kept. Both the short and the long size forms must take
    // the edited 20 x 40.
    QVERIFY(SaveJpeg(edited, copy, 90, ExifForEditedCopy(ReadExifBlock(original), edited.size(), turned)).ok);
    QCOMPARE(ExifDateTimeOriginal(copy), QString::fromLatin1(fields.date));
    const exiffixture::ReadBack r = exiffixture::ReadFields(copy);
    QVERIFY(r.hasExif);
    QCOMPARE(r.orientation, turned ? 1 : fields.orientation);
    QCOMPARE(r.width, 20);
    QCOMPARE(r.length, 40);
    QCOMPARE(r.pixelX, 20);
    QCOMPARE(r.pixelY, 40);
    // The camera's thumbnail shows the photo as it was: it is not carried.
    QVERIFY(!r.thumbnail);
    // Still a JPEG with its JFIF header first, and its picture whole.
    const QByteArray bytes = ReadFileBytes(copy);
    // FF D8 starts the JPEG and FF E0 is the JFIF APP0 segment, so the EXIF segment must be placed
    // after it.
    QVERIFY(bytes.startsWith(QByteArray("\xFF\xD8\xFF\xE0", 4)));
    const QImage back = LoadImageFile(copy);
    QCOMPARE(back.size(), edited.size());
    QVERIFY(qAbs(qGreen(back.pixel(10, 20)) - 200) < 8);
}

void TstImageOps::exifThatCannotBeCarried_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<bool>("turned");
    const QByteArray good = exiffixture::CameraBlock();
    QByteArray pastTheEnd = good;
    pastTheEnd[4] = char(0xF0); // IFD 0 beyond the block
    QTest::newRow("IFD 0 past the end") << pastTheEnd << false;
    // 40 bytes end inside IFD 0, whose fourth entry alone already runs to 8 + 2 + 4*12 = 58.
    QTest::newRow("cut inside IFD 0") << good.left(40) << false;
    QByteArray exifPastTheEnd = good;
    // IFD 0 follows the 8-byte TIFF header and a 2-byte entry count; entries are 12 bytes with the
    // value at +8, so 8 + 2 + 3*12 + 8 = 54 is the fourth entry's value.
    exifPastTheEnd[8 + 2 + 3 * 12 + 8] = char(0xF0); // the EXIF IFD's place
    QTest::newRow("EXIF IFD past the end") << exifPastTheEnd << false;
    QByteArray twoOrientations = good;
    // Same layout, with the count at +4 of the third entry: 8 + 2 + 2*12 + 4 = 38.
    twoOrientations[8 + 2 + 2 * 12 + 4] = 2; // the orientation's count
    QTest::newRow("orientation of two values, turned") << twoOrientations << true;
    // Replaces the first four bytes, the byte order and the magic number.
    QTest::newRow("not TIFF") << QByteArray("XX*\0").append(good.mid(4)) << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TstImageOps::exifThatCannotBeCarried()
{
    QFETCH(QByteArray, block);
    QFETCH(bool, turned);
    // Each malformed block is dropped whole, not partly copied, so the result is empty.
    QVERIFY(ExifForEditedCopy(block, QSize(20, 40), turned).isEmpty());
    // The copy is saved without any.
    QTemporaryDir dir;
    const QString copy = dir.filePath("copy.jpg");
    QImage edited(20, 40, QImage::Format_RGB32);
    edited.fill(Qt::gray);
    QVERIFY(SaveJpeg(edited, copy, 90, ExifForEditedCopy(block, edited.size(), turned)).ok);
    // With an empty block SaveJpeg writes no EXIF at all, and the picture itself still saves
    // whole.
    QVERIFY(!exiffixture::ReadFields(copy).hasExif);
    QCOMPARE(LoadImageFile(copy).size(), edited.size());
}

QTEST_GUILESS_MAIN(TstImageOps)
#include "tst_imageops.moc"

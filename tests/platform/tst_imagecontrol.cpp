/*
 * Checks two parts of the image-loading layer: ImagePixelSize, which reports a file's dimensions
 * from its content, and the decode limit set by InitImageLoading, which LoadImageFile must obey.
 * pixelSize writes real pictures under misleading names, plus a text file, and expects the true
 * size for pictures and nothing for text or a missing file. allocationLimit forges a JPEG header
 * that claims a large size, so the decode cost can be chosen without writing a large file. It then
 * checks that the load succeeds on one side of the limit and gives a null image on the other.
 */
#include "imagecontrol.h"
#include "imageops.h"

#include <QBuffer>
#include <QtEndian>

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

class TstImageControl : public QObject {
    Q_OBJECT
private slots:
    void pixelSize_data();
    void pixelSize();
    void allocationLimit_data();
    void allocationLimit();
};

namespace {
// A small JPEG whose frame header claims width x height: a few hundred bytes
// on disk, while a full decode needs width x height x 4 bytes.
QByteArray JpegClaiming(int width, int height)
{
    // The picture's content does not matter; only a valid JPEG stream is needed whose frame header
    // can be patched.
    QImage small(16, 16, QImage::Format_RGB32);
    small.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!small.save(&buffer, "JPEG"))
        return {};
    // Finds the baseline start-of-frame marker; if the encoder wrote none, nothing can be patched
    // and the caller's empty check fails the test.
    const int sof = int(bytes.indexOf("\xFF\xC0"));
    if (sof < 0)
        return {};
    // In that segment the two marker bytes are followed by a two-byte length and a one-byte
    // precision, so height sits at +5 and width at +7, both big-endian; quint16 caps a claim at
    // 65535.
    qToBigEndian<quint16>(quint16(height), bytes.data() + sof + 5);
    qToBigEndian<quint16>(quint16(width), bytes.data() + sof + 7);
    return bytes;
}
} // namespace

void TstImageControl::pixelSize_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format"); // empty: write text, not a picture
    QTest::addColumn<QSize>("size");
    QTest::newRow("jpeg") << "a.jpg" << QByteArray("JPEG") << QSize(30, 20);
    // Wrong extensions or none at all check that the size comes from the content, not the name.
    QTest::newRow("png named jpg") << "b.jpg" << QByteArray("PNG") << QSize(7, 9);
    QTest::newRow("jpeg named png") << "c.png" << QByteArray("JPEG") << QSize(9, 7);
    QTest::newRow("jpeg without extension") << "d" << QByteArray("JPEG") << QSize(5, 6);
    QTest::newRow("wider than 16 bits") << "e.jpg" << QByteArray("JPEG") << QSize(40000, 10);
    // QSize() is invalid, and pixelSize reads that as "no size expected".
    QTest::newRow("text named jpg") << "f.jpg" << QByteArray() << QSize();
}

void TstImageControl::pixelSize()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    QFETCH(QSize, size);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    if (format.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("hello");
    } else {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(path, format.constData()));
    }
    const std::optional<QSize> read = ImagePixelSize(path);
    // An invalid expected size means ImagePixelSize must return nothing; a valid one must match
    // exactly.
    QCOMPARE(read.has_value(), size.isValid());
    if (read)
        QCOMPARE(*read, size);
    // A path that does not exist also yields nothing.
    QVERIFY(!ImagePixelSize(dir.filePath("missing.jpg")));
}

void TstImageControl::allocationLimit_data()
{
    QTest::addColumn<QSize>("claimed");
    QTest::addColumn<bool>("loads");
    // 137 MB decoded: beyond Qt's own 128 MB limit, within ours.
    QTest::newRow("within the limit") << QSize(6000, 6000) << true;
    // 1526 MB decoded: beyond ours.
    QTest::newRow("beyond the limit") << QSize(20000, 20000) << false;
}

void TstImageControl::allocationLimit()
{
    QFETCH(QSize, claimed);
    QFETCH(bool, loads);
    InitImageLoading();
    // The second call covers a repeated call; the limit checked below must still hold after it.
    InitImageLoading();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("claimed.jpg"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    const QByteArray jpeg = JpegClaiming(claimed.width(), claimed.height());
    QVERIFY(!jpeg.isEmpty());
    QVERIFY(f.write(jpeg) == jpeg.size());
    f.close();
    // The forged header alone must give the claimed size, since the file holds only 16 x 16 pixels
    // of data.
    QCOMPARE(ImagePixelSize(path), std::optional<QSize>(claimed));
    const QImage image = LoadImageFile(path);
    // Within the limit the short data still decodes to a picture of the claimed size; beyond it
    // the load gives a null image.
    QCOMPARE(image.isNull(), !loads);
    if (loads)
        QCOMPARE(image.size(), claimed);
}

QTEST_MAIN(TstImageControl)
#include "tst_imagecontrol.moc"

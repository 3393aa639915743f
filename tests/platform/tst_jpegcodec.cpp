/*
 * Checks the program's JPEG encoder and decoder against Qt's own JPEG writer and reader. Pictures
 * encoded by EncodeJpeg must read back to the same pixels as Qt's encoding at the same quality.
 * DecodeJpeg must give the pixels of Qt's reader. Further cases cover reuse of a caller's spare
 * picture, inputs that DecodeJpeg declines by returning a null picture, and pictures that
 * EncodeJpeg refuses. initTestCase calls InitImageLoading before any of them runs.
 */
#include "imagecontrol.h"
#include "jpegcodec.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QTest>

namespace {
// Photo-like: a gradient, a few shapes and grain, so every block has detail.
QImage Photo(QSize size, quint32 seed = 1)
{
    QImage img(size, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor(30, 110, 210));
    g.setColorAt(1, QColor(240, 170, 50));
    p.fillRect(img.rect(), g);
    p.setBrush(QColor(200, 40, 90));
    // The +1 keeps the ellipse at least one pixel wide and high: for the 1x1 row, width/3 is 0, so
    // the rectangle becomes 1x1.
    p.drawEllipse(QRect(size.width() / 5, size.height() / 4, size.width() / 3 + 1, size.height() / 3 + 1));
    p.end();
    // A fixed seed makes the grain, and so the source picture, the same on every run.
    QRandomGenerator rng(seed);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // bounded(17) gives 0..16, so n runs from -8 to 8; green moves opposite to red and
            // blue, and qBound keeps each channel in 0..255.
            const int n = int(rng.bounded(17)) - 8;
            const QRgb c = line[x];
            line[x] = qRgb(qBound(0, qRed(c) + n, 255), qBound(0, qGreen(c) - n, 255), qBound(0, qBlue(c) + n, 255));
        }
    }
    return img;
}

QByteArray QtJpeg(const QImage& img, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // This is the reference encoding that EncodeJpeg is held to, written into memory through Qt's
    // JPEG writer.
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.write(img);
    return bytes;
}

QImage QtRead(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    // Converting to RGB32 puts every reference picture in the one format the tests compare
    // against.
    return reader.read().convertToFormat(QImage::Format_RGB32);
}
} // namespace

class TstJpegCodec : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { InitImageLoading(); }
    void sameAsOnePiece_data();
    void sameAsOnePiece();
    void decodesIntoTheSparePicture();
    void leftToTheUsualReader_data();
    void leftToTheUsualReader();
    void encodesOnly32BitPictures();
};

void TstJpegCodec::sameAsOnePiece_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("quality");
    QTest::newRow("one pixel") << QSize(1, 1) << 90;
    QTest::newRow("odd small") << QSize(17, 33) << 90;
    // Large enough for bands: heights that do and do not end on a whole MCU row.
    QTest::newRow("banded, ragged edges") << QSize(1203, 1001) << 90;
    // 1280 rows are a whole number of 16-pixel rows, while 1001 above is not; 260 by 5000 gives
    // many rows against few columns.
    QTest::newRow("banded, whole MCU rows") << QSize(1600, 1280) << 75;
    QTest::newRow("banded, tall and narrow") << QSize(260, 5000) << 95;
}

// Banded work gives the pixels of one-piece work: encoded, the pixels of
// Qt's encoding at the same quality; decoded, those of Qt's reader.
void TstJpegCodec::sameAsOnePiece()
{
    QFETCH(QSize, size);
    QFETCH(int, quality);
    const QImage photo = Photo(size);
    const QByteArray ours = EncodeJpeg(photo, quality);
    QVERIFY(!ours.isEmpty());
    const QImage oursRead = QtRead(ours);
    QCOMPARE(oursRead.size(), size);
    // Our file, read back, must equal Qt's file of the same photo read back, so both encoders
    // yield the same pixels.
    QCOMPARE(oursRead, QtRead(QtJpeg(photo, quality)));
    // DecodeJpeg is checked here on our file and below on Qt's file, each time against Qt's
    // reader.
    QCOMPARE(DecodeJpeg(ours), oursRead);
    const QByteArray theirs = QtJpeg(photo, quality);
    QCOMPARE(DecodeJpeg(theirs), QtRead(theirs));
}

void TstJpegCodec::decodesIntoTheSparePicture()
{
    const QByteArray bytes = EncodeJpeg(Photo(QSize(1300, 900)), 90);
    QImage spare(1300, 900, QImage::Format_RGB32);
    // The buffer address is kept so the check below can prove the decoder wrote into the spare and
    // did not allocate a fresh one.
    const uchar* memory = spare.constBits();
    const QImage decoded = DecodeJpeg(bytes, std::move(spare));
    QCOMPARE(decoded.constBits(), memory);
    QCOMPARE(decoded, QtRead(bytes));
    // A spare that is shared, or of another size, is left alone.
    QImage shared(1300, 900, QImage::Format_RGB32);
    // The copy shares the buffer, so the spare passed below is shared and a different buffer is
    // expected back.
    const QImage other = shared;
    QVERIFY(DecodeJpeg(bytes, shared).constBits() != other.constBits());
    // A 10x10 spare does not fit, yet the result still takes the file's own size.
    QCOMPARE(DecodeJpeg(bytes, QImage(10, 10, QImage::Format_RGB32)).size(), QSize(1300, 900));
}

void TstJpegCodec::leftToTheUsualReader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray whole = EncodeJpeg(Photo(QSize(1200, 1000)), 90);
    QTest::newRow("cut in the scan") << whole.left(whole.size() / 2);
    QTest::newRow("cut in the headers") << whole.left(300);
    // The data starts like a JPEG, but the bytes after the first marker are text; 13 is three
    // marker bytes plus ten characters.
    QTest::newRow("not a JPEG") << QByteArray("\xFF\xD8\xFFnot really", 13);
    QTest::newRow("empty") << QByteArray();
    // Qt writes this as a single-channel file, which must also be declined.
    QImage grey(64, 48, QImage::Format_Grayscale8);
    grey.fill(128);
    QTest::newRow("grey") << QtJpeg(grey, 90);
}

void TstJpegCodec::leftToTheUsualReader()
{
    QFETCH(QByteArray, bytes);
    // DecodeJpeg declines by returning a null picture, which leaves the file to Qt's reader.
    QVERIFY(DecodeJpeg(bytes).isNull());
}

void TstJpegCodec::encodesOnly32BitPictures()
{
    QImage grey(8, 8, QImage::Format_Grayscale8);
    grey.fill(50);
    // Grayscale and null pictures give no bytes at all.
    QVERIFY(EncodeJpeg(grey, 90).isEmpty());
    QVERIFY(EncodeJpeg(QImage(), 90).isEmpty());
    QImage argb(20, 20, QImage::Format_ARGB32);
    argb.fill(QColor(10, 200, 30, 128));
    // An ARGB32 picture must encode to the same pixels as its conversion to RGB32, so the
    // semi-transparent fill ends up as that conversion makes it.
    QCOMPARE(QtRead(EncodeJpeg(argb, 90)), QtRead(QtJpeg(argb.convertToFormat(QImage::Format_RGB32), 90)));
}

QTEST_GUILESS_MAIN(TstJpegCodec)
#include "tst_jpegcodec.moc"

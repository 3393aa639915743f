#include "imagecontrol.h"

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
    void allocationLimit();
};

void TstImageControl::pixelSize_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format"); // empty: write text, not a picture
    QTest::addColumn<QSize>("size");
    QTest::newRow("jpeg") << "a.jpg" << QByteArray("JPEG") << QSize(30, 20);
    QTest::newRow("png named jpg") << "b.jpg" << QByteArray("PNG") << QSize(7, 9);
    QTest::newRow("jpeg named png") << "c.png" << QByteArray("JPEG") << QSize(9, 7);
    QTest::newRow("jpeg without extension") << "d" << QByteArray("JPEG") << QSize(5, 6);
    QTest::newRow("wider than 16 bits") << "e.jpg" << QByteArray("JPEG") << QSize(40000, 10);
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
    QCOMPARE(read.has_value(), size.isValid());
    if (read)
        QCOMPARE(*read, size);
    QVERIFY(!ImagePixelSize(dir.filePath("missing.jpg")));
}

void TstImageControl::allocationLimit()
{
    InitImageLoading();
    InitImageLoading();
    QCOMPARE(QImageReader::allocationLimit(), ImageAllocationLimitMb);
}

QTEST_MAIN(TstImageControl)
#include "tst_imagecontrol.moc"

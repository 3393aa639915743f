// Thumbnails of large JPEGs come from the eighth-size decoder; whatever it
// declines must look exactly as Qt's reader makes it.
#include "testsupport.h"
#include "thumbloader.h"

#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Gradients with grain.
QImage Picture(QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    // A fixed seed gives the same grain on every run.
    QRandomGenerator g(11);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            // Grain runs from -12 to 11 and is added to every channel; clamping keeps each value
            // within 0..255.
            const int n = int(g.bounded(24)) - 12;
            img.setPixel(x, y, qRgb(std::clamp(30 + 200 * x / size.width() + n, 0, 255),
                                    std::clamp(220 - 180 * y / size.height() + n, 0, 255), std::clamp(90 + n, 0, 255)));
        }
    return img;
}

// What the thumbnail was before the eighth-size decoder: Qt's reader at the
// fitted size, centred on white.
QImage ReaderThumbnail(const QString& path, QSize box)
{
    QImageReader reader(path);
    // With autoTransform off, no orientation stored in the file changes the reference.
    reader.setAutoTransform(false);
    // expandedTo keeps a very thin photo from fitting to zero pixels: 40000 x 10 in a 120 x 90 box
    // would give 120 x 0.
    const QSize fitted = reader.size().scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    reader.setScaledSize(fitted);
    QImage photo = reader.read();
    if (photo.isNull())
        return {};
    // If the reader did not honour the scaled size, its image is brought to the fitted size here.
    if (photo.size() != fitted)
        photo = photo.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage out(box, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    // Offsets use integer halves: a 60 x 45 photo in a 60 x 120 box starts (120 - 45) / 2 = 37
    // rows down.
    p.drawImage((box.width() - fitted.width()) / 2, (box.height() - fitted.height()) / 2, photo);
    return out;
}

} // namespace

class TstThumbLoader : public QObject {
    Q_OBJECT
private slots:
    void largeJpegs_data();
    void largeJpegs();

private:
    QTemporaryDir dir_;
};

void TstThumbLoader::largeJpegs_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<bool>("same"); // exactly as the reader makes it
    // The 1600 x 1200 picture is at least eight times the fitted width for the 120 x 90 and 60 x
    // 120 boxes, but not for 300 x 225, since 8 x 300 = 2400.
    QTest::newRow("plain, eight times the box") << "plain" << QSize(120, 90) << false;
    QTest::newRow("plain, portrait box") << "plain" << QSize(60, 120) << false;
    QTest::newRow("plain, under eight times the box") << "plain" << QSize(300, 225) << true;
    QTest::newRow("progressive") << "progressive" << QSize(120, 90) << true;
    QTest::newRow("cut short") << "cut" << QSize(120, 90) << true;
    QTest::newRow("PNG") << "png" << QSize(120, 90) << true;
}

void TstThumbLoader::largeJpegs()
{
    QFETCH(QString, kind);
    QFETCH(QSize, box);
    QFETCH(bool, same);
    const QImage picture = Picture({1600, 1200});
    const QString path = dir_.filePath(kind + (kind == "png" ? ".png" : ".jpg"));
    QImageWriter writer(path);
    writer.setQuality(90);
    writer.setProgressiveScanWrite(kind == "progressive");
    QVERIFY(writer.write(picture));
    if (kind == "cut") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Keeps the first 3/5 of the file, so the JPEG ends early.
        QVERIFY(f.resize(f.size() * 3 / 5));
    }
    const QImage thumb = LoadThumbnail(path, box);
    const QImage reader = ReaderThumbnail(path, box);
    QVERIFY(!thumb.isNull());
    QCOMPARE(thumb.size(), box);
    // A browser holds one per photo: three bytes a pixel, no alpha.
    QCOMPARE(thumb.format(), QImage::Format_RGB888);
    if (same)
        QCOMPARE(thumb.convertToFormat(reader.format()), reader);
    else
        QVERIFY2(CompareChannels(thumb, reader).mean < 2.0, qPrintable(QString::number(CompareChannels(thumb, reader).mean)));
}

QTEST_MAIN(TstThumbLoader)
#include "tst_thumbloader.moc"

/*
 * Checks the default crop string "x,y,w,h" that DefaultCropFor derives from a format label, a
 * photo's pixel size and two per-pixel scale factors, and that DefaultCrop derives from a file on
 * disk. The crop takes the proportions from the label, turned upright when the photo is not wider
 * than it is tall, and centres them on the photo. The result is scaled by tx horizontally and ty
 * vertically, with halves rounded to the even neighbour.
 */
#include "defaultcrop.h"
#include "globals.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

class TstDefaultCrop : public QObject {
    Q_OBJECT
private slots:
    // Each row starts from the same global state.
    void init() { ResetGlobals(); }
    void computed_data();
    void computed();
    void fromFile_data();
    void fromFile();
};

void TstDefaultCrop::computed_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QSize>("photo");
    QTest::addColumn<float>("tx");
    QTest::addColumn<float>("ty");
    QTest::addColumn<QString>("crop");
    // 3000 x 2000 at 15 per pixel is 45000 x 30000; 3:2 already matches 10x15, so the crop is the
    // whole photo.
    QTest::newRow("landscape, format's proportions") << "10x15" << QSize(3000, 2000) << 15.f << 15.f << "0,0,45000,30000";
    // A height of 2000 calls for a width of 3000, leaving (3200 - 3000) / 2 = 100 pixels on each
    // side, which is 1500 at 15 per pixel.
    QTest::newRow("landscape, wider") << "10x15" << QSize(3200, 2000) << 15.f << 15.f << "1500,0,45000,30000";
    QTest::newRow("upright, taller") << "10x15" << QSize(2000, 3200) << 15.f << 15.f << "0,1500,30000,45000";
    // A square gets the upright 2:3 shape, 1600 x 2400, with its left edge at (2400 - 1600) / 2 =
    // 400 pixels, which is 6000 at 15 per pixel.
    QTest::newRow("square counts as upright") << "10x15" << QSize(2400, 2400) << 15.f << 15.f << "6000,0,24000,36000";
    QTest::newRow("landscape, taller than format") << "10x15" << QSize(3000, 2100) << 15.f << 15.f << "0,750,45000,30000";
    // ty scales only the vertical values: 2000 x 12 = 24000.
    QTest::newRow("twips 15/12 landscape wider") << "10x15" << QSize(3200, 2000) << 15.f << 12.f << "1500,0,45000,24000";
    QTest::newRow("twips 15/12 landscape taller") << "10x15" << QSize(3000, 2100) << 15.f << 12.f << "0,600,45000,24000";
    QTest::newRow("twips 15/12 upright taller") << "10x15" << QSize(2000, 3200) << 15.f << 12.f << "0,1200,30000,36000";
    QTest::newRow("twips 15/12 upright wider") << "10x15" << QSize(2400, 2400) << 15.f << 12.f << "6000,0,24000,28800";
    // The offset is 0.5 x 15 = 7.5, which rounds to 8; in the next row 1.5 x 15 = 22.5 rounds to
    // 22.
    QTest::newRow("half up to even") << "10x15" << QSize(3001, 2000) << 15.f << 15.f << "8,0,45000,30000";
    QTest::newRow("half down to even") << "10x15" << QSize(3003, 2000) << 15.f << 15.f << "22,0,45000,30000";
    // Upright 13:18 in 1000 x 1000 gives a width of 722.2, scaled to 10833.3, and a left edge of
    // 138.9 x 15 = 2083.3.
    QTest::newRow("fractions") << "13x18" << QSize(1000, 1000) << 15.f << 15.f << "2083,0,10833,15000";
    QTest::newRow("upper-case X") << "10X15" << QSize(3200, 2000) << 15.f << 15.f << "1500,0,45000,30000";
    // The crop is 15 x 10 pixels; its left edge, 19992.5 x 15 = 299887.5, rounds to 299888, more
    // than 16 bits hold.
    QTest::newRow("wider than 16 bits") << "10x15" << QSize(40000, 10) << 15.f << 15.f << "299888,0,225,150";
    // A label without usable proportions keeps the whole photo, scaled.
    QTest::newRow("no proportions") << "0x15" << QSize(3000, 2000) << 15.f << 15.f << "0,0,45000,30000";
    QTest::newRow("no x") << "Poster" << QSize(30, 20) << 15.f << 12.f << "0,0,450,240";
    QTest::newRow("empty photo") << "10x15" << QSize(0, 0) << 15.f << 15.f << "0,0,0,0";
}

void TstDefaultCrop::computed()
{
    QFETCH(QString, label);
    QFETCH(QSize, photo);
    QFETCH(float, tx);
    QFETCH(float, ty);
    QFETCH(QString, crop);
    QCOMPARE(DefaultCropFor(label, photo, tx, ty), crop);
}

void TstDefaultCrop::fromFile_data()
{
    QTest::addColumn<QSize>("photo"); // invalid: a file that is no picture
    QTest::addColumn<QString>("crop");
    QTest::newRow("wide JPEG") << QSize(40000, 10) << "299888,0,225,150";
    // The expected 450 x 300 is the whole 3:2 photo at 15 per pixel both ways.
    QTest::newRow("small JPEG") << QSize(30, 20) << "0,0,450,300";
    // A file that is not a picture gives an all-zero crop.
    QTest::newRow("unreadable") << QSize() << "0,0,0,0";
}

void TstDefaultCrop::fromFile()
{
    QFETCH(QSize, photo);
    QFETCH(QString, crop);
    QTemporaryDir dir;
    const QString path = dir.filePath("photo.jpg");
    if (photo.isValid()) {
        QImage image(photo, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QVERIFY(image.save(path, "JPEG"));
    } else {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    bool eventRan = false;
    QMetaObject::invokeMethod(this, [&eventRan] { eventRan = true; }, Qt::QueuedConnection);
    QCOMPARE(DefaultCrop("10x15", path), crop);
    // The queued call was posted before DefaultCrop ran, so eventRan being true means DefaultCrop
    // let posted events run.
    QVERIFY(eventRan);
}

QTEST_MAIN(TstDefaultCrop)
#include "tst_defaultcrop.moc"

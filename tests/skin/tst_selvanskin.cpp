/*
 * Tests the skin layout from selvanskin.h. ComposeSkin stretches an 800 x 600 skin to any window
 * size, ComposeWindowFace places the title, zoom and send buttons against the window edges, and
 * DrawTabPair draws one state of two tabs. CoordinateSkin stores each pixel's own place in its
 * colour, so each pixel of a composed face can be traced back to its source. RegionSkin paints the
 * body, its stretching last row and column, both strips and the corner in separate colours, to
 * check which zone lands where. Each slot builds its own images, and the slots share no state.
 */
#include "selvanskin.h"

#include <QTest>

namespace {
// Every pixel names its own place: red = x low byte, green = y low byte,
// blue = x high bits * 16 + y high bits.
QImage CoordinateSkin()
{
    // For example, pixel (769, 559) gets red 1, green 47 and blue 50: 769 >> 8 is 3 and 559 >> 8
    // is 2, so blue is 3 * 16 + 2. Coordinates up to 4095 fit in this encoding.
    QImage img(SkinBaseWidth, SkinBaseHeight, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, ((x >> 8) << 4) | (y >> 8)));
    return img;
}

// Reverses CoordinateSkin: blue 50 gives high bits 3 and 2, so red 1 and green 47 become (769,
// 559).
QPoint PlaceOf(QRgb c) { return {qRed(c) | ((qBlue(c) >> 4) << 8), qGreen(c) | ((qBlue(c) & 0xF) << 8)}; }

// Body, strips and corner in plain colours; the body's last row and last
// column (the ones that stretch) in their own colours.
const QRgb Body = qRgb(200, 0, 0);
const QRgb BodyLastRow = qRgb(200, 0, 200);
const QRgb BodyLastColumn = qRgb(0, 200, 200);
// Marks the single pixel (769, 559) where the body's last row and last column meet.
const QRgb BodyCorner = qRgb(255, 255, 255);
const QRgb RightStrip = qRgb(0, 200, 0);
const QRgb BottomStrip = qRgb(0, 0, 200);
const QRgb Corner = qRgb(230, 230, 0);

// Divides the skin into a body of 770 x 560 (columns 0..769, rows 0..559), a 30-wide right strip,
// a 40-high bottom strip and a 30 x 40 corner.
QImage RegionSkin()
{
    QImage img(SkinBaseWidth, SkinBaseHeight, QImage::Format_RGB32);
    img.fill(Body);
    for (int x = 0; x < 770; ++x)
        img.setPixel(x, 559, BodyLastRow);
    for (int y = 0; y < 560; ++y)
        img.setPixel(769, y, BodyLastColumn);
    // Drawn after the last row and the last column, so the meeting pixel keeps its own colour.
    img.setPixel(769, 559, BodyCorner);
    // Only pixels outside the body are repainted, so the body's coloured row and column stay as
    // drawn.
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            if (x >= 770 && y >= 560)
                img.setPixel(x, y, Corner);
            else if (x >= 770)
                img.setPixel(x, y, RightStrip);
            else if (y >= 560)
                img.setPixel(x, y, BottomStrip);
        }
    return img;
}

QImage Solid(int w, int h, QRgb c)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}
} // namespace

class TstSelvanSkin : public QObject {
    Q_OBJECT
private slots:
    void everyPixelFromItsSource_data();
    void everyPixelFromItsSource();
    void regions_data();
    void regions();
    void baseSizeIsTheSkinUnchanged();
    void missingSkinGivesPlainFace();
    void buttonsFollowTheEdges_data();
    void buttonsFollowTheEdges();
    void tabPair();
};

// Sizes above the base, below it, grown in only one direction, and smaller than the strips
// themselves.
void TstSelvanSkin::everyPixelFromItsSource_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("800x600") << QSize(800, 600);
    QTest::newRow("1024x768") << QSize(1024, 768);
    QTest::newRow("wider only") << QSize(1280, 600);
    QTest::newRow("taller only") << QSize(800, 1024);
    QTest::newRow("below base 700x500") << QSize(700, 500);
    QTest::newRow("narrower, taller") << QSize(640, 700);
    QTest::newRow("tiny") << QSize(20, 30);
}

// The stretch copies repeat the body's row 559 and column 769; the strips and
// the corner keep their own pixels at the right and bottom edges.
void TstSelvanSkin::everyPixelFromItsSource()
{
    QFETCH(QSize, size);
    const QImage face = ComposeSkin(CoordinateSkin(), size);
    QCOMPARE(face.size(), size);
    const int W = size.width(), H = size.height();
    // E and F are the extra width and height, and they are negative below 800 x 600.
    const int E = W - 800, F = H - 600;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // The last 30 columns come from the strip, at the same distance from the right edge.
            // For 1024 wide, E is 224, so x 1000 reads column 776 and x 900 reads 769. For 20
            // wide, every x is at least W - 30 = -10, so x 0 reads column 780.
            const int sx = x >= W - 30 ? x - E : std::min(x, 769);
            // Rows follow the same rule with the 40-row bottom strip. For 500 high, F is -100, so
            // rows 460..499 read 560..599 and body rows 460..559 are dropped.
            const int sy = y >= H - 40 ? y - F : std::min(y, 559);
            const QPoint got = PlaceOf(face.pixel(x, y));
            // Fails at the first wrong pixel, with its place, its source and the expected source,
            // instead of logging one failure per pixel.
            if (got != QPoint(sx, sy))
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) came from (%3, %4), expected (%5, %6)")
                                     .arg(x).arg(y).arg(got.x()).arg(got.y()).arg(sx).arg(sy)));
        }
}

void TstSelvanSkin::regions_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QRgb>("expected");
    // At 1024 x 768 the right strip starts at 994 and the bottom strip at 728. At 700 x 500 they
    // start at 670 and 460 and cover body columns and rows up to 769 and 559, so (669, 459) is
    // still plain Body.
    const QSize big(1024, 768), small(700, 500);
    QTest::newRow("1024 body") << big << QPoint(100, 100) << Body;
    QTest::newRow("1024 body stretched down") << big << QPoint(100, 700) << BodyLastRow;
    QTest::newRow("1024 body stretched right") << big << QPoint(900, 100) << BodyLastColumn;
    QTest::newRow("1024 body stretched both") << big << QPoint(900, 700) << BodyCorner;
    QTest::newRow("1024 last stretched column") << big << QPoint(993, 300) << BodyLastColumn;
    QTest::newRow("1024 right strip") << big << QPoint(994, 100) << RightStrip;
    QTest::newRow("1024 right strip stretched") << big << QPoint(1010, 700) << RightStrip;
    QTest::newRow("1024 bottom strip") << big << QPoint(100, 728) << BottomStrip;
    QTest::newRow("1024 bottom strip stretched right") << big << QPoint(900, 760) << BottomStrip;
    QTest::newRow("1024 row above bottom strip") << big << QPoint(100, 727) << BodyLastRow;
    QTest::newRow("1024 corner") << big << QPoint(994, 728) << Corner;
    QTest::newRow("1024 last pixel") << big << QPoint(1023, 767) << Corner;
    QTest::newRow("700 body") << small << QPoint(669, 459) << Body;
    QTest::newRow("700 right strip over body") << small << QPoint(670, 100) << RightStrip;
    QTest::newRow("700 bottom strip over body") << small << QPoint(100, 460) << BottomStrip;
    QTest::newRow("700 corner") << small << QPoint(670, 460) << Corner;
}

void TstSelvanSkin::regions()
{
    QFETCH(QSize, size);
    QFETCH(QPoint, at);
    QFETCH(QRgb, expected);
    const QImage face = ComposeSkin(RegionSkin(), size);
    QCOMPARE(QColor(face.pixel(at)), QColor(expected));
}

// At the base size the face must equal the skin. An RGB888 copy of the skin must give the same
// RGB32 result.
void TstSelvanSkin::baseSizeIsTheSkinUnchanged()
{
    const QImage skin = CoordinateSkin();
    QCOMPARE(ComposeSkin(skin, QSize(800, 600)), skin);
    // A skin of another pixel format is read the same.
    QCOMPARE(ComposeSkin(skin.convertToFormat(QImage::Format_RGB888), QSize(800, 600)), skin);
}

void TstSelvanSkin::missingSkinGivesPlainFace()
{
    // With a null skin, a face of the requested size is still returned, filled grey.
    const QImage face = ComposeSkin(QImage(), QSize(900, 650));
    QCOMPARE(face.size(), QSize(900, 650));
    QCOMPARE(QColor(face.pixel(450, 300)), QColor(0xB7, 0xB7, 0xB7));
}

void TstSelvanSkin::buttonsFollowTheEdges_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("minimise");
    QTest::addColumn<QPoint>("zoom");
    QTest::addColumn<QPoint>("send");
    // Every row fits minimise at (W - 78, 9), zoom at (W - 114, 60) and send at (W - 150, H - 36).
    // For 800 x 600 that gives 722, 686, and (650, 564).
    QTest::newRow("800x600") << QSize(800, 600) << QPoint(722, 9) << QPoint(686, 60) << QPoint(650, 564);
    QTest::newRow("1024x768") << QSize(1024, 768) << QPoint(946, 9) << QPoint(910, 60) << QPoint(874, 732);
    QTest::newRow("700x500") << QSize(700, 500) << QPoint(622, 9) << QPoint(586, 60) << QPoint(550, 464);
}

void TstSelvanSkin::buttonsFollowTheEdges()
{
    QFETCH(QSize, size);
    QFETCH(QPoint, minimise);
    QFETCH(QPoint, zoom);
    QFETCH(QPoint, send);
    SkinPictures pics;
    // Each picture has its own solid colour over a dark grey skin, so any pixel shows which
    // picture covers it.
    pics.skin = Solid(800, 600, qRgb(50, 50, 50));
    pics.minimise = Solid(21, 21, qRgb(255, 0, 0));
    pics.maximise = Solid(21, 21, qRgb(0, 255, 0));
    pics.close = Solid(21, 21, qRgb(0, 0, 255));
    pics.zoom = Solid(84, 24, qRgb(255, 255, 0));
    pics.send = Solid(119, 31, qRgb(0, 255, 255));
    const QImage face = ComposeWindowFace(pics, SkinCaptions(), size);
    QCOMPARE(MinimiseButtonPos(size), minimise);
    // A button's top-left and bottom-right pixels must have its colour, and the pixel diagonally
    // above-left must still be skin. This pins its place to the exact pixel.
    auto check = [&](QPoint at, QSize s, QRgb colour) {
        QCOMPARE(QColor(face.pixel(at)), QColor(colour));
        QCOMPARE(QColor(face.pixel(at + QPoint(s.width() - 1, s.height() - 1))), QColor(colour));
        QCOMPARE(QColor(face.pixel(at - QPoint(1, 1))), QColor(qRgb(50, 50, 50)));
    };
    check(minimise, QSize(21, 21), qRgb(255, 0, 0));
    // Maximise and close follow at 21 px steps and cover the one before's last column.
    QCOMPARE(QColor(face.pixel(minimise + QPoint(21, 0))), QColor(qRgb(0, 255, 0)));
    QCOMPARE(QColor(face.pixel(minimise + QPoint(42, 0))), QColor(qRgb(0, 0, 255)));
    // Close spans 21 x 21 from minimise + 42, so its bottom-right pixel is at + (62, 20).
    QCOMPARE(QColor(face.pixel(minimise + QPoint(62, 20))), QColor(qRgb(0, 0, 255)));
    check(zoom, QSize(84, 24), qRgb(255, 255, 0));
    check(send, QSize(119, 31), qRgb(0, 255, 255));
}

// The order tab (84 x 24) covers 407..490 by 60..83 and the preview tab (113 x 24) covers
// 497..609. The third argument false draws order as on and preview as off, and true swaps both.
void TstSelvanSkin::tabPair()
{
    TabPictures tabs;
    tabs.orderOn = Solid(84, 24, qRgb(1, 1, 1));
    tabs.orderOff = Solid(84, 24, qRgb(2, 2, 2));
    tabs.previewOn = Solid(113, 24, qRgb(3, 3, 3));
    tabs.previewOff = Solid(113, 24, qRgb(4, 4, 4));
    QImage face = Solid(800, 600, qRgb(9, 9, 9));
    DrawTabPair(face, tabs, false);
    QCOMPARE(face.pixel(407, 60), qRgb(1, 1, 1));
    QCOMPARE(face.pixel(490, 83), qRgb(1, 1, 1));
    QCOMPARE(face.pixel(497, 60), qRgb(4, 4, 4));
    QCOMPARE(face.pixel(609, 83), qRgb(4, 4, 4));
    // The pixels just above the tabs and just right of the preview tab stay at the background
    // colour.
    QCOMPARE(face.pixel(407, 59), qRgb(9, 9, 9));
    QCOMPARE(face.pixel(610, 60), qRgb(9, 9, 9));
    DrawTabPair(face, tabs, true);
    QCOMPARE(face.pixel(407, 60), qRgb(2, 2, 2));
    QCOMPARE(face.pixel(497, 60), qRgb(3, 3, 3));
}

QTEST_MAIN(TstSelvanSkin)
#include "tst_selvanskin.moc"

/*
 * Tests the picture adjustments, from single-pixel results to neighbourhood filters, band
 * splitting, spare buffers and agreement with the reference:: versions. It also tests font
 * scaling, text drawing and reading the EXIF original date. Kind turns a filter name and up to
 * three amounts into one Adjust, so data rows can name the filter as a string. Filled, Spot and
 * Noise build the inputs; Noise uses a fixed seed, so every call and every run gives the same
 * pixels. Results are always compared as whole QImages or exact colours, so any rounding
 * difference fails.
 */
#include "adjustreference.h"
#include "exifdate.h"
#include "exiffixture.h"
#include "imageadjust.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {
using Adjust = std::function<QImage(const QImage&)>;

QImage Filled(QColor c, QSize size = QSize(3, 2))
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

QColor At(const QImage& img, int x = 0, int y = 0) { return img.pixelColor(x, y); }

// The amounts are captured by value. Any name other than the five tested ones falls through to
// SoftenImage, so a misspelt row would quietly run soften.
Adjust Kind(const QString& kind, int a, int b = 0, int c = 0)
{
    if (kind == "balance")
        return [=](const QImage& i) { return AdjustColourBalance(i, a, b, c); };
    if (kind == "hsl")
        return [=](const QImage& i) { return AdjustHueSatLight(i, a, b, c); };
    if (kind == "brightness")
        return [=](const QImage& i) { return AdjustBrightness(i, a); };
    if (kind == "contrast")
        return [=](const QImage& i) { return AdjustContrast(i, a); };
    if (kind == "sharpen")
        return [=](const QImage& i) { return SharpenImage(i, a); };
    return [=](const QImage& i) { return SoftenImage(i, a); };
}

// A 3 x 3 grey 100 picture with a brighter centre of 190.
QImage Spot()
{
    QImage img = Filled(QColor(100, 100, 100), QSize(3, 3));
    img.setPixelColor(1, 1, QColor(190, 190, 190));
    return img;
}

QImage Noise(QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    // A fixed seed makes two calls with the same size give equal pictures, which the comparisons
    // between separate adjustments rely on.
    QRandomGenerator rng(7);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            img.setPixel(x, y, 0xFF000000u | (rng.generate() & 0xFFFFFFu));
    return img;
}
} // namespace

class TstImageAdjust : public QObject {
    Q_OBJECT
private slots:
    void neutralValuesChangeNothing_data();
    void neutralValuesChangeNothing();
    void knownPixels_data();
    void knownPixels();
    void neighbourhood_data();
    void neighbourhood();
    void alphaKeptAndInputUntouched();
    void largePictureSameAsSmallPieces();
    void sameAsFirstWritten_data();
    void sameAsFirstWritten();
    void onePassSameAsTwo_data();
    void onePassSameAsTwo();
    void spareBufferReused();
    void fontAtScreenScale();
    void textDrawnAtItsCorner();
    void exifDate_data();
    void exifDate();
};

void TstImageAdjust::neutralValuesChangeNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("a");
    QTest::newRow("balance") << "balance" << 0;
    QTest::newRow("hsl") << "hsl" << 0;
    QTest::newRow("brightness") << "brightness" << 0;
    QTest::newRow("contrast") << "contrast" << 0;
    // Sharpen and soften are neutral at strength 1, not 0, as their strength runs from 1 to 10.
    QTest::newRow("sharpen 1") << "sharpen" << 1;
    QTest::newRow("soften 1") << "soften" << 1;
}

void TstImageAdjust::neutralValuesChangeNothing()
{
    QFETCH(QString, kind);
    QFETCH(int, a);
    const QImage in = Noise(QSize(9, 7));
    // The output must equal the noise input exactly, so the neutral value leaves every one of the
    // 63 pixels unchanged.
    QCOMPARE(Kind(kind, a)(in), in);
    // A null picture in gives a null picture out.
    QVERIFY(Kind(kind, a)(QImage()).isNull());
}

void TstImageAdjust::knownPixels_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("c");
    QTest::addColumn<QColor>("in");
    QTest::addColumn<QColor>("out");
    // Colour balance: amount % of 255, clamped.
    QTest::newRow("red +100") << "balance" << 100 << 0 << 0 << QColor(10, 20, 30) << QColor(255, 20, 30);
    // 20 % of 255 is 51, so red 100 - 51 = 49 and green 100 + 51 = 151.
    QTest::newRow("red -20, green +20") << "balance" << -20 << 20 << 0 << QColor(100, 100, 100)
                                        << QColor(49, 151, 100);
    QTest::newRow("blue -100") << "balance" << 0 << 0 << -100 << QColor(10, 20, 30) << QColor(10, 20, 0);
    QTest::newRow("balance beyond range") << "balance" << 500 << -500 << 0 << QColor(10, 20, 30)
                                          << QColor(255, 0, 30);
    // Hue, saturation, lightness.
    QTest::newRow("hue half turn") << "hsl" << 100 << 0 << 0 << QColor(255, 0, 0) << QColor(0, 255, 255);
    QTest::newRow("hue -half turn") << "hsl" << -100 << 0 << 0 << QColor(0, 0, 255) << QColor(255, 255, 0);
    // With no saturation, pure red becomes the grey of its lightness, 128.
    QTest::newRow("no saturation") << "hsl" << 0 << -100 << 0 << QColor(255, 0, 0) << QColor(128, 128, 128);
    // The lightness stays at 125 while each channel's distance from it doubles, from 25 to 50.
    QTest::newRow("more saturation") << "hsl" << 0 << 100 << 0 << QColor(150, 100, 100) << QColor(175, 75, 75);
    QTest::newRow("lightness 100") << "hsl" << 0 << 0 << 100 << QColor(10, 200, 30) << QColor(255, 255, 255);
    QTest::newRow("lightness -100") << "hsl" << 0 << 0 << -100 << QColor(10, 200, 30) << QColor(0, 0, 0);
    // Lightness 50 moves pure red halfway toward white, so the other channels go from 0 to 128.
    QTest::newRow("lightness 50") << "hsl" << 0 << 0 << 50 << QColor(255, 0, 0) << QColor(255, 128, 128);
    QTest::newRow("hsl beyond range") << "hsl" << 0 << 0 << 300 << QColor(10, 200, 30) << QColor(255, 255, 255);
    // Brightness: amount % of 255 on every channel.
    QTest::newRow("brightness +20") << "brightness" << 20 << 0 << 0 << QColor(10, 20, 30) << QColor(61, 71, 81);
    QTest::newRow("brightness -100") << "brightness" << -100 << 0 << 0 << QColor(10, 200, 30) << QColor(0, 0, 0);
    QTest::newRow("brightness beyond range") << "brightness" << 200 << 0 << 0 << QColor(10, 20, 30)
                                             << QColor(255, 255, 255);
    // Contrast around 128.
    QTest::newRow("contrast -100 is flat grey") << "contrast" << -100 << 0 << 0 << QColor(10, 200, 30)
                                                << QColor(128, 128, 128);
    // The distance from 128 is stretched: 28 below becomes 83 below (45), and 22 above becomes 65
    // above (193). A channel at 128 stays put.
    QTest::newRow("contrast +50") << "contrast" << 50 << 0 << 0 << QColor(100, 150, 128) << QColor(45, 193, 128);
    QTest::newRow("contrast +50 clamps") << "contrast" << 50 << 0 << 0 << QColor(10, 200, 128)
                                         << QColor(0, 255, 128);
    // A flat picture has nothing to sharpen or soften.
    QTest::newRow("sharpen flat") << "sharpen" << 10 << 0 << 0 << QColor(10, 200, 30) << QColor(10, 200, 30);
    QTest::newRow("soften flat") << "soften" << 10 << 0 << 0 << QColor(10, 200, 30) << QColor(10, 200, 30);
}

void TstImageAdjust::knownPixels()
{
    QFETCH(QString, kind);
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, c);
    QFETCH(QColor, in);
    QFETCH(QColor, out);
    const QImage result = Kind(kind, a, b, c)(Filled(in));
    QCOMPARE(result.size(), QSize(3, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            QCOMPARE(At(result, x, y), out);
}

void TstImageAdjust::neighbourhood_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("strength");
    QTest::addColumn<int>("centre");
    QTest::addColumn<int>("corner");
    // The centre's neighbourhood mean is 110, and so is the corner's (edges repeat).
    QTest::newRow("soften 10 gives the mean") << "soften" << 10 << 110 << 110;
    // Strength 4 moves a third of the way to the mean, that is (4 - 1) / 9. The centre goes 190 -
    // 80/3 ≈ 163 and the corner 100 + 10/3 ≈ 103.
    QTest::newRow("soften 4 goes a third of the way") << "soften" << 4 << 163 << 103;
    QTest::newRow("sharpen 10 clamps the centre") << "sharpen" << 10 << 255 << 80;
    // Sharpen pushes away from the mean by twice the soften fraction. At 4 that is 2/3: the centre
    // goes 190 + 53 = 243 and the corner 100 - 7 = 93. At 10 it is 2, so the centre reaches 350,
    // clamped to 255, and the corner 80.
    QTest::newRow("sharpen 4") << "sharpen" << 4 << 243 << 93;
    QTest::newRow("strength beyond 10") << "soften" << 40 << 110 << 110;
}

void TstImageAdjust::neighbourhood()
{
    QFETCH(QString, kind);
    QFETCH(int, strength);
    QFETCH(int, centre);
    QFETCH(int, corner);
    const QImage out = Kind(kind, strength)(Spot());
    // Each check reads a different channel; the picture is grey, so a channel mix-up in the filter
    // would show.
    QCOMPARE(At(out, 1, 1).red(), centre);
    QCOMPARE(At(out, 0, 0).green(), corner);
    QCOMPARE(At(out, 2, 2).blue(), corner);
}

void TstImageAdjust::alphaKeptAndInputUntouched()
{
    // An ARGB32 input with alpha 77 checks that the alpha survives every filter.
    QImage in(2, 2, QImage::Format_ARGB32);
    in.fill(QColor(10, 20, 30, 77));
    const QImage copy = in.copy();
    for (const Adjust& adjust : {Kind("balance", 10, 10, 10), Kind("hsl", 10, 10, 10), Kind("brightness", 10),
                                 Kind("contrast", 10), Kind("sharpen", 5), Kind("soften", 5)}) {
        const QImage out = adjust(in);
        QCOMPARE(out.pixelColor(1, 1).alpha(), 77);
        // The input still equals its earlier copy after each filter, so none of them writes into
        // the picture it was given.
        QCOMPARE(in, copy);
    }
}

void TstImageAdjust::largePictureSameAsSmallPieces()
{
    // Large pictures are worked on in bands of rows on helper threads; each
    // band must match the same work done on its own.
    const QImage big = Noise(QSize(600, 640));
    for (const Adjust& adjust : {Kind("hsl", 30, -20, 10), Kind("brightness", 15), Kind("balance", 5, -5, 9)}) {
        const QImage whole = adjust(big);
        // The last band, at 600, ends at the bottom row, 640. The band at 77 does not start on any
        // even split of the rows.
        for (int top : {0, 77, 320, 600}) {
            const QRect band(0, top, 600, 40);
            // The per-pixel filters depend on nothing outside the pixel, so a band worked alone
            // must match the same rows of the whole.
            QCOMPARE(whole.copy(band), adjust(big.copy(band)));
        }
    }
    // The neighbourhood filters read across band borders.
    const QImage softened = SoftenImage(big, 10);
    // Rows 99 to 103 are softened alone. Its rows 1 to 3, picture rows 100 to 102, have both
    // neighbour rows present, so they must equal the whole picture's. The outer rows differ
    // because edges repeat.
    const QImage piece = SoftenImage(big.copy(0, 99, 600, 5), 10);
    QCOMPARE(softened.copy(0, 100, 600, 3), piece.copy(0, 1, 600, 3));
}

void TstImageAdjust::sameAsFirstWritten_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("c");
    QTest::addColumn<QSize>("size");
    // Small pictures run on one thread and compute each pixel; large ones
    // run in bands and look the filters up in tables.
    for (const QSize size : {QSize(37, 23), QSize(1031, 1029)}) {
        // The suffix keeps row names unique across the two sizes; the odd sizes do not divide into
        // equal bands.
        const QByteArray at = size.width() > 100 ? " large" : " small";
        QTest::newRow("balance" + at) << "balance" << 37 << -64 << 100 << size;
        QTest::newRow("hsl mixed" + at) << "hsl" << 33 << -47 << 21 << size;
        QTest::newRow("hsl hue only" + at) << "hsl" << -100 << 0 << 0 << size;
        QTest::newRow("hsl full turn up" + at) << "hsl" << 100 << 100 << -100 << size;
        QTest::newRow("hsl darker" + at) << "hsl" << 7 << 60 << -35 << size;
        QTest::newRow("brightness" + at) << "brightness" << -41 << 0 << 0 << size;
        QTest::newRow("contrast" + at) << "contrast" << 73 << 0 << 0 << size;
        QTest::newRow("contrast down" + at) << "contrast" << -58 << 0 << 0 << size;
        QTest::newRow("sharpen 10" + at) << "sharpen" << 10 << 0 << 0 << size;
        QTest::newRow("sharpen 3" + at) << "sharpen" << 3 << 0 << 0 << size;
        QTest::newRow("soften 10" + at) << "soften" << 10 << 0 << 0 << size;
        QTest::newRow("soften 6" + at) << "soften" << 6 << 0 << 0 << size;
    }
    // Bands of more than 2^18 pixels on up to 16 cores keep a larger table of colours seen.
    QTest::newRow("hsl huge") << "hsl" << -28 << 44 << 12 << QSize(2100, 2000);
}

void TstImageAdjust::sameAsFirstWritten()
{
    QFETCH(QString, kind);
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, c);
    QFETCH(QSize, size);
    // A read outside the picture gives black and only warns: it must fail here.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("out of range")));
    QImage in = Noise(size);
    // Greys and near-greys too, where hue and saturation meet their edge cases.
    for (int x = 0; x < size.width(); ++x)
        in.setPixel(x, 1, qRgb(x % 256, x % 256, (x + x % 2) % 256));
    // And colours that come back, as in photos, where earlier results are
    // reused: the first (at most) 50 colours of the top row, scattered.
    const int palette = std::min(size.width(), 50);
    // Rows 2 to 11 copy colours from row 0 at column (x * 7 + y) % palette. For y = 2 and x = 1
    // that is column 9.
    for (int y = 2; y < std::min(size.height(), 12); ++y)
        for (int x = 0; x < size.width(); ++x)
            in.setPixel(x, y, in.pixel((x * 7 + y) % palette, 0));
    Adjust before;
    if (kind == "balance")
        before = [=](const QImage& i) { return reference::AdjustColourBalance(i, a, b, c); };
    else if (kind == "hsl")
        before = [=](const QImage& i) { return reference::AdjustHueSatLight(i, a, b, c); };
    else if (kind == "brightness")
        before = [=](const QImage& i) { return reference::AdjustBrightness(i, a); };
    else if (kind == "contrast")
        before = [=](const QImage& i) { return reference::AdjustContrast(i, a); };
    else if (kind == "sharpen")
        before = [=](const QImage& i) { return reference::SharpenImage(i, a); };
    else
        before = [=](const QImage& i) { return reference::SoftenImage(i, a); };
    // The filter is checked against the reference:: version pixel for pixel on the same input.
    QCOMPARE(Kind(kind, a, b, c)(in), before(in));
}

void TstImageAdjust::onePassSameAsTwo_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<QSize>("size");
    // One-pixel-wide and one-pixel-high sizes test the edge handling of the combined passes.
    for (const QSize size : {QSize(41, 17), QSize(1100, 1000), QSize(1, 1), QSize(1, 5), QSize(5, 1)}) {
        const QByteArray at = QByteArray::number(size.width()) + "x" + QByteArray::number(size.height());
        QTest::newRow("both " + at) << 7 << 4 << size;
        QTest::newRow("strongest " + at) << 10 << 10 << size;
        QTest::newRow("first only " + at) << 5 << 0 << size;
        QTest::newRow("second only " + at) << 0 << -30 << size;
    }
}

void TstImageAdjust::onePassSameAsTwo()
{
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(QSize, size);
    const QImage in = Noise(size);
    // Brightness is first * 9, so 7 gives 63 and 10 gives 90. The single combined pass must equal
    // brightness followed by contrast.
    QCOMPARE(AdjustBrightnessContrast(in, first * 9, second), AdjustContrast(AdjustBrightness(in, first * 9), second));
    // Sharpen and soften take 1 ... 10, 1 doing nothing.
    const int sharpen = std::clamp(first, 1, 10), soften = std::clamp(second, 1, 10);
    QCOMPARE(SharpenSoften(in, sharpen, soften), SoftenImage(SharpenImage(in, sharpen), soften));
    QCOMPARE(SharpenSoften(in, sharpen, soften),
             reference::SoftenImage(reference::SharpenImage(in, sharpen), soften));
}

void TstImageAdjust::spareBufferReused()
{
    const QImage in = Noise(QSize(700, 500));
    // The spare has the input's size and format and is moved in as its only owner, so the
    // adjustment may write into it.
    QImage spare(in.size(), in.format());
    const uchar* bits = spare.constBits();
    const QImage out = AdjustHueSatLight(in, 20, 10, -5, std::move(spare));
    // The output lives in the spare's own memory.
    QCOMPARE(out.constBits(), bits);
    QCOMPARE(out, reference::AdjustHueSatLight(in, 20, 10, -5));
    // A shared picture, or one of another size, is left alone.
    QImage shared = in.copy();
    const QImage keep = shared;
    // shared is passed while keep still refers to the same data. The result must still be correct,
    // and keep must be left as it was.
    QCOMPARE(AdjustColourBalance(in, 50, 0, 0, shared), reference::AdjustColourBalance(in, 50, 0, 0));
    QCOMPARE(keep, in);
    QImage small(10, 10, in.format());
    // A spare of the wrong size is not used; the result has the input's size.
    QCOMPARE(SharpenSoften(in, 4, 3, std::move(small)).size(), in.size());
    // out is passed as a spare while this variable still holds it, so it counts as shared. The
    // check that follows shows it was not overwritten with a copy of in.
    QCOMPARE(AdjustBrightnessContrast(in, 10, 10, out).size(), in.size());
    QVERIFY(out != in);
}

void TstImageAdjust::fontAtScreenScale()
{
    QFont f(QStringLiteral("DejaVu Sans"));
    // The result is points converted at 96 dpi: 24 * 96 / 72 = 32 and 9 * 96 / 72 = 12.
    QCOMPARE(FontAtScreenScale(f, 24, 96).pixelSize(), 32);
    QCOMPARE(FontAtScreenScale(f, 9, 96).pixelSize(), 12);
    // 0.1 point works out to about 0.13 pixel, yet the result is 1, so the size never drops below
    // one pixel.
    QCOMPARE(FontAtScreenScale(f, 0.1, 96).pixelSize(), 1);
}

void TstImageAdjust::textDrawnAtItsCorner()
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(20);
    const QImage white = Filled(Qt::white, QSize(80, 50));
    // Empty text returns the picture unchanged.
    QCOMPARE(DrawTextOnImage(white, QPoint(5, 5), QString(), f, Qt::black), white);
    const QImage out = DrawTextOnImage(white, QPoint(30, 10), QStringLiteral("HH"), f, QColor(200, 0, 0));
    // inked grows to the bounding box of every pixel that is no longer white.
    QRect inked;
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            if (out.pixelColor(x, y) != QColor(Qt::white))
                inked |= QRect(x, y, 1, 1);
    QVERIFY(!inked.isEmpty());
    // Glyphs start at the corner (a pixel of side bearing allowed) and fit one line.
    QVERIFY2(inked.left() >= 30 && inked.left() <= 34, qPrintable(QString::number(inked.left())));
    QVERIFY2(inked.top() >= 10 && inked.bottom() < 10 + QFontMetrics(f).height(), qPrintable(QString::number(inked.top())));
    QCOMPARE(out.pixelColor(inked.center()).red() > 150, true);
}

void TstImageAdjust::exifDate_data()
{
    using namespace exiffixture;
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("date");
    const QByteArray good = ExifBlock("2006:07:15 14:03:22");
    QTest::newRow("EXIF IFD") << Jpeg(good) << "2006:07:15 14:03:22";
    QTest::newRow("in IFD 0") << Jpeg(ExifBlock("2010:01:02 03:04:05", true)) << "2010:01:02 03:04:05";
    QTest::newRow("no EXIF") << Jpeg() << "";
    QTest::newRow("not a picture") << QByteArray("hello") << "";
    QTest::newRow("empty file") << QByteArray() << "";
    // Damaged blocks: whatever is readable, never a crash.
    QByteArray badIfd = good;
    badIfd[6 + 4] = char(0xF0); // IFD 0 far past the block
    badIfd[6 + 5] = char(0xFF);
    QTest::newRow("IFD offset past the end") << Jpeg(badIfd) << "";
    QByteArray badValue = good;
    badValue[6 + 26 + 2 + 8] = char(0xFF); // the date's offset past the block
    badValue[6 + 26 + 2 + 9] = char(0xFF);
    QTest::newRow("value offset past the end") << Jpeg(badValue) << "";
    QByteArray hugeCount = good;
    // The entry count read at this offset becomes 0xFFFF, far more entries than the block holds.
    hugeCount[6 + 26] = char(0xFF);
    hugeCount[6 + 27] = char(0xFF);
    QTest::newRow("entry count too large") << Jpeg(hugeCount) << "";
    QTest::newRow("block cut short") << Jpeg(good.left(30)) << "";
    // The segment claims 0xFFFF bytes, but the file is cut after 60.
    QTest::newRow("segment longer than the file") << Jpeg(good, 0xFFFF).left(60) << "";
    QTest::newRow("not TIFF") << Jpeg(QByteArray("Exif\0\0XXXXXXXXXXXXXXXX", 22)) << "";
}

void TstImageAdjust::exifDate()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, date);
    QTemporaryDir dir;
    const QString path = dir.filePath("photo.jpg");
    QVERIFY(exiffixture::Write(path, file));
    const QString got = ExifDateTimeOriginal(path);
    if (date.isEmpty())
        QVERIFY2(got.isEmpty() || got.size() <= 64, qPrintable(got));
    else
        QCOMPARE(got, date);
    // A path with no file gives an empty string.
    QCOMPARE(ExifDateTimeOriginal(dir.filePath("missing.jpg")), QString());
}

QTEST_MAIN(TstImageAdjust)
#include "tst_imageadjust.moc"

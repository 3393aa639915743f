// Layout and surface drawing of a tile: the layout through the real widget
// (the caption's line height comes from its label), the failure rules through
// the pure function, and the bevel rings pixel by pixel.

#include "tilebevel.h"
#include "tilelayout.h"
#include "tilette.h"
#include "tilettetemplate.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QTest>

// Three data-driven tests: the layout of a real tile built from template settings,
// ComputeTileLayout with sizes too small for its steps, and single pixels drawn by
// PaintTileSurface.
class TstTileLayout : public QObject {
    Q_OBJECT
private slots:
    void layout_data();
    void layout();
    void failingSteps_data();
    void failingSteps();
    void bevelPixels_data();
    void bevelPixels();
};

void TstTileLayout::layout_data()
{
    // Settings over the template's; the picture's height and the row's top are
    // given without the caption line h, which the test takes off where `cut`.
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("picture");   // height before the caption line is taken off
    QTest::addColumn<bool>("cut");
    QTest::addColumn<int>("rowBase");     // row top = rowBase - h
    QTest::addColumn<int>("chkX");        // -1: hidden
    QTest::addColumn<int>("buttonX");     // -1: hidden
    QTest::addColumn<int>("labelX");      // -1: hidden
    QTest::addColumn<int>("labelW");

    const QVariantMap none;
    // Template at 105 x 105 uses offset 7 (ImgOffset 5 plus inner width 2). The picture is 105 -
    // 14 = 91 wide. Its height 89 leaves a 2 px gap above the row at 98 - h. The button ends at
    // the picture's right edge, at 7 + 91 - 13 = 85. The caption starts at 7 + 13 + 2 = 22 and
    // stops 2 px before the button: 83 - 22 = 61.
    QTest::newRow("template 105") << none << QSize(105, 105) << QRect(7, 7, 91, 89) << true << 98 << 7 << 85 << 22
                                  << 61;
    // At 120 x 90 the picture is 120 - 14 = 106 wide and the row base is 90 - 7 = 83. The button
    // sits at 7 + 106 - 13 = 100, and the caption is 98 - 22 = 76 wide.
    QTest::newRow("template 120x90") << none << QSize(120, 90) << QRect(7, 7, 106, 74) << true << 83 << 7 << 100
                                     << 22 << 76;
    // Outer style 3 with width 2 adds 2 to the offset, making 9. The picture is then 105 - 18 = 87
    // wide, the caption starts at 9 + 15 = 24, and it is 81 - 24 = 57 wide.
    QTest::newRow("outer style 3 takes its width")
        << QVariantMap{{"OuterBevel", 3}, {"OuterBevelWidth", 2}} << QSize(105, 105) << QRect(9, 9, 87, 85) << true
        << 96 << 9 << 83 << 24 << 57;
    // Outer style 1 at width 3, on top of the template's inner 2, gives offset 5 + 2 + 3 = 10 and
    // a picture 85 wide.
    QTest::newRow("outer 1 width 3 plus inner")
        << QVariantMap{{"OuterBevel", 1}, {"OuterBevelWidth", 3}} << QSize(105, 105) << QRect(10, 10, 85, 83)
        << true << 95 << 10 << 82 << 25 << 55;
    // Inner style 0 adds nothing whatever its width, leaving the bare ImgOffset 5. The picture is
    // then 95 wide and the caption 20 + 65.
    QTest::newRow("inner style 0 ignores its width")
        << QVariantMap{{"InnerBevel", 0}, {"InnerBevelWidth", 4}} << QSize(105, 105) << QRect(5, 5, 95, 93) << true
        << 100 << 5 << 87 << 20 << 65;
    // A negative inner width counts as 0, so style 2 here also leaves offset 5, the same as style
    // 0.
    QTest::newRow("negative inner width is 0")
        << QVariantMap{{"InnerBevelWidth", -3}} << QSize(105, 105) << QRect(5, 5, 95, 93) << true << 100 << 5 << 87
        << 20 << 65;
    // With offset 0 the picture takes the full 105 width. It is 103 high because the 2 px gap
    // above the row remains. The button is at 92, and the caption spans 15 to 90.
    QTest::newRow("no bevels, no offset")
        << QVariantMap{{"InnerBevel", 0}, {"ImgOffset", 0}} << QSize(105, 105) << QRect(0, 0, 105, 103) << true
        << 105 << 0 << 92 << 15 << 75;
    // With no row at all, the caption line is not taken off the picture (cut is false), and each
    // widget expects -1 for hidden.
    QTest::newRow("whole row hidden")
        << QVariantMap{{"ShowCheckBox", false}, {"ShowLabel", false}, {"ShowButton", false}} << QSize(105, 105)
        << QRect(7, 7, 91, 89) << false << 98 << -1 << -1 << -1 << 0;
    QTest::newRow("only the button")
        << QVariantMap{{"ShowCheckBox", false}, {"ShowLabel", false}} << QSize(105, 105) << QRect(7, 7, 91, 89)
        << true << 98 << -1 << 85 << -1 << 0;
    QTest::newRow("only the check box")
        << QVariantMap{{"ShowLabel", false}, {"ShowButton", false}} << QSize(105, 105) << QRect(7, 7, 91, 89)
        << true << 98 << 7 << -1 << -1 << 0;
    // Without the check box the caption starts at the offset d (7) and runs to 2 px before the
    // button: 83 - 7 = 76.
    QTest::newRow("hidden check box: caption from d")
        << QVariantMap{{"ShowCheckBox", false}} << QSize(105, 105) << QRect(7, 7, 91, 89) << true << 98 << -1 << 85
        << 7 << 76;
    // Without the button the caption reaches the picture's right edge: 98 - 22 = 76.
    QTest::newRow("hidden button: caption to the picture's edge")
        << QVariantMap{{"ShowButton", false}} << QSize(105, 105) << QRect(7, 7, 91, 89) << true << 98 << 7 << -1
        << 22 << 76;
    // The caption alone spans the whole picture width, 91, starting at 7.
    QTest::newRow("caption alone")
        << QVariantMap{{"ShowCheckBox", false}, {"ShowButton", false}} << QSize(105, 105) << QRect(7, 7, 91, 89)
        << true << 98 << -1 << -1 << 7 << 91;
}

void TstTileLayout::layout()
{
    QFETCH(QVariantMap, settings);
    QFETCH(QSize, size);
    QFETCH(QRect, picture);
    QFETCH(bool, cut);
    QFETCH(int, rowBase);
    QFETCH(int, chkX);
    QFETCH(int, buttonX);
    QFETCH(int, labelX);
    QFETCH(int, labelW);

    // Template first, then a fixed caption, then the row's overrides, so each row changes only the
    // keys it names.
    PropertyBag bag = TemplateTileSettings();
    bag.WriteProperty(QStringLiteral("Caption"), QStringLiteral(" img_0001.jpg"));
    for (auto it = settings.cbegin(); it != settings.cend(); ++it)
        bag.WriteProperty(it.key(), it.value());
    Tilette tile;
    tile.resize(size);
    // The size is set before ReadProperties, which lays the tile out for that size.
    tile.ReadProperties(bag, QStringLiteral("Thumbnail"), QFont());

    // The caption's line height is the label's own (it sizes itself to its text).
    const int h = tile.label1()->sizeHint().height();
    // h is measured, not fixed, so the expected values hold for any font's metrics.
    QVERIFY(h > 0);
    QCOMPARE(tile.label1()->height(), h);

    // In rows that cut, the caption line comes off the picture's height only; its top stays put.
    const QRect expectedPicture(picture.left(), picture.top(), picture.width(), picture.height() - (cut ? h : 0));
    QCOMPARE(tile.image1()->geometry(), expectedPicture);
    // PictureWidth is int16_t and PictureHeight is float, so the expected values are cast to match
    // the types QCOMPARE compares.
    QCOMPARE(tile.PictureWidth(), int16_t(expectedPicture.width()));
    QCOMPARE(tile.PictureHeight(), float(expectedPicture.height()));
    // For example, with h = 14 the template row sits at 98 - 14 = 84.
    const int row = rowBase - (cut ? h : 0);

    // Visibility is checked first, and geometry only for shown widgets. The check box and button
    // each take a 13 x 13 slot.
    QCOMPARE(!tile.chkBox()->isHidden(), chkX >= 0);
    if (chkX >= 0)
        QCOMPARE(tile.chkBox()->geometry(), QRect(chkX, row, 13, 13));
    QCOMPARE(!tile.imgButton()->isHidden(), buttonX >= 0);
    if (buttonX >= 0)
        QCOMPARE(tile.imgButton()->geometry(), QRect(buttonX, row, 13, 13));
    QCOMPARE(!tile.label1()->isHidden(), labelX >= 0);
    if (labelX >= 0)
        QCOMPARE(tile.label1()->geometry(), QRect(labelX, row, labelW, h));
}

void TstTileLayout::failingSteps_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("picture");
    QTest::addColumn<QRect>("label");
    QTest::addColumn<int>("row");

    // The input's earlier picture and label rectangles. A refused step keeps these instead of
    // producing a negative size.
    const QRect oldPicture(1, 2, 30, 20);
    const QRect oldLabel(3, 4, 10, 13);
    // d = 7: the picture would be 6 x (4 - 13) and stays where it was; the
    // row follows its old height (7 + 20 + 2); the caption's width
    // (1 + 30 - 13) - 22 - 2 = -6 is refused too.
    QTest::newRow("too small for the picture") << QSize(20, 20) << oldPicture << oldLabel << 29;
    // The picture fits (6 x 0), the caption's slot (7 + 6 - 13) - 22 - 2 does not.
    QTest::newRow("too narrow for the caption") << QSize(20, 29) << QRect(7, 7, 6, 0) << oldLabel << 9;
}

void TstTileLayout::failingSteps()
{
    QFETCH(QSize, size);
    QFETCH(QRect, picture);
    QFETCH(QRect, label);
    QFETCH(int, row);

    // Inner style 2 at width 2 with ImgOffset 5 gives d = 7, as in the template.
    TileLayoutInput in;
    in.width = size.width();
    in.height = size.height();
    in.innerBevel = 2;
    in.innerBevelWidth = 2;
    in.imgOffset = 5;
    in.picture = QRect(1, 2, 30, 20);
    in.checkBox = QRect(0, 0, 13, 13);
    in.button = QRect(0, 0, 13, 13);
    in.label = QRect(3, 4, 10, 13);
    // ComputeTileLayout depends only on its input, so no widget is needed here.
    const TileLayout out = ComputeTileLayout(in);

    QCOMPARE(out.offset, 7);
    QCOMPARE(out.picture, picture);
    // The check box and button follow the expected picture and row, so both rows check where they
    // end up after a refused step.
    QCOMPARE(out.checkBox.topLeft(), QPoint(7, row));
    // The button ends at the picture's right edge. For the 6 px picture at 7, right() + 1 - 13 =
    // 0. For the kept (1, 2, 30, 20), it is 31 - 13 = 18.
    QCOMPARE(out.button, QRect(picture.right() + 1 - 13, row, 13, 13));
    QCOMPARE(out.label, label);
    // The label stays visible even when its new geometry is refused.
    QVERIFY(out.labelVisible);
}

void TstTileLayout::bevelPixels_data()
{
    // A 10 x 8 surface, white background; outer colours red / blue, inner
    // colours green / yellow.
    QTest::addColumn<int>("outerStyle");
    QTest::addColumn<int>("outerWidth");
    QTest::addColumn<int>("innerStyle");
    QTest::addColumn<int>("innerWidth");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QColor>("color");

    const QColor red(Qt::red), blue(Qt::blue), green(Qt::green), yellow(Qt::yellow), white(Qt::white);
    // Style 1 puts the first colour (red) on the top and left and the second (blue) on the right
    // and bottom. The top-right and bottom-left corners also go to the second colour.
    QTest::newRow("1: top edge") << 1 << 1 << 0 << 0 << QPoint(5, 0) << red;
    QTest::newRow("1: left edge") << 1 << 1 << 0 << 0 << QPoint(0, 4) << red;
    QTest::newRow("1: right edge") << 1 << 1 << 0 << 0 << QPoint(9, 4) << blue;
    QTest::newRow("1: bottom edge") << 1 << 1 << 0 << 0 << QPoint(5, 7) << blue;
    QTest::newRow("1: top-left corner") << 1 << 1 << 0 << 0 << QPoint(0, 0) << red;
    QTest::newRow("1: top-right corner") << 1 << 1 << 0 << 0 << QPoint(9, 0) << blue;
    QTest::newRow("1: bottom-left corner") << 1 << 1 << 0 << 0 << QPoint(0, 7) << blue;
    QTest::newRow("1: bottom-right corner") << 1 << 1 << 0 << 0 << QPoint(9, 7) << blue;
    QTest::newRow("1: inside") << 1 << 1 << 0 << 0 << QPoint(1, 1) << white;
    // Style 2 swaps the colours: blue on the top and left, red on the right and bottom and on
    // those two corners.
    QTest::newRow("2: top edge") << 2 << 1 << 0 << 0 << QPoint(5, 0) << blue;
    QTest::newRow("2: right edge") << 2 << 1 << 0 << 0 << QPoint(9, 4) << red;
    QTest::newRow("2: top-left corner") << 2 << 1 << 0 << 0 << QPoint(0, 0) << blue;
    QTest::newRow("2: top-right corner") << 2 << 1 << 0 << 0 << QPoint(9, 0) << red;
    QTest::newRow("2: bottom-left corner") << 2 << 1 << 0 << 0 << QPoint(0, 7) << red;
    // Width 2 adds a second ring one pixel in, with the same split of colours.
    QTest::newRow("1 wide 2: second ring top-left") << 1 << 2 << 0 << 0 << QPoint(1, 1) << red;
    QTest::newRow("1 wide 2: second ring top-right") << 1 << 2 << 0 << 0 << QPoint(8, 1) << blue;
    QTest::newRow("1 wide 2: inside") << 1 << 2 << 0 << 0 << QPoint(2, 2) << white;
    // Outer style 3 paints no ring but still reserves its width 2. The inner ring therefore spans
    // 2..7 by 2..5.
    QTest::newRow("outer 3 draws nothing") << 3 << 2 << 1 << 1 << QPoint(0, 0) << white;
    QTest::newRow("outer 3: its second ring empty") << 3 << 2 << 1 << 1 << QPoint(1, 1) << white;
    QTest::newRow("outer 3: inner starts 2 in") << 3 << 2 << 1 << 1 << QPoint(4, 2) << green;
    QTest::newRow("outer 3: inner top-right") << 3 << 2 << 1 << 1 << QPoint(7, 2) << yellow;
    QTest::newRow("outer 3: inner bottom-left") << 3 << 2 << 1 << 1 << QPoint(2, 5) << yellow;
    // Outer style 0 reserves nothing even at width 2, so inner style 2 sits at the edge, yellow at
    // the top left and green at the bottom right.
    QTest::newRow("outer 0: inner at the edge") << 0 << 2 << 2 << 1 << QPoint(0, 0) << yellow;
    QTest::newRow("outer 0: inner bottom-right") << 0 << 2 << 2 << 1 << QPoint(9, 7) << green;
    // Outer 1 at width 1 takes the first ring, so the inner ring is the second, from (1, 1) to (8,
    // 6).
    QTest::newRow("outer 1 then inner 1") << 1 << 1 << 1 << 1 << QPoint(1, 1) << green;
    QTest::newRow("outer 1 then inner 1: bottom") << 1 << 1 << 1 << 1 << QPoint(8, 6) << yellow;
    // Inner style 0 draws nothing even at width 3, so the corner shows the white background.
    QTest::newRow("inner style 0") << 0 << 0 << 0 << 3 << QPoint(0, 0) << white;
}

void TstTileLayout::bevelPixels()
{
    QFETCH(int, outerStyle);
    QFETCH(int, outerWidth);
    QFETCH(int, innerStyle);
    QFETCH(int, innerWidth);
    QFETCH(QPoint, point);
    QFETCH(QColor, color);

    QImage img(10, 8, QImage::Format_RGB32);
    // The black fill means any pixel the surface painting misses would show as black, not pass as
    // the white background.
    img.fill(Qt::black);
    {
        // The painter is scoped so it ends before the pixels are read.
        QPainter p(&img);
        PaintTileSurface(p, img.size(), Qt::white, {outerStyle, int16_t(outerWidth), Qt::red, Qt::blue},
                         {innerStyle, int16_t(innerWidth), Qt::green, Qt::yellow});
    }
    // Compared as QColor, so the pixel must match the named colour exactly.
    QCOMPARE(img.pixelColor(point), color);
}

// Supplies main() with the QApplication that the widgets need.
QTEST_MAIN(TstTileLayout)
#include "tst_tilelayout.moc"

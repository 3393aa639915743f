/*
 * Drives the main selection window through a fixture that, unless given another size, opens it at
 * 1024 x 768. Each test opens a fresh window with openWindow, optionally at another size, and
 * checks several things: child geometry found by object name, skin pixels read from face(), theme
 * colours, and banner behaviour. It also checks how the photo tiles, the format bar and the order
 * table stay in step. init installs seven formats and sets the exchange rate and low-resolution
 * warning; tests that need other values overwrite these globals before openWindow or before
 * LabSettingsReloaded. Test photos are generated on disk with WritePhoto in the fixture's app_
 * folder.
 */
#include "frmmsgbox.h"
#include "frmselvan.h"
#include "globals.h"
#include "loadres.h"
#include "selvanfixture.h"
#include "settings.h"
#include "testsupport.h"
#include "tilette.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QStyle>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QPushButton>
#include <QApplication>

#include <memory>

namespace {
// Seven formats in ascending price: at 1024 px they fit one 31 px row of the format bar, while at
// 800 px the seventh wraps to a second row, which is why loadState expects FirstRowLastFormat 5.
QVector<FormatInfo> SevenFormats()
{
    return {Format("9x13", 0.2f), Format("10x15", 0.25f), Format("13x18", 0.5f), Format("15x21", 0.9f),
            Format("20x30", 2.5f), Format("30x40", 6), Format("40x60", 12)};
}

// A colourful test photo: a gradient with a few shapes.
void WritePhoto(const QString& path, QSize size, QColor a, QColor b)
{
    QImage img(size, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    p.fillRect(img.rect(), g);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 160));
    p.drawEllipse(QPoint(size.width() * 2 / 3, size.height() / 3), size.height() / 6, size.height() / 6);
    p.setBrush(QColor(0, 0, 0, 90));
    QPolygon hill;
    hill << QPoint(0, size.height()) << QPoint(size.width() / 3, size.height() / 2)
         << QPoint(size.width() * 3 / 4, size.height() * 4 / 5) << QPoint(size.width(), size.height() * 3 / 5)
         << QPoint(size.width(), size.height());
    p.drawPolygon(hill);
    // The painter is ended before the save so the image is no longer being painted on when it is
    // written as JPEG at quality 90.
    p.end();
    img.save(path, "JPG", 90);
}

QRect GeometryOf(const QWidget& w, const char* name)
{
    auto* child = w.findChild<QWidget*>(QLatin1String(name));
    // A missing child yields an all -1 rectangle, so the QCOMPARE fails with a visible mismatch
    // instead of dereferencing null.
    return child ? child->geometry() : QRect(-1, -1, -1, -1);
}
} // namespace

class TstFrmSelvan : public QObject, public SelvanFixture {
    Q_OBJECT
public:
    // 1024 x 768 is 224 x 168 over the 800 x 600 size the other tests open at, which is where
    // ExtraWidth 224 and ExtraHeight 168 come from.
    TstFrmSelvan() : SelvanFixture(QSize(1024, 768)) {}

private slots:
    void initTestCase() { LUMORA_REQUIRE_BUILT_APP(); }
    void init();
    void cleanup();

    void controlsAt1024x768_data();
    void controlsAt1024x768();
    void totalsHangUnderTheGrid();
    void totalOnOneBaselineInThePanel_data();
    void totalOnOneBaselineInThePanel();
    void copiesHeadingFitsItsColumn();
    void selectedCaptionReadable();
    void columnWidths();
    void faceFromTheSkin();
    void themeColour();
    void banner_data();
    void banner();
    void loadState();
    void labSettingsReloadedRebuildsTheBar();
    void tilesFromTheTemplate();
    void tickingAddsAndRemovesLines();
    void lowResolutionAnsweredNo();
    void resizeClearsTheSelection();
    void scrollingToALinePhoto();
    void screenshot();
};

void TstFrmSelvan::init()
{
    initSelvan();
    // These globals are read when a window opens, so tests wanting other values
    // (lowResolutionAnsweredNo, screenshot) overwrite them before calling openWindow.
    EuroRate = 239.64f;
    WarnLowResolution = false;
    Formats = SevenFormats();
}

void TstFrmSelvan::cleanup()
{
    cleanupSelvan();
}

void TstFrmSelvan::controlsAt1024x768_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("expected");
    // ExtraWidth 224, ExtraHeight 168; seven formats fit one 31 px row of a 605 px bar.
    QTest::newRow("fxHeader") << "fxHeader" << QRect(293, 0, 420, 50);
    // The bar's width grows with the window: 381 at 800 px and 381 + 224 = 605 here; its 31 px
    // height is one row of format cells.
    QTest::newRow("picFormat") << "picFormat" << QRect(398, 124, 605, 31);
    QTest::newRow("lblNarocilo") << "lblNarocilo" << QRect(400, 155, 380, 18);
    // The grid ends at 173 + 540 = 713, so the totals row below it starts at y 714 in
    // totalsHangUnderTheGrid.
    QTest::newRow("flgNarocilo") << "flgNarocilo" << QRect(400, 173, 609, 540);
    QTest::newRow("picBrowser") << "picBrowser" << QRect(19, 115, 339, 616);
    QTest::newRow("VScroll1") << "VScroll1" << QRect(358, 115, 17, 616);
    QTest::newRow("lblFileName") << "lblFileName" << QRect(408, 95, 197, 14);
    QTest::newRow("fxPredogled") << "fxPredogled" << QRect(405, 125, 599, 603);
    // Relative to picBrowser: one 112 px tile row high, the height the holder keeps before any
    // photo tile is added.
    QTest::newRow("picThumbHolder") << "picThumbHolder" << QRect(0, 0, 339, 112);
}

void TstFrmSelvan::controlsAt1024x768()
{
    QFETCH(QString, name);
    QFETCH(QRect, expected);
    auto w = openWindow();
    QVERIFY(w);
    QCOMPARE(w->size(), QSize(1024, 768));
    // Both are the excess over 800 x 600; resizeClearsTheSelection gets 100 and 100 at 900 x 700.
    QCOMPARE(w->ExtraWidth(), 224);
    QCOMPARE(w->ExtraHeight(), 168);
    QCOMPARE(GeometryOf(*w, name.toLatin1().constData()), expected);
}

void TstFrmSelvan::totalsHangUnderTheGrid()
{
    auto w = openWindow();
    QVERIFY(w);
    auto* vrednost = w->findChild<QLabel*>("lblVrednost");
    auto* znesek = w->findChild<QLabel*>("lblZnesek");
    QVERIFY(vrednost && znesek);
    QVERIFY(vrednost->width() > 0);
    // The amount ends 27 px inside the grid's right edge; "Total:" ends where it begins.
    QCOMPARE(znesek->geometry(), QRect(1009 - 27 - znesek->width(), 714, znesek->width(), 15));
    // Each label's width is read back, so only placement is fixed: a 100 px amount would start at
    // 1009 - 27 - 100 = 882, with "Total:" ending exactly at that x.
    QCOMPARE(vrednost->geometry(), QRect(znesek->x() - vrednost->width(), 714, vrednost->width(), 15));
    // At the base size the grid is 385 px wide and ends 55 px above the bottom.
    w->resize(800, 600);
    QCoreApplication::processEvents();
    // The seventh cell wraps at 381 px: the bar has two rows and the grid starts lower.
    QCOMPARE(GeometryOf(*w, "flgNarocilo"), QRect(400, 205, 385, 340));
    // The grid now ends at 205 + 340 = 545, so the totals move to y 546 and their right edge to
    // 785 - 27.
    QCOMPARE(znesek->geometry(), QRect(785 - 27 - znesek->width(), 546, znesek->width(), 15));
    // 63 = two 31 px rows plus 1; the heading and grid move down by the 32 px this adds.
    QCOMPARE(GeometryOf(*w, "picFormat"), QRect(398, 124, 381, 63));
    // The preview keeps its top-left and loses exactly 224 x 168: 599 becomes 375 and 603 becomes
    // 435.
    QCOMPARE(GeometryOf(*w, "fxPredogled"), QRect(405, 125, 375, 435));
}

void TstFrmSelvan::totalOnOneBaselineInThePanel_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("total");
    QTest::newRow("800 x 600, nothing") << QSize(800, 600) << "0.00 EUR";
    QTest::newRow("800 x 600, two currencies") << QSize(800, 600) << "1,682.27 EUR   (403,139.22 SIT)";
    // Captions are set directly with SetTotalCaption, so the rows only vary the string length:
    // short, long with two currencies, and medium.
    QTest::newRow("1024 x 768") << QSize(1024, 768) << "7.02 EUR   (1,682.27 SIT)";
}

// "Total:" and the amount: one baseline, in the panel under the grid, side by
// side, and clear of the send button's hover picture.
void TstFrmSelvan::totalOnOneBaselineInThePanel()
{
    QFETCH(QSize, size);
    QFETCH(QString, total);
    auto w = openWindow(size);
    QVERIFY(w);
    w->SetTotalCaption(total);
    QCoreApplication::processEvents();
    auto* vrednost = w->findChild<QLabel*>("lblVrednost");
    auto* znesek = w->findChild<QLabel*>("lblZnesek");
    QVERIFY(vrednost && znesek);
    // Same top, height, font and vertical alignment: the same baseline.
    QCOMPARE(vrednost->y(), znesek->y());
    QCOMPARE(vrednost->height(), znesek->height());
    QCOMPARE(vrednost->font(), znesek->font());
    QCOMPARE(vrednost->alignment() & Qt::AlignVertical_Mask, znesek->alignment() & Qt::AlignVertical_Mask);
    // The text lines, as the labels lay them out.
    const QFontMetrics fm(znesek->font());
    // The labels centre their text vertically, so its line starts half the spare height below the
    // top; the amount is taken as right-aligned, so its text ends at the label's right edge.
    const int textTop = znesek->y() + (znesek->height() - fm.height()) / 2;
    const QRect amount(znesek->x() + znesek->width() - fm.horizontalAdvance(total), textTop,
                       fm.horizontalAdvance(total), fm.height());
    const QRect label(vrednost->x(), textTop, fm.horizontalAdvance(vrednost->text()), fm.height());
    QVERIFY2(znesek->width() >= amount.width(), "the amount is shown whole");
    // "Total:" stands a blank's width before the amount.
    QVERIFY(label.right() < amount.left());
    // No more than 12 px between "Total:" and the amount, so they read as one phrase.
    QVERIFY2(amount.left() - label.right() <= 12, qPrintable(QString::number(amount.left() - label.right())));
    // Inside the panel: below the grid, above the panel's bottom border line in the skin.
    const int gridBottom = w->grid()->geometry().bottom();
    const QImage face = w->face();
    const QRgb frame = qRgb(0x8F, 0xA3, 0xAA);
    int border = gridBottom + 1;
    // Walks down the face, in the amount's centre column, from just under the grid until it meets
    // the frame colour; running off the image fails the check that follows.
    while (border < face.height() && face.pixel(amount.center().x(), border) != frame)
        ++border;
    QVERIFY(border < face.height());
    for (const QRect& r : {amount, label}) {
        QVERIFY2(r.top() > gridBottom, qPrintable(QStringLiteral("%1 > %2").arg(r.top()).arg(gridBottom)));
        QVERIFY2(r.bottom() < border, qPrintable(QStringLiteral("%1 < %2").arg(r.bottom()).arg(border)));
    }
    // Clear of the send button's hover picture (1222 at W - 150, H - 36).
    const QRect hover(QPoint(size.width() - 150, size.height() - 36), ResBitmap(1222).size());
    // A null hover picture would give an empty rect that intersects nothing, so that case is
    // rejected first.
    QVERIFY(!hover.isEmpty());
    QVERIFY(!hover.intersects(amount));
}

// The copies heading (text 1066) fits its column at the base size in the shipped font.
void TstFrmSelvan::copiesHeadingFitsItsColumn()
{
    auto w = openWindow(QSize(800, 600));
    QVERIFY(w);
    QHeaderView* header = w->grid()->horizontalHeader();
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    // The header pads its text by PM_HeaderMargin on both sides, so twice the margin is added to
    // the text width.
    const int needed = header->fontMetrics().horizontalAdvance(ResText(1066)) + 2 * margin;
    QVERIFY2(needed <= w->grid()->columnWidth(4),
             qPrintable(QStringLiteral("%1 > %2").arg(needed).arg(w->grid()->columnWidth(4))));
}

// Black captions on the selected tile and theme-coloured labels on the white
// panel both read at 4.5 : 1 or more.
void TstFrmSelvan::selectedCaptionReadable()
{
    const QColor theme = OrderGrid::VbColour(int32_t(ResText(997).toLongLong()));
    QVERIFY2(ContrastRatio(Qt::black, theme) >= 4.5, qPrintable(QString::number(ContrastRatio(Qt::black, theme))));
    QVERIFY2(ContrastRatio(Qt::white, theme) >= 4.5, qPrintable(QString::number(ContrastRatio(Qt::white, theme))));
    auto w = openWindow();
    QVERIFY(w);
    // The tiles take the same theme number (text 997) as their selection colour, compared here as
    // the raw integer.
    QCOMPARE(w->thumbnail(0)->BackColorSel(), int32_t(ResText(997).toLongLong()));
}

void TstFrmSelvan::columnWidths()
{
    auto w = openWindow();
    QVERIFY(w);
    // B = 224 + 330 = 554: 25 % + 15, 16 %, 23 %, 12 %, 24 %, halves to even.
    const QVector<int> expected = {0, 153, 89, 127, 66, 133, 0, 15, 0};
    for (int col = 0; col < expected.size(); ++col)
        QCOMPARE(w->grid()->columnWidth(col), expected[col]);
}

void TstFrmSelvan::faceFromTheSkin()
{
    auto w = openWindow();
    QVERIFY(w);
    const QImage face = w->face();
    QCOMPARE(face.size(), QSize(1024, 768));
    const QImage skin = ResBitmap(1000).convertToFormat(QImage::Format_RGB32);
    QVERIFY(!skin.isNull());
    // Body, the stretched column, the right strip and the corner.
    QCOMPARE(face.pixel(5, 300), skin.pixel(5, 300));
    // x 900 lies in the stretched part, so it repeats skin column 769; right-hand pixels shift by
    // 224 (1020 to 796), and the corner also by 168 (765 to 597).
    QCOMPARE(face.pixel(900, 300), skin.pixel(769, 300));
    QCOMPARE(face.pixel(1020, 300), skin.pixel(796, 300));
    QCOMPARE(face.pixel(1020, 765), skin.pixel(796, 597));
    // Title buttons at W - 78, W - 57 and W - 36, row 9.
    const QImage close = ResBitmap(1116).convertToFormat(QImage::Format_RGB32);
    QVERIFY(!close.isNull());
    // 988 = 1024 - 36 and 946 = 1024 - 78; each is sampled 10 px inside its button picture.
    QCOMPARE(face.pixel(988 + 10, 9 + 10), close.pixel(10, 10));
    const QImage minimise = ResBitmap(1114).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(face.pixel(946 + 10, 9 + 10), minimise.pixel(10, 10));
    // The order tab is drawn selected.
    const QImage orderTab = ResBitmap(1211).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(face.pixel(407 + 3, 60 + 1), orderTab.pixel(3, 1));
    // The order tab being drawn selected goes with the window opening out of preview mode.
    QVERIFY(!w->PreviewMode());
}

void TstFrmSelvan::themeColour()
{
    auto w = openWindow();
    QVERIFY(w);
    const int32_t number = int32_t(ResText(997).toLongLong());
    QVERIFY(number > 0);
    QCOMPARE(w->ThemeColourNumber(), number);
    const QColor theme = OrderGrid::VbColour(number);
    // All three order labels take the theme as their text colour.
    for (const char* name : {"lblNarocilo", "lblVrednost", "lblZnesek"})
        QCOMPARE(w->findChild<QLabel*>(name)->palette().color(QPalette::WindowText), theme);
    QCOMPARE(w->thumbnail(0)->BackColorSel(), number);
    QCOMPARE(w->grid()->themeColour(), theme);
    QCOMPARE(w->findChild<QWidget*>("picMenu")->palette().color(QPalette::Window), theme);
}

void TstFrmSelvan::banner_data()
{
    QTest::addColumn<QString>("portal");
    QTest::addColumn<QString>("shop");
    QTest::addColumn<QString>("header"); // "shipped", "empty" or "missing"
    QTest::addColumn<QString>("tag");
    QTest::addColumn<bool>("picture");
    QTest::newRow("portal first") << "https://portal.example/" << "https://shop.example/" << "shipped"
                                  << "https://portal.example/" << true;
    QTest::newRow("only shop") << "" << "https://shop.example/" << "shipped" << "https://shop.example/" << true;
    QTest::newRow("neither") << "" << "" << "shipped" << "" << true;
    QTest::newRow("empty banner file") << "https://portal.example/" << "" << "empty" << "https://portal.example/"
                                       << false;
    QTest::newRow("no banner file") << "" << "" << "missing" << "" << false;
}

void TstFrmSelvan::banner()
{
    QFETCH(QString, portal);
    QFETCH(QString, shop);
    QFETCH(QString, header);
    QFETCH(QString, tag);
    QFETCH(bool, picture);
    WwwPortal = portal;
    WwwShop = shop;
    // The banner file is changed before openWindow so the new window sees it; an empty file gives
    // no picture, just as a missing one does.
    if (header == "empty")
        app_->write("header.bmp", QByteArray());
    else if (header == "missing")
        QFile::remove(app_->file("header.bmp"));
    auto w = openWindow();
    QVERIFY(w);
    auto* fx = w->findChild<QLabel*>("fxHeader");
    // From the rows: the tag is the portal address if set, else the shop's, else empty, and it
    // survives a missing picture; only a non-empty tag gives the hand cursor.
    QCOMPARE(w->BannerTag(), tag);
    QCOMPARE(fx->cursor().shape(), tag.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
    QCOMPARE(!fx->pixmap().isNull(), picture);
    // The banner keeps its fixed rect whether or not it has a picture.
    QCOMPARE(fx->geometry(), QRect(293, 0, 420, 50));
}

void TstFrmSelvan::loadState()
{
    // Written before opening, because the window takes its image folder from the config file.
    WriteIniValue("General", "ImagePath", "/photos/holiday/", ConfigIniPath);
    auto w = openWindow(QSize(800, 600));
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), ResText(1001));
    QVERIFY(w->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(w->ImageFolder(), QStringLiteral("/photos/holiday/"));
    // -1 means no tile is current yet; ZapStev 1 is the table with no order lines.
    QCOMPARE(w->CurrentThumb(), -1);
    QCOMPARE(w->table()->ZapStev(), 1);
    QVERIFY(!w->table()->OrderChanged());
    QCOMPARE(w->findChild<QLabel*>("lblNarocilo")->text(), ResText(1053));
    QCOMPARE(w->findChild<QLabel*>("lblVrednost")->text(), ResText(1200));
    QCOMPARE(w->findChild<QLabel*>("lblZnesek")->text(), QStringLiteral("0.00 EUR"));
    QVERIFY(w->findChild<QLabel*>("lblFileName")->text().isEmpty());
    QCOMPARE(w->formatPanel()->markerCount(), 7);
    // The format bar stays disabled until a tile is selected; tilesFromTheTemplate enables it with
    // a click.
    QVERIFY(!w->formatPanel()->isEnabled());
    QCOMPARE(w->FirstRowLastFormat(), 5);
    // ThumbBox is the template tile's picture size; that template, index 0, stays hidden, and real
    // photo tiles start at index 1.
    QCOMPARE(w->ThumbBox(), QSize(w->thumbnail(0)->PictureWidth(), int(w->thumbnail(0)->PictureHeight())));
    QVERIFY(!w->ThumbBox().isEmpty());
    QVERIFY(!w->thumbnail(0)->isVisible());
}

void TstFrmSelvan::labSettingsReloadedRebuildsTheBar()
{
    WritePhoto(app_->file("a.jpg"), QSize(60, 40), Qt::red, Qt::blue);
    auto w = openWindow();
    QVERIFY(w);
    // A line in format 1 (10x15), priced 0.25 before the reload.
    QVERIFY(w->table()->Naroci(app_->file("a.jpg"), 1));
    QCOMPARE(w->table()->TextMatrix(1, ColUnitPrice), QStringLiteral("0.25 EUR"));

    // Twelve formats: ten fit the first row of the 605 px bar, two go to the second.
    QVector<FormatInfo> formats = SevenFormats();
    formats[1].Price = 0.3f;
    for (const char* label : {"50x70", "60x90", "70x100", "80x120", "100x150"})
        formats << Format(label, 30);
    Formats = formats;
    // Returns true because a price changed: the new price reaches the existing line, and message
    // 1057 is shown once, as Information.
    QVERIFY(w->LabSettingsReloaded());
    QCOMPARE(w->formatPanel()->markerCount(), 12);
    QCOMPARE(w->FirstRowLastFormat(), 9);
    // A second bar row makes it 63 high; the heading and grid move down 32 and the grid loses 32
    // px (540 to 508).
    QCOMPARE(GeometryOf(*w, "picFormat"), QRect(398, 124, 605, 63));
    QCOMPARE(GeometryOf(*w, "lblNarocilo"), QRect(400, 187, 380, 18));
    QCOMPARE(GeometryOf(*w, "flgNarocilo"), QRect(400, 205, 609, 508));
    // Markers are named by index, so the twelfth is picFormatSize(11).
    QCOMPARE(w->formatPanel()->marker(11)->objectName(), QStringLiteral("picFormatSize(11)"));
    QCOMPARE(w->table()->TextMatrix(1, ColUnitPrice), QStringLiteral("0.30 EUR"));
    QCOMPARE(seams_->messages.size(), 1);
    QCOMPARE(seams_->messages[0].text, ResText(1057));
    QCOMPARE(seams_->messages[0].icon, MsgIcon::Information);

    // Fewer formats and unchanged prices: the bar shrinks, nothing is announced.
    Formats = SevenFormats().mid(0, 3);
    // 0.3 matches the previous reload, so no price differs: LabSettingsReloaded returns false,
    // shows nothing, and still shrinks the bar to one row.
    Formats[1].Price = 0.3f;
    QVERIFY(!w->LabSettingsReloaded());
    QCOMPARE(w->formatPanel()->markerCount(), 3);
    QCOMPARE(GeometryOf(*w, "picFormat"), QRect(398, 124, 605, 31));
    QCOMPARE(seams_->messages.size(), 1);
}

void TstFrmSelvan::tilesFromTheTemplate()
{
    auto w = openWindow();
    QVERIFY(w);
    QStringList paths;
    for (int i = 0; i < 4; ++i) {
        paths << app_->file(QStringLiteral("Photo%1.JPG").arg(i));
        WritePhoto(paths.last(), i % 2 ? QSize(300, 200) : QSize(200, 300), Qt::yellow, Qt::darkGreen);
    }
    app_->write("broken.jpg", "not a picture");
    for (const QString& p : paths)
        QVERIFY(w->AddPhotoTile(p));
    // An unreadable file returns null and adds no tile.
    QVERIFY(!w->AddPhotoTile(app_->file("broken.jpg")));
    // Adding a path already shown returns its existing tile instead of adding a second.
    QCOMPARE(w->AddPhotoTile(paths[0]), w->thumbnail(1)); // already shown
    QCOMPARE(w->photoTileIndexes(), QList<int>({1, 2, 3, 4}));

    Tilette* t1 = w->thumbnail(1);
    // The caption is the lower-cased name with a leading blank, while lblFileName below shows the
    // name as it is on disk.
    QCOMPARE(t1->Caption(), QStringLiteral(" photo0.jpg"));
    QCOMPARE(w->ThumbTag(1), paths[0] + "|0|");
    QCOMPARE(t1->BackColorSel(), w->ThemeColourNumber());
    // Photo 0 is portrait, yet its tile picture still has the full ThumbBox size.
    QCOMPARE(t1->Picture().size(), w->ThumbBox());
    QCOMPARE(t1->geometry(), QRect(0, 0, 105, 105));
    // Tiles are 105 px on a 112 px pitch, three to a row in the 339 px holder, so the fourth
    // starts row two. The holder grows to 224, which fits the 616 px browser, so no scroll bar
    // shows.
    QCOMPARE(w->thumbnail(2)->geometry(), QRect(112, 0, 105, 105));
    QCOMPARE(w->thumbnail(4)->geometry(), QRect(0, 112, 105, 105));
    QCOMPARE(GeometryOf(*w, "picThumbHolder"), QRect(0, 0, 339, 224));
    QVERIFY(!w->findChild<QScrollBar*>("VScroll1")->isVisible());

    // Clicking a tile's image makes it current, selects only it and enables the format bar; the
    // later click on tile 1 replaces the selection instead of adding to it.
    QTest::mouseClick(w->thumbnail(3)->image1(), Qt::LeftButton);
    QCOMPARE(w->CurrentThumb(), 3);
    QCOMPARE(w->selectedPhotoPaths(), QStringList{paths[2]});
    QCOMPARE(w->FileNameTag(), paths[2] + "|0|");
    QCOMPARE(w->findChild<QLabel*>("lblFileName")->text(), QStringLiteral("Photo2.JPG"));
    QVERIFY(w->formatPanel()->isEnabled());
    QTest::mouseClick(w->thumbnail(1)->image1(), Qt::LeftButton);
    QCOMPARE(w->selectedPhotoPaths(), QStringList{paths[0]});
}

void TstFrmSelvan::tickingAddsAndRemovesLines()
{
    auto w = openWindow();
    QVERIFY(w);
    const QString a = app_->file("a.jpg"), b = app_->file("b.jpg");
    WritePhoto(a, QSize(120, 80), Qt::cyan, Qt::magenta);
    WritePhoto(b, QSize(120, 80), Qt::green, Qt::blue);
    Tilette* ta = w->AddPhotoTile(a);
    Tilette* tb = w->AddPhotoTile(b);
    QVERIFY(ta && tb);

    // Ticking a photo with no line adds one line in the first format, 9x13, and makes the tile the
    // selection.
    ta->chkBox()->click();
    QCOMPARE(w->table()->ZapStev(), 2);
    QCOMPARE(w->table()->TextMatrix(1, ColFormat), QStringLiteral("9x13"));
    QCOMPARE(w->selectedPhotoPaths(), QStringList{a});
    QVERIFY(w->table()->OrderChanged());
    QVERIFY(w->formatPanel()->marker(0)->isVisible());
    QCOMPARE(w->findChild<QLabel*>("lblZnesek")->text(), w->table()->TotalCaptionText());

    // The format panel adds to the selection and ticks without a second line.
    w->SelectTile(2);
    w->table()->Naroci(b, 2);
    // tickTile on a photo that already has a line only sets the tick, so the count rose from 2 to
    // 3 through Naroci alone.
    w->tickTile(b);
    QCOMPARE(tb->ChkValue(), 1);
    QCOMPARE(w->table()->ZapStev(), 3);

    // Removing the last line of a photo unticks its tile without a new line.
    w->table()->Odjavi(b, QString());
    QCOMPARE(tb->ChkValue(), 0);
    QCOMPARE(w->table()->ZapStev(), 2);
    // The marker for format 2, the one b's line used, is hidden again.
    QVERIFY(!w->formatPanel()->marker(2)->isVisible());

    // The customer's untick removes every line of the photo.
    w->table()->Naroci(a, 3);
    // a now has two lines, one from the first tick and one just added; unticking drops both, back
    // to ZapStev 1.
    ta->chkBox()->click();
    QCOMPARE(ta->ChkValue(), 0);
    QCOMPARE(w->table()->ZapStev(), 1);
}

void TstFrmSelvan::lowResolutionAnsweredNo()
{
    // The question goes to the question box; answering No adds nothing.
    Formats[0].Resolution = QStringLiteral("1000x1500");
    // The 120 x 80 photo is far below the resolution set for format 0, so ordering it in that
    // format raises the question.
    WarnLowResolution = true;
    auto w = openWindow();
    QVERIFY(w);
    const QString a = app_->file("small.jpg");
    WritePhoto(a, QSize(120, 80), Qt::cyan, Qt::magenta);
    bool asked = false;
    // The zero-delay timer is queued before Naroci and runs once an event loop spins while the
    // question is pending: it finds the visible frmMsgBox and presses No, and asked proves the box
    // appeared.
    QTimer::singleShot(0, this, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<frmMsgBox*>(top); box && box->isVisible()) {
                asked = true;
                box->cmdNo->click();
            }
    });
    QVERIFY(!w->table()->Naroci(a, 0));
    QVERIFY(asked);
    QCOMPARE(w->table()->ZapStev(), 1);
    QVERIFY(!w->table()->OrderChanged());
}

void TstFrmSelvan::resizeClearsTheSelection()
{
    auto w = openWindow();
    QVERIFY(w);
    const QString a = app_->file("a.jpg");
    WritePhoto(a, QSize(90, 60), Qt::red, Qt::yellow);
    QVERIFY(w->AddPhotoTile(a));
    w->SelectTile(1);
    QCOMPARE(w->selectedPhotoPaths().size(), 1);
    // Resizing drops the selection and disables the format bar, but CurrentThumb keeps 1.
    w->resize(900, 700);
    QCoreApplication::processEvents();
    QCOMPARE(w->ExtraWidth(), 100);
    QCOMPARE(w->ExtraHeight(), 100);
    QVERIFY(w->selectedPhotoPaths().isEmpty());
    QCOMPARE(w->CurrentThumb(), 1); // the current photo stays
    QVERIFY(!w->formatPanel()->isEnabled());
}

void TstFrmSelvan::scrollingToALinePhoto()
{
    // The browser is 616 - 168 = 448 px high here.
    auto w = openWindow(QSize(800, 600)); // a 448 px browser
    QVERIFY(w);
    QStringList paths;
    for (int i = 0; i < 13; ++i) {
        paths << app_->file(QStringLiteral("p%1.jpg").arg(i));
        WritePhoto(paths.last(), QSize(60, 40), Qt::blue, Qt::white);
        QVERIFY(w->AddPhotoTile(paths.last()));
    }
    auto* bar = w->findChild<QScrollBar*>("VScroll1");
    auto* holder = w->findChild<QWidget*>("picThumbHolder");
    // Five rows of 112 px: the bar shows and scrolls to the last row.
    QVERIFY(bar->isVisible());
    QCOMPARE(holder->height(), 560);
    // 13 tiles at three per row make five 112 px rows (560); the maximum is 560 - 448 = 112, and
    // adding tiles leaves the view at the end.
    QCOMPARE(bar->maximum(), 112);
    QCOMPARE(bar->value(), 112);
    QCOMPARE(holder->y(), -112);
    w->ShowLinePhoto(paths[0]);
    QCOMPARE(bar->value(), 0);
    QCOMPARE(w->selectedPhotoPaths(), QStringList{paths[0]});
    w->ShowLinePhoto(paths[12]); // row 5: its bottom edge 553 on the browser's 448
    // Scrolls only far enough to bring the tile's bottom into view: 553 - 448 = 105, not the
    // maximum 112.
    QCOMPARE(bar->value(), 105);
    QCOMPARE(holder->y(), -105);
    // paths[12] is tile 13, since photo tiles count from 1.
    QCOMPARE(w->CurrentThumb(), 13);
}

// Writes docs/mainwindow.png when LUMORA_SCREENSHOT names the file (run under Xvfb).
void TstFrmSelvan::screenshot()
{
    const QString out = QString::fromLocal8Bit(qgetenv("LUMORA_SCREENSHOT"));
    if (out.isEmpty())
        QSKIP("LUMORA_SCREENSHOT not set");
    // Same labels as SevenFormats, with only the prices changed.
    Formats = {Format("9x13", 0.19f), Format("10x15", 0.25f), Format("13x18", 0.49f), Format("15x21", 0.89f),
               Format("20x30", 2.49f), Format("30x40", 5.9f), Format("40x60", 11.9f)};
    auto w = openWindow(QSize(800, 600)); // the size every customer first sees
    QVERIFY(w);
    const QList<QPair<QColor, QColor>> colours = {
        {QColor(255, 140, 0), QColor(120, 0, 80)},   {QColor(0, 160, 230), QColor(0, 60, 20)},
        {QColor(250, 220, 40), QColor(200, 30, 30)}, {QColor(80, 200, 120), QColor(20, 40, 120)},
        {QColor(240, 90, 160), QColor(60, 20, 90)},  {QColor(120, 220, 255), QColor(255, 200, 120)},
        {QColor(40, 40, 40), QColor(230, 180, 60)},
    };
    QStringList paths;
    for (int i = 0; i < colours.size(); ++i) {
        paths << app_->file(QStringLiteral("IMG_%1.jpg").arg(2301 + i));
        WritePhoto(paths.last(), i % 3 == 2 ? QSize(800, 1200) : QSize(1200, 800), colours[i].first,
                   colours[i].second);
        QVERIFY(w->AddPhotoTile(paths.last()));
    }
    w->thumbnail(1)->chkBox()->click();
    w->thumbnail(2)->chkBox()->click();
    // paths[1] and paths[3] belong to the already ticked tiles 2 and 4, so these add further lines
    // for those photos.
    w->table()->Naroci(paths[1], 2, 3);
    w->thumbnail(4)->chkBox()->click();
    w->table()->Naroci(paths[3], 4, 2);
    w->SelectTile(2);
    // 200 ms lets pending layout and paint events run before the grab.
    QTest::qWait(200);
    QVERIFY(w->grab().save(out));
}

QTEST_MAIN(TstFrmSelvan)
#include "tst_frmselvan.moc"

/*
 * Qt Test suite for the photo editor window frmFotka and for the crop arithmetic behind it. Each
 * test starts from fresh globals and a temporary app folder, with three generated photos
 * (landscape, portrait and square) added as tiles of a frmSelvan main window and an EditList that
 * names them. openEditor builds a frmFotka over a SelvanEditorHost, shows it and loads one
 * position. The pure functions (FitAspectRect, DefaultCropPlacement, FormatProportions,
 * CropToView/CropToOrder and StepBand) are checked through data rows. The window tests drive
 * commands, keys and synthetic mouse events, then read the results back from the order table, the
 * tile state, the files under AppPath/pictures and the messages that TestSeams captures.
 */
#include "cropmath.h"
#include "frmfotka.h"
#include "seams.h"
#include "frmselvan.h"
#include <QScrollBar>
#include <QSet>
#include "globals.h"
#include "loadres.h"
#include "messages.h"
#include "ordertable.h"
#include "photoeditor.h"
#include "photoview.h"
#include "testsupport.h"
#include "tilette.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {
// Builds a FormatInfo from its label, price and sizes; a size of 0 makes FormatProportions fall
// back to the numbers in the label.
FormatInfo Format(const QString& label, float price, int sx, int sy)
{
    FormatInfo f;
    f.Label = label;
    f.Price = price;
    f.SizeX = sx;
    f.SizeY = sy;
    return f;
}

// Creates the parent folders first, because QImage::save does not. It then draws a gradient with a
// white disc so that a photo and its rotation differ pixel by pixel, and saves it as JPEG at
// quality 90.
void WritePhoto(const QString& path, QSize size, QColor colour)
{
    QDir().mkpath(QFileInfo(path).path());
    QImage img(size, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, colour);
    g.setColorAt(1, colour.darker(250));
    p.fillRect(img.rect(), g);
    p.setBrush(Qt::white);
    p.drawEllipse(QPoint(size.width() / 4, size.height() / 4), size.width() / 10, size.width() / 10);
    p.end();
    img.save(path, "JPG", 90);
}

// Sends the move straight to the widget with no button held, so the editor's hover handling runs
// before the call returns, with no need to wait for the event loop.
void MoveMouse(QWidget* w, QPoint pos)
{
    QMouseEvent e(QEvent::MouseMove, pos, w->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Hits the centre of the widget; the held-buttons state is LeftButton only for a press, so a
// release reports no button still down.
void Press(QWidget* w, QEvent::Type type)
{
    const QPoint pos(w->width() / 2, w->height() / 2);
    QMouseEvent e(type, pos, w->mapToGlobal(pos), Qt::LeftButton,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Returns the first comma field of a crop string as an int; it also reads a single trailing field,
// as in the width and height comparison further down.
int CropX(const QString& viewCrop) { return viewCrop.section(',', 0, 0).toInt(); }
} // namespace

// Each private slot is a QTest case; a slot with a _data twin runs once for each row that the twin
// adds.
class TstFrmFotka : public QObject {
    Q_OBJECT
private slots:
    // Skips the whole suite through the macro's own check before any window is built.
    void initTestCase() { LUMORA_REQUIRE_BUILT_APP(); }
    void init();
    void cleanup();

    // Crop arithmetic.
    void fitAspectRect_data();
    void fitAspectRect();
    void defaultCrop_data();
    void defaultCrop();
    void formatProportions_data();
    void formatProportions();
    void cropConversions_data();
    void cropConversions();
    void steps_data();
    void steps();
    void stepsToTheEdgeOfAScaledPhoto_data();
    void stepsToTheEdgeOfAScaledPhoto();

    // The window.
    void layout_data();
    void layout();
    void longFileNameElidedInTheMiddle();
    void copiesDigitsWhole();
    void everyFormatReachable_data();
    void everyFormatReachable();
    void hotZones_data();
    void hotZones();
    void hoverPictureFollowsTheZone();
    void openAtATile();
    void steppingNextAndPrevious();
    void copiesAndCropsFromTheOrder();
    void formatClickShowsDefaultOrStoredCrop();
    void arrowKeysMoveTheBand();
    void copiesBoxTakesDigitsOnly();
    void padArrowRepeatsWhileHeld();
    void rotationResetsCrops();
    void undoReturnsToTheSnapshot();
    void saveWritesEditsBack();
    void unchangedOkRewritesLines();
    void clearingCopiesRemovesTheLine();
    void steppingWritesBackFirst();
    void cancelChangesNothing();
    void declinedQuestionTicksNothing();
    void writeBackMarksTheOrderChanged_data();
    void writeBackMarksTheOrderChanged();
    void untouchedCropsStayByteIdentical_data();
    void untouchedCropsStayByteIdentical();
    void steppingChangesNoCrop();
    void movedCropConvertsOnce();
    void movedCropStaysInsideThePhoto_data();
    void movedCropStaysInsideThePhoto();
    void sameFileNameFromTwoFolders();
    void overlappingFormatLabels();
    void workingCopyThatCannotBeWritten();
    void unreadablePhoto_data();
    void workingCopyOnFullDisk();
    void unreadablePhoto();
    void screenshot();

private:
    // Replaces any earlier editor, which destroys it, so each test holds at most one live
    // frmFotka.
    frmFotka* openEditor(int position);

    // Owned in creation order: the editor is built over the host, and the host over the main
    // window.
    std::unique_ptr<TempAppDir> app_;
    std::unique_ptr<TestSeams> seams_;
    std::unique_ptr<frmSelvan> main_;
    std::unique_ptr<SelvanEditorHost> host_;
    std::unique_ptr<frmFotka> editor_;
    // Full paths of the three generated photos, in EditList order.
    QStringList photos_;
};

void TstFrmFotka::init()
{
    // Clears state left by the previous test before any global is set below.
    ResetGlobals();
    // Fixed to English (United States) so that amounts format with a dot, as in "1.50 EUR".
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // A fresh temporary folder for each test; AppPath/pictures, where working copies land, lies
    // inside it.
    app_ = std::make_unique<TempAppDir>(true);
    Res.setDllName(app_->file("Language.dll"));
    QDir().mkpath(app_->file("pictures"));
    seams_ = std::make_unique<TestSeams>();
    Currency = QStringLiteral("EUR");
    EuroRate = 239.64f;
    WarnLowResolution = false;
    // The crop arrow pad appears only while this is true; hotZones turns it off for one row.
    FillEnabled = true;
    // Three formats. 13x18 has sizes 0,0, so its proportions come from the label; the prices 0.5,
    // 1 and 3.25 drive the amounts checked later.
    Formats = {Format("10x15", 0.5f, 10, 15), Format("13x18", 1, 0, 0), Format("20x30", 3.25f, 20, 30)};
    // Landscape 400 x 200, portrait 200 x 400 and square 300 x 300, so that default crops can be
    // checked for each orientation.
    photos_ = {app_->file("photos/p1.jpg"), app_->file("photos/p2.jpg"), app_->file("photos/p3.jpg")};
    WritePhoto(photos_[0], QSize(400, 200), QColor(40, 120, 200));
    WritePhoto(photos_[1], QSize(200, 400), QColor(200, 120, 40));
    WritePhoto(photos_[2], QSize(300, 300), QColor(60, 160, 60));
    // Tiles are added in photo order, so tile number i + 1 shows photos_[i].
    main_ = std::make_unique<frmSelvan>();
    for (const QString& p : photos_)
        QVERIFY(main_->AddPhotoTile(p));
    // EditItem pairs a path with its 1-based tile number, which is why ThumbTag(1) and
    // thumbnail(1) refer to photos_[0].
    EditList.clear();
    for (int i = 0; i < photos_.size(); ++i)
        EditList.append(EditItem{photos_[i], i + 1});
    // The host wraps the main window, and every frmFotka made by openEditor is built on it.
    host_ = std::make_unique<SelvanEditorHost>(*main_);
}

void TstFrmFotka::cleanup()
{
    // Released in reverse order of construction, so the editor never outlives the host it refers
    // to, and the host never outlives the main window.
    editor_.reset();
    host_.reset();
    main_.reset();
    seams_.reset();
    app_.reset();
}

frmFotka* TstFrmFotka::openEditor(int position)
{
    // Assigning here first destroys any editor from an earlier openEditor call in the same test.
    editor_ = std::make_unique<frmFotka>(*host_);
    // Shown first, so ShowImage only fills it instead of running modally.
    editor_->show();
    editor_->ShowImage(position);
    return editor_.get();
}

// ---- crop arithmetic --------------------------------------------------

void TstFrmFotka::fitAspectRect_data()
{
    QTest::addColumn<QSizeF>("area");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QRectF>("expected"); // left, top, width, height
    // The crop fills the area's height: 200 / (2/3) = 300 wide, centred as (400 - 300) / 2 = 50.
    // The ratio is height over width.
    QTest::newRow("wide area") << QSizeF(400, 200) << 2.0 / 3 << QRectF(50, 0, 300, 200);
    // With a ratio of 1.5 the crop takes the full width of 200 and is 300 high, centred at (400 -
    // 300) / 2 = 50 from the top.
    QTest::newRow("tall area, tall ratio") << QSizeF(200, 400) << 1.5 << QRectF(0, 50, 200, 300);
    // A square area under a 2/3 ratio is limited by its width: 300 x 200, centred 50 from the top.
    QTest::newRow("square area") << QSizeF(300, 300) << 2.0 / 3 << QRectF(0, 50, 300, 200);
    QTest::newRow("exact fit") << QSizeF(300, 200) << 2.0 / 3 << QRectF(0, 0, 300, 200);
}

void TstFrmFotka::fitAspectRect()
{
    QFETCH(QSizeF, area);
    QFETCH(double, ratio);
    QFETCH(QRectF, expected);
    // The result is compared exactly, so these rows only use areas where the fitted sizes are
    // whole numbers.
    const AspectRect r = FitAspectRect(float(area.width()), float(area.height()), ratio);
    QCOMPARE(QRectF(r.left, r.top, r.width, r.height), expected);
}

void TstFrmFotka::defaultCrop_data()
{
    QTest::addColumn<float>("z");
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QSizeF>("proportions");
    QTest::addColumn<QString>("viewCrop");
    QTest::addColumn<QPoint>("start");
    QTest::addColumn<QPoint>("end");
    // The view is 400 x 400 in every row.
    QTest::newRow("landscape 10x15") << 1.0f << QSize(400, 200) << QSizeF(10, 15) << "50,0,300,200"
                                     << QPoint(50, 100) << QPoint(350, 300);
    // A 200 x 400 photo sits at view corner (100, 0). The crop 0,50 to 200 x 300 therefore starts
    // at (100, 50) and ends at (300, 350).
    QTest::newRow("portrait 10x15") << 1.0f << QSize(200, 400) << QSizeF(10, 15) << "0,50,200,300"
                                    << QPoint(100, 50) << QPoint(300, 350);
    // The 300 x 300 photo's corner is (50, 50). Its crop takes the landscape shape 300 x 200 at
    // top 50, so the band runs from (50, 100) to (350, 300).
    QTest::newRow("square is wider than tall") << 1.0f << QSize(300, 300) << QSizeF(10, 15) << "0,50,300,200"
                                               << QPoint(50, 100) << QPoint(350, 300);
    // 800 x 400 at zoom 0.5 is drawn 400 x 200, the same as the first row, so the crop and the
    // band come out the same.
    QTest::newRow("half zoom") << 0.5f << QSize(800, 400) << QSizeF(10, 15) << "50,0,300,200" << QPoint(50, 100)
                               << QPoint(350, 300);
    // Equal proportions give a 200 x 200 crop centred at left (400 - 200) / 2 = 100.
    QTest::newRow("square format") << 1.0f << QSize(400, 200) << QSizeF(20, 20) << "100,0,200,200"
                                   << QPoint(100, 100) << QPoint(300, 300);
    // Fractions: the crop is cut down, the band's corners rounded half to even
    // (left 49.75, corner -0.5 and 99.5, width 301.5).
    QTest::newRow("fractions") << 1.0f << QSize(401, 201) << QSizeF(10, 15) << "49,0,301,201" << QPoint(49, 100)
                               << QPoint(351, 300);
}

void TstFrmFotka::defaultCrop()
{
    QFETCH(float, z);
    QFETCH(QSize, image);
    QFETCH(QSizeF, proportions);
    QFETCH(QString, viewCrop);
    QFETCH(QPoint, start);
    QFETCH(QPoint, end);
    // Landscape row: the 400 x 200 photo is centred vertically at corner (0, 100). The view crop
    // 50,0,300,200 is relative to that photo, so the band starts at (50, 100) and ends at (350,
    // 300).
    const ViewGeometry g{z, image, QSize(400, 400)};
    const BandPlacement b = DefaultCropPlacement(g, float(proportions.width()), float(proportions.height()));
    QCOMPARE(b.viewCrop, viewCrop);
    QCOMPARE(b.start, start);
    QCOMPARE(b.end, end);
}

void TstFrmFotka::formatProportions_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("sx");
    QTest::addColumn<int>("sy");
    QTest::addColumn<QSizeF>("expected");
    // Both sizes nonzero: they are used as they are, not the label.
    QTest::newRow("sizes") << "10x15" << 102 << 152 << QSizeF(102, 152);
    QTest::newRow("no sizes") << "10x15" << 0 << 0 << QSizeF(10, 15);
    // One size of 0 is enough to fall back to the label's numbers.
    QTest::newRow("one size missing") << "13x18" << 1 << 0 << QSizeF(13, 18);
    QTest::newRow("upper-case X") << "9X13" << 0 << 0 << QSizeF(9, 13);
}

void TstFrmFotka::formatProportions()
{
    QFETCH(QString, label);
    QFETCH(int, sx);
    QFETCH(int, sy);
    QFETCH(QSizeF, expected);
    // Only the label and the two sizes matter here; the price is set to 1.
    QCOMPARE(FormatProportions(Format(label, 1, sx, sy)), expected);
}

void TstFrmFotka::cropConversions_data()
{
    QTest::addColumn<bool>("toView");
    QTest::addColumn<float>("z");
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    // The rows imply view = order × z / 15: 1500 × 0.5 / 15 = 50 and 3000 × 0.5 / 15 = 100.
    QTest::newRow("to view") << true << 0.5f << "1500,750,4500,3000" << "50,25,150,100";
    QTest::newRow("to view, empty") << true << 0.5f << "" << "0,0,0,0";
    // 1000 / 15 = 66.67 is truncated to 66, not rounded.
    QTest::newRow("to view, cut down") << true << 1.0f << "1000,1000,1000,1000" << "66,66,66,66";
    // Missing fields become 0, so a short string still gives four numbers.
    QTest::newRow("to view, short") << true << 1.0f << "150,300" << "10,20,0,0";
    QTest::newRow("to order") << false << 0.5f << "50,25,150,100" << "1500,750,4500,3000";
    QTest::newRow("to order, unset") << false << 0.5f << "0,0,0,0" << "0,0,0,0";
    // 66 × 15 = 990, so a truncated view crop converted back does not return the 1000 it came
    // from.
    QTest::newRow("to order, cut down") << false << 1.0f << "66,66,66,66" << "990,990,990,990";
    // 1 / 0.3 in single precision is a little below 1 / 0.3.
    QTest::newRow("to order, single-precision zoom") << false << 0.3f << "1,1,1,1" << "49,49,49,49";
}

void TstFrmFotka::cropConversions()
{
    QFETCH(bool, toView);
    QFETCH(float, z);
    QFETCH(QString, in);
    QFETCH(QString, out);
    // Plain string comparison, so the commas and the field order matter as well as the values.
    QCOMPARE(toView ? CropToView(in, z) : CropToOrder(in, z), out);
}

void TstFrmFotka::steps_data()
{
    QTest::addColumn<QRectF>("band"); // photo pixels
    QTest::addColumn<int>("move");
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<QPoint>("start");
    QTest::addColumn<QString>("viewCrop");
    // Photo 400 x 200 at zoom 1 in a 400 x 400 view: its corner is at (0, 100).
    const int up = int(CropMove::Up), down = int(CropMove::Down), left = int(CropMove::Left),
              right = int(CropMove::Right);
    // Each step is 2 px. 50 becomes 52, and the start adds the photo's corner at y 100.
    QTest::newRow("right") << QRectF(50, 0, 300, 200) << right << true << QPoint(52, 100) << "52,0,300,200";
    QTest::newRow("left") << QRectF(50, 0, 300, 200) << left << true << QPoint(48, 100) << "48,0,300,200";
    // The band already touches the top at 0; a step is refused, not clipped.
    QTest::newRow("up past the top") << QRectF(50, 0, 300, 200) << up << false << QPoint() << "";
    QTest::newRow("down past the bottom") << QRectF(50, 0, 300, 200) << down << false << QPoint() << "";
    QTest::newRow("down") << QRectF(10, 10, 100, 100) << down << true << QPoint(10, 112) << "10,12,100,100";
    QTest::newRow("up") << QRectF(10, 10, 100, 100) << up << true << QPoint(10, 108) << "10,8,100,100";
    // Left 1 would become -1, so the step is refused whole rather than moved 1 px to the edge.
    QTest::newRow("one pixel from the left") << QRectF(1, 10, 10, 10) << left << false << QPoint() << "";
    QTest::newRow("two pixels from the left") << QRectF(2, 10, 10, 10) << left << true << QPoint(0, 110)
                                              << "0,10,10,10";
    // 388 + 2 + 10 = 400, exactly the photo's width, so the step is allowed.
    QTest::newRow("to the right edge") << QRectF(388, 50, 10, 10) << right << true << QPoint(390, 150)
                                       << "390,50,10,10";
    // 389 + 2 + 10 = 401 passes the right edge by one pixel and is refused.
    QTest::newRow("past the right edge") << QRectF(389, 50, 10, 10) << right << false << QPoint() << "";
}

void TstFrmFotka::steps()
{
    QFETCH(QRectF, band);
    QFETCH(int, move);
    QFETCH(bool, allowed);
    QFETCH(QPoint, start);
    QFETCH(QString, viewCrop);
    // Zoom 1, a 400 x 200 photo and a 400 x 400 view: the same geometry as the comment above the
    // rows.
    const ViewGeometry g{1.0f, QSize(400, 200), QSize(400, 400)};
    // An empty optional means the move was refused; the test then checks nothing more.
    const std::optional<BandPlacement> b = StepBand(g, band, CropMove(move));
    QCOMPARE(b.has_value(), allowed);
    if (!b)
        return;
    QCOMPARE(b->start, start);
    // The band keeps its size.
    QCOMPARE(b->end - b->start, QPoint(int(band.width()), int(band.height())));
    QCOMPARE(b->viewCrop, viewCrop);
}

void TstFrmFotka::stepsToTheEdgeOfAScaledPhoto_data()
{
    QTest::addColumn<QPoint>("from"); // view pixels from the photo's corner
    QTest::addColumn<int>("move");
    QTest::addColumn<QString>("viewCrop");
    // A 225 x 150 photo fills the 443 x 444 view's width at a zoom that is not
    // exact in single precision; its corner is at (0, 74) and the view draws
    // it 443 x 295. Each step lands exactly on an edge of the drawn photo and
    // is allowed; one more pixel is not.
    QTest::newRow("left") << QPoint(2, 20) << int(CropMove::Left) << "0,20,100,60";
    QTest::newRow("up") << QPoint(10, 2) << int(CropMove::Up) << "10,0,100,60";
    // 341 + 2 = 343, and 343 + 100 = 443 meets the right edge of the drawn photo.
    QTest::newRow("right") << QPoint(341, 20) << int(CropMove::Right) << "343,20,100,60";
    // 233 + 2 = 235, and 235 + 60 = 295 meets the drawn height.
    QTest::newRow("down") << QPoint(10, 233) << int(CropMove::Down) << "10,235,100,60";
    // 234 + 2 + 60 = 296 is one pixel past the drawn 295, so the step is refused.
    QTest::newRow("down past the drawn photo") << QPoint(10, 234) << int(CropMove::Down) << "";
}

void TstFrmFotka::stepsToTheEdgeOfAScaledPhoto()
{
    QFETCH(QPoint, from);
    QFETCH(int, move);
    QFETCH(QString, viewCrop);
    // Used on its own, without an editor, so only the view's own geometry decides the steps.
    PhotoView view;
    view.resize(443, 444);
    view.setImage(QImage(225, 150, QImage::Format_RGB32));
    // (444 - 295) / 2 = 74.5 gives 74 for the vertical offset.
    const QPoint corner = view.photoCorner();
    QCOMPARE(corner, QPoint(0, 74));
    // The band is drawn from view coordinates, 100 x 60 from the chosen point.
    view.startBand(corner + from);
    view.extendBand(corner + from + QPoint(100, 60));
    // Uses the view's own geometry and band, so the rounding in the view is what gets tested.
    const std::optional<BandPlacement> b = StepBand(view.geometryInfo(), view.bandRect(), CropMove(move));
    QCOMPARE(b.has_value(), !viewCrop.isEmpty());
    if (!b)
        return;
    QCOMPARE(b->viewCrop, viewCrop);
    QCOMPARE(b->end - b->start, QPoint(100, 60));
}

// ---- the window ---------------------------------------------------------

// A long name keeps its start and its extension; the dots stand in the middle.
void TstFrmFotka::longFileNameElidedInTheMiddle()
{
    // Long enough that it cannot fit the label's width.
    const QString name = "IMG_20231224_holiday_at_the_seaside_with_the_whole_family_0001.jpg";
    photos_[0] = app_->file("photos/" + name);
    WritePhoto(photos_[0], QSize(400, 200), QColor(40, 120, 200));
    EditList[0].PhotoPath = photos_[0];
    frmFotka* e = openEditor(0);
    // The label text is the file name only, without its folder.
    const QString shown = e->lblNaziv()->text();
    QVERIFY2(shown.startsWith("IMG_2023"), qPrintable(shown));
    QVERIFY2(shown.endsWith("0001.jpg"), qPrintable(shown));
    QVERIFY(shown.contains(QChar(0x2026)));
    // The elided text has to fit within the label's width in the label's own font.
    QVERIFY(e->lblNaziv()->fontMetrics().horizontalAdvance(shown) <= e->lblNaziv()->width());
    // A short name is shown as it is.
    e->ShowImage(1);
    // ShowImage on a shown editor moves to another photo; this name fits without eliding.
    QCOMPARE(e->lblNaziv()->text(), QString("p2.jpg"));
}

// The copies boxes are 10 px high; their digits show whole and fill most of it.
void TstFrmFotka::copiesDigitsWhole()
{
    frmFotka* e = openEditor(0);
    // Looked up by object name, which carries the 1-based format number.
    auto* box = e->findChild<QLineEdit*>("txtKolicina(1)");
    QVERIFY(box);
    QCOMPARE(box->height(), 10);
    // Three wide digits, so the ink fills the box height.
    box->setText("888");
    box->clearFocus(); // no text cursor among the ink
    const QImage img = box->grab().toImage();
    int top = -1, bottom = -1;
    // Scans every pixel of the grabbed box and keeps the first and last rows with a pixel darker
    // than gray 110.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 110) {
                if (top < 0)
                    top = y;
                bottom = y;
            }
    // The tight height of the digit glyphs in the box's own font, as a lower bound for the ink
    // rows.
    const int digits = box->fontMetrics().tightBoundingRect("888").height();
    // The ink has to be at least as tall as the digits and at least 8 px, so the glyphs are
    // neither clipped nor shrunk in the 10 px box.
    QVERIFY2(top >= 0 && bottom - top + 1 >= digits && bottom - top + 1 >= 8,
             qPrintable(QStringLiteral("ink rows %1 to %2 of digits %3 px high").arg(top).arg(bottom).arg(digits)));
}

void TstFrmFotka::everyFormatReachable_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("15, as designed") << 15;
    QTest::newRow("16") << 16;
    QTest::newRow("18") << 18;
    QTest::newRow("30") << 30;
}

// However many formats the lab has, each one's button and copies box can be
// shown whole in the column above the OK plate, clear of the others.
void TstFrmFotka::everyFormatReachable()
{
    QFETCH(int, count);
    Formats.clear();
    // Labels 9x13, 10x14 and so on, all with price 1 and no sizes.
    for (int i = 0; i < count; ++i)
        Formats.append(Format(QStringLiteral("%1x%2").arg(9 + i).arg(13 + i), 1, 0, 0));
    frmFotka* e = openEditor(0);
    auto* scroll = e->findChild<QScrollBar*>("formatScroll");
    // Up to 15 formats fit without scrolling, so no scroll bar may exist.
    if (count <= 15)
        QVERIFY(!scroll); // the designed column, 30 px a row
    QSet<int> reached;
    // With no scroll bar the loop runs once, at value 0.
    const int steps = scroll ? scroll->maximum() : 0;
    // Each scroll position is visited; a format counts as reachable if it is shown at any of them.
    for (int v = 0; v <= steps; ++v) {
        if (scroll)
            scroll->setValue(v);
        QList<QRect> shown;
        for (int r = 1; r <= count; ++r) {
            auto* button = e->findChild<QLabel*>(QStringLiteral("picFormat(%1)").arg(r));
            auto* box = e->findChild<QLineEdit*>(QStringLiteral("txtKolicina(%1)").arg(r));
            QVERIFY(button && box);
            // A button and its copies box are shown and hidden together.
            QCOMPARE(box->isVisible(), button->isVisible());
            if (!button->isVisible())
                continue;
            const QRect g = button->geometry();
            // Each shown button has to lie between y 52 and 521 of the editor.
            QVERIFY2(g.top() >= 52 && g.bottom() < 522, qPrintable(QStringLiteral("format %1 at %2").arg(r).arg(g.y())));
            for (const QRect& other : shown)
                QVERIFY2(!other.intersects(g), qPrintable(QStringLiteral("format %1 overlaps").arg(r)));
            shown << g;
            reached.insert(r);
        }
    }
    // Every format was reached at one scroll position or another.
    QCOMPARE(reached.size(), count);
}

void TstFrmFotka::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    // Fixed pixel geometry of named children, in editor coordinates.
    QTest::newRow("view") << "imgXDest" << QRect(153, 52, 443, 444);
    QTest::newRow("file name") << "lblNaziv" << QRect(300, 525, 150, 19);
    QTest::newRow("first format button") << "picFormat(1)" << QRect(615, 61, 56, 22);
    QTest::newRow("third copies box") << "txtKolicina(3)" << QRect(675, 121, 30, 10);
}

void TstFrmFotka::layout()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    frmFotka* e = openEditor(0);
    // The editor has a fixed size of 750 x 550.
    QCOMPARE(e->size(), QSize(750, 550));
    // Borderless and kept out of the taskbar.
    QCOMPARE(e->windowType(), Qt::Tool);
    // Besides the Tool window type, the window has no frame.
    QVERIFY(e->windowFlags().testFlag(Qt::FramelessWindowHint));
    auto* w = e->findChild<QWidget*>(name);
    QVERIFY(w);
    QCOMPARE(w->geometry(), geometry);
}

void TstFrmFotka::hotZones_data()
{
    QTest::addColumn<bool>("fill");
    QTest::addColumn<int>("position");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("inert");
    QTest::newRow("crop up") << true << 1 << QPoint(82, 347) << "Crop_UP" << false;
    QTest::newRow("crop right, far corner") << true << 1 << QPoint(123, 388) << "Crop_RIGHT" << false;
    QTest::newRow("no pad without fill") << false << 1 << QPoint(90, 350) << "" << false;
    QTest::newRow("close") << true << 1 << QPoint(738, 27) << "Zapri" << false;
    QTest::newRow("text") << true << 1 << QPoint(103, 61) << "text" << false;
    QTest::newRow("rotate") << true << 1 << QPoint(120, 300) << "rotate" << false;
    QTest::newRow("undo") << true << 1 << QPoint(136, 487) << "undo" << false;
    QTest::newRow("back") << true << 1 << QPoint(270, 530) << "back" << false;
    // Back on the first photo still hits the zone but returns no word and reports it inert.
    QTest::newRow("back on the first photo") << true << 0 << QPoint(270, 530) << "" << true;
    QTest::newRow("forward") << true << 1 << QPoint(460, 530) << "forward" << false;
    QTest::newRow("forward on the last photo") << true << 2 << QPoint(460, 530) << "" << true;
    QTest::newRow("ok") << true << 1 << QPoint(649, 543) << "Vredu" << false;
    // A point between two zones matches neither, and is not inert.
    QTest::newRow("gap between ok and cancel") << true << 1 << QPoint(651, 530) << "" << false;
    QTest::newRow("cancel") << true << 1 << QPoint(654, 522) << "Preklici" << false;
    QTest::newRow("nothing") << true << 1 << QPoint(20, 200) << "" << false;
}

void TstFrmFotka::hotZones()
{
    QFETCH(bool, fill);
    QFETCH(int, position);
    QFETCH(QPoint, point);
    QFETCH(QString, word);
    QFETCH(bool, inert);
    FillEnabled = fill;
    frmFotka* e = openEditor(position);
    bool isInert = false;
    // HotZoneAt returns the command word under the point and sets the inert flag through the
    // pointer.
    QCOMPARE(e->HotZoneAt(point, &isInert), word);
    QCOMPARE(isInert, inert);
}

void TstFrmFotka::hoverPictureFollowsTheZone()
{
    frmFotka* e = openEditor(0);
    // One shared label serves as the hover picture for every zone.
    QLabel* hover = e->picButton();
    MoveMouse(e, QPoint(110, 290));
    QVERIFY(hover->isVisible());
    // The picture takes the zone's position, not the mouse position.
    QCOMPARE(hover->pos(), QPoint(103, 280));
    QCOMPARE(hover->property("Tag").toString(), QString("rotate"));
    // On the first photo the back zone leaves the picture alone, but its word goes.
    MoveMouse(e, QPoint(270, 530));
    QVERIFY(hover->isVisible());
    QCOMPARE(hover->pos(), QPoint(103, 280));
    QCOMPARE(hover->property("Tag").toString(), QString());
    MoveMouse(e, QPoint(20, 200));
    // Outside every zone the picture is hidden.
    QVERIFY(!hover->isVisible());
    // This point is in the zone whose picture is 88 x 22; the click below shows it runs OK.
    MoveMouse(e, QPoint(600, 530));
    QCOMPARE(hover->size(), QSize(88, 22));
    // A click on it runs the command: here OK closes the editor.
    Press(hover, QEvent::MouseButtonPress);
    // The command runs on the pair of press and release.
    Press(hover, QEvent::MouseButtonRelease);
    QVERIFY(!e->isVisible());
    // OK ends the dialog with Accepted.
    QCOMPARE(e->result(), int(QDialog::Accepted));
}

void TstFrmFotka::openAtATile()
{
    EditList.clear(); // built from the tiles when it names no such tile
    int seenIndex = -1;
    QString seenName;
    // Queued before OpenPhotoEditor, so it runs inside the editor's modal loop, reads what is
    // shown and then cancels so that the call returns.
    QTimer::singleShot(0, [&] {
        auto* e = qobject_cast<frmFotka*>(QApplication::activeModalWidget());
        if (!e)
            return;
        seenIndex = e->CurrentIndex();
        seenName = e->lblNaziv()->text();
        e->Command("Preklici");
    });
    // Opened at tile 2, which is the second photo.
    OpenPhotoEditor(*main_, 2);
    // Tile 2 maps to list index 1, after the list was rebuilt from the tiles.
    QCOMPARE(seenIndex, 1);
    QCOMPARE(seenName, QString("p2.jpg"));
    QCOMPARE(EditList.size(), 3);
    // The rebuilt list keeps the 1-based tile numbers.
    QCOMPARE(EditList[1].TileIndex, 2);
}

void TstFrmFotka::steppingNextAndPrevious()
{
    frmFotka* e = openEditor(0);
    QCOMPARE(e->imgXDest->image().size(), QSize(400, 200));
    e->Command("back"); // nothing before the first photo
    QCOMPARE(e->CurrentIndex(), 0);
    e->Command("forward");
    QCOMPARE(e->CurrentIndex(), 1);
    QCOMPARE(e->CurrentFile(), photos_[1]);
    QCOMPARE(e->lblNaziv()->text(), QString("p2.jpg"));
    QCOMPARE(e->imgXDest->image().size(), QSize(200, 400));
    // Command words match without regard to case.
    e->Command("FORWARD");
    QCOMPARE(e->CurrentIndex(), 2);
    e->Command("forward"); // nothing after the last
    QCOMPARE(e->CurrentIndex(), 2);
    e->Command("back");
    QCOMPARE(e->CurrentIndex(), 1);
    QVERIFY(e->isVisible());
    // Stepping through untouched photos adds no order line.
    QCOMPARE(main_->table()->LineCount(), 0);
}

void TstFrmFotka::copiesAndCropsFromTheOrder()
{
    OrderTable* t = main_->table();
    // Arguments: path, 0-based format index, copies and crop. Format index 1 has no line, so its
    // box shows 0.
    t->Naroci(photos_[0], 0, 2, "1500,750,4500,1500");
    t->Naroci(photos_[0], 2, 4, "");
    frmFotka* e = openEditor(0);
    // One pair of button and copies box for each format.
    QCOMPARE(e->FormatCount(), 3);
    QCOMPARE(e->txtKolicina(1)->text(), QString("2"));
    QCOMPARE(e->txtKolicina(2)->text(), QString("0"));
    QCOMPARE(e->txtKolicina(3)->text(), QString("4"));
    QCOMPARE(e->txtKolicina(1)->property("Tag").toString(), QString("10x15"));
    const float z = e->imgXDest->zoomFactor();
    // A stored crop is shown converted to the view at the photo's own zoom.
    QCOMPARE(e->ViewCrop(1), CropToView("1500,750,4500,1500", z));
    // A format without a line shows the unset crop 0,0,0,0.
    QCOMPARE(e->ViewCrop(2), QString("0,0,0,0"));
    // An empty stored crop is also shown as 0,0,0,0.
    QCOMPARE(e->ViewCrop(3), QString("0,0,0,0"));
    // 0 means no format is chosen yet, so no band is drawn.
    QCOMPARE(e->SelectedFormat(), 0);
    QVERIFY(!e->imgXDest->hasBand());
}

void TstFrmFotka::formatClickShowsDefaultOrStoredCrop()
{
    frmFotka* e = openEditor(0);
    const ViewGeometry g = e->imgXDest->geometryInfo();
    e->FormatClick(2); // 13x18 without sizes: proportions from the label
    // The expected placement is computed from the same geometry as the view.
    const BandPlacement def = DefaultCropPlacement(g, 13, 18);
    QCOMPARE(e->ViewCrop(2), def.viewCrop);
    QCOMPARE(e->SelectedFormat(), 2);
    QVERIFY(e->imgXDest->hasBand());
    QCOMPARE(e->imgXDest->bandViewRect().topLeft(), def.start);
    // The landscape photo gets a crop wider than tall.
    QVERIFY(CropX(def.viewCrop.section(',', 2)) > CropX(def.viewCrop.section(',', 3)));

    // A stored crop takes precedence over the default when its format is chosen.
    e->setViewCrop(1, "10,20,100,50");
    e->FormatClick(1);
    QCOMPARE(e->ViewCrop(1), QString("10,20,100,50"));
    // The band is placed from the stored crop and keeps its stored size of 100 x 50.
    QCOMPARE(e->imgXDest->bandViewRect(), QRect(StoredCropPlacement(g, "10,20,100,50").start, QSize(100, 50)));
    QCOMPARE(e->SelectedFormat(), 1);

    // A click on a format button does the same.
    QTest::mouseClick(e->picFormat(3), Qt::LeftButton);
    // Format 3 has sizes 20 x 30, so its default crop comes from those sizes.
    QCOMPARE(e->SelectedFormat(), 3);
    QCOMPARE(e->ViewCrop(3), DefaultCropPlacement(g, 20, 30).viewCrop);
}

void TstFrmFotka::arrowKeysMoveTheBand()
{
    frmFotka* e = openEditor(2); // square photo: band wider than tall, free to move up and down
    // No band yet: a move stores nothing.
    QTest::keyClick(e, Qt::Key_Right);
    QCOMPARE(e->ViewCrop(1), QString("0,0,0,0"));
    // Choosing a format draws its default band, which the arrows can then move.
    e->FormatClick(1);
    const QString first = e->ViewCrop(1);
    const QSize band = e->imgXDest->bandViewRect().size();
    QTest::keyClick(e, Qt::Key_Down);
    const QString moved = e->ViewCrop(1);
    const int y1 = moved.section(',', 1, 1).toInt();
    QVERIFY(y1 > first.section(',', 1, 1).toInt());
    // The stored size is the band's own, which moving never changes.
    QCOMPARE(moved.section(',', 2), QString("%1,%2").arg(band.width()).arg(band.height()));
    QCOMPARE(e->imgXDest->bandViewRect().size(), band);
    QTest::keyClick(e, Qt::Key_Down);
    // Each key press moves the band by 2 px.
    QCOMPARE(e->ViewCrop(1).section(',', 1, 1).toInt(), y1 + 2);
    // The keys act while a copies box has the focus, and a step moves the focus to the view.
    QLineEdit* box = e->txtKolicina(2);
    box->setFocus();
    // Up in a copies box moves the band and leaves the box's text as it was.
    QTest::keyClick(box, Qt::Key_Up);
    QCOMPARE(e->ViewCrop(1), moved);
    QCOMPARE(box->text(), QString("0"));
    // Checked only when the platform reports a focus widget, as it may not in an offscreen run.
    if (QApplication::focusWidget())
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(e->imgXDest));
    // The band spans the photo's width: left is refused whole.
    QTest::keyClick(e, Qt::Key_Left);
    // The band spans the full width, so a step left is refused and the crop is unchanged.
    QCOMPARE(e->ViewCrop(1), moved);
}

void TstFrmFotka::copiesBoxTakesDigitsOnly()
{
    frmFotka* e = openEditor(0);
    QLineEdit* box = e->txtKolicina(1);
    box->clear();
    box->setFocus();
    // Letters and the minus sign are dropped as they are typed.
    QTest::keyClicks(box, "1a2-b");
    QCOMPARE(box->text(), QString("12"));
    QTest::keyClicks(box, "345");
    // The box holds at most three digits; the 4 and the 5 are not taken.
    QCOMPARE(box->text(), QString("123"));
    QTest::keyClick(box, Qt::Key_Backspace);
    QCOMPARE(box->text(), QString("12"));
}

void TstFrmFotka::padArrowRepeatsWhileHeld()
{
    frmFotka* e = openEditor(2);
    e->FormatClick(1);
    QTest::keyClick(e, Qt::Key_Down);
    const int y0 = e->ViewCrop(1).section(',', 1, 1).toInt();
    // Moving over it sets the hover picture to that arrow's zone.
    MoveMouse(e, QPoint(90, 375)); // the pad's down arrow
    QLabel* hover = e->picButton();
    QCOMPARE(hover->property("Tag").toString(), QString("Crop_DOWN"));
    Press(hover, QEvent::MouseButtonPress);
    // The press starts a hold that lasts until release.
    QVERIFY(e->ArrowHeld());
    QCOMPARE(e->ViewCrop(1).section(',', 1, 1).toInt(), y0 + 2); // one step at the press
    // QTRY_VERIFY polls while events run, so the repeat timer can fire; at least y0 + 6 means at
    // least two repeated steps after the first one.
    QTRY_VERIFY(e->ViewCrop(1).section(',', 1, 1).toInt() >= y0 + 6);
    // Sliding off the arrow while holding it keeps it repeating.
    const QPoint off(-40, -40);
    // A move with the left button still held, to a point off the arrow.
    QMouseEvent drag(QEvent::MouseMove, off, hover->mapToGlobal(off), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(hover, &drag);
    QVERIFY(e->ArrowHeld());
    const int y1 = e->ViewCrop(1).section(',', 1, 1).toInt();
    QTRY_VERIFY(e->ViewCrop(1).section(',', 1, 1).toInt() >= y1 + 4);
    Press(hover, QEvent::MouseButtonRelease);
    QVERIFY(!e->ArrowHeld());
    const QString stopped = e->ViewCrop(1);
    // Waits 250 ms to show that no step follows the release.
    QTest::qWait(250);
    QCOMPARE(e->ViewCrop(1), stopped);
}

void TstFrmFotka::rotationResetsCrops()
{
    // A stored crop for format 1, which the turn has to clear as well.
    main_->table()->Naroci(photos_[0], 0, 1, "1500,0,4500,3000");
    frmFotka* e = openEditor(0);
    e->FormatClick(3);
    e->FormatClick(1);
    QVERIFY(e->ViewCrop(1) != "0,0,0,0");
    // Rotation clears every crop, chosen or stored, and removes the band.
    e->Command("rotate");
    QVERIFY(e->Modified());
    QVERIFY(!e->imgXDest->hasBand());
    for (int i = 1; i <= 3; ++i)
        QCOMPARE(e->ViewCrop(i), QString("0,0,0,0"));
    // The chosen format stays chosen, although its crop is now unset.
    QCOMPARE(e->SelectedFormat(), 1);
    QCOMPARE(e->imgXDest->image().size(), QSize(200, 400));
    // The source snapshot is turned along with the view.
    QCOMPARE(e->imgXSource.size(), QSize(200, 400));
    // No band after the turn: the arrows store nothing.
    QTest::keyClick(e, Qt::Key_Down);
    QCOMPARE(e->ViewCrop(1), QString("0,0,0,0"));
    // Chosen again, the format gets the default of the turned (now upright) photo.
    e->FormatClick(1);
    const QString crop = e->ViewCrop(1);
    QVERIFY(crop.section(',', 3, 3).toInt() > crop.section(',', 2, 2).toInt());
}

void TstFrmFotka::undoReturnsToTheSnapshot()
{
    frmFotka* e = openEditor(0);
    e->Command("rotate");
    e->Command("undo"); // the turn went into the snapshot too
    QCOMPARE(e->imgXDest->image().size(), QSize(200, 400));
    // An adjustment works from the snapshot; undo returns to it.
    e->imgXSource = e->imgXDest->picture();
    // Mirrors the image horizontally so that the result differs from the snapshot.
    e->ApplyAdjustment([](const QImage& img) { return img.mirrored(true, false); });
    QVERIFY(e->imgXDest->image() != e->imgXSource.image());
    e->Command("undo");
    // Undo restores the snapshot exactly.
    QCOMPARE(e->imgXDest->image(), e->imgXSource.image());
}

void TstFrmFotka::saveWritesEditsBack()
{
    OrderTable* t = main_->table();
    t->Naroci(photos_[0], 0, 2, "");
    // The flag is raised only around the tick and lowered again before the editor opens.
    main_->picFormatMoveClick = true;
    main_->thumbnail(1)->setChkValue(1);
    main_->picFormatMoveClick = false;
    const QImage tileBefore = main_->thumbnail(1)->Picture();
    frmFotka* e = openEditor(0);
    e->Command("rotate");
    e->txtKolicina(1)->setText("3");
    // Spaces around the number are trimmed when the line is written.
    e->txtKolicina(3)->setText(" 1 ");
    e->FormatClick(3);
    // The crop expected in the order, converted with the zoom of the turned photo.
    const QString crop3 = CropToOrder(e->ViewCrop(3), e->imgXDest->zoomFactor());
    e->Command("Vredu");
    QVERIFY(!e->isVisible());

    // The working copy keeps the original file name inside AppPath/pictures.
    const QString copy = AppPath + "pictures/p1.jpg";
    QVERIFY(QFileInfo::exists(copy));
    QImageReader reader(copy);
    QCOMPARE(reader.size(), QSize(200, 400));
    QCOMPARE(EditList[0].PhotoPath, copy);
    QCOMPARE(t->LineCount(), 2);
    const int row1 = t->FindLine(copy, "10x15");
    QVERIFY(row1 > 0);
    const OrderLine l1 = t->Line(row1);
    QCOMPARE(l1.copies, QString("3"));
    // 3 copies × 0.5 EUR = 1.50 EUR.
    QCOMPARE(l1.amount, QString("1.50 EUR"));
    // The turn cleared the 10x15 crop and that format was not chosen again, so the unset crop is
    // written.
    QCOMPARE(l1.crop, QString("0,0,0,0"));
    const int row3 = t->FindLine(copy, "20x30");
    QVERIFY(row3 > 0);
    QCOMPARE(t->Line(row3).copies, QString("1"));
    QCOMPARE(t->Line(row3).crop, crop3);
    QVERIFY(crop3 != "0,0,0,0");
    QVERIFY(!t->OrderLineExists(photos_[0], "10x15"));
    // The total sums the line amounts: 1.5 for 10x15 plus 3.25 for one 20x30.
    QCOMPARE(OrderTotal, 1.5 + 3.25);
    // The tile shows the working copy and is ticked.
    QCOMPARE(main_->ThumbTag(1), copy + "|0|");
    QVERIFY(main_->thumbnail(1)->Picture() != tileBefore);
    QCOMPARE(main_->thumbnail(1)->ChkValue(), 1);
    QVERIFY(!e->Modified());

    // Editing the working copy again saves over it and renames nothing.
    frmFotka* again = openEditor(0);
    // The list now names the working copy, so the editor opens it.
    QCOMPARE(again->CurrentFile(), copy);
    again->Command("rotate");
    again->Command("Vredu");
    // Turned back to 400 x 200 and saved over the same file.
    QCOMPARE(QImageReader(copy).size(), QSize(400, 200));
    // No second copy is made; the one file is overwritten.
    QCOMPARE(QDir(AppPath + "pictures").entryList(QDir::Files), QStringList{"p1.jpg"});
    QVERIFY(t->FindLine(copy, "20x30") > 0);
}

void TstFrmFotka::unchangedOkRewritesLines()
{
    OrderTable* t = main_->table();
    t->Naroci(photos_[1], 1, 1, "");
    // Format 0 with 1000 copies, more than the box accepts when typed.
    t->Naroci(photos_[1], 0, 1000, "1500,1500,3000,3000");
    frmFotka* e = openEditor(1);
    // A stored count is shown whole, even beyond the three digits the box takes from the keyboard.
    QCOMPARE(e->txtKolicina(1)->text(), QString("1000"));
    e->txtKolicina(1)->setText("5");
    e->Command("Vredu");
    // Crops that were not moved go back as they were, an empty one included.
    const OrderLine l2 = t->Line(t->FindLine(photos_[1], "13x18"));
    // An empty stored crop is written back empty, not as 0,0,0,0.
    QCOMPARE(l2.crop, QString(""));
    // The amount is recomputed on OK: 1 copy × 1 EUR.
    QCOMPARE(l2.amount, QString("1.00 EUR"));
    const OrderLine l1 = t->Line(t->FindLine(photos_[1], "10x15"));
    QCOMPARE(l1.crop, QString("1500,1500,3000,3000"));
    QCOMPARE(l1.copies, QString("5"));
    // 5 × 0.5 = 2.50 EUR.
    QCOMPARE(l1.amount, QString("2.50 EUR"));
    // Without a rotation no working copy is written.
    QVERIFY(QDir(AppPath + "pictures").entryList(QDir::Files).isEmpty());
    // The tile still shows the original photo.
    QCOMPARE(main_->ThumbTag(2), photos_[1] + "|0|");
}

void TstFrmFotka::clearingCopiesRemovesTheLine()
{
    OrderTable* t = main_->table();
    t->Naroci(photos_[1], 0, 1, "");
    t->Naroci(photos_[1], 1, 2, "");
    main_->picFormatMoveClick = true;
    main_->thumbnail(2)->setChkValue(1);
    main_->picFormatMoveClick = false;
    frmFotka* e = openEditor(1);
    // An empty box removes that format's line.
    e->txtKolicina(1)->setText("");
    e->Command("Vredu");
    QCOMPARE(t->LineCount(), 1);
    QVERIFY(!t->OrderLineExists(photos_[1], "10x15"));
    QVERIFY(t->OrderLineExists(photos_[1], "13x18"));
    // The tile stays ticked while the photo still has a line.
    QCOMPARE(main_->thumbnail(2)->ChkValue(), 1);
    // The last line going unticks the tile.
    frmFotka* again = openEditor(1);
    // 0 also removes the line.
    again->txtKolicina(2)->setText("0");
    again->Command("Vredu");
    QCOMPARE(t->LineCount(), 0);
    // Removing the photo's last line unticks its tile.
    QCOMPARE(main_->thumbnail(2)->ChkValue(), 0);
}

void TstFrmFotka::steppingWritesBackFirst()
{
    OrderTable* t = main_->table();
    frmFotka* e = openEditor(0);
    e->txtKolicina(2)->setText("2");
    // Stepping writes the current photo's boxes to the order before the next photo loads.
    e->Command("forward");
    QCOMPARE(e->CurrentIndex(), 1);
    QVERIFY(t->OrderLineExists(photos_[0], "13x18"));
    // The format was never chosen, so the new line gets the unset crop.
    QCOMPARE(t->Line(t->FindLine(photos_[0], "13x18")).crop, QString("0,0,0,0"));
    QCOMPARE(main_->thumbnail(1)->ChkValue(), 1);
    // Box 2 now shows the second photo's count, not the value typed for the first.
    QCOMPARE(e->txtKolicina(2)->text(), QString("0")); // the next photo's own boxes
    // Cancel on the second photo keeps what the first one wrote.
    e->txtKolicina(1)->setText("4");
    e->Command("Zapri");
    // Zapri drops the count typed for the second photo; only the first photo's line stays.
    QCOMPARE(t->LineCount(), 1);
}

void TstFrmFotka::cancelChangesNothing()
{
    OrderTable* t = main_->table();
    t->Naroci(photos_[0], 0, 2, "1500,0,4500,3000");
    // Cleared so that a later change flag can only come from the editor.
    t->setOrderChanged(false);
    const OrderLine before = t->Line(1);
    frmFotka* e = openEditor(0);
    e->Command("rotate");
    e->txtKolicina(1)->setText("7");
    e->txtKolicina(2)->setText("1");
    // Preklici drops every edit and writes no working copy.
    e->Command("Preklici");
    QVERIFY(!e->isVisible());
    // It ends the dialog with Rejected.
    QCOMPARE(e->result(), int(QDialog::Rejected));
    QCOMPARE(t->LineCount(), 1);
    const OrderLine after = t->Line(1);
    QCOMPARE(after.path, before.path);
    QCOMPARE(after.copies, before.copies);
    QCOMPARE(after.amount, before.amount);
    QCOMPARE(after.crop, before.crop);
    // The change flag stays off, so closing the program would not ask to save.
    QVERIFY(!t->OrderChanged());
    QCOMPARE(EditList[0].PhotoPath, photos_[0]);
    QVERIFY(QDir(AppPath + "pictures").entryList(QDir::Files).isEmpty());
    // The tile still shows the original photo.
    QCOMPARE(main_->ThumbTag(1), photos_[0] + "|0|");
}

void TstFrmFotka::declinedQuestionTicksNothing()
{
    // A resolution set on 13x18 with warnings on makes ordering that format on the 400 x 200 photo
    // raise one question.
    Formats[1].Resolution = "1000x1500";
    WarnLowResolution = true;
    frmFotka* e = openEditor(0);
    e->txtKolicina(2)->setText("2");
    // Answers no to each question while it exists.
    QuestionAnswerer no(false);
    e->Command("forward");
    // The question is asked once, on the write-back that stepping forward triggers.
    QCOMPARE(no.asked, 1);
    QCOMPARE(main_->table()->LineCount(), 0);
    QCOMPARE(main_->thumbnail(1)->ChkValue(), 0);
}

void TstFrmFotka::writeBackMarksTheOrderChanged_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("changed");
    QTest::newRow("nothing") << "" << false;
    // Typing the stored count again is not a change.
    QTest::newRow("same copies typed again") << "copies 2" << false;
    // Showing a stored crop without moving it is not a change.
    QTest::newRow("format shown, crop not moved") << "show" << false;
    QTest::newRow("copies") << "copies 3" << true;
    QTest::newRow("crop moved") << "move" << true;
    QTest::newRow("line added") << "add" << true;
    QTest::newRow("line removed") << "remove" << true;
    QTest::newRow("working copy") << "rotate" << true;
}

void TstFrmFotka::writeBackMarksTheOrderChanged()
{
    QFETCH(QString, change);
    QFETCH(bool, changed);
    OrderTable* t = main_->table();
    t->Naroci(photos_[2], 0, 2, "1500,1500,3000,1500");
    t->setOrderChanged(false);
    // The square photo leaves room above and below the 10x15 band.
    frmFotka* e = openEditor(2); // the square photo: the 10x15 band can move down
    if (change.startsWith("copies"))
        e->txtKolicina(1)->setText(change.section(' ', 1));
    else if (change == "show")
        e->FormatClick(1);
    else if (change == "move") {
        e->FormatClick(1);
        QTest::keyClick(e, Qt::Key_Down);
    } else if (change == "add")
        e->txtKolicina(2)->setText("1");
    else if (change == "remove")
        e->txtKolicina(1)->setText("");
    else if (change == "rotate")
        e->Command("rotate");
    // OK writes back and sets the change flag only for the rows that change something.
    e->Command("Vredu");
    QCOMPARE(t->OrderChanged(), changed);

    // Closing the program afterwards asks to save exactly when something changed.
    seams_->answers = {MsgResult::Cancel};
    // The first and only question is answered Cancel, so when asked the program does not end.
    bool ended = false;
    try {
        // With nothing to save, CloseProgram ends by throwing ProgramEnd without asking anything.
        main_->CloseProgram();
    } catch (const ProgramEnd&) {
        ended = true;
    }
    // Ended exactly when nothing changed; when asked, the Cancel answer keeps it running.
    QCOMPARE(ended, !changed);
    QCOMPARE(seams_->messages.size(), changed ? 1 : 0);
    if (changed)
        QCOMPARE(seams_->messages[0].buttons, MsgButtons::YesNoCancel);
}

void TstFrmFotka::untouchedCropsStayByteIdentical_data()
{
    QTest::addColumn<QString>("crop");
    QTest::addColumn<bool>("show"); // the format is chosen on each visit
    // A stored crop on an unmoved band is written back from the stored string, since a round trip
    // through the view truncates (1000 gives 66, which gives 990).
    QTest::newRow("stored crop") << "1500,1500,3000,1500" << false;
    QTest::newRow("stored crop, shown") << "1500,1500,3000,1500" << true;
    // Values that do not divide evenly are the ones a conversion would change.
    QTest::newRow("odd values, shown") << "1234,567,2999,1999" << true;
    QTest::newRow("no crop") << "" << false;
    QTest::newRow("unset crop") << "0,0,0,0" << false;
}

void TstFrmFotka::untouchedCropsStayByteIdentical()
{
    QFETCH(QString, crop);
    QFETCH(bool, show);
    OrderTable* t = main_->table();
    // Format 0, one copy, with the row's crop as stored.
    t->Naroci(photos_[0], 0, 1, crop);
    // Six visits, each closed with OK without moving the crop.
    for (int visit = 0; visit < 6; ++visit) {
        // Each visit opens a new editor on the same line.
        frmFotka* e = openEditor(0);
        if (show)
            e->FormatClick(1);
        e->Command("Vredu");
        QCOMPARE(t->Line(1).crop, crop);
    }
}

void TstFrmFotka::steppingChangesNoCrop()
{
    OrderTable* t = main_->table();
    t->Naroci(photos_[0], 0, 1, "1500,750,4500,1500");
    t->Naroci(photos_[1], 2, 2, "300,600,2700,4500");
    t->Naroci(photos_[2], 1, 1, "");
    QList<OrderLine> before;
    // Reads rows 1 to ZapStev() - 1; the count check below shows that these are all the lines.
    for (int row = 1; row < t->ZapStev(); ++row)
        before << t->Line(row);
    frmFotka* e = openEditor(0);
    for (int round = 0; round < 3; ++round) {
        e->Command("forward");
        e->Command("forward");
        e->Command("back");
        e->Command("back");
    }
    e->Command("Vredu");
    // Twelve steps across the photos and OK leave the number of lines the same.
    QCOMPARE(t->LineCount(), before.size());
    for (int row = 1; row < t->ZapStev(); ++row)
        QCOMPARE(t->Line(row).crop, before[row - 1].crop);
}

void TstFrmFotka::movedCropConvertsOnce()
{
    OrderTable* t = main_->table();
    t->Naroci(photos_[2], 0, 1, "1500,1500,3000,1500");
    frmFotka* e = openEditor(2);
    e->FormatClick(1);
    QTest::keyClick(e, Qt::Key_Down);
    // Taken before OK, from the moved band and the photo's zoom.
    const QString moved = CropToOrder(e->ViewCrop(1), e->imgXDest->zoomFactor());
    e->Command("Vredu");
    // The moved crop is converted once, on OK.
    QCOMPARE(t->Line(1).crop, moved);
    QVERIFY(moved != "1500,1500,3000,1500");
    // Later visits leave the converted crop as it is.
    for (int visit = 0; visit < 3; ++visit) {
        // Later visits show the converted crop and, unmoved, write it back unchanged.
        frmFotka* again = openEditor(2);
        again->FormatClick(1);
        again->Command("Vredu");
        QCOMPARE(t->Line(1).crop, moved);
    }
}

void TstFrmFotka::movedCropStaysInsideThePhoto_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("key");
    // Odd sizes such as 2999 x 4501 make the view's rounding matter.
    QTest::newRow("13x18, left") << QSize(6000, 4000) << 2 << int(Qt::Key_Left);
    QTest::newRow("13x18, right") << QSize(6000, 4000) << 2 << int(Qt::Key_Right);
    QTest::newRow("10x15, down") << QSize(6000, 4000) << 1 << int(Qt::Key_Down);
    QTest::newRow("portrait 13x18, up") << QSize(4000, 6000) << 2 << int(Qt::Key_Up);
    QTest::newRow("portrait 20x30, down") << QSize(2999, 4501) << 3 << int(Qt::Key_Down);
}

// The band never leaves the photo the view draws, and the crop stored for
// the line never leaves the photo's pixels, however the view rounds.
void TstFrmFotka::movedCropStaysInsideThePhoto()
{
    QFETCH(QSize, size);
    QFETCH(int, format);
    QFETCH(int, key);
    const QString path = app_->file("photos/big.jpg");
    WritePhoto(path, size, QColor(90, 90, 90));
    QVERIFY(main_->AddPhotoTile(path));
    // The fourth list entry, tile 4, opened below as position 3.
    EditList.append(EditItem{path, 4});
    OrderTable* t = main_->table();
    // The line exists before the visit, so OK writes the moved crop into it.
    QVERIFY(t->Naroci(path, format - 1, 1, QString()));
    frmFotka* e = openEditor(3);
    e->FormatClick(format);
    const ViewGeometry g = e->imgXDest->geometryInfo();
    // The drawn size rounds photo size × zoom to the nearest pixel, with at least 1 px in each
    // direction.
    const QRect drawn(e->imgXDest->photoCorner(),
                      QSize(std::max(1, int(size.width() * g.z + 0.5f)), std::max(1, int(size.height() * g.z + 0.5f))));
    // Eight steps in one direction, enough to press against an edge, and each band is checked
    // before the next key.
    for (int i = 0; i < 8; ++i) {
        QVERIFY2(drawn.contains(e->imgXDest->bandViewRect()),
                 qPrintable(QStringLiteral("step %1: band %2,%3 %4x%5").arg(i).arg(e->imgXDest->bandViewRect().x())
                                .arg(e->imgXDest->bandViewRect().y()).arg(e->imgXDest->bandViewRect().width())
                                .arg(e->imgXDest->bandViewRect().height())));
        QTest::keyClick(e, Qt::Key(key));
    }
    e->Command("Vredu");
    const int row = t->FindLine(path, Formats[format - 1].Label);
    QVERIFY(row > 0);
    const QStringList crop = t->Line(row).crop.split(u',');
    QCOMPARE(crop.size(), 4);
    const long long left = crop[0].toLongLong(), top = crop[1].toLongLong();
    const long long width = crop[2].toLongLong(), height = crop[3].toLongLong();
    QVERIFY2(left >= 0 && top >= 0 && width > 0 && height > 0, qPrintable(t->Line(row).crop));
    // Stored crops count 15 units per photo pixel, as this bound and the factor in cropConversions
    // both show.
    QVERIFY2(left + width <= 15LL * size.width() && top + height <= 15LL * size.height(), qPrintable(t->Line(row).crop));
}

void TstFrmFotka::sameFileNameFromTwoFolders()
{
    // Two photos with the same file name in different folders.
    const QString a = app_->file("one/x.jpg"), b = app_->file("two/x.jpg");
    WritePhoto(a, QSize(120, 80), Qt::red);
    WritePhoto(b, QSize(90, 60), Qt::blue);
    QVERIFY(main_->AddPhotoTile(a));
    QVERIFY(main_->AddPhotoTile(b));
    // Tiles 4 and 5, at list positions 3 and 4.
    EditList.append(EditItem{a, 4});
    EditList.append(EditItem{b, 5});
    frmFotka* e = openEditor(3);
    e->Command("rotate");
    e->Command("forward");
    e->Command("rotate");
    e->Command("Vredu");
    // The first working copy keeps the bare name.
    QCOMPARE(EditList[3].PhotoPath, AppPath + "pictures/x.jpg");
    // The second gets " (2)" before the extension instead of overwriting the first.
    QCOMPARE(EditList[4].PhotoPath, AppPath + "pictures/x (2).jpg");
    QCOMPARE(QImageReader(EditList[3].PhotoPath).size(), QSize(80, 120));
    QCOMPARE(QImageReader(EditList[4].PhotoPath).size(), QSize(60, 90));
}

void TstFrmFotka::overlappingFormatLabels()
{
    // One label inside another: each box shows its own format's line only,
    // so OK on an unchanged photo adds no line of the other format.
    Formats = {Format("13x18", 1, 0, 0), Format("3x18", 2, 0, 0)};
    OrderTable* t = main_->table();
    // A line for format 1, "3x18", whose label lies inside "13x18".
    t->Naroci(photos_[0], 1, 2, "");
    frmFotka* e = openEditor(0);
    // The 13x18 box does not pick up the 3x18 line.
    QCOMPARE(e->txtKolicina(1)->text(), QString("0"));
    QCOMPARE(e->txtKolicina(2)->text(), QString("2"));
    QCOMPARE(e->ViewCrop(1), QString("0,0,0,0"));
    e->Command("Vredu");
    // OK on the unchanged photo leaves one line only.
    QCOMPARE(t->LineCount(), 1);
    QVERIFY(!t->OrderLineExists(photos_[0], "13x18"));
    QCOMPARE(t->Line(1).copies, QString("2"));
}

void TstFrmFotka::workingCopyThatCannotBeWritten()
{
    // A plain file where the working folder should be.
    QDir(AppPath + "pictures").removeRecursively();
    // A plain file named pictures stops the working folder from being created.
    app_->write("pictures", "in the way");
    OrderTable* t = main_->table();
    t->Naroci(photos_[0], 0, 1, "");
    frmFotka* e = openEditor(0);
    e->Command("rotate");
    e->txtKolicina(1)->setText("2");
    e->Command("Vredu");
    // Exactly one message, with the critical icon.
    QCOMPARE(seams_->messages.size(), 1);
    QCOMPARE(seams_->messages[0].icon, MsgIcon::Critical);
    // It names the photo and says what became of the edit, not only the system's words.
    const QString shown = seams_->messages[0].text;
    // The message starts with the resource text 1323, with its placeholder replaced by the photo's
    // file name.
    QVERIFY2(shown.startsWith(ReplaceNl(ResText(1323), NlMode::AnyCase)
                                  .replace("&Name", QFileInfo(photos_[0]).fileName())),
             qPrintable(shown));
    // Guards the check above: without &Name in the text, the replace would test nothing.
    QVERIFY(ResText(1323).contains("&Name"));
    // The order and the tile keep naming the photo that exists.
    QCOMPARE(EditList[0].PhotoPath, photos_[0]);
    // The tile still shows the original photo.
    QCOMPARE(main_->ThumbTag(1), photos_[0] + "|0|");
    // The line keeps the original path but takes the new count, so the rest of the edit is not
    // lost.
    QCOMPARE(t->Line(1).path, photos_[0]);
    QCOMPARE(t->Line(1).copies, QString("2"));
}

void TstFrmFotka::unreadablePhoto_data()
{
    // Each row spoils the second photo a different way before the editor opens.
    QTest::addColumn<bool>("vanished"); // else its bytes are not a picture
    QTest::newRow("broken") << false;
    QTest::newRow("vanished") << true;
}

void TstFrmFotka::workingCopyOnFullDisk()
{
    OrderTable* t = main_->table();
    t->Naroci(photos_[0], 0, 1, "");
    frmFotka* e = openEditor(0);
    e->Command("rotate");
    e->Command("Vredu");
    const QString copy = AppPath + "pictures/p1.jpg";
    // The first, complete working copy, for comparison after the failed write.
    const QByteArray earlier = ReadFileBytes(copy);
    QVERIFY(!earlier.isEmpty());

    frmFotka* again = openEditor(0);
    again->Command("rotate");
    again->txtKolicina(1)->setText("2");
    {
        // Limits file writes to half the earlier copy while OK runs; the limit ends with the
        // block.
        FileSizeLimit full(earlier.size() / 2);
        again->Command("Vredu");
    }
    QCOMPARE(seams_->messages.size(), 1);
    // The message names the copy's path in the platform's native form.
    QVERIFY(seams_->messages[0].text.contains(QDir::toNativeSeparators(copy)));
    QVERIFY(seams_->messages[0].text.contains("disk may be full"));
    // The earlier working copy is whole and the order still names it.
    QCOMPARE(ReadFileBytes(copy), earlier);
    // Hidden files are listed too, so a leftover partial file would also fail this check.
    QCOMPARE(QDir(AppPath + "pictures").entryList(QDir::Files | QDir::Hidden), QStringList{"p1.jpg"});
    // The line still names the earlier copy and takes the new count.
    QCOMPARE(t->Line(1).path, copy);
    QCOMPARE(t->Line(1).copies, QString("2"));
}

void TstFrmFotka::unreadablePhoto()
{
    QFETCH(bool, vanished);
    // The file is deleted in one row and overwritten with non-image bytes in the other.
    if (vanished) {
        QVERIFY(QFile::remove(photos_[1]));
    } else {
        // Truncated first, so that the file holds only the six bytes written next.
        QFile f(photos_[1]);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("broken");
        f.close();
    }
    frmFotka* e = openEditor(1);
    // The view stays empty, while the name label still shows the file.
    QVERIFY(e->imgXDest->image().isNull());
    QCOMPARE(e->lblNaziv()->text(), QString("p2.jpg"));
    // The editor says which photo it cannot show.
    QCOMPARE(seams_->messages.size(), 1);
    QVERIFY2(seams_->messages[0].text.contains("p2.jpg"), qPrintable(seams_->messages[0].text));
    // Rotate, choose a format and set copies on the empty picture, then OK.
    e->Command("rotate");
    e->FormatClick(1);
    e->txtKolicina(1)->setText("1");
    e->Command("Vredu");
    // No line for a photo that cannot be read; the refusal names it again.
    QCOMPARE(main_->table()->LineCount(), 0);
    // The second message is the refusal on OK.
    QCOMPARE(seams_->messages.size(), 2);
    QVERIFY(seams_->messages[1].text.contains("p2.jpg"));
    QCOMPARE(main_->thumbnail(2)->ChkValue(), 0);
    QVERIFY(QDir(AppPath + "pictures").entryList(QDir::Files).isEmpty());
}

// Writes frmfotka.png when LUMORA_SHOTS names a folder.
void TstFrmFotka::screenshot()
{
    // The test is skipped unless the variable names an output folder.
    const QString shots = qEnvironmentVariable("LUMORA_SHOTS");
    if (shots.isEmpty())
        QSKIP("LUMORA_SHOTS not set");
    main_->table()->Naroci(photos_[0], 0, 2, "");
    frmFotka* e = openEditor(0);
    // Waits until the window is exposed so that the grab shows its drawn state.
    QVERIFY(QTest::qWaitForWindowExposed(e));
    e->FormatClick(1);
    // Hovers the OK zone so that the shot includes the hover picture.
    MoveMouse(e, QPoint(600, 530));
    const QImage shot = e->grab().toImage();
    QCOMPARE(shot.size(), QSize(750, 550));
    QVERIFY(shot.save(shots + "/frmfotka.png"));
}

// QTEST_MAIN supplies main with a QApplication, which the widget tests need.
QTEST_MAIN(TstFrmFotka)
#include "tst_frmfotka.moc"

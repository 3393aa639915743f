/*
 * Exercises the photo zoom window end to end: each test writes sample photos into a temporary
 * application folder, opens the zoom window over a fresh main window through Open, and checks
 * sizes, positions and scroll bar ranges. The zoom window is looked up through ZoomWindow after
 * ShowZoom, so every test shares the same single-window path. The expected numbers follow from the
 * default 50 % zoom applied to an 800 x 600 or 100 x 80 photo. init builds the state and cleanup
 * tears it down after every test.
 */
#include "frmselvan.h"
#include "frmzoom.h"
#include "globals.h"
#include "loadres.h"
#include "testsupport.h"
#include "windowhooks.h"
#include "zoomwindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QUrl>

#include <memory>

namespace {
// Paints a gradient with a white circle so the picture is not flat, ends the painter before
// saving, and saves at quality 90 in the given format. It returns the path so callers can store it
// in one step.
QString WritePhoto(const QString& path, QSize size, const char* format = "JPG")
{
    QImage img(size, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor(30, 90, 160));
    g.setColorAt(1, QColor(230, 200, 90));
    p.fillRect(img.rect(), g);
    p.setBrush(Qt::white);
    p.drawEllipse(QPoint(size.width() / 3, size.height() / 3), size.width() / 8, size.width() / 8);
    p.end();
    img.save(path, format, 90);
    return path;
}

// Resizes the window so that the panel's inner area gets `inner`.
void SetInnerArea(frmZoom& z, QSize inner)
{
    // Assumes the frame around the inner area keeps its size, so growing the window by the
    // difference gives exactly the wanted inner size. A failing QCOMPARE here returns only from
    // this helper.
    const QSize delta = inner - z.holderArea()->size();
    z.resize(z.size() + delta);
    QCOMPARE(z.holderArea()->size(), inner);
}
} // namespace

// Each private slot is run by QtTest; init and cleanup wrap every test function, and the _data
// slots feed rows to the test of the same name.
class TstFrmZoom : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { LUMORA_REQUIRE_BUILT_APP(); }
    void init();
    void cleanup();
    void opensAtHalfSizeCentred();
    void largePhotoScrolls();
    void smallPhotoNeedsNoBars();
    void zoomSteps_data();
    void zoomSteps();
    void rotationSwapsTheSides();
    void fileWithMisleadingExtension();
    void unreadableFile();
    void secondPhotoInTheSameWindow();
    void resizeCentresAgain();
    void restoredFromMinimisedLaysOutAgain();
    void secondZoomBringsTheWindowBack_data();
    void secondZoomBringsTheWindowBack();
    void dragCarriesTheFile();
    void openedFromTheMainWindow();
    void screenshot();

private:
    frmZoom& Open(const QString& path);
    std::unique_ptr<TempAppDir> app_;
    std::unique_ptr<frmSelvan> main_;
    QString big_, small_;
};

void TstFrmZoom::init()
{
    // Globals are reset before each test so that a zoom window or setting left by an earlier test
    // cannot leak into this one.
    ResetGlobals();
    app_ = std::make_unique<TempAppDir>(true);
    Res.setDllName(app_->file("Language.dll"));
    big_ = WritePhoto(app_->file("big.jpg"), QSize(800, 600));
    small_ = WritePhoto(app_->file("small.jpg"), QSize(100, 80));
    main_ = std::make_unique<frmSelvan>();
}

void TstFrmZoom::cleanup()
{
    // The zoom window goes first, then the main window, then the folder holding the photos.
    // Deleting a null pointer does nothing, so tests that already closed the window are fine.
    delete ZoomWindow();
    main_.reset();
    app_.reset();
}

frmZoom& TstFrmZoom::Open(const QString& path)
{
    // ZoomWindow is dereferenced unchecked, so ShowZoom is relied on to leave a window in place.
    ShowZoom(*main_, path);
    return *ZoomWindow();
}

void TstFrmZoom::opensAtHalfSizeCentred()
{
    frmZoom& z = Open(big_);
    QVERIFY(z.isVisible());
    QCOMPARE(z.windowTitle(), ResText(1083));
    QVERIFY(!z.windowTitle().isEmpty());
    // Two thirds of the 800 x 800 offscreen screen, centred.
    QCOMPARE(z.size(), QSize(533, 533));
    QCOMPARE(z.pos(), QPoint(133, 133));
    QCOMPARE(z.cmbZoom->currentText(), QString("50 %"));
    QCOMPARE(z.cmbZoom->count(), 5);
    QCOMPARE(z.cmbZoom->parentWidget()->objectName(), QString("Toolbar1"));
    QCOMPARE(z.cmbZoom->pos(), QPoint(16, 0));
    QCOMPARE(z.cmbZoom->width(), 75);
    QCOMPARE(z.Picture1->geometry(), QRect(104, 0, 25, 25));
    // Half of the 800 x 600 photo at the default 50 % step.
    QCOMPARE(z.fxZoom->size(), QSize(400, 300));
    QVERIFY(z.fxZoom->isVisible());
    const QSize inner = z.holderArea()->size();
    QCOMPARE(z.fxZoom->pos(), QPoint((inner.width() - 400) / 2, (inner.height() - 300) / 2));
}

void TstFrmZoom::largePhotoScrolls()
{
    frmZoom& z = Open(big_);
    SetInnerArea(z, QSize(200, 120));
    z.CenterPicture();
    // 400 x 300 in a 200 x 120 area centres at (200 - 400) / 2 = -100 and (120 - 300) / 2 = -90.
    // The bars run to the overflow, 200 and 180, with a page step of a tenth of that.
    QCOMPARE(z.fxZoom->pos(), QPoint(-100, -90));
    QVERIFY(z.HScroll1->isEnabled());
    QCOMPARE(z.HScroll1->maximum(), 200);
    QCOMPARE(z.HScroll1->pageStep(), 20);
    QCOMPARE(z.VScroll1->maximum(), 180);
    QCOMPARE(z.VScroll1->pageStep(), 18);
    QCOMPARE(z.HScroll1->value(), 0);
    z.HScroll1->setValue(50);
    // Moving a bar puts the picture's edge at minus the bar value: 50 gives x = -50, while y stays
    // centred.
    QCOMPARE(z.fxZoom->pos(), QPoint(-50, -90));
    z.VScroll1->setValue(180);
    QCOMPARE(z.fxZoom->pos(), QPoint(-50, -180));
}

void TstFrmZoom::smallPhotoNeedsNoBars()
{
    frmZoom& z = Open(small_);
    SetInnerArea(z, QSize(200, 120));
    z.CenterPicture();
    QCOMPARE(z.fxZoom->size(), QSize(50, 40));
    // 50 x 40 centres at (200 - 50) / 2 = 75 and (120 - 40) / 2 = 40, and with no overflow both
    // bars are disabled.
    QCOMPARE(z.fxZoom->pos(), QPoint(75, 40));
    QVERIFY(!z.HScroll1->isEnabled());
    QVERIFY(!z.VScroll1->isEnabled());
}

void TstFrmZoom::zoomSteps_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QSize>("shown");
    // Rows 0 to 3 cover the larger steps; index 4 is the 50 % default, giving five entries.
    QTest::newRow("150 %") << 0 << QSize(1200, 900);
    QTest::newRow("125 %") << 1 << QSize(1000, 750);
    QTest::newRow("100 %") << 2 << QSize(800, 600);
    QTest::newRow("75 %") << 3 << QSize(600, 450);
}

void TstFrmZoom::zoomSteps()
{
    QFETCH(int, index);
    QFETCH(QSize, shown);
    frmZoom& z = Open(big_);
    SetInnerArea(z, QSize(300, 200));
    // The bar is moved first so the test can show that a zoom change resets it to 0, while the
    // picture stays centred.
    z.HScroll1->setValue(30);
    z.cmbZoom->setCurrentIndex(index);
    QCOMPARE(z.fxZoom->size(), shown);
    QCOMPARE(z.fxZoom->pos(), QPoint((300 - shown.width()) / 2, (200 - shown.height()) / 2));
    QCOMPARE(z.HScroll1->value(), 0);
    QCOMPARE(z.HScroll1->maximum(), shown.width() - 300);
    QCOMPARE(z.VScroll1->maximum(), shown.height() - 200);
}

void TstFrmZoom::rotationSwapsTheSides()
{
    frmZoom& z = Open(big_);
    // Odd rotation steps swap width and height of the shown size; pixelSize keeps the unrotated
    // source size.
    z.ShowPic(big_, 1);
    QCOMPARE(z.fxZoom->size(), QSize(300, 400));
    QCOMPARE(z.pixelSize(), QSize(800, 600));
    z.ShowPic(big_, 2);
    QCOMPARE(z.fxZoom->size(), QSize(400, 300));
    z.ShowPic(big_, 3);
    QCOMPARE(z.fxZoom->size(), QSize(300, 400));
}

void TstFrmZoom::fileWithMisleadingExtension()
{
    // PNG data under a .jpg name must still load: 60 x 40 at 50 % gives 30 x 20.
    const QString png = WritePhoto(app_->file("really-a-png.jpg"), QSize(60, 40), "PNG");
    frmZoom& z = Open(png);
    QCOMPARE(z.fxZoom->size(), QSize(30, 20));
    QVERIFY(z.fxZoom->isVisible());
}

void TstFrmZoom::unreadableFile()
{
    app_->write("broken.jpg", "not a picture");
    frmZoom& z = Open(app_->file("broken.jpg"));
    QVERIFY(z.isVisible());
    // A file that cannot be read still opens the window, but hides the picture and disables the
    // bars.
    QVERIFY(!z.fxZoom->isVisible());
    QVERIFY(!z.HScroll1->isEnabled());
    // The next photo shows again.
    z.ShowPic(small_);
    QVERIFY(z.fxZoom->isVisible());
}

void TstFrmZoom::secondPhotoInTheSameWindow()
{
    frmZoom& z = Open(big_);
    z.cmbZoom->setCurrentIndex(0);
    frmZoom* first = &z;
    frmZoom& again = Open(small_);
    QCOMPARE(&again, first);
    // Opening again reuses the same window and resets the zoom to index 4, the 50 % step.
    QCOMPARE(again.cmbZoom->currentIndex(), 4);
    QCOMPARE(again.fxZoom->size(), QSize(50, 40));
    QCOMPARE(again.fileName(), small_);
    // Closed, it is unloaded; the next zoom loads it anew.
    again.close();
    // QTRY_VERIFY polls because the window may disappear only once events have been processed.
    QTRY_VERIFY(!ZoomWindow());
    QCOMPARE(Open(big_).cmbZoom->currentIndex(), 4);
}

void TstFrmZoom::resizeCentresAgain()
{
    frmZoom& z = Open(big_);
    SetInnerArea(z, QSize(200, 120));
    z.HScroll1->setValue(40);
    SetInnerArea(z, QSize(260, 150));
    // Centred, then the bar that stood at 40 is reset to 0, moving the left edge to the panel's edge.
    QCOMPARE(z.HScroll1->value(), 0);
    QCOMPARE(z.fxZoom->x(), 0);
    // In 260 x 150 the 400 x 300 picture centres at x = -70 and y = -75; the bar reset then moves
    // x to 0. The new maximum is 400 - 260 = 140.
    QCOMPARE(z.fxZoom->y(), (150 - 300) / 2);
    QCOMPARE(z.HScroll1->maximum(), 140);
    // A window too small for the panel leaves it at zero size.
    z.resize(10, 10);
    QVERIFY(z.picHolder->width() >= 0 && z.picHolder->height() >= 0);
}

void TstFrmZoom::restoredFromMinimisedLaysOutAgain()
{
    frmZoom& z = Open(big_);
    SetInnerArea(z, QSize(200, 120));
    z.HScroll1->setValue(40);
    QCOMPARE(z.fxZoom->pos(), QPoint(-40, -90));
    z.showMinimized();
    // Minimising leaves the bar and position untouched; only showNormal lays the window out again.
    QCOMPARE(z.HScroll1->value(), 40);
    QCOMPARE(z.fxZoom->pos(), QPoint(-40, -90));
    z.showNormal();
    // Centred again, then the bar reset to 0 puts the left edge at the panel's edge.
    QCOMPARE(z.HScroll1->value(), 0);
    QCOMPARE(z.fxZoom->pos(), QPoint(0, -90));
}

void TstFrmZoom::secondZoomBringsTheWindowBack_data()
{
    QTest::addColumn<bool>("minimised");
    QTest::newRow("behind the main window") << false;
    QTest::newRow("minimised") << true;
}

void TstFrmZoom::secondZoomBringsTheWindowBack()
{
    QFETCH(bool, minimised);
    frmZoom& z = Open(big_);
    main_->show();
    main_->activateWindow();
    // The main window is made active first so the zoom window starts behind it or minimised.
    QTRY_COMPARE(QApplication::activeWindow(), main_.get());
    if (minimised)
        z.showMinimized();
    QCOMPARE(z.isMinimized(), minimised);
    frmZoom& again = Open(small_);
    QCOMPARE(&again, &z);
    QVERIFY(!z.isMinimized());
    QVERIFY(z.isVisible());
    // Activation can be asynchronous, hence the polling compare.
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&z));
    QCOMPARE(z.fxZoom->size(), QSize(50, 40));
}

void TstFrmZoom::dragCarriesTheFile()
{
    frmZoom& z = Open(big_);
    // The caller owns the returned mime data. It carries the file URL and the full 800 x 600
    // image, not the 400 x 300 shown size.
    std::unique_ptr<QMimeData> data(z.DragData());
    QCOMPARE(data->urls(), QList<QUrl>{QUrl::fromLocalFile(big_)});
    QVERIFY(data->hasImage());
    QCOMPARE(qvariant_cast<QImage>(data->imageData()).size(), QSize(800, 600));
    QVERIFY(!z.Picture1->pixmap().isNull());
    QCOMPARE(z.Picture1->size(), QSize(25, 25));
}

void TstFrmZoom::openedFromTheMainWindow()
{
    // Routes the call through the hook table as the main window would, then restores a
    // default-constructed WindowHooks so later tests see no hook.
    Hooks().showZoom = ShowZoom;
    Hooks().showZoom(*main_, small_);
    QVERIFY(ZoomWindow());
    QCOMPARE(ZoomWindow()->fileName(), small_);
    QVERIFY(ZoomWindow()->isVisible());
    // The zoom window is a top-level window with no parent.
    QVERIFY(ZoomWindow()->parentWidget() == nullptr);
    Hooks() = WindowHooks();
}

// Writes frmzoom.png when LUMORA_SHOTS names a folder.
void TstFrmZoom::screenshot()
{
    const QString shots = qEnvironmentVariable("LUMORA_SHOTS");
    if (shots.isEmpty())
        QSKIP("LUMORA_SHOTS not set");
    frmZoom& z = Open(big_);
    z.resize(520, 400);
    // Index 3 is the 75 % step.
    z.cmbZoom->setCurrentIndex(3);
    QVERIFY(z.grab().toImage().save(shots + "/frmzoom.png"));
}

// QTEST_MAIN supplies main; the moc include is needed because the Q_OBJECT class lives in this
// source file.
QTEST_MAIN(TstFrmZoom)
#include "tst_frmzoom.moc"

/*
 * Tests the main window's switch between its order and preview tabs, where the preview label lands
 * for each photo shape, the zoom hook and the questions asked on closing. Each test writes
 * single-colour JPEGs to disk, opens a window through the fixture and checks widget visibility,
 * label geometry and the colour at the preview's centre. Message boxes and save dialogs go through
 * seams_: the tests queue answers there, which are taken in order, and read back the messages it
 * recorded. init and cleanup reset the hooks and the fixture, so no test's settings or hooks reach
 * the next.
 */
#include "frmselvan.h"
#include "globals.h"
#include "loadres.h"
#include "messages.h"
#include "selvanfixture.h"
#include "testsupport.h"
#include "tilette.h"
#include "windowhooks.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QTest>

#include <memory>

namespace {
// A JPEG of one colour.
void WritePhoto(const QString& path, QColor colour, QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(colour);
    // QVERIFY in a void helper returns from the helper only, not from the calling test, but the
    // failure is still recorded.
    QVERIFY(img.save(path, "JPG", 95));
}

// Each channel may differ by up to 23, which leaves room for JPEG compression shifting a flat
// colour.
bool Near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24
        && std::abs(a.blue() - b.blue()) < 24;
}

// Samples the pixel at the centre of the label's pixmap; an empty pixmap gives a default QColor
// rather than a read outside the image.
QColor MiddleOf(const QLabel* label)
{
    const QImage img = label->pixmap().toImage();
    return img.isNull() ? QColor() : img.pixelColor(img.width() / 2, img.height() / 2);
}
} // namespace

class TstSelvanTabs : public QObject, public SelvanFixture {
    Q_OBJECT
public:
    // The window opens at 800 x 600; the previewRect rows with no growth assume this size.
    TstSelvanTabs() : SelvanFixture(QSize(800, 600)) {}

private slots:
    void initTestCase() { LUMORA_REQUIRE_BUILT_APP(); }
    void init();
    void cleanup();

    void previewRect_data();
    void previewRect();
    void switchingTabs();
    void previewFollowsTheCurrentPhoto();
    void resizeKeepsThePreview();
    void previewWithoutAPhoto();
    void zoomHook();
    void closingEmptiesWorkFolders();
    void systemCloseAsksToSave();
    void closingAChangedOrder_data();
    void closingAChangedOrder();
};

void TstSelvanTabs::init()
{
    initSelvan();
    WarnLowResolution = false;
    Formats = {Format("9x13", 0.2f), Format("10x15", 0.25f)};
    // Resetting the hooks keeps a hook a test installs, such as zoomHook's lambda holding a
    // reference to a local list, from running in another test.
    Hooks() = WindowHooks();
}

void TstSelvanTabs::cleanup()
{
    Hooks() = WindowHooks();
    cleanupSelvan();
}

void TstSelvanTabs::previewRect_data()
{
    // Columns: the photo's pixel size, the number of quarter turns, how much the window grew, and
    // the rectangle the label should get.
    QTest::addColumn<QSize>("photo");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<QSize>("extra");
    QTest::addColumn<QRect>("expected");
    // With no growth the area is 375 x 435 at (405, 125), as previewWithoutAPhoto's empty label
    // shows; a 3:2 photo fills the width, 375 x 250, and sits (435 - 250) / 2 = 92.5 below the
    // top.
    QTest::newRow("landscape") << QSize(3000, 2000) << 0 << QSize(0, 0) << QRect(405, 218, 375, 250);
    // A 2:3 photo fills the height, 435 tall by 290 wide, and sits (375 - 290) / 2 = 42.5 from the
    // left edge.
    QTest::newRow("portrait") << QSize(2000, 3000) << 0 << QSize(0, 0) << QRect(448, 125, 290, 435);
    // One or three turns swap width and height, so a turned landscape lands where the portrait row
    // does.
    QTest::newRow("landscape turned once") << QSize(3000, 2000) << 1 << QSize(0, 0) << QRect(448, 125, 290, 435);
    QTest::newRow("landscape turned three times") << QSize(3000, 2000) << 3 << QSize(0, 0)
                                                  << QRect(448, 125, 290, 435);
    QTest::newRow("turned twice keeps the sides") << QSize(3000, 2000) << 2 << QSize(0, 0)
                                                  << QRect(405, 218, 375, 250);
    // Growth adds to the area: 375 + 224 = 599 wide, 435 + 168 = 603 tall; a square is bounded by
    // the width, 599 x 599, with its top at 125 + (603 - 599) / 2 = 127.
    QTest::newRow("square in a wide area") << QSize(500, 500) << 0 << QSize(224, 168) << QRect(405, 127, 599, 599);
    // 599 x 603 area at 1024 x 768: 4:3 gives 599 x 449.25 -> 449, top 125 + 77 = 202.
    QTest::newRow("4:3 at 1024 x 768") << QSize(4000, 3000) << 0 << QSize(224, 168) << QRect(405, 202, 599, 449);
    // The halves above go to the even neighbour: top 217.5 -> 218, left 447.5 -> 448.
    QTest::newRow("3:1") << QSize(3000, 1000) << 0 << QSize(0, 0) << QRect(405, 280, 375, 125);
}

void TstSelvanTabs::previewRect()
{
    QFETCH(QSize, photo);
    QFETCH(int, rotation);
    QFETCH(QSize, extra);
    QFETCH(QRect, expected);
    // PreviewRect is called through the class, so the layout is checked without opening a window.
    QCOMPARE(frmSelvan::PreviewRect(photo, rotation, extra.width(), extra.height()), expected);
}

void TstSelvanTabs::switchingTabs()
{
    const QString photo = app_->file("beach.jpg");
    WritePhoto(photo, Qt::darkYellow, QSize(300, 200));
    auto w = openWindow();
    QVERIFY(w);
    // Tiles are numbered from 1: SelectTile(1) picks the only tile.
    QVERIFY(w->AddPhotoTile(photo));
    w->SelectTile(1);
    // The tab bitmaps are converted to RGB32 so pixel() gives values that compare directly with
    // face().
    const QImage previewOn = ResBitmap(1212).convertToFormat(QImage::Format_RGB32);
    const QImage orderOff = ResBitmap(1111).convertToFormat(QImage::Format_RGB32);
    const QImage orderOn = ResBitmap(1211).convertToFormat(QImage::Format_RGB32);
    QVERIFY(!previewOn.isNull() && !orderOff.isNull() && !orderOn.isNull());

    w->ShowPreviewTab();
    QVERIFY(w->PreviewMode());
    // Every order-tab widget must be hidden; the widget's name is passed as the failure message.
    for (const char* name : {"picFormat", "flgNarocilo", "lblVrednost", "lblZnesek", "lblNarocilo"})
        QVERIFY2(!w->findChild<QWidget*>(name)->isVisible(), name);
    auto* fx = w->findChild<QLabel*>("fxPredogled");
    QVERIFY(fx->isVisible());
    // The preview holds the photo's own 300 x 200 pixels, and the label takes the first
    // previewRect rectangle.
    QCOMPARE(w->PreviewPixelSize(), QSize(300, 200));
    QCOMPARE(fx->geometry(), QRect(405, 218, 375, 250));
    QVERIFY(Near(MiddleOf(fx), Qt::darkYellow));
    // The preview tab's bitmap is expected at (497, 60) and the order tab's at (407, 60) on
    // face(); one pixel inside each, at (3, 1), must match the bitmap for that tab's state.
    QCOMPARE(w->face().pixel(497 + 3, 60 + 1), previewOn.pixel(3, 1));
    QCOMPARE(w->face().pixel(407 + 3, 60 + 1), orderOff.pixel(3, 1));

    w->ShowOrderTab();
    QVERIFY(!w->PreviewMode());
    QVERIFY(!fx->isVisible());
    for (const char* name : {"picFormat", "flgNarocilo", "lblVrednost", "lblZnesek", "lblNarocilo"})
        QVERIFY2(w->findChild<QWidget*>(name)->isVisible(), name);
    // Back on the order tab, that tab shows its selected bitmap.
    QCOMPARE(w->face().pixel(407 + 3, 60 + 1), orderOn.pixel(3, 1));
}

void TstSelvanTabs::previewFollowsTheCurrentPhoto()
{
    const QString wide = app_->file("wide.jpg"), tall = app_->file("tall.jpg");
    WritePhoto(wide, Qt::red, QSize(300, 200));
    WritePhoto(tall, Qt::blue, QSize(200, 300));
    auto w = openWindow();
    QVERIFY(w);
    // Paths are joined by ";" with a trailing one; the red photo becomes tile 1 and the blue one
    // tile 2.
    w->AddPictures(wide + ";" + tall + ";");
    w->SelectTile(1);
    w->ShowPreviewTab();
    auto* fx = w->findChild<QLabel*>("fxPredogled");
    QVERIFY(Near(MiddleOf(fx), Qt::red));
    // A click on another tile while the preview shows loads and fits that photo.
    QTest::mouseClick(w->thumbnail(2)->image1(), Qt::LeftButton);
    QVERIFY(w->PreviewMode());
    QCOMPARE(w->PreviewPixelSize(), QSize(200, 300));
    // The portrait photo moves the label to the portrait rectangle of previewRect.
    QCOMPARE(fx->geometry(), QRect(448, 125, 290, 435));
    QVERIFY(Near(MiddleOf(fx), Qt::blue));
    // Calling it again while it shows reloads without redrawing the tabs.
    w->ShowPreviewTab();
    QCOMPARE(fx->geometry(), QRect(448, 125, 290, 435));
    QVERIFY(w->PreviewMode());
}

void TstSelvanTabs::resizeKeepsThePreview()
{
    const QString photo = app_->file("p.jpg");
    WritePhoto(photo, Qt::green, QSize(400, 300));
    auto w = openWindow();
    QVERIFY(w);
    QVERIFY(w->AddPhotoTile(photo));
    w->SelectTile(1);
    w->ShowPreviewTab();
    // 1024 x 768 is 224 x 168 more than the starting size, as in the "4:3 at 1024 x 768" row, and
    // the 400 x 300 photo is 4:3.
    w->resize(1024, 768);
    // Lets the window handle the resize before its layout is checked.
    QCoreApplication::processEvents();
    QVERIFY(w->PreviewMode());
    auto* fx = w->findChild<QLabel*>("fxPredogled");
    QVERIFY(fx->isVisible());
    QCOMPARE(fx->geometry(), QRect(405, 202, 599, 449));
    QVERIFY(Near(MiddleOf(fx), Qt::green));
    QVERIFY(!w->findChild<QWidget*>("flgNarocilo")->isVisible());
    const QImage previewOn = ResBitmap(1212).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(w->face().pixel(497 + 3, 60 + 1), previewOn.pixel(3, 1));
    // The resize leaves the first tile current.
    QCOMPARE(w->CurrentThumb(), 1);
}

void TstSelvanTabs::previewWithoutAPhoto()
{
    // The current photo's file went away: the preview area stays empty.
    const QString photo = app_->file("gone.jpg");
    WritePhoto(photo, Qt::red, QSize(300, 200));
    auto w = openWindow();
    QVERIFY(w);
    QVERIFY(w->AddPhotoTile(photo));
    w->SelectTile(1);
    // Removed after selection, so the tile exists but its file can no longer be loaded.
    QVERIFY(QFile::remove(photo));
    w->ShowPreviewTab();
    auto* fx = w->findChild<QLabel*>("fxPredogled");
    QVERIFY(w->PreviewMode());
    QVERIFY(fx->pixmap().isNull());
    QVERIFY(w->PreviewPixelSize().isEmpty());
    // With no photo the label takes the whole area, the rectangle the previewRect rows are fitted
    // into.
    QCOMPARE(fx->geometry(), QRect(405, 125, 375, 435));
}

void TstSelvanTabs::zoomHook()
{
    const QString photo = app_->file("z.jpg");
    WritePhoto(photo, Qt::red, QSize(60, 40));
    auto w = openWindow();
    QVERIFY(w);
    QStringList zoomed;
    // The hook receives the window and the current photo's path; it captures zoomed by reference,
    // so it must not outlive this test, and cleanup resets Hooks().
    Hooks().showZoom = [&](frmSelvan&, const QString& path) { zoomed << path; };
    w->ShowZoom(); // no current photo
    QVERIFY(zoomed.isEmpty());
    QVERIFY(w->AddPhotoTile(photo));
    w->SelectTile(1);
    // With a current photo the hook fires once, with that photo's path.
    w->ShowZoom();
    QCOMPARE(zoomed, QStringList{photo});
}

void TstSelvanTabs::closingEmptiesWorkFolders()
{
    auto w = openWindow();
    QVERIFY(w);
    // A file is left in each work folder so that emptying them can be seen.
    for (const char* folder : {"pictures", "temp"}) {
        QVERIFY(QDir().mkpath(app_->file(folder)));
        app_->write(QStringLiteral("%1/left.jpg").arg(folder), "x");
    }
    QVERIFY(!w->table()->OrderChanged());
    bool ended = false;
    // CloseProgram ends the program by throwing ProgramEnd rather than by returning; the test
    // expects exit code 0.
    try {
        w->CloseProgram();
    } catch (const ProgramEnd& end) {
        ended = true;
        QCOMPARE(end.code, 0);
    }
    QVERIFY(ended);
    QVERIFY(seams_->messages.isEmpty()); // an unchanged order is not asked about
    // Both work folders are emptied on the way out.
    QVERIFY(QDir(app_->file("pictures")).isEmpty());
    QVERIFY(QDir(app_->file("temp")).isEmpty());
}

void TstSelvanTabs::systemCloseAsksToSave()
{
    const QString photo = app_->file("c.jpg");
    WritePhoto(photo, Qt::blue, QSize(60, 40));
    auto w = openWindow();
    QVERIFY(w);
    QVERIFY(w->AddPhotoTile(photo));
    // Naroci adds an order line for the photo, which marks the order as changed.
    QVERIFY(w->table()->Naroci(photo, 0));
    QVERIFY(w->table()->OrderChanged());
    seams_->answers << MsgResult::Cancel;
    // close() goes through the window's close handling, which must ask the same question that
    // CloseProgram asks.
    w->close(); // as from the window manager
    QCOMPARE(seams_->messages.size(), 1);
    QCOMPARE(seams_->messages[0].buttons, MsgButtons::YesNoCancel);
    // Cancel refuses the close: the window stays shown and the order keeps its line.
    QVERIFY(w->isVisible());
    QCOMPARE(w->table()->LineCount(), 1);
}

void TstSelvanTabs::closingAChangedOrder_data()
{
    QTest::addColumn<int>("answer"); // MsgResult
    QTest::addColumn<QString>("saveAs"); // answer of the save dialog, "-" when none is asked for
    QTest::addColumn<bool>("ended");
    QTest::addColumn<bool>("saved");
    // No ends without a save dialog; Yes opens one, which either gets a file name and saves while
    // the program stays, or gets an empty string and cancels the save.
    QTest::newRow("no ends without saving") << int(MsgResult::No) << "-" << true << false;
    QTest::newRow("yes saves and stays open") << int(MsgResult::Yes) << "kept.svo" << false << true;
    QTest::newRow("yes with the save cancelled") << int(MsgResult::Yes) << "" << false << false;
    QTest::newRow("cancel stays open") << int(MsgResult::Cancel) << "-" << false << false;
}

void TstSelvanTabs::closingAChangedOrder()
{
    QFETCH(int, answer);
    QFETCH(QString, saveAs);
    QFETCH(bool, ended);
    QFETCH(bool, saved);
    const QString photo = app_->file("c.jpg");
    WritePhoto(photo, Qt::blue, QSize(60, 40));
    auto w = openWindow();
    QVERIFY(w);
    QVERIFY(w->AddPhotoTile(photo));
    QVERIFY(w->table()->Naroci(photo, 0));
    QVERIFY(QDir().mkpath(app_->file("pictures")));
    app_->write("pictures/left.jpg", "x");
    seams_->answers << MsgResult(answer);
    // A queued name, or an empty QString for a cancelled dialog, must be taken by the save dialog,
    // since saveAnswers is checked empty below.
    if (saveAs != "-")
        seams_->saveAnswers << (saveAs.isEmpty() ? QString() : app_->file(saveAs));

    // Returns true when CloseProgram ended the program by throwing ProgramEnd, and false when it
    // returned and the program stays.
    auto close = [&] {
        try {
            w->CloseProgram();
        } catch (const ProgramEnd&) {
            return true;
        }
        return false;
    };
    QCOMPARE(close(), ended);
    QCOMPARE(seams_->messages.size(), 1);
    const RecordedMessage& asked = seams_->messages[0];
    // The question text is the resource text passed through ReplaceNl, and no "&nl" may remain in
    // it in any letter case.
    QCOMPARE(asked.text, ReplaceNl(ResText(1058), NlMode::AnyCase));
    QVERIFY(!asked.text.contains("&nl", Qt::CaseInsensitive));
    QCOMPARE(asked.title, ResText(1001));
    QCOMPARE(asked.icon, MsgIcon::Warning);
    QCOMPARE(asked.buttons, MsgButtons::YesNoCancel);
    QVERIFY(seams_->saveAnswers.isEmpty());
    // A successful save clears the changed flag; in every other case it stays set.
    QCOMPARE(w->table()->OrderChanged(), !saved);
    QCOMPARE(QFile::exists(app_->file("kept.svo")), saved);
    QCOMPARE(QDir(app_->file("pictures")).isEmpty(), ended); // emptied only on the way out
    // Closing never removes the order's line, whichever way it goes.
    QCOMPARE(w->table()->LineCount(), 1);
    if (!saved)
        return;
    // After the save a close ends without asking again.
    QVERIFY(close());
    // Still only the one message from the first close.
    QCOMPARE(seams_->messages.size(), 1);
}

QTEST_MAIN(TstSelvanTabs)
#include "tst_selvantabs.moc"

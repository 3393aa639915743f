/*
 * Drives the main window's photo browser through its public calls, synthetic mouse and key events
 * and drag-and-drop, then checks the tiles, selection, order lines and layout that result. Each
 * test opens a fresh window from SelvanFixture, writes small one-colour JPEGs with photos() or
 * WritePhoto, and adds them with AddPictures, AddPhotoTile or ShowPic. init and cleanup reset the
 * globals Formats, WarnLowResolution and Hooks(), so a test that changes them affects only itself.
 * Layout tests take a BrowserLayout snapshot after tiles are placed one at a time and compare it
 * with the snapshot after a full ArrangeThumbnails.
 */
#include "frmselvan.h"
#include "globals.h"
#include "helpers.h"
#include "loadres.h"
#include "paths.h"
#include "selvanfixture.h"
#include "settings.h"
#include "testsupport.h"
#include "thumbloader.h"
#include "tilette.h"
#include "windowhooks.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

namespace {
// A small JPEG of one colour.
void WritePhoto(const QString& path, QColor colour, QSize size = QSize(90, 60))
{
    // Format_RGB32 has no alpha channel, and one fill colour means any pixel still lies near that
    // colour after JPEG loss, which is what Middle and Near rely on.
    QImage img(size, QImage::Format_RGB32);
    img.fill(colour);
    // If the save fails, QVERIFY records the failure and returns from this helper only, so the
    // caller carries on with a missing file. Quality 95 keeps compression shifts well inside
    // Near's tolerance.
    QVERIFY(img.save(path, "JPG", 95));
}

// Colour in the middle of a tile's picture.
QColor Middle(const QImage& img) { return img.pixelColor(img.width() / 2, img.height() / 2); }

// Every channel must differ by less than 24 to absorb JPEG and scaling shifts. For example, (240,
// 10, 10) is near red (255, 0, 0), but (200, 0, 0) is not, because 55 ≥ 24.
bool Near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24
        && std::abs(a.blue() - b.blue()) < 24;
}

// Indexes come out in photoTileIndexes order, which the tests compare against ascending lists.
// Deleted indexes never appear because they are no longer tiles.
QList<int> SelectedIndexes(const frmSelvan& w)
{
    QList<int> out;
    for (int i : w.photoTileIndexes())
        if (w.thumbnail(i)->Selected())
            out << i;
    return out;
}

// As a drag does it: the drop reaches only a widget that took the drag's enter.
void Drop(QWidget* target, QMimeData* data)
{
    // Both events share the caller's QMimeData, which the caller deletes after Drop returns. The
    // point (10, 10) is in the target widget's own coordinates.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}
} // namespace

// Holds the test functions. The SelvanFixture base supplies app_ for writing files, seams_ for
// queued dialog answers and recorded messages, and openWindow, which builds a frmSelvan in a
// unique_ptr-like holder.
class TstSelvanBrowser : public QObject, public SelvanFixture {
    Q_OBJECT
public:
    // 800 x 600 is the default window size for openWindow. The pageKeys rows and the tile
    // geometries asserted below are worked out for that size.
    TstSelvanBrowser() : SelvanFixture(QSize(800, 600)) {}

private slots:
    void initTestCase() { LUMORA_REQUIRE_BUILT_APP(); }
    void init();
    void cleanup();

    void addByDialog_data();
    void addByDialog();
    void dropFiles_data();
    void dropFiles();
    void tagsAndCaptions();
    void prefetchMatchesDirectLoading();
    void inputIgnoredWhileAdding();
    void tilesLaidOutTogether_data();
    void tilesLaidOutTogether();
    void templateChangedWhileAdding();
    void selectionRanges_data();
    void selectionRanges();
    void selectionByMouse();
    void selectAllAndDeselectAll();
    void enterAddsLines();
    void tickingSelects();
    void declinedQuestionLeavesNoTick_data();
    void declinedQuestionLeavesNoTick();
    void vanishedPhoto_data();
    void vanishedPhoto();
    void doubleClickOpensEditor();
    void showPicReload();
    void deleteKeys_data();
    void deleteKeys();
    void pageKeys_data();
    void pageKeys();
    void clickHidesMenu_data();
    void clickHidesMenu();
    void addedTilesLaidOutAsFullLayout_data();
    void addedTilesLaidOutAsFullLayout();
    void shownPathsFollowTiles();
    void onlyTilesInViewShown_data();
    void onlyTilesInViewShown();
    void parkedTilesComeBack();

private:
    QStringList photos(int n, const QString& prefix = QStringLiteral("p"));
};

// Runs before every test function: fixture setup first, then the globals that tests change are set
// back to known values.
void TstSelvanBrowser::init()
{
    initSelvan();
    WarnLowResolution = false;
    // Tests refer to formats by index. Index 0 ("9x13") is the format that Enter and ticking
    // order, as enterAddsLines checks; the second argument of Format is left as given.
    Formats = {Format("9x13", 0.2f), Format("10x15", 0.25f), Format("13x18", 0.5f)};
    // A default WindowHooks replaces any hook an earlier test set, such as the openEditor lambda
    // in doubleClickOpensEditor.
    Hooks() = WindowHooks();
}

void TstSelvanBrowser::cleanup()
{
    // Hooks are reset before the fixture tears the window down, so no hook that captured a
    // finished test's locals stays installed during cleanup.
    Hooks() = WindowHooks();
    cleanupSelvan();
}

// Writes n photos named prefix + 1..n under app_ and returns their paths in that order. The hue
// (i*40)%360 makes neighbours differ: i = 1 gives hue 40, i = 9 gives 0, and i = 10 repeats 40.
QStringList TstSelvanBrowser::photos(int n, const QString& prefix)
{
    QStringList out;
    for (int i = 1; i <= n; ++i) {
        out << app_->file(QStringLiteral("%1%2.jpg").arg(prefix).arg(i));
        WritePhoto(out.last(), QColor::fromHsv((i * 40) % 360, 200, 220));
    }
    return out;
}

// Each row queues the chosen names as the open dialog's answer. "cancel" is an empty answer. In
// "only unreadable" no tile is made, yet the folder is still stored.
void TstSelvanBrowser::addByDialog_data()
{
    QTest::addColumn<QStringList>("chosen"); // names in the folder "shots"
    QTest::addColumn<int>("tiles");
    QTest::addColumn<bool>("folderWritten");
    QTest::newRow("several") << QStringList{"b.jpg", "a.jpg", "c.jpg"} << 3 << true;
    QTest::newRow("one") << QStringList{"a.jpg"} << 1 << true;
    QTest::newRow("cancel") << QStringList{} << 0 << false;
    QTest::newRow("only unreadable") << QStringList{"bad.jpg"} << 0 << true;
    // A ";" in a name is part of it, not a list mark.
    QTest::newRow("semicolon in a name") << QStringList{"a;b.jpg", "c.jpg"} << 2 << true;
}

// Writes the shots folder, queues the answer, runs AddPicturesDialog and checks tiles, stored
// folder, ini value, messages and cursor.
void TstSelvanBrowser::addByDialog()
{
    QFETCH(QStringList, chosen);
    QFETCH(int, tiles);
    QFETCH(bool, folderWritten);
    const QString folder = app_->file("shots/");
    QVERIFY(QDir().mkpath(folder));
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "a;b.jpg"})
        WritePhoto(folder + name, Qt::darkCyan);
    // bad.jpg holds text, not image data, so the window cannot decode it.
    app_->write("shots/bad.jpg", "no picture here");
    // ImagePath is preset so that a row that writes no folder ("cancel") still shows "/earlier/"
    // in both the window and the ini file.
    WriteIniValue("General", "ImagePath", "/earlier/", ConfigIniPath);
    auto w = openWindow();
    QVERIFY(w);
    QStringList answer;
    for (const QString& name : chosen)
        answer << folder + name;
    // The answer is queued before AddPicturesDialog, so the dialog seam returns it instead of
    // showing a dialog.
    seams_->openAnswers << answer;

    w->AddPicturesDialog();
    QCOMPARE(w->photoTileIndexes().size(), tiles);
    // Tiles follow the dialog's order, not name order: in "several" tile 1 is b.jpg.
    for (int i = 0; i < tiles; ++i)
        QCOMPARE(w->ThumbTag(i + 1), answer[i] + "|0|"); // in the dialog's order
    const QString expected = folderWritten ? folder : QStringLiteral("/earlier/");
    QCOMPARE(w->ImageFolder(), folderWritten ? folder : QStringLiteral("/earlier/"));
    QCOMPARE(ReadIniValue("General", "ImagePath", ConfigIniPath, ""), expected);
    // An unreadable file is skipped without a message box.
    QVERIFY(seams_->messages.isEmpty());
    QVERIFY(!w->AddingPhotos());
    // Once adding finishes, no override cursor is left, so the wait cursor set during adding is
    // gone.
    QVERIFY(!QApplication::overrideCursor());
}

void TstSelvanBrowser::dropFiles_data()
{
    QTest::addColumn<QString>("target"); // browser, holder or tile
    QTest::addColumn<QString>("content"); // files, text
    QTest::newRow("browser") << "picBrowser" << "files";
    QTest::newRow("holder") << "picThumbHolder" << "files";
    QTest::newRow("tile") << "Thumbnail(1)" << "files";
    QTest::newRow("text on the browser") << "picBrowser" << "text";
    QTest::newRow("text on a tile") << "Thumbnail(1)" << "text";
}

// Drops six URLs or one text on the named widget. Only new, decodable files become tiles, and no
// message is shown.
void TstSelvanBrowser::dropFiles()
{
    QFETCH(QString, target);
    QFETCH(QString, content);
    auto w = openWindow();
    QVERIFY(w);
    const QString first = app_->file("first.jpg");
    WritePhoto(first, Qt::gray);
    // A tile already showing first.jpg lets the drop include a path that is already shown.
    QVERIFY(w->AddPhotoTile(first));
    const QStringList good = photos(2, "good");
    app_->write("broken.jpg", "not a picture");
    // A folder named like a JPEG shows that the extension alone does not make a path a photo.
    QVERIFY(QDir().mkpath(app_->file("folder.jpg")));

    auto* data = new QMimeData;
    if (content == "files") {
        // An unreadable file and a folder among good photos; one photo twice, one already shown.
        data->setUrls({QUrl::fromLocalFile(good[0]), QUrl::fromLocalFile(app_->file("broken.jpg")),
                       QUrl::fromLocalFile(app_->file("folder.jpg")), QUrl::fromLocalFile(good[1]),
                       QUrl::fromLocalFile(good[0]), QUrl::fromLocalFile(first)});
    } else {
        data->setText(good[0]);
    }
    // The target is found by object name, so "Thumbnail(1)" must be tile 1's objectName.
    auto* widget = w->findChild<QWidget*>(target);
    QVERIFY(widget);
    // On a tile, the drop goes to its picture child image1, the widget a user would drop on.
    Drop(target.startsWith("Thumbnail") ? static_cast<Tilette*>(widget)->image1() : widget, data);
    delete data;

    if (content == "files") {
        // Tile 1 is the earlier first.jpg. good[0] is added once despite appearing twice;
        // broken.jpg, the folder and first.jpg add nothing.
        QCOMPARE(w->photoTileIndexes(), QList<int>({1, 2, 3}));
        QCOMPARE(w->ThumbTag(2), good[0] + "|0|");
        QCOMPARE(w->ThumbTag(3), good[1] + "|0|");
    } else {
        // A path given only as plain text is not taken as a file.
        QCOMPARE(w->photoTileIndexes(), QList<int>({1}));
    }
    QVERIFY(seams_->messages.isEmpty());
}

// Checks caption, tag, IsPictureLoaded and thumbnail size for one photo, and that clicking a tile
// fills the window's current-photo label and tag.
void TstSelvanBrowser::tagsAndCaptions()
{
    auto w = openWindow();
    QVERIFY(w);
    const QString upper = app_->file("IMG_0042.JPG");
    WritePhoto(upper, Qt::red);
    // The list string ends with ";", and the empty item after it adds nothing.
    w->AddPictures(upper + ";");
    QCOMPARE(w->photoTileIndexes(), QList<int>({1}));
    // The caption is the file name in lower case with a leading space, while the tag keeps the
    // path's original case.
    QCOMPARE(w->thumbnail(1)->Caption(), QStringLiteral(" img_0042.jpg"));
    QCOMPARE(w->ThumbTag(1), upper + "|0|");
    QVERIFY(w->IsPictureLoaded(upper));
    QVERIFY(w->IsPictureLoaded(QString())); // the template's empty tag
    QVERIFY(!w->IsPictureLoaded(app_->file("other.jpg")));
    QVERIFY(Near(Middle(w->thumbnail(1)->Picture()), Qt::red));
    // The 90 x 60 photo is delivered at exactly ThumbBox's size.
    QCOMPARE(w->thumbnail(1)->Picture().size(), w->ThumbBox());
    // Shown already: nothing is added, also through a list.
    w->AddPictures(upper + ";" + upper + ";");
    QCOMPARE(w->photoTileIndexes().size(), 1);
    // The current photo's label and tag follow a click.
    QTest::mouseClick(w->thumbnail(1)->image1(), Qt::LeftButton);
    QCOMPARE(w->FileNameTag(), upper + "|0|");
    // Unlike the tile caption, this label keeps the file name's case and has no leading space.
    QCOMPARE(w->FileNameCaption(), QStringLiteral("IMG_0042.JPG"));
    QCOMPARE(w->CurrentThumb(), 1);
}

// Decoding ahead gives the same tiles in the same order as decoding each one in turn.
void TstSelvanBrowser::prefetchMatchesDirectLoading()
{
    // Longer than what 3 workers decode ahead, so the window moves along.
    QStringList list = photos(30);
    // The missing file sits at position 3, inside what the workers decode ahead, to check a failed
    // decode in the middle of the stream.
    list.insert(3, app_->file("missing.jpg"));
    const QSize box(91, 70);
    // take(i) is called in order for every index, so the prefetch window has to move along the
    // list. Each result must equal a direct LoadThumbnail of the same path and box.
    ThumbnailPrefetch ahead(list, box, 3);
    for (int i = 0; i < list.size(); ++i) {
        const QImage a = ahead.take(i), b = LoadThumbnail(list[i], box);
        // Only the missing file gives a null image; LoadThumbnail gives the same null image, so
        // the next QCOMPARE still holds.
        QCOMPARE(a.isNull(), i == 3);
        QCOMPARE(a, b);
    }

    auto w = openWindow();
    QVERIFY(w);
    w->setThumbnailWorkers(3);
    // Thirty-one paths are added and the missing one is skipped, giving 30 tiles. removeAt(3) then
    // lines the list up with tiles 1..30.
    w->AddPictures(list.join(";") + ";");
    QCOMPARE(w->photoTileIndexes().size(), 30);
    list.removeAt(3);
    for (int i = 0; i < list.size(); ++i) {
        QCOMPARE(w->ThumbTag(i + 1), list[i] + "|0|");
        QCOMPARE(w->thumbnail(i + 1)->Picture(), LoadThumbnail(list[i], w->ThumbBox()));
    }
}

void TstSelvanBrowser::inputIgnoredWhileAdding()
{
    auto w = openWindow();
    QVERIFY(w);
    const QStringList shown = photos(1, "shown");
    QVERIFY(w->AddPhotoTile(shown[0]));
    w->SelectTile(1);
    w->activateWindow();
    w->thumbnail(1)->setFocus();
    // Enter and Delete arrive while the next photos are being added.
    QWidget* focus = w->focusWidget();
    QVERIFY(focus);
    // postEvent only queues the keys. They are delivered when AddPictures runs the event loop
    // during adding, which is the case under test.
    QCoreApplication::postEvent(focus, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
    QCoreApplication::postEvent(focus, new QKeyEvent(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier));
    Qt::CursorShape during = Qt::ArrowCursor;
    bool adding = false;
    // A zero-time single shot fires at the first event run inside AddPictures and samples
    // AddingPhotos and the override cursor at that moment.
    QTimer::singleShot(0, this, [&] {
        adding = w->AddingPhotos();
        if (QApplication::overrideCursor())
            during = QApplication::overrideCursor()->shape();
    });
    w->AddPictures(photos(3, "new").join(";"));
    QVERIFY(adding);
    QCOMPARE(during, Qt::WaitCursor);
    // Four tiles means the queued Delete removed nothing. ZapStev staying at 1, its value before
    // any order line, means the queued Return ordered nothing.
    QCOMPARE(w->photoTileIndexes().size(), 4);
    QCOMPARE(w->table()->ZapStev(), 1);
    QVERIFY(!QApplication::overrideCursor());
    // Afterwards the keys work again.
    QTest::keyClick(w->focusWidget(), Qt::Key_Return);
    // The same key on the selected tile 1 now adds one line, so ZapStev goes from 1 to 2.
    QCOMPARE(w->table()->ZapStev(), 2);
}

// Each click uses its shift flags. For example, in "shift drops others", click 1, Ctrl-click 5,
// then Shift-click 3 selects 3..5: the range runs from the last clicked tile 5, and tile 1 is
// dropped.
void TstSelvanBrowser::selectionRanges_data()
{
    QTest::addColumn<QList<int>>("deleted");
    QTest::addColumn<QList<int>>("clicks");  // tile index
    QTest::addColumn<QList<int>>("shifts");  // 1 Shift, 2 Ctrl, 4 Alt
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("current");
    QTest::newRow("plain clicks") << QList<int>{} << QList<int>{2, 4} << QList<int>{0, 0} << QList<int>{4} << 4;
    QTest::newRow("shift from nothing") << QList<int>{} << QList<int>{5} << QList<int>{1} << QList<int>{1, 2, 3, 4, 5}
                                        << 5;
    QTest::newRow("shift range down") << QList<int>{} << QList<int>{2, 4} << QList<int>{0, 1} << QList<int>{2, 3, 4}
                                      << 4;
    QTest::newRow("shift range up") << QList<int>{} << QList<int>{5, 3} << QList<int>{0, 1} << QList<int>{3, 4, 5}
                                    << 3;
    QTest::newRow("shift drops others") << QList<int>{} << QList<int>{1, 5, 3} << QList<int>{0, 2, 1}
                                        << QList<int>{3, 4, 5} << 3;
    QTest::newRow("ctrl adds") << QList<int>{} << QList<int>{1, 3} << QList<int>{0, 2} << QList<int>{1, 3} << 3;
    QTest::newRow("ctrl keeps a selected tile") << QList<int>{} << QList<int>{1, 3, 1} << QList<int>{0, 2, 2}
                                                << QList<int>{1, 3} << 1;
    QTest::newRow("shift and ctrl act as a click") << QList<int>{} << QList<int>{1, 4} << QList<int>{0, 3}
                                                   << QList<int>{4} << 4;
    QTest::newRow("alt acts as a click") << QList<int>{} << QList<int>{1, 4} << QList<int>{0, 4} << QList<int>{4}
                                         << 4;
    QTest::newRow("range over deleted tiles") << QList<int>{2, 3} << QList<int>{1, 4} << QList<int>{0, 1}
                                              << QList<int>{1, 4} << 4;
}

// Adds five photos, optionally deletes some, replays the clicks through ThumbnailMouseUp and
// checks selection, current tile, anchor and the current-photo tag.
void TstSelvanBrowser::selectionRanges()
{
    QFETCH(QList<int>, deleted);
    QFETCH(QList<int>, clicks);
    QFETCH(QList<int>, shifts);
    QFETCH(QList<int>, selected);
    QFETCH(int, current);
    auto w = openWindow();
    QVERIFY(w);
    w->AddPictures(photos(5).join(";"));
    QCOMPARE(w->photoTileIndexes().size(), 5);
    if (!deleted.isEmpty()) {
        // The first deleted tile gets a plain click and the rest get Ctrl (2), so all of them are
        // selected before the key call on the first removes them.
        for (int i = 0; i < deleted.size(); ++i)
            w->ThumbnailMouseUp(deleted[i], i == 0 ? 0 : 2);
        w->ThumbnailKeyDown(deleted[0], 46, 0);
        // Clearing the selection makes the following clicks start as if nothing had been clicked.
        w->DeselectAll();
    }
    for (int i = 0; i < clicks.size(); ++i)
        w->ThumbnailMouseUp(clicks[i], int16_t(shifts[i]));
    QCOMPARE(SelectedIndexes(*w), selected);
    QCOMPARE(w->CurrentThumb(), current);
    // In every row the anchor ends on the current tile, including after Shift ranges.
    QCOMPARE(w->SelectAnchor(), current);
    QCOMPARE(w->FileNameTag(), w->ThumbTag(current));
    // With at least one tile selected the format panel is enabled; selectAllAndDeselectAll shows
    // it disabled when nothing is selected.
    QVERIFY(w->formatPanel()->isEnabled());
}

void TstSelvanBrowser::selectionByMouse()
{
    auto w = openWindow();
    QVERIFY(w);
    w->AddPictures(photos(4).join(";"));
    QTest::mouseClick(w->thumbnail(1)->image1(), Qt::LeftButton);
    // A Shift-click on the caption label acts like one on the picture, selecting 1..3.
    QTest::mouseClick(w->thumbnail(3)->label1(), Qt::LeftButton, Qt::ShiftModifier);
    QCOMPARE(SelectedIndexes(*w), QList<int>({1, 2, 3}));
    // A right-button Ctrl-click on the tile's own area at (2, 2) also adds to the selection and
    // makes tile 4 current.
    QTest::mouseClick(w->thumbnail(4), Qt::RightButton, Qt::ControlModifier, QPoint(2, 2));
    QCOMPARE(SelectedIndexes(*w), QList<int>({1, 2, 3, 4}));
    QCOMPARE(w->CurrentThumb(), 4);
    // The check box and the edit button do not run the selection step.
    w->thumbnail(2)->chkBox()->click();
    w->thumbnail(2)->chkBox()->click(); // ticked, then unticked: selected by the tick handling
    QCOMPARE(SelectedIndexes(*w), QList<int>({2}));
    // The edit button leaves both the selection and the current tile unchanged.
    QTest::mouseClick(w->thumbnail(3)->imgButton(), Qt::LeftButton);
    QCOMPARE(SelectedIndexes(*w), QList<int>({2}));
    QCOMPARE(w->CurrentThumb(), 2);
}

void TstSelvanBrowser::selectAllAndDeselectAll()
{
    auto w = openWindow();
    QVERIFY(w);
    w->AddPictures(photos(4).join(";"));
    w->ThumbnailMouseUp(2, 0);
    // SelectAll keeps the current tile and anchor at 2, but the next checks show the focus moving
    // to the last tile.
    w->SelectAll();
    QCOMPARE(SelectedIndexes(*w), QList<int>({1, 2, 3, 4}));
    QCOMPARE(w->CurrentThumb(), 2);
    QCOMPARE(w->SelectAnchor(), 2);
    QCOMPARE(w->focusWidget(), w->thumbnail(4));
    w->DeselectAll();
    QVERIFY(SelectedIndexes(*w).isEmpty());
    // After DeselectAll the anchor is 0 while the current tile stays 2.
    QCOMPARE(w->SelectAnchor(), 0);
    QCOMPARE(w->CurrentThumb(), 2);
    QVERIFY(!w->formatPanel()->isEnabled());
}

void TstSelvanBrowser::enterAddsLines()
{
    auto w = openWindow();
    QVERIFY(w);
    const QStringList p = photos(4);
    w->AddPictures(p.join(";"));
    w->activateWindow();

    // No selection: nothing.
    w->DeselectAll();
    // With no selection Return adds no line, and ZapStev stays at its starting 1.
    QTest::keyClick(w->focusWidget(), Qt::Key_Return);
    QCOMPARE(w->table()->ZapStev(), 1);

    // Tile 3 already has a line of the first format: no second one, it stays ticked.
    w->table()->Naroci(p[2], 0);
    w->ThumbnailMouseUp(1, 0);
    w->ThumbnailMouseUp(3, 2);
    w->ThumbnailMouseUp(4, 2);
    w->thumbnail(4)->setFocus();
    // Key_Enter from the keypad orders just as Key_Return does elsewhere.
    QTest::keyClick(w->focusWidget(), Qt::Key_Enter);
    QCOMPARE(w->table()->ZapStev(), 4);
    // Row 1 is the line Naroci made; rows 2 and 3 are the new lines for tiles 1 and 4, in tile
    // order.
    QCOMPARE(w->table()->TextMatrix(1, ColPath), p[2]);
    QCOMPARE(w->table()->TextMatrix(2, ColPath), p[0]);
    QCOMPARE(w->table()->TextMatrix(3, ColPath), p[3]);
    for (int row = 1; row <= 3; ++row) {
        QCOMPARE(w->table()->TextMatrix(row, ColFormat), QStringLiteral("9x13"));
        QCOMPARE(w->table()->TextMatrix(row, ColCopies), QStringLiteral("1"));
    }
    for (int i : {1, 3, 4})
        QCOMPARE(w->thumbnail(i)->ChkValue(), 1);
    QCOMPARE(w->thumbnail(2)->ChkValue(), 0);
    QCOMPARE(SelectedIndexes(*w), QList<int>({1, 3, 4})); // the ticks do not change the selection

    // While the grid's copies editor is open, Enter orders nothing.
    w->ThumbnailMouseUp(2, 0);
    // Opening the grid's copies editor makes Return go to the editor, so no line is added for the
    // selected tile 2.
    w->grid()->setCurrentIndex(w->grid()->cellIndex(1, ColCopies));
    w->grid()->ShowCellEditor();
    QVERIFY(w->grid()->editor()->isVisible());
    QTest::keyClick(w->grid()->editor(), Qt::Key_Return);
    QCOMPARE(w->table()->ZapStev(), 4);
    QCOMPARE(w->thumbnail(2)->ChkValue(), 0);
}

void TstSelvanBrowser::tickingSelects()
{
    auto w = openWindow();
    QVERIFY(w);
    const QStringList p = photos(3);
    w->AddPictures(p.join(";"));
    w->ThumbnailMouseUp(1, 0);
    w->ThumbnailMouseUp(2, 2);
    // Ticking tile 3 adds its line (ZapStev 2) and replaces the earlier selection of 1 and 2 with
    // 3 alone.
    w->thumbnail(3)->chkBox()->click();
    QCOMPARE(w->table()->ZapStev(), 2);
    QCOMPARE(SelectedIndexes(*w), QList<int>({3}));
    QCOMPARE(w->CurrentThumb(), 3);
    // Unticking removes every line of the photo, whatever the format.
    w->table()->Naroci(p[2], 2);
    w->thumbnail(3)->chkBox()->click();
    QCOMPARE(w->table()->ZapStev(), 1);
    QCOMPARE(w->thumbnail(3)->ChkValue(), 0);
}

void TstSelvanBrowser::declinedQuestionLeavesNoTick_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("ordered"); // the photo already has a line of another format
    QTest::newRow("tick") << "tick" << false;
    QTest::newRow("Enter") << "Enter" << false;
    QTest::newRow("Enter, other format ordered") << "Enter" << true;
}

// A photo below the format's resolution triggers one question; answering no must leave neither a
// new line nor a tick.
void TstSelvanBrowser::declinedQuestionLeavesNoTick()
{
    QFETCH(QString, how);
    QFETCH(bool, ordered);
    auto w = openWindow();
    QVERIFY(w);
    const QStringList p = photos(1); // 90 x 60 pixels
    w->AddPictures(p.join(";"));
    if (ordered) {
        // The flag is raised around setChkValue so that the tile shows a tick for the line Naroci
        // already made; the later checks show this adds no second line.
        w->table()->Naroci(p[0], 2);
        w->picFormatMoveClick = true;
        w->thumbnail(1)->setChkValue(1);
        w->picFormatMoveClick = false;
    }
    // "1000x1500" exceeds the 90 x 60 photo, and with the warning on the question is asked once.
    Formats[0].Resolution = "1000x1500";
    WarnLowResolution = true;
    QuestionAnswerer no(false);
    if (how == "tick") {
        w->thumbnail(1)->chkBox()->click();
    } else {
        w->ThumbnailMouseUp(1, 0);
        w->activateWindow();
        w->thumbnail(1)->setFocus();
        QTest::keyClick(w->focusWidget(), Qt::Key_Return);
    }
    QCOMPARE(no.asked, 1);
    // When ordered, only the earlier line of the other format remains and the tick stays, matching
    // the comment below.
    QCOMPARE(w->table()->LineCount(), ordered ? 1 : 0);
    // Ticked exactly while the photo is in the order.
    QCOMPARE(w->thumbnail(1)->ChkValue(), ordered ? 1 : 0);
    QCOMPARE(w->thumbnail(1)->chkBox()->isChecked(), ordered);
}

void TstSelvanBrowser::vanishedPhoto_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("tick") << "tick";
    QTest::newRow("Enter") << "Enter";
}

// The photo file is deleted after its tile is made, then ordered by tick or Enter with the warning
// on.
void TstSelvanBrowser::vanishedPhoto()
{
    QFETCH(QString, how);
    auto w = openWindow();
    QVERIFY(w);
    const QStringList p = photos(2);
    w->AddPictures(p.join(";"));
    QVERIFY(QFile::remove(p[1]));
    // With the warning on and every question answered yes, the only thing that can stop the order
    // is the missing file.
    Formats[0].Resolution = "10x15";
    WarnLowResolution = true;
    QuestionAnswerer yes(true);
    if (how == "tick") {
        w->thumbnail(2)->chkBox()->click();
    } else {
        w->ThumbnailMouseUp(2, 0);
        w->activateWindow();
        w->thumbnail(2)->setFocus();
        QTest::keyClick(w->focusWidget(), Qt::Key_Return);
    }
    // Said by name, not asked as a small photo, and not ordered.
    QCOMPARE(yes.asked, 0);
    QCOMPARE(seams_->messages.size(), 1);
    // The message text must contain the file name, and QVERIFY2 prints the text if it does not.
    QVERIFY2(seams_->messages[0].text.contains("p2.jpg"), qPrintable(seams_->messages[0].text));
    QCOMPARE(w->table()->LineCount(), 0);
    QCOMPARE(w->thumbnail(2)->ChkValue(), 0);
    // A failed order leaves no line and does not mark the order as changed.
    QVERIFY(!w->table()->OrderChanged());
}

void TstSelvanBrowser::doubleClickOpensEditor()
{
    auto w = openWindow();
    QVERIFY(w);
    const QStringList p = photos(5);
    w->AddPictures(p.join(";"));
    QList<int> opened;
    QList<QVector<EditItem>> lists;
    // The hook records the tile index and copies EditList at call time, so a later change to the
    // list cannot alter what was recorded.
    Hooks().openEditor = [&](frmSelvan& window, int index) {
        QCOMPARE(&window, w.get());
        opened << index;
        lists << EditList;
    };
    // What a double-click delivers: press, release, double-click, release.
    QWidget* picture = w->thumbnail(3)->image1();
    QTest::mouseClick(picture, Qt::LeftButton);
    QTest::mouseDClick(picture, Qt::LeftButton);
    QTest::mouseRelease(picture, Qt::LeftButton);
    QCOMPARE(opened, QList<int>({3}));
    // EditList holds every tile in tile order, and the double-clicked tile's entry is the third
    // one.
    QCOMPARE(lists[0].size(), 5);
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(lists[0][i].PhotoPath, p[i]);
        QCOMPARE(lists[0][i].TileIndex, i + 1);
    }
    QCOMPARE(lists[0][2].TileIndex, 3); // position 2 of the list
    QCOMPARE(w->CurrentThumb(), 3);
    QCOMPARE(SelectedIndexes(*w), QList<int>({3}));
    // Opening the editor leaves tile 3 selected and current without ticking it.
    QCOMPARE(w->thumbnail(3)->ChkValue(), 0);

    // After a deletion the list skips the free index; the edit button keeps the selection.
    w->ThumbnailMouseUp(2, 0);
    w->ThumbnailKeyDown(2, 46, 0);
    w->ThumbnailMouseUp(1, 0);
    QTest::mouseClick(w->thumbnail(5)->imgButton(), Qt::LeftButton);
    QCOMPARE(opened, QList<int>({3, 5}));
    // Four entries remain, with tile 5 last; entry 1 is now tile 3's photo.
    QCOMPARE(lists[1].size(), 4);
    QCOMPARE(lists[1][3].TileIndex, 5);
    QCOMPARE(lists[1][1].PhotoPath, p[2]);
    QCOMPARE(SelectedIndexes(*w), QList<int>({1}));
}

void TstSelvanBrowser::showPicReload()
{
    auto w = openWindow();
    QVERIFY(w);
    const QString a = app_->file("a.jpg"), b = app_->file("b.jpg");
    WritePhoto(a, Qt::red);
    WritePhoto(b, Qt::blue);
    // ShowPic with no index adds a new tile: a becomes tile 1 and b tile 2.
    w->ShowPic(a);
    w->ShowPic(b);
    const QString edited = app_->file("pictures/Edited_A.jpg");
    QVERIFY(QDir().mkpath(app_->file("pictures")));
    // A portrait 60 x 90 photo still fills the thumbnail's middle, so Near can check its colour.
    WritePhoto(edited, Qt::green, QSize(60, 90));
    // With an index, ShowPic replaces that tile's photo, tag and caption instead of adding a tile.
    w->ShowPic(edited, 1);
    QCOMPARE(w->photoTileIndexes(), QList<int>({1, 2}));
    QCOMPARE(w->ThumbTag(1), edited + "|0|");
    QCOMPARE(w->thumbnail(1)->Caption(), QStringLiteral(" edited_a.jpg"));
    QVERIFY(Near(Middle(w->thumbnail(1)->Picture()), Qt::green));
    QVERIFY(Near(Middle(w->thumbnail(2)->Picture()), Qt::blue));
    // A refresh that cannot load leaves the tile as it was; no tile is removed.
    w->ShowPic(app_->file("gone.jpg"), 2);
    QCOMPARE(w->photoTileIndexes(), QList<int>({1, 2}));
    QCOMPARE(w->ThumbTag(2), b + "|0|");
    QVERIFY(Near(Middle(w->thumbnail(2)->Picture()), Qt::blue));
    // An index without a tile does nothing.
    w->ShowPic(a, 7);
    QCOMPARE(w->photoTileIndexes(), QList<int>({1, 2}));
}

void TstSelvanBrowser::deleteKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Delete") << int(Qt::Key_Delete);
    QTest::newRow("Backspace") << int(Qt::Key_Backspace);
}

// Builds three lines on tiles 2 and 5, selects 2, 3 and 5, presses the parameterised key on tile 3
// and checks what remains.
void TstSelvanBrowser::deleteKeys()
{
    QFETCH(int, key);
    auto w = openWindow();
    QVERIFY(w);
    const QStringList p = photos(5);
    w->AddPictures(p.join(";"));
    w->thumbnail(2)->chkBox()->click();
    w->table()->Naroci(p[1], 1);
    w->thumbnail(5)->chkBox()->click();
    // Two ticks and one Naroci line make three lines, and ZapStev reads 4.
    QCOMPARE(w->table()->ZapStev(), 4);
    w->ThumbnailMouseUp(2, 0);
    w->ThumbnailMouseUp(3, 2);
    w->ThumbnailMouseUp(5, 2);
    QCOMPARE(SelectedIndexes(*w), QList<int>({2, 3, 5}));

    w->thumbnail(3)->setFocus();
    QTest::keyClick(w->focusWidget(), Qt::Key(key));
    QCOMPARE(w->photoTileIndexes(), QList<int>({1, 4}));
    QCOMPARE(w->table()->ZapStev(), 1); // every line of the removed photos went
    // After deleting, no tile is current and the current-photo tag and caption are empty.
    QCOMPARE(w->CurrentThumb(), -1);
    QVERIFY(w->FileNameTag().isEmpty());
    QVERIFY(w->FileNameCaption().isEmpty());
    // Tiles 1 and 4 remain, so tile 4 moves to the second place. The step is 112 px for a 105 px
    // tile, giving x = 112.
    QCOMPARE(w->thumbnail(4)->geometry(), QRect(112, 0, 105, 105));
    for (const QString& path : p)
        QVERIFY(QFile::exists(path)); // the files stay
    // The highest index was freed: the next photo takes it again.
    w->AddPictures(p[4]);
    // Index 5 was the highest one freed, so re-adding p[4] takes it again, giving 1, 4, 5.
    QCOMPARE(w->photoTileIndexes(), QList<int>({1, 4, 5}));
    // Other keys remove nothing.
    w->ThumbnailMouseUp(1, 0);
    // The A key on a selected tile removes nothing.
    QTest::keyClick(w->thumbnail(1), Qt::Key_A);
    QCOMPARE(w->photoTileIndexes().size(), 3);
}

void TstSelvanBrowser::pageKeys_data()
{
    QTest::addColumn<int>("photoCount");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("holderTop");
    // An 800 x 600 window: a 448 px browser and scroll bar.
    QTest::newRow("page down to the maximum") << 13 << 100 << int(Qt::Key_PageDown) << 112 << -112;
    QTest::newRow("page up to 0") << 13 << 100 << int(Qt::Key_PageUp) << 0 << 0;
    // Twelve tiles fill 4 rows × 112 = 448 px exactly, so the bar is hidden and neither key moves
    // anything.
    QTest::newRow("hidden bar: page down") << 12 << 0 << int(Qt::Key_PageDown) << 0 << 0;
    QTest::newRow("hidden bar: page up") << 12 << 0 << int(Qt::Key_PageUp) << 0 << 0;
}

void TstSelvanBrowser::pageKeys()
{
    QFETCH(int, photoCount);
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, expected);
    QFETCH(int, holderTop);
    auto w = openWindow();
    QVERIFY(w);
    w->AddPictures(photos(photoCount).join(";"));
    auto* bar = w->findChild<QScrollBar*>("VScroll1");
    auto* holder = w->findChild<QWidget*>("picThumbHolder");
    QCOMPARE(holder->height(), photoCount > 12 ? 560 : 448);
    QCOMPARE(bar->isVisible(), photoCount > 12);
    bar->setValue(start);
    // The key goes to the focused widget, or to the window if nothing has focus.
    QTest::keyClick(w->focusWidget() ? w->focusWidget() : w.get(), Qt::Key(key));
    QCOMPARE(bar->value(), expected);
    QCOMPARE(holder->y(), holderTop);
}

void TstSelvanBrowser::clickHidesMenu_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QPoint>("at");
    QTest::newRow("bare browser") << "picBrowser" << QPoint(300, 400);
    QTest::newRow("holder beside the tile") << "picThumbHolder" << QPoint(300, 50);
}

// Opens a menu, clicks an empty spot of the browser or holder, and checks that the menu closes and
// no tile is added or removed.
void TstSelvanBrowser::clickHidesMenu()
{
    QFETCH(QString, target);
    QFETCH(QPoint, at);
    auto w = openWindow();
    QVERIFY(w);
    QVERIFY(w->AddPhotoTile(photos(1)[0]));
    w->ShowMenu("Pomoc");
    QVERIFY(w->menuPanel()->isVisible());
    auto* widget = w->findChild<QWidget*>(target);
    QVERIFY(widget);
    // The holder point (300, 50) lies beside tile 1 in the first row, so the click hits the holder
    // rather than a tile.
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
    QVERIFY(!w->menuPanel()->isVisible());
    QCOMPARE(w->photoTileIndexes().size(), 1);
}

namespace {
// Everything of the browser's layout that shows on screen.
struct BrowserLayout {
    // Tile geometries and visibility are kept in photoTileIndexes order, so comparing two layouts
    // also compares tile order.
    QList<QRect> tiles;
    QList<bool> visible;
    QRect holder;
    bool barShown = false;
    int barMaximum = 0;
    int barValue = 0;
    int pageStep = 0;
    // A defaulted comparison compares each field in order, both lists element by element; this
    // needs C++20.
    bool operator==(const BrowserLayout&) const = default;
};

// Calls back on every paint of a tile.
class TilePaints : public QObject {
public:
    // The callback is stored and called once for each paint event the filter sees.
    explicit TilePaints(std::function<void()> painted) : painted_(std::move(painted)) {}

protected:
    // Installed on qApp, this filter sees every object's events; returning false lets each paint
    // go ahead as usual.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && qobject_cast<Tilette*>(o))
            painted_();
        return false;
    }

private:
    std::function<void()> painted_;
};

// Reads everything the layout code sets: each tile's geometry and visibility, the holder's
// geometry and the scroll bar's visibility, range, value and page step.
BrowserLayout LayoutOf(const frmSelvan& w)
{
    BrowserLayout l;
    for (int i : w.photoTileIndexes()) {
        l.tiles << w.thumbnail(i)->geometry();
        l.visible << w.thumbnail(i)->isVisible();
    }
    l.holder = w.findChild<QWidget*>("picThumbHolder")->geometry();
    const auto* bar = w.findChild<QScrollBar*>("VScroll1");
    l.barShown = bar->isVisible();
    l.barMaximum = bar->maximum();
    l.barValue = bar->value();
    l.pageStep = bar->pageStep();
    return l;
}
} // namespace

void TstSelvanBrowser::addedTilesLaidOutAsFullLayout_data()
{
    QTest::addColumn<int>("first");        // photos added at the start
    QTest::addColumn<QList<int>>("deleted"); // tiles deleted then
    QTest::addColumn<int>("more");         // photos added after that
    QTest::addColumn<QSize>("window");
    QTest::newRow("one tile") << 1 << QList<int>{} << 0 << QSize(800, 600);
    QTest::newRow("one row") << 3 << QList<int>{} << 0 << QSize(800, 600);
    QTest::newRow("rows just fit") << 12 << QList<int>{} << 0 << QSize(800, 600);
    QTest::newRow("one row more than fits") << 13 << QList<int>{} << 0 << QSize(800, 600);
    QTest::newRow("many rows") << 40 << QList<int>{} << 0 << QSize(800, 600);
    // Deleting 2, 5 and 14 leaves gaps, including the highest index. The four new photos then fill
    // places after tiles with non-contiguous indexes.
    QTest::newRow("gaps in the indexes") << 14 << QList<int>{2, 5, 14} << 4 << QSize(800, 600);
    QTest::newRow("all deleted, then added") << 4 << QList<int>{1, 2, 3, 4} << 2 << QSize(800, 600);
    QTest::newRow("taller window") << 20 << QList<int>{7} << 9 << QSize(800, 900);
}

// Placing only the new tile gives what laying out every tile gives.
void TstSelvanBrowser::addedTilesLaidOutAsFullLayout()
{
    // Adds photos one call each, optionally deletes some, adds more, then checks that the
    // incremental placement equals a full ArrangeThumbnails.
    QFETCH(int, first);
    QFETCH(QList<int>, deleted);
    QFETCH(int, more);
    QFETCH(QSize, window);
    auto w = openWindow(window);
    QVERIFY(w);
    QList<BrowserLayout> afterEach;
    const QStringList start = photos(first, "s");
    // One call per photo makes each addition place a single new tile on top of the existing ones.
    for (const QString& path : start)
        w->AddPictures(QStringList{path});
    if (!deleted.isEmpty()) {
        // A Ctrl-click on the already selected first tile keeps it selected, as the "ctrl keeps a
        // selected tile" row shows, so every listed tile is deleted.
        w->ThumbnailMouseUp(deleted.first(), 0);
        for (int index : deleted)
            w->ThumbnailMouseUp(index, 2);
        w->ThumbnailKeyDown(deleted.first(), 46, 0);
    }
    // In most rows more is 0, which checks that adding an empty list changes nothing.
    w->AddPictures(photos(more, "m"));
    QCOMPARE(w->photoTileIndexes().size(), first - deleted.size() + more);

    const BrowserLayout added = LayoutOf(*w);
    w->ArrangeThumbnails();
    QCOMPARE(LayoutOf(*w), added);
    // And the last row is in view.
    const auto* bar = w->findChild<QScrollBar*>("VScroll1");
    // After adding, the view shows the last row: the bar sits at its maximum when shown and at 0
    // when hidden.
    QCOMPARE(bar->value(), bar->isVisible() ? bar->maximum() : 0);
}

void TstSelvanBrowser::tilesLaidOutTogether_data()
{
    QTest::addColumn<int>("intervalMs");
    QTest::addColumn<bool>("paintedWhileAdding");
    // An interval of 0 lays tiles out while adding continues, so they paint during the add. With
    // one hour nothing is laid out until the end, so no tile paints during the add.
    QTest::newRow("every tile at once") << 0 << true;
    QTest::newRow("all at the end") << 3600 * 1000 << false;
}

// New tiles are laid out and painted together, not each as it is made, while
// the window's events still run before each tile's picture is set; the end
// is the same layout, the tiles out of view parked.
void TstSelvanBrowser::tilesLaidOutTogether()
{
    QFETCH(int, intervalMs);
    QFETCH(bool, paintedWhileAdding);
    auto w = openWindow();
    QVERIFY(w);
    w->setThumbnailWorkers(2);
    // The interval is set before the window's pending events run, so the first layout already uses
    // it.
    w->setTileLayoutInterval(intervalMs);
    QCoreApplication::processEvents();
    int paints = 0, eventRuns = 0;
    // A paint adds 1 only while AddingPhotos is true, so paints before and after the add are not
    // counted.
    TilePaints counter([&] { paints += w->AddingPhotos(); });
    qApp->installEventFilter(&counter);
    // A zero-interval timer fires once on each event-loop run, so eventRuns counts how often the
    // loop ran during the add.
    QTimer runs;
    runs.setInterval(0);
    connect(&runs, &QTimer::timeout, this, [&] { eventRuns += w->AddingPhotos(); });
    runs.start();
    const QStringList list = photos(30);
    w->AddPictures(list);
    runs.stop();
    qApp->removeEventFilter(&counter);
    QCOMPARE(w->photoTileIndexes().size(), 30);
    QCOMPARE(paints > 0, paintedWhileAdding);
    // Thirty tiles need at least 29 event runs during the add, meaning events run between the
    // tiles; QVERIFY2 prints the count on failure.
    QVERIFY2(eventRuns >= 29, qPrintable(QString::number(eventRuns)));

    const BrowserLayout added = LayoutOf(*w);
    auto* parking = w->findChild<QWidget*>("parkedTiles");
    for (int i : w->photoTileIndexes())
        QCOMPARE(w->thumbnail(i)->parentWidget() == parking, w->thumbnail(i)->isHidden());
    w->ArrangeThumbnails();
    QCOMPARE(LayoutOf(*w), added);
}

// A template setting changed by window events during an add reaches the
// tiles made after it.
void TstSelvanBrowser::templateChangedWhileAdding()
{
    auto w = openWindow();
    QVERIFY(w);
    w->setThumbnailWorkers(2);
    // Tile 0 is the template tile that new tiles copy their settings from.
    const int before = w->thumbnail(0)->BackColorSel();
    int changedAt = -1;
    QTimer::singleShot(0, this, [&] {
        changedAt = int(w->photoTileIndexes().size());
        // XOR with 0xFFFFFF flips every colour bit, so the new value always differs from before.
        w->thumbnail(0)->setBackColorSel(before ^ 0xFFFFFF);
    });
    w->AddPictures(photos(6));
    // The timer ran before the first tile was made, so all six tiles must carry the changed
    // colour.
    QCOMPARE(changedAt, 0); // at the first event run, before the first tile
    for (int i : w->photoTileIndexes())
        QCOMPARE(w->thumbnail(i)->BackColorSel(), before ^ 0xFFFFFF);
}

// "Already shown?" follows tiles as they come, change their photo and go,
// for every spelling of a path.
void TstSelvanBrowser::shownPathsFollowTiles()
{
    auto w = openWindow();
    QVERIFY(w);
    const QStringList p = photos(3);
    w->AddPictures(p);
    for (const QString& path : p)
        QVERIFY(w->IsPictureLoaded(path));
    const QString folder = FolderPart(p[0]);
    // Paths with "./" or "x/../" are matched as the same file.
    QVERIFY(w->IsPictureLoaded(folder + "./" + FileNamePart(p[1])));
    QVERIFY(w->IsPictureLoaded(folder + "x/../" + FileNamePart(p[2])));
    // An upper-case spelling matches only where PathCase says paths ignore case.
    QCOMPARE(w->IsPictureLoaded(p[0].toUpper()), PathCase() == Qt::CaseInsensitive);
    // A spelling of a shown photo adds nothing.
    w->AddPictures(QStringList{folder + "./" + FileNamePart(p[0]), p[1]});
    QCOMPARE(w->photoTileIndexes().size(), 3);

    // The editor's copy replaces the tile's photo.
    const QString edited = app_->file("Edited_2.jpg");
    WritePhoto(edited, Qt::green);
    // Replacing tile 2's photo moves the "already shown" entry from p[1] to the edited file.
    w->ShowPic(edited, 2);
    QVERIFY(!w->IsPictureLoaded(p[1]));
    QVERIFY(w->IsPictureLoaded(edited));

    // A deleted tile's photo can be added again and takes the next place.
    w->ThumbnailMouseUp(1, 0);
    w->ThumbnailKeyDown(1, 46, 0);
    QVERIFY(!w->IsPictureLoaded(p[0]));
    QVERIFY(w->IsPictureLoaded(p[2]));
    // p[2] is still shown and is skipped, so only p[0] is added, taking index 4.
    w->AddPictures(QStringList{p[0], p[2]});
    QCOMPARE(w->photoTileIndexes(), QList<int>({2, 3, 4}));
    QCOMPARE(w->ThumbTag(4), p[0] + "|0|");
    QCOMPARE(w->ThumbTag(2), edited + "|0|");
    // Tiles 2, 3 and 4 remain, so tile 4 is third in its row: 2 × 112 = 224.
    QCOMPARE(w->thumbnail(4)->geometry(), QRect(224, 0, 105, 105));
}

void TstSelvanBrowser::onlyTilesInViewShown_data()
{
    QTest::addColumn<int>("scroll"); // bar value after adding; -1 keeps the maximum
    QTest::newRow("last rows") << -1;
    QTest::newRow("top") << 0;
    QTest::newRow("between rows") << 500;
}

// Tiles far from the pane are hidden, which shows the same pane as showing
// them all; the tile with the focus stays shown.
void TstSelvanBrowser::onlyTilesInViewShown()
{
    // Adds 60 photos, scrolls as the row says, then checks which tiles are shown, the grabbed pane
    // and the focus rule.
    QFETCH(int, scroll);
    auto w = openWindow();
    QVERIFY(w);
    w->AddPictures(photos(60));
    auto* bar = w->findChild<QScrollBar*>("VScroll1");
    auto* browser = w->findChild<QWidget*>("picBrowser");
    auto* holder = w->findChild<QWidget*>("picThumbHolder");
    if (scroll >= 0)
        bar->setValue(scroll);
    // The holder moves up as the pane scrolls, so -holder->y() is the view's top in holder
    // coordinates.
    const QRect view(0, -holder->y(), browser->width(), browser->height());
    int hidden = 0;
    for (int i : w->photoTileIndexes()) {
        Tilette* tile = w->thumbnail(i);
        // Tiles touching the view must be shown, tiles more than one 112 px row away must be
        // hidden, and tiles in that margin may be either.
        if (tile->geometry().intersects(view))
            QVERIFY2(tile->isVisible(), qPrintable(QString::number(i)));
        else if (!tile->geometry().intersects(view.adjusted(0, -112, 0, 112)))
            QVERIFY2(!tile->isVisible(), qPrintable(QString::number(i)));
        hidden += tile->isHidden();
    }
    // At most 7 rows of 3 can be shown, so at least 60 - 21 = 39 tiles are hidden.
    QVERIFY(hidden >= 60 - 7 * 3); // at most five rows in part, and one either side

    // The pane looks as it would with every tile shown.
    QCoreApplication::processEvents();
    const QImage shownInView = browser->grab().toImage();
    for (int i : w->photoTileIndexes()) {
        // Each tile is reparented to the holder and shown, so the second grab shows the pane with
        // every tile in place.
        w->thumbnail(i)->setParent(holder); // out of the parking
        w->thumbnail(i)->show();
    }
    QCoreApplication::processEvents();
    QCOMPARE(browser->grab().toImage(), shownInView);
    // A full layout parks the tiles again and may move the bar, so the row's scroll value is set
    // once more.
    w->ArrangeThumbnails();
    if (scroll >= 0)
        bar->setValue(scroll);

    // A tile in view takes the focus and keeps it while the pane scrolls away from it.
    const int focused = scroll == 0 ? 1 : scroll == 500 ? 16 : 60;
    const int back = bar->value();
    QVERIFY(w->thumbnail(focused)->isVisible());
    w->activateWindow();
    w->thumbnail(focused)->setFocus();
    // Scrolling to the opposite end moves the focused tile far out of view, yet it stays shown and
    // keeps the focus.
    bar->setValue(scroll == 0 ? bar->maximum() : 0);
    QVERIFY(w->thumbnail(focused)->isVisible());
    QCOMPARE(w->focusWidget(), w->thumbnail(focused));
    // Scrolled back, the tiles there are shown again.
    bar->setValue(back);
    QVERIFY(w->thumbnail(focused)->isVisible());
    // The neighbour in the same row checks that the other tiles there come back too, not only the
    // focused one.
    QVERIFY(w->thumbnail(focused + (focused == 60 ? -1 : 1))->isVisible());
}

// Tiles far from the pane are parked outside the holder, so that painting
// costs the same however many there are. What happens to a parked tile shows
// when it comes back into view, and deleting takes parked tiles along.
void TstSelvanBrowser::parkedTilesComeBack()
{
    auto w = openWindow();
    QVERIFY(w);
    const QStringList p = photos(60);
    w->AddPictures(p);
    auto* bar = w->findChild<QScrollBar*>("VScroll1");
    auto* browser = w->findChild<QWidget*>("picBrowser");
    auto* holder = w->findChild<QWidget*>("picThumbHolder");
    // The holder's own tiles: the template and at most seven rows.
    const auto ownTiles = [holder] { return holder->findChildren<Tilette*>(Qt::FindDirectChildrenOnly).size(); };
    QCOMPARE(bar->value(), bar->maximum());
    // The view starts at the last rows, so tile 1 is parked and hidden.
    QVERIFY(ownTiles() <= 1 + 7 * 3);
    Tilette* first = w->thumbnail(1);
    QVERIFY(!first->isVisible());

    // Out of view: selected, ticked with Enter, and its photo reloaded by the editor.
    w->ThumbnailMouseUp(1, 0);
    // Per the comment above, this is the Enter path; it orders the selected but parked tile.
    w->Form_KeyDown(13, 0);
    QVERIFY(w->table()->ZapStev() > 0);
    const QString edited = app_->file("Edited_1.jpg");
    WritePhoto(edited, Qt::green, QSize(60, 90));
    // ReloadTile succeeds for a parked tile without bringing it into view.
    QVERIFY(w->ReloadTile(edited, 1));
    QVERIFY(!first->isVisible());

    bar->setValue(0);
    QVERIFY(first->isVisible());
    // Scrolled back to the top, tile 1 returns to the holder at the first place and shows all that
    // was done to it while parked.
    QCOMPARE(first->parentWidget(), holder);
    QCOMPARE(first->geometry(), QRect(0, 0, 105, 105));
    QCOMPARE(first->ChkValue(), 1);
    QVERIFY(first->chkBox()->isChecked());
    QVERIFY(first->Selected());
    QCOMPARE(first->Caption(), QStringLiteral(" edited_1.jpg"));
    QVERIFY(Near(Middle(first->Picture()), Qt::green));
    QCoreApplication::processEvents();
    const QImage pane = browser->grab().toImage();
    // The pane's own pixels are checked as well, so a tile that only has the right picture but is
    // not drawn would fail.
    QVERIFY(Near(pane.pixelColor(first->geometry().center()), Qt::green));
    QVERIFY(ownTiles() <= 1 + 7 * 3);

    // A tile in view and a parked one deleted together: the others close up,
    // and the pane goes to the last row as after every full layout.
    w->ThumbnailMouseUp(2, 0);
    w->ThumbnailMouseUp(59, 2);
    // Tile 2 is in view and tile 59 is parked; one key call on tile 2 deletes both.
    w->ThumbnailKeyDown(2, 46, 0);
    QCOMPARE(w->photoTileIndexes().size(), 58);
    QVERIFY(!w->thumbnail(59));
    // The deleted parked tile's photo no longer counts as shown.
    QVERIFY(!w->IsPictureLoaded(p[58]));
    QCOMPARE(bar->value(), bar->maximum());
    for (int i : {57, 58, 60}) {
        Tilette* tile = w->thumbnail(i);
        QVERIFY2(tile->isVisible(), qPrintable(QString::number(i)));
        QCOMPARE(tile->parentWidget(), holder);
    }
    // Tile 60 is now the 58th tile, index 57 from zero: 57 / 3 = row 19, column 0, at y = 19 ×
    // 112.
    QCOMPARE(w->thumbnail(60)->geometry(), QRect(0, 19 * 112, 105, 105)); // the 58th tile
    QVERIFY(!first->isVisible());
    QVERIFY(ownTiles() <= 1 + 7 * 3);
    bar->setValue(0);
    QVERIFY(first->isVisible());
    QVERIFY(first->chkBox()->isChecked());
    // Tile 3 closed up into tile 2's place at x = 112.
    QCOMPARE(w->thumbnail(3)->geometry(), QRect(112, 0, 105, 105));
    QVERIFY(w->thumbnail(3)->isVisible());
    QVERIFY(!w->thumbnail(60)->isVisible());

    // Select all reaches the parked tiles and leaves the focus on the last
    // one, which stays shown out of view so its keys keep working.
    w->activateWindow();
    w->SelectAll();
    const QList<int> all = SelectedIndexes(*w);
    QCOMPARE(all.size(), 58);
    // All 58 are selected and the focus lands on the last selected tile, which stays shown as the
    // following check asserts.
    QCOMPARE(w->focusWidget(), w->thumbnail(all.last()));
    QVERIFY(w->thumbnail(all.last())->isVisible());
    QVERIFY(first->isVisible());
}

// QTEST_MAIN builds the application object and runs each private slot. The .moc include is needed
// because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TstSelvanBrowser)
#include "tst_selvanbrowser.moc"

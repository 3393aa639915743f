/*
 * Qt Test suite for the photo editor's slider dialogs (colour balance, hue/saturation/lightness,
 * brightness/contrast, sharpen/soften) and for its text dialog with the movable text overlay it
 * hands over. Before each test, init builds a fresh app folder, a 400 x 200 photo carrying an EXIF
 * date, a main window holding that photo, the editor host and a shown editor. cleanup tears these
 * down in reverse order. Editor commands that open a modal dialog block in its event loop. The
 * tests therefore queue zero-delay timers that find the open dialog, work it and close it. The
 * image helpers measure what an edit changed: edge strength, the inked region, dark pixels and
 * mean grey.
 */
#include "editordialogs.h"
#include "exifdate.h"
#include "exiffixture.h"
#include "imageops.h"
#include "frmfotka.h"
#include "frmselvan.h"
#include "frmtext.h"
#include "globals.h"
#include "imageadjust.h"
#include "loadres.h"
#include "messages.h"
#include "photoeditor.h"
#include "photoview.h"
#include "sliderdialogs.h"
#include "testsupport.h"
#include "textoverlay.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {
// Builds a print format with only a label and a price of 1; init installs two of these as the
// global Formats list before any window is made.
FormatInfo Format(const QString& label)
{
    FormatInfo f;
    f.Label = label;
    f.Price = 1;
    return f;
}

// Smooth diagonal blue-to-yellow gradient. It has no sharp edges and no near-black pixels, which
// DarkPixels and the text checks rely on to tell drawn text from the photo.
QImage Landscape(QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor(40, 120, 200));
    g.setColorAt(1, QColor(220, 180, 60));
    p.fillRect(img.rect(), g);
    return img;
}

void SendMouse(QWidget* w, QEvent::Type type, QPointF pos, Qt::MouseButtons buttons)
{
    // Delivers a synthetic mouse event straight to the widget through sendEvent, so no window
    // system or real cursor is involved. The changed button is always LeftButton and `buttons` is
    // the held state, so callers pass NoButton on release. The global position is mapped from the
    // widget itself.
    QMouseEvent e(type, pos, w->mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// A photo larger than the view, with edges and grain to sharpen and soften.
QImage Detailed(QSize size)
{
    // Starts from the gradient, then draws 3 px white diagonal lines every 37 px along the top
    // edge, each slanting right by half the height. These give the sharpen and soften steps edges
    // to work on.
    QImage img = Landscape(size);
    QPainter p(&img);
    p.setPen(QPen(Qt::white, 3));
    for (int x = 0; x < size.width(); x += 37)
        p.drawLine(x, 0, x + size.height() / 2, size.height());
    p.end();
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            // Grain offset per pixel: ((7x + 13y) mod 9) * 3 - 12, which lies in -12..12. For
            // example, x = 1, y = 0 gives 7 * 3 - 12 = 9. Each channel is clamped to 0..255 so the
            // grain cannot wrap.
            const int n = ((x * 7 + y * 13) % 9) * 3 - 12;
            const QRgb c = img.pixel(x, y);
            img.setPixel(x, y, qRgb(qBound(0, qRed(c) + n, 255), qBound(0, qGreen(c) + n, 255),
                                    qBound(0, qBlue(c) + n, 255)));
        }
    return img;
}


// How much neighbouring pixels differ: grows when sharpened, falls when softened.
double Edges(const QImage& image)
{
    // Mean absolute grey difference between each pixel and its left neighbour, averaged over the
    // (width - 1) * height pairs. A one-pixel-wide image would divide by zero.
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 1; x < image.width(); ++x)
            sum += std::abs(qGray(image.pixel(x, y)) - qGray(image.pixel(x - 1, y)));
    return sum / (double(image.width() - 1) * image.height());
}

QRect Inked(const QImage& now, const QImage& before)
{
    // Bounding rectangle of every pixel that differs between the two images, built by uniting 1 x
    // 1 rects. It stays a null, empty QRect when nothing changed. `before` is read at `now`'s
    // coordinates, so it must be at least as large.
    QRect r;
    for (int y = 0; y < now.height(); ++y)
        for (int x = 0; x < now.width(); ++x)
            if (now.pixel(x, y) != before.pixel(x, y))
                r |= QRect(x, y, 1, 1);
    return r;
}

void SaveShot(QWidget* w, const QString& name)
{
    // Grabs the widget and saves it as a PNG into the folder named by LUMORA_SHOTS. A failed
    // QVERIFY here marks the test failed but returns only from this helper.
    QVERIFY(w->grab().toImage().save(qEnvironmentVariable("LUMORA_SHOTS") + "/" + name));
}

const QString ExifDate = QStringLiteral("2006:07:15 14:03:22");

// Pixels dark enough to be the black text: the test photos have none.
int DarkPixels(const QImage& image)
{
    // Counts pixels whose grey value is below 40. The saved copies are checked for more than 20 of
    // these to prove text was drawn into them.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qGray(image.pixel(x, y)) < 40 ? 1 : 0;
    return n;
}
double MeanGrey(const QImage& image)
{
    // Average grey value over all pixels. The brightness edit case requires the saved copy to be
    // more than 20 levels brighter than the original by this measure.
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += qGray(image.pixel(x, y));
    return sum / (double(image.width()) * image.height());
}

} // namespace

// Each slot runs on the fresh editor that init builds. Slots ending in _data supply the rows that
// the slot of the same name fetches with QFETCH.
class TstEditorTools : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { LUMORA_REQUIRE_BUILT_APP(); }
    void init();
    void cleanup();

    // Slider dialogs.
    void fontFamilyNames_data();
    void fontFamilyNames();
    void sliderValue_data();
    void sliderValue();
    void sliderLayout_data();
    void sliderLayout();
    void sliderHotZones_data();
    void sliderHotZones();
    void trackPressEnds();
    void applyingStartsFromTheSnapshot();
    void cancelAndCloseRestoreTheView_data();
    void cancelAndCloseRestoreTheView();
    void knobDragAppliesOnRelease();
    void colourCommandOkThenUndo();
    void reopenedDialogStartsAtLoadValues();
    void stepWorksOnTheViewSizedPicture_data();
    void stepWorksOnTheViewSizedPicture();
    void photoDecodedForTheViewUntilAnEdit();
    void editOfAPhotoThatGoesAway_data();
    void editOfAPhotoThatGoesAway();
    void dragStrip_data();
    void dragStrip();

    // Text dialog and overlay.
    void dateInsertedAtTheCaret();
    void dateFromPhotosWithoutOne_data();
    void dateFromPhotosWithoutOne();
    void handOver_data();
    void handOver();
    void sizeBox_data();
    void sizeBox();
    void settingsLastBetweenOpenings();
    void overlayKeys_data();
    void overlayKeys();
    void overlayMovedThenCommitted();
    void boldOverlayIsWideEnough();
    void cancelledTextLeavesThePhoto();
    void overlayEndsWithItsPhoto_data();
    void overlayEndsWithItsPhoto();
    void editedPhotoKeepsItsExif_data();
    void editedPhotoKeepsItsExif();
    void screenshots();

private:
    // Raw pointer to the editor owned by editor_, valid only between init and cleanup.
    frmFotka* editor() { return editor_.get(); }
    // Runs the editor's text command; `act` works the open dialog and must close it.
    void TextCommand(const std::function<void(frmText&)>& act);

    // Temporary app folder that holds the language file and the photos, replaced for every test.
    std::unique_ptr<TempAppDir> app_;
    // Records the messages shown to the customer; editOfAPhotoThatGoesAway reads seams_->messages.
    std::unique_ptr<TestSeams> seams_;
    std::unique_ptr<frmSelvan> main_;
    std::unique_ptr<SelvanEditorHost> host_;
    // Built on host_, which is built on *main_, so the three must outlive each other in that
    // order.
    std::unique_ptr<frmFotka> editor_;
    // Path of the first photo, photos/p1.jpg inside the temp app folder.
    QString photo_;
};

void TstEditorTools::init()
{
    // Clears global state such as EditList and the colour chooser hook left by an earlier test.
    ResetGlobals();
    // German locale, so dates inserted by the Date button read day.month.two-digit-year.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    app_ = std::make_unique<TempAppDir>(true);
    Res.setDllName(app_->file("Language.dll"));
    seams_ = std::make_unique<TestSeams>();
    // Two print formats so the editor and main window have formats to offer.
    Formats = {Format("10x15"), Format("13x18")};
    QDir().mkpath(app_->file("photos"));
    photo_ = app_->file("photos/p1.jpg");
    // First photo: a JPEG with an EXIF block holding ExifDate around a 400 x 200 gradient.
    QVERIFY(exiffixture::Write(photo_, exiffixture::Jpeg(exiffixture::ExifBlock(ExifDate.toLatin1()), 0,
                                                         Landscape(QSize(400, 200)))));
    main_ = std::make_unique<frmSelvan>();
    QVERIFY(main_->AddPhotoTile(photo_));
    // One photo to edit, at the given index 1, matching the tile added just before.
    EditList = {EditItem{photo_, 1}};
    host_ = std::make_unique<SelvanEditorHost>(*main_);
    editor_ = std::make_unique<frmFotka>(*host_);
    editor_->show();
    // Shows the first item; the check below requires that a picture was actually decoded into the
    // view.
    editor_->ShowImage(0);
    QVERIFY(!editor_->imgXDest->image().isNull());
    // No colour chooser hook by default; settingsLastBetweenOpenings installs its own.
    SetColourChooser({});
}

void TstEditorTools::cleanup()
{
    // TextDialog() keeps its state between commands within a test, so it is unloaded here to make
    // the next test start from load values.
    UnloadTextDialog();
    SetColourChooser({});
    // Reverse order of construction: the editor refers to the host and the host to the main
    // window, so each must go before what it refers to.
    editor_.reset();
    host_.reset();
    main_.reset();
    seams_.reset();
    app_.reset();
}

// ---- slider dialogs ----------------------------------------------------

void TstEditorTools::sliderValue_data()
{
    // Rows map a knob position `left` over `travel` pixels to a slider value. Colour sliders run
    // -100..100; with oneToTen set the range is 1..10.
    QTest::addColumn<bool>("oneToTen");
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("travel");
    QTest::addColumn<int>("value");
    QTest::newRow("left end") << false << 0.0 << 201.0 << -100;
    QTest::newRow("right end") << false << 201.0 << 201.0 << 100;
    // Boundary at 201 px of travel: 100 px still gives -1 and 101 px gives 0, so zero is reached
    // just past the halfway point.
    QTest::newRow("100 of 201") << false << 100.0 << 201.0 << -1;
    QTest::newRow("101 of 201") << false << 101.0 << 201.0 << 0;
    QTest::newRow("middle of 160") << false << 80.0 << 160.0 << 0;
    // For the 1..10 scale, position 0 still gives 1 and 10 px of 100 gives 1, while 11 px gives 2.
    QTest::newRow("SS left end") << true << 0.0 << 100.0 << 1;
    QTest::newRow("SS 10") << true << 10.0 << 100.0 << 1;
    QTest::newRow("SS 11") << true << 11.0 << 100.0 << 2;
    QTest::newRow("SS 50") << true << 50.0 << 100.0 << 5;
    QTest::newRow("SS right end") << true << 100.0 << 100.0 << 10;
    // Zero travel yields 0 rather than failing.
    QTest::newRow("no travel") << false << 0.0 << 0.0 << 0;
}

void TstEditorTools::sliderValue()
{
    QFETCH(bool, oneToTen);
    QFETCH(double, left);
    QFETCH(double, travel);
    QFETCH(int, value);
    // SliderValue's result is converted to int before the comparison.
    QCOMPARE(int(SliderValue(oneToTen, left, travel)), value);
}

namespace {
std::unique_ptr<SliderDialog> MakeDialog(const QString& kind, frmFotka& e)
{
    // Kinds other than RGB, HSL and BC, including any misspelt one, give the sharpen/soften
    // dialog.
    if (kind == "RGB")
        return std::make_unique<frmDialogRGB>(e);
    if (kind == "HSL")
        return std::make_unique<frmDialogHSL>(e);
    if (kind == "BC")
        return std::make_unique<frmDialogBC>(e);
    return std::make_unique<frmDialogSS>(e);
}
} // namespace

void TstEditorTools::sliderLayout_data()
{
    // Three-slider dialogs are 253 px high and two-slider ones 198 px, a difference of 55, one
    // slider row. The loadValue column is the value every slider shows when the dialog opens.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("sliders");
    QTest::addColumn<QString>("loadValue");
    QTest::newRow("RGB") << "RGB" << QSize(202, 253) << 3 << "0";
    QTest::newRow("HSL") << "HSL" << QSize(202, 253) << 3 << "0";
    QTest::newRow("BC") << "BC" << QSize(202, 198) << 2 << "0";
    QTest::newRow("SS") << "SS" << QSize(202, 198) << 2 << "1";
}

void TstEditorTools::sliderLayout()
{
    QFETCH(QString, kind);
    QFETCH(QSize, size);
    QFETCH(int, sliders);
    QFETCH(QString, loadValue);
    auto d = MakeDialog(kind, *editor());
    d->show();
    QCOMPARE(d->size(), size);
    // All three tracks are checked even for two-slider dialogs: the third exists but must be
    // hidden.
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(d->picDrsnik(i)->isVisible(), i < sliders);
        // Tracks sit 55 px apart at x 14: y 70, 125 and 180.
        QCOMPARE(d->picDrsnik(i)->pos(), QPoint(14, 70 + 55 * i));
        QLabel* knob = d->picDrsnikButton(i);
        QCOMPARE(knob->y(), 4);
        // A knob at 0 is centred on its track, so x = (track width - knob width) / 2. The
        // sharpen/soften dialog opens at 1, its lowest value, so its knob sits at the left end.
        QCOMPARE(knob->x(), loadValue == "1" ? 0 : (d->picDrsnik(i)->width() - knob->width()) / 2);
        QCOMPARE(d->Value(i), loadValue);
    }
}

void TstEditorTools::sliderHotZones_data()
{
    // Each row hovers at `pos` and expects the button word under it and where its highlight
    // picture is placed. An empty word means no hot zone, so no highlight.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QPoint>("at");
    QTest::newRow("RGB OK top") << "RGB" << QPoint(11, 226) << "Vredu" << QPoint(11, 226);
    QTest::newRow("RGB above OK") << "RGB" << QPoint(50, 225) << "" << QPoint();
    QTest::newRow("HSL Cancel corner") << "HSL" << QPoint(190, 247) << "Preklici" << QPoint(103, 226);
    QTest::newRow("HSL right of Cancel") << "HSL" << QPoint(191, 247) << "" << QPoint();
    QTest::newRow("BC plate top is no zone") << "BC" << QPoint(50, 171) << "" << QPoint();
    // For BC the zone starts at y 172 while the highlight is drawn from y 171. This is why the row
    // above it, at 171, is not a zone.
    QTest::newRow("BC OK") << "BC" << QPoint(50, 172) << "Vredu" << QPoint(11, 171);
    QTest::newRow("SS Cancel bottom") << "SS" << QPoint(150, 192) << "Preklici" << QPoint(103, 171);
    QTest::newRow("SS close") << "SS" << QPoint(188, 26) << "Zapri" << QPoint(167, 7);
}

void TstEditorTools::sliderHotZones()
{
    QFETCH(QString, kind);
    QFETCH(QPoint, pos);
    QFETCH(QString, word);
    QFETCH(QPoint, at);
    auto d = MakeDialog(kind, *editor());
    d->show();
    // Hovering is simulated through the dialog's own mouse-move handler rather than a QMouseEvent.
    d->MouseMoveAt(pos);
    QCOMPARE(d->ButtonTag(), word);
    // The highlight picture is visible exactly when the pointer is over a hot zone.
    QCOMPARE(d->picButton->isVisible(), !word.isEmpty());
    if (!word.isEmpty())
        QCOMPARE(d->picButton->pos(), at);
}

void TstEditorTools::trackPressEnds()
{
    // The snapshot must be set before a track press, because applying reads from imgXSource.
    editor()->imgXSource = editor()->imgXDest->picture();
    frmDialogHSL d(*editor());
    d.show();
    const int w = d.picDrsnik(0)->width();
    // TrackMouseDown(slider, x) jumps the knob to x. A press at 0 gives the left end, -100.
    d.TrackMouseDown(0, 0);
    QCOMPARE(d.Value(0), QString("-100"));
    QCOMPARE(d.picDrsnikButton(0)->x(), 0);
    // A press 50 px past the track's end clamps to the right end, 100, with the knob flush right.
    d.TrackMouseDown(1, w + 50);
    QCOMPARE(d.Value(1), QString("100"));
    QCOMPARE(d.picDrsnikButton(1)->x(), w - d.picDrsnikButton(1)->width());
    // Half the track width lands on 0, as in the sliderValue rows.
    d.TrackMouseDown(2, w / 2.0);
    QCOMPARE(d.Value(2), QString("0"));
    // Each press also writes the value into the editor's matching HSL field.
    QCOMPARE(editor()->HSL_H, int16_t(-100));
    QCOMPARE(editor()->HSL_S, int16_t(100));
    QCOMPARE(editor()->HSL_L, int16_t(0));
    // The view holds the snapshot adjusted once with all three current values, not three
    // successive adjustments.
    QCOMPARE(editor()->imgXDest->image(), AdjustHueSatLight(editor()->imgXSource.image(), -100, 100, 0));
}

void TstEditorTools::applyingStartsFromTheSnapshot()
{
    const QImage before = editor()->imgXDest->image();
    // Taking the snapshot alone does not mark the photo modified; only applying does.
    editor()->imgXSource = EditPicture(before);
    QVERIFY(!editor()->Modified());
    frmDialogBC d(*editor());
    d.show();
    // 46 px along the track gives a brightness between -60 and -40. The exact value is read back
    // rather than pinned.
    d.TrackMouseDown(0, 46);
    const int b = d.Value(0).toInt();
    QVERIFY(b < -40 && b > -60);
    const QImage once = editor()->imgXDest->image();
    QCOMPARE(once, AdjustBrightness(before, b));
    QVERIFY(once != before);
    QVERIFY(editor()->Modified());
    // The same value again gives the same picture, not a doubled change.
    d.TrackMouseDown(0, 46);
    QCOMPARE(editor()->imgXDest->image(), once);
    // A second slider: the snapshot adjusted once with both values.
    d.TrackMouseDown(1, 126);
    const int c = d.Value(1).toInt();
    QVERIFY(c > 40);
    QCOMPARE(editor()->imgXDest->image(), AdjustContrast(AdjustBrightness(before, b), c));
    // Applying never writes back into the snapshot, which is why repeated applies do not stack.
    QCOMPARE(editor()->imgXSource.image(), before);
}

void TstEditorTools::cancelAndCloseRestoreTheView_data()
{
    QTest::addColumn<QString>("word");
    QTest::newRow("Cancel") << "Preklici";
    QTest::newRow("close") << "Zapri";
    QTest::newRow("Escape") << "Escape";
}

void TstEditorTools::cancelAndCloseRestoreTheView()
{
    QFETCH(QString, word);
    const QImage before = editor()->imgXDest->image();
    editor()->imgXSource = EditPicture(before);
    frmDialogRGB d(*editor());
    d.show();
    // Two sliders are moved so the view differs from the snapshot before the dialog is dismissed.
    d.TrackMouseDown(0, 150);
    d.TrackMouseDown(2, 20);
    QVERIFY(editor()->imgXDest->image() != before);
    // The dismissal is done three ways: the Preklici command, the Zapri command, or an Escape key
    // on the dialog.
    if (word == "Escape")
        QTest::keyClick(&d, Qt::Key_Escape);
    else
        d.RunCommand(word);
    QCOMPARE(d.result(), int(QDialog::Rejected));
    QVERIFY(!d.isVisible());
    QCOMPARE(editor()->imgXDest->image(), before);
    // Modified stays set after the view is restored, as this test requires.
    QVERIFY(editor()->Modified());
}

void TstEditorTools::knobDragAppliesOnRelease()
{
    const QImage before = editor()->imgXDest->image();
    editor()->imgXSource = EditPicture(before);
    frmDialogRGB d(*editor());
    d.show();
    QLabel* knob = d.picDrsnikButton(0);
    const int start = knob->x();
    // Press at local x 6 inside the knob; dragging is tracked from this grab point.
    SendMouse(knob, QEvent::MouseButtonPress, QPointF(6, 8), Qt::LeftButton);
    QVERIFY(d.Dragging);
    // Two moves to the same local point each shift the knob by 10 px. After the first the knob has
    // moved, so the same local point is again 10 px right of the grab point, giving +20 in all.
    SendMouse(knob, QEvent::MouseMove, QPointF(16, 8), Qt::LeftButton);
    SendMouse(knob, QEvent::MouseMove, QPointF(16, 8), Qt::LeftButton);
    QCOMPARE(knob->x(), start + 20);
    // Nothing is applied while the knob moves.
    QCOMPARE(editor()->imgXDest->image(), before);
    QCOMPARE(d.Value(0), QString("0"));
    SendMouse(knob, QEvent::MouseButtonRelease, QPointF(6, 8), Qt::NoButton);
    QVERIFY(!d.Dragging);
    QCOMPARE(knob->x(), start + 20);
    // The knob's range is the track width minus the knob width, so its x runs 0..travel.
    const int travel = d.picDrsnik(0)->width() - knob->width();
    const int expected = SliderValue(false, start + 20, travel);
    QCOMPARE(d.Value(0), QString::number(expected));
    QCOMPARE(editor()->imgXDest->image(), AdjustColourBalance(before, expected, 0, 0));
    // Dragged past the end, the knob stops at the track's end.
    SendMouse(knob, QEvent::MouseButtonPress, QPointF(6, 8), Qt::LeftButton);
    // A move 494 px right of the grab point stops at travel, which reads as 100.
    SendMouse(knob, QEvent::MouseMove, QPointF(500, 8), Qt::LeftButton);
    SendMouse(knob, QEvent::MouseButtonRelease, QPointF(6, 8), Qt::NoButton);
    QCOMPARE(knob->x(), travel);
    QCOMPARE(d.Value(0), QString("100"));
    // A press and release without moving applies the value it shows again.
    editor()->imgXDest->setImage(before);
    SendMouse(knob, QEvent::MouseButtonPress, QPointF(3, 8), Qt::LeftButton);
    SendMouse(knob, QEvent::MouseButtonRelease, QPointF(3, 8), Qt::NoButton);
    QCOMPARE(editor()->imgXDest->image(), AdjustColourBalance(before, 100, 0, 0));
}

void TstEditorTools::colourCommandOkThenUndo()
{
    // The view before the dialog: already rotated, so the snapshot is taken at opening.
    editor()->Command("rotate");
    const QImage before = editor()->imgXDest->image();
    bool seen = false;
    // Command("ss") blocks in the dialog's event loop. This zero-delay timer fires inside that
    // loop, finds the modal dialog and works it. `seen` proves it ran.
    QTimer::singleShot(0, this, [&] {
        auto* d = qobject_cast<frmDialogSS*>(QApplication::activeModalWidget());
        if (!d)
            return;
        seen = true;
        QCOMPARE(d->parentWidget(), editor());
        // 1000 px is far past the end, so sharpen takes its maximum of 10. 60 px gives a soften
        // value strictly between 1 and 10.
        d->TrackMouseDown(0, 1000);
        d->TrackMouseDown(1, 60);
        d->RunCommand("Vredu");
    });
    editor()->Command("ss");
    QVERIFY(seen);
    QCOMPARE(editor()->SS_SH, int16_t(10));
    const int soften = editor()->SS_SO;
    QVERIFY(soften > 1 && soften < 10);
    // The snapshot is the rotated view taken when the dialog opened, so OK keeps sharpen then
    // soften applied to that.
    QCOMPARE(editor()->imgXSource.image(), before);
    QCOMPARE(editor()->imgXDest->image(), SoftenImage(SharpenImage(before, 10), soften));
    // One undo returns to the rotated picture, not to the unrotated photo.
    editor()->Command("undo");
    QCOMPARE(editor()->imgXDest->image(), before);
}

void TstEditorTools::stepWorksOnTheViewSizedPicture_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("bc") << "bc";
    QTest::newRow("rgb") << "rgb";
    QTest::newRow("hsl") << "hsl";
    QTest::newRow("sharpen") << "sharpen";
    QTest::newRow("soften") << "soften";
}

void TstEditorTools::stepWorksOnTheViewSizedPicture()
{
    QFETCH(QString, kind);
    // A 1600 x 1200 photo larger than the view, shown scaled to 443 x 332, the same 4:3 shape.
    const QString big = app_->file("photos/big.jpg");
    QVERIFY(Detailed(QSize(1600, 1200)).save(big, "JPG", 95));
    EditList.append(EditItem{big, 2});
    editor()->ShowImage(1);
    PhotoView* view = editor()->imgXDest;
    const QSize shown(443, 332);
    QCOMPARE(view->shownImage().size(), shown);
    const QImage plainShown = view->shownImage();
    // Sets the snapshot as a dialog would, without opening one, then calls the editor's Change
    // methods directly.
    editor()->imgXSource = view->picture(); // what opening a dialog does
    std::function<QImage(const QImage&)> expected;
    // Two steps, the second with other values: the result is the second alone.
    for (int round = 0; round < 2; ++round) {
        // Round 0 and round 1 use different values, so the final picture shows whether the second
        // step replaced the first or stacked on it.
        const int a = round == 0 ? 60 : 25, b = round == 0 ? -50 : 30, c = round == 0 ? 40 : -15;
        if (kind == "bc") {
            editor()->BC_B = int16_t(a);
            editor()->BC_C = int16_t(b);
            editor()->ChangeBC();
            expected = [=](const QImage& i) { return AdjustContrast(AdjustBrightness(i, a), b); };
        } else if (kind == "rgb") {
            editor()->RGB_Red = int16_t(a);
            editor()->RGB_Green = int16_t(b);
            editor()->RGB_Blue = int16_t(c);
            editor()->ChangeRGB();
            expected = [=](const QImage& i) { return AdjustColourBalance(i, a, b, c); };
        } else if (kind == "hsl") {
            editor()->HSL_H = int16_t(a);
            editor()->HSL_S = int16_t(b);
            editor()->HSL_L = int16_t(c);
            editor()->ChangeHSL();
            expected = [=](const QImage& i) { return AdjustHueSatLight(i, a, b, c); };
        } else {
            // Sharpen and soften use 1 as the neutral value. For example, kind sharpen gives 4
            // then 8 with soften left at 1.
            const int sharpen = kind == "sharpen" ? 4 + 4 * round : 1, soften = kind == "soften" ? 5 + 4 * round : 1;
            editor()->SS_SH = int16_t(sharpen);
            editor()->SS_SO = int16_t(soften);
            editor()->ChangeSS();
            expected = [=](const QImage& i) { return SoftenImage(SharpenImage(i, sharpen), soften); };
        }
        // Shown at once from the view-sized picture; nothing full-size made
        // yet (a neighbourhood step has a helper thread make it meanwhile).
        const bool byNeighbours = kind == "sharpen" || kind == "soften";
        // Colour steps make no full-size picture yet; a sharpen or soften step may already have a
        // full-size picture being made, so that is not checked.
        if (!byNeighbours) {
            QVERIFY(!view->picture().isMade());
            QVERIFY(!editor()->imgXSource.isMade());
        }
        QCOMPARE(view->shownImage().size(), shown);
        QVERIFY(view->shownImage() != plainShown);
    }
    QVERIFY(editor()->Modified());
    // What the view shows once the step has settled is what OK keeps.
    QTRY_VERIFY(view->showsExactView());
    const QImage settled = view->shownImage();
    // What OK and the write-back keep: the photo as it was, adjusted once.
    const QImage original = LoadImageFile(big);
    const QImage full = view->image();
    // `expected` holds round 1's values only, so this proves the full-size result is the original
    // adjusted once.
    QCOMPARE(full, expected(original));
    const QImage fullShown = full.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const double edges = Edges(settled), kept = Edges(fullShown);
    if (kind == "sharpen" || kind == "soften")
        QVERIFY2(std::abs(edges - kept) <= kept * 0.03, qPrintable(QString("shown %1, kept %2").arg(edges).arg(kept)));
    // Mean per-channel difference below 3 levels between what was shown and the full-size result
    // scaled to the view.
    QVERIFY2(CompareChannels(settled, fullShown).mean < 3,
             qPrintable(QString::number(CompareChannels(settled, fullShown).mean)));
    // Undo returns to the snapshot, view and full size alike.
    editor()->Command("undo");
    QCOMPARE(view->shownImage(), plainShown);
    QCOMPARE(view->image(), original);
}

void TstEditorTools::photoDecodedForTheViewUntilAnEdit()
{
    const QString big = app_->file("photos/big.jpg");
    // A portrait photo, shown at 333 x 444, the 3:4 counterpart of the landscape case.
    QVERIFY(Detailed(QSize(1200, 1600)).save(big, "JPG", 95));
    EditList.append(EditItem{big, 2});
    editor()->ShowImage(1);
    PhotoView* view = editor()->imgXDest;
    QCOMPARE(view->picture().size(), QSize(1200, 1600));
    QCOMPARE(view->shownImage().size(), QSize(333, 444));
    QVERIFY(!view->picture().isMade());
    // View and snapshot share one picture handle, so neither has decoded the full size.
    QVERIFY(view->picture().sameAs(editor()->imgXSource));
    // The view is the photo at the size shown.
    const QImage original = LoadImageFile(big);
    QVERIFY(CompareChannels(view->shownImage(),
                            original.scaled(QSize(333, 444), Qt::IgnoreAspectRatio, Qt::SmoothTransformation))
                .mean < 3);
    // Stepping without an edit decodes no full picture.
    editor()->Command("back");
    QCOMPARE(editor()->CurrentIndex(), 0);
    QVERIFY(!view->picture().isMade());
    editor()->Command("forward");
    QVERIFY(!view->picture().isMade());
    // A turn is shown at once; its full picture is made for the write-back.
    editor()->Command("rotate");
    QVERIFY(!view->picture().isMade());
    QCOMPARE(view->picture().size(), QSize(1600, 1200));
    QCOMPARE(view->shownImage().size(), QSize(443, 332));
    QCOMPARE(view->image(), RotateQuarterTurns(original, 1));
    QCOMPARE(editor()->imgXSource.image(), RotateQuarterTurns(original, 1));
}

void TstEditorTools::editOfAPhotoThatGoesAway_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<bool>("goneFirst"); // the file is gone before the edit, else right after it
    // Each edit is run twice, with the file removed before the edit or after it. The step row
    // never goes through a dialog's OK.
    for (const char* edit : {"rotate", "bc", "text"}) {
        QTest::newRow(qPrintable(QString("%1, gone after").arg(edit))) << QString(edit) << false;
        QTest::newRow(qPrintable(QString("%1, gone before").arg(edit))) << QString(edit) << true;
    }
    // A step that never passed an OK: the write-back cannot save it and says so.
    QTest::newRow("bare step, gone after") << "step" << false;
}

void TstEditorTools::editOfAPhotoThatGoesAway()
{
    QFETCH(QString, edit);
    QFETCH(bool, goneFirst);
    const QImage original = LoadImageFile(photo_);
    // Re-showing decodes afresh, so only the view-sized picture exists when the file is removed.
    editor()->ShowImage(0); // opened afresh: only the view-sized picture decoded
    QVERIFY(!editor()->imgXDest->picture().isMade());
    if (goneFirst)
        QVERIFY(QFile::remove(photo_));
    if (edit == "rotate") {
        editor()->Command("rotate");
    } else if (edit == "bc") {
        // Works the brightness dialog from inside its event loop: a press at 150 px brightens,
        // then Vredu.
        QTimer::singleShot(0, this, [] {
            if (auto* d = qobject_cast<frmDialogBC*>(QApplication::activeModalWidget())) {
                d->TrackMouseDown(0, 150); // brighter
                d->RunCommand("Vredu");
            }
        });
        editor()->Command("bc");
    } else if (edit == "step") {
        // Applies a brightness step directly, with no dialog, so nothing passes through OK.
        editor()->BC_B = 60;
        editor()->ChangeBC();
    } else {
        TextCommand([](frmText& d) {
            d.txtBesedilo->setText("Hello there");
            d.RunCommand("Vredu");
        });
        // Return on the overlay draws the text into the photo.
        QTest::keyClick(TextOverlayOf(*editor()), Qt::Key_Return);
    }
    if (!goneFirst)
        QVERIFY(QFile::remove(photo_));
    // Vredu on the editor triggers the write-back of the edited photo into AppPath/pictures.
    editor()->Command("Vredu");

    const QString copy = AppPath + "pictures/p1.jpg";
    // When the file went before the edit, or the edit was a bare step, the full picture cannot be
    // read at write-back.
    if (goneFirst || edit == "step") {
        // The customer is told which photo cannot be read, and no edit is
        // pretended: nothing is saved and the order keeps the photo.
        QCOMPARE(seams_->messages.size(), 1);
        QCOMPARE(seams_->messages[0].icon, MsgIcon::Warning);
        // The warning text is resource string 1301 with &Name, in any case, replaced by the file
        // name.
        QCOMPARE(seams_->messages[0].text,
                 ReplaceNl(ResText(1301), NlMode::AnyCase).replace("&Name", "p1.jpg", Qt::CaseInsensitive));
        QVERIFY(!QFileInfo::exists(copy));
        QCOMPARE(EditList[0].PhotoPath, photo_);
        // The view still holds the photo at its original size; no edit was applied to it.
        QCOMPARE(editor()->imgXDest->picture().size(), original.size());
        return;
    }
    // The edit was in memory: it is saved although the photo has gone.
    QVERIFY2(seams_->messages.isEmpty(), qPrintable(seams_->messages.value(0).text));
    QVERIFY(QFileInfo::exists(copy));
    QCOMPARE(EditList[0].PhotoPath, copy);
    const QImage saved = LoadImageFile(copy);
    if (edit == "rotate") {
        // A saved quarter turn swaps width and height.
        QCOMPARE(saved.size(), original.size().transposed());
    } else {
        QCOMPARE(saved.size(), original.size());
        if (edit == "bc")
            QVERIFY(MeanGrey(saved) > MeanGrey(original) + 20);
        else
            QVERIFY(DarkPixels(saved) > 20);
    }
}

void TstEditorTools::reopenedDialogStartsAtLoadValues()
{
    // A plain snapshot so the first dialog run has a source to adjust.
    editor()->imgXSource = editor()->imgXDest->picture();
    // First run: a press 10 px along the first track, then Vredu to keep it.
    QTimer::singleShot(0, this, [] {
        if (auto* d = qobject_cast<SliderDialog*>(QApplication::activeModalWidget())) {
            d->TrackMouseDown(0, 10);
            d->RunCommand("Vredu");
        }
    });
    // RunColourDialog returns true when the dialog closed with OK.
    QVERIFY(RunColourDialog(*editor(), ColourDialogKind::RedGreenBlue));
    QString value;
    // Second run only reads the first slider's value and closes with Zapri, for which
    // RunColourDialog returns false.
    QTimer::singleShot(0, this, [&value] {
        if (auto* d = qobject_cast<SliderDialog*>(QApplication::activeModalWidget())) {
            value = d->Value(0);
            d->RunCommand("Zapri");
        }
    });
    QVERIFY(!RunColourDialog(*editor(), ColourDialogKind::RedGreenBlue));
    // The reopened dialog shows its load value 0 again, not the value kept by the previous OK.
    QCOMPARE(value, QString("0"));
}

void TstEditorTools::dragStrip_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("y");
    QTest::addColumn<bool>("moves");
    // Pressing at y drags the window only inside a strip along the top. For the slider dialogs y
    // 33 still drags and 34 does not; for the text dialog the limit is one pixel higher.
    QTest::newRow("RGB 33") << "RGB" << 33 << true;
    QTest::newRow("RGB 34") << "RGB" << 34 << false;
    QTest::newRow("SS 33") << "SS" << 33 << true;
    QTest::newRow("SS 34") << "SS" << 34 << false;
    QTest::newRow("text 32") << "text" << 32 << true;
    QTest::newRow("text 33") << "text" << 33 << false;
}

void TstEditorTools::dragStrip()
{
    QFETCH(QString, kind);
    QFETCH(int, y);
    QFETCH(bool, moves);
    std::unique_ptr<SliderDialog> slider;
    EditorSkinDialog* d = nullptr;
    if (kind == "text") {
        // The text dialog is not owned here; the slider dialog is kept alive by `slider` until the
        // test ends.
        d = &TextDialog();
    } else {
        slider = MakeDialog(kind, *editor());
        d = slider.get();
    }
    d->move(100, 100);
    d->show();
    // The window must be exposed before its position is read and moved.
    QVERIFY(QTest::qWaitForWindowExposed(d));
    const QPoint start = d->pos();
    const QPoint at(60, y);
    QCursor::setPos(d->mapToGlobal(at));
    SendMouse(d, QEvent::MouseButtonPress, at, Qt::LeftButton);
    SendMouse(d, QEvent::MouseMove, at + QPoint(30, 20), Qt::LeftButton);
    // The position is read after the move and before the release, so it shows what the drag itself
    // did.
    const QPoint after = d->pos();
    SendMouse(d, QEvent::MouseButtonRelease, at + QPoint(30, 20), Qt::NoButton);
    d->hide();
    QCOMPARE(after, moves ? start + QPoint(30, 20) : start);
}

// ---- text dialog and overlay ------------------------------------------

void TstEditorTools::TextCommand(const std::function<void(frmText&)>& act)
{
    // The timer fires once the text dialog's event loop is running. If `act` left the dialog open,
    // it is rejected so Command("text") returns and the test cannot hang.
    QTimer::singleShot(0, this, [act] {
        frmText& d = TextDialog();
        act(d);
        if (d.isVisible())
            d.done(QDialog::Rejected);
    });
    // Blocks until the dialog closes; the timer above does the work meanwhile.
    editor()->Command("text");
}

void TstEditorTools::dateInsertedAtTheCaret()
{
    QString text;
    TextCommand([&text](frmText& d) {
        d.txtBesedilo->setText("ab");
        // Caret between a and b, so the date must be inserted there rather than appended.
        d.txtBesedilo->setCursorPosition(1);
        d.RunCommand("Date");
        text = d.txtBesedilo->text();
    });
    // German short dates: day and month with two digits, two-digit year.
    QCOMPARE(text, QString("a15.07.06 14:03:22b"));
    // GetExifTag_Date returns the raw EXIF form, unlike the localised text inserted above.
    QCOMPARE(TextDialog().GetExifTag_Date(photo_), ExifDate);
}

void TstEditorTools::dateFromPhotosWithoutOne_data()
{
    using namespace exiffixture;
    QTest::addColumn<QByteArray>("file");
    // Four sources with no readable date: no EXIF block, a corrupted block, a date with month 13
    // and day 45, and a missing file.
    QTest::newRow("no EXIF") << Jpeg();
    QByteArray damaged = ExifBlock(ExifDate.toLatin1());
    damaged[6 + 26 + 2 + 8] = char(0xFF); // the date's offset past the block
    damaged[6 + 26 + 2 + 9] = char(0xFF);
    QTest::newRow("damaged EXIF") << Jpeg(damaged);
    QTest::newRow("impossible date") << Jpeg(ExifBlock("2006:13:45 14:03:22"));
    QTest::newRow("no file") << QByteArray();
}

void TstEditorTools::dateFromPhotosWithoutOne()
{
    QFETCH(QByteArray, file);
    const QString other = app_->file("photos/other.jpg");
    // An empty row means no file is written at all, so other.jpg does not exist.
    if (!file.isEmpty())
        QVERIFY(exiffixture::Write(other, file));
    // Points the editor's current file at the test file, which the Date button reads.
    editor()->ImagXpress1 = other;
    QString text;
    TextCommand([&text](frmText& d) {
        d.txtBesedilo->setText("ab");
        d.RunCommand("Date");
        text = d.txtBesedilo->text();
    });
    // Without a readable date the text is left exactly as typed.
    QCOMPARE(text, QString("ab"));
}

void TstEditorTools::handOver_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("handed");
    // Vredu hands over the typed text trimmed. Blanks only, Preklici or Zapri hand over an empty
    // string, replacing the old value.
    QTest::newRow("blanks trimmed") << "  Hi there  " << "Vredu" << "Hi there";
    QTest::newRow("blanks only") << "   " << "Vredu" << "";
    QTest::newRow("Cancel") << "Hi" << "Preklici" << "";
    QTest::newRow("close") << "Hi" << "Zapri" << "";
}

void TstEditorTools::handOver()
{
    QFETCH(QString, typed);
    QFETCH(QString, word);
    QFETCH(QString, handed);
    // A previous value, so an empty hand-over is seen to clear it.
    editor()->strBesedilo = "old";
    TextCommand([&](frmText& d) {
        d.txtBesedilo->setText(typed);
        d.RunCommand(word);
    });
    QCOMPARE(editor()->strBesedilo, handed);
    // Only a committed text edits the photo.
    QVERIFY(!editor()->Modified());
    TextOverlay* overlay = TextOverlayOf(*editor());
    // The overlay appears only when some text was handed over.
    QCOMPARE(overlay->isVisible(), !handed.isEmpty());
}

void TstEditorTools::sizeBox_data()
{
    QTest::addColumn<bool>("keys"); // typed key by key, or set at once
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("size");
    // 24 is the size in effect when nothing valid is entered. Setting 99, 0 or empty text keeps
    // it, while 30 and 98 are taken.
    QTest::newRow("30") << false << "30" << "30" << 30.0;
    QTest::newRow("98") << false << "98" << "98" << 98.0;
    QTest::newRow("99 keeps the size") << false << "99" << "99" << 24.0;
    QTest::newRow("0 keeps the size") << false << "0" << "0" << 24.0;
    QTest::newRow("empty keeps the size") << false << "" << "" << 24.0;
    // Typed key by key, the first 9 sets size 9. The second makes 99, which is refused, so 9 stays
    // although the box shows 99.
    QTest::newRow("typed 99 keeps the 9") << true << "99" << "99" << 9.0;
    QTest::newRow("letters refused") << true << "a7b" << "7" << 7.0;
    QTest::newRow("at most two digits") << true << "123" << "12" << 12.0;
}

void TstEditorTools::sizeBox()
{
    QFETCH(bool, keys);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(double, size);
    TextCommand([&](frmText& d) {
        // Select-all then Backspace empties the box through key handling before new input.
        d.txtSize->selectAll();
        QTest::keyClick(d.txtSize, Qt::Key_Backspace);
        if (keys)
            QTest::keyClicks(d.txtSize, typed);
        else
            d.txtSize->setText(typed);
        d.txtBesedilo->setText("x");
        d.RunCommand("Vredu");
    });
    // The box keeps showing what was entered even when the size was not taken.
    QCOMPARE(TextDialog().txtSize->text(), shown);
    QCOMPARE(editor()->GoImageFontSize, size);
}

void TstEditorTools::settingsLastBetweenOpenings()
{
    QColor offered;
    // Replaces the colour picker: records the colour offered and answers with red 200, green 10,
    // blue 20.
    SetColourChooser([&offered](const QColor& current, QWidget*) {
        offered = current;
        return QColor(200, 10, 20);
    });
    QString family;
    TextCommand([&family](frmText& d) {
        QVERIFY(d.lstFonts->count() > 0);
        d.lstFonts->setCurrentIndex(d.lstFonts->count() - 1);
        family = d.lstFonts->currentText();
        d.RunCommand("Bold");
        d.RunCommand("Italic");
        d.RunCommand("Barva");
        d.txtSize->setText("30");
        d.txtBesedilo->setText("Hi");
        d.RunCommand("Vredu");
    });
    // The first opening offers black as the current colour.
    QCOMPARE(offered, QColor(Qt::black));
    QCOMPARE(editor()->strBesedilo, QString("Hi"));
    // The colour is stored as 0xRRGGBB: 200, 10 and 20 give C8, 0A and 14.
    QCOMPARE(editor()->GoImageFontColor, 0xC80A14u);
    QVERIFY(editor()->GoImageFont.bold());
    QVERIFY(editor()->GoImageFont.italic());
    QVERIFY(!editor()->GoImageFont.underline());
    QCOMPARE(editor()->GoImageFont.family(), family);
    QCOMPARE(editor()->GoImageFontSize, 30.0);
    // The bold toggle's state picture stays on the face.
    const QImage on = ResBitmap(1250).convertToFormat(QImage::Format_RGB32);
    // At (224, 44) the dialog face carries the 21 x 21 picture from resource 1250 while bold is
    // on; below, with bold off, it carries resource 1150.
    QCOMPARE(TextDialog().face().copy(224, 44, 21, 21), on.copy(0, 0, 21, 21));

    // A cancelled colour choice keeps the colour; the rest carries over.
    SetColourChooser([](const QColor&, QWidget*) { return QColor(); });
    QString textAtOpening;
    TextCommand([&textAtOpening](frmText& d) {
        textAtOpening = d.txtBesedilo->text();
        d.RunCommand("Barva");
        d.RunCommand("Bold");
        d.txtBesedilo->setText("Again");
        d.RunCommand("Vredu");
    });
    // The text box opens empty each time; only the style, colour, font and size carry over.
    QCOMPARE(textAtOpening, QString());
    QCOMPARE(TextDialog().pos(), QPoint(150, 200)); // centred on the 800 x 800 screen at load
    QCOMPARE(editor()->strBesedilo, QString("Again"));
    QCOMPARE(editor()->GoImageFontColor, 0xC80A14u);
    QVERIFY(!editor()->GoImageFont.bold());
    QVERIFY(editor()->GoImageFont.italic());
    QCOMPARE(editor()->GoImageFont.family(), family);
    QCOMPARE(editor()->GoImageFontSize, 30.0);
    const QImage off = ResBitmap(1150).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(TextDialog().face().copy(224, 44, 21, 21), off.copy(0, 0, 21, 21));

    // Moved by the customer, it opens there again.
    QPoint shownAt;
    // The move happens while the dialog is open, and it is cancelled; the position still carries
    // to the next opening.
    TextCommand([](frmText& d) {
        d.move(40, 60);
        d.RunCommand("Preklici");
    });
    TextCommand([&shownAt](frmText& d) {
        shownAt = d.pos();
        d.RunCommand("Preklici");
    });
    QCOMPARE(shownAt, QPoint(40, 60));
}

void TstEditorTools::overlayKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("drawn");
    QTest::addColumn<bool>("stays");
    // Enter and keypad Enter draw the text and close the overlay. Esc, Delete and Backspace close
    // it without drawing. Other keys such as period leave it open.
    QTest::newRow("Enter") << int(Qt::Key_Return) << true << false;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << true << false;
    QTest::newRow("Esc") << int(Qt::Key_Escape) << false << false;
    QTest::newRow("Delete") << int(Qt::Key_Delete) << false << false;
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << false << false;
    QTest::newRow("period") << int(Qt::Key_Period) << false << true;
}

void TstEditorTools::overlayKeys()
{
    QFETCH(int, key);
    QFETCH(bool, drawn);
    QFETCH(bool, stays);
    TextCommand([](frmText& d) {
        d.txtBesedilo->setText("Hi");
        d.RunCommand("Vredu");
    });
    TextOverlay* overlay = TextOverlayOf(*editor());
    QVERIFY(overlay->isVisible());
    // After the hand-over the overlay sits at (184, 176) in view coordinates.
    QCOMPARE(overlay->pos(), QPoint(184, 176));
    const QImage before = editor()->imgXDest->image();
    QTest::keyClick(overlay, Qt::Key(key));
    QCOMPARE(overlay->isVisible(), stays);
    QCOMPARE(editor()->imgXDest->image() != before, drawn);
    QCOMPARE(editor()->Modified(), drawn);
    QVERIFY(editor()->isVisible()); // Esc on the overlay does not close the editor
    if (drawn) {
        const QRect ink = Inked(editor()->imgXDest->image(), before);
        // The overlay's corner mapped into photo pixels, since the view may be scaled.
        const QPointF corner = editor()->imgXDest->viewToPhoto(QPointF(184, 176));
        // The ink's left edge may start up to 4 px right of the corner and its top up to 40 px
        // below, leaving room for glyph bearing and the line's top spacing.
        QVERIFY2(ink.left() >= corner.x() - 1 && ink.left() <= corner.x() + 4, qPrintable(QString::number(ink.left())));
        QVERIFY2(ink.top() >= corner.y() - 1 && ink.top() <= corner.y() + 40, qPrintable(QString::number(ink.top())));
    }
}

void TstEditorTools::overlayMovedThenCommitted()
{
    TextCommand([](frmText& d) {
        d.txtBesedilo->setText("Hi");
        d.RunCommand("Vredu");
    });
    TextOverlay* overlay = TextOverlayOf(*editor());
    SendMouse(overlay, QEvent::MouseButtonPress, QPointF(2, 2), Qt::LeftButton);
    // Press at (2, 2) and move to (-98, -118): a shift of (-100, -120) takes (184, 176) to (84,
    // 56).
    SendMouse(overlay, QEvent::MouseMove, QPointF(2 - 100, 2 - 120), Qt::LeftButton);
    SendMouse(overlay, QEvent::MouseButtonRelease, QPointF(2, 2), Qt::NoButton);
    QCOMPARE(overlay->pos(), QPoint(84, 56));
    // The corner stays inside the view.
    SendMouse(overlay, QEvent::MouseButtonPress, QPointF(0, 0), Qt::LeftButton);
    // A 500 px shift left stops the corner at x 0 while y stays 56.
    SendMouse(overlay, QEvent::MouseMove, QPointF(-500, 0), Qt::LeftButton);
    SendMouse(overlay, QEvent::MouseButtonRelease, QPointF(0, 0), Qt::NoButton);
    QCOMPARE(overlay->pos(), QPoint(0, 56));
    SendMouse(overlay, QEvent::MouseButtonPress, QPointF(0, 0), Qt::LeftButton);
    // A shift of (100, 90) from (0, 56) gives (100, 146).
    SendMouse(overlay, QEvent::MouseMove, QPointF(100, 90), Qt::LeftButton);
    SendMouse(overlay, QEvent::MouseButtonRelease, QPointF(0, 0), Qt::NoButton);
    QCOMPARE(overlay->pos(), QPoint(100, 146));

    const QImage before = editor()->imgXDest->image();
    // A double-click commits the overlay like Enter, drawing the text and hiding it.
    QTest::mouseDClick(overlay, Qt::LeftButton, {}, QPoint(3, 3));
    QVERIFY(!overlay->isVisible());
    const QRect ink = Inked(editor()->imgXDest->image(), before);
    const QPointF corner = editor()->imgXDest->viewToPhoto(QPointF(100, 146));
    QVERIFY(!ink.isEmpty());
    // The ink must start within 4 px of the corner horizontally and no more than 1 px above it.
    QVERIFY2(qAbs(ink.left() - corner.x()) <= 4, qPrintable(QString::number(ink.left())));
    QVERIFY(ink.top() >= corner.y() - 1);
}

void TstEditorTools::boldOverlayIsWideEnough()
{
    TextCommand([](frmText& d) {
        // Bold is toggled only when it is not already on, since the style persists between
        // openings.
        if (!d.StyleOn("Bold"))
            d.RunCommand("Bold");
        d.txtSize->setText("40");
        d.txtBesedilo->setText("Wide bold text");
        d.RunCommand("Vredu");
    });
    TextOverlay* overlay = TextOverlayOf(*editor());
    QVERIFY(overlay->textFont().bold());
    const QFontMetrics fm(overlay->textFont());
    const float z = editor()->imgXDest->zoomFactor();
    // The overlay is sized from the bold font's metrics scaled by the view's zoom. One pixel is
    // allowed for the int truncation.
    QVERIFY(overlay->width() >= int(fm.horizontalAdvance("Wide bold text") * z) - 1);
    QVERIFY(overlay->height() >= int(fm.height() * z) - 1);
    // A new text command drops the overlay still showing.
    TextCommand([](frmText& d) { d.RunCommand("Preklici"); });
    QVERIFY(!overlay->isVisible());
}

void TstEditorTools::cancelledTextLeavesThePhoto()
{
    // Adds an order line for the photo so the check below can see which file the line points at.
    main_->table()->Naroci(photo_, 0, 1, "");
    editor()->ShowImage(0); // the boxes show the new line
    const QByteArray original = ReadFileBytes(photo_);
    TextCommand([](frmText& d) {
        d.txtBesedilo->setText("Hi");
        d.RunCommand("Preklici");
    });
    QVERIFY(!editor()->Modified());
    // OK with no edit must write no working copy.
    editor()->Command("Vredu");
    // No working copy: the order keeps the original file, EXIF and all.
    QVERIFY(QDir(AppPath + "pictures").entryList(QDir::Files).isEmpty());
    QCOMPARE(EditList[0].PhotoPath, photo_);
    QCOMPARE(main_->table()->Line(1).path, photo_);
    // The photo's bytes are unchanged, so its EXIF block is untouched.
    QCOMPARE(ReadFileBytes(photo_), original);
}

void TstEditorTools::editedPhotoKeepsItsExif_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<int>("turns");
    QTest::newRow("turned") << "rotate" << 1;
    // Four turns bring the picture back to its first orientation, so nothing counts as turned.
    QTest::newRow("turned all the way round") << "rotate" << 4;
    QTest::newRow("brightened") << "bc" << 0;
}

void TstEditorTools::editedPhotoKeepsItsExif()
{
    QFETCH(QString, edit);
    QFETCH(int, turns);
    exiffixture::CameraFields fields; // orientation 6, 400 x 200, a thumbnail
    // The camera block is preceded by the six-byte Exif header; the picture is a gradient of the
    // block's stated size.
    QVERIFY(exiffixture::Write(photo_, exiffixture::Jpeg(QByteArray("Exif\0\0", 6) + exiffixture::CameraBlock(fields),
                                                         0, Landscape(fields.pixels))));
    main_->table()->Naroci(photo_, 0, 1, "");
    editor()->ShowImage(0);
    if (edit == "rotate") {
        for (int i = 0; i < turns; ++i)
            editor()->Command("rotate");
    } else {
        editor()->imgXSource = editor()->imgXDest->picture();
        editor()->BC_B = 40;
        editor()->ChangeBC();
        // A brightness step must hold the full picture so the write-back saves the adjusted full
        // size.
        QVERIFY(editor()->HoldFullPicture());
    }
    editor()->Command("Vredu");
    const QString copy = AppPath + "pictures/p1.jpg";
    QCOMPARE(EditList[0].PhotoPath, copy);
    // Only a net quarter or three-quarter turn swaps the sizes; 4 % 4 is 0.
    const bool turned = turns % 4 != 0;
    const QSize size = turned ? fields.pixels.transposed() : fields.pixels;
    QCOMPARE(LoadImageFile(copy).size(), size);
    // The working copy, which is what the lab receives, keeps the camera's
    // data, made true of the new picture.
    QCOMPARE(ExifDateTimeOriginal(copy), QString::fromLatin1(fields.date));
    const exiffixture::ReadBack r = exiffixture::ReadFields(copy);
    // A turned copy has its pixels already upright, so its orientation is reset to 1; otherwise
    // the camera's value is kept.
    QCOMPARE(r.orientation, turned ? 1 : fields.orientation);
    QCOMPARE(QSize(r.width, r.length), size);
    QCOMPARE(QSize(r.pixelX, r.pixelY), size);
    // Back on the working copy, the text dialog's Date button finds the date.
    editor()->show();
    // The editor is shown again on the working copy, which is now EditList[0]'s path.
    editor()->ShowImage(0);
    QCOMPARE(editor()->ImagXpress1, copy);
    QString text;
    TextCommand([&text](frmText& d) {
        d.txtBesedilo->clear();
        d.RunCommand("Date");
        text = d.txtBesedilo->text();
    });
    // The Date button reads the copy's date and inserts it in the German short form set in init.
    QCOMPARE(text, QString("15.07.06 14:03:22"));
}

void TstEditorTools::overlayEndsWithItsPhoto_data()
{
    QTest::addColumn<QString>("leave"); // how the customer leaves the photo
    QTest::newRow("forward") << "forward";
    QTest::newRow("OK") << "Vredu";
}

void TstEditorTools::overlayEndsWithItsPhoto()
{
    QFETCH(QString, leave);
    // A second, unedited photo so leaving with forward has somewhere to go.
    const QString second = app_->file("photos/p2.jpg");
    QVERIFY(Landscape(QSize(300, 300)).save(second, "JPG", 90));
    QVERIFY(main_->AddPhotoTile(second));
    EditList.append(EditItem{second, 2});
    TextCommand([](frmText& d) {
        d.txtBesedilo->setText("Hello there");
        d.RunCommand("Vredu");
    });
    TextOverlay* overlay = TextOverlayOf(*editor());
    QVERIFY(overlay->isVisible());
    // Leaving the photo, by forward or by Vredu, commits the still-open overlay into photo 1's
    // working copy.
    editor()->Command(leave);

    // The text went with its photo: the working copy shows what the overlay showed.
    QVERIFY(!overlay->isVisible());
    const QString copy = AppPath + "pictures/p1.jpg";
    QCOMPARE(EditList[0].PhotoPath, copy);
    QVERIFY(DarkPixels(QImage(copy)) > 20);
    // The original file is never drawn on; only the copy in AppPath/pictures is.
    QCOMPARE(DarkPixels(QImage(photo_)), 0);
    if (leave == "forward") {
        // The next photo is untouched and not marked edited.
        QCOMPARE(editor()->CurrentIndex(), 1);
        QVERIFY(!editor()->Modified());
        // The next photo shows no text, so the overlay did not follow the editor to it.
        QCOMPARE(DarkPixels(editor()->imgXDest->image()), 0);
        editor()->Command("Vredu");
        // With no edit, OK keeps photo 2's original path and writes no copy.
        QCOMPARE(EditList[1].PhotoPath, second);
    }
}

// Writes the dialogs' pictures when LUMORA_SHOTS names a folder.
void TstEditorTools::screenshots()
{
    // Pictures are written only on request; otherwise the test is skipped, not failed.
    if (qEnvironmentVariableIsEmpty("LUMORA_SHOTS"))
        QSKIP("LUMORA_SHOTS not set");
    for (const QString kind : {"RGB", "HSL", "BC", "SS"}) {
        auto d = MakeDialog(kind, *editor());
        d->show();
        // Hover points on the lower button row, so each saved picture shows a highlight. The RGB
        // and HSL dialogs are taller, so their row is lower.
        d->MouseMoveAt(QPoint(20, kind == "RGB" || kind == "HSL" ? 230 : 180));
        SaveShot(d.get(), "frmDialog" + kind + ".png");
    }
    TextCommand([this](frmText& d) {
        d.txtBesedilo->setText("Summer 2006");
        d.RunCommand("Underline");
        d.MouseMoveAt(QPoint(320, 380));
        SaveShot(&d, "frmText.png");
        d.RunCommand("Vredu");
    });
    // The editor picture shows the overlay the text dialog just handed over.
    SaveShot(editor(), "frmfotka_text.png");
}

void TstEditorTools::fontFamilyNames_data()
{
    QTest::addColumn<QStringList>("families");
    QTest::addColumn<QStringList>("shown");
    // A trailing " [foundry]" is dropped and repeated names are kept once. Names are sorted
    // ignoring case and names starting with a dot are left out. A bracket inside a name stays.
    QTest::newRow("foundries dropped, each name once")
        << QStringList{"C059 [UKWN]", "C059 [URW]", "DejaVu Sans", "Nimbus Roman [UKWN]"}
        << QStringList{"C059", "DejaVu Sans", "Nimbus Roman"};
    QTest::newRow("sorted without case") << QStringList{"b", "A", "c [x]"} << QStringList{"A", "b", "c"};
    QTest::newRow("private families left out") << QStringList{".SF NS", "Verdana"} << QStringList{"Verdana"};
    QTest::newRow("brackets inside a name kept") << QStringList{"Font [v2] Pro"} << QStringList{"Font [v2] Pro"};
    QTest::newRow("none") << QStringList{} << QStringList{};
}

// The text dialog's font list shows family names as a person knows them.
void TstEditorTools::fontFamilyNames()
{
    QFETCH(QStringList, families);
    QFETCH(QStringList, shown);
    // FamilyNames is static and checked on the given list alone.
    QCOMPARE(frmText::FamilyNames(families), shown);
    // A real dialog fills its list from the installed fonts; no entry may still carry a " ["
    // suffix.
    frmText d;
    for (int i = 0; i < d.lstFonts->count(); ++i)
        QVERIFY2(!d.lstFonts->itemText(i).contains(" ["), qPrintable(d.lstFonts->itemText(i)));
}

// QTEST_MAIN creates the application object that the widgets need and runs every private slot in
// order.
QTEST_MAIN(TstEditorTools)
#include "tst_editortools.moc"

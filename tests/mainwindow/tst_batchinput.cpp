// Input that reaches the main window while an order batch runs: the batch
// lets window events run once per added line, and a click queued before it
// started lands there, as a customer's click would. The commands it asks for
// must not run inside the batch.

#include "formatpanel.h"
#include "frmselvan.h"
#include "globals.h"
#include "selvanfixture.h"
#include "testsupport.h"
#include "tilette.h"
#include "windowhooks.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>

#include <memory>

namespace {
constexpr int Photos = 30;

void WritePhoto(const QString& path, QColor colour)
{
    QImage img(64, 48, QImage::Format_RGB32);
    img.fill(colour);
    QVERIFY(img.save(path, "JPG"));
}

// A press and a release in the middle of a widget, queued.
void PostClick(QWidget* target)
{
    const QPointF at = QRectF(target->rect()).center();
    const QPointF global = target->mapToGlobal(at);
    QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                        Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                        Qt::NoButton, Qt::NoModifier));
}

// Where each command's hot zone lies in an 800 x 600 window.
QPointF ZoneOf(SelvanCommand command)
{
    switch (command) {
    case SelvanCommand::New: return {220, 88};
    case SelvanCommand::Open: return {245, 88};
    case SelvanCommand::Close: return {775, 19};
    case SelvanCommand::Send: return {700, 580};
    default: return {};
    }
}
} // namespace

class TstBatchInput : public QObject, public SelvanFixture {
    Q_OBJECT
private slots:
    void initTestCase() { LUMORA_REQUIRE_BUILT_APP(); }
    void init();
    void cleanup();

    void commandDuringBatch_data();
    void commandDuringBatch();

private:
    QString photos() const { return app_->file("photos/"); }
};

void TstBatchInput::init()
{
    initSelvan();
    EuroRate = 239.64f;
    WarnLowResolution = false;
    LabIniRefreshed = true;
    Formats = {Format("10x15", 0.1f), Format("13x18", 1.0f)};
    QVERIFY(QDir().mkpath(photos()));
    for (int i = 0; i < Photos; ++i)
        WritePhoto(photos() + QStringLiteral("%1.jpg").arg(i + 1, 4, 10, QLatin1Char('0')),
                   QColor::fromHsv(i * 11, 200, 200));
}

void TstBatchInput::cleanup()
{
    Hooks() = WindowHooks();
    cleanupSelvan();
}

void TstBatchInput::commandDuringBatch_data()
{
    QTest::addColumn<QString>("batch");
    QTest::addColumn<int>("command"); // SelvanCommand
    QTest::addColumn<int>("lines");   // after the batch
    for (const char* batch : {"enter", "format bar", "tick"}) {
        const int lines = QByteArray(batch) == "tick" ? 2 : Photos + 1;
        for (SelvanCommand command :
             {SelvanCommand::Open, SelvanCommand::New, SelvanCommand::Send, SelvanCommand::Close})
            QTest::addRow("%s, %s", batch, qPrintable(CommandWord(command))) << QString(batch) << int(command)
                                                                             << lines;
    }
}

// An order of one saved line; the customer starts a batch and a click on a
// command is already queued. The command is held back: the batch fills the
// order it started on, the tiles stay, no checkout sees a half-built order
// and the program does not end.
void TstBatchInput::commandDuringBatch()
{
    QFETCH(QString, batch);
    QFETCH(int, command);
    QFETCH(int, lines);

    // The order Open would bring in: two 13x18 lines of other photos.
    const QString other = app_->file("other.svo");
    {
        auto v = openWindow(QSize(800, 600));
        QVERIFY(v);
        for (const char* name : {"x.jpg", "y.jpg"}) {
            WritePhoto(app_->file(name), Qt::gray);
            QVERIFY(v->AddPhotoTile(app_->file(name)));
            QVERIFY(v->table()->Naroci(app_->file(name), 1));
        }
        QVERIFY(v->SaveOrderAs(other));
    }
    seams_->openAnswers << QStringList{other};
    QList<int> checkoutLines;
    Hooks().startCheckout = [&](frmSelvan& w) { checkoutLines << w.table()->LineCount(); };
    QVERIFY(QDir().mkpath(app_->file("pictures")));
    app_->write("pictures/edited.jpg", "x"); // emptied only when the program ends

    auto w = openWindow(QSize(800, 600));
    QVERIFY(w);
    QStringList paths;
    for (int i = 0; i < Photos; ++i)
        paths << photos() + QStringLiteral("%1.jpg").arg(i + 1, 4, 10, QLatin1Char('0'));
    w->AddPictures(paths);
    QCOMPARE(w->photoTileIndexes().size(), Photos);
    const QList<int> tiles = w->photoTileIndexes();
    QList<QPointer<Tilette>> tileObjects;
    for (int index : tiles)
        tileObjects << w->thumbnail(index);
    w->table()->Naroci(paths[0], 1);
    w->TickTileWithoutLine(tiles[0]);
    QVERIFY(w->SaveOrderAs(app_->file("mine.svo")));
    QVERIFY(!w->table()->OrderChanged());
    const int messagesBefore = int(seams_->messages.size());

    // The command's hover button, as the mouse leaves it; then the batch.
    w->HotZoneTest(ZoneOf(SelvanCommand(command)));
    QVERIFY(w->hoverButton()->isVisible());
    QCOMPARE(w->ButtonTag(), CommandWord(SelvanCommand(command)));
    bool ended = false;
    auto run = [&](const std::function<void()>& body) {
        try {
            body();
        } catch (const ProgramEnd&) {
            ended = true;
        }
    };
    if (batch == "enter") {
        w->SelectAll();
        QWidget* focus = w->focusWidget();
        QVERIFY(focus);
        PostClick(w->hoverButton());
        run([focus] { QTest::keyClick(focus, Qt::Key_Return); });
    } else if (batch == "format bar") {
        w->SelectAll();
        FormatPanel* bar = w->formatPanel();
        const QPoint cell = FormatCellPos(0, bar->width(), bar->firstRowLastFormat()) + QPoint(10, 10);
        QMouseEvent move(QEvent::MouseMove, cell, bar->mapToGlobal(cell), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
        PostClick(w->hoverButton());
        run([bar] { bar->AddHoveredFormat(); });
    } else {
        Tilette* last = w->thumbnail(tiles.last());
        PostClick(w->hoverButton());
        run([last] { QTest::mouseClick(last->chkBox(), Qt::LeftButton); });
    }
    run([] { QCoreApplication::processEvents(); });

    QVERIFY(!ended);
    QVERIFY(QFile::exists(app_->file("pictures/edited.jpg")));
    QCOMPARE(checkoutLines, QList<int>());
    QCOMPARE(seams_->messages.size(), messagesBefore);
    QCOMPARE(w->photoTileIndexes(), tiles);
    for (int i = 0; i < tiles.size(); ++i)
        QCOMPARE(w->thumbnail(tiles[i]), tileObjects[i].data());
    QCOMPARE(w->table()->LineCount(), lines);
    for (int row = 1; row <= lines; ++row)
        QVERIFY2(paths.contains(w->table()->Line(row).path), qPrintable(w->table()->Line(row).path));
    QCOMPARE(w->table()->Line(1).format, QStringLiteral("13x18"));
    for (int row = 2; row <= lines; ++row)
        QCOMPARE(w->table()->Line(row).format, QStringLiteral("10x15"));
    // The total the window shows is the lines' sum, and the order counts as changed.
    QCOMPARE(w->table()->TotalCaptionText(), TotalCaption(1.0 + 0.1f * (lines - 1), (1.0 + 0.1f * (lines - 1)) * EuroRate));
    QVERIFY(w->table()->OrderChanged());
}

QTEST_MAIN(TstBatchInput)
#include "tst_batchinput.moc"

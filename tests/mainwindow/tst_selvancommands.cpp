/*
 * Qt Test suite for the main window's hot zones, hover button, menus and button commands. Each
 * test opens a window through SelvanFixture, drives it with synthetic mouse moves and clicks sent
 * straight to widgets, and reads the outcome from the window's accessors, from the WindowHooks
 * callbacks that init installs, and from the fixture's seams_ record of messages, opened paths and
 * queued dialog answers. init resets prices and formats and installs hooks that log each call and
 * the first line's copies; cleanup puts default hooks back. AddCommandRows builds one row per hot
 * zone and per menu item, and both everyCommandRuns and pendingEditCommittedFirst use those rows.
 */
#include "aboutbox.h"
#include "frmproxy.h"
#include "frmselvan.h"
#include "globals.h"
#include "helpers.h"
#include "httpclient.h"
#include "loadres.h"
#include "locallab.h"
#include "messages.h"
#include "ordergrid.h"
#include "selvancommands.h"
#include "selvanfixture.h"
#include "settings.h"
#include "testsupport.h"
#include "tilette.h"
#include "windowhooks.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {
// Builds a plain move with no button pressed, carrying both the local point and its global
// position, so the window can hit-test it as a hover.
void MoveOver(QWidget* w, QPoint pos)
{
    QMouseEvent me(QEvent::MouseMove, QPointF(pos), QPointF(w->mapToGlobal(pos)), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
    // sendEvent delivers synchronously and straight to w, with no child lookup, so the move
    // reaches w even where a child widget covers that point.
    QApplication::sendEvent(w, &me);
}

void WritePhoto(const QString& path)
{
    // A real, decodable image file, so code that loads or scales the photo gets actual pixels and
    // not an empty file.
    QImage img(300, 200, QImage::Format_RGB32);
    img.fill(QColor(40, 120, 200));
    img.save(path, "JPG");
}

// Each zone by its word and its bounds as offsets from the left/top or, where
// marked, from the right/bottom of an 800 x 600 window.
struct ZoneEdges {
    // The command word the zone should report, compared with CommandWord of the found zone.
    const char* tag;
    // Inclusive bounds; the zoneTable_data rows treat both edges as inside the zone.
    int x1, x2, y1, y2;
    // When set, the window's extra width (right) or extra height (bottom) is added to the x or y
    // bounds. For a 1024 x 768 window the send zone's x1 of 650 becomes 874 and its y1 of 564
    // becomes 732.
    bool right, bottom;
};
// Minimize (722-744), Maximize (743-765) and Close (764-786) overlap by two columns. The skip
// rules in zoneTable_data and its explicit rows give each shared column to the earlier zone, so
// Maximize starts at 745 and Close at 766.
const ZoneEdges kZones[] = {
    {"Selvan", 18, 102, 14, 36, false, false},     {"Fotografije", 106, 190, 14, 36, false, false},
    {"Pomoc", 192, 276, 14, 36, false, false},     {"Dodaj", 35, 182, 68, 89, false, false},
    {"New", 210, 232, 78, 98, false, false},       {"Open", 235, 256, 78, 98, false, false},
    {"Save", 260, 282, 78, 98, false, false},      {"SelectAll", 285, 307, 78, 98, false, false},
    {"Deselect", 309, 331, 78, 98, false, false},  {"Cenik", 355, 377, 78, 98, false, false},
    {"Narocilo", 407, 497, 60, 84, false, false},  {"Predogled", 497, 609, 60, 84, false, false},
    {"Povecava", 686, 769, 60, 84, true, false},   {"Minimize", 722, 744, 9, 29, true, false},
    {"Maximize", 743, 765, 9, 29, true, false},    {"Close", 764, 786, 9, 29, true, false},
    {"Poslji", 650, 768, 564, 594, true, true},
};
} // namespace

// Registered so MsgResult can be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(MsgResult)

class TstSelvanCommands : public QObject, public SelvanFixture {
    Q_OBJECT
public:
    // Every test window defaults to 800 x 600, the size the offsets in kZones are measured
    // against.
    TstSelvanCommands() : SelvanFixture(QSize(800, 600)) {}

private slots:
    // Stops the whole run early when the built application is not there, because every test needs
    // its resources and files.
    void initTestCase() { LUMORA_REQUIRE_BUILT_APP(); }
    void init();
    void cleanup();

    void zoneTable_data();
    void zoneTable();
    void hoverButton_data();
    void hoverButton();
    void hoverIgnoresOtherControls();
    void buttonCommands_data();
    void buttonCommands();
    void fullScreenToggles();
    void windowDrag_data();
    void windowDrag();
    void bannerLink_data();
    void bannerLink();
    void send_data();
    void send();
    void sendInEveryLocale_data();
    void sendInEveryLocale();
    void menus_data();
    void menus();
    void menuSwitching();
    void menuItems_data();
    void menuItems();
    void menuSaveAs();
    void helpSaysWhenNotOpened_data();
    void helpSaysWhenNotOpened();
    void menuHighlight();
    void clickElsewhereClosesMenu();
    void readableMenuColours_data();
    void readableMenuColours();
    void screenshotWithMenu();
    void everyCommandRuns_data();
    void everyCommandRuns();
    void pendingEditCommittedFirst_data();
    void pendingEditCommittedFirst();

private:
    // A photo with one line of 10x15 (or the format at formatIndex), so the total is above zero.
    QString addOrderLine(frmSelvan& w, int formatIndex = 1);

    // Two photos, the first with a 10x15 line, selected and current; the order
    // saved as first.svo; the dialogs answer for `command`.
    void setUpForCommand(frmSelvan& w, SelvanCommand command);
    // Clicks a hot zone (by index) or an item (header, element) of a menu.
    void clickCommand(frmSelvan& w, int zone, SelvanCommand header, int element);
    // Whether the window shows what `effect` names (EffectOf).
    bool effectSeen(frmSelvan& w, const QString& effect) const;

    // The hooks that fired since init, in order, each as a word such as "checkout" or "zoom:" plus
    // the file name; effectSeen compares against it.
    QStringList hookCalls_;
    // Left empty when no hook runs, so pendingEditCommittedFirst checks it only when it holds
    // something.
    QString copiesSeen_; // the first line's copies when a hook ran
    // Class name of the last modal dialog that clickCommand's timer found and rejected.
    QString modalSeen_;
};

namespace {
// What each command visibly does in the window of setUpForCommand.
QString EffectOf(SelvanCommand c)
{
    // Each effect string is read back by effectSeen: "menu at N" carries the menu panel's expected
    // x, "zoom:" carries the file name the zoom hook logs, and frmProxy and AboutBox are dialog
    // class names.
    switch (c) {
    // None gives an empty string, which everyCommandRuns rejects, so a row carrying None would
    // fail and not pass by default.
    case SelvanCommand::None: break;
    case SelvanCommand::MenuSelvan: return QStringLiteral("menu at 19");
    case SelvanCommand::MenuFotografije: return QStringLiteral("menu at 108");
    case SelvanCommand::MenuPomoc: return QStringLiteral("menu at 194");
    case SelvanCommand::AddPhotos: return QStringLiteral("photo added");
    case SelvanCommand::New: return QStringLiteral("order emptied");
    case SelvanCommand::Open: return QStringLiteral("order opened");
    case SelvanCommand::Save: return QStringLiteral("order saved");
    case SelvanCommand::SaveAs: return QStringLiteral("order saved as");
    case SelvanCommand::SelectAll: return QStringLiteral("all selected");
    case SelvanCommand::Deselect: return QStringLiteral("selection cleared");
    case SelvanCommand::PriceList: return QStringLiteral("pricelist");
    case SelvanCommand::OrderTab: return QStringLiteral("order tab");
    case SelvanCommand::PreviewTab: return QStringLiteral("preview tab");
    case SelvanCommand::Zoom: return QStringLiteral("zoom:IMG_0001.jpg");
    case SelvanCommand::Minimize: return QStringLiteral("minimised");
    case SelvanCommand::Maximize: return QStringLiteral("full screen");
    case SelvanCommand::Close: return QStringLiteral("asked to save");
    case SelvanCommand::Send: return QStringLiteral("checkout");
    case SelvanCommand::Proxy: return QStringLiteral("frmProxy");
    case SelvanCommand::Help: return QStringLiteral("help");
    case SelvanCommand::About: return QStringLiteral("AboutBox");
    }
    return QString();
}

// One row per hot zone and one per menu item, each with its command.
void AddCommandRows()
{
    // Zone rows use the zone index and leave header as None and element as 0; menu rows use -1
    // here and fill the other two.
    QTest::addColumn<int>("zone");               // index in SelvanZones, -1 for a menu item
    QTest::addColumn<SelvanCommand>("header");   // the item's menu
    QTest::addColumn<int>("element");            // the item's element in the open menu
    QTest::addColumn<SelvanCommand>("command");
    // Offsets 0, 0 give the 800 x 600 layout; the rows keep only indices, and clickCommand
    // recomputes positions for the real window size.
    const QVector<SelvanZone> zones = SelvanZones(0, 0);
    for (int i = 0; i < zones.size(); ++i)
        QTest::addRow("zone %s", qPrintable(CommandWord(zones[i].command)))
            << i << SelvanCommand::None << 0 << zones[i].command;
    // MenuSelvan, MenuFotografije and MenuPomoc used here are header strings, turned into the
    // header command by CommandOfWord below.
    for (const QString& header : {MenuSelvan, MenuFotografije, MenuPomoc}) {
        const SelvanMenu menu = SelvanMenuOf(header);
        // Element numbers count the menu's labels from 1, and label 1 is the empty top spacer, so
        // item i sits at element i + 2.
        for (int i = 0; i < menu.items.size(); ++i) {
            if (menu.items[i].command == SelvanCommand::None)
                continue; // a separator
            QTest::addRow("menu %s item %d %s", qPrintable(header), i + 1,
                          qPrintable(CommandWord(menu.items[i].command)))
                << -1 << CommandOfWord(header) << i + 2 << menu.items[i].command;
        }
    }
}
} // namespace

// Needed so SelvanCommand can be a data column for addColumn and QFETCH.
Q_DECLARE_METATYPE(SelvanCommand)

void TstSelvanCommands::init()
{
    // Fixture setup comes first so the globals set next are not overwritten by it.
    initSelvan();
    EuroRate = 239.64f;
    // Three formats at known unit prices. send checks this count of 3 where no download happens,
    // and index 1 (10x15) is the default format of addOrderLine.
    Formats = {Format("9x13", 0.2f), Format("10x15", 0.25f), Format("13x18", 0.5f)};
    hookCalls_.clear();
    copiesSeen_.clear();
    modalSeen_.clear();
    // Row 1 is the first order line, so each hook records the copies the window holds at the
    // moment the hook runs; pendingEditCommittedFirst uses this to show that a typed value was
    // committed first.
    auto copies = [](frmSelvan& w) { return w.table()->TextMatrix(1, ColCopies); };
    // The hooks stand in for the checkout, price-list and zoom windows, so those commands log a
    // call in place of opening a window.
    Hooks().startCheckout = [this, copies](frmSelvan& w) {
        hookCalls_ << "checkout";
        copiesSeen_ = copies(w);
    };
    Hooks().showPriceList = [this, copies](frmSelvan& w) {
        hookCalls_ << "pricelist";
        copiesSeen_ = copies(w);
    };
    Hooks().showZoom = [this, copies](frmSelvan& w, const QString& path) {
        hookCalls_ << "zoom:" + FileNamePart(path);
        copiesSeen_ = copies(w);
    };
    // Cleared here, and pendingEditCommittedFirst installs its own editor hook when it needs one.
    Hooks().openEditor = nullptr;
}

void TstSelvanCommands::cleanup()
{
    // The hooks installed in init capture this; resetting to a default WindowHooks keeps them from
    // firing after the test object's state is gone.
    Hooks() = WindowHooks();
    cleanupSelvan();
}

QString TstSelvanCommands::addOrderLine(frmSelvan& w, int formatIndex)
{
    // Always the same file name, so EffectOf can name "zoom:IMG_0001.jpg" and setUpForCommand can
    // add further photos under other names.
    const QString photo = app_->file("IMG_0001.jpg");
    WritePhoto(photo);
    w.AddPhotoTile(photo);
    // Orders 2 copies in the given format. With the 10x15 price of 0.25 set in init that gives an
    // amount of 0.50, and send relies on those 2 copies for its re-priced 0.70.
    w.table()->AppendLine(photo, formatIndex, 2);
    w.table()->NovaVrednost();
    return photo;
}

void TstSelvanCommands::zoneTable_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<bool>("previewMode");
    QTest::addColumn<bool>("hasPhoto");
    QTest::addColumn<bool>("total");
    QTest::addColumn<QString>("tag");

    // Both sizes run the same table, so right- and bottom-anchored zones are checked at their
    // shifted positions too.
    for (const QSize size : {QSize(800, 600), QSize(1024, 768)}) {
        // E and F are the extra width and height over 800 x 600: 224 and 168 for 1024 x 768, 0 for
        // the base size.
        const int E = size.width() - 800, F = size.height() - 600;
        const QString at = QStringLiteral("%1x%2 ").arg(size.width()).arg(size.height());
        for (const ZoneEdges& z : kZones) {
            const int dx = z.right ? E : 0, dy = z.bottom ? F : 0;
            // Narocilo is active only in preview mode, so its rows set previewMode. All other zone
            // rows run on the order tab, with a photo and a total above zero so every zone is
            // available.
            const bool preview = QLatin1String(z.tag) == QLatin1String("Narocilo");
            // All four corners, which proves both the inclusive edges and the full rectangle.
            const QList<QPoint> corners = {{z.x1, z.y1}, {z.x2, z.y2}, {z.x1, z.y2}, {z.x2, z.y1}};
            for (QPoint c : corners) {
                // Columns shared with an earlier zone belong to that zone (rows below).
                const QString tag = QLatin1String(z.tag);
                // Corners in a column shared with the zone to the left are left out here, because
                // the explicit rows further down check who owns those columns.
                if ((tag == "Maximize" && c.x() <= 744) || (tag == "Close" && c.x() <= 765))
                    continue;
                const QPoint p(c.x() + dx, c.y() + dy);
                QTest::addRow("%s%s (%d,%d)", qPrintable(at), z.tag, c.x(), c.y())
                    << size << p << preview << true << true << tag;
            }
        }
        // Extra rows for points outside all zones, for columns shared by neighbouring title
        // buttons, and for zones that depend on the window's state.
        auto row = [&](const char* name, QPoint p, bool preview, bool photo, bool total, const char* tag) {
            QTest::addRow("%s%s", qPrintable(at), name) << size << p << preview << photo << total << QString(tag);
        };
        row("between menu headers", {104, 20}, false, true, true, "");
        row("below a menu header", {50, 37}, false, true, true, "");
        row("between New and Open", {233, 80}, false, true, true, "");
        row("left of the title buttons", {E + 721, 9}, false, true, true, "");
        row("above the title buttons", {E + 730, 8}, false, true, true, "");
        row("right of the title buttons", {E + 787, 20}, false, true, true, "");
        row("below the send button", {E + 700, F + 595}, false, true, true, "");
        // With no photo and a zero total, which shows the title buttons do not depend on that
        // state.
        row("minimise owns 743", {E + 743, 9}, false, false, false, "Minimize");
        row("minimise owns 744", {E + 744, 29}, false, false, false, "Minimize");
        row("maximise from 745", {E + 745, 20}, false, false, false, "Maximize");
        row("maximise owns 764", {E + 764, 20}, false, false, false, "Maximize");
        row("maximise owns 765", {E + 765, 20}, false, false, false, "Maximize");
        row("close from 766", {E + 766, 20}, false, false, false, "Close");
        // Column 497 is the edge shared by Narocilo and Predogled; which one owns it depends on
        // which tab shows, because only the other tab's zone is active.
        row("497 on the preview tab", {497, 70}, true, true, false, "Narocilo");
        row("497 on the order tab", {497, 70}, false, true, false, "Predogled");
        // On the order tab its own Narocilo zone is inactive, so no zone is found.
        row("order tab while it shows", {450, 70}, false, true, false, "");
        row("preview tab without a photo", {550, 70}, false, false, false, "");
        row("zoom without a photo", {E + 700, 70}, false, false, false, "");
        // The send zone needs a total above zero; at y F + 580 it is otherwise inside Poslji.
        row("send with total zero", {E + 700, F + 580}, false, true, false, "");
    }
}

void TstSelvanCommands::zoneTable()
{
    QFETCH(QSize, size);
    QFETCH(QPoint, point);
    QFETCH(bool, previewMode);
    QFETCH(bool, hasPhoto);
    QFETCH(bool, total);
    QFETCH(QString, tag);
    SelvanZoneState state;
    state.previewMode = previewMode;
    state.hasPhoto = hasPhoto;
    state.totalAboveZero = total;
    const int E = size.width() - 800, F = size.height() - 600;
    // Returns an index into SelvanZones for the same offsets, or a negative value when no zone
    // applies.
    const int index = FindSelvanZone(point, E, F, state);
    // Maps a miss to an empty string so the expected tag column can hold "" for it.
    QCOMPARE(index < 0 ? QString() : CommandWord(SelvanZones(E, F)[index].command), tag);
}

void TstSelvanCommands::hoverButton_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<int>("picture");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("tooltip");
    // picture is the resource bitmap id whose size the hover button must take; at is its expected
    // top-left; tooltip is a resource text id, 0 for none.
    QTest::newRow("menu header") << QSize(800, 600) << QPoint(50, 20) << "Selvan" << 1201 << QPoint(19, 14) << 0;
    QTest::newRow("new, tooltip") << QSize(800, 600) << QPoint(220, 90) << "New" << 1205 << QPoint(210, 78) << 1041;
    QTest::newRow("price list") << QSize(800, 600) << QPoint(377, 98) << "Cenik" << 1210 << QPoint(355, 78) << 1046;
    // 224 + 786 is the Close zone's x2 at width 1024; the button's left is 764 + 224 = 988.
    QTest::newRow("close 1024") << QSize(1024, 768) << QPoint(224 + 786, 29) << "Close" << 1216 << QPoint(988, 9)
                                << 0;
    QTest::newRow("send 1024") << QSize(1024, 768) << QPoint(224 + 700, 168 + 570) << "Poslji" << 1222
                               << QPoint(874, 732) << 0;
}

void TstSelvanCommands::hoverButton()
{
    QFETCH(QSize, size);
    QFETCH(QPoint, point);
    QFETCH(QString, tag);
    QFETCH(int, picture);
    QFETCH(QPoint, at);
    QFETCH(int, tooltip);
    auto w = openWindow(size);
    QVERIFY(w);
    // A line is needed so state-dependent zones, such as Poslji with a total above zero, can show.
    addOrderLine(*w);
    QVERIFY(!w->hoverButton()->isVisible());

    MoveOver(w.get(), point);
    QLabel* button = w->hoverButton();
    QVERIFY(button->isVisible());
    QCOMPARE(w->ButtonTag(), tag);
    QCOMPARE(button->pos(), at);
    // The button is sized by the zone's bitmap, not by the zone's rectangle.
    QCOMPARE(button->size(), ResBitmap(picture).size());
    QCOMPARE(button->toolTip(), tooltip ? ResText(tooltip) : QString());
    // Also fails a tooltip id whose resource text is empty, so a passing row proves real text.
    QVERIFY(!button->toolTip().isEmpty() || tooltip == 0);

    // Off every zone: hidden, the word stays.
    MoveOver(w.get(), QPoint(5, 300));
    QVERIFY(!button->isVisible());
    // ButtonTag keeps the last word after the button hides; menuSwitching depends on this to know
    // which header was hovered last.
    QCOMPARE(w->ButtonTag(), tag);
    // The format bar has its own hover button, and a move over the main window must not show it.
    QVERIFY(!w->formatPanel()->hoverButton()->isVisible());
}

void TstSelvanCommands::hoverIgnoresOtherControls()
{
    auto w = openWindow();
    QVERIFY(w);
    // The New zone.
    MoveOver(w.get(), QPoint(220, 90));
    QVERIFY(w->hoverButton()->isVisible());
    // A move over the browser is the browser's: the hover stays.
    MoveOver(w.get(), QPoint(100, 300));
    QVERIFY(w->hoverButton()->isVisible());
    QCOMPARE(w->ButtonTag(), QStringLiteral("New"));
    // A move over the bare window outside every zone hides it.
    MoveOver(w.get(), QPoint(385, 300));
    QVERIFY(!w->hoverButton()->isVisible());
}

void TstSelvanCommands::buttonCommands_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QString>("hooks");
    QTest::addColumn<bool>("menuShown");
    QTest::addColumn<bool>("selectionCleared");
    QTest::addColumn<bool>("minimised");
    // Point 120,20 is inside the Fotografije header zone, so a click only opens that menu.
    QTest::newRow("menu header") << QPoint(120, 20) << "" << true << false << false;
    QTest::newRow("price list") << QPoint(360, 80) << "pricelist" << false << false << false;
    QTest::newRow("zoom") << QPoint(700, 70) << "zoom:IMG_0001.jpg" << false << false << false;
    // Point 320,90 is inside Deselect (309-331, 78-98).
    QTest::newRow("deselect") << QPoint(320, 90) << "" << false << true << false;
    // Point 730,20 is inside Minimize (722-744, 9-29).
    QTest::newRow("minimise") << QPoint(730, 20) << "" << false << false << true;
}

void TstSelvanCommands::buttonCommands()
{
    QFETCH(QPoint, point);
    QFETCH(QString, hooks);
    QFETCH(bool, menuShown);
    QFETCH(bool, selectionCleared);
    QFETCH(bool, minimised);
    auto w = openWindow();
    QVERIFY(w);
    addOrderLine(*w);
    // Tile 1 is selected first, so only the deselect row can show a cleared selection.
    w->SelectTile(1);
    QVERIFY(w->thumbnail(1)->Selected());

    MoveOver(w.get(), point);
    QVERIFY(w->hoverButton()->isVisible());
    QTest::mouseClick(w->hoverButton(), Qt::LeftButton);
    // A click hides the button, whatever command it runs.
    QVERIFY(!w->hoverButton()->isVisible());
    QCOMPARE(hookCalls_.join(','), hooks);
    QCOMPARE(w->menuPanel()->isVisible(), menuShown);
    QCOMPARE(!w->thumbnail(1)->Selected(), selectionCleared);
    QCOMPARE(w->isMinimized(), minimised);
    // None of these commands may show a message box.
    QVERIFY(seams_->messages.isEmpty());
}

void TstSelvanCommands::fullScreenToggles()
{
    auto w = openWindow();
    QVERIFY(w);
    const QRect screen = w->screen()->geometry();
    // The toggle depends on the window's height. On a 600-high screen the first call would find
    // the window already as high as the screen and restore in place of filling it.
    QVERIFY(screen.height() != 600);
    // The word is given in a different case each time, so the test expects the lookup to ignore
    // case.
    w->RunButtonCommand("maximize");
    QCOMPARE(w->geometry(), screen);
    // The extra height is what right- and bottom-anchored zones are shifted by, for example screen
    // height 1080 gives 480.
    QCOMPARE(w->ExtraHeight(), screen.height() - 600);
    QVERIFY(w->isVisible());
    QVERIFY(w->formatPanel()->isVisible());
    // As high as the screen: back to 800 x 600, centred.
    w->RunButtonCommand("Maximize");
    // The restore centres on the same screen: for a 1920 x 1080 screen at 0,0 the window lands at
    // 560, 240.
    QCOMPARE(w->geometry(), QRect(screen.x() + (screen.width() - 800) / 2, screen.y() + (screen.height() - 600) / 2,
                                  800, 600));
    QVERIFY(w->formatPanel()->isVisible());
}

void TstSelvanCommands::windowDrag_data()
{
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<bool>("onHoverButton");
    QTest::addColumn<bool>("drags");
    // Rows 0 to 14 form the drag strip at the window's top; row 15 is already outside it.
    QTest::newRow("top row") << QPoint(8, 0) << false << true;
    QTest::newRow("last row of the strip") << QPoint(8, 14) << false << true;
    QTest::newRow("below the strip") << QPoint(8, 15) << false << false;
    // This point is inside the Minimize zone, whose button covers it while the pointer is at
    // 730,20.
    QTest::newRow("hover button in the strip") << QPoint(730, 12) << true << false;
}

void TstSelvanCommands::windowDrag()
{
    QFETCH(QPoint, press);
    QFETCH(bool, onHoverButton);
    QFETCH(bool, drags);
    auto w = openWindow();
    QVERIFY(w);
    QWidget* target = w.get();
    QPoint at = press;
    if (onHoverButton) {
        MoveOver(w.get(), QPoint(730, 20));
        target = w->hoverButton();
        QVERIFY(target->isVisible());
        QVERIFY(target->geometry().contains(press));
        // The press position is converted to the button's own coordinates, because QTest sends it
        // to that widget.
        at = press - target->pos();
    } else {
        // The window itself must be hit there and not a child, or the press would not test the
        // strip.
        QVERIFY(!w->childAt(press));
    }
    const QPoint before = w->pos();
    const QPoint delta(30, 20);
    // Global positions are taken from the real cursor and moved by delta, so a drag that follows
    // the global position moves the window by exactly 30, 20.
    const QPoint cursor = QCursor::pos();
    QTest::mousePress(target, Qt::LeftButton, {}, at);
    // No button changes on a move, so the button field is NoButton and the held left button goes
    // in the buttons field.
    QMouseEvent drag(QEvent::MouseMove, QPointF(at + delta), QPointF(cursor + delta), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(target, &drag);
    QCOMPARE(w->pos(), drags ? before + delta : before);
    QTest::mouseRelease(target, Qt::LeftButton, {}, at);
    // A press on the hover button is its click.
    QCOMPARE(w->isMinimized(), onHoverButton);
}

void TstSelvanCommands::bannerLink_data()
{
    QTest::addColumn<QString>("portal");
    QTest::addColumn<QString>("shop");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<bool>("browserWorks");
    QTest::addColumn<int>("messages");
    // When both addresses are set the portal is opened. A failing browser or an address that is
    // not http or https gives one message; with no address nothing is opened and nothing is said.
    QTest::newRow("portal first") << "http://127.0.0.1:8765/portal/" << "http://127.0.0.1:8765/shop/"
                                  << "http://127.0.0.1:8765/portal/" << true << 0;
    QTest::newRow("shop only") << "" << "https://shop.example/" << "https://shop.example/" << true << 0;
    QTest::newRow("no browser") << "" << "https://shop.example/" << "https://shop.example/" << false << 1;
    QTest::newRow("no address") << "" << "" << "" << true << 0;
    QTest::newRow("not a web address") << "file:///bin/sh" << "" << "" << true << 1;
}

void TstSelvanCommands::bannerLink()
{
    QFETCH(QString, portal);
    QFETCH(QString, shop);
    QFETCH(QString, opened);
    QFETCH(bool, browserWorks);
    QFETCH(int, messages);
    WwwPortal = portal;
    WwwShop = shop;
    // The fixture's open seam reports failure when this is false, as a missing browser would.
    seams_->openSucceeds = browserWorks;
    auto w = openWindow();
    QVERIFY(w);
    auto* banner = w->findChild<QLabel*>("fxHeader");
    QVERIFY(banner);
    const QPoint before = w->pos();
    QTest::mouseClick(banner, Qt::LeftButton, {}, QPoint(10, 5));
    QCOMPARE(seams_->opened.join(','), opened);
    QCOMPARE(seams_->messages.size(), messages);
    // The banner is inside the drag strip; the window must not move on a click on it.
    QCOMPARE(w->pos(), before);
}

void TstSelvanCommands::send_data()
{
    QTest::addColumn<bool>("withLine");
    QTest::addColumn<bool>("refreshed");
    QTest::addColumn<MsgResult>("answer");
    QTest::addColumn<bool>("serverUp");
    QTest::addColumn<QList<int>>("messages");
    QTest::addColumn<int>("checkouts");
    // Row order of messages is the order of the message boxes; the expected ids are resource texts
    // compared by their text.
    QTest::addColumn<bool>("formatGone"); // the line's format is not in the lab's new list

    // With no line the total is zero, so Send does nothing at all.
    QTest::newRow("total zero") << false << false << MsgResult::Yes << true << QList<int>{} << 0 << false;
    QTest::newRow("refresh declined") << true << false << MsgResult::No << true << QList<int>{1054} << 0 << false;
    QTest::newRow("refreshed and re-priced") << true << false << MsgResult::Yes << true
                                             << QList<int>{1054, 1056, 1057} << 1 << false;
    QTest::newRow("download fails") << true << false << MsgResult::Yes << false << QList<int>{1054, 1055} << 0
                                    << false;
    QTest::newRow("already refreshed") << true << true << MsgResult::Yes << true << QList<int>{} << 1 << false;
    // The refresh removed the only line: an empty order is not sent.
    QTest::newRow("refresh empties the order") << true << false << MsgResult::Yes << true
                                               << QList<int>{1054, 1056, 1209, 1057} << 0 << true;
}

void TstSelvanCommands::send()
{
    QFETCH(bool, withLine);
    QFETCH(bool, refreshed);
    QFETCH(MsgResult, answer);
    QFETCH(bool, serverUp);
    QFETCH(QList<int>, messages);
    QFETCH(int, checkouts);
    QFETCH(bool, formatGone);
    // A local HTTP server standing in for the lab; its address is used only when the server should
    // be up.
    LocalLab lab;
    QVERIFY2(lab.isRunning(), qPrintable(lab.errorText()));
    // A closed port makes the download fail at once, for the download-fails row.
    ServiceBaseAddress = serverUp ? lab.baseAddress() : QStringLiteral("http://127.0.0.1:%1/").arg(ClosedPort());
    LabId = 1;
    // When already refreshed, Send skips the question and the download and goes straight to
    // checkout.
    LabIniRefreshed = refreshed;
    // Marked content, so the test can tell whether the download replaced the file.
    app_->write("Lumora.ini", "[old]\r\n");
    // A fixed clock, so the RefreshDate written to config.ini is known in advance.
    seams_->fixedNow = QDateTime(QDate(2007, 3, 5), QTime(10, 0));
    // Queued answer for the first question box; the recorded messages are checked below.
    seams_->answers = {answer};
    if (formatGone)
        Formats.append(Format("11x16", 0.2f));
    auto w = openWindow();
    QVERIFY(w);
    if (withLine)
        addOrderLine(*w, formatGone ? int(Formats.size()) - 1 : 1);
    // Read before Send, so a failed or skipped refresh can be shown to leave config.ini byte for
    // byte as it was.
    const QByteArray config = ReadFileBytes(app_->file("config.ini"));

    w->RunButtonCommand("Poslji");

    QStringList shown, expected;
    for (const RecordedMessage& m : std::as_const(seams_->messages))
        shown << m.text;
    for (int id : messages)
        expected << (id == 1054 ? ReplaceNl(ResText(id), NlMode::AnyCase) : ResText(id));
    QCOMPARE(shown, expected);
    for (const RecordedMessage& m : std::as_const(seams_->messages))
        QCOMPARE(m.title, ResText(1001));
    if (!messages.isEmpty()) {
        // Only the question comes with Yes/No; the later boxes are checked for their icons only.
        QCOMPARE(seams_->messages[0].buttons, refreshed ? MsgButtons::Ok : MsgButtons::YesNo);
        QCOMPARE(seams_->messages[0].icon, MsgIcon::Question);
    }
    if (messages.contains(1056)) {
        QCOMPARE(seams_->messages[1].icon, MsgIcon::None);
        QCOMPARE(seams_->messages[2].icon, MsgIcon::Information);
    }
    QCOMPARE(hookCalls_.count("checkout"), checkouts);

    const bool downloaded = messages.contains(1056);
    // The flag is set by a successful download and stays set when it was set before.
    QCOMPARE(LabIniRefreshed, refreshed || downloaded);
    if (downloaded) {
        QVERIFY(ReadFileBytes(app_->file("config.ini")).contains("RefreshDate=05032007\r\n"));
        // Lumora.ini holds the lab's answer body plus a trailing CRLF.
        QCOMPARE(ReadFileBytes(app_->file("Lumora.ini")), HttpGet(lab.baseAddress() + "give_mzt.php?id_mzt=1").body + "\r\n");
        // After the download the lab's list of 5 formats replaces the local 3, and the format bar
        // shows a marker for each.
        QCOMPARE(Formats.size(), 5);
        QCOMPARE(w->formatPanel()->markerCount(), 5);
        if (formatGone) {
            // ZapStev counts the grid's rows with its header row, so 1 means no order line is
            // left.
            QCOMPARE(w->table()->ZapStev(), 1);
        } else {
            // The lab's 10x15 costs 0.35: the line follows the reloaded price.
            QCOMPARE(w->table()->TextMatrix(1, ColUnitPrice), MoneyText(0.35));
            // 2 copies at the lab's 0.35 give 0.70, where the local 0.25 gave 0.50.
            QCOMPARE(w->table()->TextMatrix(1, ColAmount), MoneyText(0.70));
        }
    } else {
        QCOMPARE(ReadFileBytes(app_->file("Lumora.ini")), QByteArray("[old]\r\n"));
        QCOMPARE(ReadFileBytes(app_->file("config.ini")), config);
        QCOMPARE(Formats.size(), 3);
    }
}

void TstSelvanCommands::sendInEveryLocale_data()
{
    QTest::addColumn<QString>("locale");
    // Locales with their own digit sets as well as Latin ones, so a total written in local digits
    // is still read as above zero.
    for (const char* name : {"en_US", "de_DE", "ar_EG", "fa_IR", "bn_BD", "mr_IN", "my_MM"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// The total shown in the locale's own digits still counts as above zero:
// the send zone shows and Send starts the checkout.
void TstSelvanCommands::sendInEveryLocale()
{
    QFETCH(QString, locale);
    QLocale::setDefault(QLocale(locale));
    // Set so Send goes straight to checkout without the refresh question.
    LabIniRefreshed = true;
    auto w = openWindow();
    QVERIFY(w);
    addOrderLine(*w);
    // The send zone is the last entry in SelvanZones.
    const SelvanZone send = SelvanZones(0, 0).last();
    QCOMPARE(send.command, SelvanCommand::Send);
    MoveOver(w.get(), QPoint(send.x1 + 5, send.y1 + 5));
    QVERIFY(w->hoverButton()->isVisible());
    QTest::mouseClick(w->hoverButton(), Qt::LeftButton);
    QCOMPARE(hookCalls_, QStringList{"checkout"});
}

void TstSelvanCommands::menus_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<int>("left");
    // Each entry is a resource text id, and the expected row order is the menu's item order.
    QTest::addColumn<QList<int>>("texts"); // 0 = separator
    QTest::newRow("Selvan") << "Selvan" << 19 << QList<int>{1041, 1042, 1043, 1047, 1046, 0, 1048, 0, 1049};
    // The header words arrive in different cases, so ShowMenu is expected to ignore case.
    QTest::newRow("Fotografije") << "FOTOGRAFIJE" << 108 << QList<int>{1050, 1044, 1045};
    QTest::newRow("Pomoc") << "pomoc" << 194 << QList<int>{1051, 1052};
}

void TstSelvanCommands::menus()
{
    QFETCH(QString, header);
    QFETCH(int, left);
    QFETCH(QList<int>, texts);
    auto w = openWindow(QSize(1024, 768));
    QVERIFY(w);
    // Opened twice: the second build replaces the first.
    w->ShowMenu("Pomoc");
    w->ShowMenu(header);
    // Lets pending layout and show events run before sizes and positions are read.
    QCoreApplication::processEvents();
    QWidget* panel = w->menuPanel();
    QVERIFY(panel->isVisible());
    const int n = int(texts.size());
    const int h = w->menuTemplateHeight();
    // Two extra elements are the empty spacers above and below the items.
    QCOMPARE(w->menuElementCount(), n + 2);
    const QList<QLabel*> labels = panel->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    // Counts only visible direct child labels, so hidden leftovers of an earlier build do not
    // count.
    QCOMPARE(std::count_if(labels.begin(), labels.end(), [](QLabel* l) { return l->isVisible(); }), n + 2);
    // The panel's top is at y 37, just below the header row, which ends at 36.
    QCOMPARE(panel->pos(), QPoint(left, 37));
    // n items of height h plus two half-height spacers, plus 3 for the frame. For Pomoc, n = 2
    // gives 3h + 3.
    QCOMPARE(panel->height(), (n + 1) * h + 3);

    int widest = 0;
    for (int i = 0; i < n; ++i) {
        QLabel* item = w->menuElement(i + 2);
        const QString caption = texts[i] ? "  " + ResText(texts[i]) + "  " : "  ------------------------  ";
        QCOMPARE(item->text(), caption);
        QCOMPARE(item->height(), h);
        QCOMPARE(item->x(), 2);
        // Each item starts on the row after the previous element ends, with no gaps.
        QCOMPARE(item->y(), w->menuElement(i + 1)->geometry().bottom() + 1);
        widest = std::max(widest, QFontMetrics(item->font()).horizontalAdvance(caption));
    }
    QLabel* top = w->menuElement(1);
    QLabel* bottom = w->menuElement(n + 2);
    QVERIFY(top->text().isEmpty() && bottom->text().isEmpty());
    // The top spacer starts at 2, 1 inside the frame and is half an item high.
    QCOMPARE(top->geometry(), QRect(2, 1, top->width(), h / 2));
    QCOMPARE(bottom->y(), w->menuElement(n + 1)->geometry().bottom() + 1);
    QCOMPARE(bottom->height(), h / 2);
    for (int i = 1; i <= n + 2; ++i)
        QCOMPARE(w->menuElement(i)->width(), panel->width() - 4);
    // The panel must be wider than the widest caption, padding included, so no text is clipped.
    QVERIFY(panel->width() > widest);
}

void TstSelvanCommands::menuSwitching()
{
    auto w = openWindow();
    QVERIFY(w);
    // Without an open menu, moving over the headers opens nothing.
    MoveOver(w.get(), QPoint(50, 20));
    MoveOver(w->hoverButton(), QPoint(5, 5));
    MoveOver(w.get(), QPoint(150, 20));
    MoveOver(w->hoverButton(), QPoint(5, 5));
    QVERIFY(!w->menuPanel()->isVisible());

    // The last header hovered was Fotografije, at 150,20, so the click opens that menu at x 108.
    QTest::mouseClick(w->hoverButton(), Qt::LeftButton);
    QVERIFY(w->menuPanel()->isVisible());
    QCOMPARE(w->menuPanel()->x(), 108);
    // Moving onto another header's zone only moves the hover button; the switch waits for the move
    // over the button.
    MoveOver(w.get(), QPoint(250, 20));
    QCOMPARE(w->ButtonTag(), QStringLiteral("Pomoc"));
    MoveOver(w->hoverButton(), QPoint(6, 6));
    QVERIFY(w->menuPanel()->isVisible());
    QCOMPARE(w->menuPanel()->x(), 194);
    // Pomoc has 2 items, plus 2 spacers.
    QCOMPARE(w->menuElementCount(), 4);
    // The same header again changes nothing.
    MoveOver(w->hoverButton(), QPoint(8, 8));
    QCOMPARE(w->menuPanel()->x(), 194);
}

void TstSelvanCommands::menuItems_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<int>("element");
    QTest::addColumn<QString>("hooks");
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<bool>("help");
    QTest::addColumn<bool>("selectionCleared");
    // Element numbers follow menus_data: in Selvan, element 6 is resource 1046, 7 a separator and
    // 8 resource 1048. In Fotografije, element 4 is 1045; in Pomoc, 2 is 1051 and 3 is 1052.
    QTest::newRow("price list") << "Selvan" << 6 << "pricelist" << "" << false << false;
    QTest::newRow("separator") << "Selvan" << 7 << "" << "" << false << false;
    QTest::newRow("proxy") << "Selvan" << 8 << "" << "frmProxy" << false << false;
    QTest::newRow("top spacer") << "Selvan" << 1 << "" << "" << false << false;
    QTest::newRow("clear selection") << "Fotografije" << 4 << "" << "" << false << true;
    QTest::newRow("help") << "Pomoc" << 2 << "" << "" << true << false;
    QTest::newRow("about") << "Pomoc" << 3 << "" << "AboutBox" << false << false;
}

void TstSelvanCommands::menuItems()
{
    QFETCH(QString, header);
    QFETCH(int, element);
    QFETCH(QString, hooks);
    QFETCH(QString, dialog);
    QFETCH(bool, help);
    QFETCH(bool, selectionCleared);
    auto w = openWindow();
    QVERIFY(w);
    addOrderLine(*w);
    w->SelectTile(1);
    w->ShowMenu(header);

    QString modal;
    bool menuBehind = false;
    // A modal dialog runs its own event loop inside mouseClick, so this timer, run from that loop
    // every 20 ms, records the dialog and rejects it so the click can return.
    QTimer closer;
    closer.setInterval(20);
    connect(&closer, &QTimer::timeout, this, [&] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            modal = QLatin1String(d->metaObject()->className());
            // Read while the dialog is open: the menu must stay visible behind the dialog and
            // close only afterwards.
            menuBehind = w->menuPanel()->isVisible();
            d->reject();
        }
    });
    closer.start();
    QTest::mouseClick(w->menuElement(element), Qt::LeftButton);
    closer.stop();

    QCOMPARE(modal, dialog);
    if (!dialog.isEmpty())
        QVERIFY(menuBehind);
    // Every click on an element closes the panel, the spacer and the separator included.
    QVERIFY(!w->menuPanel()->isVisible());
    QCOMPARE(hookCalls_.join(','), hooks);
    // Help is the document shipped in the program folder.
    QCOMPARE(seams_->opened, help ? QStringList{QDir::toNativeSeparators(app_->file(ResText(998)))} : QStringList());
    QVERIFY(seams_->messages.isEmpty());
    QCOMPARE(!w->thumbnail(1)->Selected(), selectionCleared);
}

void TstSelvanCommands::helpSaysWhenNotOpened_data()
{
    QTest::addColumn<bool>("documentThere");
    QTest::newRow("no viewer") << true;
    QTest::newRow("document missing") << false;
}

void TstSelvanCommands::helpSaysWhenNotOpened()
{
    QFETCH(bool, documentThere);
    // Two ways for help to fail: the document exists but the open seam fails, or the document file
    // is removed.
    if (documentThere)
        seams_->openSucceeds = false;
    else
        QVERIFY(QFile::remove(app_->file(ResText(998))));
    auto w = openWindow();
    QVERIFY(w);
    // Element 2 of Pomoc is its first item, help.
    constexpr int HelpElement = 2;
    w->ShowMenu("Pomoc");
    QTest::mouseClick(w->menuElement(HelpElement), Qt::LeftButton);
    QCOMPARE(seams_->messages.size(), 1);
    // Compared by prefix only, so the message may add to the resource text.
    QVERIFY(seams_->messages[0].text.startsWith(ResText(1236)));
    QCOMPARE(seams_->messages[0].title, ResText(1001));
}

void TstSelvanCommands::menuSaveAs()
{
    auto w = openWindow();
    QVERIFY(w);
    addOrderLine(*w);
    const QString first = app_->file("first.svo");
    // Saving under a known name first gives a file name and heading for the cancelled dialog to
    // leave unchanged.
    QVERIFY(w->SaveOrderAs(first));
    auto* heading = w->findChild<QLabel*>("lblNarocilo");
    QVERIFY(heading);
    const QString shown = heading->text();
    // Resource 1047 is Selvan's fourth item, so it is element 5 after the top spacer.
    constexpr int SaveAsElement = 5;

    // The dialog cancelled: the file name and the heading stay.
    w->ShowMenu("Selvan");
    QCOMPARE(w->menuElement(SaveAsElement)->text(), "  " + ResText(1047) + "  ");
    // No save answer is queued, so the save dialog reports a cancel.
    QTest::mouseClick(w->menuElement(SaveAsElement), Qt::LeftButton);
    QCOMPARE(w->OrderFile(), first);
    QCOMPARE(heading->text(), shown);

    const QString second = app_->file("second.svo");
    // The queued answer becomes the file picked in the save dialog.
    seams_->saveAnswers << second;
    w->ShowMenu("Selvan");
    QTest::mouseClick(w->menuElement(SaveAsElement), Qt::LeftButton);
    QCOMPARE(w->OrderFile(), second);
    // The heading is resource 1053 followed by the file name only, not the full path.
    QCOMPARE(heading->text(), ResText(1053) + " second.svo");
    QVERIFY(QFile::exists(second));
    QVERIFY(!w->menuPanel()->isVisible());
    QVERIFY(seams_->messages.isEmpty());
}

void TstSelvanCommands::menuHighlight()
{
    auto w = openWindow();
    QVERIFY(w);
    // The highlight colour is the theme colour, converted from its stored number by VbColour.
    const QColor theme = OrderGrid::VbColour(w->ThemeColourNumber());
    w->ShowMenu("Selvan");
    auto back = [&](int i) { return w->menuElement(i)->palette().color(QPalette::Window); };
    auto highlighted = [&] {
        // An element counts as highlighted when its Window background is anything but black.
        QList<int> out;
        for (int i = 1; i <= w->menuElementCount(); ++i)
            if (back(i) != QColor(Qt::black))
                out << i;
        return out;
    };
    QCOMPARE(highlighted(), QList<int>{});
    MoveOver(w->menuElement(3), QPoint(5, 5));
    QCOMPARE(highlighted(), QList<int>{3});
    QCOMPARE(back(3), theme);
    // 4.5 is the WCAG contrast minimum for normal text.
    QVERIFY(ContrastRatio(back(3), w->menuElement(3)->palette().color(QPalette::WindowText)) >= 4.5);
    // A spacer keeps the highlight; a separator removes it.
    MoveOver(w->menuElement(11), QPoint(5, 1));
    QCOMPARE(highlighted(), QList<int>{3});
    MoveOver(w->menuElement(7), QPoint(5, 5));
    QCOMPARE(highlighted(), QList<int>{});
    MoveOver(w->menuElement(10), QPoint(5, 5));
    QCOMPARE(highlighted(), QList<int>{10});

    // Rebuilt, the index hovered last is remembered: the same element is not highlighted at once.
    w->ShowMenu("Selvan");
    // The rebuilt menu keeps the last hovered index, 10, so hovering 10 again is no change and
    // sets no highlight; a move to another element, here spacer 1, has to come first.
    MoveOver(w->menuElement(10), QPoint(6, 6));
    QCOMPARE(highlighted(), QList<int>{});
    MoveOver(w->menuElement(1), QPoint(5, 1));
    MoveOver(w->menuElement(10), QPoint(5, 5));
    QCOMPARE(highlighted(), QList<int>{10});
}

void TstSelvanCommands::clickElsewhereClosesMenu()
{
    auto w = openWindow();
    QVERIFY(w);
    w->ShowMenu("Selvan");
    // A click on the grid, a child widget, closes the menu as well as a click on the window.
    QTest::mouseClick(w->grid(), Qt::LeftButton, {}, QPoint(30, 30));
    QVERIFY(!w->menuPanel()->isVisible());
    w->ShowMenu("Pomoc");
    QTest::mouseClick(w.get(), Qt::LeftButton, {}, QPoint(385, 300));
    QVERIFY(!w->menuPanel()->isVisible());
    // A press on the panel's frame keeps it.
    w->ShowMenu("Pomoc");
    // The frame is at the panel's own 0,0, outside every element label.
    QTest::mousePress(w->menuPanel(), Qt::LeftButton, {}, QPoint(0, 0));
    QVERIFY(w->menuPanel()->isVisible());
}

void TstSelvanCommands::readableMenuColours_data()
{
    QTest::addColumn<QColor>("theme");
    // The shipped theme colour number, converted the same way as the window's theme number.
    QTest::newRow("shipped theme") << OrderGrid::VbColour(9863206);
    QTest::newRow("dark blue") << QColor(0, 0, 128);
    QTest::newRow("black") << QColor(Qt::black);
    QTest::newRow("white") << QColor(Qt::white);
    QTest::newRow("mid grey") << QColor(119, 119, 119);
}

void TstSelvanCommands::readableMenuColours()
{
    QFETCH(QColor, theme);
    // ReadableOn is expected to give a colour that reads with at least 4.5 contrast on its first
    // argument, starting from the second, for both directions between the theme and black.
    QVERIFY(ContrastRatio(ReadableOn(Qt::black, theme), Qt::black) >= 4.5);
    QVERIFY(ContrastRatio(ReadableOn(theme, Qt::black), theme) >= 4.5);
    // A colour that already reads well is kept.
    if (ContrastRatio(theme, Qt::black) >= 7)
        QCOMPARE(ReadableOn(Qt::black, theme), theme);
}

// Writes the picture to LUMORA_MENU_SCREENSHOT when it names a file.
void TstSelvanCommands::screenshotWithMenu()
{
    auto w = openWindow(QSize(1024, 768));
    QVERIFY(w);
    addOrderLine(*w);
    w->ShowMenu("Selvan");
    // Element 4 is hovered first to set a highlight, then the pointer moves to the Fotografije
    // header so the hover button shows in the same picture.
    MoveOver(w->menuElement(4), QPoint(5, 5));
    MoveOver(w.get(), QPoint(150, 20));
    QCoreApplication::processEvents();
    const QImage shot = w->grab().toImage();
    const QColor theme = OrderGrid::VbColour(w->ThemeColourNumber());
    QWidget* panel = w->menuPanel();
    // The frame in the theme colour, the items on black, the hover button drawn.
    QCOMPARE(shot.pixelColor(panel->x(), panel->y() + 20), theme);
    QCOMPARE(shot.pixelColor(panel->x() + panel->width() - 1, panel->y() + 20), theme);
    QCOMPARE(shot.pixelColor(panel->x() + 3, panel->y() + w->menuElement(2)->y() + 3), QColor(Qt::black));
    QVERIFY(w->hoverButton()->isVisible());
    const QString out = QString::fromLocal8Bit(qgetenv("LUMORA_MENU_SCREENSHOT"));
    // An empty or unset variable skips the file, so the test also runs without it.
    if (!out.isEmpty())
        QVERIFY(shot.save(out));
}

void TstSelvanCommands::setUpForCommand(frmSelvan& w, SelvanCommand command)
{
    // With one line of 2 copies the total is above zero, so Poslji is active.
    addOrderLine(w);
    const QString second = app_->file("IMG_0002.jpg");
    WritePhoto(second);
    QVERIFY(w.AddPhotoTile(second));
    w.SelectTile(1);
    // The saved file leaves the order unchanged, so commands that ask about a changed order only
    // ask where a test marks it changed.
    QVERIFY(w.SaveOrderAs(app_->file("first.svo")));
    QVERIFY(!w.table()->OrderChanged());
    // Send goes straight to the checkout hook without the refresh question and download.
    LabIniRefreshed = true;
    if (command == SelvanCommand::AddPhotos) {
        const QString third = app_->file("IMG_0003.jpg");
        WritePhoto(third);
        // The queued answer for the open dialog: a third photo, which "photo added" checks for.
        seams_->openAnswers << QStringList{third};
    } else if (command == SelvanCommand::Open) {
        // A copy, so the opened order's file name differs from first.svo, which "order opened"
        // checks.
        QVERIFY(QFile::copy(app_->file("first.svo"), app_->file("copy.svo")));
        seams_->openAnswers << QStringList{app_->file("copy.svo")};
    } else if (command == SelvanCommand::Close) {
        // Cancel keeps the program running (an ended test run would end every later event loop).
        w.table()->setOrderChanged(true);
        seams_->answers = {MsgResult::Cancel};
    } else if (command == SelvanCommand::Save) {
        // Removed, so "order saved" can see Save write the file again.
        QVERIFY(QFile::remove(app_->file("first.svo")));
    }
    // Queued for every command. "order saved" checks that it is still queued, so Save wrote
    // without asking; "order saved as" checks it was used.
    seams_->saveAnswers << app_->file("second.svo");
}

void TstSelvanCommands::clickCommand(frmSelvan& w, int zone, SelvanCommand header, int element)
{
    // Same timer as in menuItems: any modal dialog opened by the click is recorded in modalSeen_
    // and rejected.
    QTimer closer;
    closer.setInterval(20);
    connect(&closer, &QTimer::timeout, this, [&] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            modalSeen_ = QLatin1String(d->metaObject()->className());
            d->reject();
        }
    });
    closer.start();
    if (zone >= 0) {
        // Positions come from the window's actual extra size, so right- and bottom-anchored zones
        // are hit after the window grows.
        const SelvanZone z = SelvanZones(w.ExtraWidth(), w.ExtraHeight())[zone];
        // The zone centre, which lies inside the zone and away from edges shared with neighbours.
        MoveOver(&w, QPoint((z.x1 + z.x2) / 2, (z.y1 + z.y2) / 2));
        QVERIFY(w.hoverButton()->isVisible());
        QCOMPARE(w.ButtonTag(), CommandWord(z.command));
        QTest::mouseClick(w.hoverButton(), Qt::LeftButton);
    } else {
        // In pendingEditCommittedFirst the menu is already open, and opening it again would
        // rebuild it.
        if (!w.menuPanel()->isVisible())
            w.ShowMenu(CommandWord(header));
        QTest::mouseClick(w.menuElement(element), Qt::LeftButton);
    }
    closer.stop();
}

bool TstSelvanCommands::effectSeen(frmSelvan& w, const QString& effect) const
{
    if (effect.startsWith("menu at "))
        return w.menuPanel()->isVisible() && w.menuPanel()->x() == effect.mid(8).toInt();
    if (effect == "photo added")
        return w.IsPictureLoaded(app_->file("IMG_0003.jpg"));
    if (effect == "order emptied")
        return w.table()->LineCount() == 0;
    if (effect == "order opened")
        return w.OrderFile() == app_->file("copy.svo") && w.table()->LineCount() == 1;
    if (effect == "order saved") // to the order's own file, without asking
        return QFile::exists(app_->file("first.svo")) && !seams_->saveAnswers.isEmpty();
    if (effect == "order saved as")
        return w.OrderFile() == app_->file("second.svo") && QFile::exists(app_->file("second.svo"));
    if (effect == "all selected")
        return w.thumbnail(1)->Selected() && w.thumbnail(2)->Selected();
    if (effect == "selection cleared")
        return !w.thumbnail(1)->Selected();
    if (effect == "order tab")
        return !w.PreviewMode();
    if (effect == "preview tab")
        return w.PreviewMode();
    if (effect == "minimised")
        return w.isMinimized();
    // Full screen shows as any size other than the base 800 x 600.
    if (effect == "full screen")
        return w.size() != QSize(800, 600);
    // Only the save question may have been shown, once; the Cancel answer from setUpForCommand
    // keeps the program running.
    if (effect == "asked to save")
        return seams_->messages.size() == 1 && seams_->messages[0].text == ReplaceNl(ResText(1058), NlMode::AnyCase);
    if (effect == "help")
        return seams_->opened == QStringList{QDir::toNativeSeparators(app_->file(ResText(998)))};
    if (effect == "frmProxy" || effect == "AboutBox")
        return modalSeen_ == effect;
    // The remaining effects are hook logs: "checkout", "pricelist" or "zoom:IMG_0001.jpg", each
    // expected as the only call.
    return hookCalls_ == QStringList{effect};
}

// Every hot zone and every menu item runs the command it names.
void TstSelvanCommands::everyCommandRuns_data() { AddCommandRows(); }

void TstSelvanCommands::everyCommandRuns()
{
    QFETCH(int, zone);
    QFETCH(SelvanCommand, header);
    QFETCH(int, element);
    QFETCH(SelvanCommand, command);
    const QString effect = EffectOf(command);
    QVERIFY(!effect.isEmpty());
    auto w = openWindow();
    QVERIFY(w);
    setUpForCommand(*w, command);
    // OrderTab is only reachable from the preview tab, and the effect check needs a real change.
    if (command == SelvanCommand::OrderTab)
        w->ShowPreviewTab();
    // Checked before the click, so a row cannot pass on a state that was already there.
    QVERIFY(!effectSeen(*w, effect));

    clickCommand(*w, zone, header, element);

    QVERIFY2(effectSeen(*w, effect), qPrintable(effect));
    // Close shows its save question; every other command must show no message.
    if (command != SelvanCommand::Close)
        QVERIFY(seams_->messages.isEmpty());
}

// A copies number typed into the grid and not confirmed with Enter is
// confirmed before any command reads or replaces the order.
void TstSelvanCommands::pendingEditCommittedFirst_data()
{
    // The command rows, plus other actions coded as a character in the element column with zone -1
    // and header None.
    AddCommandRows();
    const int none = -1;
    QTest::newRow("window manager close") << none << SelvanCommand::None << int('w') << SelvanCommand::Close;
    QTest::newRow("format bar") << none << SelvanCommand::None << int('f') << SelvanCommand::None;
    QTest::newRow("format marker") << none << SelvanCommand::None << int('m') << SelvanCommand::None;
    QTest::newRow("tile tick") << none << SelvanCommand::None << int('t') << SelvanCommand::None;
    QTest::newRow("editor") << none << SelvanCommand::None << int('e') << SelvanCommand::None;
    QTest::newRow("sorting") << none << SelvanCommand::None << int('s') << SelvanCommand::None;
}

void TstSelvanCommands::pendingEditCommittedFirst()
{
    QFETCH(int, zone);
    QFETCH(SelvanCommand, header);
    QFETCH(int, element);
    QFETCH(SelvanCommand, command);
    WarnLowResolution = false;
    auto w = openWindow();
    QVERIFY(w);
    setUpForCommand(*w, command);
    const QString photo = app_->file("IMG_0001.jpg");
    // Orders the photo at format index 2 as well, so its marker shows.
    if (element == 'm')
        w->table()->Naroci(photo, 2, 1); // a second format, so its marker shows
    // Clears the changed flag, so only the committed edit can mark the order changed.
    w->table()->setOrderChanged(false);
    QStringList editorSaw;
    // Records the first line's copies at the moment the editor would open.
    Hooks().openEditor = [&editorSaw](frmSelvan& win, int) { editorSaw << win.table()->TextMatrix(1, ColCopies); };
    // The order and close commands ask about the changed order: Cancel.
    seams_->answers = {MsgResult::Cancel};
    // The menu opens before typing, so the item click is the first action after the edit starts.
    if (zone < 0 && header != SelvanCommand::None)
        w->ShowMenu(CommandWord(header));

    OrderGrid* grid = w->grid();
    grid->setCurrentIndex(grid->cellIndex(1, ColCopies));
    // Typing a digit starts the editor with that digit; the model still holds the old 2 until the
    // edit is committed.
    QTest::keyClick(grid, Qt::Key_5);
    QVERIFY(grid->editor()->isVisible());
    QCOMPARE(grid->editor()->text(), QStringLiteral("5"));
    QCOMPARE(w->table()->TextMatrix(1, ColCopies), QStringLiteral("2"));
    if (command == SelvanCommand::OrderTab)
        w->ShowPreviewTab();

    if (zone >= 0 || header != SelvanCommand::None) {
        clickCommand(*w, zone, header, element);
    } else if (element == 'w') {
        w->close();
    } else if (element == 'f') {
        FormatPanel* bar = w->formatPanel();
        // Format index 2, 13x18; the click on the bar's hover button orders the photo in that
        // format.
        const QPoint cell = FormatCellPos(2, bar->width(), w->FirstRowLastFormat()) + QPoint(5, 5);
        MoveOver(bar, cell);
        QVERIFY(bar->hoverButton()->isVisible());
        QTest::mouseClick(bar->hoverButton(), Qt::LeftButton);
        QVERIFY(w->table()->OrderLineExists(photo, "13x18"));
    } else if (element == 'm') {
        QVERIFY(w->formatPanel()->marker(2)->isVisible());
        QTest::mouseClick(w->formatPanel()->marker(2), Qt::LeftButton);
        // The marker click removes the 13x18 line added above.
        QVERIFY(!w->table()->OrderLineExists(photo, "13x18"));
    } else if (element == 't') {
        // Ticking tile 2 orders that photo, so a second line appears.
        w->thumbnail(2)->setChkValue(1);
        QCOMPARE(w->table()->LineCount(), 2);
    } else if (element == 'e') {
        w->OpenEditorAt(1);
        QCOMPARE(editorSaw, QStringList{"5"});
    } else if (element == 's') {
        QHeaderView* head = grid->horizontalHeader();
        // A click on the file-name header sorts the grid.
        QTest::mouseClick(head->viewport(), Qt::LeftButton, {},
                          QPoint(head->sectionViewportPosition(ColFileName) + 5, head->height() / 2));
    }

    // Every action must close the editor by committing it.
    QVERIFY(!grid->editor()->isVisible());
    int row = 1;
    // Finds the 10x15 line, which is not always row 1 after the action, stopping at the row count.
    while (row < w->table()->ZapStev() && w->table()->Line(row).format != "10x15")
        ++row;
    QCOMPARE(w->table()->TextMatrix(row, ColCopies), QStringLiteral("5"));
    // A hook that ran must have read the committed value, not the old 2.
    if (!copiesSeen_.isEmpty())
        QCOMPARE(copiesSeen_, QStringLiteral("5"));
    // Commands that replace the order or end the program now see a changed order.
    const bool asks = command == SelvanCommand::New || command == SelvanCommand::Open
        || command == SelvanCommand::Close;
    QCOMPARE(!seams_->messages.isEmpty() && seams_->messages.first().text == ReplaceNl(ResText(1058), NlMode::AnyCase),
             asks);
    // Save and Save As write the order with the committed value and clear the changed flag.
    if (command == SelvanCommand::Save || command == SelvanCommand::SaveAs)
        QVERIFY(!w->table()->OrderChanged());
}

QTEST_MAIN(TstSelvanCommands)
#include "tst_selvancommands.moc"

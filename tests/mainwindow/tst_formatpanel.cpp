/*
 * Tests the format bar that sits above the order table: its pure layout, drawing and hit-test
 * functions, the hover button over a cell, and the markers that show which formats the selected
 * photos share. FakeWindow stands in for both hosts; it records selection, ticks and menu hides,
 * and forwards the table's marker calls to the panel. Each test gets a fresh table and panel over
 * four formats, and the panel pointer has to be set on the fake before any forwarded marker call
 * arrives. Cell positions follow one pattern throughout: x = 5 + 58 × the index within its row (56
 * px cell plus 2 px gap), y = 4 on the first row and 36 on the second.
 */
#include "formatpanel.h"
#include "formats.h"
#include "globals.h"
#include "ordertable.h"
#include "testsupport.h"

#include <QApplication>
#include <QLocale>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace {
// The price defaults to 1, so tests that never look at totals can list formats by label alone.
FormatInfo Format(const QString& label, float price = 1)
{
    FormatInfo f;
    f.Label = label;
    f.Price = price;
    return f;
}

// The main window's part: the selection and the ticks for the panel, the
// marker calls of the order table forwarded to the panel.
class FakeWindow : public FormatPanelHost, public OrderHost {
public:
    // Set by init() after the panel exists; the forwarding overrides below dereference it without
    // a check.
    FormatPanel* panel = nullptr;
    QStringList selected;
    QStringList ticked;
    QStringList unticked;
    int menuHides = 0;
    int refreshes = 0;
    // Runs each time the table asks for pending events, once per line added, so a test can inject
    // mouse input in the middle of a command.
    std::function<void()> onEvents;

    QStringList selectedPhotoPaths() const override { return selected; }
    void tickTile(const QString& path) override { ticked.append(path); }
    void hideMenu() override { ++menuHides; }

    void SetThumbHolderEnabled(bool) override {}
    bool answer = true;
    // Answers the low-resolution question through the global MsgBoxYes, which is where the table
    // reads the reply from.
    void ShowLowResolutionQuestion(const QString&, const QString&) override { MsgBoxYes = answer; }
    void ShowFormatMarker(int index) override { panel->ShowFormatMarker(index); }
    void RefreshFormatMarkers() override
    {
        ++refreshes;
        panel->RefreshFormatMarkers();
    }
    void UntickPhoto(const QString& path) override
    {
        unticked.append(path);
        // Hides every marker once a photo loses its last line, as the real window does when it
        // clears the tick.
        panel->ShowFormatMarker(-1);
    }
    void ProcessEvents() override
    {
        if (onEvents)
            onEvents();
    }
    bool PhotoReadable(const QString&) override { return true; }
    void SetTotalCaption(const QString&) override {}
};

QImage Solid(int w, int h, QColor c)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// Labels of a photo's lines, in grid order.
QStringList LabelsOf(const OrderTable& t, const QString& path)
{
    QStringList out;
    // Walks grid rows 1 up to ZapStev() - 1 and keeps the format label of each row whose path
    // matches exactly, so the order of the result follows the order of the grid.
    for (int row = 1; row < t.ZapStev(); ++row)
        if (t.TextMatrix(row, ColPath) == path)
            out << t.TextMatrix(row, ColFormat);
    return out;
}
} // namespace

class TstFormatPanel : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void layout_data();
    void layout();
    void compose();
    void composeWithoutPictures();
    void hitTest_data();
    void hitTest();
    void markerPositions();
    void disabledUntilSelected();
    void hover();
    void addToSelected();
    void declinedQuestionTicksNothing();
    void markersOfCommonFormats_data();
    void markersOfCommonFormats();
    void removeExactLabel();
    void removeLastLineUnticks();
    void oncePerCommand();
    void rebuildFormats();

private:
    void moveMouse(QWidget* w, QPoint at);
    QList<int> shownMarkers() const;

    OrderTable* table_ = nullptr;
    FormatPanel* panel_ = nullptr;
    FakeWindow window_;
    TestSeams* seams_ = nullptr;
};

void TstFormatPanel::init()
{
    ResetGlobals();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Currency = QStringLiteral("EUR");
    Formats = {Format("10x15"), Format("13x18"), Format("3x18"), Format("20x30")};
    seams_ = new TestSeams;
    // Assigning a fresh FakeWindow clears counters, lists and the onEvents hook left by the
    // previous test.
    window_ = FakeWindow();
    table_ = new OrderTable(&window_);
    // The panel keeps pointers to both the table and the fake window, so cleanup() has to delete
    // it before the table.
    panel_ = new FormatPanel(nullptr, table_, &window_);
    window_.panel = panel_;
    panel_->setBarWidth(FormatBarBaseWidth);
    panel_->show();
}

void TstFormatPanel::cleanup()
{
    delete panel_;
    panel_ = nullptr;
    delete table_;
    table_ = nullptr;
    delete seams_;
    seams_ = nullptr;
    // Restores the C locale so number formatting does not carry over into other test programs.
    QLocale::setDefault(QLocale::c());
}

// A plain move (no button), as the window system delivers it.
void TstFormatPanel::moveMouse(QWidget* w, QPoint at)
{
    QMouseEvent e(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

QList<int> TstFormatPanel::shownMarkers() const
{
    QList<int> out;
    for (int k = 0; k < panel_->markerCount(); ++k)
        if (panel_->marker(k)->isVisible())
            out << k;
    return out;
}

void TstFormatPanel::layout_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("lastFirst");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("probe");
    QTest::addColumn<QPoint>("probeAt");
    // Rows hold count, width, the index of the last cell on the first row, the height, and one
    // cell with its expected place. At 381 and 411 px six cells fit on the first row (indexes 0 to
    // 5), so the seventh starts the second row at (5, 36) and the bar is 63 px high.
    QTest::newRow("7 at 381") << 7 << 381 << 5 << 63 << 6 << QPoint(5, 36);
    QTest::newRow("7 at 411") << 7 << 411 << 5 << 63 << 6 << QPoint(5, 36);
    // One more pixel lets all seven cells fit on a single 31 px row, and cell 6 lands at 5 + 6 ×
    // 58 = 353.
    QTest::newRow("7 at 412") << 7 << 412 << 6 << 31 << 6 << QPoint(353, 4);
    QTest::newRow("12 at 381") << 12 << 381 << 5 << 63 << 11 << QPoint(295, 36);
    QTest::newRow("3 at 381") << 3 << 381 << 2 << 31 << 2 << QPoint(121, 4);
    QTest::newRow("6 at 381 fit") << 6 << 381 << 5 << 31 << 5 << QPoint(295, 4);
    QTest::newRow("9 at 600") << 9 << 600 << 8 << 31 << 8 << QPoint(469, 4);
    // With no formats there is no last cell, which is reported as -1, yet the bar keeps its
    // one-row height.
    QTest::newRow("none") << 0 << 381 << -1 << 31 << -1 << QPoint();
}

void TstFormatPanel::layout()
{
    QFETCH(int, count);
    QFETCH(int, width);
    QFETCH(int, lastFirst);
    QFETCH(int, height);
    QFETCH(int, probe);
    QFETCH(QPoint, probeAt);

    const FormatBarLayout l = LayoutFormatBar(count, width);
    QCOMPARE(l.firstRowLastFormat, lastFirst);
    QCOMPARE(l.size, QSize(width, height));
    // Two rows exactly when the height is 63, the one-row height 31 plus a 32 px row.
    QCOMPARE(l.twoRows, height == 63);
    QCOMPARE(l.cells.size(), count);
    if (probe >= 0) {
        QCOMPARE(l.cells[probe], probeAt);
        QCOMPARE(FormatCellPos(probe, width, lastFirst), probeAt);
    }
    // The same layout comes out of the drawing.
    QStringList labels;
    for (int i = 0; i < count; ++i)
        labels << QString::number(i);
    FormatBarLayout drawn;
    // The drawing reports its layout through the out-parameter, and the test requires it to match
    // LayoutFormatBar cell for cell so that hit tests line up with what is painted.
    const QImage bar = ComposeFormatBar(labels, width, {}, &drawn);
    QCOMPARE(bar.size(), l.size);
    QCOMPARE(drawn.firstRowLastFormat, lastFirst);
    QCOMPARE(drawn.cells, l.cells);
}

void TstFormatPanel::compose()
{
    FormatBarPictures pics;
    pics.background = Solid(400, 31, QColor(10, 20, 30));
    pics.endPiece = Solid(5, 31, QColor(200, 0, 0));
    pics.cell = Solid(FormatCellWidth, FormatCellHeight, QColor(0, 200, 0));
    const QStringList labels = {"10x15", "13x18", "3x18", "20x30", "a", "b", "c"};

    FormatBarLayout l;
    const QImage bar = ComposeFormatBar(labels, 381, pics, &l);
    QCOMPARE(bar.size(), QSize(381, 63));
    // Seven labels at 381 px give two rows; the background and the 5 px end piece are repeated on
    // each row, and a grey line at y = 31 separates the rows.
    QCOMPARE(bar.pixelColor(2, 2), QColor(10, 20, 30));            // background, first row
    QCOMPARE(bar.pixelColor(378, 2), QColor(200, 0, 0));           // end piece at width - 5
    QCOMPARE(bar.pixelColor(100, 31), QColor(0x3E, 0x3E, 0x3E));   // row line
    QCOMPARE(bar.pixelColor(2, 40), QColor(10, 20, 30));           // background, second row
    QCOMPARE(bar.pixelColor(378, 40), QColor(200, 0, 0));
    // Cells at their places, with their corners untouched by the label.
    QCOMPARE(bar.pixelColor(5, 4), QColor(0, 200, 0));
    // The cell is 56 × 22, so (60, 25) is its bottom-right corner and x = 61 falls in the gap
    // before the next cell.
    QCOMPARE(bar.pixelColor(5 + 55, 4 + 21), QColor(0, 200, 0));
    QCOMPARE(bar.pixelColor(5 + 56, 4), QColor(10, 20, 30));       // the 2 px gap
    QCOMPARE(bar.pixelColor(5, 36), QColor(0, 200, 0));            // seventh cell, second row
    // The second row holds only cell 6, so the next slot at x = 63 shows plain background.
    QCOMPARE(bar.pixelColor(63, 36), QColor(10, 20, 30));          // nothing after it
    // The label is printed in grey on the cell.
    bool grey = false;
    for (int y = 4; y < 26 && !grey; ++y)
        for (int x = 5; x < 61 && !grey; ++x)
            grey = bar.pixelColor(x, y) != QColor(0, 200, 0);
    QVERIFY(grey);

    // Wider: one row.
    QCOMPARE(ComposeFormatBar(labels, 412, pics).size(), QSize(412, 31));
}

void TstFormatPanel::composeWithoutPictures()
{
    // Without skin pictures the bar still shows its cells.
    FormatBarLayout l;
    const QImage bar = ComposeFormatBar({"10x15", "13x18"}, 381, {}, &l);
    QCOMPARE(bar.size(), QSize(381, 31));
    // Without skin pictures a flat grey background is drawn, while the cell area at (33, 5) still
    // differs from it.
    QCOMPARE(bar.pixelColor(2, 2), QColor(0xB7, 0xB7, 0xB7));
    QVERIFY(bar.pixelColor(5 + 28, 4 + 1) != QColor(0xB7, 0xB7, 0xB7));
}

void TstFormatPanel::hitTest_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("hit");
    for (int i : {0, 3, 5}) {
        // Both edges of a cell count as hits: for cell 3 that is x = 179 and x = 234, and x = 235
        // in the gap hits nothing.
        QTest::addRow("left edge %d", i) << 381 << QPoint(i * 58 + 5, 10) << i;
        QTest::addRow("right edge %d", i) << 381 << QPoint(i * 58 + 60, 10) << i;
        QTest::addRow("gap %d", i) << 381 << QPoint(i * 58 + 61, 10) << -1;
    }
    QTest::newRow("top") << 381 << QPoint(10, 4) << 0;
    QTest::newRow("bottom") << 381 << QPoint(10, 25) << 0;
    QTest::newRow("above") << 381 << QPoint(10, 3) << -1;
    QTest::newRow("below") << 381 << QPoint(10, 26) << -1;
    QTest::newRow("second row") << 381 << QPoint(5, 36) << 6;
    // Cell 7 is the second cell of the second row; its bottom-right corner is (118, 57), and y =
    // 58 is already outside.
    QTest::newRow("second row bottom") << 381 << QPoint(60 + 58, 57) << 7;
    QTest::newRow("second row below") << 381 << QPoint(10, 58) << -1;
    QTest::newRow("between rows") << 381 << QPoint(10, 30) << -1;
    // At 600 px all eight formats fit on one row, so the second-row probe at y = 40 hits nothing.
    QTest::newRow("wide bar") << 600 << QPoint(6 * 58 + 10, 10) << 6;
    QTest::newRow("wide bar second row empty") << 600 << QPoint(10, 40) << -1;
}

void TstFormatPanel::hitTest()
{
    QFETCH(int, width);
    QFETCH(QPoint, at);
    QFETCH(int, hit);
    // Eight formats at the given width; the last index on the first row is taken from the layout
    // so the hit test uses the same split.
    const int F = LayoutFormatBar(8, width).firstRowLastFormat;
    QCOMPARE(FormatAtPoint(at, 8, width, F), hit);
}

void TstFormatPanel::markerPositions()
{
    QCOMPARE(MarkerCellPos(0, 5), QPoint(5, 4));
    QCOMPARE(MarkerCellPos(5, 5), QPoint(295, 4));
    QCOMPARE(MarkerCellPos(6, 5), QPoint(5, 36));
    // Index 8 with the first row ending at 5 is the third cell of row two: (8 - 6) × 58 + 5 = 121.
    QCOMPARE(MarkerCellPos(8, 5), QPoint(121, 36));
}

void TstFormatPanel::disabledUntilSelected()
{
    QCOMPARE(panel_->objectName(), QString("picFormat"));
    QCOMPARE(panel_->hoverButton()->objectName(), QString("picFormatMove"));
    QCOMPARE(panel_->marker(2)->objectName(), QString("picFormatSize(2)"));
    // With no photo selected the panel is disabled, and a mouse move over it shows neither the
    // hover button nor any marker.
    QVERIFY(!panel_->isEnabled());
    moveMouse(panel_, QPoint(10, 10));
    QVERIFY(!panel_->hoverButton()->isVisible());
    QVERIFY(shownMarkers().isEmpty());

    window_.selected = {"/p/a.jpg"};
    panel_->UpdateFormatPanel();
    QVERIFY(panel_->isEnabled());
    moveMouse(panel_, QPoint(10, 10));
    QVERIFY(panel_->hoverButton()->isVisible());

    window_.selected.clear();
    panel_->UpdateFormatPanel();
    // Emptying the selection disables the panel again and also hides a hover button that was
    // already showing.
    QVERIFY(!panel_->isEnabled());
    QVERIFY(!panel_->hoverButton()->isVisible());
}

void TstFormatPanel::hover()
{
    Formats.append({Format("a"), Format("b"), Format("c")}); // seven formats: two rows at 381
    panel_->RebuildFormats();
    window_.selected = {"/p/a.jpg"};
    panel_->UpdateFormatPanel();
    QCOMPARE(panel_->size(), QSize(381, 63));
    QCOMPARE(panel_->firstRowLastFormat(), 5);

    QWidget* button = panel_->hoverButton();
    moveMouse(panel_, QPoint(58 + 60, 25));
    QVERIFY(button->isVisible());
    QCOMPARE(panel_->hoverIndex(), 1);
    // The hover button covers the hovered cell exactly; for cell 1 that is x = 5 + 58 = 63 with
    // the 56 × 22 cell size.
    QCOMPARE(button->geometry(), QRect(63, 4, 56, 22));

    moveMouse(panel_, QPoint(20, 50));
    QCOMPARE(panel_->hoverIndex(), 6);
    QCOMPARE(button->pos(), QPoint(5, 36));

    moveMouse(panel_, QPoint(58 + 61, 10));
    // x = 119 lies in the gap between cells 1 and 2, so the button is hidden.
    QVERIFY(!button->isVisible());

    // Over a shown marker the hover button goes away.
    moveMouse(panel_, QPoint(10, 10));
    QVERIFY(button->isVisible());
    panel_->ShowFormatMarker(0);
    moveMouse(panel_->marker(0), QPoint(3, 3));
    QVERIFY(!button->isVisible());

    // A click on the bar itself closes the drop-down menu.
    QTest::mouseClick(panel_, Qt::LeftButton, {}, QPoint(200, 29));
    QCOMPARE(window_.menuHides, 1);
}

void TstFormatPanel::addToSelected()
{
    // b already has a 13x18 line (format index 1), so adding 13x18 to a, b and c adds lines for a
    // and c only.
    table_->AppendLine("/p/b.jpg", 1);
    window_.selected = {"/p/a.jpg", "/p/b.jpg", "/p/c.jpg"};
    panel_->UpdateFormatPanel();
    QVERIFY(shownMarkers().isEmpty());

    moveMouse(panel_, QPoint(58 + 10, 10));
    QCOMPARE(panel_->hoverIndex(), 1);
    // While lines are added, events run: hover and a second press are ignored.
    int pumps = 0;
    // Moves the mouse and presses again while lines are being added; the panel has to ignore both,
    // or extra lines and a changed hover would follow.
    window_.onEvents = [&] {
        ++pumps;
        moveMouse(panel_, QPoint(10, 10));
        QTest::mouseClick(panel_->hoverButton(), Qt::LeftButton);
    };
    QTest::mouseClick(panel_->hoverButton(), Qt::LeftButton);
    // One pump for each new line: two, for a and c.
    QCOMPARE(pumps, 2);

    QCOMPARE(table_->LineCount(), 3);
    for (const QString& path : window_.selected)
        QCOMPARE(LabelsOf(*table_, path), QStringList({"13x18"}));
    // Every selected photo gets a tick, b included, even though b needed no new line.
    QCOMPARE(window_.ticked, window_.selected);
    QCOMPARE(shownMarkers(), QList<int>({1}));
    QCOMPARE(panel_->marker(1)->pos(), QPoint(63, 4));
    QVERIFY(!panel_->hoverButton()->isVisible());
    QVERIFY(!panel_->addingFormat());
    QVERIFY(table_->OrderChanged());
}

void TstFormatPanel::declinedQuestionTicksNothing()
{
    // b already has a line of another format; a and b are too small for 13x18.
    table_->AppendLine("/p/b.jpg", 0);
    window_.selected = {"/p/a.jpg", "/p/b.jpg"};
    panel_->UpdateFormatPanel();
    Formats[1].Resolution = "1000x1500";
    WarnLowResolution = true;
    // The low-resolution question is answered no, so no 13x18 line is added to either photo.
    window_.answer = false;
    moveMouse(panel_, QPoint(58 + 10, 10));
    QTest::mouseClick(panel_->hoverButton(), Qt::LeftButton);
    QCOMPARE(table_->LineCount(), 1);
    // Only the photo that is in the order shows a tick.
    QCOMPARE(window_.ticked, QStringList({"/p/b.jpg"}));
}

void TstFormatPanel::markersOfCommonFormats_data()
{
    // Each photo's labels, in grid order (a line per label, photos interleaved).
    QTest::addColumn<QStringList>("a");
    QTest::addColumn<QStringList>("b");
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QList<int>>("markers");
    // Markers show only when every selected photo has the same sequence of labels in grid order;
    // the same labels in a different order show none, and so does a subset.
    QTest::newRow("same") << QStringList{"10x15", "13x18"} << QStringList{"10x15", "13x18"}
                          << QStringList{"a", "b"} << QList<int>{0, 1};
    QTest::newRow("other order") << QStringList{"10x15", "13x18"} << QStringList{"13x18", "10x15"}
                                 << QStringList{"a", "b"} << QList<int>{};
    QTest::newRow("subset") << QStringList{"10x15", "13x18"} << QStringList{"10x15"} << QStringList{"a", "b"}
                            << QList<int>{};
    QTest::newRow("one photo") << QStringList{"13x18", "20x30"} << QStringList{"10x15"} << QStringList{"a"}
                               << QList<int>{1, 3};
    // A 13x18 line lights only marker 1, never the 3x18 marker, so labels are matched whole and
    // not as substrings.
    QTest::newRow("no substring") << QStringList{"13x18"} << QStringList{"13x18"} << QStringList{"a", "b"}
                                  << QList<int>{1};
    QTest::newRow("exact short label") << QStringList{"3x18"} << QStringList{"3x18"} << QStringList{"a", "b"}
                                       << QList<int>{2};
    // A selected photo without any line shows no marker.
    QTest::newRow("photo without lines") << QStringList{} << QStringList{"10x15"} << QStringList{"a"}
                                         << QList<int>{};
    QTest::newRow("nothing selected") << QStringList{"10x15"} << QStringList{"10x15"} << QStringList{}
                                      << QList<int>{};
}

void TstFormatPanel::markersOfCommonFormats()
{
    QFETCH(QStringList, a);
    QFETCH(QStringList, b);
    QFETCH(QStringList, selected);
    QFETCH(QList<int>, markers);
    for (int i = 0; i < std::max(a.size(), b.size()); ++i) {
        if (i < a.size())
            table_->AppendLine("/p/a.jpg", FindFormat(a[i]));
        if (i < b.size())
            table_->AppendLine("/p/B.jpg", FindFormat(b[i]));
    }
    // Shows a marker before the update so the test can see that UpdateFormatPanel clears markers
    // that do not apply.
    panel_->ShowFormatMarker(0); // stale markers go
    window_.selected.clear();
    for (const QString& s : selected)
        window_.selected << (s == "a" ? "/p/a.jpg" : "/p/B.jpg");
    panel_->UpdateFormatPanel();
    QCOMPARE(shownMarkers(), markers);
}

void TstFormatPanel::removeExactLabel()
{
    for (const char* path : {"/p/a.jpg", "/p/b.jpg"}) {
        table_->AppendLine(path, 1); // 13x18
        table_->AppendLine(path, 2); // 3x18
    }
    window_.selected = {"/p/a.jpg", "/p/b.jpg"};
    panel_->UpdateFormatPanel();
    QCOMPARE(shownMarkers(), QList<int>({1, 2}));

    // Clicking the 3x18 marker removes only the 3x18 lines; the 13x18 lines stay even though their
    // label contains 3x18.
    QTest::mouseClick(panel_->marker(2), Qt::LeftButton);
    QCOMPARE(LabelsOf(*table_, "/p/a.jpg"), QStringList({"13x18"}));
    QCOMPARE(LabelsOf(*table_, "/p/b.jpg"), QStringList({"13x18"}));
    QCOMPARE(shownMarkers(), QList<int>({1}));
    // Both photos still have a line, so none is unticked.
    QVERIFY(window_.unticked.isEmpty());
    QVERIFY(window_.menuHides >= 1);
}

void TstFormatPanel::removeLastLineUnticks()
{
    table_->AppendLine("/p/a.jpg", 0);
    table_->AppendLine("/p/a.jpg", 1);
    table_->AppendLine("/p/b.jpg", 1);
    table_->AppendLine("/p/c.jpg", 3);
    window_.selected = {"/p/a.jpg", "/p/b.jpg"};
    panel_->UpdateFormatPanel();
    panel_->ShowFormatMarker(1);

    // Removes 13x18 from the selected a and b only; c is not selected and keeps its 20x30 line.
    QTest::mouseClick(panel_->marker(1), Qt::LeftButton);
    QCOMPARE(LabelsOf(*table_, "/p/a.jpg"), QStringList({"10x15"}));
    QVERIFY(LabelsOf(*table_, "/p/b.jpg").isEmpty());
    QCOMPARE(LabelsOf(*table_, "/p/c.jpg"), QStringList({"20x30"}));
    // b has lost its last line, so it alone is unticked.
    QCOMPARE(window_.unticked, QStringList({"/p/b.jpg"}));
    QVERIFY(shownMarkers().isEmpty());
}

void TstFormatPanel::oncePerCommand()
{
    // However many photos are selected, a command refreshes the markers,
    // tells the grid and recomputes the total once; events still run per line.
    const QStringList photos = {"/p/a.jpg", "/p/b.jpg", "/p/c.jpg", "/p/d.jpg"};
    for (const QString& path : photos) {
        table_->AppendLine(path, 0);
        table_->AppendLine(path, 1);
    }
    window_.selected = photos;
    panel_->UpdateFormatPanel();
    QSignalSpy lines(table_, &OrderTable::linesChanged);
    QSignalSpy totals(table_, &OrderTable::totalChanged);

    QTest::mouseClick(panel_->marker(1), Qt::LeftButton);
    // Four photos with two lines each make eight; removing 13x18 from all of them leaves four.
    QCOMPARE(table_->LineCount(), 4);
    // One refresh, one linesChanged and one totalChanged for the whole command, not one for each
    // photo.
    QCOMPARE(window_.refreshes, 1);
    QCOMPARE(lines.count(), 1);
    QCOMPARE(totals.count(), 1);
    QCOMPARE(shownMarkers(), QList<int>({0}));

    lines.clear();
    totals.clear();
    int pumps = 0;
    window_.onEvents = [&] { ++pumps; };
    // Cell 2 is 3x18; adding it to four photos brings the count back to eight, with one pump for
    // each added line.
    moveMouse(panel_, QPoint(2 * 58 + 10, 10));
    QTest::mouseClick(panel_->hoverButton(), Qt::LeftButton);
    QCOMPARE(table_->LineCount(), 8);
    QCOMPARE(pumps, 4);
    QCOMPARE(lines.count(), 1);
    QCOMPARE(totals.count(), 1);
    QCOMPARE(window_.ticked, photos);
    QCOMPARE(shownMarkers(), QList<int>({0, 2}));
}

void TstFormatPanel::rebuildFormats()
{
    // Format index 3 is 20x30 among the four formats set in init().
    table_->AppendLine("/p/a.jpg", 3); // 20x30
    window_.selected = {"/p/a.jpg"};
    panel_->UpdateFormatPanel();
    QCOMPARE(panel_->markerCount(), 4);
    QCOMPARE(shownMarkers(), QList<int>({3}));
    QCOMPARE(panel_->size(), QSize(381, 31));

    // The lab settings were reloaded: eight formats, 20x30 now at index 6.
    Formats = {Format("9x13"), Format("10x15"), Format("11x15"), Format("13x18"),
               Format("15x21"), Format("18x24"), Format("20x30"), Format("30x45")};
    panel_->RebuildFormats();
    QCOMPARE(panel_->markerCount(), 8);
    QCOMPARE(panel_->size(), QSize(381, 63));
    QCOMPARE(panel_->firstRowLastFormat(), 5);
    // The marker follows the label, not the index: 20x30 moved from index 3 to 6, which is the
    // first cell of the second row at (5, 36).
    QCOMPARE(shownMarkers(), QList<int>({6}));
    QCOMPARE(panel_->marker(6)->pos(), QPoint(5, 36));
    QCOMPARE(panel_->marker(7)->objectName(), QString("picFormatSize(7)"));

    moveMouse(panel_, QPoint(58 + 10, 40));
    // (68, 40) is the second cell of the second row, index 7.
    QCOMPARE(panel_->hoverIndex(), 7);

    // Fewer formats again.
    Formats = {Format("10x15")};
    panel_->RebuildFormats();
    QCOMPARE(panel_->markerCount(), 1);
    QCOMPARE(panel_->size(), QSize(381, 31));
    // Only 10x15 is left, so no format is shared with a's 20x30 line and every marker is gone.
    QVERIFY(shownMarkers().isEmpty());
    QVERIFY(!panel_->hoverButton()->isVisible());
}

QTEST_MAIN(TstFormatPanel)
#include "tst_formatpanel.moc"

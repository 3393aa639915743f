/*
 * Exercises OrderGrid over an OrderTable without the main window. init builds a three-line table,
 * puts the grid and a spare QLineEdit in a shown window, and gives the grid focus. A FakeGridHost
 * records every path passed to ShowLinePhoto, so tests can tell a click that shows a photo from
 * one that removes a line. Tests send real mouse and key events and read the table back by row
 * number, where row 0 is the heading and lines start at row 1. Prices of 1.50 and 2.00 at a rate
 * of 1 keep amounts and OrderTotal plain sums.
 */
#include "globals.h"
#include "ordergrid.h"
#include "ordertable.h"
#include "testsupport.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <QVBoxLayout>

namespace {
class FakeGridHost : public OrderGridHost {
public:
    QStringList shown;
    void ShowLinePhoto(const QString& path) override { shown.append(path); }
};

FormatInfo Format(const QString& label, float price)
{
    FormatInfo f;
    f.Label = label;
    f.Price = price;
    return f;
}

// Reads the line rows only, leaving out the heading row 0 and every row from ZapStev on.
QStringList Column(const OrderTable& t, int col)
{
    QStringList out;
    for (int row = 1; row < t.ZapStev(); ++row)
        out << t.TextMatrix(row, col);
    return out;
}
} // namespace

// init builds the window, table and grid fresh for every test and cleanup deletes them, so no
// edit, sort or removal carries over.
class TstOrderGrid : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void showsLines();
    void themeColourFromText_data();
    void themeColourFromText();
    void copiesPaintedInTheme();
    void editCopies_data();
    void editCopies();
    void escapeCancels();
    void leavingTheEditorCommits();
    void doubleClickOpensEditor();
    void keysOnOtherCells();
    void removeColumn();
    void removeByColumnNotText();
    void clickShowsPhoto();
    void headerSorts();
    void headerPressCommitsEditFirst();

private:
    void clickCell(int row, int col);
    void doubleClickCell(int row, int col);
    void pressHeader(int col);

    QWidget* window_ = nullptr;
    OrderTable* table_ = nullptr;
    OrderGrid* grid_ = nullptr;
    QLineEdit* other_ = nullptr;
    // Held by value and reset in init, so recorded paths never carry over between tests.
    FakeGridHost host_;
    TestSeams* seams_ = nullptr;
};

void TstOrderGrid::init()
{
    ResetGlobals();
    // The US English locale gives the "4.00 EUR" style the literals expect; cleanup restores the C
    // locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Currency = QStringLiteral("EUR");
    EuroRate = 1;
    Formats = {Format("10x15", 1.5f), Format("13x18", 2.f)};
    seams_ = new TestSeams;
    host_ = FakeGridHost();
    table_ = new OrderTable;
    // Lines: b (format 0, 2 copies = 3.00), a (format 1, 2 copies = 4.00), c (format 0, 1 copy =
    // 1.50). They are unsorted so header sorting shows, and the total is 8.50.
    table_->AppendLine("/p/b.jpg", 0, 2);
    table_->AppendLine("/p/a.jpg", 1, 2);
    table_->AppendLine("/p/c.jpg", 0, 1);
    table_->NovaVrednost();
    // Cleared so each test sees only the changes its own events make.
    table_->setOrderChanged(false);

    window_ = new QWidget;
    auto* layout = new QVBoxLayout(window_);
    grid_ = new OrderGrid(window_, table_, &host_);
    other_ = new QLineEdit(window_);
    layout->addWidget(grid_);
    layout->addWidget(other_);
    window_->resize(500, 400);
    window_->show();
    // The window must be active for keyboard focus to reach the grid and its editor.
    QApplication::setActiveWindow(window_);
    QVERIFY(QTest::qWaitForWindowActive(window_));
    grid_->setFocus();
}

void TstOrderGrid::cleanup()
{
    delete window_;
    window_ = nullptr;
    delete table_;
    table_ = nullptr;
    delete seams_;
    seams_ = nullptr;
    QLocale::setDefault(QLocale::c());
}

void TstOrderGrid::clickCell(int row, int col)
{
    // Maps a table row and column to the cell's viewport rect; an invalid rect fails the check
    // here.
    const QRect r = grid_->visualRect(grid_->cellIndex(row, col));
    QVERIFY(r.isValid());
    QTest::mouseClick(grid_->viewport(), Qt::LeftButton, {}, r.center());
}

// Press, release, double-click, release: what a real double-click delivers.
void TstOrderGrid::doubleClickCell(int row, int col)
{
    const QPoint at = grid_->visualRect(grid_->cellIndex(row, col)).center();
    QTest::mouseClick(grid_->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid_->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(grid_->viewport(), Qt::LeftButton, {}, at);
}

void TstOrderGrid::pressHeader(int col)
{
    QHeaderView* header = grid_->horizontalHeader();
    // The middle of the section, in header viewport coordinates, so any column width still hits
    // the intended heading.
    const QPoint at(header->sectionViewportPosition(col) + header->sectionSize(col) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

void TstOrderGrid::showsLines()
{
    QCOMPARE(grid_->objectName(), QString("flgNarocilo"));
    QCOMPARE(grid_->editor()->objectName(), QString("txtEdit"));
    QAbstractItemModel* m = grid_->model();
    // The model leaves out the heading row, hence one fewer than RowCount.
    QCOMPARE(m->rowCount(), table_->RowCount() - 1);
    QCOMPARE(m->columnCount(), ColCount);
    QCOMPARE(m->data(grid_->cellIndex(2, ColFormat)).toString(), QString("13x18"));
    QCOMPARE(m->data(grid_->cellIndex(2, ColAmount)).toString(), QString("4.00 EUR"));
    QCOMPARE(m->data(grid_->cellIndex(1, ColRemove)).toString(), QString("X"));

    for (int col = 0; col < ColCount; ++col) {
        const bool hidden = col == ColPath || col == ColCropMark || col == ColCrop;
        QCOMPARE(grid_->isColumnHidden(col), hidden);
        if (!hidden)
            QCOMPARE(grid_->columnWidth(col), OrderTable::ColumnWidthPx(col, 0));
    }
    // The remove column stays 15 px whatever the extra width, while the others follow
    // ColumnWidthPx.
    QCOMPARE(grid_->columnWidth(ColRemove), 15);
    grid_->setExtraWidth(200);
    QCOMPARE(grid_->columnWidth(ColFileName), OrderTable::ColumnWidthPx(ColFileName, 200));
    QCOMPARE(grid_->columnWidth(ColRemove), 15);
    QVERIFY(grid_->rowHeight(0) >= MinRowHeightPx);

    const QColor theme = OrderGrid::VbColour(0x00FF00);
    grid_->setThemeColour(theme);
    const QModelIndex copies = grid_->cellIndex(1, ColCopies);
    QVERIFY(m->data(copies, Qt::FontRole).value<QFont>().bold());
    QCOMPARE(m->data(copies, Qt::ForegroundRole).value<QColor>(), theme);
    QVERIFY(!m->data(grid_->cellIndex(1, ColFormat), Qt::FontRole).value<QFont>().bold());
    QCOMPARE(m->data(grid_->cellIndex(1, ColRemove), Qt::ForegroundRole).value<QColor>(), QColor(255, 216, 125));
    QVERIFY(!m->data(grid_->cellIndex(1, ColCropMark), Qt::DecorationRole).value<QPixmap>().isNull());
    // Empty rows carry no format and no picture.
    QVERIFY(m->data(grid_->cellIndex(4, ColCropMark), Qt::DecorationRole).isNull());
    QVERIFY(m->data(grid_->cellIndex(4, ColCopies), Qt::FontRole).isNull());

    table_->SetTextMatrix(0, ColFileName, "Photo");
    QCOMPARE(m->headerData(ColFileName, Qt::Horizontal).toString(), QString("Photo"));
    QCOMPARE(m->headerData(ColAmount, Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
             int(Qt::AlignRight | Qt::AlignVCenter));

    // New lines reach the grid.
    table_->AppendLine("/p/d.jpg", 1, 3);
    // The new line fills row 4, the first empty row, and shows only the file name of its path.
    QCOMPARE(m->data(grid_->cellIndex(4, ColFileName)).toString(), QString("d.jpg"));
}

void TstOrderGrid::themeColourFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("red") << "255" << QColor(255, 0, 0);
    // Red sits in the low byte and blue in the third, as the red and blue rows show.
    QTest::newRow("blue") << "16711680" << QColor(0, 0, 255);
    QTest::newRow("mixed") << "8247551" << QColor(255, 216, 125);
    // The text is read as a number and rounded, and empty text gives black.
    QTest::newRow("fraction rounds") << "254.6" << QColor(255, 0, 0);
    QTest::newRow("empty") << "" << QColor(0, 0, 0);
}

void TstOrderGrid::themeColourFromText()
{
    QFETCH(QString, text);
    QFETCH(QColor, colour);
    QCOMPARE(OrderGrid::ThemeColourFromText(text), colour);
}

void TstOrderGrid::copiesPaintedInTheme()
{
    const QColor theme(0, 0, 255);
    grid_->setThemeColour(theme);
    grid_->setCurrentIndex(grid_->cellIndex(1, ColFileName));
    const QImage shot = grid_->viewport()->grab().toImage();
    // Thin strokes are blended with the background: allow a little.
    auto hasColour = [&](int row, int col, const QColor& c) {
        const QRect r = grid_->visualRect(grid_->cellIndex(row, col)).intersected(shot.rect());
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor p = shot.pixelColor(x, y);
                // A summed channel difference under 40 counts as a match.
                if (std::abs(p.red() - c.red()) + std::abs(p.green() - c.green()) + std::abs(p.blue() - c.blue()) < 40)
                    return true;
            }
        return false;
    };
    QVERIFY(hasColour(2, ColCopies, theme));
    // Only the copies column is theme-coloured; the remove column has its own fixed colour.
    QVERIFY(!hasColour(2, ColFormat, theme));
    QVERIFY(hasColour(2, ColRemove, QColor(255, 216, 125)));
}

void TstOrderGrid::editCopies_data()
{
    // Keys typed on the copies cell of line 2 (copies 2, unit price 2.00);
    // "\b" is Backspace. The first key goes to the grid, the rest to the editor.
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("commitKey");
    QTest::addColumn<QString>("copies");
    QTest::newRow("digit") << "5" << int(Qt::Key_Return) << "5";
    QTest::newRow("enter on keypad") << "5" << int(Qt::Key_Enter) << "5";
    QTest::newRow("up commits") << "6" << int(Qt::Key_Up) << "6";
    QTest::newRow("down commits") << "6" << int(Qt::Key_Down) << "6";
    QTest::newRow("zero keeps") << "0" << int(Qt::Key_Return) << "2";
    QTest::newRow("leading zeros") << "007" << int(Qt::Key_Return) << "7";
    // Values above 32767 are cut to 32767.
    QTest::newRow("too many") << "99999" << int(Qt::Key_Return) << "32767";
    QTest::newRow("empty keeps") << "7\b" << int(Qt::Key_Return) << "2";
    QTest::newRow("letters swallowed") << "ab3c" << int(Qt::Key_Return) << "3";
    QTest::newRow("letter then enter keeps") << "x" << int(Qt::Key_Return) << "2";
    // "<" is Home, "\x7f" the Delete key with the DEL text a keyboard gives it.
    QTest::newRow("delete edits") << "57<\x7f" << int(Qt::Key_Return) << "7";
}

void TstOrderGrid::editCopies()
{
    QFETCH(QString, keys);
    QFETCH(int, commitKey);
    QFETCH(QString, copies);

    grid_->setCurrentIndex(grid_->cellIndex(2, ColCopies));
    QLineEdit* editor = grid_->editor();
    for (int i = 0; i < keys.size(); ++i) {
        QWidget* target = i == 0 ? static_cast<QWidget*>(grid_) : editor;
        if (keys[i] == QLatin1Char('\b'))
            QTest::keyClick(target, Qt::Key_Backspace);
        else if (keys[i] == QLatin1Char('<'))
            QTest::keyClick(target, Qt::Key_Home);
        else if (keys[i] == QChar(0x7f))
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_Delete, QString(keys[i]), Qt::NoModifier);
        else
            QTest::keyClick(target, keys[i].toLatin1());
        if (i == 0) {
            QVERIFY(editor->isVisible());
            QCOMPARE(grid_->editRow(), 2);
            QVERIFY(grid_->visualRect(grid_->cellIndex(2, ColCopies)).contains(editor->geometry()));
            // A digit replaces the value; any other first key opens the editor on the current
            // copies, all selected, so the next typed digit overwrites them.
            if (keys[0].isDigit()) {
                QCOMPARE(editor->text(), QString(keys[0]));
                QVERIFY(!editor->hasSelectedText());
            } else {
                QCOMPARE(editor->text(), QString("2"));
                QCOMPARE(editor->selectedText(), QString("2"));
            }
        }
    }
    // Whatever was typed, the editor holds only digits before the commit.
    for (QChar c : editor->text())
        QVERIFY(c.isDigit());
    QTest::keyClick(editor, Qt::Key(commitKey));

    QVERIFY(!editor->isVisible());
    QCOMPARE(grid_->editRow(), 0);
    QCOMPARE(table_->TextMatrix(2, ColCopies), copies);
    const int n = copies.toInt();
    QCOMPARE(table_->TextMatrix(2, ColAmount), MoneyText(2.0 * n));
    // OrderChanged is set only when the copies really change; committing 0 or empty text keeps 2
    // and leaves the order unmarked.
    QCOMPARE(table_->OrderChanged(), copies != "2");
    // Worked: copies 7 gives 14 + 3 + 1.5 = 18.5.
    QCOMPARE(OrderTotal, 2.0 * n + 3.0 + 1.5);
    // The other lines are untouched.
    QCOMPARE(Column(*table_, ColCopies).at(0), QString("2"));
    QCOMPARE(Column(*table_, ColCopies).at(2), QString("1"));
    // The cursor stays on the edited cell after committing.
    QCOMPARE(grid_->currentIndex(), grid_->cellIndex(2, ColCopies));
}

void TstOrderGrid::escapeCancels()
{
    grid_->setCurrentIndex(grid_->cellIndex(1, ColCopies));
    QTest::keyClick(grid_, '7');
    QTest::keyClick(grid_->editor(), '1');
    QCOMPARE(grid_->editor()->text(), QString("71"));
    QTest::keyClick(grid_->editor(), Qt::Key_Escape);
    QVERIFY(!grid_->editor()->isVisible());
    QCOMPARE(table_->TextMatrix(1, ColCopies), QString("2"));
    QCOMPARE(table_->TextMatrix(1, ColAmount), QString("3.00 EUR"));
    QVERIFY(!table_->OrderChanged());
    // Escape hands focus back to the grid.
    QVERIFY(grid_->hasFocus());
}

void TstOrderGrid::leavingTheEditorCommits()
{
    grid_->setCurrentIndex(grid_->cellIndex(3, ColCopies));
    QTest::keyClick(grid_, '4');
    QVERIFY(grid_->editor()->hasFocus());
    // Moving focus away commits as Enter would: 4 copies x 1.50 = 6.00.
    other_->setFocus(Qt::MouseFocusReason);
    QVERIFY(!grid_->editor()->isVisible());
    QCOMPARE(table_->TextMatrix(3, ColCopies), QString("4"));
    QCOMPARE(table_->TextMatrix(3, ColAmount), QString("6.00 EUR"));
    QVERIFY(table_->OrderChanged());
}

void TstOrderGrid::doubleClickOpensEditor()
{
    doubleClickCell(1, ColCopies);
    QVERIFY(grid_->editor()->isVisible());
    QCOMPARE(grid_->editor()->selectedText(), QString("2"));
    QTest::keyClick(grid_->editor(), Qt::Key_Escape);

    // Not on other cells, nor on an empty copies cell.
    for (const auto& [row, col] : {std::pair{1, ColFormat}, std::pair{5, ColCopies}}) {
        doubleClickCell(row, col);
        QVERIFY(!grid_->editor()->isVisible());
    }
}

void TstOrderGrid::keysOnOtherCells()
{
    grid_->setCurrentIndex(grid_->cellIndex(1, ColAmount));
    QTest::keyClick(grid_, '5');
    QVERIFY(!grid_->editor()->isVisible());
    grid_->setCurrentIndex(grid_->cellIndex(6, ColCopies)); // empty row
    QTest::keyClick(grid_, '5');
    QVERIFY(!grid_->editor()->isVisible());
    // Delete is a key, not a typed character, even where it carries the DEL text.
    grid_->setCurrentIndex(grid_->cellIndex(1, ColCopies));
    QTest::sendKeyEvent(QTest::Click, grid_, Qt::Key_Delete, QString(QChar(0x7f)), Qt::NoModifier);
    QVERIFY(!grid_->editor()->isVisible());
    // None of these keys changed any copies.
    QCOMPARE(Column(*table_, ColCopies), QStringList({"2", "2", "1"}));
}

void TstOrderGrid::removeColumn()
{
    // Row 2 is a.jpg; removing it leaves 3.00 + 1.50, and the click shows no photo.
    clickCell(2, ColRemove);
    QCOMPARE(Column(*table_, ColPath), QStringList({"/p/b.jpg", "/p/c.jpg"}));
    QVERIFY(table_->OrderChanged());
    QCOMPARE(OrderTotal, 3.0 + 1.5);
    QVERIFY(host_.shown.isEmpty());

    // A click on the "X" column of an empty row does nothing.
    clickCell(5, ColRemove);
    QCOMPARE(table_->LineCount(), 2);

    // A double-click on an "X" removes one line, not two.
    doubleClickCell(1, ColRemove);
    QCOMPARE(Column(*table_, ColPath), QStringList({"/p/c.jpg"}));
}

void TstOrderGrid::removeByColumnNotText()
{
    // A format labelled "X" is only a label: its cell does not remove.
    table_->SetTextMatrix(1, ColFormat, "x");
    clickCell(1, ColFormat);
    QCOMPARE(table_->LineCount(), 3);
    // The click shows the line's photo instead, as any cell outside the remove column does.
    QCOMPARE(host_.shown, QStringList({"/p/b.jpg"}));
}

void TstOrderGrid::clickShowsPhoto()
{
    clickCell(3, ColFileName);
    clickCell(2, ColAmount);
    // Any other cell of a line shows that line's photo, in click order.
    QCOMPARE(host_.shown, QStringList({"/p/c.jpg", "/p/a.jpg"}));
    clickCell(8, ColFileName); // empty row
    QCOMPARE(host_.shown.size(), 2);
    QCOMPARE(table_->LineCount(), 3);
}

void TstOrderGrid::headerSorts()
{
    QVERIFY(!grid_->sortFlag());
    pressHeader(ColFileName);
    // The first press sorts ascending and the second descending.
    QCOMPARE(Column(*table_, ColFileName), QStringList({"a.jpg", "b.jpg", "c.jpg"}));
    pressHeader(ColFileName);
    QCOMPARE(Column(*table_, ColFileName), QStringList({"c.jpg", "b.jpg", "a.jpg"}));
    // One flag for all columns: the third press sorts ascending.
    pressHeader(ColAmount);
    QCOMPARE(Column(*table_, ColAmount), QStringList({"1.50 EUR", "3.00 EUR", "4.00 EUR"}));
    // Rows move whole, so the path column follows the sorted amounts.
    QCOMPARE(Column(*table_, ColPath), QStringList({"/p/c.jpg", "/p/b.jpg", "/p/a.jpg"}));
    // The "X" heading does not sort and leaves the flag alone.
    const bool flag = grid_->sortFlag();
    pressHeader(ColRemove);
    QCOMPARE(grid_->sortFlag(), flag);
    QCOMPARE(Column(*table_, ColPath), QStringList({"/p/c.jpg", "/p/b.jpg", "/p/a.jpg"}));
}

void TstOrderGrid::headerPressCommitsEditFirst()
{
    // Editing b.jpg's line, then sorting: the typed copies stay with b.jpg.
    grid_->setCurrentIndex(grid_->cellIndex(1, ColCopies));
    QTest::keyClick(grid_, '9');
    // The header press commits the pending 9 before sorting, so it stays with b.jpg in its new row
    // 2.
    pressHeader(ColFileName);
    QVERIFY(!grid_->editor()->isVisible());
    QCOMPARE(Column(*table_, ColFileName), QStringList({"a.jpg", "b.jpg", "c.jpg"}));
    QCOMPARE(Column(*table_, ColCopies), QStringList({"2", "9", "1"}));
}

QTEST_MAIN(TstOrderGrid)
#include "tst_ordergrid.moc"

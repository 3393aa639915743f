/*
 * Shows the order table in a table view and edits its copies numbers. OrderGridModel mirrors the
 * table, with table row r as model row r - 1 and table row 0 as the header, and re-reads it on the
 * table's linesChanged and cellChanged signals. Clicks remove a line or ask the host to show a
 * line's photo. Header presses sort the table. A typed character or a double-click on a copies
 * cell opens txtEdit_, a line edit laid over that cell. Its text reaches the table only through
 * CommitCopies, when the edit is confirmed or loses the focus.
 */
#include "ordergrid.h"

#include "numbers.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScrollBar>

namespace {
// Shows the wait cursor for as long as the object lives, so it is restored on every return path.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

const QString CopiesDigits = QStringLiteral("0123456789");

// The key filter of the copies editor: digits and Backspace pass, any other
// character is swallowed (null).
QChar FilterCopiesKey(QChar c)
{
    // Backspace is character 8. Every other non-digit gives a null QChar, which callers read as
    // "swallow the key".
    if (CopiesDigits.contains(c.toUpper()) || c == QChar(8))
        return c;
    return QChar();
}

// Two corner brackets: the crop-marker picture.
QPixmap DefaultCropMark()
{
    // Drawn on a transparent 12 x 12 pixmap so that only the two brackets cover the cell.
    QPixmap pm(12, 12);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(80, 80, 80));
    p.drawPolyline(QPolygon({QPoint(3, 0), QPoint(3, 8), QPoint(11, 8)}));
    p.drawPolyline(QPolygon({QPoint(0, 3), QPoint(8, 3), QPoint(8, 11)}));
    return pm;
}
} // namespace

// Grid rows are the model's rows 1 and up; row 0 is the header. The row
// count is the table's at its last linesChanged: lines a batch adds show
// when it ends, and the view never hears of rows it was not told of.
class OrderGridModel : public QAbstractTableModel {
public:
    OrderGridModel(OrderTable* table, OrderGrid* grid)
        : QAbstractTableModel(grid), table_(table), grid_(grid), rows_(TableRows(table))
    {
        // A reset rather than row inserts, because the cached count jumps straight to the table's
        // new count.
        QObject::connect(table, &OrderTable::linesChanged, this, [this] {
            beginResetModel();
            rows_ = TableRows(table_);
            endResetModel();
        });
        QObject::connect(table, &OrderTable::cellChanged, this, [this](int row, int col) {
            if (row == 0) {
                emit headerDataChanged(Qt::Horizontal, col, col);
            } else if (row - 1 < rows_) {
                const QModelIndex i = index(row - 1, col);
                emit dataChanged(i, i);
            }
        });
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : ColCount; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        // Model row 0 is table row 1, because table row 0 holds the header texts.
        const int row = index.row() + 1;
        const int col = index.column();
        const OrderTable::CellFormat f = table_->CellFormatAt(row, col);
        switch (role) {
        case Qt::DisplayRole:
            // The crop-mark column shows only the decoration picture, never text.
            return col == ColCropMark ? QVariant() : QVariant(table_->TextMatrix(row, col));
        case Qt::TextAlignmentRole:
            return f.align ? QVariant(int(f.align)) : QVariant(int(Qt::AlignLeft | Qt::AlignVCenter));
        case Qt::FontRole:
            if (f.bold) {
                QFont font = grid_->font();
                font.setBold(true);
                return font;
            }
            return {};
        case Qt::ForegroundRole:
            if (f.colour == OrderTable::CellColour::Theme)
                return grid_->themeColour();
            if (f.colour == OrderTable::CellColour::Remove)
                return OrderGrid::VbColour(RemoveTextColour);
            return {};
        case Qt::DecorationRole:
            return f.cropMark ? QVariant(grid_->cropMarkPicture()) : QVariant();
        default: return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal)
            return {};
        if (role == Qt::DisplayRole)
            return table_->TextMatrix(0, section);
        if (role == Qt::TextAlignmentRole) {
            const Qt::Alignment a = table_->CellFormatAt(0, section).align;
            return int(a ? a : Qt::AlignLeft | Qt::AlignVCenter);
        }
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

private:
    // The header row is not a grid row, so a table with RowCount 4 gives 3 rows. The max keeps an
    // empty table at 0.
    static int TableRows(const OrderTable* table) { return std::max(0, table->RowCount() - 1); }

    OrderTable* table_;
    OrderGrid* grid_;
    int rows_;
};

OrderGrid::OrderGrid(QWidget* parent, OrderTable* table, OrderGridHost* host)
    : QTableView(parent), table_(table), host_(host), theme_(Qt::black), cropMark_(DefaultCropMark())
{
    setObjectName(QStringLiteral("flgNarocilo"));
    model_ = new OrderGridModel(table, this);
    setModel(model_);
    // Built-in editing is off. Copies are edited only through txtEdit_, which keyPressEvent and
    // onDoubleClicked open.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSortingEnabled(false);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(MinRowHeightPx);
    verticalHeader()->setDefaultSectionSize(MinRowHeightPx);
    horizontalHeader()->setMinimumHeight(MinRowHeightPx);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setMinimumSectionSize(0);
    for (int col : OrderTable::HiddenColumns())
        setColumnHidden(col, true);
    setExtraWidth(0);

    txtEdit_ = new QLineEdit(viewport());
    txtEdit_->setObjectName(QStringLiteral("txtEdit"));
    txtEdit_->setFrame(false);
    txtEdit_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtEdit_->setMaxLength(10);
    txtEdit_->setContextMenuPolicy(Qt::NoContextMenu);
    // Pasted text must obey the same rule as typed keys.
    txtEdit_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), txtEdit_));
    txtEdit_->hide();
    // Lets eventFilter handle the editor's keys and focus loss before the line edit sees them.
    txtEdit_->installEventFilter(this);

    connect(this, &QAbstractItemView::clicked, this, &OrderGrid::onClicked);
    connect(this, &QAbstractItemView::doubleClicked, this, &OrderGrid::onDoubleClicked);
    connect(horizontalHeader(), &QHeaderView::sectionPressed, this, &OrderGrid::onHeaderPressed);
    // Rows no longer mean what the editor remembered.
    connect(table, &OrderTable::linesChanged, this, &OrderGrid::CancelEdit);
}

OrderGrid::~OrderGrid() = default;

QColor OrderGrid::VbColour(long long bgr)
{
    // The number is read as &H00BBGGRR, with red in the low byte. For example, 0xFF gives pure red
    // and 0xFF0000 gives pure blue.
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

QColor OrderGrid::ThemeColourFromText(const QString& text)
{
    long long value = 0;
    FitInto(LeadingNumber(text), value);
    return VbColour(value);
}

void OrderGrid::setThemeColour(const QColor& colour)
{
    theme_ = colour;
    viewport()->update();
}

void OrderGrid::setCropMarkPicture(const QPixmap& picture)
{
    cropMark_ = picture;
    viewport()->update();
}

void OrderGrid::setExtraWidth(int extraWidth)
{
    // Column widths grow with the window's extra width. Hidden columns are forced back to 0
    // afterwards, and the editor follows its cell's new rectangle.
    for (int col = ColFileName; col <= ColAmount; ++col)
        setColumnWidth(col, OrderTable::ColumnWidthPx(col, extraWidth));
    setColumnWidth(ColRemove, OrderTable::ColumnWidthPx(ColRemove, extraWidth));
    for (int col : OrderTable::HiddenColumns())
        setColumnWidth(col, 0);
    placeEditor();
}

QModelIndex OrderGrid::cellIndex(int row, int col) const { return model_->index(row - 1, col); }

bool OrderGrid::isCopiesCell(const QModelIndex& index) const
{
    // Only copies cells that hold text are editable.
    return index.isValid() && index.column() == ColCopies && index.row() + 1 > 0
        && !table_->TextMatrix(index.row() + 1, ColCopies).isEmpty();
}

void OrderGrid::onClicked(const QModelIndex& index)
{
    // The second click of a double-click is the double-click, not a click.
    if (inDoubleClick_ || !index.isValid())
        return;
    const int row = index.row() + 1;
    const QString path = table_->TextMatrix(row, ColPath);
    if (path.isEmpty())
        return;
    BusyCursor busy;
    // Any other column of a line with a path shows that line's photo through the host.
    if (index.column() == ColRemove)
        table_->RemoveLine(row);
    else if (host_)
        host_->ShowLinePhoto(path);
}

void OrderGrid::onDoubleClicked(const QModelIndex& index)
{
    // The space is not a digit, so the editor opens with the current copies number selected.
    if (isCopiesCell(index) && index == currentIndex())
        ShowCellEditor(QChar(' '));
}

void OrderGrid::onHeaderPressed(int col)
{
    // A pending edit belongs to the row it was opened on, before the rows move.
    CommitEdit();
    if (col < ColPath || col > ColAmount)
        return;
    // SortFlag_ flips on every press of a sortable column, whichever column it is, so pressing a
    // header twice reverses the order.
    SortFlag_ = !SortFlag_;
    table_->SortByColumn(col, SortFlag_);
}

void OrderGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    inDoubleClick_ = true;
    QTableView::mouseDoubleClickEvent(event);
}

void OrderGrid::mouseReleaseEvent(QMouseEvent* event)
{
    QTableView::mouseReleaseEvent(event);
    // Cleared only after the base class has emitted clicked for this release.
    inDoubleClick_ = false;
}

void OrderGrid::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    // Tab and Delete carry a text on some keyboards but are keys, not typed characters.
    const bool character = !text.isEmpty() && event->key() != Qt::Key_Tab &&
                           event->key() != Qt::Key_Backtab && event->key() != Qt::Key_Delete;
    // The character is consumed here and never reaches the view's keyboard search. A non-digit
    // opens the editor on the existing number instead of replacing it.
    if (character && isCopiesCell(currentIndex())) {
        ShowCellEditor(FilterCopiesKey(text.at(0)));
        return;
    }
    QTableView::keyPressEvent(event);
}

void OrderGrid::ShowCellEditor(QChar typed)
{
    const QModelIndex index = currentIndex();
    if (!isCopiesCell(index))
        return;
    QFont font = this->font();
    // The editor takes the cell's bold state so its text looks like the cell it covers.
    font.setBold(table_->CellFormatAt(index.row() + 1, index.column()).bold);
    txtEdit_->setFont(font);
    editRow_ = index.row() + 1;
    placeEditor();
    // Typing "5" starts the editor with "5" and the cursor after it. Any other key, including a
    // swallowed one, shows the old number selected.
    if (typed.isDigit()) {
        txtEdit_->setText(QString(typed));
        txtEdit_->setCursorPosition(1);
    } else {
        txtEdit_->setText(table_->TextMatrix(editRow_, ColCopies));
        txtEdit_->selectAll();
    }
    txtEdit_->show();
    txtEdit_->raise();
    txtEdit_->setFocus(Qt::OtherFocusReason);
}

void OrderGrid::placeEditor()
{
    if (editRow_ <= 0)
        return;
    const QRect cell = visualRect(cellIndex(editRow_, ColCopies));
    // Inset by one pixel so the grid lines around the cell stay visible.
    txtEdit_->setGeometry(cell.adjusted(1, 1, -1, -1));
}

void OrderGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // Keeps the editor over its cell while the view scrolls.
    placeEditor();
}

void OrderGrid::CommitEdit()
{
    if (editRow_ <= 0)
        return;
    const int row = editRow_;
    const QString text = txtEdit_->text();
    // The edit is cleared before CommitCopies runs. A linesChanged emitted from it then reaches
    // CancelEdit with nothing to cancel, and a nested commit cannot write the same text twice.
    editRow_ = 0;
    txtEdit_->hide();
    // Makes the edited cell current again, since the rows may have moved while the editor was
    // open.
    setCurrentIndex(cellIndex(row, ColCopies));
    table_->CommitCopies(row, text);
}

void OrderGrid::CommitPendingEdit()
{
    if (editRow_ <= 0)
        return;
    CommitEdit();
    // Focus goes back to the grid. Its focusInEvent finds no edit left, so nothing is committed
    // twice.
    setFocus(Qt::OtherFocusReason);
}

void OrderGrid::CancelEdit()
{
    if (editRow_ <= 0)
        return;
    // Drops the typed text without touching the table.
    editRow_ = 0;
    txtEdit_->hide();
}

void OrderGrid::focusInEvent(QFocusEvent* event)
{
    // Clicking back into the grid confirms a pending edit, as Enter would.
    CommitEdit();
    QTableView::focusInEvent(event);
}

bool OrderGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != txtEdit_)
        return QTableView::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Escape:
            // Escape discards the edit and keeps the focus in the grid.
            CancelEdit();
            setFocus(Qt::OtherFocusReason);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Up:
        case Qt::Key_Down:
            // Up and Down confirm just like Enter and are not passed on to move the cursor.
            CommitPendingEdit();
            return true;
        default: break;
        }
        // Control characters (Delete gives DEL, Ctrl+A gives SOH) are editing
        // keys, not typed text: the line edit handles them, the validator
        // guards what a paste brings.
        const QString text = key->text();
        // Printable characters other than digits are swallowed. For example, "a" is dropped, while
        // Backspace (a control character) goes through to the line edit.
        if (!text.isEmpty() && text.at(0).category() != QChar::Other_Control
            && FilterCopiesKey(text.at(0)).isNull())
            return true;
        return false;
    }
    if (event->type() == QEvent::FocusOut) {
        // Switching windows or opening a popup is not leaving the edit.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Every other focus loss, such as a click elsewhere in the window, commits the edit.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            CommitEdit();
    }
    return false;
}

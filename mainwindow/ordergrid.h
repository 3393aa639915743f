#pragma once
// The order grid flgNarocilo: shows the OrderTable (row 0 as the header,
// hidden columns hidden), removes a line through its "X" column, edits the
// copies in place with txtEdit and sorts the lines by a header press. All
// changes go through the model; the grid keeps no copy of the order.

#include "ordertable.h"

#include <QColor>
#include <QPixmap>
#include <QTableView>

class QLineEdit;
class OrderGridModel;

// What the grid asks of the main window.
class OrderGridHost {
public:
    virtual ~OrderGridHost() = default;
    // Selects the tiles showing this photo as a plain click does and scrolls
    // the browser so the tile is fully visible.
    virtual void ShowLinePhoto(const QString& path) = 0;
};

class OrderGrid : public QTableView {
    Q_OBJECT
public:
    OrderGrid(QWidget* parent, OrderTable* table, OrderGridHost* host);
    ~OrderGrid() override;

    // Colour of the copies cells.
    void setThemeColour(const QColor& colour);
    QColor themeColour() const { return theme_; }
    // A colour number stored as &H00BBGGRR.
    static QColor VbColour(long long bgr);
    // The theme colour as text 997 gives it: the number the text begins with.
    static QColor ThemeColourFromText(const QString& text);

    // Widths of columns 1 to 5 for a main window ExtraWidth pixels wider than 800.
    void setExtraWidth(int extraWidth);
    void setCropMarkPicture(const QPixmap& picture);
    QPixmap cropMarkPicture() const { return cropMark_; }

    OrderTable* table() const { return table_; }
    QLineEdit* editor() const { return txtEdit_; }
    // Order row under edit; 0 while the editor is hidden.
    int editRow() const { return editRow_; }
    bool sortFlag() const { return SortFlag_; }
    // Grid index of an order row and column.
    QModelIndex cellIndex(int row, int col) const;

    // Opens txtEdit over the current copies cell: a typed digit becomes its
    // whole text, anything else shows the cell's text all selected.
    void ShowCellEditor(QChar typed = QChar());
    // Writes the edited copies through the model and hides the editor.
    void CommitEdit();
    // What Enter in the editor does: commits a pending edit and gives the
    // grid the focus. Nothing while no edit is open.
    void CommitPendingEdit();
    // Hides the editor and drops the edit.
    void CancelEdit();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onClicked(const QModelIndex& index);
    void onDoubleClicked(const QModelIndex& index);
    void onHeaderPressed(int col);
    bool isCopiesCell(const QModelIndex& index) const;
    void placeEditor();

    OrderTable* table_;
    OrderGridHost* host_;
    OrderGridModel* model_;
    QLineEdit* txtEdit_;
    QColor theme_;
    QPixmap cropMark_;
    int editRow_ = 0;
    bool SortFlag_ = false;
    bool inDoubleClick_ = false;
};

/*
 * Draws the print-format bar and maps mouse positions over it to format cells. LayoutFormatBar and
 * the position helpers put format i in the first row while the width rule holds and every later
 * one in a second row. ComposeFormatBar paints the skins and labels into one picture, which
 * FormatPanel shows. Over that picture the panel moves a hover FormatCell to the cell under the
 * mouse and keeps one marker FormatCell per entry of the global Formats. Hit tests and marker
 * places use FirstRowLastFormat_ from the last setBarWidth, so the bar is rebuilt whenever the
 * width or Formats change.
 */
#include "formatpanel.h"

#include "globals.h"
#include "loadres.h"
#include "ordertable.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <functional>

namespace {
// Scoped wait cursor: the destructor restores the cursor on every way out of the scope, early
// returns included.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

constexpr int SecondRowTop = 36;
constexpr int FirstRowTop = 4;
constexpr int EndPieceInset = 5;     // end piece at bar width - 5
const QColor BarClear(0xB7, 0xB7, 0xB7);
const QColor CellLabelGrey(146, 146, 146);
const QColor RowLine(0x3E, 0x3E, 0x3E);

QFont LabelFont() { return QFont(QStringLiteral("Verdana"), 8); }

// The rule only grows with i, so once a format falls to the second row every later one does too.
// Example at width 381: format 5 gives 5*58+63 = 353 < 381 and stays in row one, while format 6
// gives 411 and moves to row two.
bool InFirstRow(int i, int barWidth) { return i * FormatCellPitch + 63 < barWidth; }

// Prints text centred in a box: integer halves of the spare room.
void PrintCentred(QPainter& p, const QRect& box, const QString& text)
{
    // Example: a label 30 px wide in a 56 x 22 cell with a 13 px font starts at x = 13 and y = 4
    // (integer halves), plus the ascent for the baseline. A text wider than the box starts left of
    // it.
    const QFontMetrics fm(p.font());
    const int left = box.left() + (box.width() - fm.horizontalAdvance(text)) / 2;
    const int top = box.top() + (box.height() - fm.height()) / 2;
    p.drawText(QPoint(left, top + fm.ascent()), text);
}

// The hover button and the markers: a skin picture with a label on it.
class FormatCell : public QWidget {
public:
    // Unset callbacks are skipped, so a marker has no press action and the hover cell has no move
    // action.
    std::function<void()> onPress, onClick, onMove;

    explicit FormatCell(QWidget* parent) : QWidget(parent)
    {
        resize(FormatCellWidth, FormatCellHeight);
        setMouseTracking(true);
    }
    void setLook(const QImage& picture, const QString& label)
    {
        picture_ = picture;
        label_ = label;
        update();
    }
    QString label() const { return label_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // Without a skin picture, a light grey box with a darker frame stands in, so the label
        // still shows.
        if (picture_.isNull()) {
            p.fillRect(rect(), QColor(0xE8, 0xE8, 0xE8));
            p.setPen(QColor(0x80, 0x80, 0x80));
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        } else {
            p.drawImage(0, 0, picture_);
        }
        p.setPen(Qt::black);
        p.setFont(LabelFont());
        PrintCentred(p, rect(), label_);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton && onPress)
            onPress();
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // Like a button, a click counts only when the release is still inside the cell.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onClick)
            onClick();
    }
    void mouseMoveEvent(QMouseEvent*) override
    {
        if (onMove)
            onMove();
    }

private:
    QImage picture_;
    QString label_;
};

// Gives an empty label for any index outside Formats, including a hoverIndex_ of -1.
QString LabelOf(int k) { return k >= 0 && k < Formats.size() ? Formats[k].Label : QString(); }
} // namespace

// The resource numbers go in the struct's field order: background, end piece, cell.
FormatBarPictures FormatBarPictures::FromResources() { return {ResBitmap(1004), ResBitmap(1002), ResBitmap(1001)}; }

FormatBarLayout LayoutFormatBar(int formatCount, int barWidth)
{
    FormatBarLayout out;
    // Second-row cells count from the first format after firstRowLastFormat. Example, 8 formats at
    // width 381: formats 0 to 5 sit at x 5, 63 ... 295 and top 4, and formats 6 and 7 at x 5 and
    // 63 and top 36. At a width of 63 or less no format fits, firstRowLastFormat stays -1 and
    // every cell goes to row two. There is no third row.
    for (int i = 0; i < formatCount; ++i) {
        if (InFirstRow(i, barWidth)) {
            out.cells.append(QPoint(i * FormatCellPitch + 5, FirstRowTop));
            out.firstRowLastFormat = i;
        } else {
            out.cells.append(QPoint((i - out.firstRowLastFormat - 1) * FormatCellPitch + 5, SecondRowTop));
        }
    }
    out.twoRows = formatCount > 0 && !InFirstRow(formatCount - 1, barWidth);
    // max(1, ...) keeps the image non-empty. Two rows give 2*31+1 = 63 px, the extra pixel being
    // the dividing line.
    out.size = QSize(std::max(1, barWidth), out.twoRows ? 2 * FormatBarRowHeight + 1 : FormatBarRowHeight);
    return out;
}

QImage ComposeFormatBar(const QStringList& labels, int barWidth, const FormatBarPictures& pictures,
                        FormatBarLayout* layout)
{
    // The grey fill shows wherever a skin picture is null or does not reach.
    const FormatBarLayout l = LayoutFormatBar(int(labels.size()), barWidth);
    QImage bar(l.size, QImage::Format_RGB32);
    bar.fill(BarClear);
    QPainter p(&bar);
    auto drawRow = [&](int top) {
        if (!pictures.background.isNull())
            p.drawImage(0, top, pictures.background);
        if (!pictures.endPiece.isNull())
            p.drawImage(barWidth - EndPieceInset, top, pictures.endPiece);
    };
    drawRow(0);
    if (l.twoRows) {
        p.setPen(RowLine);
        // The divider goes at y 31 and the second row's skins at y 32.
        p.drawLine(0, FormatBarRowHeight, barWidth, FormatBarRowHeight);
        drawRow(FormatBarRowHeight + 1);
    }
    p.setFont(LabelFont());
    for (int i = 0; i < labels.size(); ++i) {
        // Each label gets its own copy of the cell picture, so labels never print over each other.
        QImage cell = pictures.cell;
        if (cell.isNull()) {
            cell = QImage(FormatCellWidth, FormatCellHeight, QImage::Format_RGB32);
            cell.fill(Qt::white);
            QPainter c(&cell);
            c.setPen(CellLabelGrey);
            c.drawRect(cell.rect().adjusted(0, 0, -1, -1));
        }
        QPainter c(&cell);
        c.setFont(LabelFont());
        c.setPen(CellLabelGrey);
        PrintCentred(c, cell.rect(), labels[i]);
        // The cell painter must end before the cell image is drawn into the bar.
        c.end();
        p.drawImage(l.cells[i], cell);
    }
    p.end();
    if (layout)
        *layout = l;
    return bar;
}

// Uses the same rule as LayoutFormatBar, so it matches the bar only when barWidth and
// firstRowLastFormat come from the same layout.
QPoint FormatCellPos(int i, int barWidth, int firstRowLastFormat)
{
    if (InFirstRow(i, barWidth))
        return QPoint(i * FormatCellPitch + 5, FirstRowTop);
    return QPoint((i - firstRowLastFormat - 1) * FormatCellPitch + 5, SecondRowTop);
}

// Each zone is 56 x 22 with both ends included. The 2 px gap left by the 58 px pitch hits nothing:
// with cell 1 at x 63 to 118 and cell 2 at 121, the point (120, 10) gives -1.
int FormatAtPoint(const QPoint& pt, int formatCount, int barWidth, int firstRowLastFormat)
{
    for (int i = 0; i < formatCount; ++i) {
        const QPoint cell = FormatCellPos(i, barWidth, firstRowLastFormat);
        if (pt.x() >= cell.x() && pt.x() <= cell.x() + FormatCellWidth - 1 && pt.y() >= cell.y()
            && pt.y() <= cell.y() + FormatCellHeight - 1)
            return i;
    }
    return -1;
}

// Chooses the row by index rather than width. This agrees with FormatCellPos when
// firstRowLastFormat was computed for the current width.
QPoint MarkerCellPos(int k, int firstRowLastFormat)
{
    if (k <= firstRowLastFormat)
        return QPoint(k * FormatCellPitch + 5, FirstRowTop);
    return QPoint((k - firstRowLastFormat - 1) * FormatCellPitch + 5, SecondRowTop);
}

FormatPanel::FormatPanel(QWidget* parent, OrderTable* table, FormatPanelHost* host)
    : QWidget(parent), table_(table), host_(host)
{
    setObjectName(QStringLiteral("picFormat"));
    setMouseTracking(true);
    // The hover cell must exist before RebuildFormats, because that call starts with hideHover,
    // which uses picFormatMove_.
    auto* move = new FormatCell(this);
    move->setObjectName(QStringLiteral("picFormatMove"));
    move->hide();
    // A press switches the hover cell to picture 1217, the marker look, labelled with the hovered
    // format.
    move->onPress = [this, move] { move->setLook(ResBitmap(1217), LabelOf(hoverIndex_)); };
    move->onClick = [this] { AddHoveredFormat(); };
    picFormatMove_ = move;
    RebuildFormats();
    setEnabled(false); // until a tile is selected
}

void FormatPanel::setBarWidth(int barWidth)
{
    // The width is kept so that RebuildFormats and the hit tests can reuse it. The panel is
    // resized to the bar, which is 31 or 63 px high.
    barWidth_ = barWidth;
    QStringList labels;
    for (const FormatInfo& f : Formats)
        labels << f.Label;
    FormatBarLayout layout;
    bar_ = ComposeFormatBar(labels, barWidth, FormatBarPictures::FromResources(), &layout);
    FirstRowLastFormat_ = layout.firstRowLastFormat;
    resize(bar_.size());
    update();
}

void FormatPanel::RebuildFormats()
{
    // Hiding the hover first clears hoverIndex_, which could name a format that no longer exists.
    hideHover();
    qDeleteAll(markers_);
    markers_.clear();
    const QImage face = ResBitmap(1217);
    for (int i = 0; i < Formats.size(); ++i) {
        auto* m = new FormatCell(this);
        m->setObjectName(QStringLiteral("picFormatSize(%1)").arg(i));
        m->setLook(face, Formats[i].Label);
        m->hide();
        // Each marker captures its own index, and RemoveFormat checks that index against the
        // current sizes.
        m->onClick = [this, i] { RemoveFormat(i); };
        // Moving over a marker hides the hover button, so only the marker reacts under the mouse.
        m->onMove = [this] { hideHover(); };
        markers_.append(m);
    }
    // The bar and FirstRowLastFormat_ must be rebuilt before RefreshFormatMarkers places the
    // markers with them.
    setBarWidth(barWidth_);
    RefreshFormatMarkers();
}

QWidget* FormatPanel::marker(int k) const { return k >= 0 && k < markers_.size() ? markers_[k] : nullptr; }

void FormatPanel::ShowFormatMarker(int k)
{
    if (k < 0) {
        for (QWidget* m : markers_)
            m->hide();
        return;
    }
    if (k >= markers_.size())
        return;
    // markers_ only ever holds FormatCell objects made in RebuildFormats.
    auto* m = static_cast<FormatCell*>(markers_[k]);
    m->setLook(ResBitmap(1217), Formats[k].Label);
    m->move(MarkerCellPos(k, FirstRowLastFormat_));
    m->show();
    // Raising keeps the marker above the hover cell and the other children.
    m->raise();
}

// The first selected photo sets the common list. Each later one must have the same labels in the
// same order, compared without case, or no marker shows. Example: A with 10x15,13x18 and B with
// 10x15,13x18 show both markers; if B has only 10x15, nothing shows. With no selection the list
// stays empty and every marker hides.
void FormatPanel::RefreshFormatMarkers()
{
    // Labels compared as whole lists: one photo's "10x1","513x18" is not another's "10x15","13x18".
    QStringList common;
    int count = 0;
    const QStringList selected = host_ ? host_->selectedPhotoPaths() : QStringList();
    for (const QString& path : selected) {
        QStringList labels;
        for (int row : table_->LinesOf(path))
            labels << table_->TextMatrix(row, ColFormat);
        ++count;
        const bool same = labels.size() == common.size()
            && std::equal(labels.begin(), labels.end(), common.begin(),
                          [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; });
        if (count > 1 && !same) {
            common.clear();
            break;
        }
        common = labels;
    }
    for (int j = 0; j < markers_.size(); ++j) {
        if (common.contains(LabelOf(j), Qt::CaseInsensitive))
            ShowFormatMarker(j);
        else
            markers_[j]->hide();
    }
}

void FormatPanel::UpdateFormatPanel()
{
    RefreshFormatMarkers();
    // The panel is enabled only while a host exists and at least one photo tile is selected.
    // Disabling it also hides the hover, see changeEvent.
    setEnabled(host_ && !host_->selectedPhotoPaths().isEmpty());
}

void FormatPanel::AddHoveredFormat()
{
    // The index is read before hideHover resets it to -1.
    const int k = hoverIndex_;
    // Naroci lets events run: a second press meanwhile is ignored.
    if (AddingFormat_ || k < 0 || k >= Formats.size() || !host_)
        return;
    // A copies number still being typed in the grid goes into the order before the new lines are
    // added.
    host_->commitPendingEdit();
    BusyCursor busy;
    // While set, hover and RemoveFormat return at once.
    AddingFormat_ = true;
    {
        // The batch lives only in this block, so it ends before the hover is hidden and the flag
        // is cleared.
        OrderBatch batch(*table_);
        for (const QString& path : host_->selectedPhotoPaths()) {
            // Ticked only when the photo is in the order (a declined question adds nothing).
            if (batch.Naroci(path, k, 0, QString()))
                host_->tickTile(path);
        }
    }
    hideHover();
    AddingFormat_ = false;
}

void FormatPanel::RemoveFormat(int k)
{
    // Both sizes are checked because a marker keeps its index from the last RebuildFormats.
    if (AddingFormat_ || k < 0 || k >= markers_.size() || k >= Formats.size())
        return;
    BusyCursor busy;
    if (host_) {
        host_->commitPendingEdit();
        host_->hideMenu();
    }
    // The label is read from Formats, not from the marker, and is then taken off every selected
    // photo. With no host, an empty list is passed.
    markers_[k]->hide();
    const QString label = Formats[k].Label;
    table_->OdjaviAll(host_ ? host_->selectedPhotoPaths() : QStringList(), label);
}

void FormatPanel::hover(const QPoint& pos)
{
    // During an add, the hover button stays on the format being added.
    if (AddingFormat_)
        return;
    const int i = FormatAtPoint(pos, int(Formats.size()), barWidth_, FirstRowLastFormat_);
    if (i < 0) {
        hideHover();
        return;
    }
    auto* move = static_cast<FormatCell*>(picFormatMove_);
    hoverIndex_ = i;
    // Picture 1117 is the hover look; the press handler swaps it for 1217.
    move->setLook(ResBitmap(1117), Formats[i].Label);
    move->move(FormatCellPos(i, barWidth_, FirstRowLastFormat_));
    move->show();
}

void FormatPanel::hideHover()
{
    picFormatMove_->hide();
    // -1 makes a later AddHoveredFormat do nothing.
    hoverIndex_ = -1;
}

void FormatPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // White fills any part of the panel that the bar picture does not cover.
    p.fillRect(rect(), Qt::white);
    p.drawImage(0, 0, bar_);
}

void FormatPanel::mouseMoveEvent(QMouseEvent* event) { hover(event->position().toPoint()); }

void FormatPanel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && host_)
        host_->hideMenu();
}

void FormatPanel::changeEvent(QEvent* event)
{
    // A disabled bar drops its hover, so no stale format can be clicked once the selection is
    // gone.
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        hideHover();
    QWidget::changeEvent(event);
}

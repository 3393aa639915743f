#pragma once
// The format bar picFormat above the order grid: one cell per print format
// in one or two rows. Hovering raises picFormatMove over a cell, clicking it
// gives that format to every selected photo, and the markers picFormatSize(i)
// show the formats all selected photos have in common; clicking a marker
// removes that format from them. Lines come and go only through OrderTable.

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QStringList>
#include <QVector>
#include <QWidget>

class OrderTable;

inline constexpr int FormatCellWidth = 56;
inline constexpr int FormatCellHeight = 22;
inline constexpr int FormatCellPitch = 58;
inline constexpr int FormatBarBaseWidth = 381; // bar width of an 800 px wide main window
inline constexpr int FormatBarRowHeight = 31;

// Where the cells of a bar lie.
struct FormatBarLayout {
    QSize size;                  // width x 31, or x 63 with two rows
    bool twoRows = false;
    int firstRowLastFormat = -1; // last format in the first row; -1 when none is
    QVector<QPoint> cells;       // top-left of each format's cell
};

// The skin pictures of the bar: background 1004, end piece 1002, cell 1001.
// A null picture is replaced by a plain drawing.
struct FormatBarPictures {
    QImage background, endPiece, cell;
    static FormatBarPictures FromResources();
};

// Format i lies in the first row while i * 58 + 63 is below the bar width.
FormatBarLayout LayoutFormatBar(int formatCount, int barWidth);
// The bar's picture with the labels printed on their cells.
QImage ComposeFormatBar(const QStringList& labels, int barWidth, const FormatBarPictures& pictures,
                        FormatBarLayout* layout = nullptr);
// Top-left of format i's cell; the row is decided by the width rule.
QPoint FormatCellPos(int i, int barWidth, int firstRowLastFormat);
// Index of the format whose hover zone holds p (bounds included), or -1.
int FormatAtPoint(const QPoint& p, int formatCount, int barWidth, int firstRowLastFormat);
// Top-left of marker k: first row for k <= firstRowLastFormat, else second.
QPoint MarkerCellPos(int k, int firstRowLastFormat);

// What the panel asks of the main window.
class FormatPanelHost {
public:
    virtual ~FormatPanelHost() = default;
    // Paths of the selected tiles (template excluded), in tile order.
    virtual QStringList selectedPhotoPaths() const = 0;
    // Ticks the selected tile of this photo with picFormatMoveClick raised,
    // so the tick adds no second line.
    virtual void tickTile(const QString& path) = 0;
    // Hides the drop-down menu panel picMenu.
    virtual void hideMenu() = 0;
    // Commits a copies number typed into the order grid and not yet
    // confirmed, before the bar changes the order.
    virtual void commitPendingEdit() {}
};

class FormatPanel : public QWidget {
    Q_OBJECT
public:
    FormatPanel(QWidget* parent, OrderTable* table, FormatPanelHost* host);

    // Draws the bar for this width and sizes the panel to it.
    void setBarWidth(int barWidth);
    int firstRowLastFormat() const { return FirstRowLastFormat_; }
    QImage barImage() const { return bar_; }

    // Rebuilds the bar and one marker per format from the current Formats.
    void RebuildFormats();
    // k >= 0 shows marker k over its cell; a negative k hides every marker.
    void ShowFormatMarker(int k);
    // Shows the markers of the formats that every selected photo has, in the
    // same grid order; hides the rest.
    void RefreshFormatMarkers();
    // RefreshFormatMarkers, then enabled exactly while a tile is selected.
    void UpdateFormatPanel();

    QWidget* hoverButton() const { return picFormatMove_; }
    int hoverIndex() const { return hoverIndex_; }
    QWidget* marker(int k) const;
    int markerCount() const { return int(markers_.size()); }
    bool addingFormat() const { return AddingFormat_; }

    // Gives the hovered format to every selected photo.
    void AddHoveredFormat();
    // Takes format k from every selected photo.
    void RemoveFormat(int k);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void hover(const QPoint& pos);
    void hideHover();

    OrderTable* table_;
    FormatPanelHost* host_;
    QWidget* picFormatMove_;
    QVector<QWidget*> markers_;
    QImage bar_;
    int barWidth_ = FormatBarBaseWidth;
    int FirstRowLastFormat_ = -1;
    int hoverIndex_ = -1;
    bool AddingFormat_ = false;
};

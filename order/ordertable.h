#pragma once
// The order line table: the one place the order lives while the program runs.
// Row 0 is the header, rows 1 to ZapStev() - 1 are the order lines (one photo
// in one print format each), and at least one empty row follows the last line
// with never fewer than 50 rows in all. Cells are texts; prices and amounts
// are stored as the money texts the customer sees.
//
// The grid widget shows this model and the editor, the saved-order code and
// the upload set read and write it directly. What the table asks of the main
// window goes through OrderHost.

#include "orderwork.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// Columns of an order line.
inline constexpr int ColPath = 0;      // full photo path as passed in (hidden)
inline constexpr int ColFileName = 1;  // lower-case file name
inline constexpr int ColFormat = 2;    // format label
inline constexpr int ColUnitPrice = 3; // MoneyText of the format's price
inline constexpr int ColCopies = 4;    // copies as plain digits, 1 to 32767
inline constexpr int ColAmount = 5;    // MoneyText of price x copies
inline constexpr int ColCropMark = 6;  // crop-marker picture (hidden)
inline constexpr int ColRemove = 7;    // "X": removes the line
inline constexpr int ColCrop = 8;      // CropString, empty when none was chosen (hidden)
inline constexpr int ColCount = 9;

inline constexpr int MinOrderRows = 50;
inline constexpr int MaxOrderLines = 32766; // ZapStev is a 16-bit row number
inline constexpr int MaxCopies = 32767;
inline constexpr int MinRowHeightPx = 20;
inline constexpr int RemoveColumnWidthPx = 15;
inline constexpr int RemoveTextColour = 8247551; // &H7DD8FF: red 255, green 216, blue 125

// Texts of the cells, named by column.
struct OrderLine {
    QString path, fileName, format, unitPrice, copies, amount, crop;
};

// Amount with the default locale's grouping and decimal marks, exactly two
// decimals, a blank and the lab's Currency.
// "#,##0.00" with the default locale's marks, never "-0.00".
QString AmountText(double amount);
QString MoneyText(double amount);
// The amount a money text shows: the text before the first blank, with the
// locale's decimal mark, every grouping mark skipped. Empty when it shows none.
std::optional<double> ReadMoney(const QString& text);
// Caption of the total label: MoneyText(total), "   (", sit as "#,##0.00", " SIT)".
QString TotalCaption(double total, double sit);
// Crop rectangle in twips as "left,top,width,height".
QString CropString(long long left, long long top, long long width, long long height);

// What the table needs of the main window; the window implements it, tests fake it.
class OrderHost {
public:
    virtual ~OrderHost() = default;
    // Enables or disables the browser's tile holder.
    virtual void SetThumbHolderEnabled(bool enabled) = 0;
    // Shows the low-resolution question box with the default pointer and
    // restores the wait pointer; the box leaves its answer in MsgBoxYes and
    // WarnLowResolution.
    virtual void ShowLowResolutionQuestion(const QString& msg, const QString& chkBoxText) = 0;
    // Shows the marker of one format in the format panel.
    virtual void ShowFormatMarker(int index) = 0;
    // Recomputes the format markers for the selected photos.
    virtual void RefreshFormatMarkers() = 0;
    // Unticks the first tile showing this photo (without adding or removing
    // lines) and hides every format marker; nothing when no tile shows it.
    virtual void UntickPhoto(const QString& path) = 0;
    // Lets pending window events run once.
    virtual void ProcessEvents() = 0;
    // Asked about a photo whose header gives no size: whether it can still
    // be read; when it cannot, the customer is told which photo it is. A
    // photo that cannot be read gets no line.
    virtual bool PhotoReadable(const QString& path) = 0;
    // Sets the caption of the total label.
    virtual void SetTotalCaption(const QString& caption) = 0;
};

class OrderTable : public QObject {
    Q_OBJECT
public:
    enum class CellColour { Default, Theme, Remove };
    struct CellFormat {
        Qt::Alignment align;
        bool bold = false;
        CellColour colour = CellColour::Default;
        bool cropMark = false; // shows the crop-marker picture
    };
    enum class CopiesCommit { NotALine, Unchanged, Changed };

    explicit OrderTable(OrderHost* host = nullptr, QObject* parent = nullptr);
    void setHost(OrderHost* host);

    // Layout for a grid widget.
    int RowCount() const { return int(rows_.size()); }
    int ZapStev() const { return zapStev_; }
    int LineCount() const { return zapStev_ - 1; }
    QString TextMatrix(int row, int col) const;
    // Direct write of one cell (the editor's write-back, the XML writer's crop).
    void SetTextMatrix(int row, int col, const QString& text);
    OrderLine Line(int row) const;
    CellFormat CellFormatAt(int row, int col) const;
    static QVector<int> HiddenColumns();
    // Width in pixels of a column for a main window ExtraWidth pixels wider than 800.
    static int ColumnWidthPx(int col, int extraWidth);

    // Empties the order: 50 rows, the header row, ZapStev 1.
    void InitOrderGrid();
    // Adds the line (photo, format) unless it exists; refuses a photo that
    // can no longer be read, and asks first when the photo's pixels are
    // below the format's resolution. Copies below 1 count
    // as 1, above 32767 as 32767. A line beyond MaxOrderLines is refused.
    // Returns whether the photo has any line afterwards.
    bool Naroci(const QString& ImeSlike, int indeks, int Kolicina = 0, const QString& myCrop = QString());
    // Writes one line at ZapStev with none of Naroci's checks, question,
    // events or total. False when the order is full or the format is unknown.
    bool AppendLine(const QString& path, int formatIndex, int copies = 1, const QString& crop = QString());
    // Whether a photo of width x height pixels (either orientation) meets "AxB".
    static bool ResolutionIsEnough(const QString& resolution, long long side1, long long side2);
    // Removes the photo's lines: all of them when Velikost is empty, else those
    // whose label equals Velikost (no substring match).
    void Odjavi(const QString& ImeSlike, const QString& Velikost = QString());
    // Removes exactly one line (the "X" of that row), then as Odjavi.
    void RemoveLine(int row);
    // Recomputes OrderTotal, TotalSit and the total caption.
    void NovaVrednost();
    // Odjavi for each photo in turn, as one command: the grid hears of the
    // removed lines, the markers are refreshed and the total is recomputed
    // once, after the last photo.
    void OdjaviAll(const QStringList& paths, const QString& Velikost);
    bool OrderLineExists(const QString& path, const QString& label) const;
    // First line of the photo with exactly that label; 0 when there is none.
    int FindLine(const QString& path, const QString& label) const;
    bool PhotoHasLine(const QString& path) const;
    // Rows of the photo's lines in grid order; found by PathKey, without a scan.
    QList<int> LinesOf(const QString& path) const;
    // The first line of every photo, in grid order.
    QList<int> FirstLines() const;
    // PathKey of a line's photo; empty outside the lines.
    QString PathKeyAt(int row) const;
    // Re-prices every line from Formats; lines whose format is gone are
    // announced (message 1209, one per line) and removed together, as one
    // command. True when anything changed.
    bool UpdateOrderPrices();
    // Commits a typed copies text to a line: a number above 0 that differs
    // from the old copies is stored (at most 32767) and the amount follows.
    CopiesCommit CommitCopies(int row, const QString& text);
    // Sorts the lines by a column (0 to 5), keeping each row's cells together.
    // Copies and money compare by value, texts without regard to case.
    bool SortByColumn(int col, bool ascending);

    bool OrderChanged() const { return orderChanged_; }
    void setOrderChanged(bool changed);
    double TotalSit() const { return totalSit_; }
    QString TotalCaptionText() const { return caption_; }

signals:
    // Rows were added, removed, reordered or reset.
    void linesChanged();
    void cellChanged(int row, int col);
    void orderChangedChanged(bool changed);
    void totalChanged(const QString& caption);

private:
    friend class OrderBatch;
    // What a batch leaves to its end.
    struct Deferred {
        bool lines = false;      // rows were added the grid has not heard of
        bool total = false;      // NovaVrednost is due
        QList<int> markers;      // formats whose marker is due, in the order first shown
        QHash<QString, std::optional<QSize>> measured; // pixel size by PathKey
    };
    bool naroci(const QString& ImeSlike, int indeks, int Kolicina, const QString& myCrop, Deferred* deferred);
    // The photo's pixel size from its header; in a batch read once per photo.
    static std::optional<QSize> measure(const QString& path, Deferred* deferred);
    bool appendLine(const QString& path, int formatIndex, int copies, const QString& crop);
    void finish(Deferred& deferred);
    void setCell(int row, int col, const QString& text);
    void removeRow(int row);
    // Closes up the lines marked in doomed (indexed by row, count of them marked).
    void removeRows(const QVector<bool>& doomed, int count);
    void afterRemoval(const QStringList& paths, bool partial);
    const QHash<QString, QList<int>>& index() const;
    OrderHost& host() const;

    OrderHost* host_ = nullptr;
    // Each row holds its cells and, after them, the PathKey of its ColPath.
    QVector<QStringList> rows_;
    int zapStev_ = 1;
    // PathKey to the rows of its lines in grid order; rebuilt on first use
    // after lines were removed, sorted or given another photo.
    mutable QHash<QString, QList<int>> index_;
    mutable bool indexValid_ = true;
    bool orderChanged_ = false;
    double totalSit_ = 0;
    QString caption_;
};

// The Naroci calls of one command (the format bar, Enter, an opened order).
// Each line is checked, asked about and followed by its event point as with
// OrderTable::Naroci, but the grid hears of the new lines, the total is
// recomputed and the markers are shown once, when the batch ends; a photo's
// header is read once however many lines name it. The batch is OrderWork
// from start to end: the windows hold their commands back until it is done.
class OrderBatch {
public:
    explicit OrderBatch(OrderTable& table) : table_(table) {}
    ~OrderBatch() { table_.finish(deferred_); }
    OrderBatch(const OrderBatch&) = delete;
    OrderBatch& operator=(const OrderBatch&) = delete;

    bool Naroci(const QString& ImeSlike, int indeks, int Kolicina = 0, const QString& myCrop = QString())
    {
        return table_.naroci(ImeSlike, indeks, Kolicina, myCrop, &deferred_);
    }
    // The photo's pixel size, from the same single header reading as its lines.
    std::optional<QSize> PixelSize(const QString& path) { return OrderTable::measure(path, &deferred_); }

private:
    OrderWork work_;
    OrderTable& table_;
    OrderTable::Deferred deferred_;
};

/*
 * Keeps an order as a grid of text rows: row 0 holds the headers, rows 1 to zapStev_ - 1 are order
 * lines, and the rows after them are blank padding. Each row carries a hidden extra slot with the
 * PathKey of its path cell. A hash from that key to row numbers is rebuilt lazily whenever rows
 * move or a path changes; appendLine extends it in place. Naroci checks the format, the line
 * limit, readability and resolution through an OrderHost before adding a line, and the batch
 * variant collects its signals in a Deferred that finish replays once. Removals mark rows and
 * close them up in one pass, then afterRemoval unticks photos and NovaVrednost re-sums the amounts
 * from their money text.
 */
#include "ordertable.h"

#include "helpers.h"

#include "formats.h"
#include "globals.h"
#include "imagecontrol.h"
#include "loadres.h"
#include "messages.h"
#include "numbers.h"
#include "paths.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
// Used by host() when no host is set: it answers yes to the low-resolution question by setting
// MsgBoxYes and reports every photo readable, so naroci can add lines without a window.
class NullHost : public OrderHost {
public:
    void SetThumbHolderEnabled(bool) override {}
    void ShowLowResolutionQuestion(const QString&, const QString&) override { MsgBoxYes = true; }
    void ShowFormatMarker(int) override {}
    void RefreshFormatMarkers() override {}
    void UntickPhoto(const QString&) override {}
    void ProcessEvents() override {}
    bool PhotoReadable(const QString&) override { return true; }
    void SetTotalCaption(const QString&) override {}
};

constexpr int KeySlot = ColCount; // the row's PathKey, after its cells

// ColCount cells plus the key slot, all empty.
QStringList EmptyRow() { return QStringList(ColCount + 1, QString()); }

bool SameLabel(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Rounds first, then forces the result into 1..MaxCopies; NaN fails the r >= 1 test and gives 1,
// and 0.4 rounds to 0 and also gives 1.
int ClampCopies(double n)
{
    const double r = RoundHalfEven(n);
    if (!(r >= 1))
        return 1;
    return r > MaxCopies ? MaxCopies : int(r);
}

// A decimal digit of any script: the locale writes money with its own
// digits (Arabic-Indic, Bengali, Devanagari, Myanmar...), and what it wrote
// must read back.
bool IsDigit(QChar c) { return c.category() == QChar::Number_DecimalDigit; }

// Besides the locale's one-character separator, accepts no-break, narrow no-break and thin spaces
// and both apostrophes, so grouping written under another convention still reads.
bool IsGroupMark(QChar c, const QString& group)
{
    return (group.size() == 1 && c == group[0]) || c == QChar(0x00A0) || c == QChar(0x202F)
        || c == QChar(0x2009) || c == QChar(u'\'') || c == QChar(0x2019);
}
} // namespace

// Non-finite values and magnitudes under half a cent become 0, so -0.004 prints as zero rather
// than a negative zero; group separators are forced on, e.g. 1234.5 gives "1,234.50" in an English
// locale.
QString AmountText(double v)
{
    if (!std::isfinite(v) || std::fabs(v) < 0.005)
        v = 0;
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(v, 'f', 2);
}

QString MoneyText(double amount) { return AmountText(amount) + QLatin1Char(' ') + Currency; }

// Rebuilds a C-style number: an optional minus (ASCII or the locale's sign), digits of any script
// mapped to ASCII, the first decimal mark turned into '.', and group marks dropped. Reading stops
// at the first other character, so a trailing currency is ignored; e.g. "1.234,50" in a German
// locale becomes "1234.50".
std::optional<double> ReadMoney(const QString& text)
{
    const QLocale locale;
    const QString dec = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    QString plain;
    int i = 0;
    const int n = int(text.size());
    if (i < n && (text[i] == u'-' || QStringView(text).mid(i).startsWith(locale.negativeSign()))) {
        plain += QLatin1Char('-');
        i += text[i] == u'-' ? 1 : int(locale.negativeSign().size());
    }
    bool seenDecimal = false;
    int digits = 0;
    while (i < n) {
        const QChar c = text[i];
        if (IsDigit(c)) {
            plain += QChar(u'0' + c.digitValue());
            ++digits;
            ++i;
        } else if (!seenDecimal && !dec.isEmpty() && QStringView(text).mid(i).startsWith(dec)) {
            plain += QLatin1Char('.');
            seenDecimal = true;
            i += int(dec.size());
        } else if (!seenDecimal && digits > 0 && IsGroupMark(c, group) && i + 1 < n && IsDigit(text[i + 1])) {
            ++i;
        } else {
            break;
        }
    }
    // A minus or a decimal mark alone reads as nothing, not as zero.
    if (digits == 0)
        return std::nullopt;
    bool ok = false;
    const double v = plain.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

QString TotalCaption(double total, double sit)
{
    return MoneyText(total) + QStringLiteral("   (") + AmountText(sit) + QStringLiteral(" SIT)");
}

QString CropString(long long left, long long top, long long width, long long height)
{
    return QStringLiteral("%1,%2,%3,%4").arg(left).arg(top).arg(width).arg(height);
}

OrderTable::OrderTable(OrderHost* host, QObject* parent) : QObject(parent), host_(host) { InitOrderGrid(); }

void OrderTable::setHost(OrderHost* host) { host_ = host; }

OrderHost& OrderTable::host() const
{
    // One shared host for every table that has none.
    static NullHost none;
    return host_ ? *host_ : none;
}

QString OrderTable::TextMatrix(int row, int col) const
{
    if (row < 0 || row >= rows_.size() || col < 0 || col >= ColCount)
        return QString();
    return rows_[row][col];
}

void OrderTable::SetTextMatrix(int row, int col, const QString& text)
{
    if (row < 0 || row >= rows_.size() || col < 0 || col >= ColCount)
        return;
    setCell(row, col, text);
}

// Equal text changes nothing and emits nothing; a new path also refreshes the row's key and
// invalidates the index.
void OrderTable::setCell(int row, int col, const QString& text)
{
    if (rows_[row][col] == text)
        return;
    rows_[row][col] = text;
    if (col == ColPath) {
        rows_[row][KeySlot] = PathKey(text);
        indexValid_ = false;
    }
    emit cellChanged(row, col);
}

OrderLine OrderTable::Line(int row) const
{
    return {TextMatrix(row, ColPath),   TextMatrix(row, ColFileName), TextMatrix(row, ColFormat),
            TextMatrix(row, ColUnitPrice), TextMatrix(row, ColCopies), TextMatrix(row, ColAmount),
            TextMatrix(row, ColCrop)};
}

OrderTable::CellFormat OrderTable::CellFormatAt(int row, int col) const
{
    CellFormat f;
    const Qt::Alignment leftMid = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment rightMid = Qt::AlignRight | Qt::AlignVCenter;
    if (row == 0) {
        switch (col) {
        case ColFileName: f.align = leftMid; break;
        case ColFormat: f.align = Qt::AlignCenter; break;
        case ColUnitPrice:
        case ColCopies:
        case ColAmount: f.align = rightMid; break;
        case ColCropMark: f.align = Qt::AlignRight; break;
        default: break;
        }
        return f;
    }
    // Padding rows below the last line get the default format.
    if (row >= zapStev_ || row >= rows_.size())
        return f;
    switch (col) {
    case ColFileName: f.align = leftMid; break;
    case ColFormat: f.align = Qt::AlignCenter; break;
    case ColUnitPrice:
    case ColAmount: f.align = rightMid; break;
    case ColCopies:
        f.align = rightMid;
        f.bold = true;
        f.colour = CellColour::Theme;
        break;
    case ColCropMark: f.cropMark = true; break;
    case ColRemove:
        f.align = Qt::AlignCenter;
        f.colour = CellColour::Remove;
        break;
    default: break;
    }
    return f;
}

QVector<int> OrderTable::HiddenColumns() { return {ColPath, ColCropMark, ColCrop}; }

// Widths are shares of 330 + extraWidth; with extraWidth 0 the format column is 330 x 0.16 = 52.8,
// rounded to 53.
int OrderTable::ColumnWidthPx(int col, int extraWidth)
{
    const double base = extraWidth + 330;
    switch (col) {
    case ColFileName: return int(RoundHalfEven(base * 0.25)) + 15;
    case ColFormat: return int(RoundHalfEven(base * 0.16));
    case ColUnitPrice: return int(RoundHalfEven(base * 0.23));
    case ColCopies: return int(RoundHalfEven(base * 0.12));
    case ColAmount: return int(RoundHalfEven(base * 0.24));
    case ColRemove: return RemoveColumnWidthPx;
    default: return 0;
    }
}

// zapStev_ 1 means no lines, so the emptied index is already valid.
void OrderTable::InitOrderGrid()
{
    zapStev_ = 1;
    rows_ = QVector<QStringList>(MinOrderRows, EmptyRow());
    index_.clear();
    indexValid_ = true;
    rows_[0][ColFileName] = ResText(1063);
    rows_[0][ColFormat] = ResText(1064);
    rows_[0][ColUnitPrice] = ResText(1065);
    rows_[0][ColCopies] = ResText(1066);
    rows_[0][ColAmount] = ResText(1067);
    emit linesChanged();
}

bool OrderTable::AppendLine(const QString& path, int formatIndex, int copies, const QString& crop)
{
    if (!appendLine(path, formatIndex, copies, crop))
        return false;
    emit linesChanged();
    return true;
}

// Refuses an unknown format or a full table; the amount is the format's price times the clamped
// copies, written as money text.
bool OrderTable::appendLine(const QString& path, int formatIndex, int copies, const QString& crop)
{
    if (formatIndex < 0 || formatIndex >= Formats.size() || zapStev_ > MaxOrderLines)
        return false;
    const FormatInfo& format = Formats[formatIndex];
    const int n = ClampCopies(copies);
    QStringList& row = rows_[zapStev_];
    row[ColPath] = path;
    row[ColFileName] = FileNamePart(path).toLower();
    row[ColFormat] = format.Label;
    row[ColUnitPrice] = MoneyText(format.Price);
    row[ColCopies] = QString::number(n);
    row[ColAmount] = MoneyText(double(format.Price) * n);
    row[ColCropMark].clear();
    row[ColRemove] = QStringLiteral("X");
    row[ColCrop] = crop;
    row[KeySlot] = PathKey(path);
    // A stale index is left alone; its next rebuild picks this row up.
    if (indexValid_)
        index_[row[KeySlot]].append(zapStev_); // the highest row: grid order holds
    ++zapStev_;
    // Keeps a blank row at index zapStev_, which the next append writes into.
    if (rows_.size() == zapStev_)
        rows_.append(EmptyRow());
    return true;
}

bool OrderTable::Naroci(const QString& ImeSlike, int indeks, int Kolicina, const QString& myCrop)
{
    return naroci(ImeSlike, indeks, Kolicina, myCrop, nullptr);
}

// In a batch the size is cached per path key, a failed read included, so each photo is read once
// however many formats are ordered.
std::optional<QSize> OrderTable::measure(const QString& path, Deferred* deferred)
{
    if (!deferred)
        return ImagePixelSize(path);
    const QString key = PathKey(path);
    auto known = deferred->measured.constFind(key);
    if (known == deferred->measured.cend())
        known = deferred->measured.insert(key, ImagePixelSize(path));
    return *known;
}

// Returns whether the photo has any line afterwards, not whether one was added. When a line of
// this format already exists, nothing is added, but the marker, the re-sum and the changed flag
// still follow. Every return re-enables the thumb holder.
bool OrderTable::naroci(const QString& ImeSlike, int indeks, int Kolicina, const QString& myCrop, Deferred* deferred)
{
    // An unknown format touches neither the host nor the grid.
    if (indeks < 0 || indeks >= Formats.size())
        return PhotoHasLine(ImeSlike);
    // The question and the event point let window events run.
    OrderWork work;
    host().SetThumbHolderEnabled(false);
    const FormatInfo format = Formats[indeks];
    if (!OrderLineExists(ImeSlike, format.Label)) {
        if (zapStev_ > MaxOrderLines) {
            host().SetThumbHolderEnabled(true);
            return PhotoHasLine(ImeSlike);
        }
        // The header is read once (in a batch, once per photo); the host is
        // asked only about a photo that measures as nothing.
        const std::optional<QSize> measured = measure(ImeSlike, deferred);
        // A photo is dropped only when it measures as nothing and the host also finds it
        // unreadable.
        if (!measured && !host().PhotoReadable(ImeSlike)) {
            host().SetThumbHolderEnabled(true);
            return PhotoHasLine(ImeSlike);
        }
        // A readable photo that cannot be measured counts as 0 x 0, so it fails any positive
        // resolution and, with warnings on, triggers the question.
        const QSize size = measured.value_or(QSize(0, 0));
        if (!ResolutionIsEnough(format.Resolution, size.width(), size.height()) && WarnLowResolution) {
            QString question = ResText(1059);
            question.replace(QLatin1String("&nl"), QLatin1String("\r"), Qt::CaseInsensitive);
            question.replace(QLatin1String("&Size"), format.Label, Qt::CaseInsensitive);
            question.replace(QLatin1String("&Res"), format.Resolution, Qt::CaseInsensitive);
            host().ShowLowResolutionQuestion(question, ResText(1089));
            // MsgBoxYes is the answer the host records for the question.
            if (!MsgBoxYes) {
                host().SetThumbHolderEnabled(true);
                return PhotoHasLine(ImeSlike);
            }
        }
        if (appendLine(ImeSlike, indeks, Kolicina, myCrop)) {
            if (deferred)
                deferred->lines = true;
            else
                emit linesChanged();
        }
        host().ProcessEvents();
    }
    // Outside a batch the marker and the total update at once; in a batch they are only noted for
    // finish.
    if (!deferred) {
        host().ShowFormatMarker(indeks);
        NovaVrednost();
    } else {
        // Each format is noted once, in first-seen order.
        if (!deferred->markers.contains(indeks))
            deferred->markers.append(indeks);
        deferred->total = true;
    }
    setOrderChanged(true);
    host().SetThumbHolderEnabled(true);
    return PhotoHasLine(ImeSlike);
}

// Replays a batch: at most one linesChanged, one marker per distinct format and one re-sum, then
// resets the Deferred so it can be reused.
void OrderTable::finish(Deferred& deferred)
{
    if (deferred.lines)
        emit linesChanged();
    for (int k : std::as_const(deferred.markers))
        host().ShowFormatMarker(k);
    if (deferred.total)
        NovaVrednost();
    deferred = Deferred();
}

// Splits "AxB" at the first x; the smaller side must reach A and the larger B, so orientation does
// not matter. For "1200x1800", a 2000 x 1300 photo passes: 1300 >= 1200 and 2000 >= 1800.
bool OrderTable::ResolutionIsEnough(const QString& resolution, long long side1, long long side2)
{
    const qsizetype x = resolution.indexOf(QLatin1Char('x'), 0, Qt::CaseInsensitive);
    const QString before = x < 0 ? resolution : resolution.left(x);
    const QString after = x < 0 ? QString() : resolution.mid(x + 1);
    const double a = RoundHalfEven(LeadingNumber(before));
    const double b = RoundHalfEven(LeadingNumber(after));
    const long long smaller = std::min(side1, side2);
    const long long larger = std::max(side1, side2);
    return double(smaller) >= a && double(larger) >= b;
}

// The caller checks that row is an order line; the grid is padded back to MinOrderRows.
void OrderTable::removeRow(int row)
{
    rows_.remove(row);
    --zapStev_;
    while (rows_.size() < MinOrderRows)
        rows_.append(EmptyRow());
    indexValid_ = false;
}

void OrderTable::Odjavi(const QString& ImeSlike, const QString& Velikost) { OdjaviAll({ImeSlike}, Velikost); }

// An empty Velikost removes every line of each path; otherwise only lines whose format matches it
// case-insensitively are removed.
void OrderTable::OdjaviAll(const QStringList& paths, const QString& Velikost)
{
    if (paths.isEmpty())
        return;
    // Every doomed row is marked first and the rows close up in one pass:
    // removing them one by one would move the rows below once per line.
    QVector<bool> doomed(zapStev_, false);
    int count = 0;
    for (const QString& path : paths) {
        for (int row : LinesOf(path)) {
            // The doomed check keeps a path given twice from being counted twice, so count matches
            // the marked rows.
            if (!doomed[row] && (Velikost.isEmpty() || SameLabel(rows_[row][ColFormat], Velikost))) {
                doomed[row] = true;
                ++count;
            }
        }
    }
    if (count > 0) {
        removeRows(doomed, count);
        emit linesChanged();
    }
    // Runs even when nothing matched, so the photos are still unticked and the order is re-summed.
    afterRemoval(paths, !Velikost.isEmpty());
}

// Moves each kept row, padding included, to the next free slot; flags are read only below
// zapStev_, and count must equal the number set. E.g. with zapStev_ 4 and row 2 doomed, row 3
// moves to 2 and zapStev_ becomes 3.
void OrderTable::removeRows(const QVector<bool>& doomed, int count)
{
    int to = 1;
    for (int row = 1; row < rows_.size(); ++row) {
        if (row < zapStev_ && doomed[row])
            continue;
        if (to != row)
            rows_[to] = std::move(rows_[row]);
        ++to;
    }
    rows_.resize(to);
    zapStev_ -= count;
    while (rows_.size() < MinOrderRows)
        rows_.append(EmptyRow());
    indexValid_ = false;
}

// The header and padding rows are ignored.
void OrderTable::RemoveLine(int row)
{
    if (row < 1 || row >= zapStev_)
        return;
    const QString path = rows_[row][ColPath];
    removeRow(row);
    emit linesChanged();
    afterRemoval({path}, true);
}

// Each photo as Odjavi leaves it; of the markers only the last photo's
// outcome stays, since an untick hides them all and a refresh redraws them.
void OrderTable::afterRemoval(const QStringList& paths, bool partial)
{
    bool refresh = false;
    for (const QString& path : paths) {
        // With partial set, a photo that still has lines stays ticked.
        refresh = partial && PhotoHasLine(path);
        if (!refresh)
            host().UntickPhoto(path);
    }
    if (refresh)
        host().RefreshFormatMarkers();
    NovaVrednost();
    setOrderChanged(true);
}

// Sums the amounts back from their text, so an unreadable amount counts as 0; the SIT figure is
// the total times EuroRate.
void OrderTable::NovaVrednost()
{
    double total = 0;
    for (int row = 1; row < zapStev_; ++row)
        total += ReadMoney(rows_[row][ColAmount]).value_or(0);
    OrderTotal = total;
    totalSit_ = total * double(EuroRate);
    caption_ = TotalCaption(OrderTotal, totalSit_);
    host().SetTotalCaption(caption_);
    emit totalChanged(caption_);
}

// Rebuilt in ascending row order, so each list is sorted and its first entry is the photo's
// earliest line.
const QHash<QString, QList<int>>& OrderTable::index() const
{
    if (!indexValid_) {
        index_.clear();
        for (int row = 1; row < zapStev_; ++row)
            index_[rows_[row][KeySlot]].append(row);
        indexValid_ = true;
    }
    return index_;
}

QList<int> OrderTable::LinesOf(const QString& path) const { return index().value(PathKey(path)); }

// One row per distinct photo, its earliest line, in grid order.
QList<int> OrderTable::FirstLines() const
{
    const QHash<QString, QList<int>>& lines = index();
    QList<int> out;
    out.reserve(lines.size());
    for (const QList<int>& rows : lines)
        out.append(rows.first());
    std::sort(out.begin(), out.end());
    return out;
}

QString OrderTable::PathKeyAt(int row) const { return row >= 1 && row < zapStev_ ? rows_[row][KeySlot] : QString(); }

// 0 means no line, since row 0 is the header.
int OrderTable::FindLine(const QString& path, const QString& label) const
{
    for (int row : LinesOf(path))
        if (SameLabel(rows_[row][ColFormat], label))
            return row;
    return 0;
}

bool OrderTable::OrderLineExists(const QString& path, const QString& label) const
{
    return FindLine(path, label) > 0;
}

bool OrderTable::PhotoHasLine(const QString& path) const { return index().contains(PathKey(path)); }

// A line whose format label no longer exists is announced with message 1209 and removed; other
// lines whose unit price text differs from the current price get the new price and an amount
// recomputed from their copies. Returns whether anything changed.
bool OrderTable::UpdateOrderPrices()
{
    // Each message lets window events run.
    OrderWork work;
    bool changed = false;
    // Lines of a withdrawn format are announced one by one and removed
    // together: one by one, each would rebuild the grid and re-sum the order.
    QVector<bool> doomed(zapStev_, false);
    QStringList removed;
    for (int row = 1; row < zapStev_; ++row) {
        const int i = FindFormat(rows_[row][ColFormat]);
        if (i < 0) {
            ShowResMessage(1209, MsgIcon::Information, NlMode::AsLoaded);
            doomed[row] = true;
            removed << rows_[row][ColPath];
            continue;
        }
        const QString price = MoneyText(Formats[i].Price);
        if (rows_[row][ColUnitPrice].compare(price, Qt::CaseInsensitive) != 0) {
            const double copies = RoundHalfEven(LeadingNumber(rows_[row][ColCopies]));
            setCell(row, ColUnitPrice, price);
            setCell(row, ColAmount, MoneyText(double(Formats[i].Price) * copies));
            changed = true;
        }
    }
    if (!removed.isEmpty()) {
        // The count is taken before duplicates are dropped, since it must match the marked rows,
        // one per removed line.
        removeRows(doomed, int(removed.size()));
        emit linesChanged();
        removed.removeDuplicates();
        afterRemoval(removed, true); // sums the order
        return true;
    }
    // Only reached when nothing was removed, because afterRemoval already re-sums.
    if (changed)
        NovaVrednost();
    return changed;
}

// Unreadable or non-positive input changes nothing; input above MaxCopies is clamped. E.g. "3.6"
// gives 4 copies, and at a unit price of 2.50 the amount becomes 10.00.
OrderTable::CopiesCommit OrderTable::CommitCopies(int row, const QString& text)
{
    if (row < 1 || row >= zapStev_)
        return CopiesCommit::NotALine;
    const double typed = RoundHalfEven(LeadingNumber(text));
    const double old = RoundHalfEven(LeadingNumber(rows_[row][ColCopies]));
    if (!(typed > 0))
        return CopiesCommit::Unchanged;
    const int copies = ClampCopies(typed);
    if (copies == old)
        return CopiesCommit::Unchanged;
    // The amount uses the unit price read back from its cell text.
    const double unitPrice = ReadMoney(rows_[row][ColUnitPrice]).value_or(0);
    setCell(row, ColCopies, QString::number(copies));
    setCell(row, ColAmount, MoneyText(unitPrice * copies));
    NovaVrednost();
    setOrderChanged(true);
    return CopiesCommit::Changed;
}

bool OrderTable::SortByColumn(int col, bool ascending)
{
    // Only the path through amount columns sort; with no lines the result is false, and a single
    // line counts as sorted.
    if (col < ColPath || col > ColAmount)
        return false;
    if (zapStev_ <= 2)
        return zapStev_ == 2;
    // Sort keys once; unreadable numbers sort before every number.
    struct Keyed {
        double number;
        QString text;
        QStringList row;
    };
    const bool money = col == ColUnitPrice || col == ColAmount;
    const bool numeric = money || col == ColCopies;
    QVector<Keyed> lines;
    lines.reserve(zapStev_ - 1);
    for (int row = 1; row < zapStev_; ++row) {
        const QString& cell = rows_[row][col];
        double number = 0;
        if (money)
            number = ReadMoney(cell).value_or(-HUGE_VAL);
        else if (col == ColCopies)
            number = LeadingNumber(cell);
        lines.append({number, numeric ? QString() : cell, rows_[row]});
    }
    auto less = [numeric](const Keyed& a, const Keyed& b) {
        return numeric ? a.number < b.number : a.text.compare(b.text, Qt::CaseInsensitive) < 0;
    };
    if (ascending)
        std::stable_sort(lines.begin(), lines.end(), less);
    else
        std::stable_sort(lines.begin(), lines.end(), [&less](const Keyed& a, const Keyed& b) { return less(b, a); });
    for (int k = 0; k < lines.size(); ++k)
        rows_[k + 1] = lines[k].row;
    // The key slot moves with its row, but row numbers changed, so the index is rebuilt on next
    // use.
    indexValid_ = false;
    emit linesChanged();
    return true;
}

// Emits only when the flag actually flips.
void OrderTable::setOrderChanged(bool changed)
{
    if (orderChanged_ == changed)
        return;
    orderChanged_ = changed;
    emit orderChangedChanged(changed);
}

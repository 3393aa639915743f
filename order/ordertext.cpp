#include "ordertext.h"

#include "codepage1250.h"
#include "defaultcrop.h"
#include "globals.h"
#include "formats.h"
#include "helpers.h"
#include "numbers.h"
#include "ordercontainer.h"
#include "ordertable.h"

#include <QHash>
#include <QList>
#include <QSize>

#include <optional>

namespace {
// The copies piece as a 16-bit whole number; nothing when it is not a number
// or does not fit.
std::optional<int> ReadCopies(const QString& piece)
{
    bool ok = false;
    const double value = piece.toDouble(&ok);
    int16_t n = 0;
    if (!ok || !FitInto(value, n))
        return std::nullopt;
    return n;
}

// The form under which QString::compare without regard to case finds two
// texts the same: each character's simple case folding, as compare folds.
QString FoldedKey(const QString& text)
{
    QString key = text;
    QChar* c = key.data();
    const qsizetype n = key.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (c[i].isHighSurrogate() && i + 1 < n && c[i + 1].isLowSurrogate()) {
            const char32_t folded = QChar::toCaseFolded(QChar::surrogateToUcs4(c[i], c[i + 1]));
            c[i] = QChar(QChar::highSurrogate(folded));
            c[i + 1] = QChar(QChar::lowSurrogate(folded));
            ++i;
        } else {
            c[i] = c[i].toCaseFolded();
        }
    }
    return key;
}

// Lines end at CR or CR LF; a lone LF belongs to its line.
QList<QByteArray> SplitLines(const QByteArray& text)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '\r')
            continue;
        lines.append(text.mid(start, i - start));
        if (i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}
} // namespace

bool TextsOnce::add(const QString& text)
{
    const QString key = cs_ == Qt::CaseSensitive ? text : FoldedKey(text);
    if (keys_.contains(key))
        return false;
    keys_.insert(key);
    texts_.append(text);
    return true;
}

bool ReadOrderText(const QByteArray& text, const QString& folder, OrderTable& table, OrderTextLeftOut* leftOut)
{
    TextsOnce formats(Qt::CaseInsensitive), names(Qt::CaseInsensitive);
    if (leftOut) {
        for (const QString& f : std::as_const(leftOut->formats))
            formats.add(f);
        for (const QString& n : std::as_const(leftOut->names))
            names.add(n);
    }
    auto note = [](QStringList* list, TextsOnce& once, const QString& what) {
        if (list && !what.isEmpty() && once.add(what))
            list->append(what);
    };
    // The batch measures each photo once, however many lines name it, for
    // the crops here and for the lines alike.
    OrderBatch batch(table);
    for (const QByteArray& bytes : SplitLines(text)) {
        const QString line = FromCp1250(bytes);
        auto piece = [&line](int16_t n) { return TrimBlanks(GetField(line, QStringLiteral(";"), n)); };
        const int index = FindFormat(piece(2));
        if (index < 0) {
            note(leftOut ? &leftOut->formats : nullptr, formats, piece(2));
            continue;
        }
        // A name from the file must stay inside the folder.
        const QString name = piece(1);
        if (!IsPlainFileName(name)) {
            note(leftOut ? &leftOut->names : nullptr, names, name);
            continue;
        }
        const std::optional<int> copies = ReadCopies(piece(3));
        if (!copies)
            return false;
        // The crop is the file's word: inside the photo before anything computes with it.
        QString crop = piece(4);
        if (!crop.trimmed().isEmpty())
            crop = CropInsidePhoto(crop, batch.PixelSize(folder + name).value_or(QSize()), TwipsPerPixelX, TwipsPerPixelY);
        batch.Naroci(folder + name, index, *copies, crop);
    }
    return true;
}

OrderTextPlan WriteOrderText(const OrderTable& table, const QString& textFolder, const QString& textName)
{
    OrderTextPlan plan;
    QHash<QString, int> position; // PathKey to the photo's place in the container
    for (int row : table.FirstLines()) {
        const QString path = table.TextMatrix(row, ColPath);
        position.insert(table.PathKeyAt(row), int(plan.names.size()));
        plan.folders.append(FolderPart(path));
        plan.names.append(FileNamePart(path));
    }
    plan.folders.append(textFolder);
    plan.names.append(textName);
    const int count = int(plan.names.size());
    QStringList stored;
    for (int i = 0; i + 1 < count; ++i)
        stored.append(PackedName(i, count, plan.names[i]));
    for (int row = 1; row < table.ZapStev(); ++row) {
        const OrderLine line = table.Line(row);
        const QString& name = stored[position.value(table.PathKeyAt(row))];
        plan.text += ToCp1250(name + QStringLiteral("; ") + line.format + QStringLiteral("; ") + line.copies
                              + QStringLiteral("; ") + line.crop + QStringLiteral("; "))
            + QByteArrayLiteral("\r\n");
    }
    return plan;
}

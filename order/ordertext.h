#pragma once
// The order text (order.txt) that carries the order lines inside a saved
// order: one line per order line, "name; format; copies; crop; ", Windows-1250,
// lines ending at CR or CR LF.

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

class OrderTable;

// A real order text holds at most 32766 short lines; anything far bigger is not one.
inline constexpr qint64 MaxOrderTextSize = 16 * 1024 * 1024;

// Texts kept once each, in the order first met (the first spelling stays);
// `cs` says which texts are the same, as QString::compare does. Adding costs
// the same however many texts are held, so a file of a million lines that
// each name something new is gathered in step with its size.
class TextsOnce {
public:
    explicit TextsOnce(Qt::CaseSensitivity cs) : cs_(cs) {}
    // Appends `text` unless a same one is held; true when it was appended.
    bool add(const QString& text);
    const QStringList& texts() const { return texts_; }

private:
    Qt::CaseSensitivity cs_;
    QStringList texts_;
    QSet<QString> keys_;
};

// What an order text named that could not be ordered again.
struct OrderTextLeftOut {
    QStringList formats; // labels the price list does not have, each once
    QStringList names;   // photo names that are no plain file name, each once
};

// Orders the lines of `text` into `table`, each photo named inside `folder`
// (which ends in a separator). Lines of an unknown format or with a name
// that is not a plain file name are skipped (and listed in `leftOut` when
// given; blank lines are not); a line whose copies are no 16-bit number
// stops the reading with false. Each crop is brought inside its photo
// (CropInsidePhoto), which is measured from its header.
bool ReadOrderText(const QByteArray& text, const QString& folder, OrderTable& table,
                   OrderTextLeftOut* leftOut = nullptr);

// What a save packs: every photo of the order once, in the order of its
// first line, then the order text itself (textFolder + textName); and that
// text, whose lines name their photos as the container will store them.
struct OrderTextPlan {
    QStringList folders, names;
    QByteArray text;
};
OrderTextPlan WriteOrderText(const OrderTable& table, const QString& textFolder, const QString& textName);

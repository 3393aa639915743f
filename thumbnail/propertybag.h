#pragma once
// The store that a host keeps for a control's settings: named values whose
// names match without regard to case. Keys keep the order of their first write.

#include <QStringList>
#include <QVariant>
#include <QVariantHash>

class PropertyBag {
public:
    // The stored value of a key, or defaultValue when the key is missing.
    QVariant ReadProperty(const QString& name, const QVariant& defaultValue = {}) const;
    // Stores a value; an existing key (in any letter case) is replaced in place.
    void WriteProperty(const QString& name, const QVariant& value);
    bool Contains(const QString& name) const;
    QStringList Keys() const { return keys_; }
    int Count() const { return int(keys_.size()); }

private:
    static QString Fold(const QString& name) { return name.toCaseFolded(); }
    QStringList keys_;      // as first written
    QVariantHash values_;   // by folded name
};

/*
 * Keeps values in a hash keyed by case-folded names, while keys_ holds each name as spelled on its
 * first write.
 */
#include "propertybag.h"

QVariant PropertyBag::ReadProperty(const QString& name, const QVariant& defaultValue) const
{
    const auto it = values_.constFind(Fold(name));
    return it == values_.constEnd() ? defaultValue : it.value();
}

void PropertyBag::WriteProperty(const QString& name, const QVariant& value)
{
    const QString key = Fold(name);
    // Only a new folded key appends, so writing "Width" then "WIDTH" keeps one entry spelled
    // "Width".
    if (!values_.contains(key))
        keys_.append(name);
    values_.insert(key, value);
}

bool PropertyBag::Contains(const QString& name) const { return values_.contains(Fold(name)); }

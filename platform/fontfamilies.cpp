#include "fontfamilies.h"

#include <QFont>

void PinFontFamilies()
{
    // Liberation Sans has Arial's widths and heights. DejaVu Sans is as wide
    // as Verdana and is what the skin draws with; it also stands in for the
    // generic default face, which fontconfig would otherwise pick.
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans"));
    QFont::insertSubstitution(QStringLiteral("Sans Serif"), QStringLiteral("DejaVu Sans"));
}

#include "selvantiles.h"

#include "frmselvan.h"
#include "helpers.h"
#include "numbers.h"
#include "paths.h"

#include <QApplication>

SelvanTiles::~SelvanTiles() { SetWaitPointer(false); }

void SelvanTiles::ProcessEvents() { QCoreApplication::processEvents(); }

void SelvanTiles::SetWaitPointer(bool wait)
{
    if (wait == waitPointer_)
        return;
    waitPointer_ = wait;
    if (wait)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

QHash<QString, int> SelvanTiles::TileRotationSteps()
{
    const QString bar = QStringLiteral("|");
    QHash<QString, int> steps;
    for (int index : window_.photoTileIndexes()) {
        const QString tag = window_.ThumbTag(index);
        const QString key = PathKey(GetField(tag, bar, 1));
        if (steps.contains(key))
            continue;
        int step = 0;
        FitInto(LeadingNumber(GetField(tag, bar, 2)), step);
        steps.insert(key, step);
    }
    return steps;
}

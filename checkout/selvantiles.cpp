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

int SelvanTiles::TileRotationStep(const QString& path)
{
    const QString bar = QStringLiteral("|");
    for (int index : window_.photoTileIndexes()) {
        const QString tag = window_.ThumbTag(index);
        if (!SamePath(GetField(tag, bar, 1), path))
            continue;
        int step = 0;
        FitInto(LeadingNumber(GetField(tag, bar, 2)), step);
        return step;
    }
    return -1;
}

/*
 * Serves UploadSetHost from a PhotoTiles window. waitPointer_ keeps the override-cursor pushes and
 * pops paired, and the destructor pops one that is still pushed.
 */
#include "selvantiles.h"

#include "phototiles.h"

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

QHash<QString, int> SelvanTiles::TileRotationSteps() { return window_.TileRotationSteps(); }

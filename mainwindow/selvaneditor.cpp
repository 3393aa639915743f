// What the photo editor asks of the main window beyond the order table.
#include "frmselvan.h"

#include "helpers.h"
#include "imageops.h"
#include "tilette.h"

#include <QPainter>

bool frmSelvan::ReloadTile(const QString& myFileName, int thumbIndex)
{
    if (thumbIndex <= 0 || !thumbs_.contains(thumbIndex) || thumbBox_.isEmpty())
        return false;
    const QImage photo = LoadImageReduced(myFileName, thumbBox_);
    if (photo.isNull())
        return false;
    // The photo centred in the tile's picture box on white, as a new tile has it.
    QImage picture(thumbBox_, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.drawImage((thumbBox_.width() - photo.width()) / 2, (thumbBox_.height() - photo.height()) / 2, photo);
    p.end();
    Thumb& thumb = thumbs_[thumbIndex];
    thumb.tile->setPicture(picture);
    thumb.tile->setCaption(QStringLiteral(" ") + FileNamePart(myFileName).toLower());
    SetThumbTag(thumbIndex, myFileName + QStringLiteral("|0|"));
    return true;
}

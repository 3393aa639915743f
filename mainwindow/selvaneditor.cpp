// What the photo editor and the checkout ask of the main window's tiles.
#include "frmselvan.h"

#include "helpers.h"
#include "numbers.h"
#include "paths.h"
#include "thumbloader.h"
#include "tilette.h"


bool frmSelvan::ReloadTile(const QString& myFileName, int thumbIndex)
{
    if (thumbIndex <= 0 || !thumbs_.contains(thumbIndex) || thumbBox_.isEmpty())
        return false;
    // Made as a new tile's picture is (the photo centred on white), by the
    // same loader: a large JPEG from its DC coefficients alone.
    const QImage picture = LoadThumbnail(myFileName, thumbBox_);
    if (picture.isNull())
        return false;
    Thumb& thumb = thumbs_[thumbIndex];
    thumb.tile->setPicture(picture);
    thumb.tile->setCaption(QStringLiteral(" ") + FileNamePart(myFileName).toLower());
    SetThumbTag(thumbIndex, myFileName + QStringLiteral("|0|"));
    return true;
}

QList<TilePhoto> frmSelvan::tilePhotos() const
{
    QList<TilePhoto> out;
    for (int index : photoTileIndexes())
        out.append(TilePhoto{index, PathOfTag(ThumbTag(index))});
    return out;
}

void frmSelvan::TickTileWithoutLine(int thumbIndex)
{
    Tilette* tile = thumbIndex > 0 ? thumbnail(thumbIndex) : nullptr;
    if (!tile)
        return;
    picFormatMoveClick = true;
    tile->setChkValue(1);
    picFormatMoveClick = false;
}

// Field 2 of a tile's tag ("path|rotation|") is its rotation step.
QHash<QString, int> frmSelvan::TileRotationSteps() const
{
    const QString bar = QStringLiteral("|");
    QHash<QString, int> steps;
    for (int index : photoTileIndexes()) {
        const QString tag = ThumbTag(index);
        const QString key = PathKey(PathOfTag(tag));
        if (steps.contains(key))
            continue;
        int step = 0;
        FitInto(LeadingNumber(GetField(tag, bar, 2)), step);
        steps.insert(key, step);
    }
    return steps;
}

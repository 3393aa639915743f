#pragma once
// What the windows above the main window ask of its photo tiles: the photo
// each shows, a tile loaded again from an edited copy, a tick for a line the
// caller added itself, and each photo's rotation step. The main window owns
// the tiles and their tags and implements this; the editor and the checkout
// reach the tiles only through it (wired in main()). Tests may pass their own.

#include <QHash>
#include <QList>
#include <QString>

class OrderTable;

struct TilePhoto {
    int index = 0; // the tile's index; the hidden template (0) is never one
    QString path;  // the photo it shows
};

class PhotoTiles {
public:
    virtual ~PhotoTiles() = default;
    // The order line table the tiles are ticked into.
    virtual OrderTable* table() const = 0;
    // The photo tiles in index order, each with the photo it shows.
    virtual QList<TilePhoto> tilePhotos() const = 0;
    // Tile `thumbIndex` shows `myFileName` from now on: picture, caption and
    // tag. False, with the tile unchanged, when the file cannot be read.
    virtual bool ReloadTile(const QString& myFileName, int thumbIndex) = 0;
    // Ticks tile `thumbIndex` without the tick adding an order line (the
    // caller added it); nothing when there is no such tile.
    virtual void TickTileWithoutLine(int thumbIndex) = 0;
    // Rotation step of the first tile showing each photo, keyed by PathKey;
    // a photo without a tile is absent.
    virtual QHash<QString, int> TileRotationSteps() const = 0;
};

/*
 * Makes the main window's tiles the photo editor's host, forwarding its order table, reload and
 * tick requests to PhotoTiles, and opens the editor at a tile's place in EditList.
 */
#include "photoeditor.h"

#include "editorhost.h"
#include "frmfotka.h"
#include "globals.h"
#include "phototiles.h"

OrderTable& SelvanEditorHost::orderTable() { return *main_.table(); }

void SelvanEditorHost::ShowPic(const QString& myFileName, int thumbIndex) { main_.ReloadTile(myFileName, thumbIndex); }

void SelvanEditorHost::TickTile(int thumbIndex) { main_.TickTileWithoutLine(thumbIndex); }

namespace {
int EditPosition(int tileIndex)
{
    for (int i = 0; i < EditList.size(); ++i)
        if (EditList[i].TileIndex == tileIndex)
            return i;
    return -1;
}
} // namespace

void OpenPhotoEditor(PhotoTiles& main, int tileIndex)
{
    int position = EditPosition(tileIndex);
    // The tile is not listed, so EditList is rebuilt from every tile in tile order and searched
    // again; a tile index that none of the tiles has still gives -1, and nothing opens.
    if (position < 0) {
        EditList.clear();
        for (const TilePhoto& photo : main.tilePhotos())
            EditList.append(EditItem{photo.path, photo.index});
        position = EditPosition(tileIndex);
    }
    if (position < 0)
        return;
    SelvanEditorHost host(main);
    frmFotka editor(host);
    editor.ShowImage(position);
}

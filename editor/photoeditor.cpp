#include "photoeditor.h"

#include "editorhost.h"
#include "frmfotka.h"
#include "frmselvan.h"
#include "globals.h"
#include "helpers.h"
#include "tilette.h"

OrderTable& SelvanEditorHost::orderTable() { return *main_.table(); }

void SelvanEditorHost::ShowPic(const QString& myFileName, int thumbIndex) { main_.ReloadTile(myFileName, thumbIndex); }

void SelvanEditorHost::TickTile(int thumbIndex)
{
    Tilette* tile = thumbIndex > 0 ? main_.thumbnail(thumbIndex) : nullptr;
    if (!tile)
        return;
    main_.picFormatMoveClick = true;
    tile->setChkValue(1);
    main_.picFormatMoveClick = false;
}

namespace {
int EditPosition(int tileIndex)
{
    for (int i = 0; i < EditList.size(); ++i)
        if (EditList[i].TileIndex == tileIndex)
            return i;
    return -1;
}
} // namespace

void OpenPhotoEditor(frmSelvan& main, int tileIndex)
{
    int position = EditPosition(tileIndex);
    if (position < 0) {
        EditList.clear();
        for (int index : main.photoTileIndexes())
            EditList.append(EditItem{GetField(main.ThumbTag(index), QStringLiteral("|"), 1), index});
        position = EditPosition(tileIndex);
    }
    if (position < 0)
        return;
    SelvanEditorHost host(main);
    frmFotka editor(host);
    editor.ShowImage(position);
}

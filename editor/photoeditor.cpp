#include "photoeditor.h"

#include "editorhost.h"
#include "frmfotka.h"
#include "frmselvan.h"
#include "globals.h"
#include "helpers.h"
#include "tilette.h"

namespace {
// The main window as the editor sees it.
class SelvanEditorHost : public EditorHost {
public:
    explicit SelvanEditorHost(frmSelvan& main) : main_(main) {}
    OrderTable& orderTable() override { return *main_.table(); }
    void ShowPic(const QString& myFileName, int thumbIndex) override { main_.ReloadTile(myFileName, thumbIndex); }
    void TickTile(int thumbIndex) override
    {
        Tilette* tile = main_.thumbnail(thumbIndex);
        if (!tile || thumbIndex <= 0)
            return;
        main_.picFormatMoveClick = true;
        tile->setChkValue(1);
        main_.picFormatMoveClick = false;
    }

private:
    frmSelvan& main_;
};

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

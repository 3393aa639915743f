#pragma once
// Opening the photo editor from the main window, and the main window's tiles
// as the editor's host.

#include "editorhost.h"

class PhotoTiles;

// Opens the editor modally at the photo of tile `tileIndex` and returns once
// it has closed. EditList holds the browser's photos; when it names no such
// tile it is built from the main window's tiles first.
void OpenPhotoEditor(PhotoTiles& main, int tileIndex);

// The main window's order table and tiles, for the editor.
class SelvanEditorHost : public EditorHost {
public:
    explicit SelvanEditorHost(PhotoTiles& main) : main_(main) {}
    OrderTable& orderTable() override;
    void ShowPic(const QString& myFileName, int thumbIndex) override;
    void TickTile(int thumbIndex) override;

private:
    PhotoTiles& main_;
};

#pragma once
// Opening the photo editor from the main window.

class frmSelvan;

// Opens the editor modally at the photo of tile `tileIndex` and returns once
// it has closed. EditList holds the browser's photos; when it names no such
// tile it is built from the main window's tiles first.
void OpenPhotoEditor(frmSelvan& main, int tileIndex);

// Stand-ins for commands that other parts of the main window provide; they
// do nothing until those parts are in.

#include "frmselvan.h"

void frmSelvan::AddPhotos() {}
void frmSelvan::SelectAll() {}
void frmSelvan::ShowPreviewTab() {}
void frmSelvan::CloseProgram() {}

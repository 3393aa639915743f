// Stand-ins for commands that other parts of the main window provide; they
// do nothing until those parts are in.

#include "frmselvan.h"

bool frmSelvan::NewOrder() { return false; }
bool frmSelvan::OpenOrder() { return false; }
bool frmSelvan::SaveOrder() { return false; }
bool frmSelvan::SaveOrderAs() { return false; }
void frmSelvan::AddPhotos() {}
void frmSelvan::SelectAll() {}
void frmSelvan::ShowPreviewTab() {}
void frmSelvan::CloseProgram() {}

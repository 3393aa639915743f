#pragma once
// Opening the zoom window from the main window's zoom command.

#include <QString>

class frmSelvan;

// Shows `path` in the zoom window, loading the window when it is not open.
void ShowZoom(frmSelvan& main, const QString& path);

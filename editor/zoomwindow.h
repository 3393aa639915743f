#pragma once
// Opening the zoom window from the main window's zoom command.

#include <QString>

class QWidget;

// Shows `path` in the zoom window, loading the window when it is not open.
void ShowZoom(QWidget& main, const QString& path);

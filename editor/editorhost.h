#pragma once
// What the photo editor needs of the main window: the order line table, a
// tile shown again from another file, and a tile ticked for a line the
// editor added itself. The main window's adapter implements it
// (photoeditor.cpp); tests may pass their own.

#include <QString>

class OrderTable;

class EditorHost {
public:
    virtual ~EditorHost() = default;
    virtual OrderTable& orderTable() = 0;
    // Tile `thumbIndex` shows `myFileName` from now on: picture, caption and tag.
    virtual void ShowPic(const QString& myFileName, int thumbIndex) = 0;
    // Ticks tile `thumbIndex` without the tick adding an order line.
    virtual void TickTile(int thumbIndex) = 0;
};

#pragma once
// What the main window opens in layers above it (the photo editor, the
// checkout, the price list, the zoom window). The program wires these in
// main(); tests set their own. An unset hook does nothing.

#include <QString>
#include <functional>

class frmSelvan;

struct WindowHooks {
    // Opens the photo editor modally at the tile `tileIndex` (EditList is filled).
    std::function<void(frmSelvan&, int tileIndex)> openEditor;
    // Runs the checkout chain (login, paper, customer data, summary, upload).
    std::function<void(frmSelvan&)> startCheckout;
    // Shows the price list window (modeless, owned by the main window).
    std::function<void(frmSelvan&)> showPriceList;
    // Shows the zoom window for a photo.
    std::function<void(frmSelvan&, const QString& photoPath)> showZoom;
};

WindowHooks& Hooks();

/*
 * Starts the application: after the single-instance check it wires the window hooks, gives
 * SetFirstWindows two ways to open the first window, and runs the splash before the event loop.
 * Quitting on the last closed window stays off until a first window is shown.
 */
#include "checkoutsteps.h"
#include "fontfamilies.h"
#include "frmselvan.h"
#include "frmsplash.h"
#include "imagecontrol.h"
#include "photoeditor.h"
#include "selvantiles.h"
#include "seams.h"
#include "singleinstance.h"
#include "startup.h"
#include "windowhooks.h"
#include "zoomwindow.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Lumora"));
    PinFontFamilies();
    SingleInstance guard(QCoreApplication::applicationDirPath());
    // When the guard is not acquired, the program ends with exit code 0 before any hook or window
    // is set up.
    if (!guard.acquire())
        return 0;
    InitImageLoading();
    Hooks().showPriceList = [](frmSelvan& window) { ShowPriceList(&window); };
    // The splash closes before the first window may show: keep running until
    // a first window exists.
    app.setQuitOnLastWindowClosed(false);
    auto firstWindowShown = [&app] { app.setQuitOnLastWindowClosed(true); };
    Hooks().openEditor = OpenPhotoEditor;
    Hooks().showZoom = ShowZoom;
    auto openMainWindow = [firstWindowShown] {
        auto* w = new frmSelvan;
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        firstWindowShown();
    };
    Hooks().startCheckout = [](frmSelvan& w) {
        // tiles and ctx live on this lambda's stack and ctx points at both, so the checkout must
        // be over when RunGuarded returns.
        SelvanTiles tiles(w);
        CheckoutContext ctx;
        ctx.table = w.table();
        ctx.owner = &w;
        ctx.tiles = &tiles;
        RunGuarded([&ctx] { RunCheckout(ctx); });
    };
    SetFirstWindows(
        openMainWindow,
        [firstWindowShown, openMainWindow] {
            ShowStartUpLogin(openMainWindow);
            firstWindowShown();
        });
    frmSplash splash;
    splash.Form_Load();
    return app.exec();
}

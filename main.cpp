#include "frmselvan.h"
#include "frmsplash.h"
#include "photoeditor.h"
#include "seams.h"
#include "singleinstance.h"
#include "startup.h"
#include "windowhooks.h"

#include <QApplication>
#include <QImageReader>
#include <QLabel>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Lumora"));
    SingleInstance guard;
    if (!guard.acquire())
        return 0;
    QImageReader::setAllocationLimit(1024);
    // The splash closes before the first window may show: keep running until
    // a first window exists.
    app.setQuitOnLastWindowClosed(false);
    auto firstWindowShown = [&app] { app.setQuitOnLastWindowClosed(true); };
    Hooks().openEditor = OpenPhotoEditor;
    SetFirstWindows(
        [firstWindowShown] {
            auto* w = new frmSelvan;
            w->setAttribute(Qt::WA_DeleteOnClose);
            w->show();
            firstWindowShown();
        },
        [firstWindowShown] {
            auto* w = new QLabel(QStringLiteral("Lumora"));
            w->setAttribute(Qt::WA_DeleteOnClose);
            w->resize(400, 300);
            w->show();
            firstWindowShown();
        });
    frmSplash splash;
    splash.Form_Load();
    return app.exec();
}

/*
 * Starts the program from its folder: sets the path globals, checks the resource library, reads
 * config.ini, empties the working folders, refreshes the lab settings and opens the first window.
 * The windows and the splash closer are callbacks registered earlier; one that was never
 * registered is skipped.
 */
#include "startup.h"

#include "globals.h"
#include "labdownload.h"
#include "loadres.h"
#include "messages.h"
#include "seams.h"
#include "settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
std::function<void()> g_openMain;
std::function<void()> g_openLogin;
std::function<void()> g_closeSplash;

void emptyFolder(const QString& folder)
{
    QDir dir(folder);
    // Files only, hidden and system ones included; a missing folder lists nothing, so temp is
    // never created here.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        dir.remove(name);
}

// Without its texts and pictures no window is usable: say which file is
// missing (in plain words, since none can be loaded) and end.
void requireResourceLibrary()
{
    try {
        // Text 1001 is loaded only to prove that the library loads; its value is unused.
        Res.LoadStringFromDLL(1001);
    } catch (const LoadResError&) {
        seams().message(QStringLiteral("The file %1 is missing or damaged.\nLumora cannot start without it; "
                                       "please install the program again.")
                            .arg(QDir::toNativeSeparators(Res.DllName())),
                        QStringLiteral("Lumora"), MsgIcon::Critical);
        EndProgram(1);
    }
}
} // namespace

void SetFirstWindows(std::function<void()> openMain, std::function<void()> openLogin)
{
    g_openMain = std::move(openMain);
    g_openLogin = std::move(openLogin);
}

void SetSplashCloser(std::function<void()> closeSplash) { g_closeSplash = std::move(closeSplash); }

void PrepareWorkFolders()
{
    const QString pictures = AppPath + QStringLiteral("pictures");
    if (QFileInfo(pictures).isDir())
        emptyFolder(pictures);
    else
        QDir().mkpath(pictures);
    emptyFolder(AppPath + QStringLiteral("temp"));
}

void StartUp() { StartUpAt(QCoreApplication::applicationDirPath()); }

void StartUpAt(const QString& programFolder)
{
    AppPath = QDir(programFolder).absolutePath();
    if (!AppPath.endsWith(u'/'))
        AppPath += u'/';
    ConfigIniPath = AppPath + QStringLiteral("config.ini");
    WarnLowResolution = true;
    TwipsPerPixelX = TwipsPerPixelY = 15;
    LabIniRefreshed = false;
    Res.setDllName(AppPath + QStringLiteral("Language.dll"));
    // Checked before ReadConfigIni, whose missing-file case shows a numbered resource message.
    requireResourceLibrary();
    ReadConfigIni();
    PrepareWorkFolders();
    LangCode = ResText(1000);
    // ID_MZT defaults to "-1", so a missing or blank lab id ends the program here.
    if (LabId == -1) {
        ShowResMessage(1210, MsgIcon::Critical);
        EndProgram(1);
    }
    RefreshLabSettings(false);
    // A stored user goes straight to the main window; the splash is closed here only on the login
    // path.
    if (!UserId.isEmpty()) {
        if (g_openMain)
            g_openMain();
    } else {
        if (g_closeSplash)
            g_closeSplash();
        if (g_openLogin)
            g_openLogin();
    }
}

// Saving and opening an order of 200 photos against tar: the order is saved
// (SaveOrder: the container written and synced) against `tar cf` of the same
// photos followed by `sync` of that archive alone, as ours syncs only its own
// file, and opened in a fresh window (OpenOrderFile: the
// container restored into temp, every photo a ticked tile, the lines back)
// against `tar xf` followed by adding the same photos to a fresh window
// (AddPictures). Rounds alternate ours and theirs; the medians are printed,
// ending with
//   save ratio: A open ratio: B        (our time / theirs)
// A round whose yardstick failed or took no measurable time, or in which
// ours failed, ends the benchmark with a note and exit code 1, never a ratio.
// Run by hand:  open_order [--rounds N] [--photos N] [--width W --height H]
// (default 5 rounds, 200 photos of 4000 x 3000; works in the system's
// temporary folder, on disk, as a customer's orders are)

#include "frmselvan.h"
#include "globals.h"
#include "imagecontrol.h"
#include "loadres.h"
#include "ordertable.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "benchsupport.h"

namespace {
bool Run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(program, args);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

void Empty(const QString& folder)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
}

std::unique_ptr<frmSelvan> Window()
{
    auto w = std::make_unique<frmSelvan>();
    w->resize(800, 600);
    w->show();
    QCoreApplication::processEvents();
    return w;
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    InitImageLoading();
    int rounds = 5, count = 200, width = 4000, height = 3000;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        const int v = std::max(1, args[i + 1].toInt());
        if (args[i] == QLatin1String("--rounds"))
            rounds = v;
        else if (args[i] == QLatin1String("--photos"))
            count = v;
        else if (args[i] == QLatin1String("--width"))
            width = v;
        else if (args[i] == QLatin1String("--height"))
            height = v;
    }
    QTemporaryDir dir;
    AppPath = dir.path() + QLatin1Char('/');
    ConfigIniPath = AppPath + QStringLiteral("config.ini");
    Res.setDllName(QStringLiteral(LUMORA_APP_DIR "/Language.dll"));
    QFile::copy(QStringLiteral(LUMORA_APP_DIR "/config.ini"), ConfigIniPath);
    Formats = {FormatInfo{QStringLiteral("10x15"), 0.25f, QString(), 10, 15},
               FormatInfo{QStringLiteral("13x18"), 0.5f, QString(), 13, 18}};
    WarnLowResolution = false;

    // Photos under their stored names, so that tar's folder holds what the
    // container's does; a few contents are shared by several names.
    const QString photos = AppPath + QStringLiteral("photos/");
    QDir().mkpath(photos);
    QStringList names, paths;
    constexpr int Distinct = 8;
    for (int i = 0; i < count; ++i) {
        names << QStringLiteral("%1.jpg").arg(i + 1, 4, 10, QLatin1Char('0'));
        paths << photos + names.last();
        if (i < Distinct)
            bench::MakePhoto({width, height}, quint32(i + 1), 32, false).save(paths.last(), "JPG", 92);
        else
            QFile::copy(paths[i % Distinct], paths.last());
    }
    qint64 bytes = 0;
    for (const QString& p : paths)
        bytes += QFileInfo(p).size();
    std::printf("%d photos of %d x %d, %.0f MB in all\n", count, width, height, bytes / 1e6);

    auto source = Window();
    source->AddPictures(paths);
    for (const QString& p : paths)
        source->table()->Naroci(p, 0, 1);
    const QString order = AppPath + QStringLiteral("order.svo");
    const QString tarFile = AppPath + QStringLiteral("order.tar");
    const QString extracted = AppPath + QStringLiteral("extracted/");
    QStringList extractedPaths;
    for (const QString& n : names)
        extractedPaths << extracted + n;

    std::vector<double> saveOurs, saveTheirs, openOurs, openTheirs;
    QElapsedTimer t;
    for (int r = 0; r < rounds; ++r) {
        QFile::remove(order);
        t.start();
        const bool saved = source->SaveOrder(order);
        saveOurs.push_back(t.nsecsElapsed() / 1e9);

        QFile::remove(tarFile);
        t.start();
        const bool tarred = Run(QStringLiteral("tar"), QStringList{QStringLiteral("cf"), tarFile, QStringLiteral("-C"), photos} + names)
            && Run(QStringLiteral("sync"), {tarFile});
        saveTheirs.push_back(t.nsecsElapsed() / 1e9);

        // Both start from an empty folder: the program empties temp at start
        // and exit, tar extracts into a new one.
        Empty(AppPath + QStringLiteral("temp/"));
        auto opened = Window();
        t.start();
        const bool openedOk = opened->OpenOrderFile(order);
        openOurs.push_back(t.nsecsElapsed() / 1e9);
        const qsizetype tiles = opened->photoTileIndexes().size();
        opened.reset();

        Empty(extracted);
        auto added = Window();
        t.start();
        const bool untarred = Run(QStringLiteral("tar"), {QStringLiteral("xf"), tarFile, QStringLiteral("-C"), extracted});
        added->AddPictures(extractedPaths);
        openTheirs.push_back(t.nsecsElapsed() / 1e9);
        const qsizetype theirTiles = added->photoTileIndexes().size();
        added.reset();

        if (!saved || !tarred || !openedOk || !untarred || tiles != count || theirTiles != count) {
            std::fprintf(stderr, "round %d went wrong: saved %d tar %d opened %d (%d tiles) untar %d (%d tiles)\n", r + 1,
                         saved, tarred, openedOk, int(tiles), untarred, int(theirTiles));
            std::printf("no ratio: round %d could not be measured\n", r + 1);
            return 1;
        }
        if (!(saveTheirs.back() > 0) || !(openTheirs.back() > 0)) {
            std::printf("no ratio: the yardstick of round %d took no measurable time (save %.6f s, open %.6f s)\n",
                        r + 1, saveTheirs.back(), openTheirs.back());
            return 1;
        }
        std::printf("round %d: save %.2f s, tar cf + sync %.2f s; open %.2f s, tar xf + add %.2f s\n", r + 1,
                    saveOurs.back(), saveTheirs.back(), openOurs.back(), openTheirs.back());
        std::fflush(stdout);
    }
    std::printf("save ratio: %.2f open ratio: %.2f\n", bench::Median(saveOurs) / bench::Median(saveTheirs),
                bench::Median(openOurs) / bench::Median(openTheirs));
    return 0;
}

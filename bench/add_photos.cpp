// Adding photos to the main window's browser (AddPictures on a shown window,
// the default thumbnail workers) against `vipsthumbnail` making thumbnails
// of the same size from the same files, with as many processes as cores:
//   big:   1000 photos of 24 MP (6000 x 4000 noisy JPEGs; distinct names
//          share the content of a few files)
//   small: 1000 photos of 2 MP (1728 x 1152)
// and the growth of adding itself with 2000 and 4000 photos that cost
// nothing to decode (16 x 12 JPEGs). Rounds alternate ours and theirs; the
// medians are printed, ending with
//   add ratio vs vipsthumbnail: big B small S      (their time / ours)
//   scaling 4000/2000: X
// Run by hand (yardstick: tools/install-bench-deps.sh installs vipsthumbnail):
//   add_photos [--rounds N] [--free-rounds N] [--big N] [--small N] [--workers N]
// (default 3 rounds of the two sets, 7 of the free photos, 1000 and 1000
// photos, one worker per core; works in /dev/shm when there is one). The CPU
// seconds of both sides are printed too: on a busy machine the wall-clock
// ratio also measures how the scheduler shares the cores.

#include "frmselvan.h"
#include "globals.h"
#include "imagecontrol.h"
#include "loadres.h"
#include "thumbloader.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <sys/resource.h>
#include <cstdio>
#include <unistd.h>
#include <vector>

#include "benchsupport.h"

namespace {
// `count` photos in `folder`; the first `distinct` are written, the others
// are links to them in turn.
QStringList MakeSet(const QString& folder, const QString& prefix, int count, QSize size, int distinct)
{
    QDir().mkpath(folder);
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        paths << folder + QStringLiteral("%1%2.jpg").arg(prefix).arg(i, 5, 10, QLatin1Char('0'));
        if (i < distinct)
            bench::MakePhoto(size, quint32(i + 1), 64).save(paths.last(), "JPG", 90);
        else if (link(QFile::encodeName(paths[i % distinct]).constData(), QFile::encodeName(paths.last()).constData()) != 0)
            QFile::copy(paths[i % distinct], paths.last());
    }
    return paths;
}

// CPU seconds used so far by this process, or by its finished children.
double CpuSeconds(int who)
{
    rusage u{};
    getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Seconds to add the photos to a fresh shown window.
double Ours(const QStringList& paths, int workers, QSize* box = nullptr)
{
    frmSelvan w;
    w.resize(800, 600);
    w.show();
    QCoreApplication::processEvents();
    if (workers > 0)
        w.setThumbnailWorkers(workers);
    if (box)
        *box = w.ThumbBox();
    QElapsedTimer t;
    t.start();
    w.AddPictures(paths);
    const double s = t.nsecsElapsed() / 1e9;
    if (w.photoTileIndexes().size() != paths.size())
        std::fprintf(stderr, "only %d of %d photos were added\n", int(w.photoTileIndexes().size()), int(paths.size()));
    return s;
}

// Seconds for `processes` vipsthumbnail runs sharing the photos out.
double Theirs(const QString& vips, const QStringList& paths, QSize box, int processes, const QString& out)
{
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    std::vector<QStringList> parts(static_cast<size_t>(processes));
    for (int i = 0; i < paths.size(); ++i)
        parts[size_t(i % processes)] << paths[i];
    QElapsedTimer t;
    t.start();
    std::vector<std::unique_ptr<QProcess>> runs;
    for (const QStringList& part : parts) {
        if (part.isEmpty())
            continue;
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(vips, QStringList{QStringLiteral("--size"), QStringLiteral("%1x%2").arg(box.width()).arg(box.height()),
                                   QStringLiteral("-o"), out + QStringLiteral("/%s.jpg")}
                           + part);
        runs.push_back(std::move(p));
    }
    bool ok = true;
    for (auto& p : runs)
        ok = p->waitForFinished(-1) && p->exitCode() == 0 && ok;
    const double s = t.nsecsElapsed() / 1e9;
    if (!ok)
        std::fprintf(stderr, "vipsthumbnail failed\n");
    return s;
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    InitImageLoading();
    int rounds = 3, freeRounds = 7, bigCount = 1000, smallCount = 1000, workers = 0;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        const int v = args[i + 1].toInt();
        if (args[i] == QLatin1String("--rounds"))
            rounds = std::max(1, v);
        else if (args[i] == QLatin1String("--big"))
            bigCount = std::max(1, v);
        else if (args[i] == QLatin1String("--small"))
            smallCount = std::max(1, v);
        else if (args[i] == QLatin1String("--free-rounds"))
            freeRounds = std::max(1, v);
        else if (args[i] == QLatin1String("--workers"))
            workers = std::max(0, v);
    }
    const QString vips = QStandardPaths::findExecutable(QStringLiteral("vipsthumbnail"));
    if (vips.isEmpty()) {
        std::fprintf(stderr, "vipsthumbnail not found: run tools/install-bench-deps.sh\n");
        return 2;
    }
    const int cores = std::max(1, QThread::idealThreadCount());
    QTemporaryDir dir(bench::ScratchTemplate(QStringLiteral("add_photos")));
    AppPath = dir.path() + QLatin1Char('/');
    ConfigIniPath = AppPath + QStringLiteral("config.ini");
    Res.setDllName(QStringLiteral(LUMORA_APP_DIR "/Language.dll"));
    QFile::copy(QStringLiteral(LUMORA_APP_DIR "/config.ini"), ConfigIniPath);
    Formats = {FormatInfo{QStringLiteral("10x15"), 0.25f, QString(), 10, 15}};

    std::printf("making the photos...\n");
    std::fflush(stdout);
    const QStringList big = MakeSet(AppPath + QStringLiteral("big/"), QStringLiteral("big"), bigCount, {6000, 4000}, 6);
    const QStringList small =
        MakeSet(AppPath + QStringLiteral("small/"), QStringLiteral("small"), smallCount, {1728, 1152}, 24);
    const QStringList free4000 = MakeSet(AppPath + QStringLiteral("free/"), QStringLiteral("free"), 4000, {16, 12}, 1);
    const QStringList free2000 = free4000.mid(0, 2000);
    std::printf("big %.1f MB, small %.1f MB each; %d cores\n", QFileInfo(big[0]).size() / 1e6,
                QFileInfo(small[0]).size() / 1e6, cores);

    QSize box;
    Ours(small.mid(0, 8), workers, &box); // warm-up, and the thumbnail size
    Theirs(vips, small.mid(0, 8), box, cores, AppPath + QStringLiteral("out"));
    std::vector<double> oursBig, theirsBig, oursSmall, theirsSmall, t2000, t4000;
    // CPU time tells the work done apart from what other programs on the
    // machine take from both sides.
    std::vector<double> cpuOursBig, cpuTheirsBig, cpuOursSmall, cpuTheirsSmall;
    const auto timed = [](std::vector<double>& cpu, int who, auto run) {
        const double before = CpuSeconds(who);
        const double wall = run();
        cpu.push_back(CpuSeconds(who) - before);
        return wall;
    };
    const QString out = AppPath + QStringLiteral("out");
    for (int r = 0; r < rounds; ++r) {
        oursBig.push_back(timed(cpuOursBig, RUSAGE_SELF, [&] { return Ours(big, workers); }));
        theirsBig.push_back(timed(cpuTheirsBig, RUSAGE_CHILDREN, [&] { return Theirs(vips, big, box, cores, out); }));
        oursSmall.push_back(timed(cpuOursSmall, RUSAGE_SELF, [&] { return Ours(small, workers); }));
        theirsSmall.push_back(timed(cpuTheirsSmall, RUSAGE_CHILDREN, [&] { return Theirs(vips, small, box, cores, out); }));
        std::printf("round %d: big ours %.2f s vips %.2f s; small ours %.2f s vips %.2f s\n", r + 1, oursBig.back(),
                    theirsBig.back(), oursSmall.back(), theirsSmall.back());
        std::fflush(stdout);
    }
    // Cheap runs: more of them steady the median.
    for (int r = 0; r < freeRounds; ++r) {
        t2000.push_back(Ours(free2000, workers));
        t4000.push_back(Ours(free4000, workers));
        std::printf("free round %d: 2000 photos %.2f s, 4000 photos %.2f s\n", r + 1, t2000.back(), t4000.back());
        std::fflush(stdout);
    }
    std::printf("cpu s: big ours %.1f vips %.1f; small ours %.1f vips %.1f\n", bench::Median(cpuOursBig),
                bench::Median(cpuTheirsBig), bench::Median(cpuOursSmall), bench::Median(cpuTheirsSmall));
    std::printf("add ratio vs vipsthumbnail: big %.2f small %.2f\n", bench::Median(theirsBig) / bench::Median(oursBig),
                bench::Median(theirsSmall) / bench::Median(oursSmall));
    std::printf("scaling 4000/2000: %.2f\n", bench::Median(t4000) / bench::Median(t2000));
    return 0;
}

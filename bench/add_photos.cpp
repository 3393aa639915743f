// Adding photos to the main window's browser (AddPictures on a shown window,
// the default thumbnail workers, timed until every tile is made and the
// window has painted) against `vipsthumbnail` making thumbnails of the same
// size from the same files, with as many processes as cores:
//   big:   1000 photos of 24 MP (6000 x 4000)
//   small: 1000 photos of 2 MP (1728 x 1152)
// all distinct files of photo-like content (gradient, shapes, mild grain) in
// the ordinary temporary folder, and the growth of adding itself with 2000
// and 4000 distinct photos that cost nothing to decode (16 x 12 JPEGs).
// Rounds alternate ours and theirs; the medians are printed, ending with
//   add ratio vs vipsthumbnail: big B small S      (their time / ours)
//   scaling 4000/2000: X
//   memory per tile KB: M
// M is the peak resident growth of adding 2000 distinct 2-MP photos to a
// fresh window and paging through them, per photo. A time that cannot be measured (a failed or
// incomplete run) stops the benchmark with a message and exit status 1.
// Run by hand (yardstick: tools/install-bench-deps.sh installs vipsthumbnail):
//   add_photos [--rounds N] [--free-rounds N] [--big N] [--small N] [--workers N] [--memory N]
// (default 3 rounds of the two sets, 7 of the free photos, 1000 and 1000
// photos, one worker per core, 2000 photos for the memory). The CPU seconds
// of both sides are printed too: on a busy machine the wall-clock ratio also
// measures how the scheduler shares the cores.

#include "frmselvan.h"
#include "globals.h"
#include "imagecontrol.h"
#include "loadres.h"
#include "thumbloader.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <vector>

#include "benchsupport.h"

namespace {
// Grain of +-4 levels: a photo's noise, not a test pattern's.
constexpr int MildGrain = 8;

// CPU seconds used so far by this process, or by its finished children.
double CpuSeconds(int who)
{
    rusage u{};
    getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// A field of /proc/self/status in KiB; -1 when it cannot be read.
qint64 StatusKiB(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// A fresh main window as the program shows it.
std::unique_ptr<frmSelvan> ShownWindow(int workers)
{
    auto w = std::make_unique<frmSelvan>();
    w->show();
    QCoreApplication::processEvents();
    if (workers > 0)
        w->setThumbnailWorkers(workers);
    return w;
}

// Adds the photos and lets the window paint; false when not every photo
// became a tile.
bool AddAll(frmSelvan& w, const QStringList& paths)
{
    w.AddPictures(paths);
    QCoreApplication::processEvents();
    if (w.photoTileIndexes().size() == paths.size())
        return true;
    std::fprintf(stderr, "only %d of %d photos were added\n", int(w.photoTileIndexes().size()), int(paths.size()));
    return false;
}

// Seconds until every photo shows as a tile in a fresh shown window; -1
// when one did not.
double Ours(const QStringList& paths, int workers, QSize* box = nullptr)
{
    const auto w = ShownWindow(workers);
    if (box)
        *box = w->ThumbBox();
    QElapsedTimer t;
    t.start();
    const bool ok = AddAll(*w, paths);
    const double s = t.nsecsElapsed() / 1e9;
    return ok ? s : -1;
}

// Seconds for `processes` vipsthumbnail runs sharing the photos out; -1 when
// one failed.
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
        ok = p->waitForFinished(-1) && p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0 && ok;
    const double s = t.nsecsElapsed() / 1e9;
    const int made = int(QDir(out).entryList(QDir::Files).size());
    if (ok && made == paths.size())
        return s;
    std::fprintf(stderr, "vipsthumbnail failed (%d of %d thumbnails)\n", made, int(paths.size()));
    return -1;
}

// Peak resident growth in KiB per photo while a fresh window adds them and
// the browser is then paged through from top to bottom, every tile painted;
// -1 when it cannot be measured.
double MemoryPerTile(const QStringList& paths, int workers)
{
    const auto w = ShownWindow(workers);
    // Writing 5 sets the peak back to the resident size now (Linux).
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    if (!reset.open(QIODevice::WriteOnly) || reset.write("5") != 1)
        return -1;
    reset.close();
    const qint64 before = StatusKiB("VmRSS:");
    if (!AddAll(*w, paths))
        return -1;
    if (auto* bar = w->findChild<QScrollBar*>(QStringLiteral("VScroll1")); bar && bar->isVisible()) {
        for (int v = 0; v < bar->maximum(); v += std::max(1, bar->pageStep())) {
            bar->setValue(v);
            QCoreApplication::processEvents();
        }
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
    }
    const qint64 peak = StatusKiB("VmHWM:");
    if (before < 0 || peak < 0)
        return -1;
    return double(peak - before) / double(paths.size());
}

// The program's files in `folder` (its settings, the text table's DLL) and
// one format.
void SetUpProgram(const QString& folder)
{
    AppPath = folder + QLatin1Char('/');
    ConfigIniPath = AppPath + QStringLiteral("config.ini");
    Res.setDllName(QStringLiteral(LUMORA_APP_DIR "/Language.dll"));
    if (!QFileInfo::exists(ConfigIniPath))
        QFile::copy(QStringLiteral(LUMORA_APP_DIR "/config.ini"), ConfigIniPath);
    Formats = {FormatInfo{QStringLiteral("10x15"), 0.25f, QString(), 10, 15}};
}

// MemoryPerTile in a process of its own, whose heap has not held the
// photo maker's pictures or the timed rounds' leftovers: those would be
// reused unseen. Started as `add_photos --memory-of FOLDER N WORKERS`.
int MemoryChild(const QStringList& args)
{
    const QString folder = args.value(2);
    const int count = args.value(3).toInt();
    SetUpProgram(folder);
    QStringList paths;
    for (const QString& name : QDir(folder + QStringLiteral("/small")).entryList({QStringLiteral("*.jpg")}, QDir::Files,
                                                                                 QDir::Name))
        paths << folder + QStringLiteral("/small/") + name;
    paths = paths.mid(0, count);
    if (paths.size() != count || count < 16)
        return 1;
    const int workers = args.value(4).toInt();
    if (Ours(paths.mid(count - 8), workers) < 0) // fonts, plugins, the first window
        return 1;
    std::printf("MEMORY %.3f\n", MemoryPerTile(paths.mid(0, count - 8), workers));
    return 0;
}

// Runs MemoryChild; -1 when it gave no figure.
double MemoryPerTileApart(const QString& folder, int count, int workers)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--memory-of"), folder, QString::number(count), QString::number(workers)});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return -1;
    const QByteArray out = child.readAllStandardOutput();
    const int at = out.indexOf("MEMORY ");
    return at < 0 ? -1 : out.mid(at + 7).trimmed().split('\n').value(0).toDouble();
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    InitImageLoading();
    if (app.arguments().value(1) == QLatin1String("--memory-of"))
        return MemoryChild(app.arguments());
    int rounds = 3, freeRounds = 7, bigCount = 1000, smallCount = 1000, workers = 0, memoryCount = 2000;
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
        else if (args[i] == QLatin1String("--memory"))
            memoryCount = std::max(1, v);
    }
    const QString vips = QStandardPaths::findExecutable(QStringLiteral("vipsthumbnail"));
    if (vips.isEmpty()) {
        std::fprintf(stderr, "vipsthumbnail not found: run tools/install-bench-deps.sh\n");
        return 2;
    }
    const int cores = std::max(1, QThread::idealThreadCount());
    QTemporaryDir dir(QDir::temp().filePath(QStringLiteral("add_photos-XXXXXX")));
    SetUpProgram(dir.path());

    std::printf("making the photos in %s...\n", qPrintable(dir.path()));
    std::fflush(stdout);
    // The small set is the first part of the memory set; seeds never repeat.
    const QStringList big = bench::WritePhotos(AppPath + QStringLiteral("big"), QStringLiteral("big"), bigCount,
                                               {6000, 4000}, MildGrain, 1);
    const QStringList many = bench::WritePhotos(AppPath + QStringLiteral("small"), QStringLiteral("small"),
                                                std::max(smallCount, memoryCount + 8), {1728, 1152}, MildGrain, 100001);
    const QStringList free4000 =
        bench::WritePhotos(AppPath + QStringLiteral("free"), QStringLiteral("free"), 4000, {16, 12}, MildGrain, 200001);
    if (big.isEmpty() || many.isEmpty() || free4000.isEmpty()) {
        std::fprintf(stderr, "the photos could not be written\n");
        return 1;
    }
    const QStringList small = many.mid(0, smallCount);
    const QStringList free2000 = free4000.mid(0, 2000);
    std::printf("big %.1f MB, small %.1f MB each; %d cores\n", QFileInfo(big[0]).size() / 1e6,
                QFileInfo(small[0]).size() / 1e6, cores);

    QSize box;
    // Warm-up (fonts, plugins, the thumbnail size), then the memory while
    // the heap is still young.
    const QString out = AppPath + QStringLiteral("out");
    if (!bench::Measured(Ours(small.mid(0, 8), workers, &box), "adding (warm-up)")
        || !bench::Measured(Theirs(vips, small.mid(0, 8), box, cores, out), "vipsthumbnail (warm-up)"))
        return 1;
    const double perTile = MemoryPerTileApart(dir.path(), memoryCount + 8, workers);

    std::vector<double> oursBig, theirsBig, oursSmall, theirsSmall, t2000, t4000;
    // CPU time tells the work done apart from what other programs on the
    // machine take from both sides.
    std::vector<double> cpuOursBig, cpuTheirsBig, cpuOursSmall, cpuTheirsSmall;
    bool measured = true;
    const auto timed = [&measured](std::vector<double>& wall, std::vector<double>& cpu, int who, const char* what,
                                   auto run) {
        const double before = CpuSeconds(who);
        const double s = run();
        cpu.push_back(CpuSeconds(who) - before);
        wall.push_back(s);
        measured = bench::Measured(s, what) && measured;
    };
    for (int r = 0; r < rounds && measured; ++r) {
        // Alternating which side goes first, so neither always meets the
        // other's leftovers (page cache, freed memory).
        const auto ours = [&] {
            timed(oursBig, cpuOursBig, RUSAGE_SELF, "adding the big set", [&] { return Ours(big, workers); });
            timed(oursSmall, cpuOursSmall, RUSAGE_SELF, "adding the small set", [&] { return Ours(small, workers); });
        };
        const auto theirs = [&] {
            timed(theirsBig, cpuTheirsBig, RUSAGE_CHILDREN, "vipsthumbnail on the big set",
                  [&] { return Theirs(vips, big, box, cores, out); });
            timed(theirsSmall, cpuTheirsSmall, RUSAGE_CHILDREN, "vipsthumbnail on the small set",
                  [&] { return Theirs(vips, small, box, cores, out); });
        };
        if (r % 2 == 0) {
            ours();
            theirs();
        } else {
            theirs();
            ours();
        }
        if (!measured)
            break;
        std::printf("round %d: big ours %.2f s vips %.2f s; small ours %.2f s vips %.2f s\n", r + 1, oursBig.back(),
                    theirsBig.back(), oursSmall.back(), theirsSmall.back());
        std::fflush(stdout);
    }
    if (!measured)
        return 1;
    // Cheap runs: more of them steady the median.
    for (int r = 0; r < freeRounds; ++r) {
        t2000.push_back(Ours(free2000, workers));
        t4000.push_back(Ours(free4000, workers));
        if (!bench::Measured(t2000.back(), "adding 2000 free photos")
            || !bench::Measured(t4000.back(), "adding 4000 free photos"))
            return 1;
        std::printf("free round %d: 2000 photos %.2f s, 4000 photos %.2f s\n", r + 1, t2000.back(), t4000.back());
        std::fflush(stdout);
    }
    std::printf("cpu s: big ours %.1f vips %.1f; small ours %.1f vips %.1f\n", bench::Median(cpuOursBig),
                bench::Median(cpuTheirsBig), bench::Median(cpuOursSmall), bench::Median(cpuTheirsSmall));
    std::printf("add ratio vs vipsthumbnail: big %.2f small %.2f\n", bench::Median(theirsBig) / bench::Median(oursBig),
                bench::Median(theirsSmall) / bench::Median(oursSmall));
    std::printf("scaling 4000/2000: %.2f\n", bench::Median(t4000) / bench::Median(t2000));
    if (perTile < 0) {
        std::fprintf(stderr, "memory per tile could not be measured (/proc/self/clear_refs or status)\n");
        return 1;
    }
    std::printf("memory per tile KB: %.0f\n", perTile);
    return 0;
}

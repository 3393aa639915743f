// The photo editor's speed on today's photos. Run by hand:
//   editor_adjust [rounds]   (default 7; works in the temporary folder)
//
// Needs ImageMagick's /usr/bin/convert and libjpeg's /usr/bin/djpeg and
// /usr/bin/cjpeg as yardsticks (tools/install-bench-deps.sh installs them).
//
// Measurements on generated photos, in alternating rounds, medians:
// - preview: one slider step of each of the four dialogs on a 6000 x 4000
//   photo in the real editor window, from the call until the view has
//   repainted (the exact view of a sharpen step, made meanwhile on a helper
//   thread, is reported on stderr);
// - full: what the customer waits for from a slider step on that photo,
//   freshly opened, until its tile shows the edit: the step, the slider
//   dialog's OK (the full picture decoded) and the editor's OK (adjusted at
//   full size, the working copy written as a JPEG of quality 90, the tile
//   reloaded), in the real editor over the real main window; against
//   ImageMagick doing the same as one command,
//   `convert photo.jpg <op> -quality 90 out.jpg`;
// - floor: `djpeg` and `cjpeg -quality 90` of the same photo, two whole
//   processes; the "editor ok" line is the brightness and contrast step;
// - open: a new editor window opened at a 12-MP photo, until the view has
//   painted it;
// - open from the main window: a double-click on the tile of the 24-MP
//   photo until the editor has painted the photo.
// A yardstick that fails or whose time cannot be measured ends the run with
// a message and exit status 1: no ratio is printed for it.

#include "editorhost.h"
#include "frmfotka.h"
#include "frmselvan.h"
#include "globals.h"
#include "imagecontrol.h"
#include "loadres.h"
#include "photoeditor.h"
#include "photoview.h"
#include "tilette.h"
#include "windowhooks.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

#include "benchsupport.h"

namespace {
const char* const Convert = "/usr/bin/convert";
const char* const Djpeg = "/usr/bin/djpeg";
const char* const Cjpeg = "/usr/bin/cjpeg";
constexpr int Quality = 90;

double Ms(const std::function<void()>& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

// Wall time of one whole yardstick process, or nothing when it failed.
std::optional<double> Run(const char* program, const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer t;
    t.start();
    p.start(QString::fromLatin1(program), args);
    if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    const double ms = t.nsecsElapsed() / 1e6;
    if (ms > 0)
        return ms;
    std::fprintf(stderr, "%s: no time could be measured (%.3f ms)\n", program, ms);
    return std::nullopt;
}

struct Kind {
    const char* name;
    QStringList magick;                  // ImageMagick's nearest operation
    std::function<void(frmFotka&)> step; // one slider step in the editor
};

// Keeps the events running until `done` or the time is up.
bool WaitFor(const std::function<bool()>& done, int ms = 60000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// Times double-clicks on a tile until the editor it opens has painted the
// photo, then closes the editor.
class OpenTimer : public QObject {
public:
    double run(Tilette* tile)
    {
        painted_ = -1;
        qApp->installEventFilter(this);
        const QPoint at(tile->width() / 2, tile->height() / 3);
        QMouseEvent release(QEvent::MouseButtonRelease, at, tile->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QMouseEvent dbl(QEvent::MouseButtonDblClick, at, tile->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
        clock_.start();
        QApplication::sendEvent(tile, &dbl); // returns once the editor has closed
        QApplication::sendEvent(tile, &release);
        qApp->removeEventFilter(this);
        return painted_;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* view = qobject_cast<PhotoView*>(watched);
        if (painted_ < 0 && view && event->type() == QEvent::Paint && !view->shownImage().isNull()) {
            // After this paint has run: the time, then the editor goes.
            QTimer::singleShot(0, view, [this, view] {
                if (painted_ >= 0)
                    return;
                painted_ = clock_.nsecsElapsed() / 1e6;
                if (auto* editor = qobject_cast<frmFotka*>(view->window()))
                    editor->Command(QStringLiteral("Preklici"));
            });
        }
        return false;
    }

private:
    QElapsedTimer clock_;
    double painted_ = -1;
};
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    InitImageLoading();
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    for (const char* tool : {Convert, Djpeg, Cjpeg})
        if (!QFile::exists(QString::fromLatin1(tool))) {
            std::fprintf(stderr,
                         "usage: editor_adjust [rounds]\n%s not found: install the yardsticks with "
                         "tools/install-bench-deps.sh\n",
                         tool);
            return 2;
        }
    QTemporaryDir dir(bench::ScratchTemplate(QStringLiteral("editor_adjust")));
    AppPath = dir.path() + QLatin1Char('/');
    ConfigIniPath = AppPath + QStringLiteral("config.ini");
    Res.setDllName(QStringLiteral(LUMORA_APP_DIR "/Language.dll"));
    QFile::copy(QStringLiteral(LUMORA_APP_DIR "/config.ini"), ConfigIniPath);
    Formats = {FormatInfo{QStringLiteral("10x15"), 0.25f, QString(), 10, 15}};
    Hooks().openEditor = OpenPhotoEditor;

    const QString photos = dir.filePath(QStringLiteral("photos"));
    QDir().mkpath(photos);
    const QString big = photos + QStringLiteral("/photo24.jpg");
    const QString twelve1 = photos + QStringLiteral("/photo12a.jpg");
    const QString twelve2 = photos + QStringLiteral("/photo12b.jpg");
    const QString out = dir.filePath(QStringLiteral("out.jpg"));
    const QString ppm = dir.filePath(QStringLiteral("out.ppm"));
    const QString working = AppPath + QStringLiteral("pictures");
    std::fprintf(stderr, "making photos in %s ...\n", qPrintable(dir.path()));
    bench::MakePhoto(QSize(6000, 4000), 1, 16).save(big, "JPG", Quality);
    bench::MakePhoto(QSize(4000, 3000), 2, 16).save(twelve1, "JPG", Quality);
    bench::MakePhoto(QSize(4000, 3000), 3, 16).save(twelve2, "JPG", Quality);

    const std::vector<Kind> kinds = {
        {"bc",
         {QStringLiteral("-brightness-contrast"), QStringLiteral("20x30")},
         [](frmFotka& e) {
             e.BC_B = 20;
             e.BC_C = 30;
             e.ChangeBC();
         }},
        {"rgb",
         {QStringLiteral("-channel"), QStringLiteral("R"), QStringLiteral("-evaluate"), QStringLiteral("add"),
          QStringLiteral("20%"), QStringLiteral("+channel")},
         [](frmFotka& e) {
             e.RGB_Red = 20;
             e.RGB_Green = 0;
             e.RGB_Blue = 0;
             e.ChangeRGB();
         }},
        {"hsl",
         {QStringLiteral("-modulate"), QStringLiteral("110,130,120")},
         [](frmFotka& e) {
             e.HSL_H = 20;
             e.HSL_S = 30;
             e.HSL_L = 10;
             e.ChangeHSL();
         }},
        {"sharpen",
         {QStringLiteral("-sharpen"), QStringLiteral("1x1")},
         [](frmFotka& e) {
             e.SS_SH = 6;
             e.SS_SO = 1;
             e.ChangeSS();
         }},
    };

    frmSelvan main;
    main.resize(800, 600);
    main.show();
    Tilette* bigTile = main.AddPhotoTile(big);
    main.AddPhotoTile(twelve1);
    main.AddPhotoTile(twelve2);
    const QList<int> tiles = main.photoTileIndexes();
    if (!bigTile || tiles.size() != 3) {
        std::fprintf(stderr, "the photos could not be added to the main window\n");
        return 1;
    }
    QCoreApplication::processEvents();
    SelvanEditorHost host(main);

    // Full: the editor over the main window against one ImageMagick command, alternating.
    std::vector<double> fullRatio, floorMs;
    double okOurs = 0, okConvert = 0;
    {
        frmFotka editor(host);
        for (const Kind& k : kinds) {
            std::vector<double> ours, theirs;
            for (int r = 0; r < rounds; ++r) {
                QDir(working).removeRecursively();
                EditList = {EditItem{big, tiles[0]}};
                editor.show();
                editor.ShowImage(0); // afresh: only the view-sized picture decoded
                QCoreApplication::processEvents();
                ours.push_back(Ms([&] {
                    editor.imgXSource = editor.imgXDest->picture(); // the dialog opens
                    k.step(editor);
                    if (!editor.HoldFullPicture()) // the dialog's OK
                        return;
                    editor.Command(QStringLiteral("Vredu"));
                }));
                if (!QFile::exists(working + QStringLiteral("/photo24.jpg")) ||
                    main.ThumbTag(tiles[0]) != working + QStringLiteral("/photo24.jpg|0|")) {
                    std::fprintf(stderr, "the editor's OK wrote no working copy for the tile\n");
                    return 1;
                }
                main.ReloadTile(big, tiles[0]);
                const auto t = Run(Convert, QStringList{big} + k.magick +
                                                QStringList{QStringLiteral("-quality"), QString::number(Quality), out});
                if (!t) {
                    std::fprintf(stderr, "%s failed or could not be timed: no ratio is given\n", Convert);
                    return 1;
                }
                theirs.push_back(*t);
                if (&k == &kinds.front()) {
                    const auto d = Run(Djpeg, {QStringLiteral("-outfile"), ppm, big});
                    const auto c = Run(Cjpeg, {QStringLiteral("-quality"), QString::number(Quality),
                                               QStringLiteral("-outfile"), out, ppm});
                    if (!d || !c) {
                        std::fprintf(stderr, "%s or %s failed or could not be timed: no ratio is given\n", Djpeg, Cjpeg);
                        return 1;
                    }
                    floorMs.push_back(*d + *c);
                }
            }
            const double o = bench::Median(ours), t = bench::Median(theirs);
            std::fprintf(stderr, "full %-8s ours %.1f ms, ImageMagick %.1f ms\n", k.name, o, t);
            if (!bench::Measured(t / 1e3, Convert))
                return 1;
            fullRatio.push_back(o / t);
            if (&k == &kinds.front()) {
                okOurs = o;
                okConvert = t;
            }
        }
    }
    const double floor = bench::Median(floorMs);
    if (!bench::Measured(floor / 1e3, "djpeg + cjpeg"))
        return 1;

    // Preview and open, in the real editor window.
    std::vector<double> previewMs, exactMs, openMs, mainOpenMs;
    {
        EditList = {EditItem{twelve1, tiles[1]}, EditItem{twelve2, tiles[2]}, EditItem{big, tiles[0]}};
        for (int r = 0; r < rounds; ++r) {
            openMs.push_back(Ms([&] {
                frmFotka fresh(host);
                fresh.show();
                fresh.ShowImage(r % 2);
                fresh.imgXDest->repaint();
            }));
        }
        frmFotka editor(host);
        editor.show();
        editor.ShowImage(2);
        editor.imgXDest->repaint();
        std::vector<std::vector<double>> steps(kinds.size());
        for (int r = 0; r < rounds; ++r)
            for (size_t i = 0; i < kinds.size(); ++i) {
                editor.imgXSource = editor.imgXDest->picture(); // what opening a dialog does
                QElapsedTimer t;
                t.start();
                kinds[i].step(editor);
                editor.imgXDest->repaint();
                steps[i].push_back(t.nsecsElapsed() / 1e6);
                // The exact view, before the next step is timed.
                if (!WaitFor([&] { return editor.imgXDest->showsExactView(); })) {
                    std::fprintf(stderr, "the exact view of %s never came\n", kinds[i].name);
                    return 1;
                }
                if (i == 3)
                    exactMs.push_back(t.nsecsElapsed() / 1e6);
                editor.imgXDest->setPicture(editor.imgXSource); // Cancel
            }
        for (const auto& s : steps)
            previewMs.push_back(bench::Median(s));
        editor.hide();
    }
    {
        OpenTimer timer;
        main.ReloadTile(big, tiles[0]);
        for (int r = 0; r < rounds; ++r) {
            const double ms = timer.run(main.thumbnail(tiles[0]));
            if (ms < 0) {
                std::fprintf(stderr, "the double-click opened no editor that painted the photo\n");
                return 1;
            }
            mainOpenMs.push_back(ms);
        }
    }
    std::fprintf(stderr, "sharpen's exact view after %.1f ms\n", bench::Median(exactMs));
    std::fprintf(stderr, "first editor open from the main window %.1f ms, slowest %.1f ms\n", mainOpenMs.front(),
                 *std::max_element(mainOpenMs.begin(), mainOpenMs.end()));

    std::printf("preview ms: bc %.1f rgb %.1f hsl %.1f sharpen %.1f\n", previewMs[0], previewMs[1], previewMs[2],
                previewMs[3]);
    std::printf("full ratio vs ImageMagick: bc %.2f rgb %.2f hsl %.2f sharpen %.2f\n", fullRatio[0], fullRatio[1],
                fullRatio[2], fullRatio[3]);
    std::printf("open ms: %.1f\n", bench::Median(openMs));
    std::printf("editor open from the main window ms: %.1f\n", bench::Median(mainOpenMs));
    std::printf("editor ok ms: ours %.1f convert %.1f floor %.1f\n", okOurs, okConvert, floor);
    std::printf("ok ratio vs ImageMagick: %.2f floor %.2f\n", okOurs / okConvert, okOurs / floor);
    return 0;
}

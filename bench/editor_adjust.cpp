// The photo editor's speed on today's photos. Run by hand:
//   editor_adjust [rounds]   (default 7; works in /dev/shm when there is one)
//
// Needs ImageMagick's /usr/bin/convert as the yardstick
// (tools/install-bench-deps.sh installs it).
//
// Three measurements on generated photos, in alternating rounds, medians:
// - preview: one slider step of each of the four dialogs on a 6000 x 4000
//   photo in the real editor window, from the call until the view has
//   repainted;
// - full: the full-size adjustment that OK and the write-back keep, on the
//   same photo, against ImageMagick's nearest operation on the same file.
//   ImageMagick's time is the adjustment alone: each round runs
//   `convert photo.jpg null:` (read, no operation) and
//   `convert photo.jpg <op> null:` back to back and takes the difference;
// - open: a 12-MP photo into the editor (stepping forward from another),
//   until the view has repainted.

#include "editorhost.h"
#include "frmfotka.h"
#include "globals.h"
#include "imageadjust.h"
#include "imagecontrol.h"
#include "imageops.h"
#include "ordertable.h"
#include "photoview.h"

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
#include <functional>
#include <vector>

#include "benchsupport.h"

namespace {
const char* const Convert = "/usr/bin/convert";

double Ms(const std::function<void()>& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

// Wall time of one ImageMagick run, or a negative number when it failed.
double RunConvert(const QStringList& args)
{
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(QString::fromLatin1(Convert), args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return -1;
    return t.nsecsElapsed() / 1e6;
}

class BenchHost : public EditorHost {
public:
    OrderTable& orderTable() override { return table_; }
    void ShowPic(const QString&, int) override {}
    void TickTile(int) override {}

private:
    OrderTable table_;
};

struct Kind {
    const char* name;
    QStringList magick;                           // ImageMagick's nearest operation
    std::function<QImage(const QImage&, QImage)> full; // ours, full size, into a spare picture
    std::function<void(frmFotka&)> step;          // one slider step in the editor
};
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    InitImageLoading();
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    if (!QFile::exists(QString::fromLatin1(Convert))) {
        std::fprintf(stderr,
                     "usage: editor_adjust [rounds]\n%s not found: install the yardsticks with "
                     "tools/install-bench-deps.sh\n",
                     Convert);
        return 2;
    }
    QTemporaryDir dir(bench::ScratchTemplate(QStringLiteral("editor_adjust")));
    const QString big = dir.filePath(QStringLiteral("photo24.jpg"));
    const QString twelve1 = dir.filePath(QStringLiteral("photo12a.jpg"));
    const QString twelve2 = dir.filePath(QStringLiteral("photo12b.jpg"));
    std::fprintf(stderr, "making photos in %s ...\n", qPrintable(dir.path()));
    bench::MakePhoto(QSize(6000, 4000), 1, 16).save(big, "JPG", 90);
    bench::MakePhoto(QSize(4000, 3000), 2, 16).save(twelve1, "JPG", 90);
    bench::MakePhoto(QSize(4000, 3000), 3, 16).save(twelve2, "JPG", 90);

    const std::vector<Kind> kinds = {
        {"bc",
         {QStringLiteral("-brightness-contrast"), QStringLiteral("20x30")},
         [](const QImage& in, QImage spare) { return AdjustBrightnessContrast(in, 20, 30, std::move(spare)); },
         [](frmFotka& e) {
             e.BC_B = 20;
             e.BC_C = 30;
             e.ChangeBC();
         }},
        {"rgb",
         {QStringLiteral("-channel"), QStringLiteral("R"), QStringLiteral("-evaluate"), QStringLiteral("add"),
          QStringLiteral("20%"), QStringLiteral("+channel")},
         [](const QImage& in, QImage spare) { return AdjustColourBalance(in, 20, 0, 0, std::move(spare)); },
         [](frmFotka& e) {
             e.RGB_Red = 20;
             e.ChangeRGB();
         }},
        {"hsl",
         {QStringLiteral("-modulate"), QStringLiteral("110,130,120")},
         [](const QImage& in, QImage spare) { return AdjustHueSatLight(in, 20, 30, 10, std::move(spare)); },
         [](frmFotka& e) {
             e.HSL_H = 20;
             e.HSL_S = 30;
             e.HSL_L = 10;
             e.ChangeHSL();
         }},
        {"sharpen",
         {QStringLiteral("-sharpen"), QStringLiteral("1x1")},
         [](const QImage& in, QImage spare) { return SharpenSoften(in, 6, 1, std::move(spare)); },
         [](frmFotka& e) {
             e.SS_SH = 6;
             e.SS_SO = 1;
             e.ChangeSS();
         }},
    };

    // Full size, ours against ImageMagick's, alternating.
    const QImage photo = LoadImageFile(big);
    std::vector<double> fullRatio;
    for (const Kind& k : kinds) {
        std::vector<double> ours, theirs;
        QImage result = k.full(photo, {}); // the spare picture of every later round
        for (int r = 0; r < rounds; ++r) {
            ours.push_back(Ms([&] { result = k.full(photo, std::move(result)); }));
            const double plain = RunConvert({big, QStringLiteral("null:")});
            const double op = RunConvert(QStringList{big} + k.magick + QStringList{QStringLiteral("null:")});
            if (plain < 0 || op < 0) {
                std::fprintf(stderr, "%s failed\n", Convert);
                return 1;
            }
            theirs.push_back(op - plain);
        }
        const double o = bench::Median(ours), t = bench::Median(theirs);
        std::fprintf(stderr, "full %-8s ours %.1f ms, ImageMagick %.1f ms\n", k.name, o, t);
        fullRatio.push_back(t > 0 ? o / t : 0);
    }

    // Preview and open, in the real editor window.
    AppPath = dir.path() + QLatin1Char('/');
    BenchHost host;
    EditList = {EditItem{twelve1, 1}, EditItem{twelve2, 2}, EditItem{big, 3}};
    std::vector<double> previewMs;
    std::vector<double> openMs;
    {
        frmFotka editor(host);
        editor.show();
        QCoreApplication::processEvents();
        for (int r = 0; r < rounds; ++r) {
            editor.ShowImage(0);
            QCoreApplication::processEvents();
            openMs.push_back(Ms([&] {
                editor.Command(QStringLiteral("forward"));
                editor.imgXDest->repaint();
            }));
        }
        editor.ShowImage(2);
        editor.imgXDest->repaint();
        std::vector<std::vector<double>> steps(kinds.size());
        for (int r = 0; r < rounds; ++r)
            for (size_t i = 0; i < kinds.size(); ++i) {
                editor.imgXSource = editor.imgXDest->picture(); // what opening a dialog does
                steps[i].push_back(Ms([&] {
                    kinds[i].step(editor);
                    editor.imgXDest->repaint();
                }));
                editor.imgXDest->setPicture(editor.imgXSource); // Cancel
            }
        for (const auto& s : steps)
            previewMs.push_back(bench::Median(s));
    }

    std::printf("preview ms: bc %.1f rgb %.1f hsl %.1f sharpen %.1f\n", previewMs[0], previewMs[1], previewMs[2],
                previewMs[3]);
    std::printf("full ratio vs ImageMagick: bc %.2f rgb %.2f hsl %.2f sharpen %.2f\n", fullRatio[0], fullRatio[1],
                fullRatio[2], fullRatio[3]);
    std::printf("open ms: %.1f\n", bench::Median(openMs));
    return 0;
}

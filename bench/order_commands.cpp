// Order commands over many photos, through the calls the main window makes:
//   add        a format given to every selected photo (the format bar's hover
//              button), each photo already having one line: two lines each after it
//   selectall  Select all with two lines per photo (the markers are refreshed)
//   save       the order text a save writes: every photo once, each line naming
//              its photo as the container stores it (WriteOrderText, as SaveOrder)
//   remove     that format taken from every selected photo (its marker)
//   open       the saved text read back into an emptied order, as Open reads
//              order.txt (ReadOrderText with the grid's updates off)
// for 800 and 1600 photos; and
//   withdrawn  a format the lab withdrew, used by every line of a 16,000-line
//              order, taken out by the reload of the lab settings (one message
//              per line, answered by the bench's seams)
// Save and open leave the photos' bytes out: a
// container holds at most 1365 files, and copying them grows with the photos
// anyway (open_order measures that against tar). The 800-photo order is the
// yardstick: rounds alternate the sizes, the medians are printed, ending with
//   order commands ms at 1600: add A remove R selectall S save V open O
//   scaling 1600/800: add a remove r selectall s save v open o
//   withdrawn format ms at 16000: W
// Run by hand:  order_commands [--rounds N]   (default 5; works in the
// temporary folder)

#include "formatpanel.h"
#include "frmselvan.h"
#include "globals.h"
#include "imagecontrol.h"
#include "loadres.h"
#include "ordergrid.h"
#include "ordertable.h"
#include "ordertext.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "benchseams.h"
#include "benchsupport.h"

namespace {
constexpr int Sizes[] = {800, 1600};
constexpr int WithdrawnLines = 16000;

struct Times {
    std::vector<double> add, remove, selectAll, save, open;
};

// The mouse over format k's cell, so that the hover button carries it.
void Hover(FormatPanel* panel, int k)
{
    const QPoint at = FormatCellPos(k, panel->width(), panel->firstRowLastFormat()) + QPoint(10, 10);
    QMouseEvent e(QEvent::MouseMove, at, panel->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &e);
}

bool Round(const QStringList& photos, const QString& folder, Times& times)
{
    const int n = int(photos.size());
    auto w = std::make_unique<frmSelvan>();
    w->resize(800, 600);
    w->show();
    QCoreApplication::processEvents();
    w->AddPictures(photos);
    OrderTable* table = w->table();
    FormatPanel* panel = w->formatPanel();
    w->SelectAll();
    Hover(panel, 0);
    panel->AddHoveredFormat();
    bool ok = int(w->photoTileIndexes().size()) == n && table->LineCount() == n;

    QElapsedTimer t;
    Hover(panel, 1);
    t.start();
    panel->AddHoveredFormat();
    times.add.push_back(bench::ElapsedMs(t));
    ok = ok && table->LineCount() == 2 * n;

    w->DeselectAll();
    t.start();
    w->SelectAll();
    times.selectAll.push_back(bench::ElapsedMs(t));
    ok = ok && panel->marker(0)->isVisible() && panel->marker(1)->isVisible();

    t.start();
    const OrderTextPlan plan = WriteOrderText(*table, AppPath, QStringLiteral("order.txt"));
    times.save.push_back(bench::ElapsedMs(t));
    ok = ok && plan.names.size() == n + 1;

    t.start();
    panel->RemoveFormat(1);
    times.remove.push_back(bench::ElapsedMs(t));
    ok = ok && table->LineCount() == n;

    table->InitOrderGrid();
    w->grid()->setUpdatesEnabled(false);
    t.start();
    const bool read = ReadOrderText(plan.text, folder, *table);
    times.open.push_back(bench::ElapsedMs(t));
    w->grid()->setUpdatesEnabled(true);
    ok = ok && read && table->LineCount() == 2 * n;
    return ok;
}
// The reload after a refresh whose price list lacks the format of every
// line; nullopt when it did not leave the order empty with one message per line.
std::optional<double> Withdrawn(const QString& folder, bench::ClockSeams& seams)
{
    const QVector<FormatInfo> offered = Formats;
    auto w = std::make_unique<frmSelvan>();
    w->resize(800, 600);
    w->show();
    QCoreApplication::processEvents();
    OrderTable* table = w->table();
    for (int i = 0; i < WithdrawnLines; ++i)
        table->AppendLine(folder + QStringLiteral("w%1.jpg").arg(i, 5, 10, QLatin1Char('0')), 2);
    table->NovaVrednost();
    QCoreApplication::processEvents();
    Formats.removeLast();
    seams.messages.clear();
    QElapsedTimer t;
    t.start();
    w->LabSettingsReloaded();
    const double ms = bench::ElapsedMs(t);
    Formats = offered;
    if (table->LineCount() != 0 || seams.messages.size() != WithdrawnLines + 1)
        return std::nullopt;
    return ms;
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    InitImageLoading();
    int rounds = 5;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2)
        if (args[i] == QLatin1String("--rounds"))
            rounds = std::max(1, args[i + 1].toInt());

    QTemporaryDir dir(bench::ScratchTemplate(QStringLiteral("order_commands")));
    AppPath = dir.path() + QLatin1Char('/');
    ConfigIniPath = AppPath + QStringLiteral("config.ini");
    Res.setDllName(QStringLiteral(LUMORA_APP_DIR "/Language.dll"));
    QFile::copy(QStringLiteral(LUMORA_APP_DIR "/config.ini"), ConfigIniPath);
    Formats = {FormatInfo{QStringLiteral("10x15"), 0.25f, QString(), 10, 15},
               FormatInfo{QStringLiteral("13x18"), 0.5f, QString(), 13, 18},
               FormatInfo{QStringLiteral("20x30"), 2.5f, QString(), 20, 30}};
    WarnLowResolution = false;

    // Small photos under the names a container gives them in tile order, so
    // the saved text names the same files when it is read back.
    const QString folder = AppPath + QStringLiteral("photos/");
    QDir().mkpath(folder);
    const int most = Sizes[1];
    QStringList photos;
    for (int i = 0; i < most; ++i) {
        photos << folder + QStringLiteral("%1.jpg").arg(i + 1, 4, 10, QLatin1Char('0'));
        if (i == 0)
            bench::MakePhoto({320, 240}, 1, 16).save(photos[0], "JPG", 90);
        else
            QFile::copy(photos[0], photos[i]);
    }
    std::printf("load before: %s\n", qPrintable(bench::LoadAverage()));

    std::map<int, Times> times;
    for (int r = 0; r < rounds; ++r) {
        for (int k = 0; k < 2; ++k) {
            const int n = Sizes[(r + k) % 2];
            Times& t = times[n];
            if (!Round(photos.mid(0, n), folder, t)) {
                std::fprintf(stderr, "round %d at %d photos went wrong\n", r + 1, n);
                return 1;
            }
            std::printf("round %d, %d photos: add %.1f remove %.1f selectall %.1f save %.1f open %.1f ms\n", r + 1, n,
                        t.add.back(), t.remove.back(), t.selectAll.back(), t.save.back(), t.open.back());
            std::fflush(stdout);
        }
    }
    std::printf("load after: %s\n", qPrintable(bench::LoadAverage()));

    const Times& small = times[Sizes[0]];
    const Times& large = times[Sizes[1]];
    auto m = [](const std::vector<double>& v) { return bench::Median(v); };
    // The 800-photo times stand under the scaling ratios: each must have been measured.
    const std::pair<const std::vector<double>*, const char*> yardsticks[] = {
        {&small.add, "add at 800"}, {&small.remove, "remove at 800"}, {&small.selectAll, "select all at 800"},
        {&small.save, "save at 800"}, {&small.open, "open at 800"}};
    for (const auto& [v, what] : yardsticks)
        if (!bench::Measured(m(*v) / 1e3, what))
            return 1;
    auto ratio = [&m](const std::vector<double>& a, const std::vector<double>& b) { return m(a) / m(b); };
    std::printf("order commands ms at 1600: add %.1f remove %.1f selectall %.1f save %.1f open %.1f\n", m(large.add),
                m(large.remove), m(large.selectAll), m(large.save), m(large.open));
    std::printf("scaling 1600/800: add %.2f remove %.2f selectall %.2f save %.2f open %.2f\n",
                ratio(large.add, small.add), ratio(large.remove, small.remove),
                ratio(large.selectAll, small.selectAll), ratio(large.save, small.save),
                ratio(large.open, small.open));

    bench::ClockSeams seams;
    std::vector<double> withdrawn;
    for (int r = 0; r < rounds; ++r) {
        const std::optional<double> ms = Withdrawn(folder, seams);
        if (!ms) {
            std::fprintf(stderr, "withdrawn format, round %d went wrong\n", r + 1);
            return 1;
        }
        withdrawn.push_back(*ms);
        std::printf("round %d, %d lines: withdrawn format %.1f ms\n", r + 1, WithdrawnLines, *ms);
        std::fflush(stdout);
    }
    std::printf("load after withdrawn: %s\n", qPrintable(bench::LoadAverage()));
    std::printf("withdrawn format ms at 16000: %.0f\n", m(withdrawn));
    return 0;
}

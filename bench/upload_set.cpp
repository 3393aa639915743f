// Writes the upload set's two text files (summary.htm and the order XML,
// with the upload file list built first) for orders of 1000 and of 10,000
// lines over the same 1000 photos, all shown as tiles in the main window.
// Every line's crop is blank, as a ticked photo's is, so each round also
// measures the default crops. Rounds alternate between the two orders; the
// medians are printed, ending with
//   xml ms 1000: T scaling 10000/1000: X
// A failed write stops the benchmark with exit status 1.
// Run by hand:  upload_set [rounds] [photos]   (default 7 and 1000; works in
// the temporary folder)

#include "formats.h"
#include "frmselvan.h"
#include "globals.h"
#include "imagecontrol.h"
#include "loadres.h"
#include "ordertable.h"
#include "selvantiles.h"
#include "uploadset.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "benchsupport.h"

namespace {
constexpr int FormatCount = 10;

// An order of `lines` lines: the photos in turn, each time in the next format.
void FillOrder(OrderTable& table, const QStringList& photos, int lines)
{
    table.InitOrderGrid();
    for (int i = 0; i < lines; ++i)
        table.AppendLine(photos[i % photos.size()], (i / photos.size()) % FormatCount, 1 + i % 3);
    table.NovaVrednost();
}

// Milliseconds for the upload file list, summary.htm and the XML.
double WriteTexts(OrderTable& table, UploadSetHost& host)
{
    for (int row = 1; row < table.ZapStev(); ++row)
        table.SetTextMatrix(row, ColCrop, QString());
    UploadSet set(table, CustomerData{QStringLiteral("Ana"), QStringLiteral("ana@example.com"),
                                      QStringLiteral("Pot 1\r\n1000 Ljubljana"), QStringLiteral("01 234"),
                                      QString(), QString(), QStringLiteral("hvala")},
                  &host);
    QElapsedTimer t;
    t.start();
    BuildUploadFiles(table, QStringLiteral("000123"));
    const bool ok = set.WriteSummaryHtml(QStringLiteral("000123")) && set.WriteOrderXml(QStringLiteral("000123"));
    const double ms = t.nsecsElapsed() / 1e6;
    if (!ok)
        std::fprintf(stderr, "writing the texts failed\n");
    return ok ? ms : -1;
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    InitImageLoading();
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 7;
    const int photoCount = argc > 2 ? std::max(1, QString::fromLocal8Bit(argv[2]).toInt()) : 1000;
    QTemporaryDir dir(bench::ScratchTemplate(QStringLiteral("upload_set")));
    AppPath = dir.path() + QLatin1Char('/');
    ConfigIniPath = AppPath + QStringLiteral("config.ini");
    Res.setDllName(QStringLiteral(LUMORA_APP_DIR "/Language.dll"));
    QFile::copy(QStringLiteral(LUMORA_APP_DIR "/config.ini"), ConfigIniPath);
    QDir().mkpath(AppPath + QStringLiteral("Upload"));
    Formats.clear();
    for (int i = 0; i < FormatCount; ++i)
        Formats.append(FormatInfo{QStringLiteral("%1x%2").arg(9 + i).arg(13 + i), 0.2f + 0.05f * i, QString(),
                                  90 + 10 * i, 130 + 10 * i});

    // Small photos of a real camera's proportions: their headers are read for the crops.
    QStringList photos;
    QImage img(300, 200, QImage::Format_RGB32);
    for (int i = 0; i < photoCount; ++i) {
        img.fill(QColor::fromHsv(i % 360, 160, 200));
        photos << AppPath + QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
        img.save(photos.last(), "JPG", 80);
    }
    frmSelvan w;
    w.resize(800, 600);
    w.show();
    QCoreApplication::processEvents();
    w.AddPictures(photos);
    if (w.photoTileIndexes().size() != photos.size()) {
        std::fprintf(stderr, "only %d of %d tiles shown\n", int(w.photoTileIndexes().size()), int(photos.size()));
        return 1;
    }
    SelvanTiles tiles(w);

    const int small = photoCount, big = photoCount * 10;
    OrderTable smallOrder, bigOrder;
    FillOrder(smallOrder, photos, small);
    FillOrder(bigOrder, photos, big);
    WriteTexts(smallOrder, tiles); // warm-up
    std::vector<double> a, b;
    for (int r = 0; r < rounds; ++r) {
        a.push_back(WriteTexts(smallOrder, tiles));
        b.push_back(WriteTexts(bigOrder, tiles));
        if (!bench::Measured(a.back() / 1e3, "writing the small order's texts")
            || !bench::Measured(b.back() / 1e3, "writing the big order's texts"))
            return 1;
        std::printf("round %d: %d lines %.1f ms, %d lines %.1f ms\n", r + 1, small, a.back(), big, b.back());
        std::fflush(stdout);
    }
    const double ta = bench::Median(a), tb = bench::Median(b);
    std::printf("xml ms %d: %.0f scaling %d/%d: %.2f\n", small, ta, big, small, tb / ta);
    return 0;
}

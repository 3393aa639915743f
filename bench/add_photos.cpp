// Adds 40 photos of about 12 MP (4000 x 3000 JPEGs) to the main window's
// browser, once decoding each thumbnail on the UI thread when its tile is
// made and once with the thumbnails decoded ahead on worker threads, and
// prints both times. Run by hand:
//   add_photos [photos] [workers]   (default 40 and one per core, at most 4;
//   works in /dev/shm when there is one)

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
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

// A photo-like picture: gradients, shapes and grain, so the JPEG holds detail.
static QImage MakePhoto(QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor(40, 120, 200));
    g.setColorAt(1, QColor(230, 180, 60));
    p.fillRect(img.rect(), g);
    auto* rng = QRandomGenerator::global();
    for (int i = 0; i < 400; ++i) {
        p.setBrush(QColor::fromHsv(int(rng->bounded(360)), 180, 200, 120));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPoint(rng->bounded(size.width()), rng->bounded(size.height())), 20 + rng->bounded(200),
                      20 + rng->bounded(200));
    }
    p.end();
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int n = int(rng->bounded(24)) - 12;
            const QRgb c = line[x];
            line[x] = qRgb(qBound(0, qRed(c) + n, 255), qBound(0, qGreen(c) + n, 255), qBound(0, qBlue(c) + n, 255));
        }
    }
    return img;
}

static double AddAll(const QStringList& paths, int workers)
{
    frmSelvan w;
    w.resize(800, 600);
    w.show();
    QCoreApplication::processEvents();
    w.setThumbnailWorkers(workers);
    QElapsedTimer t;
    t.start();
    w.AddPictures(paths.join(QLatin1Char(';')));
    const double s = t.nsecsElapsed() / 1e9;
    if (w.photoTileIndexes().size() != paths.size())
        std::fprintf(stderr, "only %d of %d photos were added\n", int(w.photoTileIndexes().size()), int(paths.size()));
    return s;
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    InitImageLoading();
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 40;
    const int workers = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : DefaultThumbnailWorkers();
    QTemporaryDir dir(QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm/add_photos-XXXXXX") : QString());
    AppPath = dir.path() + QLatin1Char('/');
    ConfigIniPath = AppPath + QStringLiteral("config.ini");
    Res.setDllName(QStringLiteral(LUMORA_APP_DIR "/Language.dll"));
    QFile::copy(QStringLiteral(LUMORA_APP_DIR "/config.ini"), ConfigIniPath);
    Formats = {FormatInfo{QStringLiteral("10x15"), 0.25f, QString(), 10, 15}};

    const QString first = AppPath + QStringLiteral("photo0.jpg");
    MakePhoto(QSize(4000, 3000)).save(first, "JPG", 92);
    QStringList paths{first};
    for (int i = 1; i < count; ++i) {
        paths << AppPath + QStringLiteral("photo%1.jpg").arg(i);
        QFile::copy(first, paths.last());
    }
    std::printf("%d photos of 4000 x 3000, %.1f MB each\n", count, QFileInfo(first).size() / 1e6);

    // Once to warm the file cache and the decoder, then measured.
    AddAll(paths.mid(0, 4), 0);
    const double inTurn = AddAll(paths, 0);
    const double ahead = AddAll(paths, workers);
    std::printf("decoded in turn on the UI thread: %.2f s (%.1f photos/s)\n", inTurn, count / inTurn);
    std::printf("decoded ahead on %d workers:      %.2f s (%.1f photos/s), %.2f x faster\n", workers, ahead,
                count / ahead, inTurn / ahead);
    return 0;
}

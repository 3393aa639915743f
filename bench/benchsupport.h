// Shared by the benchmarks: generated photos, the median of timed rounds and
// the scratch folder.
#pragma once

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>
#include <vector>

namespace bench {

// A photo-like picture: a gradient, optional soft shapes and per-channel grain
// of +-grain/2, so the JPEG holds detail and decoding it is real work.
inline QImage MakePhoto(QSize size, quint32 seed, int grain, bool shapes = true)
{
    QImage img(size, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor(40, 120, 200));
    g.setColorAt(1, QColor(230, 180, 60));
    p.fillRect(img.rect(), g);
    QRandomGenerator rng(seed);
    if (shapes) {
        const int r = std::max(8, size.width() / 30);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 400; ++i) {
            p.setBrush(QColor::fromHsv(int(rng.bounded(360)), 180, 200, 120));
            p.drawEllipse(QPoint(rng.bounded(size.width()), rng.bounded(size.height())), r + rng.bounded(4 * r),
                          r + rng.bounded(4 * r));
        }
    }
    p.end();
    const quint32 mask = quint32(std::max(1, grain)) - 1; // grain is a power of two
    const int half = grain / 2;
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const quint32 n = rng.generate();
            const QRgb c = line[x];
            line[x] = qRgb(qBound(0, qRed(c) + int(n & mask) - half, 255),
                           qBound(0, qGreen(c) + int((n >> 8) & mask) - half, 255),
                           qBound(0, qBlue(c) + int((n >> 16) & mask) - half, 255));
        }
    }
    return img;
}

inline double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// A QTemporaryDir template for `name`'s scratch files: in memory (/dev/shm)
// when there is one, so that disk write-back stays out of the figures; else
// in the temporary folder.
inline QString ScratchTemplate(const QString& name)
{
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    const QString base = shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
    return base + QLatin1Char('/') + name + QStringLiteral("-XXXXXX");
}

} // namespace bench

// Shared by the benchmarks: generated photos, the median of timed rounds, the
// check that a time was measured at all, the yardstick curl, the scratch
// folder and the machine's load beside each figure.
#pragma once

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <thread>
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
    // xorshift: the grain of a 24-MP photo is 24 million draws.
    quint32 state = rng.generate() | 1u;
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            const quint32 n = state;
            const QRgb c = line[x];
            line[x] = qRgb(qBound(0, qRed(c) + int(n & mask) - half, 255),
                           qBound(0, qGreen(c) + int((n >> 8) & mask) - half, 255),
                           qBound(0, qBlue(c) + int((n >> 16) & mask) - half, 255));
        }
    }
    return img;
}

// `count` distinct photos `folder/prefix00000.jpg`, ... (seeds first, first + 1,
// ...), written by one thread per core; empty when one could not be written.
inline QStringList WritePhotos(const QString& folder, const QString& prefix, int count, QSize size, int grain,
                               quint32 first = 1, int quality = 90)
{
    QDir().mkpath(folder);
    QStringList paths;
    for (int i = 0; i < count; ++i)
        paths << QDir(folder).filePath(QStringLiteral("%1%2.jpg").arg(prefix).arg(i, 5, 10, QLatin1Char('0')));
    std::atomic<int> next{0};
    std::atomic<bool> ok{true};
    std::vector<std::thread> makers;
    for (int t = std::max(1, int(std::thread::hardware_concurrency())); t > 0; --t)
        makers.emplace_back([&] {
            for (int i = next++; i < count; i = next++)
                if (!MakePhoto(size, first + quint32(i), grain).save(paths[i], "JPG", quality))
                    ok = false;
        });
    for (std::thread& m : makers)
        m.join();
    return ok ? paths : QStringList();
}

// The header of a baseline JPEG of `size` up to its entropy-coded data:
// followed by any bytes it makes a file whose pixel size reads as `size`.
inline QByteArray JpegHead(QSize size)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImage block(8, 8, QImage::Format_RGB32);
    block.fill(Qt::gray);
    block.save(&buffer, "JPG", 90);
    QByteArray head;
    for (qsizetype at = 2; at + 4 <= jpeg.size();) {
        const uchar marker = uchar(jpeg[at + 1]);
        const qsizetype length = (uchar(jpeg[at + 2]) << 8) | uchar(jpeg[at + 3]);
        if (marker == 0xC0) { // SOF0: precision, height, width
            jpeg[at + 5] = char(size.height() >> 8);
            jpeg[at + 6] = char(size.height() & 0xFF);
            jpeg[at + 7] = char(size.width() >> 8);
            jpeg[at + 8] = char(size.width() & 0xFF);
        }
        at += 2 + length;
        if (marker == 0xDA) // SOS: the data starts here
            return jpeg.left(at);
    }
    return {};
}

// Seconds for one run of the yardstick curl with these arguments; -1 when it
// failed.
inline double CurlSeconds(const QStringList& args)
{
    QProcess curl;
    QElapsedTimer t;
    t.start();
    curl.start(QStringLiteral("curl"), args);
    const bool ok = curl.waitForFinished(-1) && curl.exitStatus() == QProcess::NormalExit && curl.exitCode() == 0;
    const double s = t.nsecsElapsed() / 1e9;
    return ok ? s : -1;
}

// curl's FTP upload in passive and in active mode, as a skilled user tries
// both: in passive mode curl 7.88 can wait about a second before a STOR.
// `rest` holds the login and the -T pairs.
inline QStringList CurlPassive(const QStringList& rest)
{
    return QStringList{QStringLiteral("-s"), QStringLiteral("--disable-epsv")} + rest;
}
inline QStringList CurlActive(const QStringList& rest)
{
    return QStringList{QStringLiteral("-s"), QStringLiteral("-P"), QStringLiteral("-")} + rest;
}

// The faster of two yardstick times of which either may have failed (-1);
// -1 when both did.
inline double Faster(double a, double b)
{
    if (a <= 0 || b <= 0)
        return std::max(a, b) > 0 ? std::max(a, b) : -1;
    return std::min(a, b);
}

// Whether `seconds` is a time that was measured; if not, says so on stderr:
// the caller then stops without a ratio, so none is ever made from a failed,
// zero or negative time.
inline bool Measured(double seconds, const char* what)
{
    if (std::isfinite(seconds) && seconds > 0)
        return true;
    std::fprintf(stderr, "%s could not be measured (%g s): no ratio\n", what, seconds);
    return false;
}

inline double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// A QTemporaryDir template for `name`'s scratch files in the ordinary
// temporary folder, where a customer's photos and our working folders live:
// both sides of a comparison read and write the same kind of disk.
inline QString ScratchTemplate(const QString& name)
{
    return QDir::tempPath() + QLatin1Char('/') + name + QStringLiteral("-XXXXXX");
}

// The load average over 1, 5 and 15 minutes, printed beside each figure (Linux).
inline QString LoadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2);
}

inline double ElapsedMs(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

} // namespace bench

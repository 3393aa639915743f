#include "thumbloader.h"

#include "jpegdc.h"

#include <QFile>
#include <QImageIOHandler>
#include <QImageReader>
#include <QPainter>
#include <QRunnable>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cstring>

namespace {
// Pixel memory that decodes ahead may hold at once, in KiB: a JPEG decoded
// at its reduced size costs little, but a large picture in another format is
// decoded whole first and would otherwise multiply with the cores.
constexpr int DecodeBudgetKiB = 256 * 1024;
// Thumbnails decoded ahead of the one taken, per worker. Each finished one
// is only a tile's picture, so a deep queue costs little, and it keeps the
// workers busy while the window's thread paints or waits for a core.
constexpr int AheadPerWorker = 8;

class BudgetHold {
public:
    BudgetHold(QSemaphore* budget, int kib) : budget_(budget), kib_(kib)
    {
        if (budget_)
            budget_->acquire(kib_);
    }
    ~BudgetHold()
    {
        if (budget_)
            budget_->release(kib_);
    }
    BudgetHold(const BudgetHold&) = delete;
    BudgetHold& operator=(const BudgetHold&) = delete;

private:
    QSemaphore* budget_;
    int kib_;
};

// A picture's size fitted into box, proportions kept.
QSize FittedSize(QSize full, QSize box) { return full.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)); }

// The photo fitted into box and centred on white, three bytes a pixel: a
// browser holds one per photo. Opaque pixels are copied as they are, which
// is what drawing them would give, and no painter is left with the picture.
QImage Framed(QImage photo, QSize fitted, QSize box)
{
    if (photo.size() != fitted)
        photo = photo.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QPoint at((box.width() - fitted.width()) / 2, (box.height() - fitted.height()) / 2);
    if (photo.hasAlphaChannel()) {
        QImage onWhite(box, QImage::Format_RGB32);
        onWhite.fill(Qt::white);
        QPainter p(&onWhite);
        p.drawImage(at, photo);
        p.end();
        return onWhite.convertToFormat(QImage::Format_RGB888);
    }
    photo.convertTo(QImage::Format_RGB888);
    QImage out(box, QImage::Format_RGB888);
    // White; QImage::fill would paint, and its painter would stay too.
    std::memset(out.bits(), 0xFF, size_t(out.sizeInBytes()));
    const int rowBytes = photo.width() * 3;
    for (int y = 0; y < photo.height(); ++y)
        std::memcpy(out.scanLine(at.y() + y) + at.x() * 3, photo.constScanLine(y), size_t(rowBytes));
    return out;
}

// A JPEG at least eight times the tile's size is made from its DC
// coefficients alone; null when the file is anything else.
QImage EighthThumbnail(const QString& path, QSize box, QSemaphore* budget)
{
    // Enough for the headers of nearly every photo; the rest is read only
    // when the photo qualifies.
    constexpr qint64 HeadBytes = 256 * 1024;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const qint64 size = file.size();
    if (size > DecodeBudgetKiB * qint64(1024))
        return {};
    QByteArray data = file.read(HeadBytes);
    const auto bytes = [&data] { return reinterpret_cast<const uchar*>(data.constData()); };
    JpegDcDecoder decoder;
    if (!decoder.open(bytes(), data.size()))
        return {};
    const QSize fitted = FittedSize(decoder.size(), box);
    const QSize eighth = decoder.eighthSize();
    if (eighth.width() < fitted.width() || eighth.height() < fitted.height())
        return {};
    const qint64 held = size + qint64(eighth.width()) * eighth.height() * 8;
    BudgetHold hold(budget, int(std::min<qint64>(held / 1024 + 1, DecodeBudgetKiB)));
    const qint64 head = data.size();
    if (head < size) {
        data.resize(size);
        if (file.read(data.data() + head, size - head) != size - head || !decoder.open(bytes(), size))
            return {};
    }
    QImage photo = decoder.decode();
    data = QByteArray();
    return photo.isNull() ? QImage() : Framed(std::move(photo), fitted, box);
}

QImage Thumbnail(const QString& path, QSize box, QSemaphore* budget)
{
    if (box.isEmpty())
        return {};
    QImage fast = EighthThumbnail(path, box, budget);
    if (!fast.isNull())
        return fast;
    QImageReader reader(path);
    reader.setAutoTransform(false);
    reader.setDecideFormatFromContent(true);
    const QSize full = reader.size();
    if (!full.isValid() || full.isEmpty())
        return {};
    const QSize fitted = FittedSize(full, box);
    reader.setScaledSize(fitted);
    // Reduced decoding lands within twice the asked sides; other readers
    // hold the whole picture.
    const QSize decoded = reader.supportsOption(QImageIOHandler::ScaledSize) ? fitted * 2 : full;
    const qint64 kib = std::min<qint64>(qint64(decoded.width()) * decoded.height() * 4 / 1024 + 1, DecodeBudgetKiB);
    QImage photo;
    {
        BudgetHold hold(budget, int(kib));
        photo = reader.read();
    }
    if (photo.isNull())
        return {};
    return Framed(std::move(photo), fitted, box);
}
} // namespace

QImage LoadThumbnail(const QString& path, QSize box) { return Thumbnail(path, box, nullptr); }

int DefaultThumbnailWorkers() { return std::max(1, QThread::idealThreadCount()); }

ThumbnailPrefetch::ThumbnailPrefetch(const QStringList& paths, QSize box, int workers) : paths_(paths), box_(box)
{
    if (workers <= 0)
        return;
    pool_ = std::make_unique<QThreadPool>();
    pool_->setMaxThreadCount(workers);
    budget_ = std::make_unique<QSemaphore>(DecodeBudgetKiB);
    ahead_ = workers * AheadPerWorker;
    results_.resize(size_t(paths_.size()));
    startUpTo(ahead_);
}

ThumbnailPrefetch::~ThumbnailPrefetch()
{
    if (!pool_)
        return;
    pool_->clear();
    pool_->waitForDone();
}

void ThumbnailPrefetch::startUpTo(qsizetype end)
{
    end = std::min(end, paths_.size());
    for (; started_ < end; ++started_) {
        auto promise = std::make_shared<std::promise<QImage>>();
        results_[size_t(started_)] = promise->get_future();
        const QString path = paths_[started_];
        const QSize box = box_;
        QSemaphore* budget = budget_.get();
        pool_->start(QRunnable::create(
            [promise, path, box, budget] { promise->set_value(Thumbnail(path, box, budget)); }));
    }
}

QImage ThumbnailPrefetch::take(int i)
{
    if (i < 0 || i >= paths_.size())
        return {};
    if (!pool_)
        return LoadThumbnail(paths_[i], box_);
    // Only a few are decoded ahead of the one taken, so memory stays bounded
    // however long the list is.
    startUpTo(std::max<qsizetype>(i + 1, i + ahead_));
    std::future<QImage>& result = results_[size_t(i)];
    if (!result.valid())
        return {};
    // The copy kept comes from this thread's heap: a worker's heap holding
    // thumbnails among the freed decoding buffers could not give those back.
    const QImage decoded = result.get();
    return decoded.copy();
}

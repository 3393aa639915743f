#include "thumbloader.h"

#include <QImageReader>
#include <QPainter>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>

#include <algorithm>

QImage LoadThumbnail(const QString& path, QSize box)
{
    if (box.isEmpty())
        return {};
    QImageReader reader(path);
    reader.setAutoTransform(false);
    reader.setDecideFormatFromContent(true);
    const QSize full = reader.size();
    if (!full.isValid() || full.isEmpty())
        return {};
    const QSize fitted = full.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    reader.setScaledSize(fitted);
    QImage photo = reader.read();
    if (photo.isNull())
        return {};
    if (photo.size() != fitted)
        photo = photo.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage out(box, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage((box.width() - fitted.width()) / 2, (box.height() - fitted.height()) / 2, photo);
    return out;
}

int DefaultThumbnailWorkers() { return std::clamp(QThread::idealThreadCount(), 1, 4); }

ThumbnailPrefetch::ThumbnailPrefetch(const QStringList& paths, QSize box, int workers) : paths_(paths), box_(box)
{
    if (workers <= 0)
        return;
    pool_ = std::make_unique<QThreadPool>();
    pool_->setMaxThreadCount(workers);
    results_.reserve(size_t(paths_.size()));
    for (const QString& path : paths_) {
        auto promise = std::make_shared<std::promise<QImage>>();
        results_.push_back(promise->get_future().share());
        pool_->start(QRunnable::create([promise, path, box] { promise->set_value(LoadThumbnail(path, box)); }));
    }
}

ThumbnailPrefetch::~ThumbnailPrefetch()
{
    if (!pool_)
        return;
    pool_->clear();
    pool_->waitForDone();
}

QImage ThumbnailPrefetch::take(int i)
{
    if (i < 0 || i >= paths_.size())
        return {};
    if (!pool_)
        return LoadThumbnail(paths_[i], box_);
    return results_[size_t(i)].get();
}

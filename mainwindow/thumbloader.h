#pragma once
// Thumbnails of the photo browser: a photo decoded at the size of a tile's
// picture area (a plain JPEG of at least eight times that size from its DC
// coefficients, any other photo by libjpeg's DCT scaling through
// QImageReader::setScaledSize), centred on white with its proportions kept. ThumbnailPrefetch decodes a
// list of them ahead on worker threads, a few ahead of the one taken and
// within a budget of decoding memory; the results are taken in the list's
// order at the points where they would have been decoded, each once. The
// workers only decode pixels: they touch no widget and no global.

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <future>
#include <memory>
#include <vector>

class QSemaphore;
class QThreadPool;

// The photo fitted into box; null when the file cannot be read as a picture.
QImage LoadThumbnail(const QString& path, QSize box);

class ThumbnailPrefetch {
public:
    // workers 0: nothing is decoded ahead, take() decodes on the caller's thread.
    ThumbnailPrefetch(const QStringList& paths, QSize box, int workers);
    // Drops what has not started and waits for what runs.
    ~ThumbnailPrefetch();
    ThumbnailPrefetch(const ThumbnailPrefetch&) = delete;
    ThumbnailPrefetch& operator=(const ThumbnailPrefetch&) = delete;

    // The thumbnail of paths[i], waiting for it when it is not ready yet.
    // Each one is handed out once: its memory goes with it.
    QImage take(int i);

private:
    void startUpTo(qsizetype end);

    QStringList paths_;
    QSize box_;
    std::unique_ptr<QThreadPool> pool_;
    std::unique_ptr<QSemaphore> budget_;
    std::vector<std::future<QImage>> results_;
    qsizetype started_ = 0;
    qsizetype ahead_ = 0;
};

// Worker threads for decoding ahead: one per core.
int DefaultThumbnailWorkers();

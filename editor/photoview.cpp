/*
 * Shows an EditPicture scaled to fit the widget and centred, draws a crop band over it, and turns
 * the band's corners into photo pixels. rescale() asks the picture for a view-sized rendering
 * whenever the picture, the widget size or auto-redraw changes. When that rendering is not exact,
 * startExactView() queues the exact one on a single helper thread and rescales again once the
 * picture's store accepts the result. exactPending_ and exactJob_ keep one picture from being
 * queued twice, and keep a newer job's pending mark from being cleared when an older job finishes.
 */
#include "photoview.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QPainter>
#include <QPromise>
#include <QThreadPool>

#include <algorithm>
#include <memory>

namespace {
// One helper thread: exact views are made one after another, and the work
// for a picture that nobody holds any more is skipped. The application owns
// it, so its end waits for a view still being made.
QThreadPool& ExactViewPool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool(QCoreApplication::instance());
        p->setMaxThreadCount(1);
        return p;
    }();
    return *pool;
}
} // namespace

PhotoView::PhotoView(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PhotoView::setPicture(const EditPicture& picture)
{
    picture_ = picture;
    // A different picture drops the pending mark, so rescale() may queue an exact view for it; the
    // same picture keeps the mark and is not queued again.
    if (!picture_.sameAs(exactPending_))
        exactPending_ = EditPicture();
    if (autoRedraw_)
        rescale();
}

void PhotoView::setAutoRedraw(bool on)
{
    autoRedraw_ = on;
    if (on)
        rescale();
}

float PhotoView::zoomFactor() const
{
    const QSize photo = picture_.size();
    if (photo.isEmpty() || width() <= 0 || height() <= 0)
        return 1.0f;
    // Takes the smaller of the two ratios so the whole photo fits: a 400x300 photo in a 200x200
    // view gives min(0.5, 0.667) = 0.5.
    return std::min(float(width()) / float(photo.width()), float(height()) / float(photo.height()));
}

ViewGeometry PhotoView::geometryInfo() const { return ViewGeometry{zoomFactor(), picture_.size(), size()}; }

QPoint PhotoView::photoCorner() const
{
    const ViewGeometry g = geometryInfo();
    return QPoint(g.wholeCornerX(), g.wholeCornerY());
}

QPointF PhotoView::viewToPhoto(const QPointF& viewPoint) const
{
    return (viewPoint - QPointF(photoCorner())) / zoomFactor();
}

void PhotoView::removeBand()
{
    hasBand_ = false;
    update();
}

void PhotoView::startBand(const QPoint& viewPoint)
{
    hasBand_ = true;
    bandStart_ = bandEnd_ = viewPoint;
    update();
}

void PhotoView::extendBand(const QPoint& viewPoint)
{
    if (!hasBand_)
        startBand(viewPoint);
    bandEnd_ = viewPoint;
    update();
}

QRect PhotoView::bandViewRect() const
{
    if (!hasBand_)
        return {};
    // The end corner is exclusive: start (10,10) and end (20,15) give a rect from (10,10) to
    // (19,14), which is 10 by 5 pixels; normalized() allows dragging up or to the left.
    return QRect(bandStart_, bandEnd_ - QPoint(1, 1)).normalized();
}

QRectF PhotoView::bandRect() const
{
    if (!hasBand_)
        return {};
    const QPointF a = viewToPhoto(bandStart_), b = viewToPhoto(bandEnd_);
    return QRectF(a, b).normalized();
}

void PhotoView::rescale()
{
    const QSize photo = picture_.size();
    if (photo.isEmpty()) {
        shownImage_ = QImage();
    } else {
        const ViewGeometry g = geometryInfo();
        const QSize size(g.shownWidth(), g.shownHeight());
        shownImage_ = picture_.view(size);
        if (!picture_.viewIsExact() && !picture_.sameAs(exactPending_))
            startExactView(size);
    }
    shown_ = QPixmap::fromImage(shownImage_);
    update();
}

void PhotoView::startExactView(QSize size)
{
    const EditPicture::ExactViewJob job = picture_.exactViewJob(size);
    exactPending_ = picture_;
    // Each job gets a new number, and the finished handler clears exactPending_ only if no later
    // job has started since.
    const quint64 number = ++exactJob_;
    auto promise = std::make_shared<QPromise<QImage>>();
    auto* watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, number, store = job.store] {
        watcher->deleteLater();
        if (number == exactJob_)
            exactPending_ = EditPicture();
        // With no result reported, the store gets a null image, and the view rescales only if the
        // store returns true.
        const QImage made = watcher->future().resultCount() > 0 ? watcher->result() : QImage();
        if (store(made) && autoRedraw_)
            rescale();
    });
    watcher->setFuture(promise->future());
    // No widget and no global on the helper thread: only the picture's own work.
    ExactViewPool().start([promise, make = job.make] {
        promise->start();
        promise->addResult(make());
        promise->finish();
    });
}

void PhotoView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    rescale();
}

void PhotoView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    if (!shown_.isNull())
        p.drawPixmap(photoCorner(), shown_);
    if (hasBand_) {
        // Dashes in two colours, so the band shows on light and dark photos.
        const QRect r = bandViewRect();
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::white, 1));
        p.drawRect(r);
        p.setPen(QPen(Qt::black, 1, Qt::DashLine));
        p.drawRect(r);
    }
}

void PhotoView::mouseMoveEvent(QMouseEvent* event)
{
    emit hovered();
    QWidget::mouseMoveEvent(event);
}

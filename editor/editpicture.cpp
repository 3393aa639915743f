/*
 * Keeps an edited picture as a chain of nodes made on demand: a file or image at the root, and
 * each later step a function of its parent's pixels. Full() makes the full-size pixels once, under
 * the node's lock and on any thread, then lets go of the parent. View() makes small views on the
 * UI thread by running the same steps on the parent's view, and caches the last one. SparePixels
 * recycles freed buffers into later steps and loads of the same size and format.
 */
#include "editpicture.h"

#include "imagecontrol.h"
#include "imageops.h"

#include <atomic>
#include <utility>

void SparePixels::give(QImage image)
{
    // Only a picture nobody else holds can be written over.
    if (!image.isDetached())
        return;
    // Two slots: the newest sits in slot 0, and whatever slot 1 held is freed.
    std::lock_guard<std::mutex> guard(lock_);
    // The older spare makes room.
    spares_[1] = std::exchange(spares_[0], std::move(image));
}

QImage SparePixels::take(QSize size, QImage::Format format)
{
    std::lock_guard<std::mutex> guard(lock_);
    // The first spare of the same size and format is handed over and its slot emptied; if none
    // matches, a null image is returned.
    for (QImage& spare : spares_)
        if (spare.size() == size && spare.format() == format)
            return std::exchange(spare, QImage());
    return {};
}

namespace {
QImage ScaledTo(const QImage& full, QSize wanted)
{
    if (full.isNull())
        return {};
    // A full picture already at that size is returned as it is, sharing its pixels.
    return full.size() == wanted ? full : full.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
} // namespace

struct EditPicture::Node {
    ~Node()
    {
        // Only pixels this node made are offered; give keeps them only when no other image shares
        // them.
        if (spares && made)
            spares->give(std::move(full));
    }

    // Set once, before the node is shared.
    QSize size;
    QString path;                  // the photo file, for a picture from a file
    bool turnsSides = false;
    bool byNeighbours = false;
    std::shared_ptr<SparePixels> spares;

    // The full-size pixels, made under `lock` by whichever thread asks first;
    // `full` never changes once `made` is set.
    std::mutex lock;
    std::shared_ptr<Node> parent;  // for a step; dropped once the full pixels are made
    FullStep fullStep;
    std::atomic<bool> made{false};
    QImage full;

    // The view, on the UI thread only.
    QSize viewSize;
    QImage viewImage;
    bool viewExact = false;

    const QImage& Full()
    {
        std::lock_guard<std::mutex> guard(lock);
        if (made)
            return full;
        if (parent) {
            // The parent's pixels are made first, under the parent's own lock, while this node's
            // lock is held.
            const QImage& in = parent->Full();
            const QSize outSize = turnsSides ? in.size().transposed() : in.size();
            // A spare of the output size and the input's format lets the step write into recycled
            // pixels.
            QImage spare = spares ? spares->take(outSize, in.format()) : QImage();
            full = in.isNull() ? QImage() : fullStep(in, std::move(spare));
            // Made: the steps before this one are no longer needed here.
            parent.reset();
            fullStep = nullptr;
        } else if (!path.isEmpty()) {
            full = LoadImageFile(path, spares ? spares->take(size, QImage::Format_RGB32) : QImage());
        }
        // With neither a parent nor a path, `full` stays null, yet the node counts as made and is
        // never tried again.
        made = true;
        return full;
    }

    QImage View(QSize wanted)
    {
        if (wanted.isEmpty())
            return {};
        if (viewSize == wanted)
            return viewImage;
        QImage image;
        bool exact = true;
        std::shared_ptr<Node> up;
        FullStep step;
        // Parent and step are copied under the lock because Full, running on another thread, drops
        // them once it finishes.
        if (!made) {
            // Waits only while a helper thread makes this node's pixels.
            std::lock_guard<std::mutex> guard(lock);
            up = parent;
            step = fullStep;
        }
        // Tested again: the pixels may have been made while the lock was awaited.
        if (made) {
            image = ScaledTo(full, wanted);
        } else if (up) {
            // A step that turns sides gets a parent view of the swapped size; e.g. a 200 x 300
            // view asks its parent for 300 x 200.
            const QImage in = up->View(turnsSides ? wanted.transposed() : wanted);
            image = in.isNull() ? QImage() : step(in, QImage());
            // Exact only when the view up the chain is exact and this step is not marked
            // byNeighbours.
            exact = up->viewExact && !byNeighbours;
        } else if (!path.isEmpty()) {
            image = LoadImageAtSize(path, wanted);
        }
        viewSize = wanted;
        viewImage = image;
        viewExact = exact;
        return image;
    }
};

EditPicture::EditPicture(const QImage& image)
{
    // A null image gives an empty picture with no node.
    if (image.isNull())
        return;
    node_ = std::make_shared<Node>();
    node_->size = image.size();
    node_->full = image;
    node_->made = true;
}

EditPicture EditPicture::FromFile(const QString& path, std::shared_ptr<SparePixels> spares)
{
    EditPicture p;
    // Only the size is read now; the pixels load when first asked for.
    const std::optional<QSize> size = ImagePixelSize(path);
    if (!size)
        return p;
    p.node_ = std::make_shared<Node>();
    p.node_->size = *size;
    p.node_->path = path;
    p.node_->spares = std::move(spares);
    return p;
}

EditPicture EditPicture::then(FullStep full, bool turnsSides, bool byNeighbours) const
{
    if (!node_)
        return {};
    EditPicture p;
    p.node_ = std::make_shared<Node>();
    p.node_->size = turnsSides ? node_->size.transposed() : node_->size;
    p.node_->parent = node_;
    p.node_->fullStep = std::move(full);
    p.node_->turnsSides = turnsSides;
    p.node_->byNeighbours = byNeighbours;
    p.node_->spares = node_->spares;
    return p;
}

QSize EditPicture::size() const { return node_ ? node_->size : QSize(); }

QImage EditPicture::image() const { return node_ ? node_->Full() : QImage(); }

QImage EditPicture::view(QSize size) const { return node_ ? node_->View(size) : QImage(); }

// A node with no view made yet counts as exact.
bool EditPicture::viewIsExact() const { return !node_ || node_->viewExact || node_->viewSize.isEmpty(); }

EditPicture::ExactViewJob EditPicture::exactViewJob(QSize size) const
{
    // Weak, so a queued job does not keep the chain alive; once the picture is freed, `make`
    // returns null and `store` refuses.
    const std::weak_ptr<Node> weak = node_;
    ExactViewJob job;
    job.make = [weak, size]() -> QImage {
        const std::shared_ptr<Node> node = weak.lock();
        return node ? ScaledTo(node->Full(), size) : QImage();
    };
    job.store = [weak, size](const QImage& image) {
        const std::shared_ptr<Node> node = weak.lock();
        if (!node || image.isNull() || image.size() != size)
            return false;
        // Replaces whatever view is cached, even one of another size; store must run on the UI
        // thread, which owns these fields.
        node->viewSize = size;
        node->viewImage = image;
        node->viewExact = true;
        return true;
    };
    return job;
}

bool EditPicture::isMade() const { return node_ && node_->made; }

bool EditPicture::decodeSource() const
{
    if (!node_)
        return false;
    std::shared_ptr<Node> n = node_;
    // Walks up to the first node that is made or has no parent, releasing each lock before moving
    // up, so only the source is decoded and not the steps.
    for (;;) {
        std::shared_ptr<Node> up;
        {
            std::lock_guard<std::mutex> guard(n->lock);
            if (n->made || !n->parent)
                break;
            up = n->parent;
        }
        n = std::move(up);
    }
    return !n->Full().isNull();
}

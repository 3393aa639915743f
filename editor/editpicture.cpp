#include "editpicture.h"

#include "imagecontrol.h"
#include "imageops.h"

#include <utility>

void SparePixels::give(QImage image)
{
    // Only a picture nobody else holds can be written over.
    if (image.isDetached())
        spare_ = std::move(image);
}

QImage SparePixels::take(QSize size, QImage::Format format)
{
    if (spare_.size() != size || spare_.format() != format)
        return {};
    return std::exchange(spare_, QImage());
}

struct EditPicture::Node {
    ~Node()
    {
        if (spares && made)
            spares->give(std::move(full));
    }

    QSize size;
    QString path;                  // the photo file, for a picture from a file
    std::shared_ptr<Node> parent;  // for a step; dropped once the full pixels are made
    FullStep fullStep;
    bool turnsSides = false;
    std::shared_ptr<SparePixels> spares;

    bool made = false;
    QImage full;
    QSize viewSize;
    QImage viewImage;

    const QImage& Full()
    {
        if (made)
            return full;
        if (parent) {
            const QImage& in = parent->Full();
            const QSize outSize = turnsSides ? in.size().transposed() : in.size();
            QImage spare = spares ? spares->take(outSize, in.format()) : QImage();
            full = in.isNull() ? QImage() : fullStep(in, std::move(spare));
            // Made: the steps before this one are no longer needed here.
            parent.reset();
            fullStep = nullptr;
        } else if (!path.isEmpty()) {
            full = LoadImageFile(path);
        }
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
        if (made) {
            if (!full.isNull())
                image = full.size() == wanted ? full
                                              : full.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        } else if (parent) {
            const QImage in = parent->View(turnsSides ? wanted.transposed() : wanted);
            image = in.isNull() ? QImage() : fullStep(in, QImage());
        } else if (!path.isEmpty()) {
            image = LoadImageAtSize(path, wanted);
        }
        viewSize = wanted;
        viewImage = image;
        return image;
    }
};

EditPicture::EditPicture(const QImage& image)
{
    if (image.isNull())
        return;
    node_ = std::make_shared<Node>();
    node_->size = image.size();
    node_->made = true;
    node_->full = image;
}

EditPicture EditPicture::FromFile(const QString& path, std::shared_ptr<SparePixels> spares)
{
    EditPicture p;
    const std::optional<QSize> size = ImagePixelSize(path);
    if (!size)
        return p;
    p.node_ = std::make_shared<Node>();
    p.node_->size = *size;
    p.node_->path = path;
    p.node_->spares = std::move(spares);
    return p;
}

EditPicture EditPicture::then(FullStep full, bool turnsSides) const
{
    if (!node_)
        return {};
    EditPicture p;
    p.node_ = std::make_shared<Node>();
    p.node_->size = turnsSides ? node_->size.transposed() : node_->size;
    p.node_->parent = node_;
    p.node_->fullStep = std::move(full);
    p.node_->turnsSides = turnsSides;
    p.node_->spares = node_->spares;
    return p;
}

QSize EditPicture::size() const { return node_ ? node_->size : QSize(); }

QImage EditPicture::image() const { return node_ ? node_->Full() : QImage(); }

QImage EditPicture::view(QSize size) const { return node_ ? node_->View(size) : QImage(); }

bool EditPicture::isMade() const { return node_ && node_->made; }

bool EditPicture::decodeSource() const
{
    if (!node_)
        return false;
    Node* n = node_.get();
    while (!n->made && n->parent)
        n = n->parent.get();
    return !n->Full().isNull();
}

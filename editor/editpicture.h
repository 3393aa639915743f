#pragma once
// A picture of the editor whose full-size pixels are made only when someone
// asks for them. It is a photo file, a picture in hand, or another picture
// with one step applied (an adjustment, a quarter turn). The view shows a
// view-sized rendering, made from a reduced decode of the file and the same
// steps applied to view-sized pixels, so a slider step or a new photo shows
// at once; the full-size result is made from the picture as it was, with
// each step applied once, when OK, the write-back or a drawing needs it.
//
// A step that looks at neighbouring pixels (sharpen, soften) does not look
// the same on view-sized pixels as on the photo's: its view-sized rendering
// is only a first look, and the exact view (the full-size result scaled to
// the view) is made by a helper thread (exactViewJob) and stored.
//
// Copies share their state: what one copy has made, every copy has. Only
// the UI thread uses a picture, except for image() and the work of an
// exact view job, which any thread may run.

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>

// Spare full-size pictures handed from pictures no longer needed to the
// next decode or full-size step, so neither asks for fresh memory each time
// (the pages of a fresh 24-MP picture cost more than a brightness pass).
// Two are kept: a decoded photo and one step's result.
class SparePixels {
public:
    void give(QImage image);
    // A spare picture of this size and format, else a null one.
    QImage take(QSize size, QImage::Format format);

private:
    std::mutex lock_;
    QImage spares_[2];
};

class EditPicture {
public:
    // A step: the input and a spare picture it may write into. The view runs
    // the same step on view-sized pixels, with no spare.
    using FullStep = std::function<QImage(const QImage& in, QImage spare)>;

    EditPicture() = default;
    // A picture in hand.
    explicit EditPicture(const QImage& image);
    // The photo file; only its header is read now. A file that cannot be
    // read gives a null picture. `spares` may be shared by many pictures.
    static EditPicture FromFile(const QString& path, std::shared_ptr<SparePixels> spares = {});

    // This picture with one more step. `turnsSides` when the step swaps
    // width and height; `byNeighbours` when it looks at neighbouring pixels,
    // so that its view-sized rendering is only a first look.
    EditPicture then(FullStep full, bool turnsSides = false, bool byNeighbours = false) const;

    bool isNull() const { return !node_; }
    QSize size() const;
    // The full-size pixels, made on first use (null when the file cannot be
    // decoded).
    QImage image() const;
    // The picture at `size` (any proportions), made on first use for that size.
    QImage view(QSize size) const;
    // The last view() is what the full-size pixels look like at that size:
    // made from them, or from the photo file and steps that work pixel by
    // pixel alone.
    bool viewIsExact() const;
    // The exact view at `size` in two halves: `make` may run on any thread
    // (it makes the full-size pixels and scales them), `store` runs on the
    // UI thread with make's result and keeps it as this picture's view (true
    // when kept). Both do nothing once every copy of the picture has gone.
    struct ExactViewJob {
        std::function<QImage()> make;
        std::function<bool(const QImage&)> store;
    };
    ExactViewJob exactViewJob(QSize size) const;
    // The full-size pixels exist already.
    bool isMade() const;
    // Decodes the photo file this picture comes from, unless that is done
    // already, so the picture no longer needs the file; the steps after it
    // stay unmade. False when the file could not be decoded.
    bool decodeSource() const;
    // Both are the same picture (copies of one another).
    bool sameAs(const EditPicture& other) const { return node_ == other.node_; }

private:
    struct Node;
    std::shared_ptr<Node> node_;
};

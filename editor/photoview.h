#pragma once
// The editor's view (imgXDest): shows one picture whole and centred, scaled
// by a zoom factor, and draws the crop band over it. The band is set in view
// pixels (a start corner, then an end corner) and read back in photo pixels
// relative to the photo's top-left corner. Every edit of the editor acts on
// the picture held here; dialogs read and replace it through image() and
// setImage(), or picture() and setPicture(), which leave the full-size
// pixels unmade until someone asks for them: the view draws a view-sized
// rendering. Where that is only a first look (a sharpen or soften step), a
// helper thread makes the exact view and the view shows it once it is there.

#include "cropmath.h"
#include "editpicture.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

class PhotoView : public QWidget {
    Q_OBJECT
public:
    explicit PhotoView(QWidget* parent = nullptr);

    // The full-size picture (made now if it was not yet).
    QImage image() const { return picture_.image(); }
    // Replaces the picture; the band stays where it is. While auto-redraw is
    // off the screen keeps the old picture until it is switched on again.
    void setImage(const QImage& image) { setPicture(EditPicture(image)); }
    void clearImage() { setPicture(EditPicture()); }
    const EditPicture& picture() const { return picture_; }
    void setPicture(const EditPicture& picture);
    // What the screen shows of the picture, at its shown size.
    QImage shownImage() const { return shownImage_; }
    // The screen shows the picture as its full-size pixels look scaled to
    // the view; false while the helper thread is still making that.
    bool showsExactView() const { return picture_.viewIsExact(); }
    void setAutoRedraw(bool on);

    // View pixels per photo pixel: the largest factor that shows the whole
    // photo (1 without a photo).
    float zoomFactor() const;
    // The zoom, the photo size and the view size, for the crop arithmetic.
    ViewGeometry geometryInfo() const;
    // Where the photo's top-left corner is drawn, in view pixels.
    QPoint photoCorner() const;
    // A view point as photo pixels (fractions kept).
    QPointF viewToPhoto(const QPointF& viewPoint) const;

    void removeBand();
    void startBand(const QPoint& viewPoint);
    void extendBand(const QPoint& viewPoint);
    bool hasBand() const { return hasBand_; }
    // The band as left, top, width and height in photo pixels.
    QRectF bandRect() const;
    // The band in view pixels (for tests and painting).
    QRect bandViewRect() const;

signals:
    // The mouse moved over the view.
    void hovered();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rescale();
    void startExactView(QSize size);

    EditPicture picture_;
    // The picture whose exact view is being made, and that job's number.
    EditPicture exactPending_;
    quint64 exactJob_ = 0;
    QImage shownImage_;
    QPixmap shown_;
    bool autoRedraw_ = true;
    bool hasBand_ = false;
    QPoint bandStart_;
    QPoint bandEnd_;
};

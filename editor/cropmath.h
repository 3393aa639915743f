#pragma once
// The arithmetic of the editor's crop band, apart from any widget. A crop is
// held per format while the editor is open as a "view crop": x, y, width and
// height in view pixels from the top-left corner of the photo as the view
// shows it. The order stores photo pixels times the twips per pixel.
// "0,0,0,0" means no crop was chosen for the format.

#include <QPoint>
#include <QRectF>
#include <QSize>
#include <QString>

#include <optional>

struct FormatInfo;

inline const QString UnsetViewCrop = QStringLiteral("0,0,0,0");

// Largest centred rectangle of `width` x `height` whose height is `ratio`
// times its width, in single precision.
struct AspectRect {
    float top = 0, left = 0, width = 0, height = 0;
};
AspectRect FitAspectRect(float width, float height, double ratio);

// Order crop string -> view crop at zoom z, and back. Both take each value to
// the whole number at or below it; a missing or empty field counts 0.
QString CropToView(const QString& cropString, float z);
QString CropToOrder(const QString& viewCrop, float z);
bool IsUnsetCrop(const QString& viewCrop);

// Print proportions of a format: SizeX and SizeY when both are at least 1,
// otherwise the two numbers of its "AxB" label.
QSizeF FormatProportions(const FormatInfo& format);

// How the view shows the photo: zoom z (view pixels per photo pixel), the
// photo's pixel size and the view's size.
struct ViewGeometry {
    float z = 1;
    QSize image;
    QSize view;
    // Photo corner in the view with fractions kept.
    double cornerX() const { return (view.width() - double(z) * image.width()) / 2; }
    double cornerY() const { return (view.height() - double(z) * image.height()) / 2; }
    // Whole-pixel corner: the spare room taken to a whole number, then halved
    // with the remainder dropped. The view draws the photo there.
    int wholeCornerX() const;
    int wholeCornerY() const;
    // The photo's size in whole view pixels as the view draws it.
    int shownWidth() const;
    int shownHeight() const;
};

// Where the band goes (view pixels, start and end corner) and the view crop
// that belongs to it.
struct BandPlacement {
    QPoint start;
    QPoint end;
    QString viewCrop;
};

// Every placement below keeps the band on the photo as the view draws it.

// The default crop of a format of proportions W x H: oriented like the photo
// (a square photo counts as landscape) and as large as fits, centred.
BandPlacement DefaultCropPlacement(const ViewGeometry& g, float W, float H);
// The band of a stored view crop (its text is kept as it is).
BandPlacement StoredCropPlacement(const ViewGeometry& g, const QString& viewCrop);

enum class CropMove { Up, Down, Left, Right };
// One step of 2 view pixels of a band given in photo pixels (left, top,
// width, height). Empty when any edge would leave the shown photo.
std::optional<BandPlacement> StepBand(const ViewGeometry& g, const QRectF& bandPhoto, CropMove move);

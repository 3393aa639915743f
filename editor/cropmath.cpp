/*
 * Converts crops between order units (photo pixels times twips per pixel) and view crops, and
 * places and steps the editor's crop band on the photo as the view draws it. Crop strings are
 * split by CropField and rebuilt by Join. ViewGeometry gives the corner and shown size that
 * OnPhoto clamps every band corner to. DefaultCropPlacement fits a centred rectangle of the
 * format's proportions, StoredCropPlacement reuses a stored crop, and StepBand moves a band by
 * StepPx while every edge stays on the shown photo.
 */
#include "cropmath.h"

#include "globals.h"
#include "helpers.h"
#include "numbers.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int StepPx = 2;

double Field(const QString& text, int n) { return LeadingNumber(GetField(text, QStringLiteral(","), int16_t(n))); }

QString Join(long long a, long long b, long long c, long long d)
{
    return QStringLiteral("%1,%2,%3,%4").arg(a).arg(b).arg(c).arg(d);
}

// Rounds toward minus infinity, so -0.5 gives -1, not 0.
long long Floor(double v) { return static_cast<long long>(std::floor(v)); }
int Whole(double v) { return static_cast<int>(RoundHalfEven(v)); }

// The band comes back from the view in photo pixels and is scaled again by a
// single-precision zoom: a value that began as a whole view pixel can land a
// hair below it, which would refuse a step that exactly reaches an edge.
double SnapToWhole(double v)
{
    const double whole = std::round(v);
    return std::abs(v - whole) < 1e-6 ? whole : v;
}

// The crop fields: the first piece of a text without "," is the whole text.
double CropField(const QString& text, int n)
{
    // E.g. "120" gives 120 for field 1 and 0 for fields 2 to 4.
    if (!text.contains(QLatin1Char(',')))
        return n == 1 ? LeadingNumber(text) : 0;
    return Field(text, n);
}
} // namespace

AspectRect FitAspectRect(float width, float height, double ratio)
{
    AspectRect r;
    const float fr = float(ratio);
    // ratio is height over width. E.g. 400 x 300 with ratio 0.5: 200 <= 300, so the rect is 400 x
    // 200 at top 50; with ratio 1 it is 300 x 300 at left 50.
    if (width * fr <= height) {
        r.top = (height - width * fr) / 2;
        r.left = 0;
        r.width = width;
        r.height = width * fr;
    } else {
        r.top = 0;
        r.left = (width - height / fr) / 2;
        r.width = height / fr;
        r.height = height;
    }
    return r;
}

QString CropToView(const QString& cropString, float z)
{
    const double tx = TwipsPerPixelX, ty = TwipsPerPixelY;
    // Order value times zoom over twips per pixel; e.g. 3000 at z 0.5 with 15 twips gives 100.
    return Join(Floor(z * CropField(cropString, 1) / tx), Floor(z * CropField(cropString, 2) / ty),
                Floor(z * CropField(cropString, 3) / tx), Floor(z * CropField(cropString, 4) / ty));
}

QString CropToOrder(const QString& viewCrop, float z)
{
    // z <= 0 would divide by zero or flip the signs.
    if (IsUnsetCrop(viewCrop) || z <= 0)
        return UnsetViewCrop;
    const double tx = TwipsPerPixelX, ty = TwipsPerPixelY;
    // The floors make a round trip lossy: 3007 at z 0.5 gives view 100, and 100 gives back 3000.
    return Join(Floor(CropField(viewCrop, 1) / z * tx), Floor(CropField(viewCrop, 2) / z * ty),
                Floor(CropField(viewCrop, 3) / z * tx), Floor(CropField(viewCrop, 4) / z * ty));
}

// Only that exact text counts; "0,0,0" or a spelling with blanks is treated as a chosen crop.
bool IsUnsetCrop(const QString& viewCrop) { return viewCrop.compare(UnsetViewCrop, Qt::CaseInsensitive) == 0; }

QSizeF FormatProportions(const FormatInfo& format)
{
    if (format.SizeX >= 1 && format.SizeY >= 1)
        return QSizeF(format.SizeX, format.SizeY);
    return QSizeF(LeadingNumber(GetField(format.Label, QStringLiteral("x"), 1)),
                  LeadingNumber(GetField(format.Label, QStringLiteral("x"), 2)));
}

// E.g. view 801, z 1, photo 600: the spare room is 201 and the corner is 100, while cornerX keeps
// 100.5.
int ViewGeometry::wholeCornerX() const { return Whole(view.width() - double(z) * image.width()) / 2; }
int ViewGeometry::wholeCornerY() const { return Whole(view.height() - double(z) * image.height()) / 2; }
// As PhotoView scales the picture it draws.
int ViewGeometry::shownWidth() const { return std::max(1, int(float(image.width()) * z + 0.5f)); }
int ViewGeometry::shownHeight() const { return std::max(1, int(float(image.height()) * z + 0.5f)); }

namespace {
// A band corner kept on the drawn photo; a value of any size (a hostile
// crop) ends there before it becomes a whole pixel.
QPoint OnPhoto(const ViewGeometry& g, double x, double y)
{
    const int ox = g.wholeCornerX(), oy = g.wholeCornerY();
    // NaN fails every comparison, so it is sent to the corner instead; clamping before Whole keeps
    // huge values from overflowing the int.
    const double cx = std::isnan(x) ? ox : std::clamp(x, double(ox), double(ox + g.shownWidth()));
    const double cy = std::isnan(y) ? oy : std::clamp(y, double(oy), double(oy + g.shownHeight()));
    return QPoint(Whole(cx), Whole(cy));
}
} // namespace

BandPlacement DefaultCropPlacement(const ViewGeometry& g, float W, float H)
{
    // ratio is the band's height over width: a 10 x 15 format gives 1.5 on a portrait photo and
    // about 0.67 otherwise.
    const double ratio = g.image.width() < g.image.height() ? double(H) / W : double(W) / H;
    const AspectRect r = FitAspectRect(g.z * g.image.width(), g.z * g.image.height(), ratio);
    const double ox = g.cornerX(), oy = g.cornerY();
    BandPlacement b;
    // The view crop is measured from the photo's corner, so it takes no offset; only the band
    // corners add the fractional corner.
    b.viewCrop = Join(Floor(r.left), Floor(r.top), Floor(r.width), Floor(r.height));
    b.start = OnPhoto(g, r.left + ox, r.top + oy);
    b.end = OnPhoto(g, r.left + ox + r.width, r.top + oy + r.height);
    return b;
}

BandPlacement StoredCropPlacement(const ViewGeometry& g, const QString& viewCrop)
{
    const double x = CropField(viewCrop, 1), y = CropField(viewCrop, 2);
    const double w = CropField(viewCrop, 3), h = CropField(viewCrop, 4);
    const double ox = g.cornerX(), oy = g.cornerY();
    BandPlacement b;
    // Kept as given, even when OnPhoto pulls the band's corners in.
    b.viewCrop = viewCrop;
    b.start = OnPhoto(g, x + ox, y + oy);
    b.end = OnPhoto(g, x + ox + w, y + oy + h);
    return b;
}

std::optional<BandPlacement> StepBand(const ViewGeometry& g, const QRectF& bandPhoto, CropMove move)
{
    const double z = g.z;
    const double x = SnapToWhole(z * bandPhoto.left()), y = SnapToWhole(z * bandPhoto.top());
    const double w = SnapToWhole(z * bandPhoto.width()), h = SnapToWhole(z * bandPhoto.height());
    // The bounds are those of the drawn photo: the whole-pixel corner and the shown size.
    const int ox = g.wholeCornerX(), oy = g.wholeCornerY();
    double nx = x + ox, ny = y + oy;
    bool allowed = false;
    switch (move) {
    case CropMove::Up:
        ny -= StepPx;
        allowed = ny >= oy;
        break;
    case CropMove::Down:
        ny += StepPx;
        // E.g. oy 20, shown height 400, band top 0 and height 398: the first step gives 22 + 398 =
        // 420, allowed; the next, from top 2, gives 24 + 398 = 422, refused.
        allowed = ny + h <= oy + g.shownHeight();
        break;
    case CropMove::Left:
        nx -= StepPx;
        allowed = nx >= ox;
        break;
    case CropMove::Right:
        nx += StepPx;
        allowed = nx + w <= ox + g.shownWidth();
        break;
    }
    if (!allowed)
        return std::nullopt;
    // The stored crop is measured from the rounded fractional corner, not from the drawn corner
    // used for the bounds above.
    const int cx = Whole(g.cornerX()), cy = Whole(g.cornerY());
    BandPlacement b;
    b.start = OnPhoto(g, nx, ny);
    b.end = OnPhoto(g, nx + w, ny + h);
    b.viewCrop = Join(Whole(nx - cx), Whole(ny - cy), Whole(w), Whole(h));
    return b;
}

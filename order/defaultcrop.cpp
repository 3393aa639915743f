/*
 * Turns print formats and photo sizes into crop strings in twips. DefaultCropFor centres a
 * rectangle of the format's proportions, and DefaultCrop supplies it with a measured size and the
 * global twips per pixel. CropInsidePhoto cuts a stored crop back to a photo's bounds. Proportions
 * reads the ratio, and Scaled converts pixels to twips.
 */
#include "defaultcrop.h"

#include "globals.h"
#include "helpers.h"
#include "imagecontrol.h"
#include "numbers.h"
#include "ordertable.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {
// Stored values pass through single precision before rounding, so a value a
// hair off a half rounds the same way it always has.
long long Scaled(double pixels, float twips)
{
    return static_cast<long long>(RoundHalfEven(static_cast<float>(pixels * twips)));
}

// Gives r as the first number over the second, so "10x15" gives 0.667. The search starts at index
// 1, so a leading x never splits the label, and a third x only ends the second number. A NaN or a
// value at or below 0 fails.
bool Proportions(const QString& label, double& r)
{
    const qsizetype x = label.indexOf(QLatin1Char('x'), 1, Qt::CaseInsensitive);
    if (x < 1)
        return false;
    qsizetype end = label.indexOf(QLatin1Char('x'), x + 1, Qt::CaseInsensitive);
    if (end < 0)
        end = label.size();
    const double a = LeadingNumber(label.left(x));
    const double b = LeadingNumber(label.mid(x + 1, end - x - 1));
    if (!(a > 0) || !(b > 0))
        return false;
    r = a / b;
    return true;
}
} // namespace

QString DefaultCropFor(const QString& label, QSize photo, float twipsX, float twipsY)
{
    const double w = qMax(photo.width(), 0);
    const double h = qMax(photo.height(), 0);
    double left = 0, top = 0, width = w, height = h;
    double r = 0;
    if (Proportions(label, r)) {
        // Example: 4000x3000 with r = 10/15: h/r = 4500 exceeds 4000, so the crop keeps the full
        // width 4000, has height 2666.67 and starts at top 166.67. A square photo takes the
        // portrait branch.
        if (w > h) {
            if (h / r < w) {
                width = h / r;
                height = h;
                left = (w - width) / 2;
            } else {
                width = w;
                height = w * r;
                top = (h - height) / 2;
            }
        } else {
            if (w / r < h) {
                width = w;
                height = w / r;
                top = (h - height) / 2;
            } else {
                width = h * r;
                height = h;
                left = (w - width) / 2;
            }
        }
    }
    // Rounding could push a side a twip past the scaled photo, so each side is capped at the
    // photo's own scaled size.
    const long long maxWidth = Scaled(w, twipsX);
    const long long maxHeight = Scaled(h, twipsY);
    return CropString(Scaled(left, twipsX), Scaled(top, twipsY), qMin(Scaled(width, twipsX), maxWidth),
                      qMin(Scaled(height, twipsY), maxHeight));
}

QString DefaultCrop(const QString& Dimenzija, const QString& myFileName)
{
    const QSize size = ImagePixelSize(myFileName).value_or(QSize(0, 0));
    // Measuring is the slow part of a long upload: let the window breathe once.
    QCoreApplication::processEvents();
    return DefaultCropFor(Dimenzija, size, TwipsPerPixelX, TwipsPerPixelY);
}

QString CropInsidePhoto(const QString& crop, QSize photo, float twipsX, float twipsY)
{
    // A blank crop comes back unchanged, whitespace included.
    if (crop.trimmed().isEmpty())
        return crop;
    if (photo.isEmpty())
        return QString();
    const auto field = [&crop](int16_t n) {
        const double v = LeadingNumber(GetField(crop, QStringLiteral(","), n));
        // A missing or unreadable field counts as 0.
        return std::isnan(v) ? 0.0 : v;
    };
    const double left = field(1), top = field(2), width = field(3), height = field(4);
    const double right = double(photo.width()) * twipsX, bottom = double(photo.height()) * twipsY;
    if (left >= 0 && top >= 0 && width >= 0 && height >= 0 && left + width <= right && top + height <= bottom)
        return crop;
    // Edges are clamped to the photo, then rounded inward (ceil for the start, floor for the end),
    // so the cut crop never reaches past it. Example: a 10x10 photo at 15 twips with crop
    // -30,0,300,200 gives edges 0 to 150 both ways, so the result is 0,0,150,150.
    const double x0 = std::clamp(left, 0.0, right), x1 = std::clamp(left + width, 0.0, right);
    const double y0 = std::clamp(top, 0.0, bottom), y1 = std::clamp(top + height, 0.0, bottom);
    const long long l = static_cast<long long>(std::ceil(x0)), t = static_cast<long long>(std::ceil(y0));
    const long long w = static_cast<long long>(std::floor(x1)) - l, h = static_cast<long long>(std::floor(y1)) - t;
    // A crop wholly outside, such as one starting at left 200 in that photo, clamps to zero width
    // and gives "".
    if (w <= 0 || h <= 0)
        return QString();
    return CropString(l, t, w, h);
}

#include "defaultcrop.h"

#include "globals.h"
#include "imagecontrol.h"
#include "numbers.h"
#include "ordertable.h"

#include <QCoreApplication>

namespace {
// Stored values pass through single precision before rounding, so a value a
// hair off a half rounds the same way it always has.
long long Scaled(double pixels, float twips)
{
    return static_cast<long long>(RoundHalfEven(static_cast<float>(pixels * twips)));
}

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

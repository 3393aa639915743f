#pragma once
// The crop an order line gets when the customer never chose one: the largest
// rectangle of the print format's proportions that fits the photo, centred,
// with the format's first number along the photo's shorter side. Values are
// photo pixels times the twips per pixel, as every stored crop is.

#include <QSize>
#include <QString>

// Pure form: `label` is the format's "AxB" label, `photo` the full pixel size
// of the unrotated photo. A label without two numbers above 0 gives the whole
// photo; an empty photo size gives "0,0,0,0".
QString DefaultCropFor(const QString& label, QSize photo, float twipsX, float twipsY);

// Measures the photo from its header and uses the global twips per pixel. A
// photo that cannot be read counts as 0 x 0 pixels. Pending window events run
// once after the photo is measured.
QString DefaultCrop(const QString& Dimenzija, const QString& myFileName);

// A stored crop ("left,top,width,height" in twips) brought inside a photo of
// `photo` pixels: a crop inside comes back as written; one that reaches out
// is cut to the photo, in whole twips; one with nothing inside, or a photo
// of no known size, gives "" (no crop chosen: the default applies). Values
// of any size or sign are taken.
QString CropInsidePhoto(const QString& crop, QSize photo, float twipsX, float twipsY);

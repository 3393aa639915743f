#pragma once
// Pure colour and tone adjustments of the image control, and text drawn into
// a picture. Every function takes and gives QImage values, touches no widget
// and no global, so it can run on any thread; large pictures are split into
// bands of rows worked on by helper threads that are joined before return.
//
// Amounts follow the editor's sliders: -100 ... 100 for the colour and tone
// changes (0 leaves the picture as it is), 1 ... 10 for sharpen and soften
// (1 leaves it as it is, 10 is the strongest). Out-of-range amounts are
// limited to the range. Results keep the alpha channel of the input.
//
// `reuse`, where offered, is a picture whose pixels may be overwritten with
// the result (hand it over with std::move, never the input itself): fresh
// memory for a large picture costs more than the adjustment, so a caller
// that adjusts the same photo again passes its previous result back. It is
// used only when nothing else shares it and it has the result's size and
// format (32-bit RGB, or ARGB for pictures with alpha).

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QString>

// Shifts red, green and blue by amount % of the full scale (100 = +255).
QImage AdjustColourBalance(const QImage& image, int red, int green, int blue, QImage reuse = {});

// Hue turned by hue x 1.8 degrees (100 = half a turn); saturation scaled by
// 1 + saturation / 100 (-100 = grey); lightness moved towards white (> 0)
// or black (< 0) by lightness % of the way (100 = white, -100 = black).
QImage AdjustHueSatLight(const QImage& image, int hue, int saturation, int lightness, QImage reuse = {});

// Adds amount % of the full scale to every channel (100 = white, -100 = black).
QImage AdjustBrightness(const QImage& image, int amount);

// Spreads the channels away from (> 0) or towards (< 0) the middle grey 128;
// -100 gives a flat grey, 100 nearly a threshold at 128.
QImage AdjustContrast(const QImage& image, int amount);

// Brightness and then contrast, in one pass through one table: the same
// pixels as AdjustContrast(AdjustBrightness(image, brightness), contrast).
QImage AdjustBrightnessContrast(const QImage& image, int brightness, int contrast, QImage reuse = {});

// Unsharp mask over the 3 x 3 neighbourhood: strength 10 adds twice the
// difference between a pixel and its neighbourhood's mean.
QImage SharpenImage(const QImage& image, int strength);

// Blends each pixel towards its 3 x 3 neighbourhood's mean: strength 10 is
// the mean itself.
QImage SoftenImage(const QImage& image, int strength);

// Sharpen and then soften, in one pass without an in-between picture: the
// same pixels as SoftenImage(SharpenImage(image, sharpen), soften).
QImage SharpenSoften(const QImage& image, int sharpen, int soften, QImage reuse = {});

// The font with its point size turned into a pixel size at `dpi`, the way a
// screen of that resolution renders it; text measured on that screen has the
// same pixel size when drawn into a picture with this font.
QFont FontAtScreenScale(QFont font, double pointSize, double dpi);

// Draws one line of text into a copy of the image with the text's top-left
// corner at `topLeft` (picture pixels); the background shows through the
// glyphs. A null image or an empty text gives the image back unchanged.
QImage DrawTextOnImage(const QImage& image, QPoint topLeft, const QString& text, const QFont& font,
                       const QColor& colour);

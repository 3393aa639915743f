// The editor's four adjustments driven by the slider dialogs. Each runs one
// step from the snapshot (ApplyAdjustment) with the values the dialog has
// just written; the picture work itself is pure and may use helper threads.
#include "frmfotka.h"

#include "imageadjust.h"

void frmFotka::ChangeRGB()
{
    const int red = RGB_Red, green = RGB_Green, blue = RGB_Blue;
    ApplyAdjustment([=](const QImage& image) { return AdjustColourBalance(image, red, green, blue); });
}

void frmFotka::ChangeHSL()
{
    const int h = HSL_H, s = HSL_S, l = HSL_L;
    ApplyAdjustment([=](const QImage& image) { return AdjustHueSatLight(image, h, s, l); });
}

void frmFotka::ChangeBC()
{
    const int b = BC_B, c = BC_C;
    ApplyAdjustment([=](const QImage& image) { return AdjustContrast(AdjustBrightness(image, b), c); });
}

// The second slider softens rather than changing the contrast: a contrast
// change of 1 ... 10 would be all but invisible under a "soften" label.
void frmFotka::ChangeSS()
{
    const int sharpen = SS_SH, soften = SS_SO;
    ApplyAdjustment([=](const QImage& image) { return SoftenImage(SharpenImage(image, sharpen), soften); });
}

// The editor's four adjustments driven by the slider dialogs. Each runs one
// step from the snapshot (ApplyAdjustment) with the values the dialog has
// just written: the view shows it computed on the view-sized picture at
// once, and the full-size result is made from the snapshot when needed.
#include "frmfotka.h"

#include "imageadjust.h"

void frmFotka::ChangeRGB()
{
    const int red = RGB_Red, green = RGB_Green, blue = RGB_Blue;
    ApplyAdjustment([=](const QImage& in, QImage spare) { return AdjustColourBalance(in, red, green, blue, std::move(spare)); });
}

void frmFotka::ChangeHSL()
{
    const int h = HSL_H, s = HSL_S, l = HSL_L;
    ApplyAdjustment([=](const QImage& in, QImage spare) { return AdjustHueSatLight(in, h, s, l, std::move(spare)); });
}

void frmFotka::ChangeBC()
{
    const int b = BC_B, c = BC_C;
    ApplyAdjustment([=](const QImage& in, QImage spare) { return AdjustBrightnessContrast(in, b, c, std::move(spare)); });
}

// The second slider softens rather than changing the contrast: a contrast
// change of 1 ... 10 would be all but invisible under a "soften" label.
// A 3 x 3 filter on view-sized pixels reaches much further in the photo
// than on the photo's own: the view shows the full-size result once made.
void frmFotka::ChangeSS()
{
    const int sharpen = SS_SH, soften = SS_SO;
    ApplyAdjustment([=](const QImage& in, QImage spare) { return SharpenSoften(in, sharpen, soften, std::move(spare)); },
                    true);
}

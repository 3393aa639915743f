#include "tilelayout.h"

TileLayout ComputeTileLayout(const TileLayoutInput& in)
{
    TileLayout out;
    out.picture = in.picture;
    out.checkBox = in.checkBox;
    out.button = in.button;
    out.label = in.label;

    // A bevel of a style that draws nothing still takes up its width.
    const int d = (in.innerBevel != 0 ? in.innerBevelWidth : 0) + (in.outerBevel != 0 ? in.outerBevelWidth : 0)
        + in.imgOffset;
    out.offset = d;

    const int pw = in.width - 2 * d;
    const int ph = in.height - 2 * d - 2;
    // The picture gives up a caption line as soon as anything of the row shows.
    const bool rowUsed = in.showCheckBox || in.showLabel || in.showButton;
    const int picH = rowUsed ? ph - in.label.height() : ph;
    if (pw >= 0 && picH >= 0)
        out.picture = QRect(d, d, pw, picH);

    const int r = d + out.picture.height() + 2;

    if (in.showCheckBox)
        out.checkBox.moveTo(d, r);
    out.checkBoxVisible = in.showCheckBox;

    if (in.showButton)
        out.button = QRect(out.picture.left() + out.picture.width() - TileButtonSize, r, TileButtonSize,
                           TileButtonSize);
    out.buttonVisible = in.showButton;

    if (in.showLabel) {
        const int x = in.showCheckBox ? out.checkBox.left() + out.checkBox.width() + 2 : d;
        const int w = in.showButton ? out.button.left() - x - 2 : out.picture.left() + out.picture.width() - x;
        if (w >= 0)
            out.label = QRect(x, r, w, in.label.height());
    }
    out.labelVisible = in.showLabel;
    return out;
}

#pragma once
// Where a tile's children go: the picture area on top and one row beneath it
// with the check box, the caption and the edit button. Pure arithmetic so
// that it can be checked without a screen.

#include <QRect>
#include <cstdint>

struct TileLayoutInput {
    int width = 0;  // the tile's surface in pixels
    int height = 0;
    int32_t innerBevel = 0;
    int16_t innerBevelWidth = 0;
    int32_t outerBevel = 0;
    int16_t outerBevelWidth = 0;
    int16_t imgOffset = 0;
    bool showCheckBox = true;
    bool showLabel = true;
    bool showButton = true;
    // Where the children are now: a step that cannot place a child leaves it
    // there, and later steps read the child as it is.
    QRect picture;
    QRect checkBox;
    QRect button;
    QRect label; // its height is the caption's line height
};

struct TileLayout {
    int offset = 0; // bevels plus ImgOffset
    QRect picture;
    QRect checkBox;
    QRect button;
    QRect label;
    bool checkBoxVisible = false;
    bool buttonVisible = false;
    bool labelVisible = false;
};

inline constexpr int TileButtonSize = 13;

TileLayout ComputeTileLayout(const TileLayoutInput& in);

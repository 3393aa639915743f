#pragma once
// Pure picture work of the image control: loading a photo whole or reduced,
// quarter turns, cutting a rectangle out and saving as JPEG. Every function
// takes and gives QImage values and touches no widget, so they can run on
// any thread and be checked on tiny pictures.

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

// The whole photo at full size, by the program's one loading policy (no
// EXIF rotation, format from the content). Null when it cannot be read.
// A colour JPEG is decoded on helper threads into `reuse` when that fits
// (see jpegcodec.h).
QImage LoadImageFile(const QString& path, QImage reuse = {});

// The photo fitted into `box` with its proportions kept, decoded at reduced
// size where the format allows it (JPEG DCT scaling). Null when it cannot be
// read or the box is empty.
QImage LoadImageReduced(const QString& path, QSize box);

// The photo decoded at exactly `size` (proportions as given), at reduced
// size where the format allows it. Null when it cannot be read or the size
// is empty.
QImage LoadImageAtSize(const QString& path, QSize size);

// The image turned by `quarterTurns` quarter turns, clockwise for positive
// values, counter-clockwise for negative ones; any whole number is accepted.
QImage RotateQuarterTurns(const QImage& image, int quarterTurns);

// The part of the image inside `rect`, clipped to the image; null when
// nothing of the rectangle lies on the image.
QImage CropImage(const QImage& image, const QRect& rect);

struct ImageSaveResult {
    bool ok = false;
    QString error; // why it failed; empty on success
    bool writeFailed = false; // the bytes could not be written (a full disk); the earlier file stays
};

// Saves the image as a JPEG file of `quality` (0-100) at `path`, whatever its
// extension, replacing a file of that name only once the new one is whole.
// A non-empty `exifBlock` (see exifcopy.h) goes in as the file's EXIF.
ImageSaveResult SaveJpeg(const QImage& image, const QString& path, int quality, const QByteArray& exifBlock = {});

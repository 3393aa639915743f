#pragma once
// The EXIF block of a photo carried over to an edited copy of it, so the
// copy keeps the capture date and the camera's data. The block is taken as
// its bytes and only patched in place: nothing is moved, so the offsets that
// maker notes keep from the block's start stay right.

#include <QByteArray>
#include <QSize>
#include <QString>

// The TIFF data of the JPEG file's EXIF segment (APP1 "Exif", without that
// header); empty when the file cannot be read or holds none.
QByteArray ReadExifBlock(const QString& path);

// `block` made true of an edited picture of `size`: the pixel size fields
// (IFD 0's width and length, the EXIF IFD's pixel dimensions) that are there
// hold the new size, the orientation says "normal" when the pixels were
// turned, and the thumbnail directory is cut off (its picture would show the
// photo as it was). Empty when the block cannot be read safely: carrying no
// EXIF is better than a wrong orientation.
QByteArray ExifForEditedCopy(const QByteArray& block, QSize size, bool turned);

// The JPEG file `jpeg` (as an encoder writes it: no EXIF segment of its own)
// with `block` as its EXIF segment after the JFIF header, or after the start
// marker when it has none; `jpeg` as it is for an empty block, one too large
// for a segment, or data that is not a JPEG.
QByteArray JpegWithExif(const QByteArray& jpeg, const QByteArray& block);

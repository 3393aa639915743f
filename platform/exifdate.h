#pragma once
// Reads the capture date of a photo from its EXIF block (read only).

#include <QString>

// The text of EXIF tag 36867 (DateTimeOriginal), as the camera wrote it
// ("2006:07:15 14:03:22"), searched in every directory of the block in turn
// (IFD 0, IFD 1, EXIF, GPS, interoperability); the last one found wins.
// Empty when the file cannot be read, holds no EXIF block or no such tag.
// A damaged block gives whatever its readable part holds.
QString ExifDateTimeOriginal(const QString& path);

#pragma once
// The image control: one loading policy for every photo the program opens.
// Readers never rotate by EXIF, find the format from the file's content when
// its extension lies, and may allocate up to the limit set at start.

#include <QSize>
#include <QString>
#include <optional>

// Raises QImageReader's allocation limit once, so full decodes of large
// photos do not fail. Safe to call more than once.
void InitImageLoading();

// Allocation limit set by InitImageLoading, in megabytes.
inline constexpr int ImageAllocationLimitMb = 1024;

// Pixel size of the photo as its header states it (nothing is decoded);
// empty when the file cannot be read as a picture.
std::optional<QSize> ImagePixelSize(const QString& path);

#include "imageops.h"

#include "exifcopy.h"
#include "imagecontrol.h"
#include "jpegcodec.h"
#include "safefile.h"

#include <QImageReader>
#include <QImageWriter>
#include <QBuffer>
#include <QFile>
#include <QTransform>

#include <algorithm>

namespace {
void ApplyPolicy(QImageReader& reader)
{
    reader.setAutoTransform(false);
    reader.setDecideFormatFromContent(true);
}

// Decodes at `size`, reduced where the format allows it; a reader that
// cannot reduce, or not to exactly that size, is scaled afterwards.
QImage ReadAtSize(QImageReader& reader, QSize size)
{
    reader.setScaledSize(size);
    QImage image = reader.read();
    if (!image.isNull() && image.size() != size)
        image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}
} // namespace

QImage LoadImageFile(const QString& path, QImage reuse)
{
    QFile file(path);
    // A colour JPEG by its content; a file far beyond any photo is left to the reader.
    if (file.open(QIODevice::ReadOnly) && file.peek(3) == QByteArray("\xFF\xD8\xFF", 3) &&
        file.size() <= qint64(ImageAllocationLimitMb) * 1024 * 1024) {
        QImage image = DecodeJpeg(file.readAll(), std::move(reuse));
        if (!image.isNull())
            return image;
    }
    QImageReader reader(path);
    ApplyPolicy(reader);
    return reader.read();
}

QImage LoadImageReduced(const QString& path, QSize box)
{
    if (box.isEmpty())
        return {};
    QImageReader reader(path);
    ApplyPolicy(reader);
    const QSize full = reader.size();
    if (!full.isValid() || full.isEmpty())
        return {};
    return ReadAtSize(reader, full.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
}

QImage LoadImageAtSize(const QString& path, QSize size)
{
    if (size.isEmpty())
        return {};
    QImageReader reader(path);
    ApplyPolicy(reader);
    return ReadAtSize(reader, size);
}

QImage RotateQuarterTurns(const QImage& image, int quarterTurns)
{
    const int turns = ((quarterTurns % 4) + 4) % 4;
    if (image.isNull() || turns == 0)
        return image;
    // QTransform turns clockwise on screen for positive angles (y grows downwards).
    return image.transformed(QTransform().rotate(90.0 * turns));
}

QImage CropImage(const QImage& image, const QRect& rect)
{
    const QRect clipped = rect.normalized().intersected(image.rect());
    if (clipped.isEmpty())
        return {};
    return image.copy(clipped);
}

ImageSaveResult SaveJpeg(const QImage& image, const QString& path, int quality, const QByteArray& exifBlock)
{
    if (image.isNull())
        return {false, QStringLiteral("There is no picture to save.")};
    // Encoded in memory first: the JPEG writer does not look at short writes.
    QByteArray bytes = EncodeJpeg(image, std::clamp(quality, 0, 100));
    if (bytes.isEmpty()) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(std::clamp(quality, 0, 100));
        if (!writer.write(image))
            return {false, writer.errorString()};
    }
    if (!exifBlock.isEmpty())
        bytes = JpegWithExif(bytes, exifBlock);
    SafeFile file(path);
    if (!file.open())
        return {false, file.errorString()};
    if (!file.write(bytes) || !file.commit())
        return {false, file.errorString(), true};
    return {true, {}};
}

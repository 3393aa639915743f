#include "imagecontrol.h"

#include <QImageReader>

void InitImageLoading()
{
    static bool done = false;
    if (done)
        return;
    QImageReader::setAllocationLimit(ImageAllocationLimitMb);
    done = true;
}

namespace {
std::optional<QSize> headerSize(const QString& path, bool fromContent)
{
    QImageReader reader(path);
    reader.setAutoTransform(false);
    reader.setDecideFormatFromContent(fromContent);
    if (!reader.canRead())
        return std::nullopt;
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return std::nullopt;
    return size;
}
} // namespace

std::optional<QSize> ImagePixelSize(const QString& path)
{
    // Content first, so a PNG named .jpg is still measured; the extension is
    // the fallback for formats without a recognisable signature.
    if (auto size = headerSize(path, true))
        return size;
    return headerSize(path, false);
}

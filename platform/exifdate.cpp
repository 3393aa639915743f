#include "exifdate.h"

#include <QFile>

#include <libexif/exif-data.h>
#include <libexif/exif-loader.h>

#include <memory>

namespace {
// JPEG headers sit at the start of the file; EXIF lives in the first 64 kB segment.
constexpr qint64 HeaderBytes = 4 * 1024 * 1024;

struct LoaderFree {
    void operator()(ExifLoader* l) const { exif_loader_unref(l); }
};
struct DataFree {
    void operator()(ExifData* d) const { exif_data_unref(d); }
};
} // namespace

QString ExifDateTimeOriginal(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = file.read(HeaderBytes);
    std::unique_ptr<ExifLoader, LoaderFree> loader(exif_loader_new());
    if (!loader || head.isEmpty())
        return {};
    // The loader picks the EXIF segment out of the JPEG stream.
    exif_loader_write(loader.get(), reinterpret_cast<unsigned char*>(const_cast<char*>(head.constData())),
                      unsigned(head.size()));
    const unsigned char* buf = nullptr;
    unsigned int size = 0;
    exif_loader_get_buf(loader.get(), &buf, &size);
    if (!buf || size == 0)
        return {};
    std::unique_ptr<ExifData, DataFree> data(exif_data_new());
    if (!data)
        return {};
    // Read what is there: no tags added, and none dropped for sitting in an
    // unusual directory.
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
    exif_data_load_data(data.get(), buf, size);

    QString result;
    for (int ifd = EXIF_IFD_0; ifd < EXIF_IFD_COUNT; ++ifd) {
        ExifContent* content = data->ifd[ifd];
        if (!content)
            continue;
        for (unsigned int i = 0; i < content->count; ++i) {
            ExifEntry* entry = content->entries[i];
            if (!entry || entry->tag != EXIF_TAG_DATE_TIME_ORIGINAL)
                continue;
            char value[1024] = {};
            if (exif_entry_get_value(entry, value, sizeof value - 1))
                result = QString::fromLatin1(value);
        }
    }
    return result;
}

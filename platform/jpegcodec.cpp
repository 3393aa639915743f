#include "jpegcodec.h"

#include "imagecontrol.h"

#include <QtEndian>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <thread>
#include <vector>

#include <jpeglib.h>

namespace {
// libjpeg's errors end in a longjmp back to the call; its warnings are
// counted, and any warning fails a decode.
struct ErrorManager {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    int warnings = 0;
};

void OnError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void OnMessage(j_common_ptr info, int level)
{
    if (level < 0)
        ++reinterpret_cast<ErrorManager*>(info->err)->warnings;
}

void OnOutput(j_common_ptr) {}

void Install(ErrorManager& err, j_common_ptr info)
{
    info->err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = OnError;
    err.mgr.emit_message = OnMessage;
    err.mgr.output_message = OnOutput;
}

// QImage's 32-bit pixels as libjpeg's byte order names them.
constexpr J_COLOR_SPACE Pixels = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? JCS_EXT_BGRX : JCS_EXT_XRGB;

unsigned Helpers(int cap)
{
    return std::max(1u, std::min(unsigned(cap), std::thread::hardware_concurrency()));
}

// Runs body(i) for i in 0 .. n-1, the first on this thread.
template <typename Body>
void OnHelpers(int n, const Body& body)
{
    std::vector<std::thread> helpers;
    for (int i = 1; i < n; ++i)
        helpers.emplace_back([&body, i] { body(i); });
    body(0);
    for (std::thread& t : helpers)
        t.join();
}

// The header of `data`: size, and whether it is a JPEG this decoder takes.
bool ReadHeader(const QByteArray& data, int& width, int& height, int& dpmX, int& dpmY)
{
    jpeg_decompress_struct info{};
    ErrorManager err;
    Install(err, reinterpret_cast<j_common_ptr>(&info));
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.constData()), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    // Grey photos stay with the usual reader, which keeps them grey.
    const bool colours = info.jpeg_color_space == JCS_YCbCr || info.jpeg_color_space == JCS_RGB;
    width = int(info.image_width);
    height = int(info.image_height);
    // The density as Qt's reader takes it from the JFIF header.
    dpmX = dpmY = 0;
    if (info.saw_JFIF_marker && info.density_unit == 1) {
        dpmX = qRound(info.X_density * 100 / 2.54);
        dpmY = qRound(info.Y_density * 100 / 2.54);
    } else if (info.saw_JFIF_marker && info.density_unit == 2) {
        dpmX = info.X_density * 100;
        dpmY = info.Y_density * 100;
    }
    jpeg_destroy_decompress(&info);
    return colours && err.warnings == 0 && width > 0 && height > 0;
}

// Decodes rows first .. end-1 of `data` into `image`; false on any message.
bool DecodeRows(const QByteArray& data, QImage& image, uchar* bits, qsizetype stride, int first, int end)
{
    jpeg_decompress_struct info{};
    ErrorManager err;
    Install(err, reinterpret_cast<j_common_ptr>(&info));
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.constData()), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = Pixels;
    jpeg_start_decompress(&info);
    if (int(info.output_width) != image.width() || int(info.output_height) != image.height() ||
        info.output_components != 4) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    if (first > 0)
        jpeg_skip_scanlines(&info, JDIMENSION(first));
    while (int(info.output_scanline) < end) {
        JSAMPROW row = bits + qsizetype(info.output_scanline) * stride;
        jpeg_read_scanlines(&info, &row, 1);
    }
    const bool clean = err.warnings == 0;
    jpeg_abort_decompress(&info);
    jpeg_destroy_decompress(&info);
    return clean;
}

constexpr int MinBandRows = 64;
constexpr qint64 BandedPixels = 1 << 20; // smaller pictures in one piece
} // namespace

QImage DecodeJpeg(const QByteArray& data, QImage reuse)
{
    int w = 0, h = 0, dpmX = 0, dpmY = 0;
    if (!ReadHeader(data, w, h, dpmX, dpmY) || qint64(w) * h * 4 > qint64(ImageAllocationLimitMb) * 1024 * 1024)
        return {};
    QImage image = reuse.isDetached() && reuse.size() == QSize(w, h) && reuse.format() == QImage::Format_RGB32
                       ? std::move(reuse)
                       : QImage(w, h, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    // Each band starts on a 16-row boundary, where the decoder's row groups start.
    const int bands = qint64(w) * h < BandedPixels ? 1 : int(std::min<unsigned>(Helpers(4), unsigned(h / MinBandRows) + 1));
    const int step = ((h + bands - 1) / bands + 15) / 16 * 16;
    std::vector<char> ok(static_cast<size_t>(bands), 0);
    OnHelpers(bands, [&](int i) {
        const int first = std::min(h, i * step), end = std::min(h, first + step);
        ok[size_t(i)] = first >= end || DecodeRows(data, image, bits, stride, first, end);
    });
    if (std::find(ok.begin(), ok.end(), 0) != ok.end())
        return {};
    if (dpmX > 0 && dpmY > 0) {
        image.setDotsPerMeterX(dpmX);
        image.setDotsPerMeterY(dpmY);
    }
    return image;
}

namespace {
// One band of rows as a JPEG of its own; `restartInterval` 0 for none.
QByteArray EncodeBand(const QImage& image, int first, int end, int quality, unsigned restartInterval, bool& ok)
{
    jpeg_compress_struct info{};
    ErrorManager err;
    unsigned char* out = nullptr;
    unsigned long size = 0;
    Install(err, reinterpret_cast<j_common_ptr>(&info));
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&info);
        free(out);
        ok = false;
        return {};
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(image.width());
    info.image_height = JDIMENSION(end - first);
    info.input_components = 4;
    info.in_color_space = Pixels;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, std::clamp(quality, 0, 100), TRUE);
    // The density as Qt's writer puts it in the JFIF header.
    info.density_unit = 1;
    info.X_density = UINT16(std::clamp(qRound(image.dotsPerMeterX() * .0254), 1, 65535));
    info.Y_density = UINT16(std::clamp(qRound(image.dotsPerMeterY() * .0254), 1, 65535));
    info.restart_interval = restartInterval;
    jpeg_start_compress(&info, TRUE);
    const uchar* bits = image.constBits();
    const qsizetype stride = image.bytesPerLine();
    while (int(info.next_scanline) < end - first) {
        // libjpeg reads the rows; its interface is not const.
        JSAMPROW row = const_cast<uchar*>(bits + qsizetype(first + int(info.next_scanline)) * stride);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
    free(out);
    ok = true;
    return bytes;
}

// Where a marker starts in a band's headers (before the scan), or -1.
qsizetype FindMarker(const QByteArray& b, uchar marker)
{
    qsizetype at = 2;
    while (at + 4 <= b.size() && uchar(b[at]) == 0xFF) {
        const uchar m = uchar(b[at + 1]);
        if (m == marker)
            return at;
        if (m == 0xDA)
            return -1;
        at += 2 + (qsizetype(uchar(b[at + 2])) << 8 | uchar(b[at + 3]));
    }
    return -1;
}

// The entropy-coded data of a band: after the scan header, before EOI.
bool ScanData(const QByteArray& b, qsizetype& start, qsizetype& end)
{
    const qsizetype sos = FindMarker(b, 0xDA);
    if (sos < 0 || sos + 4 > b.size())
        return false;
    start = sos + 2 + (qsizetype(uchar(b[sos + 2])) << 8 | uchar(b[sos + 3]));
    end = b.size() - 2;
    return start <= end && uchar(b[end]) == 0xFF && uchar(b[end + 1]) == 0xD9;
}
} // namespace

QByteArray EncodeJpeg(const QImage& image, int quality)
{
    const QImage::Format f = image.format();
    if (image.isNull() ||
        (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied))
        return {};
    const int w = image.width(), h = image.height();
    // 4:2:0: an MCU is 16 x 16 pixels; a band is whole MCU rows, and every
    // MCU row ends in a restart marker, so that bands stand alone.
    constexpr int McuRows = 16;
    const int mcuRowCount = (h + McuRows - 1) / McuRows;
    const int bands = qint64(w) * h < BandedPixels ? 1 : int(std::min<unsigned>(Helpers(16), unsigned(mcuRowCount)));
    const int rowsPerBand = (mcuRowCount + bands - 1) / bands * McuRows;
    const unsigned interval = bands > 1 ? unsigned((w + McuRows - 1) / McuRows) : 0;
    std::vector<QByteArray> parts(static_cast<size_t>(bands));
    std::vector<char> ok(static_cast<size_t>(bands), 0);
    OnHelpers(bands, [&](int i) {
        const int first = std::min(h, i * rowsPerBand), end = std::min(h, first + rowsPerBand);
        bool done = first < end;
        if (done)
            parts[size_t(i)] = EncodeBand(image, first, end, quality, interval, done);
        ok[size_t(i)] = done;
    });
    if (std::find(ok.begin(), ok.end(), 0) != ok.end())
        return {};
    if (bands == 1)
        return parts[0];

    // The first band's headers with the whole height, then every band's
    // scan data, their restart markers numbered on from band to band.
    QByteArray out = parts[0];
    const qsizetype sof = FindMarker(out, 0xC0);
    qsizetype start = 0, end = 0;
    if (sof < 0 || !ScanData(out, start, end))
        return {};
    out[sof + 5] = char((h >> 8) & 0xFF);
    out[sof + 6] = char(h & 0xFF);
    out.truncate(end);
    qsizetype total = out.size() + 2;
    for (int i = 1; i < bands; ++i)
        total += parts[size_t(i)].size() + 2;
    out.reserve(total);
    int mcuRow = rowsPerBand / McuRows; // the first MCU row of band i
    for (int i = 1; i < bands; ++i, mcuRow += rowsPerBand / McuRows) {
        const QByteArray& part = parts[size_t(i)];
        if (!ScanData(part, start, end))
            return {};
        out.append(char(0xFF)).append(char(0xD0 + (mcuRow - 1) % 8));
        const qsizetype from = out.size();
        out.append(part.constData() + start, end - start);
        // Inside entropy-coded data 0xFF is followed by 0 or a marker.
        char* d = out.data() + from;
        const qsizetype n = out.size() - from;
        for (qsizetype k = 0; k + 1 < n; ++k)
            if (uchar(d[k]) == 0xFF && (uchar(d[k + 1]) & 0xF8) == 0xD0) {
                d[k + 1] = char(0xD0 + ((uchar(d[k + 1]) - 0xD0) + mcuRow) % 8);
                ++k;
            }
    }
    out.append(char(0xFF)).append(char(0xD9));
    return out;
}

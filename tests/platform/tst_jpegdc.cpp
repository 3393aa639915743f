// The eighth-size JPEG decoder against libjpeg's own eighth-size decoding,
// over the encodings cameras and editors write, and what it must decline.
#include "jpegdc.h"
#include "testsupport.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

namespace {
// Describes how Encode sets up libjpeg. The defaults give a baseline, Huffman-coded,
// three-component YCbCr file at quality 90, with the first component sampled 2x2 and the colour
// components 1x1, which is 4:2:0.
struct Encoding {
    int components = 3; // 1 gray, 3 YCbCr (or RGB), 4 CMYK
    int h = 2;          // sampling of the first component
    int v = 2;
    // Zero writes no restart markers.
    int restart = 0; // MCUs between restart markers
    bool optimize = false;
    int quality = 90;
    // This flag is passed to jpeg_set_quality. false lets quantisation values exceed 255, which
    // the extended row depends on.
    bool baseline = true;
    bool progressive = false;
    bool arithmetic = false;
    // Keeps three components but stores them as RGB instead of YCbCr; Encode then leaves the
    // sampling factors at libjpeg's defaults.
    bool rgb = false;
    // Writes one non-interleaved scan per component instead of a single interleaved scan.
    bool scanPerComponent = false;
    int cbH = 1, cbV = 1, crH = 1, crV = 1; // sampling of the colour components
};
} // namespace
// Registration lets Encoding serve as a QTest column and be read with QFETCH.
Q_DECLARE_METATYPE(Encoding)

namespace {
// Gradients with grain, so that the AC coefficients carry real data.
QImage Picture(QSize size, quint32 seed)
{
    QImage img(size, QImage::Format_RGB32);
    QRandomGenerator g(seed);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // bounded(16) gives 0..15, so the grain runs from -8 to 7 before clamping; for
            // example, at x = 0 red is 40 plus the grain.
            const int n = int(g.bounded(16)) - 8;
            line[x] = qRgb(std::clamp(40 + 180 * x / size.width() + n, 0, 255),
                           std::clamp(200 - 150 * y / size.height() + n, 0, 255),
                           std::clamp(60 + 100 * (x + y) / (size.width() + size.height()) + n, 0, 255));
        }
    }
    return img;
}

QByteArray Encode(const QImage& picture, const Encoding& e)
{
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates and grows the output buffer itself. buffer and size are only final after
    // jpeg_finish_compress, and the buffer is released with std::free once it has been copied.
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = JDIMENSION(picture.width());
    c.image_height = JDIMENSION(picture.height());
    c.input_components = e.components;
    // The input colour space must be set before jpeg_set_defaults, because that call picks the
    // file's colour space and sampling from it.
    c.in_color_space = e.components == 1 ? JCS_GRAYSCALE : e.components == 4 ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&c);
    if (e.rgb)
        jpeg_set_colorspace(&c, JCS_RGB);
    jpeg_set_quality(&c, e.quality, e.baseline);
    // Sampling is changed only for YCbCr files; gray, CMYK and RGB files keep libjpeg's defaults.
    if (e.components == 3 && !e.rgb) {
        c.comp_info[0].h_samp_factor = e.h;
        c.comp_info[0].v_samp_factor = e.v;
        c.comp_info[1].h_samp_factor = e.cbH;
        c.comp_info[1].v_samp_factor = e.cbV;
        c.comp_info[2].h_samp_factor = e.crH;
        c.comp_info[2].v_samp_factor = e.crV;
    }
    c.restart_interval = JDIMENSION(e.restart);
    c.optimize_coding = e.optimize;
    c.arith_code = e.arithmetic;
    if (e.progressive)
        jpeg_simple_progression(&c);
    // Each entry names one component with the full spectral range 0..63 and no successive
    // approximation, so the three scans are sequential. Static storage keeps the array alive while
    // libjpeg holds the pointer.
    static jpeg_scan_info perComponent[3] = {{1, {0}, 0, 63, 0, 0}, {1, {1}, 0, 63, 0, 0}, {1, {2}, 0, 63, 0, 0}};
    if (e.scanPerComponent) {
        c.scan_info = perComponent;
        c.num_scans = 3;
    }
    jpeg_start_compress(&c, TRUE);
    // This row holds the interleaved samples of one line, with the components of each pixel side
    // by side, and is handed to libjpeg a line at a time.
    std::vector<JSAMPLE> row(size_t(picture.width()) * size_t(e.components));
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            JSAMPLE* s = row.data() + size_t(x) * size_t(e.components);
            if (e.components == 1) {
                s[0] = JSAMPLE(qGray(p));
            } else {
                s[0] = JSAMPLE(qRed(p));
                s[1] = JSAMPLE(qGreen(p));
                s[2] = JSAMPLE(qBlue(p));
                if (e.components == 4)
                    s[3] = 30;
            }
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    // Copying into a QByteArray first lets the libjpeg buffer be freed straight away.
    QByteArray out(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return out;
}

const uchar* Bytes(const QByteArray& b) { return reinterpret_cast<const uchar*>(b.constData()); }

// libjpeg's own picture at an eighth.
QImage LibjpegEighth(const QByteArray& file)
{
    jpeg_decompress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_decompress(&c);
    jpeg_mem_src(&c, reinterpret_cast<const unsigned char*>(file.constData()), (unsigned long)file.size());
    jpeg_read_header(&c, TRUE);
    // libjpeg scales by 1/8 while decoding and rounds the output size up, which is the size
    // eighthSize is expected to report.
    c.scale_num = 1;
    c.scale_denom = 8;
    // Asking for RGB output turns gray files into three equal channels, so every file gives the
    // same row layout.
    c.out_color_space = JCS_RGB;
    jpeg_start_decompress(&c);
    QImage out(int(c.output_width), int(c.output_height), QImage::Format_RGB32);
    std::vector<JSAMPLE> row(size_t(c.output_width) * 3);
    while (c.output_scanline < c.output_height) {
        // The row index is taken before jpeg_read_scanlines, because that call advances
        // output_scanline.
        const int y = int(c.output_scanline);
        JSAMPROW r = row.data();
        jpeg_read_scanlines(&c, &r, 1);
        for (int x = 0; x < out.width(); ++x)
            out.setPixel(x, y, qRgb(row[size_t(x) * 3], row[size_t(x) * 3 + 1], row[size_t(x) * 3 + 2]));
    }
    jpeg_finish_decompress(&c);
    jpeg_destroy_decompress(&c);
    return out;
}

// Where the entropy-coded data of the only scan starts and ends.
std::pair<int, int> ScanBounds(const QByteArray& file)
{
    // Finds the first FF DA start-of-scan marker. The two bytes after it are the segment length,
    // big-endian, and the length counts those two bytes. For example, a three-component scan
    // header has length 12, so with the marker at 600 the data starts at 614. The end is the last
    // FF D9 marker.
    const int sos = int(file.indexOf("\xFF\xDA"));
    const int start = sos + 2 + (uchar(file[sos + 2]) << 8 | uchar(file[sos + 3]));
    return {start, int(file.lastIndexOf("\xFF\xD9"))};
}
} // namespace

class TstJpegDc : public QObject {
    Q_OBJECT
private slots:
    void matchesLibjpeg_data();
    void matchesLibjpeg();
    void everySampling_data();
    void everySampling();
    void declines_data();
    void declines();
    void damagedScan_data();
    void damagedScan();
    void randomDamage();
};

void TstJpegDc::matchesLibjpeg_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<Encoding>("encoding");
    const auto with = [](auto change) {
        Encoding e;
        change(e);
        return e;
    };
    QTest::newRow("4:2:0") << QSize(640, 480) << Encoding{};
    QTest::newRow("4:2:2") << QSize(640, 480) << with([](Encoding& e) { e.v = 1; });
    QTest::newRow("4:4:0") << QSize(640, 480) << with([](Encoding& e) { e.h = 1; });
    QTest::newRow("4:4:4") << QSize(640, 480) << with([](Encoding& e) { e.h = e.v = 1; });
    QTest::newRow("gray") << QSize(640, 480) << with([](Encoding& e) { e.components = 1; });
    QTest::newRow("gray, odd size") << QSize(333, 101) << with([](Encoding& e) { e.components = 1; });
    QTest::newRow("odd size, partial MCUs") << QSize(1001, 667) << Encoding{};
    QTest::newRow("4:4:4, smaller than one MCU") << QSize(9, 5) << with([](Encoding& e) { e.h = e.v = 1; });
    QTest::newRow("smaller than one MCU") << QSize(13, 11) << with([](Encoding& e) { e.v = 1; });
    QTest::newRow("restart every MCU") << QSize(640, 480) << with([](Encoding& e) { e.restart = 1; });
    QTest::newRow("restart every 7 MCUs, odd size") << QSize(501, 377) << with([](Encoding& e) { e.restart = 7; });
    QTest::newRow("gray, restart every 5") << QSize(200, 120) << with([](Encoding& e) {
        e.components = 1;
        e.restart = 5;
    });
    QTest::newRow("optimized tables") << QSize(640, 480) << with([](Encoding& e) { e.optimize = true; });
    QTest::newRow("16-bit quantisation (extended)") << QSize(320, 240) << with([](Encoding& e) {
        e.quality = 1;
        e.baseline = false;
    });
    QTest::newRow("quality 100") << QSize(320, 240) << with([](Encoding& e) { e.quality = 100; });
}

void TstJpegDc::matchesLibjpeg()
{
    QFETCH(QSize, size);
    QFETCH(Encoding, encoding);
    const QByteArray file = Encode(Picture(size, 7), encoding);
    JpegDcDecoder decoder;
    QVERIFY(decoder.open(Bytes(file), file.size()));
    QCOMPARE(decoder.size(), size);
    // The eighth size rounds up: 1001x667 gives 126x84, and 9x5 gives 2x1.
    QCOMPARE(decoder.eighthSize(), QSize((size.width() + 7) / 8, (size.height() + 7) / 8));
    const QImage ours = decoder.decode();
    QVERIFY(!ours.isNull());
    QCOMPARE(ours.size(), decoder.eighthSize());
    const QImage theirs = LibjpegEighth(file);
    QCOMPARE(theirs.size(), ours.size());
    const auto [mean, most] = CompareChannels(ours, theirs);
    // Colour planes halved both ways are decoded by libjpeg at a quarter,
    // with a little more detail than their DC values hold; all else is the same.
    const bool halved = encoding.components == 3 && encoding.h == 2 && encoding.v == 2;
    // mean and most are the two values CompareChannels returns for the pair of pictures; only
    // 4:2:0 files get the looser limits.
    QVERIFY2(halved ? mean < 2.0 && most <= 8 : most <= 1, qPrintable(QStringLiteral("mean %1, most %2").arg(mean).arg(most)));
}

void TstJpegDc::everySampling_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<Encoding>("encoding");
    // Every mix of these six factors for Y, Cb and Cr is tried, 216 in all, before the filter
    // below.
    const QList<QPoint> factors = {{1, 1}, {2, 1}, {1, 2}, {2, 2}, {4, 1}, {1, 4}};
    for (const QPoint y : factors)
        for (const QPoint cb : factors)
            for (const QPoint cr : factors) {
                // An interleaved scan holds at most ten blocks per MCU, and
                // every factor must divide the largest.
                const int hMax = std::max({y.x(), cb.x(), cr.x()}), vMax = std::max({y.y(), cb.y(), cr.y()});
                bool whole = true;
                for (const QPoint f : {y, cb, cr})
                    whole = whole && hMax % f.x() == 0 && vMax % f.y() == 0;
                // Example: Y 2x2, Cb 4x1 and Cr 2x2 need 4 + 4 + 4 = 12 blocks per MCU, more than
                // ten, so they are skipped. Y 4x1 with Cb 2x1 and Cr 1x2 need 8 blocks and are
                // kept.
                if (!whole || y.x() * y.y() + cb.x() * cb.y() + cr.x() * cr.y() > 10)
                    continue;
                Encoding e;
                e.h = y.x();
                e.v = y.y();
                e.cbH = cb.x();
                e.cbV = cb.y();
                e.crH = cr.x();
                e.crV = cr.y();
                // Each kept sampling is tried at an even size and at an odd size whose right and
                // bottom edges cut through MCUs.
                for (const QSize size : {QSize(320, 240), QSize(1001, 667)})
                    QTest::addRow("%dx%d,%dx%d,%dx%d %dx%d", y.x(), y.y(), cb.x(), cb.y(), cr.x(), cr.y(), size.width(),
                                  size.height())
                        << size << e;
            }
}

// Any sampling a valid file may have: the picture is libjpeg's within the
// tolerance above, or the decoder declines and the caller decodes it.
void TstJpegDc::everySampling()
{
    QFETCH(QSize, size);
    QFETCH(Encoding, encoding);
    const QByteArray file = Encode(Picture(size, 11), encoding);
    const QImage theirs = LibjpegEighth(file);
    JpegDcDecoder decoder;
    // Both a failed open and a null decode mean the decoder declined, and declining passes this
    // test.
    const QImage ours = decoder.open(Bytes(file), file.size()) ? decoder.decode() : QImage();
    if (ours.isNull())
        return;
    QCOMPARE(ours.size(), theirs.size());
    const auto [mean, most] = CompareChannels(ours, theirs);
    QVERIFY2(mean < 2.0 && most <= 8, qPrintable(QStringLiteral("mean %1, most %2").arg(mean).arg(most)));
}

void TstJpegDc::declines_data()
{
    QTest::addColumn<QByteArray>("file");
    const QImage picture = Picture({64, 48}, 3);
    // Each file is the same 64x48 picture, encoded with one change.
    const auto with = [&](auto change) {
        Encoding e;
        change(e);
        return Encode(picture, e);
    };
    QTest::newRow("progressive") << with([](Encoding& e) { e.progressive = true; });
    QTest::newRow("arithmetic coding") << with([](Encoding& e) { e.arithmetic = true; });
    QTest::newRow("CMYK") << with([](Encoding& e) { e.components = 4; });
    QTest::newRow("RGB") << with([](Encoding& e) { e.rgb = true; });
    QTest::newRow("a scan per component") << with([](Encoding& e) { e.scanPerComponent = true; });
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    QTest::newRow("PNG") << png;
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("start of image only") << QByteArray("\xFF\xD8", 2);
    // The first 200 bytes end before the scan, inside the headers.
    QTest::newRow("cut inside the headers") << Encode(picture, Encoding{}).left(200);
    QByteArray noTables = Encode(picture, Encoding{});
    const int dht = int(noTables.indexOf("\xFF\xC4"));
    // Only the marker byte changes, so the segment keeps its length and the file still parses, but
    // no Huffman table is defined.
    noTables[dht + 1] = char(0xFE); // the tables become a comment
    QTest::newRow("no Huffman tables") << noTables;
}

void TstJpegDc::declines()
{
    QFETCH(QByteArray, file);
    JpegDcDecoder decoder;
    // Opening must fail, and decode after a failed open must give a null picture.
    QVERIFY(!decoder.open(Bytes(file), file.size()));
    QVERIFY(decoder.decode().isNull());
}

void TstJpegDc::damagedScan_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("decodes");
    Encoding restarts;
    restarts.restart = 4;
    // Both files come from the same picture; only marked has restart markers, one every 4 MCUs.
    const QByteArray plain = Encode(Picture({320, 240}, 5), Encoding{});
    const QByteArray marked = Encode(Picture({320, 240}, 5), restarts);
    const auto [start, end] = ScanBounds(plain);
    QTest::newRow("whole") << plain << true;
    // Dropping only the final marker still decodes, because all of the scan data is present.
    QTest::newRow("end of image missing") << plain.left(end) << true;
    QTest::newRow("cut in the middle of the scan") << plain.left((start + end) / 2) << false;
    QTest::newRow("cut ten bytes before the end") << plain.left(end - 10) << false;
    QTest::newRow("cut right after the scan header") << plain.left(start) << false;
    const auto [markedStart, markedEnd] = ScanBounds(marked);
    QByteArray swapped = marked;
    // The search starts at the scan data, so only restart markers inside the scan are found; the
    // first one, D0, is renamed to D3 and the sequence breaks.
    const int first = int(swapped.indexOf("\xFF\xD0", markedStart));
    swapped[first + 1] = char(0xD3); // restart markers count 0..7 in turn
    QTest::newRow("restart marker out of turn") << swapped << false;
    QByteArray dropped = marked;
    // Removing the two bytes of the first D1 marker puts D2 straight after D0.
    dropped.remove(int(dropped.indexOf("\xFF\xD1", markedStart)), 2);
    QTest::newRow("restart marker missing") << dropped << false;
    QByteArray huge = plain;
    const int frame = int(huge.indexOf("\xFF\xC0"));
    // Height and width sit five bytes after the frame marker, after two bytes of marker, two of
    // length and one of precision. The scan data still holds only a 320x240 picture.
    huge.replace(frame + 5, 4, QByteArray("\xEA\x60\xEA\x60", 4)); // 60000 x 60000
    QTest::newRow("header claims more blocks than the data holds") << huge << false;
    QTest::newRow("restarts, cut in the middle") << marked.left((markedStart + markedEnd) / 2) << false;
}

// libjpeg pads a cut scan with gray; this decoder must say it cannot, so the
// caller's usual decoding shows what libjpeg would.
void TstJpegDc::damagedScan()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, decodes);
    JpegDcDecoder decoder;
    // Every file here keeps its headers intact, so open must succeed; only decode may decline.
    QVERIFY(decoder.open(Bytes(file), file.size()));
    QCOMPARE(!decoder.decode().isNull(), decodes);
}

// Bytes changed anywhere: any answer will do, as long as it is a safe one.
void TstJpegDc::randomDamage()
{
    Encoding restarts;
    restarts.restart = 3;
    const QList<QByteArray> files{Encode(Picture({96, 64}, 1), Encoding{}), Encode(Picture({96, 64}, 2), restarts)};
    // A fixed seed repeats the same damage on every run.
    QRandomGenerator g(20261216);
    int decoded = 0;
    for (int round = 0; round < 3000; ++round) {
        // Even rounds take the plain file, and odd rounds take the one with restarts every 3 MCUs.
        QByteArray file = files[round % 2];
        for (int n = 1 + int(g.bounded(4)); n > 0; --n) {
            const int at = int(g.bounded(int(file.size())));
            // One change in three writes FF, which can create false markers; the other changes
            // write any byte.
            file[at] = g.bounded(3) ? char(g.bounded(256)) : char(0xFF);
        }
        if (round % 5 == 0)
            file.truncate(int(g.bounded(int(file.size()))));
        JpegDcDecoder decoder;
        if (!decoder.open(Bytes(file), file.size()))
            continue;
        const QImage image = decoder.decode();
        // When a picture comes back, it must have the eighth size reported by open; null answers
        // are allowed.
        if (!image.isNull()) {
            QCOMPARE(image.size(), decoder.eighthSize());
            ++decoded;
        }
    }
    // At least one damaged file must still decode, so the loop covers real decodes and not only
    // refusals.
    QVERIFY(decoded > 0);
}

QTEST_GUILESS_MAIN(TstJpegDc)
#include "tst_jpegdc.moc"

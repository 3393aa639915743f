// Feeds randomly damaged copies of good inputs to the program's readers: a
// saved order, a photo with EXIF data, the EXIF block carried over to an
// edited copy, an INI file, the resource library (Language.dll), the lab
// settings, the order text and the lines of an FTP LIST reply. Not a speed
// figure: run by hand in a build with -fsanitize=address,undefined
// (tools/sanitize.sh makes one in build-san), where any fault stops it:
//   fuzz_readers [rounds] [seed] [reader...]
// rounds defaults to 20000 per reader, seed to a random one (also for "-");
// the seed is printed first, so any run can be repeated. Readers: container, jpeg, exifcopy, thumbnail,
// ini, language, labsettings, ordertext, ftplisting (default: all).
#include "exifcopy.h"
#include "exifdate.h"
#include "exiffixture.h"
#include "formats.h"
#include "ftpsession.h"
#include "globals.h"
#include "imagecontrol.h"
#include "inifile.h"
#include "jpegdc.h"
#include "labsettings.h"
#include "ordercontainer.h"
#include "ordertable.h"
#include "ordertext.h"
#include "peresources.h"
#include "thumbloader.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include "benchsupport.h"

namespace {
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

QByteArray Damage(QByteArray b, QRandomGenerator& g)
{
    static const char edge[] = {0, char(0xFF), char(0x7F), char(0x80), '\r', '\n', ';', '='};
    const int kind = g.bounded(6);
    if (b.isEmpty())
        return b;
    if (kind == 0) { // cut short
        b.truncate(g.bounded(int(b.size())));
        return b;
    }
    if (kind == 4) { // a slice repeated
        const int at = g.bounded(int(b.size()));
        const int len = 1 + g.bounded(std::min(64, int(b.size()) - at));
        const QByteArray slice = b.mid(at, len);
        for (int i = g.bounded(4); i >= 0; --i)
            b.insert(g.bounded(int(b.size()) + 1), slice);
        return b;
    }
    if (kind == 5) { // a few bytes taken out
        const int at = g.bounded(int(b.size()));
        b.remove(at, 1 + g.bounded(std::min(16, int(b.size()) - at)));
        return b;
    }
    const int n = 1 + g.bounded(8);
    for (int i = 0; i < n; ++i) {
        const int at = g.bounded(int(b.size()));
        if (kind == 1)
            b[at] = char(g.bounded(256));
        else if (kind == 2)
            b[at] = char(b[at] ^ (1 << g.bounded(8)));
        else
            b[at] = edge[g.bounded(int(sizeof edge))];
    }
    return b;
}

struct Reader {
    const char* name;
    // Runs one damaged input; true when the reader accepted it.
    std::function<bool(QRandomGenerator&)> round;
};
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Damaged pictures make the image plugins talk; only sanitizer reports matter here.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    const int rounds = argc > 1 ? atoi(argv[1]) : 20000;
    // "" or "-" as the seed picks one, so readers can still be named after it.
    const bool pickSeed = argc <= 2 || argv[2][0] == '\0' || std::strcmp(argv[2], "-") == 0;
    const quint32 seed = pickSeed ? QRandomGenerator::global()->generate() : quint32(strtoul(argv[2], nullptr, 10));
    QStringList only;
    for (int i = 3; i < argc; ++i)
        only << QString::fromLocal8Bit(argv[i]);
    std::printf("seed %u\n", seed);
    std::fflush(stdout);

    // Files go to memory where the system offers it: a million rounds write a lot.
    QTemporaryDir tmp(bench::ScratchTemplate(QStringLiteral("fuzz_readers")));
    const QString src = tmp.filePath("src/");
    QDir().mkpath(src);
    AppPath = tmp.path() + QLatin1Char('/');

    // Seeds: good inputs the readers accept.
    WriteAll(src + "order.txt", "a.jpg;13x18;2;;\r\nb.jpg;9x13;1;0,0,10,10;\r\n");
    const QByteArray jpeg = exiffixture::Jpeg(exiffixture::ExifBlock("2024:05:06 07:08:09"));
    WriteAll(src + "a.jpg", jpeg);
    WriteAll(src + "b.jpg", jpeg.left(300));
    const QString container = tmp.filePath("seed.svo");
    if (!PackFiles({src, src, src}, {"order.txt", "a.jpg", "b.jpg"}, container, false).ok) {
        std::fprintf(stderr, "pack failed\n");
        return 1;
    }
    const QByteArray seedContainer = ReadAll(container);
    // A photo large enough for the thumbnail's eighth-size decoding.
    QByteArray seedPhoto;
    {
        QImage photo(320, 240, QImage::Format_RGB32);
        QRandomGenerator grain(1);
        for (int y = 0; y < photo.height(); ++y)
            for (int x = 0; x < photo.width(); ++x)
                photo.setPixel(x, y, qRgb(x * 255 / 320, y, int(grain.bounded(256))));
        QBuffer buffer(&seedPhoto);
        buffer.open(QIODevice::WriteOnly);
        photo.save(&buffer, "JPG", 85);
    }
    const QByteArray seedIni = "[Main]\r\nFormatCount=2\r\nName=\"Lab\"\r\n[Format1]\r\nLabel=13x18\r\nPrice=1.50\r\n";
    const QByteArray seedLibrary = ReadAll(QStringLiteral(LUMORA_FIXTURE_DIR "/lang_x64.dll"));
    if (seedLibrary.isEmpty()) {
        std::fprintf(stderr, "no resource library at %s\n", LUMORA_FIXTURE_DIR);
        return 1;
    }
    const QByteArray seedLab =
        "[Lumora]\r\nVersion=6.1\r\nFTP_Address=127.0.0.1:2121\r\nFTP_User=xxxqzrtwfdd\r\nFTP_Pass=xxxKtyt7597dd\r\n"
        "Email=a@b.example\r\nWWW_Shop=http://127.0.0.1/shop/\r\nOffice=Ljubljana;Maribor\r\nPersonally=1\r\n"
        "SendByPost=1\r\nTecaj_Euro=239,64\r\n[PhotoType]\r\nFit=1\r\nFill=1\r\nLustre=1\r\nGlossy=0\r\n"
        "[PriceList]\r\nCurrency=EUR\r\nDate=01.02.2024\r\nShippingTxt=Post/nl3 days\r\nFormatCount=3\r\n"
        "Discount=10\r\nProcessing=1,20\r\n[Format_1]\r\nLabel=9x13\r\nPrice=0,25\r\nResolution=1050x1500\r\n"
        "SizeX=9\r\nSizeY=13\r\n[Format_2]\r\nLabel=13x18\r\nPrice=0.5\r\nResolution=1500x2100\r\n"
        "SizeX=13\r\nSizeY=18\r\n[Format_3]\r\nLabel=20x30\r\nPrice=2\r\nSizeX=20\r\nSizeY=30\r\n";
    // A refused seed would leave the accepted path unreached.
    if (!IsLabSettings(seedLab)) {
        std::fprintf(stderr, "the lab settings seed is refused\n");
        return 1;
    }
    const QByteArray seedOrderText = "0001.jpg; 9x13; 2; ; \r\n0002.jpg; 13x18; 1; 15,30,1200,900; \r\n"
                                     "order.txt; 20x30; 32767; 0,0,0,0; \r\n0001.jpg; 20x30; 1.5; ; \r\n";
    const QByteArray seedListing =
        "drwxr-xr-x   2 lab  lab      4096 Mar  9 14:05 000123\r\n"
        "drwxr-xr-x   2 lab  lab      4096 Jan 19  2023 000124\r\n"
        "-rw-r--r--   1 lab  lab   1048576 Mar  9 14:05 000124_0001.jpg\r\n"
        "lrwxrwxrwx   1 lab  lab        11 Mar  9 14:05 link -> 000123\r\n"
        "03-09-24  02:05PM       <DIR>          000125\r\n"
        "03-09-24  02:05PM                 1234 summary.htm\r\n";

    // Camera-like EXIF blocks in both byte orders, alone and in a photo.
    const QByteArray plainJpeg = exiffixture::Jpeg();
    const auto withExif = [&plainJpeg](const QByteArray& block) -> QByteArray {
        const QByteArray payload = QByteArray("Exif\0\0", 6) + block;
        const int length = int(payload.size()) + 2;
        return plainJpeg.left(2) + "\xFF\xE1" + char(length >> 8) + char(length & 0xFF) + payload + plainJpeg.mid(2);
    };
    QList<QByteArray> seedBlocks, seedExifPhotos;
    for (const bool motorola : {false, true}) {
        exiffixture::CameraFields fields;
        fields.motorola = motorola;
        fields.longPixels = !motorola;
        seedBlocks << exiffixture::CameraBlock(fields);
        seedExifPhotos << withExif(seedBlocks.last());
    }

    QList<FormatInfo> formats;
    for (const char* label : {"9x13", "13x18", "20x30"}) {
        FormatInfo f;
        f.Label = QString::fromLatin1(label);
        f.Price = 1;
        formats.append(f);
    }

    int round = 0;
    const QList<Reader> readers = {
        {"container",
         [&](QRandomGenerator& g) {
             const QString out = tmp.filePath(QStringLiteral("out%1/").arg(round % 4));
             QDir(out).removeRecursively();
             QDir().mkpath(out);
             const QString c = tmp.filePath("c.svo");
             WriteAll(c, Damage(seedContainer, g));
             return ReadContainer(c, out).status == UnpackResult::Ok;
         }},
        {"jpeg",
         [&](QRandomGenerator& g) {
             const QString j = tmp.filePath("j.jpg");
             WriteAll(j, Damage(jpeg, g));
             const bool sized = ImagePixelSize(j).has_value();
             return !ExifDateTimeOriginal(j).isEmpty() || sized;
         }},
        {"exifcopy",
         [&](QRandomGenerator& g) {
             // Damage to the block itself, or to the photo around it.
             const int which = g.bounded(2);
             const QByteArray photo =
                 g.bounded(4) == 0 ? Damage(seedExifPhotos[which], g) : withExif(Damage(seedBlocks[which], g));
             const QString j = tmp.filePath("e.jpg");
             WriteAll(j, photo);
             const QByteArray block = ReadExifBlock(j);
             const QSize size(1 + g.bounded(70000), 1 + g.bounded(70000));
             const QByteArray edited = ExifForEditedCopy(block, size, g.bounded(2) == 1);
             // Patched in place: a carried block keeps its length.
             if (!edited.isEmpty() && edited.size() != block.size()) {
                 std::fprintf(stderr, "exifcopy: block of %lld bytes came back with %lld\n",
                              qlonglong(block.size()), qlonglong(edited.size()));
                 std::abort();
             }
             WriteAll(j, JpegWithExif(plainJpeg, edited));
             ExifDateTimeOriginal(j);
             return !edited.isEmpty();
         }},
        {"thumbnail",
         [&](QRandomGenerator& g) {
             const QByteArray bytes = Damage(seedPhoto, g);
             JpegDcDecoder decoder;
             const bool opened = decoder.open(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size());
             const bool decoded = opened && !decoder.decode().isNull();
             const QString j = tmp.filePath("t.jpg");
             WriteAll(j, bytes);
             return !LoadThumbnail(j, QSize(30, 20)).isNull() || decoded;
         }},
        {"ini",
         [&](QRandomGenerator& g) {
             const QString ini = tmp.filePath("x.ini");
             WriteAll(ini, Damage(seedIni, g));
             const bool found = IniRead(ini, "Format1", "Price").has_value();
             IniWrite(ini, "Format1", "Price", "2.00");
             return found;
         }},
        {"language",
         [&](QRandomGenerator& g) {
             const PeResult<PeResources> lib = PeResources::fromBytes(Damage(seedLibrary, g));
             if (!lib.ok())
                 return false;
             for (uint32_t id : {1u, 15u, 16u, 31u, 32u, 1000u, 1001u, 1004u, 4711u})
                 lib.value.string(id);
             for (uint16_t id : {101, 102, 103, 104}) {
                 const PeResult<QByteArray> dib = lib.value.resource(PeResId::num(PeType::Bitmap), PeResId::num(id));
                 if (dib.ok()) {
                     DecodePackedDib(dib.value);
                     BmpFileFromPackedDib(dib.value);
                 }
             }
             DecodeIconGroup(lib.value, 201, false);
             DecodeIconGroup(lib.value, 301, true);
             const PeResult<QByteArray> photo = lib.value.resource(PeResId::named("JPEG"), PeResId::num(401));
             if (photo.ok())
                 DecodePictureBytes(photo.value);
             lib.value.resource(PeResId::num(PeType::RcData), PeResId::num(602));
             return true;
         }},
        {"labsettings",
         [&](QRandomGenerator& g) {
             const QByteArray bytes = Damage(seedLab, g);
             WriteAll(AppPath + "Lumora.ini", bytes);
             LoadLabSettings();
             return IsLabSettings(bytes);
         }},
        {"ftplisting",
         [&](QRandomGenerator& g) {
             // As the session reads a LIST reply: line by line.
             int found = 0;
             for (const QByteArray& line : Damage(seedListing, g).split('\n')) {
                 FtpEntry entry;
                 if (FtpSession::ParseListLine(line, &entry))
                     ++found;
             }
             return found > 0;
         }},
        {"ordertext",
         [&](QRandomGenerator& g) {
             Formats = formats;
             WarnLowResolution = false;
             OrderTable table;
             return ReadOrderText(Damage(seedOrderText, g), src, table);
         }},
    };

    for (const Reader& reader : readers) {
        if (!only.isEmpty() && !only.contains(QLatin1String(reader.name)))
            continue;
        QRandomGenerator g(seed);
        int accepted = 0;
        for (round = 0; round < rounds; ++round)
            if (reader.round(g))
                ++accepted;
        std::printf("%s: %d inputs, %d accepted\n", reader.name, rounds, accepted);
        std::fflush(stdout);
    }

    return 0;
}

// Feeds randomly damaged copies of a saved order, a photo with EXIF data and
// an INI file to the program's readers. Not a speed figure: run by hand in a
// build with -fsanitize=address,undefined, where any fault stops it:
//   fuzz_readers [rounds]   (default 20000)
#include "exifdate.h"
#include "imagecontrol.h"
#include "inifile.h"
#include "ordercontainer.h"
#include "exiffixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>

static QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

static void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

static QByteArray Damage(QByteArray b, QRandomGenerator& g)
{
    static const char edge[] = {0, char(0xFF), char(0x7F), char(0x80)};
    const int kind = g.bounded(4);
    if (b.isEmpty())
        return b;
    if (kind == 0) { // cut short
        b.truncate(g.bounded(int(b.size())));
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
            b[at] = edge[g.bounded(4)];
    }
    return b;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? atoi(argv[1]) : 20000;
    QTemporaryDir tmp;
    const QString src = tmp.filePath("src/");
    QDir().mkpath(src);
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
    const QByteArray seedIni = "[Main]\r\nFormatCount=2\r\nName=\"Lab\"\r\n[Format1]\r\nLabel=13x18\r\nPrice=1.50\r\n";
    QRandomGenerator g(7);
    int opened = 0, sized = 0, dated = 0;
    for (int i = 0; i < rounds; ++i) {
        const QString out = tmp.filePath(QStringLiteral("out%1/").arg(i % 4));
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        const QString c = tmp.filePath("c.svo");
        WriteAll(c, Damage(seedContainer, g));
        if (ReadContainer(c, out).status == UnpackResult::Ok) ++opened;
        const QString j = tmp.filePath("j.jpg");
        WriteAll(j, Damage(jpeg, g));
        if (ImagePixelSize(j)) ++sized;
        if (!ExifDateTimeOriginal(j).isEmpty()) ++dated;
        const QString ini = tmp.filePath("x.ini");
        WriteAll(ini, Damage(seedIni, g));
        IniRead(ini, "Format1", "Price");
        IniWrite(ini, "Format1", "Price", "2.00");
    }
    std::printf("%d rounds: %d containers opened, %d sizes read, %d dates read\n", rounds, opened, sized, dated);
    return 0;
}

// lumora_resgen TEXTS.tsv OUTDIR
// Draws every picture of the resource library and the media beside the
// program and the local lab's own splash and banner (lab/), and writes the
// resource script (lang.rc) and a manifest of what it holds (manifest.tsv:
// kind, id, width, height).

#include "generators.h"
#include "painting.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMap>
#include <QTextStream>
#include <cstdio>

namespace {

// Prints the message to stderr with the tool name in front and returns 1, so that main can end
// with return Fail(...) and a failing exit status.
int Fail(const QString& what)
{
    std::fprintf(stderr, "lumora_resgen: %s\n", qPrintable(what));
    return 1;
}

// Quotes a string for the resource script: each backslash is doubled and each double quote becomes
// two, so the input say "hi" comes out as "say ""hi""".
QString RcQuote(const QString& s)
{
    QString out = s;
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

// The path is cleaned and given native separators before quoting, so on Windows
// C:/out/bmp/1000.bmp becomes "C:\\out\\bmp\\1000.bmp", with the backslashes doubled by RcQuote.
QString RcPath(const QString& path) { return RcQuote(QDir::toNativeSeparators(QDir::cleanPath(path))); }

bool WriteText(const QString& path, const QString& text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QByteArray b = text.toUtf8();
    // Succeeds only when the whole UTF-8 encoding was written; a short write counts as a failure.
    return f.write(b) == b.size();
}

} // namespace

int main(int argc, char** argv)
{
    // Drawing needs a QGuiApplication but no window, so the offscreen platform plugin is used
    // unless the environment already names a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return Fail(QStringLiteral("usage: lumora_resgen TEXTS.tsv OUTDIR"));
    const QString outDir = QDir(args[2]).absolutePath();
    // Creating the two subfolders also creates outDir itself, and every later write assumes that
    // these folders exist.
    if (!QDir().mkpath(outDir + QStringLiteral("/bmp")) || !QDir().mkpath(outDir + QStringLiteral("/lab")))
        return Fail(QStringLiteral("cannot create ") + outDir);

    QFile tsv(args[1]);
    if (!tsv.open(QIODevice::ReadOnly))
        return Fail(QStringLiteral("cannot read ") + args[1]);
    QMap<int, QString> texts;
    int lineNo = 0;
    // lineNo also counts blank and comment lines, so an error message names the real line of the
    // file.
    for (const QString& raw : QString::fromUtf8(tsv.readAll()).split(QLatin1Char('\n'))) {
        ++lineNo;
        const QString line = QString(raw).remove(QLatin1Char('\r'));
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const int tab = line.indexOf(QLatin1Char('\t'));
        bool ok = false;
        // The id must come before a tab that is not the first character. With no tab, indexOf
        // gives -1, and with a leading tab ok stays false, so either line is rejected.
        const int id = tab > 0 ? line.left(tab).toInt(&ok) : 0;
        if (!ok || id < 0 || id > 65535 || texts.contains(id))
            return Fail(QStringLiteral("%1:%2: bad or repeated id").arg(args[1]).arg(lineNo));
        // The text is everything after the first tab with surrounding whitespace trimmed, so any
        // further tabs stay inside the text.
        texts.insert(id, line.mid(tab + 1).trimmed());
    }

    QString rc;
    QString manifest = QStringLiteral("# kind\tid\twidth\theight\n");
    rc += QStringLiteral("LANGUAGE 0x09, 0x01\n\nSTRINGTABLE\nBEGIN\n");
    // QMap iterates in ascending key order, so the string table and the manifest rows come out
    // sorted by id whatever the order of the file.
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        rc += QStringLiteral("  %1, %2\n").arg(it.key()).arg(RcQuote(it.value()));
        manifest += QStringLiteral("text\t%1\t0\t0\n").arg(it.key());
    }
    rc += QStringLiteral("END\n\n");

    const QList<QImage> icons = DrawAppIcons();
    const QString icoPath = outDir + QStringLiteral("/icon1.ico");
    if (!WriteIco(icons, icoPath))
        return Fail(QStringLiteral("cannot write ") + icoPath);
    rc += QStringLiteral("1 ICON %1\n").arg(RcPath(icoPath));
    // The manifest records only the first icon's size, which is the 32-pixel one because
    // DrawAppIcons draws the largest first.
    manifest += QStringLiteral("icon\t1\t%1\t%2\n").arg(icons.first().width()).arg(icons.first().height());

    const QMap<int, QImage> skin = DrawSkin();
    for (auto it = skin.cbegin(); it != skin.cend(); ++it) {
        const QString bmp = outDir + QStringLiteral("/bmp/%1.bmp").arg(it.key());
        if (!WriteBmp24(it.value(), bmp))
            return Fail(QStringLiteral("cannot write ") + bmp);
        rc += QStringLiteral("%1 BITMAP %2\n").arg(it.key()).arg(RcPath(bmp));
        manifest += QStringLiteral("bitmap\t%1\t%2\t%3\n").arg(it.key()).arg(it.value().width()).arg(it.value().height());
    }

    // The JPEG media are saved with quality 90, while the BMP banners go through WriteBmp24 rather
    // than QImage::save.
    if (!DrawSplash().save(outDir + QStringLiteral("/splash.jpg"), "JPG", 90))
        return Fail(QStringLiteral("cannot write splash.jpg"));
    if (!WriteBmp24(DrawHeader(), outDir + QStringLiteral("/header.bmp")))
        return Fail(QStringLiteral("cannot write header.bmp"));
    if (!DrawLabSplash().save(outDir + QStringLiteral("/lab/splash.jpg"), "JPG", 90))
        return Fail(QStringLiteral("cannot write lab/splash.jpg"));
    if (!WriteBmp24(DrawLabHeader(), outDir + QStringLiteral("/lab/header.bmp")))
        return Fail(QStringLiteral("cannot write lab/header.bmp"));
    if (!DrawDummy().save(outDir + QStringLiteral("/dummy.jpg"), "JPG", 90))
        return Fail(QStringLiteral("cannot write dummy.jpg"));
    if (!WriteClip(outDir + QStringLiteral("/download.avi"), false)
        || !WriteClip(outDir + QStringLiteral("/upload.avi"), true))
        return Fail(QStringLiteral("cannot write the clips"));

    // lang.rc is written only after every file it refers to has been written successfully.
    if (!WriteText(outDir + QStringLiteral("/lang.rc"), rc))
        return Fail(QStringLiteral("cannot write lang.rc"));
    // Written last: its time stamp tells the build that everything is there.
    if (!WriteText(outDir + QStringLiteral("/manifest.tsv"), manifest))
        return Fail(QStringLiteral("cannot write manifest.tsv"));
    return 0;
}

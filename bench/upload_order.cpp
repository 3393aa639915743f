// Part 1: sends a 200 MB order (40 photo-named files of 5 MB) to the local
// lab FTP server through the upload window's transfer (frmUpload::SendFiles,
// with its progress, speed line and event points, the window shown), then
// the same files with one `curl -T` run, and prints both rates and their
// ratio. Also measures the transfer with window events after every single
// block, the cost that the window's event interval avoids.
// Part 2: the whole upload (frmUpload::UploadOrder: FTP access from the
// local lab web service, order folder, copy into Upload, transfer, notice)
// of 200 photos of 5 MB against `cp` of the same files followed by one
// `curl -T` run to the same server, alternating rounds, medians; ends with
// "whole upload ratio R", R = (cp + curl time) / our time.
// Run by hand (needs pyftpdlib and the yardstick curl: bash
// tools/install-bench-deps.sh; works in /dev/shm when there is one):
//   upload_order [files] [MB per file] [whole-order photos]   (default 40, 5, 200)

#include "formats.h"
#include "frmupload.h"
#include "ftplayer.h"
#include "ftptestserver.h"
#include "globals.h"
#include "locallab.h"
#include "ordertable.h"
#include "testsupport.h"
#include "uploadset.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "benchseams.h"
#include "benchsupport.h"

// `count` files named by `pattern` (its %1 the four-digit number): a JPEG
// header, then noise, as incompressible as photo data.
static QStringList WriteNoiseFiles(const QString& pattern, int count, qint64 mbPerFile, QRandomGenerator& gen)
{
    QStringList paths;
    for (int i = 1; i <= count; ++i) {
        const QString path = pattern.arg(i, 4, 10, QLatin1Char('0'));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        QByteArray data(int(mbPerFile * 1000 * 1000) + i * 137, Qt::Uninitialized);
        gen.fillRange(reinterpret_cast<quint32*>(data.data()), data.size() / 4);
        data[0] = char(0xFF);
        data[1] = char(0xD8);
        f.write(data);
        paths.append(path);
    }
    return paths;
}

static qint64 TotalSize(const QStringList& paths)
{
    qint64 bytes = 0;
    for (const QString& p : paths)
        bytes += QFileInfo(p).size();
    return bytes;
}

static bool Connect(const FtpTestServer& ftp)
{
    return OpenInternetSession() && FtpLogin(ftp.host(), ftp.user(), ftp.password()) && FtpChangeDir("orders")
        && FtpChangeDir("000001");
}

static void FillUpload(const QStringList& sources)
{
    QDir().mkpath(UploadFolder());
    for (const QString& s : sources) {
        const QString to = UploadFolder() + QFileInfo(s).fileName();
        QFile::remove(to);
        QFile::copy(s, to);
    }
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int files = argc > 1 ? QByteArray(argv[1]).toInt() : 40;
    const qint64 mbPerFile = argc > 2 ? QByteArray(argv[2]).toLongLong() : 5;
    if (QStandardPaths::findExecutable(QStringLiteral("curl")).isEmpty()) {
        std::fprintf(stderr, "curl, the yardstick, is missing: bash tools/install-bench-deps.sh\n");
        return 2;
    }
    // In memory where possible: disk write-back would dominate the figures.
    QTemporaryDir tmp(bench::ScratchTemplate(QStringLiteral("lumora-bench")));
    AppPath = tmp.path() + u'/';
    QDir(tmp.path()).mkpath("photos");
    QRandomGenerator gen(7);
    const QStringList sources = WriteNoiseFiles(tmp.filePath(QStringLiteral("photos/000001_%1.jpg")), files, mbPerFile, gen);
    const qint64 bytes = TotalSize(sources);
    const double mb = double(bytes) / (1 << 20);

    // One FTP server for both parts; the lab's servers keep their folders
    // beside ours (in memory too).
    qputenv("TMPDIR", tmp.path().toLocal8Bit());
    FtpTestServer ftp;
    if (!ftp.isRunning()) {
        std::fprintf(stderr, "server did not start\n");
        return 1;
    }
    QDir(ftp.root()).mkpath("orders/000001");
    QDir(ftp.root()).mkpath("theirs");

    OrderTable table;
    {
        // Fonts and the first paint are a start-up cost, not the transfer's.
        frmUpload warm(table, CustomerData{});
        warm.show();
        QCoreApplication::processEvents();
    }

    // The window's own transfer loop.
    // withCleanUp: the rate also counts emptying Upload afterwards.
    double withCleanUp = 0;
    const auto sendFiles = [&]() -> double {
        FillUpload(sources);
        if (!Connect(ftp))
            return 0;
        frmUpload w(table, CustomerData{});
        w.show();
        QElapsedTimer t;
        t.start();
        const bool ok = w.SendFiles();
        const double rate = mb / (t.nsecsElapsed() / 1e9);
        frmUpload::ClearUploadFolder();
        withCleanUp = mb / (t.nsecsElapsed() / 1e9);
        w.CloseFtp();
        return ok ? rate : 0;
    };
    // The same files with window events after every single block.
    const auto everyBlock = [&]() -> double {
        FillUpload(sources);
        if (!Connect(ftp))
            return 0;
        QWidget shown;
        shown.show();
        QElapsedTimer t;
        t.start();
        bool ok = true;
        for (const QString& s : sources) {
            const QString name = QFileInfo(s).fileName();
            ok = ok && FtpSendFile(UploadFolder() + name, name, [](qint64) {
                QCoreApplication::processEvents();
                return true;
            });
        }
        const double rate = mb / (t.nsecsElapsed() / 1e9);
        FtpCloseConnection();
        return ok ? rate : 0;
    };
    const auto curlT = [&]() -> double {
        QStringList args{"-s", "--disable-epsv", "-u", ftp.user() + ':' + ftp.password()};
        for (const QString& s : sources)
            args << "-T" << s << QStringLiteral("ftp://%1/theirs/%2").arg(ftp.host(), QFileInfo(s).fileName());
        QProcess curl;
        QElapsedTimer t;
        t.start();
        curl.start("curl", args);
        curl.waitForFinished(-1);
        const double rate = mb / (t.nsecsElapsed() / 1e9);
        return curl.exitCode() == 0 ? rate : 0;
    };

    // Rounds alternate the order, so neither side always runs first.
    const int rounds = 7;
    std::vector<double> ours, every, theirs, cleaned;
    for (int round = 0; round < rounds; ++round) {
        double a = 0, b = 0, c = 0;
        if (round % 2 == 0) {
            a = sendFiles();
            b = everyBlock();
            c = curlT();
        } else {
            c = curlT();
            b = everyBlock();
            a = sendFiles();
        }
        if (a <= 0 || b <= 0 || c <= 0) {
            std::fprintf(stderr, "a transfer failed\n");
            return 1;
        }
        ours.push_back(a);
        cleaned.push_back(withCleanUp);
        every.push_back(b);
        theirs.push_back(c);
        std::printf("round %d: SendFiles %.1f MB/s, events every block %.1f MB/s, curl -T %.1f MB/s\n", round + 1,
                    a, b, c);
    }
    const auto best = [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); };
    std::printf("%d files, %.1f MB\n", files, mb);
    std::printf("median: SendFiles %.1f MB/s, curl -T %.1f MB/s, ratio %.2f (events every block: ratio %.2f)\n",
                bench::Median(ours), bench::Median(theirs), bench::Median(ours) / bench::Median(theirs),
                bench::Median(every) / bench::Median(theirs));
    std::printf("median with emptying Upload afterwards: ratio %.2f\n", bench::Median(cleaned) / bench::Median(theirs));
    std::printf("best:   SendFiles %.1f MB/s, curl -T %.1f MB/s, ratio %.2f (events every block: ratio %.2f)\n",
                best(ours), best(theirs), best(ours) / best(theirs), best(every) / best(theirs));
    frmUpload::ClearUploadFolder();
    // Part 2 starts from an empty server root, as part 1 did.
    QDir(ftp.root() + "orders").removeRecursively();
    QDir(ftp.root() + "theirs").removeRecursively();

    // ---- Part 2: the whole upload against cp + curl -T ----
    const int photos = argc > 3 ? QByteArray(argv[3]).toInt() : 200;
    QDir(tmp.path()).mkpath("order");
    const QStringList orderPhotos = WriteNoiseFiles(tmp.filePath(QStringLiteral("order/IMG_%1.jpg")), photos, mbPerFile, gen);
    const qint64 orderBytes = TotalSize(orderPhotos);

    LocalLab lab(LabArgsFor(ftp));
    if (!lab.isRunning()) {
        std::fprintf(stderr, "local lab did not start\n");
        return 1;
    }
    QDir(ftp.root()).mkpath("orders");
    QDir(ftp.root()).mkpath("theirs");
    ServiceBaseAddress = lab.baseAddress();
    LabId = 1;
    LangCode = QStringLiteral("en");
    Formats = {{QStringLiteral("10x15"), 0.35f, QStringLiteral("1x1"), 10, 15}};
    bench::ClockSeams benchSeams;
    OrderTable order;
    for (const QString& s : orderPhotos)
        order.AppendLine(s, 0, 1, QStringLiteral("0,0,15,15"));

    // The copy into Upload alone against cp of the same files.
    {
        std::vector<double> ourCopy, cpCopy;
        for (int round = 0; round < 5; ++round) {
            for (int side = 0; side < 2; ++side) {
                const bool ours = (round + side) % 2 == 0;
                QElapsedTimer t;
                t.start();
                bool ok = true;
                if (ours) {
                    BuildUploadFiles(order, QStringLiteral("000001"));
                    ok = UploadSet(order, CustomerData{}).CopyFilesToUpload().ok;
                    ourCopy.push_back(t.nsecsElapsed() / 1e9);
                    frmUpload::ClearUploadFolder();
                } else {
                    const QString dest = tmp.filePath("cpdest");
                    QDir().mkpath(dest);
                    QProcess cp;
                    cp.start("cp", QStringList(orderPhotos) << dest);
                    cp.waitForFinished(-1);
                    ok = cp.exitCode() == 0;
                    cpCopy.push_back(t.nsecsElapsed() / 1e9);
                    QDir(dest).removeRecursively();
                }
                if (!ok) {
                    std::fprintf(stderr, "a copy failed\n");
                    return 1;
                }
            }
        }
        std::printf("copy into Upload, median of 5: ours %.2f s, cp %.2f s\n", bench::Median(ourCopy),
                    bench::Median(cpCopy));
        std::fflush(stdout);
    }

    const auto ourUpload = [&]() -> double {
        const qsizetype before = benchSeams.messages.size();
        QElapsedTimer t;
        t.start();
        {
            CustomerData customer;
            customer.Name = QStringLiteral("Bench");
            frmUpload w(order, customer);
            w.UploadOrder();
        }
        const double s = t.nsecsElapsed() / 1e9;
        // The order folder goes again, so memory holds one order at a time.
        for (const QString& d : QDir(ftp.root() + "orders").entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            QDir(ftp.root() + "orders/" + d).removeRecursively();
        const bool sent = benchSeams.messages.size() == before + 1; // only the "sent" message
        return sent ? s : 0;
    };
    const auto cpCurl = [&]() -> double {
        const QString dest = tmp.filePath("cpdest");
        QDir(dest).removeRecursively();
        QDir().mkpath(dest);
        QElapsedTimer t;
        t.start();
        QProcess cp;
        cp.start("cp", QStringList(orderPhotos) << dest);
        cp.waitForFinished(-1);
        QStringList args{"-s", "--disable-epsv", "-u", ftp.user() + ':' + ftp.password()};
        for (const QString& s : orderPhotos) {
            const QString copy = dest + '/' + QFileInfo(s).fileName();
            args << "-T" << copy << QStringLiteral("ftp://%1/theirs/%2").arg(ftp.host(), QFileInfo(s).fileName());
        }
        QProcess curl;
        curl.start("curl", args);
        curl.waitForFinished(-1);
        const double s = t.nsecsElapsed() / 1e9;
        QDir(dest).removeRecursively();
        QDir(ftp.root() + "theirs").removeRecursively();
        QDir(ftp.root()).mkpath("theirs");
        return cp.exitCode() == 0 && curl.exitCode() == 0 ? s : 0;
    };
    const int wholeRounds = 5;
    std::vector<double> oursWhole, theirsWhole;
    for (int round = 0; round < wholeRounds; ++round) {
        double a = 0, b = 0;
        if (round % 2 == 0) {
            a = ourUpload();
            b = cpCurl();
        } else {
            b = cpCurl();
            a = ourUpload();
        }
        if (a <= 0 || b <= 0) {
            std::fprintf(stderr, "a whole upload failed\n");
            return 1;
        }
        oursWhole.push_back(a);
        theirsWhole.push_back(b);
        std::printf("round %d: UploadOrder %.2f s, cp + curl -T %.2f s\n", round + 1, a, b);
        std::fflush(stdout);
    }
    std::printf("%d photos, %.1f MB\n", photos, double(orderBytes) / (1 << 20));
    std::printf("median: UploadOrder %.2f s, cp + curl -T %.2f s\n", bench::Median(oursWhole), bench::Median(theirsWhole));
    std::printf("whole upload ratio %.2f\n", bench::Median(theirsWhole) / bench::Median(oursWhole));
    return 0;
}

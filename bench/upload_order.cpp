// Part 1: sends a 200 MB order (40 photo-named files of 5 MB) to the local
// lab FTP server through the upload window's transfer (login, then
// frmUpload::SendFiles with its progress, speed line and event points, the
// window shown), then the same files with one `curl -T` run, which logs in
// too, and prints both rates and their ratio. Also measures the transfer
// with window events after every single block, the cost that the window's
// event interval avoids.
// Part 2: the whole upload (frmUpload::UploadOrder: FTP access from the
// local lab web service, order folder, copy into Upload, the default crops
// of the ticked lines, transfer, notice) of 200 photos of 5 MB against `cp`
// of the same files followed by one `curl -T` run to the same server,
// alternating rounds, medians; ends with "whole upload ratio R", R = (cp +
// curl time) / our time.
// curl, the yardstick, runs in passive and in active mode (-P -) every round;
// the faster counts, both are printed. A time that cannot be measured stops
// the benchmark with a message and exit status 1.
// Run by hand (needs pyftpdlib and the yardstick curl: bash
// tools/install-bench-deps.sh; works in the temporary folder):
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
#include <memory>
#include <vector>

#include "benchseams.h"
#include "benchsupport.h"

// `count` files named by `pattern` (its %1 the four-digit number): the
// header of a 4000 x 3000 JPEG, then noise, as incompressible as photo data.
static QStringList WriteNoiseFiles(const QString& pattern, int count, qint64 mbPerFile, QRandomGenerator& gen)
{
    const QByteArray head = bench::JpegHead({4000, 3000});
    QStringList paths;
    for (int i = 1; i <= count; ++i) {
        const QString path = pattern.arg(i, 4, 10, QLatin1Char('0'));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        QByteArray data(int(mbPerFile * 1000 * 1000) + i * 137, Qt::Uninitialized);
        gen.fillRange(reinterpret_cast<quint32*>(data.data()), data.size() / 4);
        data.replace(0, head.size(), head);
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

    // The window's own transfer loop, from the login on, as curl's run.
    // withCleanUp: the rate also counts emptying Upload afterwards.
    double withCleanUp = 0;
    const auto sendFiles = [&]() -> double {
        FillUpload(sources);
        frmUpload w(table, CustomerData{});
        w.show();
        QElapsedTimer t;
        t.start();
        if (!Connect(ftp))
            return 0;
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
        QWidget shown;
        shown.show();
        QElapsedTimer t;
        t.start();
        if (!Connect(ftp))
            return 0;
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
    QStringList curlRest{"-u", ftp.user() + ':' + ftp.password()};
    for (const QString& s : sources)
        curlRest << "-T" << s << QStringLiteral("ftp://%1/theirs/%2").arg(ftp.host(), QFileInfo(s).fileName());
    // MB/s of one curl run; 0 when it failed.
    const auto curlRate = [&](const QStringList& args) -> double {
        const double s = bench::CurlSeconds(args);
        return s > 0 ? mb / s : 0;
    };

    // Rounds alternate the order, so neither side always runs first.
    const int rounds = 7;
    std::vector<double> ours, every, theirs, cleaned, passive, active;
    for (int round = 0; round < rounds; ++round) {
        double a = 0, b = 0, p = 0, q = 0;
        if (round % 2 == 0) {
            a = sendFiles();
            b = everyBlock();
            p = curlRate(bench::CurlPassive(curlRest));
            q = curlRate(bench::CurlActive(curlRest));
        } else {
            q = curlRate(bench::CurlActive(curlRest));
            p = curlRate(bench::CurlPassive(curlRest));
            b = everyBlock();
            a = sendFiles();
        }
        const double c = std::max(p, q);
        if (a <= 0 || b <= 0 || c <= 0) {
            std::fprintf(stderr, "%s failed: its rate could not be measured, no ratio\n",
                         c <= 0 ? "curl -T, the yardstick," : "a transfer of ours");
            return 1;
        }
        ours.push_back(a);
        cleaned.push_back(withCleanUp);
        every.push_back(b);
        theirs.push_back(c);
        passive.push_back(p);
        active.push_back(q);
        std::printf("round %d: SendFiles %.1f MB/s, events every block %.1f MB/s, curl -T %.1f MB/s\n", round + 1,
                    a, b, c);
        std::printf("round %d: curl -T passive %.1f MB/s, active %.1f MB/s (0: failed)\n", round + 1, p, q);
    }
    const auto best = [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); };
    std::printf("%d files, %.1f MB\n", files, mb);
    std::printf("median: SendFiles %.1f MB/s, curl -T %.1f MB/s, ratio %.2f (events every block: ratio %.2f)\n",
                bench::Median(ours), bench::Median(theirs), bench::Median(ours) / bench::Median(theirs),
                bench::Median(every) / bench::Median(theirs));
    std::printf("median with emptying Upload afterwards: ratio %.2f\n", bench::Median(cleaned) / bench::Median(theirs));
    std::printf("median: curl -T passive %.1f MB/s, active %.1f MB/s\n", bench::Median(passive), bench::Median(active));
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
    // Ticked photos: no line has a crop yet, so the upload makes the default
    // ones. It stores them in the lines: every run starts from a fresh order.
    const auto tickedOrder = [&] {
        auto order = std::make_unique<OrderTable>();
        for (const QString& s : orderPhotos)
            order->AppendLine(s, 0, 1);
        return order;
    };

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
                    const auto order = tickedOrder();
                    BuildUploadFiles(*order, QStringLiteral("000001"));
                    ok = UploadSet(*order, CustomerData{}).CopyFilesToUpload().ok;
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
        const auto order = tickedOrder();
        QElapsedTimer t;
        t.start();
        {
            CustomerData customer;
            customer.Name = QStringLiteral("Bench");
            frmUpload w(*order, customer);
            w.UploadOrder();
        }
        const double s = t.nsecsElapsed() / 1e9;
        // The order folder goes again, so memory holds one order at a time.
        for (const QString& d : QDir(ftp.root() + "orders").entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            QDir(ftp.root() + "orders/" + d).removeRecursively();
        const bool sent = benchSeams.messages.size() == before + 1; // only the "sent" message
        return sent ? s : 0;
    };
    // cp, then curl in one mode; -1 when either failed.
    const auto cpCurl = [&](bool activeMode) -> double {
        const QString dest = tmp.filePath("cpdest");
        QDir(dest).removeRecursively();
        QDir().mkpath(dest);
        QStringList rest{"-u", ftp.user() + ':' + ftp.password()};
        for (const QString& s : orderPhotos) {
            const QString copy = dest + '/' + QFileInfo(s).fileName();
            rest << "-T" << copy << QStringLiteral("ftp://%1/theirs/%2").arg(ftp.host(), QFileInfo(s).fileName());
        }
        QElapsedTimer t;
        t.start();
        QProcess cp;
        cp.start("cp", QStringList(orderPhotos) << dest);
        const bool copied = cp.waitForFinished(-1) && cp.exitStatus() == QProcess::NormalExit && cp.exitCode() == 0;
        const double sent = copied ? bench::CurlSeconds(activeMode ? bench::CurlActive(rest) : bench::CurlPassive(rest)) : -1;
        const double s = t.nsecsElapsed() / 1e9;
        QDir(dest).removeRecursively();
        QDir(ftp.root() + "theirs").removeRecursively();
        QDir(ftp.root()).mkpath("theirs");
        return sent > 0 ? s : -1;
    };
    const int wholeRounds = 5;
    std::vector<double> oursWhole, theirsWhole, passiveWhole, activeWhole;
    for (int round = 0; round < wholeRounds; ++round) {
        double a = 0, p = 0, q = 0;
        if (round % 2 == 0) {
            a = ourUpload();
            p = cpCurl(false);
            q = cpCurl(true);
        } else {
            q = cpCurl(true);
            p = cpCurl(false);
            a = ourUpload();
        }
        const double b = bench::Faster(p, q);
        if (!bench::Measured(a, "our whole upload") || !bench::Measured(b, "cp + curl -T, the yardstick,"))
            return 1;
        oursWhole.push_back(a);
        theirsWhole.push_back(b);
        passiveWhole.push_back(p);
        activeWhole.push_back(q);
        std::printf("round %d: UploadOrder %.2f s, cp + curl -T %.2f s\n", round + 1, a, b);
        std::printf("round %d: cp + curl -T passive %.2f s, active %.2f s (-1: failed)\n", round + 1, p, q);
        std::fflush(stdout);
    }
    std::printf("%d photos, %.1f MB\n", photos, double(orderBytes) / (1 << 20));
    std::printf("median: cp + curl -T passive %.2f s, active %.2f s\n", bench::Median(passiveWhole),
                bench::Median(activeWhole));
    std::printf("median: UploadOrder %.2f s, cp + curl -T %.2f s\n", bench::Median(oursWhole), bench::Median(theirsWhole));
    std::printf("whole upload ratio %.2f\n", bench::Median(theirsWhole) / bench::Median(oursWhole));
    return 0;
}

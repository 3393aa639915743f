// Uploads on slow lines, run by hand.
// 1. One file through FtpSession to the local lab FTP server: when the last
//    byte was handed over and when the server confirmed it.
// 2. A whole order (frmUpload::UploadOrder) of a few photos to a server that
//    accepts 20 KB/s: the longest pause between two runs of the window's
//    event processing, and whether the order completed.
// 3. The same server, Cancel clicked from outside while the second photo is
//    on its way: how long the click waited in the event queue, and how long
//    the upload then took to end.
// 4. Where the machine allows (root, unshare, tc): the whole order over a
//    loopback shaped to 1 Mbit/s in a network namespace.
// 5. An FTP server that never greets, and a web service that never answers
//    (the FTP access request): the longest pause between event runs while
//    the upload window waits, and how long a Cancel clicked from outside
//    after 1.5 s took to end the upload; beside them, as the yardstick, the
//    longest pause of the idle event loop over the same time.
// Ends with "longest pause between window event runs: N ms" (goal <= 100),
// "order completed: yes", "silent ftp server: longest pause N ms, cancel
// answered in C ms" and "silent web service: longest pause N ms" (goals
// N <= 100, C <= 500). Needs pyftpdlib (tools/install-deps.sh);
// yardsticks for the other benchmarks come from tools/install-bench-deps.sh.
//   slow_line [size in KB for part 1] [reply timeout in ms for part 1]

#include "formats.h"
#include "frmupload.h"
#include "ftplayer.h"
#include "ftpsession.h"
#include "ftptestserver.h"
#include "globals.h"
#include "locallab.h"
#include "ordertable.h"
#include "testsupport.h"
#include "uploadset.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "benchseams.h"

namespace {

// The longest gap between two runs of the window's event processing: a zero
// timer fires on every run, from construction until the recorder ends.
class PauseRecorder {
public:
    PauseRecorder()
    {
        clock_.start();
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.elapsed();
            if (last_ >= 0)
                longest_ = qMax(longest_, now - last_);
            last_ = now;
        });
        timer_.start();
    }
    qint64 longestMs() const { return longest_; }

private:
    QElapsedTimer clock_;
    QTimer timer_;
    qint64 last_ = -1;
    qint64 longest_ = 0;
};

struct OrderRun {
    bool ran = false; // the servers started and the upload ran
    bool completed = false;
    qint64 longestPauseMs = 0;
    qint64 totalMs = 0;
    qint64 clickWaitedMs = -1; // from the post to the click's delivery
    qint64 endedAfterMs = -1;  // from the click to the end of the upload
};

// False when the file could not be sent.
bool PartOne(qint64 kb, int replyMs)
{
    QTemporaryDir tmp;
    QFile f(tmp.filePath("f.bin"));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(QByteArray(kb * 1024, 'x'));
    f.close();
    FtpTestServer server;
    FtpSession s;
    FtpTimeouts t;
    t.responseMs = replyMs;
    s.setTimeouts(t);
    if (!server.isRunning() || !s.connect(server.host(), 21, server.user(), server.password())) {
        std::printf("one file: login failed\n");
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    qint64 handedAt = 0;
    int ticks = 0;
    const bool ok = s.upload(
        tmp.filePath("f.bin"), "f.bin", [&](qint64) { handedAt = clock.elapsed(); return true; },
        [&](qint64) { ++ticks; return true; });
    std::printf("one file of %lld KB: %s, last byte handed over after %.1f s, confirmed after %.1f s (%d ticks)\n",
                kb, ok ? "sent" : "FAILED", handedAt / 1000.0, clock.elapsed() / 1000.0, ticks);
    return ok;
}

// A whole order of `photos` photos of `kb` KB through the upload window.
// With cancelAtPhoto > 0 Cancel is clicked, from another thread through the
// window's event queue, once the server receives that photo.
OrderRun WholeOrder(const QStringList& serverArgs, int photos, int kb, int cancelAtPhoto)
{
    OrderRun run;
    QTemporaryDir tmp;
    FtpTestServer ftp(serverArgs);
    LocalLab lab(LabArgsFor(ftp));
    if (!ftp.isRunning() || !lab.isRunning())
        return run;
    QDir(ftp.root()).mkpath("orders");
    AppPath = tmp.path() + u'/';
    ServiceBaseAddress = lab.baseAddress();
    LabId = 1;
    LangCode = QStringLiteral("en");
    Formats = {{QStringLiteral("10x15"), 0.35f, QStringLiteral("1x1"), 10, 15}};
    bench::ClockSeams seams;
    OrderTable order;
    QRandomGenerator gen(5);
    for (int i = 1; i <= photos; ++i) {
        const QString path = tmp.filePath(QStringLiteral("IMG_%1.jpg").arg(i));
        QByteArray data(kb * 1024, Qt::Uninitialized);
        gen.fillRange(reinterpret_cast<quint32*>(data.data()), data.size() / 4);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(data);
        f.close();
        order.AppendLine(path, 0, 1, QStringLiteral("0,0,15,15"));
    }

    PauseRecorder pauses;
    QElapsedTimer clock;
    clock.start();

    CustomerData customer;
    customer.Name = QStringLiteral("Bench");
    frmUpload w(order, customer);
    run.ran = true;
    std::atomic<bool> done{false};
    std::atomic<qint64> postedAt{-1};
    qint64 clickedAt = -1;
    std::thread outside;
    if (cancelAtPhoto > 0) {
        const QString watched = ftp.root() + QStringLiteral("orders/000001/000001_%1.jpg").arg(cancelAtPhoto, 4, 10, QLatin1Char('0'));
        outside = std::thread([&, watched] {
            while (!done) {
                if (QFileInfo(watched).size() > 0) {
                    postedAt = clock.elapsed();
                    QMetaObject::invokeMethod(
                        w.cmdCancel,
                        [&] {
                            clickedAt = clock.elapsed();
                            QTest::mouseClick(w.cmdCancel, Qt::LeftButton);
                        },
                        Qt::QueuedConnection);
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    const qint64 started = clock.elapsed();
    w.UploadOrder();
    run.totalMs = clock.elapsed() - started;
    done = true;
    if (outside.joinable())
        outside.join();
    run.longestPauseMs = pauses.longestMs();
    run.completed = !w.Cancelled() && seams.messages.size() == 1 && QFileInfo::exists(lab.dataDir() + "/notices.txt");
    if (clickedAt >= 0) {
        run.clickWaitedMs = clickedAt - postedAt;
        run.endedAfterMs = started + run.totalMs - clickedAt;
    }
    return run;
}

// The upload window against a server that never answers; Cancel is clicked
// from another thread through the window's event queue after cancelAfterMs.
struct SilentRun {
    bool endedByCancel = false;
    qint64 longestPauseMs = 0;
    qint64 answeredMs = -1; // from the post of the click to the end of the upload
};

SilentRun SilentServerRun(bool silentFtp, int cancelAfterMs)
{
    SilentRun run;
    QTemporaryDir tmp;
    FtpTestServer ftp(silentFtp ? QStringList{QStringLiteral("--silent")} : QStringList());
    LocalLab lab(LabArgsFor(ftp));
    SilentServer silent;
    if (!ftp.isRunning() || !lab.isRunning() || silent.port() <= 0)
        return run;
    QDir(ftp.root()).mkpath("orders");
    AppPath = tmp.path() + u'/';
    ServiceBaseAddress = silentFtp ? lab.baseAddress() : QStringLiteral("http://127.0.0.1:%1/").arg(silent.port());
    LabId = 1;
    LangCode = QStringLiteral("en");
    Formats = {{QStringLiteral("10x15"), 0.35f, QStringLiteral("1x1"), 10, 15}};
    bench::ClockSeams seams;
    OrderTable order;
    const QString path = tmp.filePath(QStringLiteral("IMG_1.jpg"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray(20 * 1024, 'x'));
    f.close();
    order.AppendLine(path, 0, 1, QStringLiteral("0,0,15,15"));

    PauseRecorder pauses;
    QElapsedTimer clock;
    clock.start();

    frmUpload w(order, CustomerData{QStringLiteral("Bench")});
    std::atomic<qint64> postedAt{-1};
    std::thread outside([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(cancelAfterMs));
        postedAt = clock.elapsed();
        QMetaObject::invokeMethod(
            w.cmdCancel, [&] { QTest::mouseClick(w.cmdCancel, Qt::LeftButton); }, Qt::QueuedConnection);
    });
    w.UploadOrder();
    const qint64 endedAt = clock.elapsed();
    outside.join();
    run.longestPauseMs = pauses.longestMs();
    run.endedByCancel = w.Cancelled() && seams.messages.isEmpty();
    if (postedAt >= 0 && endedAt >= postedAt)
        run.answeredMs = endedAt - postedAt;
    return run;
}

// The yardstick: the longest pause of the zero timer with nothing else running.
qint64 IdleLongestPause(int ms)
{
    PauseRecorder pauses;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return pauses.longestMs();
}

void Report(const char* what, const OrderRun& r)
{
    if (!r.ran)
        std::printf("%s: the servers did not start, nothing was measured\n", what);
    else
        std::printf("%s: %s in %.1f s, longest pause between event runs %lld ms\n", what,
                    r.completed ? "completed" : "NOT completed", r.totalMs / 1000.0, r.longestPauseMs);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    FtpTimeouts timeouts;
    timeouts.responseMs = 10000;
    timeouts.lowSpeedSeconds = 30;
    SetFtpTimeouts(timeouts);

    if (argc > 1 && QByteArray(argv[1]) == "--shaped-inside") {
        // Runs inside the shaped namespace: the server itself is not slowed.
        const OrderRun r = WholeOrder({}, 4, 150, 0);
        std::printf("SHAPED %d %lld %lld %d\n", r.completed ? 1 : 0, r.longestPauseMs, r.totalMs, r.ran ? 1 : 0);
        return 0;
    }

    // Whether every figure printed was measured.
    bool measured =
        PartOne(argc > 1 ? QByteArray(argv[1]).toLongLong() : 2048, argc > 2 ? QByteArray(argv[2]).toInt() : 60000);

    qint64 longest = 0;
    bool completed = true;
    const OrderRun slow = WholeOrder({QStringLiteral("--slow"), QStringLiteral("20000")}, 3, 60, 0);
    Report("3 photos of 60 KB to a server accepting 20 KB/s", slow);
    longest = qMax(longest, slow.longestPauseMs);
    completed = completed && slow.completed;
    measured = measured && slow.ran;

    const OrderRun cancelled = WholeOrder({QStringLiteral("--slow"), QStringLiteral("20000")}, 3, 60, 2);
    if (cancelled.clickWaitedMs < 0) {
        std::printf("cancel at 20 KB/s: %s, nothing was measured\n",
                    cancelled.ran ? "the click was never delivered" : "the servers did not start");
        measured = false;
    } else {
        std::printf("cancel at 20 KB/s: the click waited %lld ms in the event queue, the upload ended %lld ms after "
                    "it; longest pause %lld ms\n",
                    cancelled.clickWaitedMs, cancelled.endedAfterMs, cancelled.longestPauseMs);
        longest = qMax(longest, cancelled.longestPauseMs);
    }

    // The shaped line needs a network namespace of our own (root, unshare, tc).
    const QString shape = QStringLiteral(
        "ip link set dev lo mtu 1500 up && "
        "tc qdisc add dev lo root tbf rate 1mbit burst 32kbit latency 400ms || exit 77; "
        "exec \"$0\" --shaped-inside");
    QProcess p;
    p.start(QStringLiteral("unshare"), {"-n", "sh", "-c", shape, QCoreApplication::applicationFilePath()});
    if (p.waitForStarted() && p.waitForFinished(600000) && p.exitCode() == 0) {
        const QByteArray out = p.readAllStandardOutput();
        const int at = out.indexOf("SHAPED ");
        const QList<QByteArray> f = at >= 0 ? out.mid(at + 7, out.indexOf('\n', at) - at - 7).split(' ') : QList<QByteArray>();
        if (f.size() == 4) {
            OrderRun shaped;
            shaped.completed = f[0] == "1";
            shaped.longestPauseMs = f[1].toLongLong();
            shaped.totalMs = f[2].toLongLong();
            shaped.ran = f[3].trimmed() == "1";
            Report("4 photos of 150 KB over a line shaped to 1 Mbit/s", shaped);
            longest = qMax(longest, shaped.longestPauseMs);
            completed = completed && shaped.completed;
            measured = measured && shaped.ran;
        } else {
            std::printf("shaped line: no result\n");
        }
    } else {
        std::printf("shaped line: not available on this machine\n");
    }
    const int cancelAfterMs = 1500;
    const qint64 idle = IdleLongestPause(cancelAfterMs);
    const SilentRun silentFtp = SilentServerRun(true, cancelAfterMs);
    const SilentRun silentWeb = SilentServerRun(false, cancelAfterMs);
    std::printf("yardstick, idle event loop for %d ms: longest pause %lld ms\n", cancelAfterMs, idle);
    std::printf("silent ftp server: upload %s by the cancel\n", silentFtp.endedByCancel ? "ended" : "NOT ended");
    std::printf("silent web service: upload %s by the cancel, cancel answered in %lld ms\n",
                silentWeb.endedByCancel ? "ended" : "NOT ended", silentWeb.answeredMs);
    if (measured)
        std::printf("longest pause between window event runs: %lld ms\n", longest);
    else
        std::fprintf(stderr, "a part could not be measured: no longest pause\n");
    std::printf("order completed: %s\n", completed ? "yes" : "no");
    std::printf("silent ftp server: longest pause %lld ms, cancel answered in %lld ms\n", silentFtp.longestPauseMs,
                silentFtp.answeredMs);
    std::printf("silent web service: longest pause %lld ms\n", silentWeb.longestPauseMs);
    return measured && completed && silentFtp.endedByCancel && silentWeb.endedByCancel ? 0 : 1;
}

/*
 * Starts and stops helper processes for tests, and provides two small network helpers. The lab web
 * service and a socket server that never answers each run as python3 child processes. Each
 * constructor launches its script and reads standard output until a port line appears. If that
 * fails, port_ stays 0 (and for LocalLab error_ says why), so callers check port() or isRunning()
 * first. Destructors end the child process if it still runs. ClosedPort finds a free port by
 * binding and closing, and PicturesElsewhere sends lab picture requests to another base address.
 */
#include "locallab.h"

#include "ftptestserver.h"
#include "testsupport.h"

#include <QDeadlineTimer>
#include <QFile>

LocalLab::LocalLab(const QStringList& extraArgs)
{
    const QString script = SourceDir() + QStringLiteral("/tools/lab/webservice.py");
    // A missing script ends construction with port_ still 0, so isRunning() is false and
    // errorText() names the path.
    if (!QFile::exists(script)) {
        error_ = QStringLiteral("the lab's web service %1 is missing").arg(script);
        return;
    }
    // The lab serves the splash and banner that the build drew for it.
    const QString pictures = BuildDir() + QStringLiteral("/resources/lab");
    // Passing --no-pictures in extraArgs skips this check. LabArgsFor adds that flag, so FTP tests
    // run without the built pictures.
    if (!extraArgs.contains(QStringLiteral("--no-pictures"))) {
        for (const char* name : {"splash.jpg", "header.bmp"}) {
            if (!QFile::exists(pictures + QLatin1Char('/') + QLatin1String(name))) {
                error_ = QStringLiteral("the lab's picture %1/%2 is missing: build the target lumora_resources")
                             .arg(pictures, QLatin1String(name));
                return;
            }
        }
    }
    // Port 0 lets the service pick a free port, which it then prints on stdout. extraArgs come
    // after these fixed arguments. The log file and data folder both sit in dir_, so they vanish
    // with the object.
    QStringList args{script,
                     QStringLiteral("--port"), QStringLiteral("0"),
                     QStringLiteral("--log"), dir_.filePath(QStringLiteral("web.log")),
                     QStringLiteral("--data"), dataDir(),
                     QStringLiteral("--pictures"), pictures};
    args += extraArgs;
    // Stderr goes straight to the test's own stderr, so only stdout has to be searched for the
    // port line.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral("/usr/bin/python3"), args);
    if (!process_.waitForStarted(10000)) {
        error_ = process_.errorString();
        return;
    }
    QByteArray out;
    // One 20 s budget covers all reads. Each wait gets the time left, but at least 1 ms, so the
    // wait time passed never becomes 0 or the -1 that means wait forever.
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        if (!process_.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            break;
        out += process_.readAllStandardOutput();
        // Output piles up in out because the port line can arrive split across reads. For example
        // "WEB_PORT 41234\n" gives at = 0 and end = 14, and mid(9, 5) yields "41234". The at >= 0
        // test covers output that does not hold the marker yet.
        const int at = out.indexOf("WEB_PORT ");
        const int end = out.indexOf('\n', at);
        if (at >= 0 && end > at) {
            port_ = out.mid(at + 9, end - at - 9).trimmed().toInt();
            return;
        }
    }
    // Reached on timeout, or when the process stops giving output, before any full port line
    // arrives. The collected output is added to the message.
    error_ = QStringLiteral("web service gave no port: ") + QString::fromUtf8(out);
}

LocalLab::~LocalLab()
{
    // A service that never started, or has already exited, needs no stopping.
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate(); // SIGTERM
    // Allows 3 s for a clean exit after SIGTERM, then kills the process and waits again. Because
    // this runs in the destructor body, all of it happens before the members, including the
    // temporary directory, are destroyed.
    if (!process_.waitForFinished(3000)) {
        process_.kill();
        process_.waitForFinished(3000);
    }
}

QStringList LabArgsFor(const FtpTestServer& srv)
{
    // The FTP server's port and login go over as strings. --no-pictures makes the LocalLab
    // constructor skip its picture check.
    return {QStringLiteral("--ftp-port"), QString::number(srv.port()), QStringLiteral("--ftp-user"), srv.user(),
            QStringLiteral("--ftp-password"), srv.password(), QStringLiteral("--no-pictures")};
}

QString LocalLab::baseAddress() const { return QStringLiteral("http://127.0.0.1:%1/").arg(port_); }

QString LocalLab::dataDir() const { return dir_.filePath(QStringLiteral("data")); }

QStringList LocalLab::logLines() const
{
    QFile f(dir_.filePath(QStringLiteral("web.log")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

namespace {

// The script binds a port chosen by the system and prints it. It then accepts connections forever,
// keeping each socket in held so it stays open without a reply, and prints ACCEPTED for each one.
const char kSilentScript[] = R"(
import socket, sys, time
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(16)
print("PORT %d" % s.getsockname()[1], flush=True)
held = []
while True:
    c, _ = s.accept()
    held.append(c)
    print("ACCEPTED", flush=True)
)";

} // namespace

SilentServer::SilentServer()
{
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(kSilentScript)});
    const QDeadlineTimer deadline(10000);
    // Unlike LocalLab, a failure here leaves only port_ at 0, with no error text.
    while (!deadline.hasExpired() && process_.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) {
        out_ += process_.readAllStandardOutput();
        const int end = out_.indexOf('\n');
        // The port line must be the first output. It is removed once read, so the later ACCEPTED
        // count sees only connection lines.
        if (out_.startsWith("PORT ") && end > 0) {
            port_ = out_.mid(5, end - 5).trimmed().toInt();
            out_.remove(0, end + 1);
            return;
        }
    }
}

SilentServer::~SilentServer()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    // The server is killed at once, with no terminate step first.
    process_.kill();
    process_.waitForFinished(3000);
}

int SilentServer::connectionsSeen(int waitMs)
{
    // Returns as soon as any new output arrives, or after waitMs. The count covers the object's
    // whole life, since out_ only grows.
    process_.waitForReadyRead(waitMs);
    out_ += process_.readAllStandardOutput();
    return int(out_.count("ACCEPTED"));
}

int ClosedPort()
{
    QProcess p;
    // The script binds port 0 so the system picks a free port, prints the number and closes the
    // socket. If it does not finish within 10 s, the result is 0.
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import socket\ns = socket.socket()\ns.bind(('127.0.0.1', 0))\n"
                            "print(s.getsockname()[1])\ns.close()")});
    if (!p.waitForFinished(10000))
        return 0;
    return p.readAllStandardOutput().trimmed().toInt();
}

HttpReply PicturesElsewhere::get(const QString& url, const HttpOptions& opts)
{
    QString to = url;
    // Only URLs under labBase + "splash/" are rewritten, by swapping the labBase prefix for
    // pictureBase. For example, labBase L and URL L + "splash/a.jpg" become pictureBase +
    // "splash/a.jpg". Every other URL passes unchanged.
    if (to.startsWith(labBase + QStringLiteral("splash/")))
        to.replace(0, labBase.size(), pictureBase);
    // Each request uses a new CurlHttpTransport. Every reply is kept in replies for later checks,
    // and the stored entry is returned.
    replies.append(CurlHttpTransport().get(to, opts));
    return replies.last();
}

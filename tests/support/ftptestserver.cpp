/*
 * Runs the lab FTP server script from the source tree under python3, serving a temporary root
 * folder, and reads its stdout until it prints the port it chose. A non-zero port_ is the running
 * flag, so every failure path leaves it 0. The constructor, errorOutput and stop all add the
 * server's stderr to stderr_.
 */
#include "ftptestserver.h"

#include "testsupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

FtpTestServer::FtpTestServer(const QStringList& extraArgs, const QString& user, const QString& password)
    : user_(user), password_(password)
{
    QDir(dir_.path()).mkpath(QStringLiteral("root"));
    const QString script = SourceDir() + QStringLiteral("/tools/lab/ftpserver.py");
    // Without the script there is no process and port_ stays 0; the message goes into errorOutput.
    if (!QFile::exists(script)) {
        stderr_ = QStringLiteral("the lab's FTP server %1 is missing\n").arg(script).toUtf8();
        return;
    }
    // Port 0 lets the server pick a free port, which it then announces.
    QStringList args{script,
                     QStringLiteral("--root"), root(),
                     QStringLiteral("--user"), user,
                     QStringLiteral("--password"), password,
                     QStringLiteral("--port"), QStringLiteral("0"),
                     QStringLiteral("--log"), dir_.filePath(QStringLiteral("ftp.log"))};
    args += extraArgs;
    proc_.start(QStringLiteral("/usr/bin/python3"), args);
    if (!proc_.waitForStarted(10000))
        return;
    QByteArray out;
    QDeadlineTimer deadline(15000);
    // Polls every 200 ms for up to 15 s, and stops early if the server exits.
    while (!deadline.hasExpired() && proc_.state() == QProcess::Running) {
        proc_.waitForReadyRead(200);
        out += proc_.readAllStandardOutput();
        const int at = out.indexOf("FTP_PORT ");
        const int eol = at >= 0 ? out.indexOf('\n', at) : -1;
        // Waits for the end of the line so a half-written number is not parsed; for "FTP_PORT
        // 2121\n", port_ becomes 2121.
        if (eol > at) {
            port_ = quint16(out.mid(at + 9, eol - at - 9).trimmed().toUInt());
            break;
        }
    }
    stderr_ += proc_.readAllStandardError();
}

FtpTestServer::~FtpTestServer()
{
    stop();
}

QString FtpTestServer::host() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port_);
}

QString FtpTestServer::root() const
{
    return QDir(dir_.path()).absoluteFilePath(QStringLiteral("root")) + QLatin1Char('/');
}

QStringList FtpTestServer::logLines() const
{
    QFile f(dir_.filePath(QStringLiteral("ftp.log")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString FtpTestServer::errorOutput()
{
    stderr_ += proc_.readAllStandardError();
    return QString::fromUtf8(stderr_);
}

void FtpTestServer::stop()
{
    if (proc_.state() == QProcess::NotRunning)
        return;
    // If the server is still running after 5 s it is killed.
    proc_.terminate(); // SIGTERM: the server stops cleanly
    if (!proc_.waitForFinished(5000)) {
        proc_.kill();
        proc_.waitForFinished(2000);
    }
    stderr_ += proc_.readAllStandardError();
    // Clearing the port makes isRunning false.
    port_ = 0;
}

// Uploads a large file to the local lab FTP server through FtpSession (with a
// block hook, as the upload window uses it) and with `curl -T`, both timed
// from the login on, and prints both rates and their ratio. curl runs in
// passive and in active mode (-P -) every round and the faster counts; a
// failed run stops the benchmark with exit status 1. Run by hand:
//   ftp_throughput [MB]   (default 100; needs /usr/bin/python3 with pyftpdlib and
//   the yardstick curl: bash tools/install-bench-deps.sh)

#include "ftpsession.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

#include "benchsupport.h"

static QProcess* StartServer(const QString& script, const QString& root, quint16* port)
{
    auto* p = new QProcess;
    p->start(QStringLiteral("/usr/bin/python3"),
             {script, "--root", root, "--user", "bench", "--password", "bench-pw", "--port", "0"});
    QByteArray out;
    while (p->waitForReadyRead(5000)) {
        out += p->readAllStandardOutput();
        const int at = out.indexOf("FTP_PORT ");
        if (at >= 0 && out.indexOf('\n', at) > at) {
            *port = quint16(out.mid(at + 9, out.indexOf('\n', at) - at - 9).trimmed().toUInt());
            return p;
        }
    }
    return p;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const qint64 mb = argc > 1 ? QByteArray(argv[1]).toLongLong() : 100;
    if (QStandardPaths::findExecutable(QStringLiteral("curl")).isEmpty()) {
        std::fprintf(stderr, "curl, the yardstick, is missing: bash tools/install-bench-deps.sh\n");
        return 2;
    }
    const QString script = QStringLiteral(LUMORA_SOURCE_DIR "/tools/lab/ftpserver.py");
    QTemporaryDir tmp;
    QDir(tmp.path()).mkpath("root");
    const QString root = tmp.filePath("root");
    const QString local = tmp.filePath("big.bin");
    {
        QFile f(local);
        f.open(QIODevice::WriteOnly);
        QByteArray block(1 << 20, Qt::Uninitialized);
        QRandomGenerator gen(1);
        for (qint64 i = 0; i < mb; ++i) {
            gen.fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
            f.write(block);
        }
    }
    const double bytes = double(mb) * (1 << 20);

    quint16 port = 0;
    QProcess* server = StartServer(script, root, &port);
    if (!port) {
        std::fprintf(stderr, "server did not start\n");
        return 1;
    }

    const QStringList curlRest{"-u", "bench:bench-pw", "-T", local,
                               QStringLiteral("ftp://127.0.0.1:%1/theirs.bin").arg(port)};
    double ours = 0;
    double theirs = 0;
    for (int round = 0; round < 3; ++round) {
        FtpSession s;
        qint64 blocks = 0;
        QElapsedTimer t;
        t.start();
        if (!s.connect(QStringLiteral("127.0.0.1:%1").arg(port), 21, "bench", "bench-pw")) {
            std::fprintf(stderr, "login failed\n");
            return 1;
        }
        const bool ok = s.upload(local, "ours.bin", [&](qint64) { ++blocks; return true; });
        const double seconds = t.nsecsElapsed() / 1e9;
        if (!ok || !bench::Measured(seconds, "FtpSession's upload")) {
            std::fprintf(stderr, "upload failed\n");
            return 1;
        }
        const double rate = bytes / seconds / (1 << 20);
        ours = qMax(ours, rate);

        const double passive = bench::CurlSeconds(bench::CurlPassive(curlRest));
        const double active = bench::CurlSeconds(bench::CurlActive(curlRest));
        const double fastest = bench::Faster(passive, active);
        if (!bench::Measured(fastest, "curl -T, the yardstick,"))
            return 1;
        const double crate = bytes / fastest / (1 << 20);
        theirs = qMax(theirs, crate);
        std::printf("round %d: FtpSession %.1f MB/s (%lld hooks), curl -T %.1f MB/s\n", round + 1, rate,
                    static_cast<long long>(blocks), crate);
        const auto rateOf = [&](double s) { return s > 0 ? bytes / s / (1 << 20) : 0.0; };
        std::printf("round %d: curl -T passive %.1f MB/s, active %.1f MB/s (0: failed)\n", round + 1, rateOf(passive),
                    rateOf(active));
    }
    std::printf("best of 3: FtpSession %.1f MB/s, curl -T %.1f MB/s, ratio %.2f\n", ours, theirs, ours / theirs);
    server->terminate();
    server->waitForFinished(5000);
    delete server;
    return 0;
}

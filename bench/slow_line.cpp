// Uploads one file through FtpSession to the local lab FTP server and prints
// when the last byte was handed over and when the server confirmed it. Meant
// for a shaped line, run by hand in a network namespace, e.g. 256 kbit/s with
// a 5 s queue:
//   unshare -n sh -c 'ip link set dev lo mtu 1500 up &&
//     tc qdisc add dev lo root tbf rate 256kbit burst 32kbit latency 5000ms &&
//     build/bench/slow_line 2048 10000'
// Arguments: size in KB, reply timeout in ms (default 60000).

#include "ftpsession.h"
#include "ftptestserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const qint64 kb = argc > 1 ? QByteArray(argv[1]).toLongLong() : 2048;
    const int replyMs = argc > 2 ? QByteArray(argv[2]).toInt() : 60000;
    QTemporaryDir tmp;
    QFile f(tmp.filePath("f.bin"));
    if (!f.open(QIODevice::WriteOnly))
        return 1;
    f.write(QByteArray(kb * 1024, 'x'));
    f.close();

    FtpTestServer server;
    FtpSession s;
    FtpTimeouts t;
    t.responseMs = replyMs;
    s.setTimeouts(t);
    if (!server.isRunning() || !s.connect(server.host(), 21, server.user(), server.password())) {
        std::fprintf(stderr, "login failed\n");
        return 1;
    }
    QElapsedTimer clock;
    clock.start();
    qint64 handedAt = 0;
    int waits = 0;
    const bool ok = s.upload(
        tmp.filePath("f.bin"), "f.bin", [&](qint64) { handedAt = clock.elapsed(); return true; },
        [&](qint64) { ++waits; return true; });
    std::printf("%s: last byte handed over after %.1f s, confirmed after %.1f s (%d waits; curl %d, reply %d)\n",
                ok ? "sent" : "FAILED", handedAt / 1000.0, clock.elapsed() / 1000.0, waits, s.curlCode(),
                s.replyCode());
    return ok ? 0 : 1;
}

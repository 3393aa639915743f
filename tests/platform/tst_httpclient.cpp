/*
 * Tests HttpGet against servers started inside each test: LocalLab, which serves lab replies
 * chosen by its arguments and logs each request, and SilentServer, which counts the connections it
 * gets without ever giving a status. Each test starts a fresh server and sends one request, with
 * default or shortened HttpOptions. It then checks the HttpReply fields ok, status, body, error
 * and cancelled, and often the lab's log or the listener's connection count. Each _data slot adds
 * columns and rows, and Qt Test runs the matching slot once per row, which reads them with QFETCH.
 */
#include "httpclient.h"
#include "locallab.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Shortened limits so failing cases end soon.
HttpOptions QuickOptions()
{
    // All other fields keep their defaults; cancelFromWait and boundedReplies depend on that when
    // they compare against the real limits.
    HttpOptions o;
    o.connectTimeoutMs = 3000;
    // One second of too little data ends a request to a server that connects but stays silent. The
    // connect timeout only covers a refused or unreachable port.
    o.lowSpeedSeconds = 1;
    return o;
}

} // namespace

// Each private slot is one test case. Q_OBJECT and the moc include at the end of the file let
// QTEST_MAIN find and run them.
class TestHttpClient : public QObject {
    Q_OBJECT
private slots:
    void textReply();
    void bytesReply_data();
    void bytesReply();
    void errorStatus_data();
    void errorStatus();
    void emptyReply_data();
    void emptyReply();
    void closedPort();
    void silentServer();
    void cancelFromWait_data();
    void cancelFromWait();
    void refusedSchemes_data();
    void refusedSchemes();
    void redirects_data();
    void redirects();
    void encodedQueryReachesServer();
    void boundedReplies_data();
    void boundedReplies();
    void namedProxyOnly();
    void labFtpAccess_data();
    void labFtpAccess();
    void encodeQueryBytes_data();
    void encodeQueryBytes();
};

void TestHttpClient::textReply()
{
    LocalLab lab;
    QVERIFY2(lab.isRunning(), qPrintable(lab.errorText()));
    const HttpReply r = HttpGet(lab.baseAddress() + QStringLiteral("give_mzt.php?id_mzt=1"));
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.status, 200L);
    QVERIFY(r.error.isEmpty());
    // The body is compared as raw bytes: the CRLF line ends and the single non-ASCII byte come
    // back exactly as sent, with no text decoding.
    QVERIFY(r.body.startsWith("[Lumora]\r\n"));
    QVERIFY(r.body.contains("FormatCount=5\r\n"));
    QVERIFY(r.body.contains("ShippingTxt=Po\x9Atnina")); // "š" as its Windows-1250 byte
    // The lab logs each request as method, path with query, and status, so last() is this request.
    QVERIFY(lab.logLines().last().contains(QStringLiteral("GET /give_mzt.php?id_mzt=1 -> 200")));
}

void TestHttpClient::bytesReply_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("bmp") << QStringLiteral("header_1.bmp");
    QTest::newRow("jpg") << QStringLiteral("splash_1.jpg");
}

void TestHttpClient::bytesReply()
{
    QFETCH(QString, name);
    LocalLab lab;
    QVERIFY2(lab.isRunning(), qPrintable(lab.errorText()));
    const QByteArray expected = ReadFileBytes(lab.dataDir() + QStringLiteral("/splash/") + name);
    // An empty expected file would make the size and byte checks pass against an empty reply, so
    // it fails here first.
    QVERIFY2(!expected.isEmpty(), qPrintable(QStringLiteral("the lab has no %1 to serve").arg(name)));
    const HttpReply r = HttpGet(lab.baseAddress() + QStringLiteral("splash/") + name);
    QVERIFY2(r.ok, qPrintable(r.error));
    // Comparing sizes first makes a mismatch report both lengths rather than a bare false.
    QCOMPARE(r.body.size(), expected.size());
    QVERIFY(r.body == expected);
}

void TestHttpClient::errorStatus_data()
{
    QTest::addColumn<QStringList>("labArgs");
    QTest::addColumn<QString>("path");
    QTest::addColumn<long>("status");
    QTest::addColumn<QByteArray>("body");
    // A row gives the lab's arguments, the path, and the status and body the lab answers with. The
    // lab gives --no-pictures a 404 for a picture it normally serves, and --status 500 a 500 for a
    // normal page.
    QTest::newRow("unknown path") << QStringList() << QStringLiteral("nothing.php") << 404L
                                  << QByteArray("not found");
    QTest::newRow("missing picture") << QStringList{QStringLiteral("--no-pictures")}
                                     << QStringLiteral("splash/header_1.bmp") << 404L
                                     << QByteArray("not found");
    QTest::newRow("server error") << QStringList{QStringLiteral("--status"), QStringLiteral("500")}
                                  << QStringLiteral("give_mzt.php?id_mzt=1") << 500L << QByteArray("error");
}

void TestHttpClient::errorStatus()
{
    QFETCH(QStringList, labArgs);
    QFETCH(QString, path);
    QFETCH(long, status);
    QFETCH(QByteArray, body);
    LocalLab lab(labArgs);
    QVERIFY2(lab.isRunning(), qPrintable(lab.errorText()));
    const HttpReply r = HttpGet(lab.baseAddress() + path);
    // A 404 or 500 reply still counts as not ok, yet status and body are filled in. The error text
    // contains the number, for example "500".
    QVERIFY(!r.ok);
    QCOMPARE(r.status, status);
    QCOMPARE(r.body, body); // kept for a caller that wants it
    QVERIFY(r.error.contains(QString::number(status)));
}

void TestHttpClient::emptyReply_data()
{
    QTest::addColumn<QStringList>("labArgs");
    QTest::addColumn<QString>("path");
    // Both rows answer 200 with no body: the first because of the lab's --empty-settings, the
    // second because the lab has nothing for id 77. An empty 200 must still count as success.
    QTest::newRow("empty settings") << QStringList{QStringLiteral("--empty-settings")}
                                    << QStringLiteral("give_mzt.php?id_mzt=1");
    QTest::newRow("unknown lab") << QStringList() << QStringLiteral("give_mzt.php?id_mzt=77");
}

void TestHttpClient::emptyReply()
{
    QFETCH(QStringList, labArgs);
    QFETCH(QString, path);
    LocalLab lab(labArgs);
    QVERIFY2(lab.isRunning(), qPrintable(lab.errorText()));
    const HttpReply r = HttpGet(lab.baseAddress() + path);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.status, 200L);
    QVERIFY(r.body.isEmpty());
}

void TestHttpClient::closedPort()
{
    // ClosedPort gives a local port with nothing listening, so the connection is refused before
    // any HTTP exchange.
    const int port = ClosedPort();
    QVERIFY(port > 0);
    const HttpReply r = HttpGet(QStringLiteral("http://127.0.0.1:%1/give_mzt.php?id_mzt=1").arg(port),
                                QuickOptions());
    QVERIFY(!r.ok);
    // Status 0 means no HTTP status line arrived, as opposed to a server error code.
    QCOMPARE(r.status, 0L);
    QVERIFY(r.body.isEmpty());
    QVERIFY(!r.error.isEmpty());
}

void TestHttpClient::silentServer()
{
    SilentServer silent;
    QVERIFY(silent.port() > 0);
    HttpOptions o = QuickOptions();
    int hookCalls = 0;
    // Returning true lets the request go on; the counter only records how often HttpGet calls the
    // hook.
    o.wait = [&hookCalls] {
        ++hookCalls;
        return true;
    };
    const HttpReply r = HttpGet(QStringLiteral("http://127.0.0.1:%1/give_mzt.php?id_mzt=1").arg(silent.port()), o);
    QVERIFY(!r.ok);
    QCOMPARE(r.status, 0L);
    QVERIFY(!r.error.isEmpty());
    // Exactly one connection: the timed-out request was not retried.
    QCOMPARE(silent.connectionsSeen(), 1);
    QVERIFY(hookCalls > 1); // the hook runs again and again while the request waits
    // A request that ends on its own limits is not a cancel. cancelled stays false because the
    // hook never returned false.
    QVERIFY(!r.cancelled);
}

void TestHttpClient::cancelFromWait_data()
{
    QTest::addColumn<QString>("server");
    QTest::newRow("silent") << QStringLiteral("silent");
    QTest::newRow("dripping") << QStringLiteral("drip");
}

// The wait hook's false ends the request at once, whatever the server does:
// it is not asked again, and no reply counts.
void TestHttpClient::cancelFromWait()
{
    QFETCH(QString, server);
    SilentServer silent;
    LocalLab lab;
    QVERIFY(silent.port() > 0);
    QVERIFY2(lab.isRunning(), qPrintable(lab.errorText()));
    // The silent server sends nothing, and the lab's drip path sends bytes slowly. The cancel must
    // work both with and without data arriving.
    const QString url = server == QLatin1String("silent")
        ? QStringLiteral("http://127.0.0.1:%1/give_mzt.php?id_mzt=1").arg(silent.port())
        : lab.baseAddress() + QStringLiteral("drip");
    HttpOptions o; // the real limits: only the cancel can end it soon
    int hookCalls = 0;
    int eventsRun = 0;
    // A zero-interval timer fires only when something runs the event loop. Here that is the hook's
    // processEvents, so eventsRun counts how many times it ran.
    QTimer counter;
    counter.setInterval(0);
    connect(&counter, &QTimer::timeout, [&eventsRun] { ++eventsRun; });
    counter.start();
    o.wait = [&] {
        QCoreApplication::processEvents();
        // The pre-increment gives 1 < 5 through 4 < 5, so the first four calls return true and the
        // fifth returns false (5 < 5). hookCalls therefore ends at exactly 5 only if HttpGet stops
        // calling the hook after the first false.
        return ++hookCalls < 5;
    };
    const HttpReply r = HttpGet(url, o);
    QVERIFY(!r.ok);
    QVERIFY(r.cancelled);
    QVERIFY(r.body.isEmpty());
    QVERIFY(!r.error.isEmpty());
    QCOMPARE(hookCalls, 5);
    QVERIFY(eventsRun >= 4); // the hook ran the window's events
}

void TestHttpClient::refusedSchemes_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::newRow("ftp") << QStringLiteral("ftp");
    QTest::newRow("FTP") << QStringLiteral("FTP");
    QTest::newRow("file") << QStringLiteral("file");
    QTest::newRow("gopher") << QStringLiteral("gopher");
    // The empty row tests a URL with no scheme at all, which HttpGet must refuse as well.
    QTest::newRow("none") << QString();
}

void TestHttpClient::refusedSchemes()
{
    QFETCH(QString, scheme);
    SilentServer listener;
    QVERIFY(listener.port() > 0);
    // A real file is written so that a file URL would have something to return; the empty body
    // shows it was not read.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("secret.txt"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("content");
    f.close();

    QString url;
    // Every URL except the file one points at the listener, so any attempt to connect would show
    // in its count.
    if (scheme.isEmpty())
        url = QStringLiteral("127.0.0.1:%1/x").arg(listener.port());
    else if (scheme == QLatin1String("file"))
        url = QStringLiteral("file://") + file;
    else
        url = scheme + QStringLiteral("://127.0.0.1:%1/x").arg(listener.port());

    const HttpReply r = HttpGet(url, QuickOptions());
    QVERIFY(!r.ok);
    QCOMPARE(r.status, 0L);
    QVERIFY(r.body.isEmpty());
    QVERIFY(!r.error.isEmpty());
    QCOMPARE(listener.connectionsSeen(), 0); // nothing connected
}

void TestHttpClient::redirects_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("ok");
    // %1: a listener that counts connections; %2: the lab's own port.
    QTest::newRow("to http") << QStringLiteral("/give_mzt_ftp.php?id_mzt=1") << true;
    QTest::newRow("same origin, absolute") << QStringLiteral("http://127.0.0.1:%2/give_mzt_ftp.php?id_mzt=1") << true;
    QTest::newRow("to ftp") << QStringLiteral("ftp://127.0.0.1:%1/x") << false;
    QTest::newRow("to file") << QStringLiteral("file:///etc/hostname") << false;
    QTest::newRow("another port") << QStringLiteral("http://127.0.0.1:%1/give_mzt_ftp.php?id_mzt=1") << false;
    QTest::newRow("another host, same server") << QStringLiteral("http://localhost:%2/give_mzt_ftp.php?id_mzt=1")
                                               << false;
    QTest::newRow("another scheme") << QStringLiteral("https://127.0.0.1:%1/give_mzt_ftp.php?id_mzt=1") << false;
}

void TestHttpClient::redirects()
{
    QFETCH(QString, target);
    QFETCH(bool, ok);
    LocalLab lab;
    QVERIFY2(lab.isRunning(), qPrintable(lab.errorText()));
    SilentServer listener;
    QVERIFY(listener.port() > 0);
    // The placeholders are filled in here because both ports are known only after the servers
    // start.
    target.replace(QLatin1String("%1"), QString::number(listener.port()));
    target.replace(QLatin1String("%2"), QString::number(lab.port()));
    // The target is percent-encoded as a single query value, so its colon, slashes and question
    // mark reach the lab's redirect path unsplit.
    const HttpReply r = HttpGet(lab.baseAddress() + QStringLiteral("redirect?to=")
                                + EncodeQueryBytes(target.toLatin1()), QuickOptions());
    QCOMPARE(r.ok, ok);
    if (ok) {
        QVERIFY(r.body.startsWith("FTP_Address="));
        // Exactly one request reached the redirect's target, so the redirect was followed once.
        QCOMPARE(lab.logLines().filter(QStringLiteral("/give_mzt_ftp.php")).size(), 1);
    } else {
        QVERIFY(r.body.isEmpty());
        QVERIFY(!r.error.isEmpty());
        // Refused before anything went there: only the redirect reached the lab.
        QCOMPARE(lab.logLines().size(), 1);
    }
    // No row may connect to the listener, not even those whose target names its port.
    QCOMPARE(listener.connectionsSeen(), 0);
}

void TestHttpClient::boundedReplies_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<long>("maxSeconds");
    QTest::addColumn<bool>("ok");
    // Exactly maxBytes (100000 of 100000) passes, while 100001 fails. With length=1 the lab states
    // the size up front, and the next row sends with no length, so the limit has to hold while
    // reading too.
    QTest::newRow("at the limit") << QStringLiteral("flood?bytes=100000&length=1") << qint64(100000) << 30L << true;
    QTest::newRow("announced too large") << QStringLiteral("flood?bytes=100001&length=1") << qint64(100000) << 30L
                                         << false;
    QTest::newRow("too large, no length") << QStringLiteral("flood?bytes=300000") << qint64(100000) << 30L << false;
    // This row fails, so the default maxBytes is below 40000000 bytes.
    QTest::newRow("many MB, default limit") << QStringLiteral("flood?bytes=40000000") << HttpOptions().maxBytes
                                            << 30L << false;
    // A two-second maxSeconds ends the drip regardless of its pace.
    QTest::newRow("drips past the time limit") << QStringLiteral("drip") << qint64(100000) << 2L << false;
    // One byte every half second passes the low-speed rule of one byte a
    // second, but not the deadline of that same second after the connection.
    QTest::newRow("drips past the deadline") << QStringLiteral("drip") << qint64(100000) << HttpOptions().maxSeconds
                                             << false;
}

// A reply too large or too slow to be the lab's ends as a failure, not as
// memory spent or a program that waits for ever.
void TestHttpClient::boundedReplies()
{
    QFETCH(QString, path);
    QFETCH(qint64, maxBytes);
    QFETCH(long, maxSeconds);
    QFETCH(bool, ok);
    LocalLab lab;
    QVERIFY2(lab.isRunning(), qPrintable(lab.errorText()));
    HttpOptions o = QuickOptions();
    o.maxBytes = maxBytes;
    o.maxSeconds = maxSeconds;
    // QuickOptions keeps the one-second low-speed rule, so only the size and time fields vary
    // between rows.
    const HttpReply r = HttpGet(lab.baseAddress() + path, o);
    QCOMPARE(r.ok, ok);
    if (ok) {
        // A passing reply holds exactly maxBytes bytes, which also shows none were dropped.
        QCOMPARE(r.body.size(), maxBytes);
    } else {
        QVERIFY(r.body.isEmpty());
        QVERIFY(!r.error.isEmpty());
    }
}

void TestHttpClient::encodedQueryReachesServer()
{
    LocalLab lab;
    QVERIFY2(lab.isRunning(), qPrintable(lab.errorText()));
    // Customer 1002's password "foto žep" in Windows-1250 bytes.
    const QString url = lab.baseAddress() + QStringLiteral("give_user.php?id_mzt=1&id_uporabnika=1002&geslo=")
        + EncodeQueryBytes(QByteArray("foto \x9E" "ep"));
    const HttpReply r = HttpGet(url);
    QVERIFY2(r.ok, qPrintable(r.error));
    // The reply is compared as raw single-byte text, the same way the request's password was sent.
    QVERIFY(r.body.startsWith("podjetje=Studio \x8E" "arek d.o.o.\n"));
    const QString logged = lab.logLines().join(QLatin1Char('\n'));
    // The lab masks the password value in its log. The second check makes sure its plain text
    // appears nowhere in any log line.
    QVERIFY(logged.contains(QStringLiteral("geslo=***")));
    QVERIFY(!logged.contains(QStringLiteral("foto")));
}

void TestHttpClient::namedProxyOnly()
{
    LocalLab lab;
    QVERIFY2(lab.isRunning(), qPrintable(lab.errorText()));
    // Nothing listens at this proxy address, so any request routed through it would fail.
    const QString deadProxy = QStringLiteral("http://127.0.0.1:%1").arg(ClosedPort());

    // A proxy of the environment is not used...
    const QByteArray saved = qgetenv("http_proxy");
    qputenv("http_proxy", deadProxy.toLatin1());
    const HttpReply direct = HttpGet(lab.baseAddress() + QStringLiteral("give_mzt.php?id_mzt=1"), QuickOptions());
    // The environment is restored before the check, because a failing QVERIFY returns from the
    // slot and would leave the dead proxy set. isNull tells an unset variable apart from an empty
    // one.
    if (saved.isNull())
        qunsetenv("http_proxy");
    else
        qputenv("http_proxy", saved);
    QVERIFY2(direct.ok, qPrintable(direct.error));

    // ...a named one is: the lab answers a request for another host.
    HttpOptions o = QuickOptions();
    o.proxyHost = QStringLiteral("127.0.0.1");
    o.proxyPort = lab.port();
    // A host under .invalid cannot be resolved, so success shows the request went to the named
    // proxy, and the lab answered it.
    const HttpReply proxied = HttpGet(QStringLiteral("http://lab.invalid/give_mzt.php?id_mzt=1"), o);
    QVERIFY2(proxied.ok, qPrintable(proxied.error));
    QVERIFY(proxied.body.startsWith("[Lumora]"));
}

void TestHttpClient::labFtpAccess_data()
{
    QTest::addColumn<QStringList>("labArgs");
    QTest::addColumn<int>("dropStart");
    QTest::addColumn<int>("dropEnd");
    QTest::addColumn<int>("shift");
    // The last three columns repeat the lab's drop and shift numbers so the test can undo the
    // stored form itself. The first row uses the lab's defaults of 3, 2 and 5.
    QTest::newRow("defaults") << QStringList() << 3 << 2 << 5;
    QTest::newRow("other numbers") << QStringList{QStringLiteral("--drop-start"), QStringLiteral("4"),
                                                  QStringLiteral("--drop-end"), QStringLiteral("1"),
                                                  QStringLiteral("--shift"), QStringLiteral("7")}
                                   << 4 << 1 << 7;
}

// The lab hands out the FTP access in the stored form that the program undoes.
void TestHttpClient::labFtpAccess()
{
    QFETCH(QStringList, labArgs);
    QFETCH(int, dropStart);
    QFETCH(int, dropEnd);
    QFETCH(int, shift);
    // A fixed FTP port lets the address line be compared exactly.
    LocalLab lab(labArgs + QStringList{QStringLiteral("--ftp-port"), QStringLiteral("2199")});
    QVERIFY2(lab.isRunning(), qPrintable(lab.errorText()));
    const HttpReply r = HttpGet(lab.baseAddress() + QStringLiteral("give_mzt_ftp.php?id_mzt=1"));
    QVERIFY2(r.ok, qPrintable(r.error));
    const QList<QByteArray> lines = r.body.split('\n');
    // Three parts means the body has exactly two newlines and no trailing one.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], QByteArray("FTP_Address=127.0.0.1:2199\r"));
    const auto plain = [&](QByteArray stored) {
        // Keeps the text after the first '=' and drops a trailing '\r' left by the CRLF line end.
        stored = stored.mid(stored.indexOf('=') + 1).chopped(stored.endsWith('\r') ? 1 : 0);
        // Drops dropStart bytes at the front and dropEnd at the back. For 10 stored bytes with 3
        // and 2, mid(3, 5) keeps bytes 3 to 7.
        QByteArray out = stored.mid(dropStart, stored.size() - dropStart - dropEnd);
        for (char& c : out)
            c = char((static_cast<unsigned char>(c) - shift + 256) % 256);
        return out;
    };
    QCOMPARE(plain(lines[1]), QByteArray("lumora"));
    QCOMPARE(plain(lines[2]), QByteArray("Foto2024"));
}

void TestHttpClient::encodeQueryBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoded");
    // A byte above 0x7F becomes one uppercase %XX escape, not a multi-byte UTF-8 sequence.
    QTest::newRow("c caron") << QByteArray("\xE8") << QStringLiteral("%E8");
    QTest::newRow("blank and marks") << QByteArray("a b&=") << QStringLiteral("a%20b%26%3D");
    QTest::newRow("unreserved") << QByteArray("Az09-._~") << QStringLiteral("Az09-._~");
    // '+' and '%' are escaped too, so the server cannot read them as a space or as the start of an
    // escape.
    QTest::newRow("reserved") << QByteArray("+/?#%") << QStringLiteral("%2B%2F%3F%23%25");
    // The explicit length 3 keeps the NUL byte, which a plain C string literal would end at.
    QTest::newRow("control and nul") << QByteArray("\r\n\0", 3) << QStringLiteral("%0D%0A%00");
    QTest::newRow("empty") << QByteArray() << QString();
}

void TestHttpClient::encodeQueryBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoded);
    QCOMPARE(EncodeQueryBytes(bytes), encoded);
}

QTEST_MAIN(TestHttpClient)
#include "tst_httpclient.moc"

/*
 * Runs FtpSession against an FtpTestServer whose behaviour each test picks through a list of
 * arguments: silence, dripping, slow reading, dropped data, refused commands, or listings of a
 * chosen size and shape. Every test builds its own server and session. Results are checked on both
 * sides: through the session's reply code, libcurl code and refusal flags, and through the files
 * under srv.root() and the commands in srv.logLines(). Files to upload are written into the
 * temporary folder local_ by writeLocal. A session is logged in with connect before any folder,
 * listing or transfer step, and its timeouts are set before connect, as login does.
 */
#include "ftpsession.h"
#include "ftptestserver.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <curl/curl.h>

namespace {

// Short limits keep the timeout tests quick: 2 s to connect, 1 s for a reply, and 5 s for the
// low-speed rule. slowLongListingCompletes adds the last two, 1000 + 5000 = 6000 ms, as the time
// its listing must outlast.
FtpTimeouts Short()
{
    FtpTimeouts t;
    t.connectMs = 2000;
    t.responseMs = 1000;
    t.lowSpeedSeconds = 5;
    return t;
}

} // namespace

class TstFtpSession : public QObject {
    Q_OBJECT

    QTemporaryDir local_;

    // Writes the bytes to a file of that name in local_ and returns its full path, or an empty
    // string if the file cannot be opened for writing.
    QString writeLocal(const QString& name, const QByteArray& bytes)
    {
        QFile f(local_.filePath(name));
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(bytes);
        return f.fileName();
    }

    // Sets the Short limits first, so they apply to the login itself, then logs in with the
    // server's own credentials on port 21 and returns connect's result.
    bool login(FtpSession& s, const FtpTestServer& srv)
    {
        s.setTimeouts(Short());
        return s.connect(srv.host(), 21, srv.user(), srv.password());
    }

private slots:
    // Runs once before every other test, and the variables stay set for all of them, so each later
    // login passes only if the session ignores them.
    void initTestCase()
    {
        // Environment proxies must never apply to FTP.
        qputenv("ftp_proxy", "http://127.0.0.1:9");
        qputenv("all_proxy", "http://127.0.0.1:9");
        qputenv("ALL_PROXY", "http://127.0.0.1:9");
    }

    void loginAndFolders()
    {
        FtpTestServer srv;
        QVERIFY(srv.isRunning());
        QDir(srv.root()).mkpath(QStringLiteral("orders"));
        FtpSession s;
        QVERIFY(login(s, srv));
        QVERIFY(s.isConnected());
        QVERIFY(s.changeDir(QStringLiteral("orders")));
        QVERIFY(s.makeDir(QStringLiteral("000001")));
        QVERIFY(QFileInfo(srv.root() + "orders/000001").isDir());
        QVERIFY(s.changeDir(QStringLiteral("000001")));
        QString pwd;
        QVERIFY(s.currentDir(&pwd));
        // currentDir gives the server's own answer, rooted with a slash, while path() keeps the
        // steps taken from the login folder without one.
        QCOMPARE(pwd, QStringLiteral("/orders/000001"));
        QCOMPARE(s.path(), QStringLiteral("orders/000001"));
        // A refused step must leave path() where it was.
        QVERIFY(!s.changeDir(QStringLiteral("missing")));
        QCOMPARE(s.path(), QStringLiteral("orders/000001"));

        // One control connection for the whole session.
        const QStringList log = srv.logLines();
        // Exactly one USER line shows that the session logged in once. The server logs the
        // password only as stars, and no line may carry it in clear.
        QCOMPARE(log.filter(QRegularExpression("^USER ")).size(), 1);
        QVERIFY(log.contains(QStringLiteral("PASS ******")));
        for (const QString& line : log)
            QVERIFY2(!line.contains(srv.password()), qPrintable(line));
    }

    // The lab knows its credentials as Windows-1250 text.
    void eightBitCredentials_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        // One row puts the non-ASCII letter in the password, the other in the user name. The
        // server is started with those credentials, and the login must succeed.
        QTest::newRow("password") << "lab" << QString::fromUtf8("foto \u017Eep");
        QTest::newRow("user") << QString::fromUtf8("\u0160u\u0161tar") << "s3cret-Pw";
    }

    void eightBitCredentials()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        FtpTestServer srv({}, user, password);
        QVERIFY(srv.isRunning());
        FtpSession s;
        QVERIFY(login(s, srv));
        QVERIFY(s.isConnected());
    }

    void loginRefused_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::newRow("wrong password") << "lab" << "wrong";
        QTest::newRow("unknown user") << "nobody" << "s3cret-Pw";
    }

    // Both rows must fail at the server with libcurl's login-denied code and reply 530, leaving
    // the session disconnected.
    void loginRefused()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        FtpTestServer srv;
        FtpSession s;
        s.setTimeouts(Short());
        QVERIFY(!s.connect(srv.host(), 21, user, password));
        QVERIFY(!s.isConnected());
        QCOMPARE(s.curlCode(), int(CURLE_LOGIN_DENIED));
        QCOMPARE(s.replyCode(), 530);
    }

    void badHostRefused_data()
    {
        QTest::addColumn<QString>("host");
        QTest::newRow("path") << "127.0.0.1/x";
        QTest::newRow("user part") << "a@127.0.0.1";
        QTest::newRow("port too big") << "127.0.0.1:70000";
        QTest::newRow("port text") << "127.0.0.1:ftp";
        QTest::newRow("empty") << "";
        QTest::newRow("blank inside") << "lab host";
    }

    // No server is started. Each host form must be refused by the session itself, as nameRefused
    // reports: a path, a user part, a port above 65535 or not numeric, an empty host, or a blank
    // inside.
    void badHostRefused()
    {
        QFETCH(QString, host);
        FtpSession s;
        QVERIFY(!s.connect(host, 21, QStringLiteral("u"), QStringLiteral("p")));
        QVERIFY(s.nameRefused());
    }

    // A credential from outside must not add a command to the login.
    void unsafeCredentialsRefused_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::newRow("line break in the user") << "lab\r\nDELE keep.txt" << "s3cret-Pw";
        QTest::newRow("line feed in the password") << "lab" << "s3cret-Pw\nRMD orders";
        QTest::newRow("nul in the password") << "lab" << QString("s3cret-Pw") + QChar(0) + "x";
    }

    // Each row hides a line break or a NUL in one credential. A server log with no USER line shows
    // the refusal came before any command was sent.
    void unsafeCredentialsRefused()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        FtpTestServer srv;
        QVERIFY(srv.isRunning());
        FtpSession s;
        s.setTimeouts(Short());
        QVERIFY(!s.connect(srv.host(), 21, user, password));
        QVERIFY(s.nameRefused());
        QVERIFY(srv.logLines().filter(QRegularExpression("^USER ")).isEmpty());
    }

    void unsafeNamesRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("slash") << "a/b";
        QTest::newRow("backslash") << "a\\b";
        QTest::newRow("dot dot") << "..";
        QTest::newRow("dot") << ".";
        QTest::newRow("command injection") << "x\r\nDELE keep.txt";
        QTest::newRow("empty") << "";
    }

    void unsafeNamesRefused()
    {
        QFETCH(QString, name);
        FtpTestServer srv;
        // keep.txt is the target of the injected DELE row. The log size taken after the login lets
        // the test prove that none of the calls below sent anything.
        WriteFile(srv.root() + "keep.txt", "keep");
        FtpSession s;
        QVERIFY(login(s, srv));
        const int before = srv.logLines().size();
        QVERIFY(!s.makeDir(name));
        QVERIFY(s.nameRefused());
        QVERIFY(!s.changeDir(name));
        QVERIFY(!s.remove(name));
        QVERIFY(!s.rename(name, QStringLiteral("other.txt")));
        QVERIFY(s.nameRefused());
        // rename is checked with the bad name on either side, and upload with it as the remote
        // name; each must set nameRefused.
        QVERIFY(!s.rename(QStringLiteral("keep.txt"), name));
        QVERIFY(s.nameRefused());
        QVERIFY(!s.upload(writeLocal("n.bin", "abc"), name));
        QVERIFY(s.nameRefused());
        QCOMPARE(srv.logLines().size(), before); // nothing reached the server
        QVERIFY(QFile::exists(srv.root() + "keep.txt"));
    }

    void makeDirRefusedKeepsReply_data()
    {
        QTest::addColumn<QStringList>("serverArgs");
        QTest::addColumn<QString>("reply");
        QTest::newRow("exists") << QStringList() << "550 File exists.";
        QTest::newRow("refused") << QStringList{"--refuse-mkd"} << "550 Creating folders is not allowed here.";
        QTest::newRow("race") << QStringList{"--race-mkd", "*"} << "550 File exists.";
    }

    void makeDirRefusedKeepsReply()
    {
        QFETCH(QStringList, serverArgs);
        QFETCH(QString, reply);
        FtpTestServer srv(serverArgs);
        // Only the plain row needs the folder made beforehand. The other two rows get their 550
        // from the server's arguments.
        if (serverArgs.isEmpty())
            QDir(srv.root()).mkpath(QStringLiteral("000007"));
        FtpSession s;
        QVERIFY(login(s, srv));
        QVERIFY(!s.makeDir(QStringLiteral("000007")));
        QCOMPARE(s.replyCode(), 550);
        // lastReply keeps the server's full reply line for the failed command, not just its code.
        QCOMPARE(QString::fromLatin1(s.lastReply()), reply);
        // The failed command closed the connection; the next call logs in again.
        QVERIFY(s.upload(writeLocal("after.txt", "after"), QStringLiteral("after.txt")));
        QCOMPARE(ReadFileOrMissing(srv.root() + "after.txt"), QByteArray("after"));
    }

    void listing()
    {
        FtpTestServer srv;
        QDir root(srv.root());
        // Folders and files both include all-digit names and names with blanks, so a name cannot
        // tell a folder from a file. The result is compared as a name-to-type map, so order does
        // not matter.
        for (const char* d : {"000041", "000042", "incoming", "with space"})
            root.mkpath(QString::fromLatin1(d));
        for (const char* f : {"000043", "summary.htm", "a b.jpg"})
            WriteFile(root.filePath(QString::fromLatin1(f)), "x");
        root.mkpath(QStringLiteral("empty"));
        FtpSession s;
        QVERIFY(login(s, srv));
        QList<FtpEntry> entries;
        QVERIFY(s.list(&entries));
        QMap<QString, FtpEntry::Type> got;
        for (const FtpEntry& e : entries)
            got.insert(e.name, e.type);
        QMap<QString, FtpEntry::Type> want{
            {"000041", FtpEntry::Folder}, {"000042", FtpEntry::Folder}, {"incoming", FtpEntry::Folder},
            {"with space", FtpEntry::Folder}, {"empty", FtpEntry::Folder}, {"000043", FtpEntry::File},
            {"summary.htm", FtpEntry::File}, {"a b.jpg", FtpEntry::File}};
        QCOMPARE(got, want);

        QVERIFY(s.changeDir(QStringLiteral("empty")));
        // A stale entry is put in first. list must clear the list it is given, so an empty folder
        // yields an empty result.
        entries.append(FtpEntry{});
        QVERIFY(s.list(&entries));
        QVERIFY(entries.isEmpty());

        // The folder vanishes under the session: the listing fails, it is not "empty".
        QVERIFY(QDir(srv.root() + "empty").removeRecursively());
        QVERIFY(!s.list(&entries));
        QVERIFY(entries.isEmpty());
    }

    // A lab with a million orders: the listing is read as it arrives and
    // every entry comes back, whatever the listing's size in bytes.
    void millionEntries()
    {
        FtpTestServer srv({QStringLiteral("--listing"), QStringLiteral("1000000")});
        QVERIFY(srv.isRunning());
        FtpSession s;
        QVERIFY(login(s, srv));
        QList<FtpEntry> entries;
        QVERIFY(s.list(&entries));
        // With 1000000 names padded to six digits, the first is 000001 and the last is 1000000.
        // All of them come back and the listing is not flagged as too long, so the default bounds
        // lie above this size.
        QCOMPARE(entries.size(), 1000000);
        QCOMPARE(entries.first().name, QStringLiteral("000001"));
        QCOMPARE(entries.last().name, QStringLiteral("1000000"));
        QCOMPARE(int(entries.last().type), int(FtpEntry::Folder));
        QVERIFY(!s.listingTooLong());
    }

    // A listing that breaks off keeps the entries that came before.
    void listingBreaksOff()
    {
        FtpTestServer srv({QStringLiteral("--listing"), QStringLiteral("300000"), QStringLiteral("--listing-fails-after"),
                           QStringLiteral("120000")});
        FtpSession s;
        QVERIFY(login(s, srv));
        QList<FtpEntry> entries;
        // The server breaks off after 120000 names with reply 426. list returns false, yet the
        // 120000 entries read so far stay in the list, and no bound is named as the cause.
        QVERIFY(!s.list(&entries));
        QCOMPARE(s.replyCode(), 426);
        QCOMPARE(entries.size(), 120000);
        QCOMPARE(entries.last().name, QStringLiteral("120000"));
        QVERIFY(!s.listingTooLong());
    }

    // A listing is refused for a line longer than any real one, for more
    // bytes or for more entries than the bounds, each named as the cause;
    // the entries before it are kept and the session goes on. Long names
    // well inside the bounds list whole.
    void listingBounds_data()
    {
        QTest::addColumn<QStringList>("serverArgs");
        QTest::addColumn<qsizetype>("entryLimit");
        QTest::addColumn<qint64>("byteLimit");
        QTest::addColumn<int>("refusal"); // FtpSession::ListingRefusal
        QTest::addColumn<int>("entries");
        // Most rows keep the session's default bounds. The byte and entry rows lower one of them
        // so that the refusal can be reached.
        const qsizetype entries = FtpSession::MaxListingEntries;
        const qint64 bytes = FtpSession::MaxListingBytes;
        // A 65500-byte name is refused for its line length before any entry is kept. A name 3
        // bytes shorter lists all three entries, which marks the edge.
        QTest::newRow("a line too long") << QStringList{"--listing", "3", "--listing-name-bytes", "65500"} << entries
                                         << bytes << int(FtpSession::ListingRefusal::LineLength) << 0;
        QTest::newRow("the longest line") << QStringList{"--listing", "3", "--listing-name-bytes", "65497"} << entries
                                          << bytes << int(FtpSession::ListingRefusal::None) << 3;
        // The server's lines reach the reader as 46 bytes (LF ends them in
        // an ASCII listing): 2173 whole ones fit in 100000.
        QTest::newRow("more bytes than the bound") << QStringList{"--listing", "20000"} << entries << qint64(100000)
                                                   << int(FtpSession::ListingRefusal::Bytes) << 2173;
        // An endless listing cut by a 500000-byte bound keeps 500000 / 46 = 10869.6, so 10869
        // whole lines. Cut by a 20000-entry bound, it stops at exactly 20000 entries.
        QTest::newRow("never ending, by bytes") << QStringList{"--listing", "endless"} << entries << qint64(500000)
                                                << int(FtpSession::ListingRefusal::Bytes) << 10869;
        QTest::newRow("never ending, by entries") << QStringList{"--listing", "endless"} << qsizetype(20000) << bytes
                                                  << int(FtpSession::ListingRefusal::Entries) << 20000;
        QTest::newRow("long names inside the bounds")
            << QStringList{"--listing", "100", "--listing-name-bytes", "60000"} << entries << bytes
            << int(FtpSession::ListingRefusal::None) << 100;
        // 1000 lines of 46 bytes fill exactly 46000 bytes. Reaching the bound is allowed; only
        // going beyond it is refused.
        QTest::newRow("exactly the bound in bytes") << QStringList{"--listing", "1000"} << entries << qint64(46000)
                                                    << int(FtpSession::ListingRefusal::None) << 1000;
    }

    void listingBounds()
    {
        QFETCH(QStringList, serverArgs);
        QFETCH(qsizetype, entryLimit);
        QFETCH(qint64, byteLimit);
        QFETCH(int, refusal);
        QFETCH(int, entries);
        FtpTestServer srv(serverArgs);
        FtpSession s;
        QVERIFY(login(s, srv));
        s.setListingLimit(entryLimit);
        s.setListingByteLimit(byteLimit);
        QList<FtpEntry> found;
        // list must succeed only when no refusal is expected, and listingTooLong must agree with
        // listingRefusal.
        QCOMPARE(s.list(&found), refusal == int(FtpSession::ListingRefusal::None));
        QCOMPARE(int(s.listingRefusal()), refusal);
        QCOMPARE(s.listingTooLong(), refusal != int(FtpSession::ListingRefusal::None));
        QCOMPARE(found.size(), entries);
        // Kept names must be whole: 6 bytes for the server's default names, otherwise the width
        // given after --listing-name-bytes.
        const qsizetype width = serverArgs.indexOf("--listing-name-bytes");
        if (!found.isEmpty())
            QCOMPARE(found.last().name.size(), width < 0 ? 6 : serverArgs[width + 1].toInt());
        // makeDir after a refused listing shows that the session still serves commands.
        QVERIFY(s.makeDir(QStringLiteral("after")));
        QVERIFY(QFileInfo(srv.root() + "after").isDir());
    }

    // A server that never ends its listing is stopped by the number of
    // entries, and says so; the session goes on.
    void endlessListing()
    {
        FtpTestServer srv({QStringLiteral("--listing"), QStringLiteral("endless")});
        FtpSession s;
        QVERIFY(login(s, srv));
        // setListingLimit lowers the entry bound for this session only. The endless listing then
        // stops at exactly 20000 entries, which are kept, with listingTooLong set.
        s.setListingLimit(20000);
        QList<FtpEntry> entries;
        QVERIFY(!s.list(&entries));
        QVERIFY(s.listingTooLong());
        QCOMPARE(entries.size(), 20000);
        QVERIFY(s.makeDir(QStringLiteral("after")));
        QVERIFY(QFileInfo(srv.root() + "after").isDir());
    }

    void listLine_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("named");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        // The type is compared as an int. Rows that yield no entry carry 0, which is never
        // checked.
        const int file = FtpEntry::File, folder = FtpEntry::Folder, other = FtpEntry::Other;
        // The rows cover Unix and DOS listings. Some lines end in a CR, which must not end up in
        // the name.
        QTest::newRow("unix folder") << QByteArray("drwxr-xr-x   2 lab      lab          4096 Dec 16 15:36 000041\r")
                                     << true << "000041" << folder;
        QTest::newRow("unix file, year") << QByteArray("-rw-r--r--   1 lab      lab         12345 Jan 02  2025 summary.htm")
                                         << true << "summary.htm" << file;
        QTest::newRow("blanks inside") << QByteArray("-rw-r--r-- 1 lab lab 1 Dec 16 15:36 a b.jpg") << true << "a b.jpg"
                                       << file;
        // There are two blanks after the time: the first separates the fields, and the second
        // belongs to the name.
        QTest::newRow("leading blank kept") << QByteArray("-rw-r--r-- 1 lab lab 1 Dec 16 15:36  x") << true << " x"
                                            << file;
        QTest::newRow("no group") << QByteArray("-rw-r--r-- 1 lab 77 Dec 16 15:36 000043") << true << "000043" << file;
        // An owner named like a month must not be taken for the date.
        QTest::newRow("owner named like a month")
            << QByteArray("drwxr-xr-x 2 may staff 4096 Dec 16 15:36 000007") << true << "000007" << folder;
        // A link is neither file nor folder, and its name stops before " -> ".
        QTest::newRow("link") << QByteArray("lrwxrwxrwx 1 lab lab 6 Dec 16 15:36 last -> 000041") << true << "last"
                              << other;
        QTest::newRow("utf-8 name") << QByteArray("-rw-r--r-- 1 lab lab 1 Dec 16 15:36 \xc5\xbe" "ep.jpg") << true
                                    << QString::fromUtf8("\u017Eep.jpg") << file;
        QTest::newRow("dos folder") << QByteArray("12-16-26  03:36PM       <DIR>          000042\r") << true << "000042"
                                    << folder;
        QTest::newRow("dos file") << QByteArray("12-16-26  03:36PM                 1234 a b.jpg") << true << "a b.jpg"
                                  << file;
        // Lines that name nothing, or name only . or .., must return false so that they never
        // become entries.
        QTest::newRow("total") << QByteArray("total 12") << false << "" << 0;
        QTest::newRow("dot") << QByteArray("drwxr-xr-x 2 lab lab 4096 Dec 16 15:36 .") << false << "" << 0;
        QTest::newRow("dot dot") << QByteArray("drwxr-xr-x 2 lab lab 4096 Dec 16 15:36 ..") << false << "" << 0;
        QTest::newRow("empty") << QByteArray("\r") << false << "" << 0;
        QTest::newRow("no date") << QByteArray("drwxr-xr-x 2 lab lab 4096 somewhere") << false << "" << 0;
        QTest::newRow("no name") << QByteArray("-rw-r--r-- 1 lab lab 1 Dec 16 15:36") << false << "" << 0;
        QTest::newRow("garbage") << QByteArray("550 No files found") << false << "" << 0;
    }

    void listLine()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, named);
        QFETCH(QString, name);
        QFETCH(int, type);
        FtpEntry e;
        QCOMPARE(FtpSession::ParseListLine(line, &e), named);
        if (named) {
            QCOMPARE(e.name, name);
            QCOMPARE(int(e.type), type);
        }
    }

    // Every listing of the session (the login ran before them) must leave
    // nothing behind: an AddressSanitizer build of this test checks it.
    void repeatedListings()
    {
        FtpTestServer srv;
        for (const char* f : {"000001", "000002"})
            QDir(srv.root()).mkpath(QString::fromLatin1(f));
        WriteFile(srv.root() + "x.jpg", "x");
        FtpSession s;
        QVERIFY(login(s, srv));
        // Three listings run on one logged-in session, and each must return the two folders and
        // the file.
        for (int i = 0; i < 3; ++i) {
            QList<FtpEntry> entries;
            QVERIFY(s.list(&entries));
            QCOMPARE(entries.size(), 3);
        }
    }

    void uploadByteExact_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::newRow("empty") << qint64(0);
        QTest::newRow("999") << qint64(999);
        QTest::newRow("1000") << qint64(1000);
        QTest::newRow("2000") << qint64(2000);
        QTest::newRow("2500") << qint64(2500);
        QTest::newRow("3 MB and a bit") << qint64(3 * 1024 * 1024 + 123);
    }

    void uploadByteExact()
    {
        QFETCH(qint64, size);
        FtpTestServer srv;
        const QByteArray bytes = RandomBytes(size, quint32(size) + 7);
        const QString path = writeLocal(QStringLiteral("photo.jpg"), bytes);
        FtpSession s;
        QVERIFY(login(s, srv));
        QList<qint64> marks;
        // The progress hook gets the count of bytes handed over so far; returning true lets the
        // upload go on.
        QVERIFY(s.upload(path, QStringLiteral("000001_0001.jpg"), [&](qint64 sent) {
            marks.append(sent);
            return true;
        }));
        QCOMPARE(ReadFileOrMissing(srv.root() + "000001_0001.jpg"), bytes);
        // One call after each full 1000-byte block, none after the shorter last one.
        QCOMPARE(marks.size(), int(size / 1000));
        // For 2500 bytes that is two calls, at 1000 and 2000; for 999 bytes there are none; for 3
        // MB and 123 bytes, 3145851 / 1000 gives 3145 calls.
        for (int i = 0; i < marks.size(); ++i)
            QCOMPARE(marks[i], qint64(i + 1) * 1000);
        // 226 is the server's final reply to a finished transfer.
        QCOMPARE(s.replyCode(), 226);
    }

    void dropMidFileThenReplace()
    {
        // The server ends the transfer after 700000 bytes. upload must fail, and exactly that
        // partial size stays on the server's disk.
        FtpTestServer srv({"--drop-after", "700000"});
        const QByteArray bytes = RandomBytes(3 * 1024 * 1024, 11);
        const QString path = writeLocal(QStringLiteral("big.jpg"), bytes);
        FtpSession s;
        QVERIFY(login(s, srv));
        QVERIFY(!s.upload(path, QStringLiteral("big.jpg")));
        QCOMPARE(QFileInfo(srv.root() + "big.jpg").size(), qint64(700000));
        // The same name again replaces the partial copy.
        QVERIFY(s.upload(path, QStringLiteral("big.jpg")));
        QCOMPARE(ReadFileOrMissing(srv.root() + "big.jpg"), bytes);
    }

    void diskFull()
    {
        FtpTestServer srv({"--disk-full"});
        const QString path = writeLocal(QStringLiteral("full.jpg"), RandomBytes(200000, 3));
        FtpSession s;
        QVERIFY(login(s, srv));
        QVERIFY(!s.upload(path, QStringLiteral("full.jpg")));
        // The test accepts either outcome: libcurl reports an error, or the server's last reply is
        // something other than 226.
        QVERIFY(s.curlCode() != CURLE_OK || s.replyCode() != 226);
    }

    void cancelFromHook_data()
    {
        QTest::addColumn<bool>("byFlag"); // cancel() inside the hook, or the hook says false
        QTest::newRow("hook returns false") << false;
        QTest::newRow("cancel() in the hook") << true;
    }

    void cancelFromHook()
    {
        QFETCH(bool, byFlag);
        FtpTestServer srv;
        const QByteArray bytes = RandomBytes(2 * 1024 * 1024, 5);
        const QString path = writeLocal(QStringLiteral("c.jpg"), bytes);
        FtpSession s;
        QVERIFY(login(s, srv));
        int calls = 0;
        // The hook runs every 1000 bytes and goes on while fewer than 300000 bytes were sent. The
        // 300th call, at sent = 300000, stops the upload, either by returning false or by calling
        // close(), so calls must be exactly 300.
        QVERIFY(!s.upload(path, QStringLiteral("c.jpg"), [&](qint64 sent) {
            ++calls;
            if (sent < 300000)
                return true;
            if (byFlag) {
                s.close(); // from inside a callback: only stops the transfer
                return true;
            }
            return false;
        }));
        QVERIFY(s.cancelled());
        QCOMPARE(calls, 300);
        QVERIFY(s.isConnected()); // nothing was closed from inside libcurl
        // Only this close(), made outside any callback, disconnects. A fresh login then uploads
        // the whole file again.
        s.close();
        QVERIFY(!s.isConnected());
        QVERIFY(login(s, srv));
        QVERIFY(s.upload(path, QStringLiteral("c.jpg")));
        QCOMPARE(ReadFileOrMissing(srv.root() + "c.jpg"), bytes);
    }

    void removeFile()
    {
        FtpTestServer srv;
        WriteFile(srv.root() + "old.txt", "old");
        FtpSession s;
        QVERIFY(login(s, srv));
        QVERIFY(s.remove(QStringLiteral("old.txt")));
        QVERIFY(!QFile::exists(srv.root() + "old.txt"));
        // Removing a file that is already gone must fail with reply 550.
        QVERIFY(!s.remove(QStringLiteral("old.txt")));
        QCOMPARE(s.replyCode(), 550);
    }

    void renameFile_data()
    {
        QTest::addColumn<QStringList>("serverArgs");
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("reply");
        QTest::newRow("renamed") << QStringList() << "a.part" << true << "250 Renaming ok.";
        // A missing source must be refused with some reply of 500 or above. Its text is not
        // compared, which is why the reply column is empty.
        QTest::newRow("no such file") << QStringList() << "missing.part" << false << "";
        // The server can refuse either half of the rename: the RNFR naming the source or the RNTO
        // naming the target. The failing reply is kept either way.
        QTest::newRow("RNFR not implemented") << QStringList{"--refuse-rename", "rnfr"} << "a.part" << false
                                              << "502 Command not implemented.";
        QTest::newRow("RNTO refused") << QStringList{"--refuse-rename", "rnto"} << "a.part" << false
                                      << "550 Renaming is not allowed here.";
    }

    void renameFile()
    {
        QFETCH(QStringList, serverArgs);
        QFETCH(QString, from);
        QFETCH(bool, ok);
        QFETCH(QString, reply);
        FtpTestServer srv(serverArgs);
        QDir(srv.root()).mkpath(QStringLiteral("orders/000001"));
        const QString folder = srv.root() + "orders/000001/";
        WriteFile(folder + "a.part", "whole");
        FtpSession s;
        QVERIFY(login(s, srv));
        QVERIFY(s.changeDir(QStringLiteral("orders")));
        QVERIFY(s.changeDir(QStringLiteral("000001")));
        // rename works in the current folder, two steps down, so the files are checked under
        // orders/000001.
        QCOMPARE(s.rename(from, QStringLiteral("a.xml")), ok);
        if (ok) {
            QCOMPARE(s.replyCode(), 250);
            QCOMPARE(ReadFileOrMissing(folder + "a.xml"), QByteArray("whole"));
            QVERIFY(!QFile::exists(folder + "a.part"));
        } else {
            QVERIFY(s.replyCode() >= 500);
            if (!reply.isEmpty())
                QCOMPARE(QString::fromLatin1(s.lastReply()), reply);
            // On failure neither name changes: a.xml is absent and a.part keeps its content.
            QVERIFY(!QFile::exists(folder + "a.xml"));
            QCOMPARE(ReadFileOrMissing(folder + "a.part"), QByteArray("whole"));
        }
        // Still in the folder, and the connection still serves.
        QVERIFY(s.upload(writeLocal("after.txt", "after"), QStringLiteral("after.txt")));
        QCOMPARE(ReadFileOrMissing(folder + "after.txt"), QByteArray("after"));
    }

    void silentServer_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("never answers") << "greeting";
        QTest::newRow("stops after login") << "login";
    }

    void silentServer()
    {
        QFETCH(QString, mode);
        FtpTestServer srv({"--silent", mode});
        FtpSession s;
        s.setTimeouts(Short());
        const bool loggedIn = s.connect(srv.host(), 21, srv.user(), srv.password());
        // With no greeting, the login itself runs out of time. After a good login, the first
        // command is the step that times out.
        if (mode == u"greeting") {
            QVERIFY(!loggedIn);
            QCOMPARE(s.curlCode(), int(CURLE_OPERATION_TIMEDOUT));
            return;
        }
        QVERIFY(loggedIn);
        QVERIFY(!s.makeDir(QStringLiteral("x")));
        QCOMPARE(s.curlCode(), int(CURLE_OPERATION_TIMEDOUT));
    }

    void waitHookCancels_data()
    {
        QTest::addColumn<QStringList>("serverArgs");
        QTest::addColumn<QString>("step");
        QTest::newRow("no greeting") << QStringList{"--silent"} << "connect";
        QTest::newRow("silent folder step") << QStringList{"--silent", "login"} << "changeDir";
        QTest::newRow("silent folder creation") << QStringList{"--silent", "login"} << "makeDir";
        QTest::newRow("dripping listing") << QStringList{"--drip"} << "list";
    }

    // Outside an upload the wait hook runs while the server keeps the
    // session waiting, and its false ends the step at once: it is not asked
    // again. The limits are long, so only the hook can end the step soon.
    void waitHookCancels()
    {
        QFETCH(QStringList, serverArgs);
        QFETCH(QString, step);
        FtpTestServer srv(serverArgs);
        QDir(srv.root()).mkpath(QStringLiteral("sub"));
        WriteFile(srv.root() + QStringLiteral("a.jpg"), "a");
        FtpSession s;
        int calls = 0;
        bool cancelNow = false;
        // The hook counts its calls and returns false only once cancelNow is set and four calls
        // have passed, so the fifth call cancels.
        s.setWaitHook([&] {
            ++calls;
            return !cancelNow || calls < 5;
        });
        if (step != u"connect")
            QVERIFY(s.connect(srv.host(), 21, srv.user(), srv.password()));
        // Calls made during the preparatory login are dropped by resetting the count.
        calls = 0;
        cancelNow = true;
        bool ok = true;
        QList<FtpEntry> entries;
        if (step == u"connect")
            ok = s.connect(srv.host(), 21, srv.user(), srv.password());
        else if (step == u"changeDir")
            ok = s.changeDir(QStringLiteral("sub"));
        else if (step == u"makeDir")
            ok = s.makeDir(QStringLiteral("new"));
        else
            ok = s.list(&entries);
        QVERIFY(!ok);
        QVERIFY(s.cancelled());
        // Exactly 5 calls proves the hook is not asked again after its false. libcurl's
        // aborted-by-callback code and the absence of folder new show that the step was stopped.
        QCOMPARE(calls, 5);
        QCOMPARE(s.curlCode(), int(CURLE_ABORTED_BY_CALLBACK));
        QVERIFY(!QDir(srv.root() + QStringLiteral("new")).exists());
    }

    void drippingServerEnds_data()
    {
        QTest::addColumn<QString>("drip");
        QTest::addColumn<QString>("step");
        QTest::newRow("listing") << "listing" << "list";
        QTest::newRow("greeting") << "greeting" << "connect";
        QTest::newRow("folder step reply") << "replies" << "changeDir";
    }

    // A server that drips one byte every half second passes the low-speed
    // rule of one byte a second; the step's deadline still ends it, as a
    // timeout.
    void drippingServerEnds()
    {
        QFETCH(QString, drip);
        QFETCH(QString, step);
        FtpTestServer srv({"--drip", drip});
        QDir(srv.root()).mkpath(QStringLiteral("sub"));
        for (const char* name : {"IMG_0001.jpg", "IMG_0002.jpg", "IMG_0003.jpg"})
            WriteFile(srv.root() + QLatin1String(name), "x");
        FtpSession s;
        FtpTimeouts t = Short();
        // The low-speed time is set to 2 s, and the drip keeps passing it, so only the step's own
        // deadline can end the step.
        t.lowSpeedSeconds = 2;
        s.setTimeouts(t);
        bool ok = s.connect(srv.host(), 21, srv.user(), srv.password());
        if (step != u"connect") {
            QVERIFY(ok);
            QList<FtpEntry> entries;
            ok = step == u"list" ? s.list(&entries) : s.changeDir(QStringLiteral("sub"));
        }
        QVERIFY(!ok);
        // cancelled must be false, which tells this timeout apart from a hook's cancel.
        QVERIFY(!s.cancelled());
        QCOMPARE(s.curlCode(), int(CURLE_OPERATION_TIMEDOUT));
    }

    // A large folder on a slow but steady line takes longer than the step's
    // deadline: it still lists whole, since data keeps arriving.
    void slowLongListingCompletes()
    {
        FtpTestServer srv({"--slow", "120000", "--listing", "20000"});
        FtpSession s;
        QVERIFY(login(s, srv));
        QElapsedTimer clock;
        clock.start();
        QList<FtpEntry> entries;
        QVERIFY2(s.list(&entries), qPrintable(QString::number(s.curlCode())));
        QCOMPARE(entries.size(), 20000);
        QCOMPARE(entries.last().name, QStringLiteral("020000"));
        // Only meaningful if the listing outlasted the deadline.
        const FtpTimeouts t = Short();
        // The listing must have taken more than 1000 + 5000 = 6000 ms, the reply timeout plus the
        // low-speed time.
        QVERIFY(clock.elapsed() > t.responseMs + t.lowSpeedSeconds * 1000);
    }

    void slowServerStillDelivers()
    {
        // A throttled server must still receive the whole 150000-byte file under the Short limits.
        FtpTestServer srv({"--slow", "200000"});
        const QByteArray bytes = RandomBytes(150000, 9);
        const QString path = writeLocal(QStringLiteral("slow.jpg"), bytes);
        FtpSession s;
        QVERIFY(login(s, srv));
        QVERIFY(s.upload(path, QStringLiteral("slow.jpg")));
        QCOMPARE(ReadFileOrMissing(srv.root() + "slow.jpg"), bytes);
    }

    // libcurl takes the whole file at once while the throttled server reads
    // it for far longer than the reply timeout: the file still completes,
    // and the tick keeps running until the server has answered.
    void slowServerPastReplyTimeout()
    {
        FtpTestServer srv({"--slow", "150000"});
        const qint64 size = 450 * 1000;
        const QByteArray bytes = RandomBytes(size, 21);
        const QString path = writeLocal(QStringLiteral("slow.jpg"), bytes);
        FtpSession s;
        FtpTimeouts t = Short();
        // The reply timeout is cut to 500 ms and the low-speed time raised to 10 s.
        t.responseMs = 500;
        t.lowSpeedSeconds = 10;
        s.setTimeouts(t);
        QVERIFY(s.connect(srv.host(), 21, srv.user(), srv.password()));
        qint64 storedAtHandover = -1;
        int ticksAfterHandover = 0;
        qint64 lastAccepted = 0;
        bool backwards = false;
        QVERIFY2(s.upload(
            path, QStringLiteral("slow.jpg"),
            [&](qint64 sent) {
                // When all 450000 bytes have been handed over, the size the server has stored so
                // far is recorded; -1 means this moment never came.
                if (sent == size)
                    storedAtHandover = QFileInfo(srv.root() + "slow.jpg").size();
                return true;
            },
            [&](qint64 accepted) {
                if (storedAtHandover >= 0)
                    ++ticksAfterHandover;
                backwards = backwards || accepted < lastAccepted;
                lastAccepted = accepted;
                return true;
            }), qPrintable(QString::number(s.curlCode())));
        QCOMPARE(ReadFileOrMissing(srv.root() + "slow.jpg"), bytes);
        QCOMPARE(s.replyCode(), 226);
        // Most of the file was still to be read when libcurl had it all.
        QVERIFY2(storedAtHandover >= 0 && storedAtHandover < size / 2, qPrintable(QString::number(storedAtHandover)));
        // Ticks after the handover show that the session kept waiting for the server's answer
        // instead of ending the step, here with less than 225000 bytes stored.
        QVERIFY(ticksAfterHandover > 0);
        QVERIFY(!backwards);
        QVERIFY(lastAccepted <= size);
    }

    // A slow line with a deep queue still carries the end of a file for
    // seconds after the last byte was handed over; the reply timeout (1 s
    // here) must not run out meanwhile. Runs in a network namespace whose
    // loopback is shaped to 1 Mbit/s with a 2 s queue; skipped where the
    // machine cannot make one.
    void slowLineTail()
    {
        // Unless the shaped-line variable is set, the test reruns this executable inside a new
        // network namespace made by unshare -n. tc first shapes that namespace's loopback, and the
        // rerun executes only slowLineTail.
        if (qEnvironmentVariableIsEmpty("LUMORA_SHAPED_LINE")) {
            // ip, tc and unshare come with tools/install-deps.sh: missing, they fail the test.
            const QString shape = QStringLiteral(
                "PATH=\"$PATH:/usr/sbin:/sbin\"; "
                "for t in ip tc; do command -v $t >/dev/null || { echo \"$t is missing\"; exit 78; }; done; "
                "ip link set dev lo mtu 1500 up && "
                "tc qdisc add dev lo root tbf rate 1mbit burst 32kbit latency 2000ms || exit 77; "
                "LUMORA_SHAPED_LINE=1 exec \"$0\" slowLineTail");
            QProcess p;
            p.setProcessChannelMode(QProcess::MergedChannels);
            // The executable's path is passed as $0 to sh -c, so the script's last line can exec
            // it with the variable set.
            p.start(QStringLiteral("unshare"), {"-n", "sh", "-c", shape, QCoreApplication::applicationFilePath()});
            QVERIFY2(p.waitForStarted(), "unshare is missing");
            p.waitForFinished(120000);
            const QByteArray out = p.readAll();
            // Exit code 78 means ip or tc is missing and fails the test. 77, or unshare failing,
            // means no shaped loopback could be made and skips it. Any other nonzero code is the
            // inner test failing.
            QVERIFY2(p.exitCode() != 78, out.constData());
            if (p.exitCode() == 77 || out.contains("unshare failed"))
                QSKIP("no shaped network namespace here");
            QVERIFY2(p.exitCode() == 0, out.constData());
            return;
        }
        FtpTestServer srv;
        const QByteArray bytes = RandomBytes(512 * 1024, 17);
        const QString path = writeLocal(QStringLiteral("tail.jpg"), bytes);
        FtpSession s;
        QVERIFY(login(s, srv));
        int waits = 0;
        // The tick hook only counts and always returns true. At least one call shows that the
        // session was still waiting while the end of the file crossed the shaped line.
        QVERIFY(s.upload(path, QStringLiteral("tail.jpg"), {}, [&](qint64) { return ++waits > 0; }));
        QVERIFY(waits > 0);
        QCOMPARE(ReadFileOrMissing(srv.root() + "tail.jpg"), bytes);

        // Cancelled while the end is on its way: the upload fails.
        const QString second = writeLocal(QStringLiteral("tail2.jpg"), bytes);
        // A tick hook that returns false at its first call must cancel the upload while its end is
        // still on its way.
        QVERIFY(!s.upload(second, QStringLiteral("tail2.jpg"), {}, [](qint64) { return false; }));
        QVERIFY(s.cancelled());
    }
};

// QTEST_GUILESS_MAIN gives the test a main without a GUI. A test function's name passed as an
// argument runs just that function, which slowLineTail relies on.
QTEST_GUILESS_MAIN(TstFtpSession)
#include "tst_ftpsession.moc"

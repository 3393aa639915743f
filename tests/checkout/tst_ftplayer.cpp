/*
 * Tests the FTP layer against a local FtpTestServer that each test starts. Each test opens a
 * session, logs in and drives folder changes, listings, uploads and renames, then checks the
 * server's files and command log as well as the Inet.log error log under AppPath. init resets
 * globals and the layer, fixes the clock through TestSeams so log timestamps match the expected
 * strings, creates a temporary app folder and sets short timeouts. cleanup undoes this. Error
 * lines are expected as "timestamp: context error code: N Message: text" ending in CRLF, and tests
 * with no failure expect no log file at all.
 */
#include "codepage1250.h"
#include "ftplayer.h"
#include "ftptestserver.h"
#include "globals.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

// Qt Test fixture; the private slots run as test functions, each wrapped by init and cleanup, and
// each *_data slot feeds rows to the slot of the same name.
class TstFtpLayer : public QObject {
    Q_OBJECT

    TestSeams* seams_ = nullptr;
    // Owned by the fixture: created in init and deleted in cleanup, so each test gets a fresh app
    // folder and a fresh Inet.log.
    TempAppDir* app_ = nullptr;

    // Reads the log as raw bytes, so the CRLF line endings the layer writes stay visible to exact
    // comparisons.
    QByteArray inetLog() const { return ReadFileBytes(AppPath + "Inet.log"); }
    // Lines are split on '\n' only, so each one keeps its trailing '\r'; this is why the exact
    // comparisons below append "\r".
    QList<QByteArray> inetLines() const
    {
        QList<QByteArray> lines = inetLog().split('\n');
        // Drops the empty piece after the final "\r\n", so a log with one entry counts as one line
        // and an empty log counts as none.
        lines.removeAll(QByteArray());
        return lines;
    }

    bool connectTo(const FtpTestServer& srv)
    {
        // Short-circuits: FtpLogin is not tried if the session cannot be opened.
        return OpenInternetSession() && FtpLogin(srv.host(), srv.user(), srv.password());
    }

    // Writes a source file under Upload/ in the temporary app folder and returns its path for
    // FtpSendFile.
    QString local(const QString& name, const QByteArray& bytes)
    {
        const QString path = app_->file(QStringLiteral("Upload/") + name);
        // Creates the parent folders first, because the file cannot be written into an Upload
        // folder that does not exist yet.
        QDir().mkpath(QFileInfo(path).absolutePath());
        WriteFile(path, bytes);
        return path;
    }

private slots:
    void init()
    {
        // Layer and globals are reset before the new seams and app folder are made, so no state
        // from a previous test, such as a proxy setting or limits, carries over.
        ResetGlobals();
        ResetFtpLayer();
        seams_ = new TestSeams;
        // Fixed clock: every log line in these tests carries this one timestamp, which the
        // expected strings spell out.
        seams_->fixedNow = QDateTime(QDate(2024, 3, 9), QTime(14, 5, 7));
        app_ = new TempAppDir;
        // Short timeouts keep the silent-server, dropped-transfer and refused-connection tests
        // quick; a silent server fails after about responseMs.
        FtpTimeouts t;
        t.connectMs = 2000;
        t.responseMs = 1000;
        t.lowSpeedSeconds = 5;
        SetFtpTimeouts(t);
        // Proxy variables point at a loopback address where no test server listens, so the passing
        // tests depend on the layer not routing through them.
        qputenv("ftp_proxy", "http://127.0.0.1:9");
        qputenv("all_proxy", "http://127.0.0.1:9");
    }

    void cleanup()
    {
        // The layer is reset before the app folder is deleted, so any connection a test left open
        // is closed first.
        ResetFtpLayer();
        delete app_;
        app_ = nullptr;
        delete seams_;
        seams_ = nullptr;
    }

    // The success path: a session opens with binary transfers and passive mode by default, and a
    // connection exists only after FtpLogin.
    void loginAndWorkWithoutLog()
    {
        FtpTestServer srv;
        QDir(srv.root()).mkpath(QStringLiteral("orders"));
        QVERIFY(OpenInternetSession());
        QCOMPARE(FtpTransferType, FTP_TRANSFER_TYPE_BINARY);
        QCOMPARE(FtpConnectFlags, INTERNET_FLAG_PASSIVE);
        QVERIFY(!FtpIsConnected());
        QVERIFY(FtpLogin(srv.host(), srv.user(), srv.password()));
        QVERIFY(FtpIsConnected());
        QVERIFY(FtpChangeDir(QStringLiteral("orders")));
        QVERIFY(FtpMakeDir(QStringLiteral("000001")));
        QVERIFY(FtpChangeDir(QStringLiteral("000001")));
        QVERIFY(FtpSendFile(local("summary.htm", "<html/>"), QStringLiteral("summary.htm")));
        QCOMPARE(ReadFileOrMissing(srv.root() + "orders/000001/summary.htm"), QByteArray("<html/>"));
        // Nothing failed, so no log file is created.
        QVERIFY(!QFile::exists(AppPath + "Inet.log"));
        FtpCloseConnection();
        QVERIFY(!FtpIsConnected());
    }

    // The default server refuses this password; the refusal yields exactly one line with code
    // 12014, and neither the tried password nor the real one appears in it.
    void loginRefusedLogsOneLine()
    {
        FtpTestServer srv;
        QVERIFY(OpenInternetSession());
        const QString password = QStringLiteral("Very-Secret-77");
        QVERIFY(!FtpLogin(srv.host(), srv.user(), password));
        QVERIFY(!FtpIsConnected());
        const QByteArray log = inetLog();
        QCOMPARE(inetLines().size(), 1);
        QCOMPARE(log, QByteArray("2024-03-09 14:05:07: InternetConnect error code: 12014 Message: "
                                 "The server refused the login.\r\n"));
        QVERIFY(!log.contains(password.toUtf8()));
        QVERIFY(!log.contains(srv.password().toUtf8()));
    }

    void echoedPasswordNeverLogged_data()
    {
        QTest::addColumn<QString>("password");
        // Passwords that are plain ASCII, that hold characters outside Latin-1, and that hold
        // accents present in both Latin-1 and code page 1250.
        QTest::newRow("ascii") << QStringLiteral("Very-Secret-77");
        QTest::newRow("euro and caron") << QString::fromUtf8("Geslo\u20AC\u017EX9");
        QTest::newRow("accent in both code pages") << QString::fromUtf8("Gesl\u00F3-\u00E9-9");
    }

    // A server repeats the password in a refusal: in whatever encoding it
    // comes back, none of it reaches the log.
    void echoedPasswordNeverLogged()
    {
        QFETCH(QString, password);
        // The server is started with this row's password and told to echo it back in refusals.
        FtpTestServer srv({QStringLiteral("--echo-password")}, QStringLiteral("lab"), password);
        QVERIFY(srv.isRunning());
        QVERIFY(connectTo(srv));
        // A missing folder draws a 550 reply, which is where the echoed password comes back.
        QVERIFY(!FtpChangeDir(QStringLiteral("missing")));
        const QByteArray log = inetLog();
        // First confirms that the refusal was logged, so the checks below that the password is
        // absent have something to test.
        QVERIFY2(log.contains("FtpSetCurrentDirectory error code: 12003 Message: The server returned an error. "
                              "(550 No folder here for the login "),
                 log.constData());
        // Checks four byte forms: the CP1250 bytes sent to the server, UTF-8, those CP1250 bytes
        // read as Latin-1 and re-encoded as UTF-8, and Latin-1. For the ASCII row all four are the
        // same bytes.
        const QByteArray sent = ToCp1250(password);
        for (const QByteArray& form : {sent, password.toUtf8(), QString::fromLatin1(sent).toUtf8(), password.toLatin1()})
            QVERIFY2(!log.contains(form), log.constData());
    }

    // A listing that breaks off keeps the names found before; the log says
    // the search stopped on the way, not that it could not start.
    void listingBreaksOffKeepsNames()
    {
        // The server offers 5000 folders but fails the listing after 3000 of them.
        FtpTestServer srv({QStringLiteral("--listing"), QStringLiteral("5000"), QStringLiteral("--listing-fails-after"),
                           QStringLiteral("3000")});
        QVERIFY(connectTo(srv));
        QStringList folders;
        // The call reports failure, yet the list keeps the 3000 names read so far, in order from
        // 000001 to 003000.
        QVERIFY(!ListRemoteFolders(folders));
        QCOMPARE(folders.size(), 3000);
        QCOMPARE(folders.first(), QStringLiteral("000001"));
        QCOMPARE(folders.last(), QStringLiteral("003000"));
        QCOMPARE(inetLines().size(), 1);
        // Logged under InternetFindNextFile, the step that continues a search, not under
        // FtpFindFirstFile.
        QVERIFY2(inetLines()[0].contains(": InternetFindNextFile error code: "), inetLines()[0].constData());
    }

    // A listing refused by a bound is logged with its real cause.
    void listingRefusalNamesItsCause_data()
    {
        QTest::addColumn<QStringList>("serverArgs");
        QTest::addColumn<qsizetype>("entryLimit");
        QTest::addColumn<qint64>("byteLimit");
        QTest::addColumn<QString>("logged");
        // The layer's default bounds, used in the rows that do not test them.
        const qsizetype entries = FtpSession::MaxListingEntries;
        const qint64 bytes = FtpSession::MaxListingBytes;
        // Two entries whose names are 100000 bytes long break the per-line bound of 65536 bytes
        // even with the default limits.
        QTest::newRow("a line too long") << QStringList{"--listing", "2", "--listing-name-bytes", "100000"} << entries
                                         << bytes << "Message: A line of the listing is longer than 65536 bytes.";
        // 5000 entries against a byte bound lowered to 100000.
        QTest::newRow("too many bytes") << QStringList{"--listing", "5000"} << entries << qint64(100000)
                                        << "Message: The listing is larger than 100000 bytes.";
        // A listing that never ends against an entry bound lowered to 3000.
        QTest::newRow("too many entries") << QStringList{"--listing", "endless"} << qsizetype(3000) << bytes
                                          << "Message: The listing holds more than 3000 entries.";
    }

    void listingRefusalNamesItsCause()
    {
        QFETCH(QStringList, serverArgs);
        QFETCH(qsizetype, entryLimit);
        QFETCH(qint64, byteLimit);
        QFETCH(QString, logged);
        FtpTestServer srv(serverArgs);
        // The bounds are set before connecting and apply to the next listing.
        SetFtpListingLimits(entryLimit, byteLimit);
        QVERIFY(connectTo(srv));
        QStringList folders;
        QVERIFY(!ListRemoteFolders(folders));
        QCOMPARE(inetLines().size(), 1);
        // trimmed() removes the '\r' that inetLines leaves, so the expected tail can end at the
        // message text.
        QVERIFY2(inetLines()[0].trimmed().endsWith(logged.toLatin1()), inetLines()[0].constData());
        // All three causes leave ErrNotEnoughMemory as the last error, even though their log
        // messages differ.
        QCOMPARE(FtpLastError(), int32_t(ErrNotEnoughMemory));
    }

    void proxyLogin()
    {
        // The proxy takes "user@server" and forwards; the lab server stands in for it.
        FtpTestServer srv({}, QStringLiteral("bob@lab.example"));
        UseProxy = 1;
        ProxyName = QStringLiteral("127.0.0.1");
        ProxyFTPPort = int16_t(srv.port()); // above 32767 it wraps; read back unsigned
        QVERIFY(OpenInternetSession());
        QVERIFY(FtpLogin(QStringLiteral("lab.example"), QStringLiteral("bob"), srv.password()));
        // The server's log shows the combined user name and the password masked as asterisks.
        QVERIFY(srv.logLines().contains(QStringLiteral("USER bob@lab.example")));
        QVERIFY(srv.logLines().contains(QStringLiteral("PASS ******")));
    }

    void proxyWithoutNameFailsToOpen()
    {
        // A proxy name made only of spaces counts as no name: opening the session fails and the
        // failure is logged under InternetOpen.
        UseProxy = 1;
        ProxyName = QStringLiteral("  ");
        QVERIFY(!OpenInternetSession());
        QVERIFY(inetLines().value(0).contains(": InternetOpen error code: "));
    }

    void failuresLogTheirContext_data()
    {
        QTest::addColumn<QStringList>("serverArgs");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QByteArray>("lineTail");
        // Each row gives server options, a step key that failuresLogTheirContext dispatches on,
        // and the log text expected after the timestamp.
        QTest::newRow("folder exists") << QStringList() << "mkdir existing"
                                       << QByteArray("FtpCreateDirectory error code: 12003 Message: "
                                                     "The server returned an error. (550 File exists.)");
        QTest::newRow("mkdir refused") << QStringList{"--refuse-mkd"} << "mkdir new"
                                       << QByteArray("FtpCreateDirectory error code: 12003 Message: The server "
                                                     "returned an error. (550 Creating folders is not allowed here.)");
        // The server option differs from the existing-folder row, but the expected reply is the
        // same "550 File exists.".
        QTest::newRow("taken just before") << QStringList{"--race-mkd", "orders"} << "mkdir new"
                                           << QByteArray("FtpCreateDirectory error code: 12003 Message: "
                                                         "The server returned an error. (550 File exists.)");
        QTest::newRow("missing folder") << QStringList() << "cd missing"
                                        << QByteArray("FtpSetCurrentDirectory error code: 12003 Message: "
                                                      "The server returned an error. (550 No such file or directory.)");
        QTest::newRow("rename not implemented")
            << QStringList{"--refuse-rename", "rnfr"} << "rename"
            << QByteArray("FtpRenameFile error code: 12003 Message: The server returned an error. "
                          "(502 Command not implemented.)");
        QTest::newRow("rename refused") << QStringList{"--refuse-rename", "rnto"} << "rename"
                                        << QByteArray("FtpRenameFile error code: 12003 Message: The server "
                                                      "returned an error. (550 Renaming is not allowed here.)");
        // Names containing "../" are expected with code 123 and a fixed message rather than a
        // server reply in parentheses.
        QTest::newRow("unsafe new name") << QStringList() << "rename unsafe"
                                         << QByteArray("FtpRenameFile error code: 123 Message: "
                                                       "The name is not allowed.");
        QTest::newRow("unsafe name") << QStringList() << "cd unsafe"
                                     << QByteArray("FtpSetCurrentDirectory error code: 123 Message: "
                                                   "The name is not allowed.");
    }

    void failuresLogTheirContext()
    {
        QFETCH(QStringList, serverArgs);
        QFETCH(QString, step);
        QFETCH(QByteArray, lineTail);
        FtpTestServer srv(serverArgs);
        // Fixture: the folder orders/000042 and the file orders/a.part, which the rename rows use
        // as the old name.
        QDir(srv.root()).mkpath(QStringLiteral("orders/000042"));
        WriteFile(srv.root() + QStringLiteral("orders/a.part"), "a");
        QVERIFY(connectTo(srv));
        QVERIFY(FtpChangeDir(QStringLiteral("orders")));
        bool ok = true;
        // The step key picks one failing operation; the final else branch is the "cd unsafe" row.
        if (step == u"rename")
            ok = FtpRenameFile(QStringLiteral("a.part"), QStringLiteral("a.xml"));
        else if (step == u"rename unsafe")
            ok = FtpRenameFile(QStringLiteral("a.part"), QStringLiteral("../a.xml"));
        else if (step == u"mkdir existing")
            ok = FtpMakeDir(QStringLiteral("000042"));
        else if (step == u"mkdir new")
            ok = FtpMakeDir(QStringLiteral("000043"));
        else if (step == u"cd missing")
            ok = FtpChangeDir(QStringLiteral("000099"));
        else
            ok = FtpChangeDir(QStringLiteral("../etc"));
        QVERIFY(!ok);
        const QList<QByteArray> lines = inetLines();
        QCOMPARE(lines.size(), 1);
        // An exact match, including the fixed timestamp and the '\r' left by inetLines.
        QCOMPARE(lines[0], "2024-03-09 14:05:07: " + lineTail + "\r");
        // The connection can be used again (libcurl logs in again when needed).
        QStringList folders;
        // Still in orders after the failure, so the listing must show 000042.
        QVERIFY(ListRemoteFolders(folders));
        QVERIFY(folders.contains(QStringLiteral("000042")));
    }

    void listings()
    {
        FtpTestServer srv;
        QDir root(srv.root());
        // Folders and plain files share the root, and their names mix digits with upper and lower
        // case.
        for (const char* d : {"000042", "Incoming", "000041", "archive"})
            root.mkpath(QString::fromLatin1(d));
        for (const char* f : {"000043", "b.jpg", "A.jpg"})
            WriteFile(root.filePath(QString::fromLatin1(f)), "x");
        root.mkpath(QStringLiteral("empty"));
        root.mkpath(QStringLiteral("onlyfiles"));
        WriteFile(root.filePath(QStringLiteral("onlyfiles/000001_0001.jpg")), "x");
        QVERIFY(connectTo(srv));

        // Pre-filled with "stale" to show that the list is cleared before it is filled.
        QStringList folders{QStringLiteral("stale")};
        QVERIFY(ListRemoteFolders(folders));
        // Only folders are listed, sorted digits first and then without regard to case: "archive"
        // comes before "Incoming" although 'I' sorts before 'a' by code.
        QCOMPARE(folders, (QStringList{"000041", "000042", "archive", "empty", "Incoming", "onlyfiles"}));
        QStringList files;
        QVERIFY(ListRemoteFiles(files));
        // Only plain files are listed, so the file 000043 appears here and not among the folders.
        QCOMPARE(files, (QStringList{"000043", "A.jpg", "b.jpg"}));

        QVERIFY(FtpChangeDir(QStringLiteral("onlyfiles")));
        QVERIFY(ListRemoteFolders(folders));
        QVERIFY(folders.isEmpty());
        QVERIFY(ListRemoteFiles(files));
        QCOMPARE(files, QStringList{"000001_0001.jpg"});

        // A new login starts again at the root, so "empty" is found as a subfolder there.
        FtpCloseConnection();
        QVERIFY(connectTo(srv));
        QVERIFY(FtpChangeDir(QStringLiteral("empty")));
        // Stale entry again, to show that an empty result still clears the list.
        files << QStringLiteral("stale");
        QVERIFY(ListRemoteFiles(files));
        QVERIFY(files.isEmpty());
        QVERIFY(ListRemoteFolders(folders));
        QVERIFY(folders.isEmpty());
        QVERIFY(!QFile::exists(AppPath + "Inet.log")); // an empty folder is no error

        // A listing that fails is logged and gives false.
        QVERIFY(root.rmdir(QStringLiteral("empty")));
        QVERIFY(!ListRemoteFiles(files));
        // The list is cleared even when the listing fails.
        QVERIFY(files.isEmpty());
        QVERIFY(inetLines().value(0).contains(": FtpFindFirstFile error code: "));
    }

    // No session is open, so each of the five calls fails and writes its own line with code 6.
    void notConnected()
    {
        QStringList list;
        QVERIFY(!FtpChangeDir(QStringLiteral("orders")));
        QVERIFY(!FtpMakeDir(QStringLiteral("orders")));
        QVERIFY(!ListRemoteFolders(list));
        QVERIFY(!FtpSendFile(local("a.jpg", "a"), QStringLiteral("a.jpg")));
        QVERIFY(!FtpRenameFile(QStringLiteral("a.part"), QStringLiteral("a.xml")));
        const QList<QByteArray> lines = inetLines();
        QCOMPARE(lines.size(), 5);
        QVERIFY(lines[0].endsWith("FtpSetCurrentDirectory error code: 6 Message: The connection is not open.\r"));
        // An upload without a connection is logged under FtpOpenFile, the step that opens the
        // remote file.
        QVERIFY(lines[3].contains("FtpOpenFile error code: 6 "));
        QVERIFY(lines[4].endsWith("FtpRenameFile error code: 6 Message: The connection is not open.\r"));
    }

    void renameWithoutLog()
    {
        FtpTestServer srv;
        QDir(srv.root()).mkpath(QStringLiteral("orders"));
        QVERIFY(connectTo(srv));
        QVERIFY(FtpChangeDir(QStringLiteral("orders")));
        // Uploads under a .part name and then renames it, so the final name exists only once the
        // content is complete.
        QVERIFY(FtpSendFile(local("000001.xml", "<Order/>"), QStringLiteral("000001.xml.part")));
        QVERIFY(FtpRenameFile(QStringLiteral("000001.xml.part"), QStringLiteral("000001.xml")));
        QCOMPARE(ReadFileBytes(srv.root() + QStringLiteral("orders/000001.xml")), QByteArray("<Order/>"));
        QVERIFY(!QFile::exists(srv.root() + QStringLiteral("orders/000001.xml.part")));
        // The server log confirms that the rename used RNFR followed by RNTO.
        QVERIFY(srv.logLines().contains(QStringLiteral("RNFR 000001.xml.part")));
        QVERIFY(srv.logLines().contains(QStringLiteral("RNTO 000001.xml")));
        QVERIFY(!QFile::exists(AppPath + "Inet.log"));
    }

    void sendByteExact()
    {
        FtpTestServer srv;
        // 4 MiB plus 321 bytes, that is 4194625 bytes, generated with seed 21.
        const QByteArray bytes = RandomBytes(4 * 1024 * 1024 + 321, 21);
        QVERIFY(connectTo(srv));
        qint64 last = 0;
        int calls = 0;
        QVERIFY(FtpSendFile(local("000001_0001.jpg", bytes), QStringLiteral("000001_0001.jpg"), [&](qint64 sent) {
            ++calls;
            last = sent;
            return true;
        }));
        QCOMPARE(ReadFileOrMissing(srv.root() + "000001_0001.jpg"), bytes);
        // The hook is called once for each full 1000 bytes: 4194625 / 1000 gives 4194 calls, the
        // last reporting 4194000, and the final 625 bytes trigger no call.
        QCOMPARE(calls, int(bytes.size() / 1000));
        QCOMPARE(last, bytes.size() / 1000 * 1000);
    }

    void dropThenResend()
    {
        // The server breaks the data connection after 1500000 of the 3 MiB.
        FtpTestServer srv({"--drop-after", "1500000"});
        const QByteArray bytes = RandomBytes(3 * 1024 * 1024, 4);
        const QString path = local("000001_0003.jpg", bytes);
        QVERIFY(connectTo(srv));
        QVERIFY(!FtpSendFile(path, QStringLiteral("000001_0003.jpg")));
        QCOMPARE(inetLines().size(), 1);
        // The reset reaches the sender first, or the server's 426 does.
        const QByteArray line = inetLines()[0];
        // Either the connection reset reaches the sender first (12030), or the server's 426 reply
        // arrives first (12003 followed by the reply text).
        QVERIFY2(QRegularExpression(": InternetWriteFile error code: (12030 |12003 .*\\(426 )")
                     .match(QString::fromLatin1(line)).hasMatch(),
                 line.constData());
        // Only part of the file reached the server.
        QVERIFY(ReadFileOrMissing(srv.root() + "000001_0003.jpg") != bytes);
        // A new attempt as the upload window makes it: new session, new login.
        FtpCloseConnection();
        QVERIFY(connectTo(srv));
        QVERIFY(FtpSendFile(path, QStringLiteral("000001_0003.jpg")));
        QCOMPARE(ReadFileOrMissing(srv.root() + "000001_0003.jpg"), bytes);
    }

    void diskFullIsNoSuccess()
    {
        // The server fails to store the data; the upload must report failure with the same two
        // possible codes as a dropped transfer.
        FtpTestServer srv({"--disk-full"});
        QVERIFY(connectTo(srv));
        QVERIFY(!FtpSendFile(local("big.jpg", RandomBytes(500000, 8)), QStringLiteral("big.jpg")));
        const QByteArray line = inetLines().value(0);
        QVERIFY2(QRegularExpression(": InternetWriteFile error code: (12030 |12003 .*\\(426 )")
                     .match(QString::fromLatin1(line)).hasMatch(),
                 line.constData());
    }

    void openRefusedLogsOpenFile()
    {
        FtpTestServer srv;
        // The remote name is already taken by a folder, so opening it for writing fails and the
        // error is logged under FtpOpenFile.
        QDir(srv.root()).mkpath(QStringLiteral("taken.jpg")); // a folder where the file should go
        QVERIFY(connectTo(srv));
        QVERIFY(!FtpSendFile(local("taken.jpg", "data"), QStringLiteral("taken.jpg")));
        QVERIFY(inetLines().value(0).contains(": FtpOpenFile error code: "));
    }

    void cancelDuringTransfer_data()
    {
        // Each row cancels in one of two ways.
        QTest::addColumn<bool>("closeFromHook"); // the upload window's cancel, or the hook's own false
        QTest::newRow("cancel button closes the connection") << true;
        QTest::newRow("hook returns false") << false;
    }

    void cancelDuringTransfer()
    {
        QFETCH(bool, closeFromHook);
        FtpTestServer srv;
        const QByteArray bytes = RandomBytes(3 * 1024 * 1024, 13);
        const QString path = local("000001_0001.jpg", bytes);
        QVERIFY(connectTo(srv));
        // The hook lets the first 200000 bytes through, then either closes the connection and
        // returns true, or returns false.
        QVERIFY(!FtpSendFile(path, QStringLiteral("000001_0001.jpg"), [&](qint64 sent) {
            if (sent < 200000)
                return true;
            if (closeFromHook) {
                FtpCloseConnection();
                return true;
            }
            return false;
        }));
        // Closing from the hook leaves the layer disconnected; returning false aborts the upload
        // but keeps the connection.
        QCOMPARE(FtpIsConnected(), !closeFromHook);
        // Both ways of cancelling are logged with code 12017.
        QVERIFY(inetLines().value(0).contains(": InternetWriteFile error code: 12017"));
        // After a cancel, a new login followed by a full resend delivers the complete file.
        FtpCloseConnection();
        QVERIFY(connectTo(srv));
        QVERIFY(FtpSendFile(path, QStringLiteral("000001_0001.jpg")));
        QCOMPARE(ReadFileOrMissing(srv.root() + "000001_0001.jpg"), bytes);
    }

    void silentServerTimesOut()
    {
        // The server never answers, so the login fails once the short response timeout set in init
        // runs out.
        FtpTestServer srv({"--silent"});
        QVERIFY(OpenInternetSession());
        QVERIFY(!FtpLogin(srv.host(), srv.user(), srv.password()));
        QCOMPARE(inetLines().size(), 1);
        QVERIFY(inetLines()[0].contains(": InternetConnect error code: 12002 Message: The operation timed out."));
    }

    void unreachableServer()
    {
        FtpTestServer srv;
        // The address is taken before the server stops, so the login targets a port where nothing
        // listens, which is logged with code 12029.
        const QString host = srv.host();
        srv.stop();
        QVERIFY(OpenInternetSession());
        QVERIFY(!FtpLogin(host, QStringLiteral("u"), QStringLiteral("p")));
        QVERIFY(inetLines().value(0).contains(": InternetConnect error code: 12029 "));
    }

    void logLineForm_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("context");
        QTest::addColumn<QByteArray>("line");
        // A known code gets its fixed message text.
        QTest::newRow("known code") << 12002 << "InternetWriteFile"
                                    << QByteArray("2024-03-09 14:05:07: InternetWriteFile error code: 12002 "
                                                  "Message: The operation timed out.\r\n");
        // An unknown code gives an empty message with nothing after "Message:", and the leading
        // spaces of the context are trimmed away.
        QTest::newRow("unknown code: empty message, trimmed") << 4711 << "  FtpOpenFile"
                                    << QByteArray("2024-03-09 14:05:07: FtpOpenFile error code: 4711 Message:\r\n");
        // Code 12003 without a server reply still writes the empty parentheses.
        QTest::newRow("extended without response") << 12003 << "FtpOpenFile"
                                    << QByteArray("2024-03-09 14:05:07: FtpOpenFile error code: 12003 "
                                                  "Message: The server returned an error. ()\r\n");
    }

    void logLineForm()
    {
        QFETCH(int, code);
        QFETCH(QString, context);
        QFETCH(QByteArray, line);
        // Existing content shows that new lines are appended to the log rather than replacing it.
        WriteFile(AppPath + "Inet.log", "earlier\r\n");
        LogInternetError(code, context);
        QCOMPARE(inetLog(), "earlier\r\n" + line);
    }

    void fullDiskKeepsLogWhole()
    {
        WriteFile(AppPath + "Inet.log", "earlier\r\n");
        {
            // While this limit is in scope the log line cannot be written; the file must stay
            // exactly as it was, with no partial line.
            FileSizeLimit full(20);
            LogInternetError(12002, "FtpOpenFile");
        }
        QCOMPARE(inetLog(), QByteArray("earlier\r\n"));
        // Once the limit is gone, logging works again and the log holds the earlier line plus the
        // new one.
        LogInternetError(12002, "FtpOpenFile");
        QCOMPARE(inetLines().size(), 2);
    }
};

// Runs the fixture under a QCoreApplication, so no GUI is needed.
QTEST_GUILESS_MAIN(TstFtpLayer)
#include "tst_ftplayer.moc"

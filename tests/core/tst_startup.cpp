/*
 * Integration tests for the program's start. RefreshLabSettings downloads the lab settings, the
 * splash picture and the banner from a LocalLab HTTP service; the tests check what is stored on
 * success, and that failures, cancelled downloads, full disks and oversized pictures leave the old
 * files and prices. Other tests drive StartUpAt and the splash window to see which first window
 * opens and which messages appear. The rest test SingleInstance, the lock on a program folder that
 * keeps a second copy from starting, with stale lock files, separate processes and racing threads.
 * Tests point ServiceBaseAddress and LabId at the local service, may swap the HTTP transport with
 * SetHttpTransport, and read messages from TestSeams.
 */
#include "frmsplash.h"
#include "globals.h"
#include "httpclient.h"
#include "labdownload.h"
#include "loadres.h"
#include "locallab.h"
#include "singleinstance.h"
#include "startup.h"
#include "testsupport.h"

#include <QApplication>
#include <QDir>
#include <QScopeGuard>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

namespace {
// Hands every request to libcurl and keeps the replies.
class RecordingTransport : public HttpTransport {
public:
    // Every reply in call order, so tests can count requests and see whether each one ended
    // cancelled.
    QList<HttpReply> replies;
    HttpReply get(const QString& url, const HttpOptions& opts) override
    {
        // Sends the real request through a new CurlHttpTransport and keeps it; the caller gets the
        // recorded reply.
        replies.append(CurlHttpTransport().get(url, opts));
        return replies.last();
    }
};

// Once `waiting` says the download has begun, gives it up through the
// download window, as the customer would: Esc or closing the window.
struct DownloadWindowGiver {
    // A zero-interval timer fires each time the event loop turns. It only acts if the download
    // runs the event loop while waiting; otherwise eventsRun stays at 0 or 1 and acted stays
    // false.
    DownloadWindowGiver(const QString& how, std::function<bool()> waiting)
    {
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [this, how, waiting] {
            ++eventsRun;
            // Acts once, and only after waiting() reports the download as started, so the key
            // press or close reaches the window during the wait and not before it.
            if (acted || !waiting())
                return;
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* w = qobject_cast<frmOsvezi*>(top);
                if (!w || !w->isVisible())
                    continue;
                // While the download waits, its window must be modal.
                QVERIFY(w->isModal());
                acted = true;
                if (how == "esc")
                    QTest::keyClick(w, Qt::Key_Escape);
                else
                    w->close();
            }
        });
        watch.start();
    }
    QTimer watch;
    // Counts timer ticks; more than one shows the event loop kept turning during the refresh.
    int eventsRun = 0;
    // Set once the visible download window was found and given up; tests assert it so that a
    // refresh that never showed the window fails.
    bool acted = false;
};

// Settings in place before a refresh, with currency OLD and one format, so a test can tell whether
// a failed refresh left them untouched.
const QByteArray kOldSettings = "[PriceList]\r\nCurrency=OLD\r\nFormatCount=1\r\n[Format_1]\r\nLabel=9x13\r\nPrice=0,5\r\n";
} // namespace

class TstStartUp : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { LUMORA_REQUIRE_BUILT_APP(); }
    void init();
    void refreshSucceeds();
    void refreshFails_data();
    void refreshFails();
    void refreshGivenUp_data();
    void refreshGivenUp();
    void picturesGivenUp_data();
    void picturesGivenUp();
    void refreshOnFullDiskKeepsFiles();
    void missingPicturesLeaveEmptyFiles();
    void oversizedPicturesLeaveEmptyFiles_data();
    void oversizedPicturesLeaveEmptyFiles();
    void startUpOutcomes_data();
    void startUpOutcomes();
    void missingResourceLibraryEnds();
    void prepareWorkFolders();
    void secondInstanceExitsAtOnce_data();
    void secondInstanceExitsAtOnce();
    void splashWindow_data();
    void splashWindow();
    void instanceGuard_data();
    void instanceGuard();
    void staleLockTakenOver_data();
    void staleLockTakenOver();
    void startsOverStaleLock_data();
    void startsOverStaleLock();
    void oneHolderAtATime();
};

// Clears the globals and the resource library name between rows, so a library set from one row's
// temporary folder cannot reach the next row.
void TstStartUp::init()
{
    ResetGlobals();
    Res.setDllName({});
}

void TstStartUp::refreshSucceeds()
{
    LocalLab lab;
    // The test needs the local service; its error text is shown when it did not start.
    QVERIFY2(lab.isRunning(), qPrintable(lab.errorText()));
    TempAppDir app(true);
    Res.setDllName(app.file("Language.dll"));
    TestSeams ui;
    // A fixed clock makes the stored RefreshDate predictable: day, month and four-digit year with
    // no separators.
    ui.fixedNow = QDateTime(QDate(2007, 3, 5), QTime(10, 0));
    ServiceBaseAddress = lab.baseAddress();
    LabId = 1;

    RefreshLabSettings(false);

    QVERIFY(ui.messages.isEmpty());
    QVERIFY(LabIniRefreshed);
    // Fetches the settings again directly; the stored file must be that body with one CR LF
    // appended.
    const HttpReply reply = HttpGet(lab.baseAddress() + "give_mzt.php?id_mzt=1");
    QVERIFY(reply.ok && !reply.body.isEmpty());
    QCOMPARE(ReadFileOrMissing(app.file("Lumora.ini")), reply.body + "\r\n");
    QVERIFY(ReadFileOrMissing(app.file("config.ini")).contains("RefreshDate=05032007\r\n"));
    // The lab serves pictures numbered by LabId (splash_1.jpg, header_1.bmp), and they are stored
    // under fixed names.
    QCOMPARE(ReadFileOrMissing(app.file("splash.jpg")), HttpGet(lab.baseAddress() + "splash/splash_1.jpg").body);
    QCOMPARE(ReadFileOrMissing(app.file("header.bmp")), HttpGet(lab.baseAddress() + "splash/header_1.bmp").body);
    QVERIFY(!ReadFileOrMissing(app.file("splash.jpg")).isEmpty());
    QVERIFY(!Formats.isEmpty());
}

void TstStartUp::refreshFails_data()
{
    QTest::addColumn<QStringList>("labArgs");
    QTest::addColumn<bool>("unreachable");
    QTest::addColumn<QByteArray>("reply"); // what give_mzt.php answers with 200, when not empty
    // The unreachable row uses a closed port instead of the lab; the other rows make the lab
    // answer badly.
    QTest::newRow("unreachable") << QStringList() << true << QByteArray();
    QTest::newRow("empty reply") << QStringList{"--empty-settings"} << false << QByteArray();
    QTest::newRow("server error") << QStringList{"--status", "500"} << false << QByteArray();
    // "other": the address of another lab service, which would answer good settings.
    QTest::newRow("redirected to another server") << QStringList{"--redirect-settings", "other"} << false
                                                  << QByteArray();
    // 200 replies that are no lab settings.
    QTest::newRow("html page") << QStringList() << false
                               << QByteArray("<html><body>Service unavailable</body></html>\r\n");
    // Two megabytes from RandomBytes, a reply that is not INI text at all.
    QTest::newRow("binary") << QStringList() << false << RandomBytes(2 * 1024 * 1024, 15);
    // The rows from here each break one requirement: a [PriceList] section, a numeric FormatCount
    // above 0, and every promised format with a label, a price and both sizes.
    QTest::newRow("no price list") << QStringList() << false
                                   << QByteArray("[Lumora]\r\nVersion=6.1\r\n[Format_1]\r\nLabel=9x13\r\n");
    QTest::newRow("no formats") << QStringList() << false
                                << QByteArray("[Lumora]\r\nVersion=6.1\r\n[PriceList]\r\nCurrency=EUR\r\nFormatCount=0\r\n");
    QTest::newRow("cut before the count") << QStringList() << false
                                          << QByteArray("[Lumora]\r\nVersion=6.1\r\n[PriceList]\r\nCurrency=EU");
    QTest::newRow("count not a number") << QStringList() << false
                                        << QByteArray("[PriceList]\r\nFormatCount=many\r\n");
    // Cut-off replies: the count promises formats whose sections or fields are not all there.
    const QByteArray head = "[Lumora]\r\nVersion=6.1\r\n[PriceList]\r\nCurrency=EUR\r\nFormatCount=5";
    auto format = [](int n, const char* label) {
        return QByteArray("\r\n\r\n[Format_") + QByteArray::number(n) + "]\r\nLabel=" + label
            + "\r\nPrice=0,29\r\nResolution=1063x1535\r\nSizeX=9\r\nSizeY=13";
    };
    // FormatCount promises 5 formats, but the reply ends right after the count.
    QTest::newRow("cut after the count") << QStringList() << false << head;
    QTest::newRow("cut inside a format") << QStringList() << false
                                         << head + format(1, "9x13") + format(2, "10x15")
                                                + "\r\n\r\n[Format_3]\r\nLabel=13x18\r\nPri";
    // Four of the five promised formats arrive; the fifth section is missing.
    QTest::newRow("last format missing") << QStringList() << false
                                         << head + format(1, "a") + format(2, "b") + format(3, "c") + format(4, "d");
    QTest::newRow("format without a price") << QStringList() << false
                                            << QByteArray("[PriceList]\r\nFormatCount=1\r\n[Format_1]\r\nLabel=9x13\r\n"
                                                          "SizeX=9\r\nSizeY=13\r\n");
    QTest::newRow("format without its size") << QStringList() << false
                                             << QByteArray("[PriceList]\r\nFormatCount=1\r\n[Format_1]\r\nLabel=9x13\r\n"
                                                           "Price=0,29\r\nSizeX=9\r\n");
    QTest::newRow("nameless format") << QStringList() << false
                                     << QByteArray("[PriceList]\r\nFormatCount=1\r\n[Format_1]\r\nLabel=\r\n"
                                                   "Price=0,29\r\nSizeX=9\r\nSizeY=13\r\n");
}

void TstStartUp::refreshFails()
{
    QFETCH(QStringList, labArgs);
    QFETCH(bool, unreachable);
    QFETCH(QByteArray, reply);
    QTemporaryDir served;
    std::optional<LocalLab> other;
    // For the redirect row a second service is started, and its settings address replaces the word
    // other in the arguments.
    if (const qsizetype at = labArgs.indexOf("other"); at >= 0) {
        other.emplace();
        QVERIFY(other->isRunning());
        labArgs[at] = other->baseAddress() + "give_mzt.php?id_mzt=1";
    }
    // A non-empty reply is written to a file, and the lab serves that file with status 200.
    if (!reply.isEmpty()) {
        WriteFile(served.filePath("settings"), reply);
        labArgs << "--settings-file" << served.filePath("settings");
    }
    LocalLab lab(labArgs);
    QVERIFY(lab.isRunning());
    TempAppDir app(true);
    Res.setDllName(app.file("Language.dll"));
    // Old settings, splash and config snapshots are taken first, so the test can show that nothing
    // changed.
    app.write("Lumora.ini", kOldSettings);
    const QByteArray splash = ReadFileOrMissing(app.file("splash.jpg"));
    const QByteArray config = ReadFileOrMissing(app.file("config.ini"));
    TestSeams ui;
    // ClosedPort gives a port with no listener, so the connection itself fails.
    ServiceBaseAddress = unreachable ? QStringLiteral("http://127.0.0.1:%1/").arg(ClosedPort()) : lab.baseAddress();
    LabId = 1;

    RefreshLabSettings(false);

    // Every failure shows exactly one information message: resource text 1013 with &nl turned into
    // CR, under title 1001.
    QCOMPARE(ui.messages.size(), 1);
    QCOMPARE(ui.messages[0].icon, MsgIcon::Information);
    QVERIFY(!ui.messages[0].text.isEmpty());
    QCOMPARE(ui.messages[0].text, ResText(1013).replace("&nl", "\r", Qt::CaseInsensitive));
    QCOMPARE(ui.messages[0].title, ResText(1001));
    QVERIFY(!LabIniRefreshed);
    QCOMPARE(ReadFileOrMissing(app.file("Lumora.ini")), kOldSettings);
    QCOMPARE(ReadFileOrMissing(app.file("splash.jpg")), splash);
    QCOMPARE(ReadFileOrMissing(app.file("config.ini")), config);
    // The prices in memory also still come from the old file: currency OLD and one format.
    QCOMPARE(Currency, QStringLiteral("OLD"));
    QCOMPARE(Formats.size(), 1);
}

void TstStartUp::refreshGivenUp_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("how");
    QTest::newRow("silent, Esc") << "silent" << "esc";
    QTest::newRow("silent, window closed") << "silent" << "close";
    QTest::newRow("dripping, Esc") << "dripping" << "esc";
}

// While the lab settings are awaited the download window's events run, and
// Esc or closing it gives the download up at once: it counts as failed.
void TstStartUp::refreshGivenUp()
{
    QFETCH(QString, server);
    QFETCH(QString, how);
    SilentServer silent;
    LocalLab lab({"--drip-settings", "--no-pictures"});
    QVERIFY(silent.port() > 0);
    QVERIFY(lab.isRunning());
    TempAppDir app(true);
    Res.setDllName(app.file("Language.dll"));
    app.write("Lumora.ini", kOldSettings);
    TestSeams ui;
    RecordingTransport transport;
    // All HTTP goes through the recording transport so exactly one cancelled request can be
    // checked. The scope guard restores the default transport even when a check returns early.
    SetHttpTransport(&transport);
    const auto restore = qScopeGuard([] { SetHttpTransport(nullptr); });
    ServiceBaseAddress = server == "silent" ? QStringLiteral("http://127.0.0.1:%1/").arg(silent.port()) : lab.baseAddress();
    LabId = 1;
    // The window is given up only once the request is under way: for the silent server, once it
    // has seen a connection; for the lab, once it has logged a line.
    const auto waiting = [&] {
        return server == "silent" ? silent.connectionsSeen(0) > 0 : !lab.logLines().isEmpty();
    };
    DownloadWindowGiver giver(how, waiting);

    RefreshLabSettings(false);

    QVERIFY(giver.acted);
    // More than one tick shows the event loop turned while the download waited, not only after it.
    QVERIFY(giver.eventsRun > 1);
    QCOMPARE(transport.replies.size(), 1);
    // Giving up must cancel the single request itself, not leave it to finish.
    QVERIFY(transport.replies[0].cancelled);
    QCOMPARE(ui.messages.size(), 1);
    QCOMPARE(ui.messages[0].text, ResText(1013).replace("&nl", "\r", Qt::CaseInsensitive));
    QVERIFY(!LabIniRefreshed);
    QCOMPARE(ReadFileOrMissing(app.file("Lumora.ini")), kOldSettings);
}

void TstStartUp::picturesGivenUp_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Esc") << "esc";
    QTest::newRow("window closed") << "close";
}

// The lab's pictures are awaited like the settings: the download window is
// on show, and Esc or closing it gives the rest up at once. The start goes on
// as after failed picture requests.
void TstStartUp::picturesGivenUp()
{
    QFETCH(QString, how);
    SilentServer silent;
    LocalLab lab;
    QVERIFY(silent.port() > 0);
    QVERIFY(lab.isRunning());
    TempAppDir app(true);
    Res.setDllName(app.file("Language.dll"));
    app.write("Lumora.ini", kOldSettings);
    TestSeams ui;
    // Settings requests go to the lab and picture requests to the silent server, so the settings
    // arrive and only the picture download hangs.
    PicturesElsewhere transport;
    transport.labBase = lab.baseAddress();
    transport.pictureBase = QStringLiteral("http://127.0.0.1:%1/").arg(silent.port());
    SetHttpTransport(&transport);
    const auto restore = qScopeGuard([] { SetHttpTransport(nullptr); });
    ServiceBaseAddress = lab.baseAddress();
    LabId = 1;
    DownloadWindowGiver giver(how, [&] { return silent.connectionsSeen(0) > 0; });

    RefreshLabSettings(false);

    QVERIFY(giver.acted);
    // The settings, then the splash picture given up; the banner is not asked for.
    QCOMPARE(transport.replies.size(), 2);
    QVERIFY(transport.replies[0].ok);
    QVERIFY(transport.replies[1].cancelled);
    // Giving up the pictures is not a failure: no message, and the new settings and prices are in
    // place.
    QVERIFY(ui.messages.isEmpty());
    QVERIFY(LabIniRefreshed);
    QCOMPARE(ReadFileOrMissing(app.file("Lumora.ini")), transport.replies[0].body + "\r\n");
    // Both picture files exist but are empty, the banner too, even though it was never requested.
    QCOMPARE(ReadFileOrMissing(app.file("splash.jpg")), QByteArray());
    QCOMPARE(ReadFileOrMissing(app.file("header.bmp")), QByteArray());
    QVERIFY(!Formats.isEmpty());
    QVERIFY(Currency != QStringLiteral("OLD"));
}

void TstStartUp::refreshOnFullDiskKeepsFiles()
{
    LocalLab lab;
    QVERIFY(lab.isRunning());
    TempAppDir app(true);
    Res.setDllName(app.file("Language.dll"));
    app.write("Lumora.ini", kOldSettings);
    const QByteArray config = ReadFileOrMissing(app.file("config.ini"));
    TestSeams ui;
    ServiceBaseAddress = lab.baseAddress();
    LabId = 1;
    {
        // While this scope lasts, FileSizeLimit keeps writes to half the old settings' size, so
        // the new settings cannot be written in full. The block ends before the checks read any
        // files.
        FileSizeLimit full(kOldSettings.size() / 2);
        RefreshLabSettings(false);
    }
    // Which file and that the disk may be full, then that the prices stay.
    QCOMPARE(ui.messages.size(), 2);
    QVERIFY(ui.messages[0].text.contains(QDir::toNativeSeparators(app.file("Lumora.ini"))));
    QVERIFY(ui.messages[0].text.contains("disk may be full"));
    QCOMPARE(ui.messages[1].text, ResText(1013).replace("&nl", "\r", Qt::CaseInsensitive));
    QVERIFY(!LabIniRefreshed);
    QCOMPARE(ReadFileOrMissing(app.file("Lumora.ini")), kOldSettings);
    QCOMPARE(ReadFileOrMissing(app.file("config.ini")), config);
    QCOMPARE(Currency, QStringLiteral("OLD"));
}

void TstStartUp::missingPicturesLeaveEmptyFiles()
{
    // With no pictures served, the refresh still succeeds and leaves zero-byte picture files.
    LocalLab lab({"--no-pictures"});
    QVERIFY(lab.isRunning());
    TempAppDir app(true);
    Res.setDllName(app.file("Language.dll"));
    TestSeams ui;
    ServiceBaseAddress = lab.baseAddress();
    LabId = 1;
    RefreshLabSettings(false);
    QVERIFY(LabIniRefreshed);
    QVERIFY(QFile::exists(app.file("splash.jpg")));
    QCOMPARE(QFileInfo(app.file("splash.jpg")).size(), 0);
    QCOMPARE(QFileInfo(app.file("header.bmp")).size(), 0);
}

namespace {
// A run-length coded BMP of a few hundred bytes whose header claims width x height.
QByteArray RleBmp(qint32 width, qint32 height)
{
    // The 40-byte BITMAPINFOHEADER: its size, width, height, planes, bit depth and compression,
    // all little-endian.
    QByteArray info(40, '\0');
    // Writes v lowest byte first, as BMP headers require.
    auto put32 = [](QByteArray& b, int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    put32(info, 0, 40);
    put32(info, 4, quint32(width));
    put32(info, 8, quint32(height));
    info[12] = 1;  // planes
    info[14] = 8;  // bits per pixel
    put32(info, 16, 1); // BI_RLE8
    // A full palette of 256 entries of 4 bytes each, as 8 bits per pixel requires.
    const QByteArray palette(256 * 4, '\x40');
    // The RLE8 escape 0 then 1 ends the bitmap at once, so the file stays tiny while its header
    // claims a huge image.
    const QByteArray pixels("\x00\x01", 2); // end of bitmap
    QByteArray file("BM");
    // The 14-byte file header: BM, the file size at offset 2 and the pixel data offset at offset
    // 10.
    file += QByteArray(12, '\0');
    // 14 + 40 + 1024 = 1078 bytes come before the pixels, so the whole file is 1080 bytes.
    const int offset = 14 + info.size() + palette.size();
    put32(file, 2, quint32(offset + pixels.size()));
    put32(file, 10, quint32(offset));
    return file + info + palette + pixels;
}
} // namespace

void TstStartUp::oversizedPicturesLeaveEmptyFiles_data()
{
    QTest::addColumn<QString>("served");
    QTest::addColumn<QString>("stored");
    QTest::newRow("banner") << "header_1.bmp" << "header.bmp";
    QTest::newRow("splash") << "splash_1.jpg" << "splash.jpg";
}

void TstStartUp::oversizedPicturesLeaveEmptyFiles()
{
    QFETCH(QString, served);
    QFETCH(QString, stored);
    LocalLab lab;
    QVERIFY(lab.isRunning());
    // 16000 by 16000 is 256 million pixels, claimed by a file of 1080 bytes.
    const QByteArray bomb = RleBmp(16000, 16000);
    // Overwrites the picture the lab serves, in the lab's own data folder.
    QFile file(lab.dataDir() + "/splash/" + served);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bomb), bomb.size());
    file.close();
    TempAppDir app(true);
    Res.setDllName(app.file("Language.dll"));
    TestSeams ui;
    ServiceBaseAddress = lab.baseAddress();
    LabId = 1;
    RefreshLabSettings(false);
    QVERIFY(LabIniRefreshed);
    // The server really sends the oversized picture, so the empty stored file comes from the
    // refresh refusing it.
    QCOMPARE(HttpGet(lab.baseAddress() + "splash/" + served).body, bomb);
    QVERIFY(QFile::exists(app.file(stored)));
    QCOMPARE(QFileInfo(app.file(stored)).size(), 0);
}

void TstStartUp::startUpOutcomes_data()
{
    QTest::addColumn<QByteArray>("general");
    QTest::addColumn<int>("message");
    QTest::addColumn<QString>("opened");
    // message is the resource id of the expected critical message, or 0 for none; opened lists the
    // recorded first-window and splash-close calls in order.
    QTest::newRow("customer stored") << QByteArray("ID_MZT=1\r\nID_User=1001\r\n") << 0 << "main";
    // A blank customer id first closes the splash, then opens the login window; a stored id opens
    // only the main window.
    QTest::newRow("blank customer") << QByteArray("ID_MZT=1\r\nID_User=   \r\n") << 0 << "close,login";
    QTest::newRow("no lab id") << QByteArray("ID_MZT=\r\nID_User=1001\r\n") << 1210 << "";
    // An empty general means no config.ini at all.
    QTest::newRow("no config") << QByteArray() << 1015 << "";
}

void TstStartUp::startUpOutcomes()
{
    QFETCH(QByteArray, general);
    QFETCH(int, message);
    QFETCH(QString, opened);
    LocalLab lab;
    TempAppDir app(true);
    // The prepared config.ini is removed so that each row alone decides whether one exists.
    QFile::remove(app.file("config.ini"));
    if (!general.isEmpty())
        app.write("config.ini", "[General]\r\n" + general + "[Service]\r\nBaseAddress=" + lab.baseAddress().toUtf8() + "\r\n");
    // A file in pictures shows whether the work folders were emptied during the start.
    app.write("pictures/old.jpg", "x");
    TestSeams ui;
    QStringList calls;
    // Records which first window StartUpAt opens instead of opening it. The callbacks are cleared
    // afterwards so they cannot outlive calls.
    SetFirstWindows([&calls] { calls << "main"; }, [&calls] { calls << "login"; });
    SetSplashCloser([&calls] { calls << "close"; });
    bool ended = false;
    // A program end arrives as ProgramEnd; catching it lets the row check what happened before the
    // end.
    try {
        StartUpAt(app.path());
    } catch (const ProgramEnd&) {
        ended = true;
    }
    SetFirstWindows({}, {});
    SetSplashCloser({});
    QCOMPARE(ended, message != 0);
    QCOMPARE(calls.join(','), opened);
    if (message) {
        QCOMPARE(ui.messages.size(), 1);
        QCOMPARE(ui.messages[0].icon, MsgIcon::Critical);
        QCOMPARE(ui.messages[0].text, ResText(message).replace("&nl", "\r", Qt::CaseInsensitive));
    } else {
        QVERIFY(ui.messages.isEmpty());
        // After a successful start the language code is en and the lab settings have been
        // refreshed.
        QCOMPARE(LangCode, QStringLiteral("en"));
        QVERIFY(LabIniRefreshed);
    }
    // The working folders are emptied before the lab id is checked.
    QCOMPARE(QFile::exists(app.file("pictures/old.jpg")), message == 1015);
}

void TstStartUp::missingResourceLibraryEnds()
{
    TempAppDir app(true);
    // Without the resource library the start ends with one message that names the library.
    QFile::remove(app.file("Language.dll"));
    TestSeams ui;
    QVERIFY_THROWS_EXCEPTION(ProgramEnd, StartUpAt(app.path()));
    QCOMPARE(ui.messages.size(), 1);
    QVERIFY(ui.messages[0].text.contains("Language.dll"));
}

void TstStartUp::prepareWorkFolders()
{
    TempAppDir app;
    // Files directly in temp are removed but subfolders stay, and pictures is created.
    app.write("temp/a.jpg", "a");
    app.write("temp/sub/b.jpg", "b");
    PrepareWorkFolders();
    QVERIFY(QFileInfo(app.file("pictures")).isDir());
    QVERIFY(!QFile::exists(app.file("temp/a.jpg")));
    QVERIFY(QFile::exists(app.file("temp/sub/b.jpg")));
    app.write("pictures/c.jpg", "c");
    // With temp gone, a second call empties pictures and does not create temp again.
    QDir(app.file("temp")).removeRecursively();
    PrepareWorkFolders();
    QVERIFY(!QFile::exists(app.file("pictures/c.jpg")));
    QVERIFY(!QFileInfo::exists(app.file("temp"))); // never created here
}

void TstStartUp::secondInstanceExitsAtOnce_data()
{
    QTest::addColumn<bool>("sameTmp");
    QTest::addColumn<bool>("withUser");
    QTest::newRow("same environment") << true << true;
    // The guard belongs to the program folder, not to the environment.
    QTest::newRow("another temporary folder") << false << true;
    QTest::newRow("no user name") << false << false;
}

void TstStartUp::secondInstanceExitsAtOnce()
{
    QFETCH(bool, sameTmp);
    QFETCH(bool, withUser);
    QTemporaryDir tmp;
    QTemporaryDir otherTmp;
    // A program folder of its own: a program left running from the build's
    // folder, or another run of this test, holds no guard here.
    TempAppDir app(true);
    QVERIFY(QFile::copy(BuiltAppDir() + "/lumora", app.file("lumora")));
    const QByteArray oldTmp = qgetenv("TMPDIR");
    // The first guard is taken with TMPDIR pointing at tmp, then TMPDIR is restored; the second
    // copy then runs with the same or another TMPDIR.
    qputenv("TMPDIR", tmp.path().toLocal8Bit());
    SingleInstance first(app.path());
    const bool held = first.acquire();
    qputenv("TMPDIR", oldTmp);
    QVERIFY(held);
    // The copied program is started as a second instance, and it must exit by itself with code 0
    // within ten seconds.
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", sameTmp ? tmp.path() : otherTmp.path());
    // Without a user name in the environment, the second copy must still find the guard held.
    if (!withUser) {
        env.remove("USER");
        env.remove("USERNAME");
    }
    // The offscreen platform lets the program run without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    second.setProcessEnvironment(env);
    second.start(app.file("lumora"));
    const bool finished = second.waitForFinished(10000);
    // A hung copy is killed and waited for again, so it does not outlive the test.
    if (!finished)
        second.kill();
    second.waitForFinished(5000);
    QVERIFY(finished);
    QCOMPARE(second.exitCode(), 0);
}

void TstStartUp::splashWindow_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<bool>("shows");
    QTest::addColumn<QString>("opened"); // first window, and whether the splash was still on show
    // With a picture, the splash and its timer show. A stored customer gets the main window while
    // the splash is still shown; without one, the login window comes after the splash has gone.
    QTest::newRow("picture, customer stored") << "jpeg" << QByteArray("1001") << true << "main:splash shown";
    QTest::newRow("picture, no customer") << "jpeg" << QByteArray() << true << "login:splash gone";
    // A missing, empty or unreadable picture skips the splash, and the first window comes with no
    // splash shown.
    QTest::newRow("missing picture") << "missing" << QByteArray("1001") << false << "main:splash gone";
    QTest::newRow("empty picture") << "empty" << QByteArray("1001") << false << "main:splash gone";
    QTest::newRow("not a picture") << "text" << QByteArray("1001") << false << "main:splash gone";
}

void TstStartUp::splashWindow()
{
    QFETCH(QString, picture);
    QFETCH(QByteArray, user);
    QFETCH(bool, shows);
    QFETCH(QString, opened);
    LocalLab lab;
    QVERIFY(lab.isRunning());
    TempAppDir app(true);
    app.write("config.ini", "[General]\r\nID_MZT=1\r\nID_User=" + user + "\r\n[Service]\r\nBaseAddress="
                                + lab.baseAddress().toUtf8() + "\r\n");
    QFile::remove(app.file("splash.jpg"));
    if (picture == "jpeg") {
        // A valid 500 by 162 JPEG that the splash can show.
        QImage img(500, 162, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        QVERIFY(img.save(app.file("splash.jpg"), "JPG"));
    } else if (picture == "empty") {
        app.write("splash.jpg", {});
    } else if (picture == "text") {
        app.write("splash.jpg", "not a picture");
    }
    TestSeams ui;
    frmSplash splash;
    splash.programFolder = app.path();
    QStringList calls;
    // Records each first window together with whether the splash was visible at that moment.
    auto record = [&calls, &splash](const QString& window) {
        calls << window + (splash.isVisible() ? ":splash shown" : ":splash gone");
    };
    SetFirstWindows([&record] { record("main"); }, [&record] { record("login"); });

    splash.Form_Load();
    QCOMPARE(splash.isVisible(), shows);
    QCOMPARE(splash.Timer1->isActive(), shows);
    QVERIFY(calls.isEmpty()); // start-up waits for the timer, or for the event loop to turn
    // Waits up to 20 seconds for the timer or the event loop to open the first window.
    QTRY_VERIFY_WITH_TIMEOUT(!calls.isEmpty(), 20000);
    SetFirstWindows({}, {});

    QCOMPARE(calls.join(','), opened);
    // Whatever the row, the splash ends hidden with its timer stopped.
    QVERIFY(!splash.isVisible());
    QVERIFY(!splash.Timer1->isActive());
    QVERIFY(ui.messages.isEmpty());
    QVERIFY(LabIniRefreshed);
}

void TstStartUp::instanceGuard_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("heldFor"); // "": nobody holds a guard
    // otherTmp: other switches TMPDIR and nouser unsets USER, between taking the first guard and
    // the second.
    QTest::addColumn<QByteArray>("otherTmp");
    QTest::addColumn<bool>("acquired");
    QTest::newRow("free") << "exists" << "" << QByteArray() << true;
    QTest::newRow("held by a running instance") << "exists" << "same" << QByteArray() << false;
    // Changing TMPDIR or removing USER must not let a second guard in.
    QTest::newRow("held, other temporary folder") << "exists" << "same" << QByteArray("other") << false;
    QTest::newRow("held, no user name") << "exists" << "same" << QByteArray("nouser") << false;
    // A guard held on another program folder does not block this one.
    QTest::newRow("another program folder held") << "exists" << "other" << QByteArray("other") << true;
    // No guard can be made: the program must still start.
    QTest::newRow("program folder unusable") << "file" << "" << QByteArray() << true;
}

void TstStartUp::instanceGuard()
{
    QFETCH(QString, folder);
    QFETCH(QString, heldFor);
    QFETCH(QByteArray, otherTmp);
    QFETCH(bool, acquired);
    QTemporaryDir programs;
    QString mine = programs.path() + "/one";
    const QString theirs = programs.path() + "/two";
    QDir().mkpath(theirs);
    if (folder == "file") // a file where the folder should be: no lock can be made in it
        WriteFile(mine, "x");
    else
        QDir().mkpath(mine);
    QTemporaryDir tmpA, tmpB;
    const QByteArray oldTmp = qgetenv("TMPDIR");
    const QByteArray oldUser = qgetenv("USER");
    // The first guard is always taken with TMPDIR at tmpA.
    qputenv("TMPDIR", tmpA.path().toLocal8Bit());
    {
        // The first guard, for mine or for theirs, is only acquired when heldFor is set; otherwise
        // it just exists unheld.
        SingleInstance other(heldFor == "other" ? theirs : mine);
        if (!heldFor.isEmpty())
            QVERIFY(other.acquire());
        if (otherTmp == "other")
            qputenv("TMPDIR", tmpB.path().toLocal8Bit());
        if (otherTmp == "nouser")
            qunsetenv("USER");
        SingleInstance guard(mine);
        const bool got = guard.acquire();
        // The environment is restored before QCOMPARE, which returns from the test when it fails.
        qputenv("TMPDIR", oldTmp);
        qputenv("USER", oldUser);
        QCOMPARE(got, acquired);
    }
}

namespace {
// The id of a process that has already ended.
QByteArray EndedProcessId()
{
    // The shell prints its own id and exits; once it has finished, that id belongs to no process
    // the test started.
    QProcess sh;
    sh.start("/bin/sh", {"-c", "echo $$"});
    sh.waitForFinished(10000);
    return sh.readAllStandardOutput().trimmed();
}

QByteArray LockNaming(const QByteArray& pid, const QByteArray& program, const QByteArray& host)
{
    // The lock file's layout as these tests write it: process id, program name and host name, one
    // per line.
    return pid + '\n' + program + '\n' + host + '\n';
}
} // namespace

void TstStartUp::staleLockTakenOver_data()
{
    QTest::addColumn<QByteArray>("lock"); // what the left lock file holds
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    // me is this test's own id, a running process, so the rows cover contents that point at a live
    // process as well as at dead ones.
    const QByteArray me = QByteArray::number(QCoreApplication::applicationPid());
    const QByteArray myName = QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8();
    QTest::newRow("empty, as a power cut leaves it") << QByteArray();
    QTest::newRow("damaged") << QByteArray("\xff\xfe\0garbage\r\n\x01", 13);
    QTest::newRow("no process id") << QByteArray("\n\n\n");
    QTest::newRow("another host's name") << LockNaming(me, "lumora", "elsewhere.example");
    QTest::newRow("a process that has ended") << LockNaming(EndedProcessId(), "lumora", host);
    // After a restart the same id can come back, here for this very program.
    QTest::newRow("its process id in use again") << LockNaming(me, myName, host);
}

// A lock file that no running instance holds, whatever it says, is taken
// over; the new holder then keeps every other start out.
void TstStartUp::staleLockTakenOver()
{
    QFETCH(QByteArray, lock);
    QTemporaryDir program;
    SingleInstance guard(program.path());
    // Writes the left-over lock at the guard's own lock path before any acquire.
    WriteFile(guard.lockPath(), lock);

    QVERIFY(guard.acquire());
    // After the takeover, the file begins with this process's id.
    QVERIFY(ReadFileBytes(guard.lockPath()).startsWith(QByteArray::number(QCoreApplication::applicationPid()) + '\n'));
    // A second guard, even in the same process, is refused while the first is held.
    SingleInstance second(program.path());
    QVERIFY(!second.acquire());
}

void TstStartUp::startsOverStaleLock_data()
{
    QTest::addColumn<QByteArray>("lock");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("damaged") << QByteArray("\x02\x7f lumora?\r\n");
    QTest::newRow("another host's name") << LockNaming("1", "lumora", "elsewhere.example");
}

// The program itself starts over a stale lock and holds the guard while it
// runs; killed, it leaves a lock that the next start takes over.
void TstStartUp::startsOverStaleLock()
{
    QFETCH(QByteArray, lock);
    TempAppDir app(true);
    QVERIFY(QFile::copy(BuiltAppDir() + "/lumora", app.file("lumora")));
    // No lab configured: the program stops at its message, holding the guard.
    app.write("config.ini", "[General]\r\nID_MZT=\r\n");
    // A temporary guard used only to learn the lock path; it is never acquired.
    const QString lockPath = SingleInstance(app.path()).lockPath();
    WriteFile(lockPath, lock);
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(env);
    program.start(app.file("lumora"));
    QVERIFY(program.waitForStarted(10000));
    // The scope guard kills the program even when a check returns early.
    const auto stop = qScopeGuard([&program] {
        program.kill();
        program.waitForFinished(10000);
    });
    const QByteArray pid = QByteArray::number(program.processId());
    // Waits until the program has written its id into the lock or has ended; the next check tells
    // which of the two happened.
    QTRY_VERIFY_WITH_TIMEOUT(program.state() != QProcess::Running || ReadFileBytes(lockPath).startsWith(pid + '\n'),
                             20000);
    QVERIFY2(program.state() == QProcess::Running, "the start ended at a stale lock");
    {
        SingleInstance second(app.path());
        QVERIFY(!second.acquire());
    }
    // A kill gives the program no chance to tidy up, so the lock file stays behind, and the next
    // acquire must still succeed.
    program.kill();
    QVERIFY(program.waitForFinished(10000));
    QVERIFY(QFile::exists(lockPath));
    SingleInstance next(app.path());
    QVERIFY(next.acquire());
}

// Starts that race over a stale lock, and holders that end while others
// start: never two holders at once.
void TstStartUp::oneHolderAtATime()
{
    QTemporaryDir program;
    // The race starts from an existing empty lock file, as a stale lock would leave it.
    WriteFile(SingleInstance(program.path()).lockPath(), {});
    std::atomic<int> holders{0}, wins{0};
    // go releases all threads at once so that their acquires race.
    std::atomic<bool> overlap{false}, go{false};
    std::vector<std::thread> starts;
    for (int t = 0; t < 8; ++t)
        starts.emplace_back([&] {
            while (!go)
                std::this_thread::yield();
            // Each thread tries 200 times; refusals are expected and skipped.
            for (int round = 0; round < 200; ++round) {
                SingleInstance guard(program.path());
                if (!guard.acquire())
                    continue;
                // fetch_add returns the count before adding, so a non-zero value means another
                // thread held the guard at the same moment.
                if (holders.fetch_add(1) != 0)
                    overlap = true;
                ++wins;
                // Yielding while holding gives other threads time to try an acquire during the
                // hold.
                std::this_thread::yield();
                // The count drops before guard is destroyed at the end of the round, so the next
                // holder never sees the old one still counted.
                holders.fetch_sub(1);
            }
        });
    go = true;
    for (std::thread& t : starts)
        t.join();
    QVERIFY(!overlap);
    // At least one acquire must have succeeded; otherwise no overlap would prove nothing.
    QVERIFY(wins > 0);
}

QTEST_MAIN(TstStartUp)
#include "tst_startup.moc"

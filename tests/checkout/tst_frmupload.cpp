/*
 * Exercises the upload window frmUpload and the rules behind it: order numbering from a folder
 * listing, transfer speed and time left, reading the FTP access reply and alternate remote names,
 * then whole uploads against a local FTP test server and a local lab web service. Before each
 * test, init resets the globals and the FTP layer, makes a temporary program folder and photo
 * folder, sets short FTP limits and installs a ScriptedTransport so chosen web requests can be
 * answered or redirected; cleanup undoes all of it. HookSeams records every message box and lets a
 * test act the moment one appears, and its clock can run forward on each reading. The upload tests
 * call UploadOrder, which returns only when the upload has ended, and drive Cancel or Esc from
 * timers that fire while the window processes its events. Afterwards they check the server's order
 * folder and log, the lab's recorded notices, the recorded message ids and the files left behind.
 */
#include "frmupload.h"

#include "aviplayer.h"
#include "ftplayer.h"
#include "ftptestserver.h"
#include "globals.h"
#include "httpclient.h"
#include "labsettings.h"
#include "loadres.h"
#include "locallab.h"
#include "messages.h"
#include "ordertable.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMap>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QXmlStreamReader>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <optional>

// QFETCH can read a column only if its type is a registered metatype; these cover the MsgResult
// rows of failedNotice and the answer lists of descriptionPlacedWhole and orderAtTheLab.
Q_DECLARE_METATYPE(MsgResult)
Q_DECLARE_METATYPE(QList<MsgResult>)

namespace {

// A photo of noise compresses badly: its size follows its pixel count.
QString MakeNoiseJpeg(const QString& path, int w, int h, quint32 seed)
{
    // Each pixel is a random 32-bit value with its alpha byte forced to opaque. The fixed seed
    // gives the same picture on every run, so a given size lands in the same byte range that
    // addOrder and cancelDuringTransfer check.
    QImage image(w, h, QImage::Format_RGB32);
    QRandomGenerator gen(seed);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = gen.generate() | 0xFF000000u;
    }
    // Quality 95 keeps most of the noise, so the file stays large. A fixture that cannot be
    // written ends the whole run rather than one test.
    if (!image.save(path, "JPEG", 95))
        qFatal("cannot write fixture %s", qPrintable(path));
    return path;
}

// Records like TestSeams and lets a test act when a message comes up.
class HookSeams : public TestSeams {
public:
    // Called with the text before TestSeams records it and returns the answer, so a test can
    // inspect or change the server's files and the window at the moment a question or notice
    // appears.
    std::function<void(const QString&)> onMessage;
    bool clockRuns = false; // every reading of the clock is 10 ms later
    // With clockRuns set, each reading first moves tick forward 10 ms, so the transfer meter sees
    // time pass although the test never waits; otherwise tick is returned unchanged.
    qint64 tickMs() override
    {
        if (clockRuns)
            tick += 10;
        return tick;
    }
    MsgResult message(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons) override
    {
        if (onMessage)
            onMessage(text);
        return TestSeams::message(text, title, icon, buttons);
    }
};

// Answers chosen requests itself and hands the rest to libcurl.
class ScriptedTransport : public HttpTransport {
public:
    // Returns a reply to answer a URL itself, or nullopt to let the request go out through
    // libcurl.
    std::function<std::optional<HttpReply>(const QString& url)> script;
    // Every URL requested, in order; tests use its first entry and its size to tell which web
    // request has begun.
    QStringList urls;
    // Options of the latest request, which cancelWhileWaiting reuses when it forwards that request
    // to another server.
    HttpOptions lastOptions;
    HttpReply get(const QString& url, const HttpOptions& opts) override
    {
        urls.append(url);
        lastOptions = opts;
        if (script) {
            if (auto reply = script(url))
                return *reply;
        }
        return CurlHttpTransport().get(url, opts);
    }
};

// Builds a finished reply with status 200 unless told otherwise; only a failed reply also carries
// an error text.
HttpReply Reply(bool ok, const QByteArray& body, long status = 200)
{
    HttpReply r;
    r.ok = ok;
    r.status = status;
    r.body = body;
    if (!ok)
        r.error = QStringLiteral("failed");
    return r;
}

// The texts messageIds can name; any other recorded text counts as -1.
const QList<int> KnownMessages = {1003, 1005, 1070, 1072, 1074, 1203, 1037};

} // namespace

// Each private slot is one test. QtTest runs init before and cleanup after every test, and each
// _data slot feeds rows to the slot of the same name.
class TstFrmUpload : public QObject {
    Q_OBJECT

    HookSeams* seams_ = nullptr;
    // These pointers are made fresh in init and deleted in cleanup, so no test sees another test's
    // program folder, photos or order table.
    TempAppDir* app_ = nullptr;
    QTemporaryDir* photos_ = nullptr;
    OrderTable* table_ = nullptr;
    // Lives for the whole run; init clears its script and URL list and installs it as the HTTP
    // transport, and cleanup uninstalls it.
    ScriptedTransport transport_;

    // Ids of the recorded messages; -1 for a text that is none of ours.
    QList<int> messageIds() const
    {
        QList<int> ids;
        for (const RecordedMessage& m : seams_->messages) {
            int id = -1;
            // The inner loop does not stop at a match, so if two known texts compared equal the
            // later id in KnownMessages would win. Text 1074 is compared with NlMode::AnyCase,
            // every other one as loaded.
            for (int known : KnownMessages)
                if (m.text == ReplaceNl(ResText(known), known == 1074 ? NlMode::AnyCase : NlMode::AsLoaded))
                    id = known;
            ids.append(id);
        }
        return ids;
    }

    // Puts "&nl" in place of the first three letters of text `id` in the
    // program folder's Language.dll (the string table is UTF-16).
    void markNl(int id) const
    {
        // This Language.dll is the copy in the temporary program folder that init pointed Res at,
        // so the change lasts only for this test.
        const QString path = AppPath + QStringLiteral("Language.dll");
        const QString text = ResText(id);
        QByteArray dll = ReadFileBytes(path);
        // The text as raw UTF-16 code units in the host's byte order, the form in which the string
        // table holds it.
        const QByteArray wide(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        const qsizetype at = dll.indexOf(wide);
        // Needs a match and more than three letters, so the replaced letters are real text: of a
        // 20-letter text the first 6 bytes become the 6 bytes of "&nl" and 17 letters remain.
        QVERIFY(at >= 0 && text.size() > 3);
        const QString marker = QStringLiteral("&nl");
        dll.replace(at, 6, QByteArray(reinterpret_cast<const char*>(marker.utf16()), 6));
        WriteFile(path, dll);
        // Reading the text back proves the resource loader now sees the marker.
        QVERIFY(ResText(id).startsWith(marker));
    }

    QStringList uploadLeft() const
    {
        // Files, hidden ones included, left in the program's Upload folder; every upload test
        // expects none once UploadOrder has returned.
        return QDir(AppPath + QStringLiteral("Upload")).entryList(QDir::Files | QDir::Hidden);
    }

    static QStringList notices(const LocalLab& lab)
    {
        // One line per order notice the local lab recorded, taken from notices.txt in its data
        // folder.
        return QString::fromUtf8(ReadFileBytes(lab.dataDir() + QStringLiteral("/notices.txt")))
            .split(u'\n', Qt::SkipEmptyParts);
    }

    static QStringList orderFolders(const FtpTestServer& srv)
    {
        // Folder names under orders on the FTP server, sorted by name, so tests can compare them
        // with a sorted list.
        return QDir(srv.root() + QStringLiteral("orders")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }

    static int countLines(const QStringList& lines, const QString& line) { return int(lines.count(line)); }

    // Three photos: two small, one large enough to be broken off in its middle.
    void addOrder()
    {
        // Fixed seeds and sizes give the same three files each run. At 520 by 400, c must exceed
        // 200000 bytes, so a server that drops the data connection after 150000 bytes breaks it in
        // the middle.
        const QString a = MakeNoiseJpeg(photos_->filePath(QStringLiteral("a.jpg")), 60, 40, 1);
        const QString b = MakeNoiseJpeg(photos_->filePath(QStringLiteral("Holiday.JPEG")), 80, 60, 2);
        const QString c = MakeNoiseJpeg(photos_->filePath(QStringLiteral("c.jpg")), 520, 400, 3);
        QVERIFY(QFileInfo(c).size() > 200000);
        // Four table lines but three files: a is ordered twice, so the upload sends three photos,
        // the three UploadFiles entries that verifyOrderOnServer compares.
        QVERIFY(table_->AppendLine(a, 0, 2, QStringLiteral("0,0,600,450")));
        QVERIFY(table_->AppendLine(b, 1, 1)); // blank crop: the XML writer computes one
        QVERIFY(table_->AppendLine(c, 0, 1, QStringLiteral("0,0,6000,4500")));
        QVERIFY(table_->AppendLine(a, 1, 3, QStringLiteral("0,0,600,450")));
    }

    void runUpload()
    {
        // The customer's address holds a CR LF line break.
        frmUpload w(*table_, CustomerData{QStringLiteral("Ana Novak"), QStringLiteral("ana@example.com"),
                                          QStringLiteral("Trg 1\r\nLjubljana"), QString(), QString(), QString(),
                                          QString()});
        // UploadOrder returns only after the upload has ended and the window has closed, which the
        // next check confirms.
        w.UploadOrder();
        QVERIFY(!w.isVisible());
    }

    // Every photo copy byte-exact in the order folder (under the given names), plus both texts.
    void verifyOrderOnServer(const FtpTestServer& srv, const QString& order,
                             const QMap<QString, QString>& renamed = {})
    {
        // order is the folder name, such as 000005; every file of the order lies directly inside
        // it.
        const QString folder = srv.root() + QStringLiteral("orders/") + order + u'/';
        QStringList expected = {QStringLiteral("summary.htm"), order + QStringLiteral(".xml")};
        // Four entries are required, and the loop compares those from index 1 on, each byte for
        // byte with its source; entry 0 is not compared here.
        QCOMPARE(UploadFiles.size(), 4);
        for (int i = 1; i < UploadFiles.size(); ++i) {
            // renamed maps the name the program planned to the one the server ended up with, such
            // as 000001_0003.jpg to 000001_0003(01).jpg after a refused overwrite.
            const QString name = renamed.value(UploadFiles[i].ServerName, UploadFiles[i].ServerName);
            expected.append(name);
            QVERIFY2(ReadFileBytes(folder + name) == ReadFileBytes(UploadFiles[i].SourcePath), qPrintable(name));
        }
        QStringList present = QDir(folder).entryList(QDir::Files);
        expected.sort();
        present.sort();
        // Comparing sorted lists makes the folder hold exactly these files, so no broken copy or
        // temporary .part file may remain beside them.
        QCOMPARE(present, expected);
        QVERIFY(ReadFileBytes(folder + QStringLiteral("summary.htm")).contains("<HTML>"));
        const QString xml = QString::fromLatin1(ReadFileBytes(folder + order + QStringLiteral(".xml")));
        QVERIFY(xml.contains("<Order ID=\"" + order + "\""));
        // The description names the photos as the server stores them.
        QStringList named;
        const QRegularExpression attr(QStringLiteral("ServerFilename=\"([^\"]*)\""));
        for (auto it = attr.globalMatch(xml); it.hasNext();)
            named.append(it.next().captured(1));
        // Photo a stands in two table lines, so its name occurs twice in the XML; duplicates are
        // dropped before the names are compared with the photo files.
        named.removeDuplicates();
        named.sort();
        QStringList photos = present;
        photos.removeAll(QStringLiteral("summary.htm"));
        photos.removeAll(order + QStringLiteral(".xml"));
        QCOMPARE(named, photos);
    }

    void verifyNoCredentialShown(const FtpTestServer& srv)
    {
        // Neither the failure log nor any message text may hold the FTP password, nor the user
        // name followed by @ as in a user@host address.
        const QByteArray log = ReadFileBytes(AppPath + QStringLiteral("Inet.log"));
        QVERIFY(!log.contains(srv.password().toUtf8()));
        for (const RecordedMessage& m : seams_->messages) {
            QVERIFY(!m.text.contains(srv.password()));
            QVERIFY(!m.text.contains(srv.user() + u'@'));
        }
    }

private slots:
    void initTestCase()
    {
        LUMORA_REQUIRE_BUILT_APP();
        // The C locale as default keeps number formatting independent of the machine; speedLine
        // passes its locales explicitly.
        QLocale::setDefault(QLocale::c());
    }

    void init()
    {
        // Globals and the FTP layer are reset first, since tests change FtpAddress, UploadFiles
        // and the timeouts directly.
        ResetGlobals();
        ResetFtpLayer();
        seams_ = new HookSeams;
        app_ = new TempAppDir(true);
        // The resource loader reads its texts from the temporary folder's Language.dll, which
        // markNl may edit.
        Res.setDllName(app_->file(QStringLiteral("Language.dll")));
        photos_ = new QTemporaryDir;
        // Limits of 1.5 s to connect and to get a response keep the failure rows short; tests that
        // need longer waits set their own limits again.
        FtpTimeouts t;
        t.connectMs = 1500;
        t.responseMs = 1500;
        t.lowSpeedSeconds = 3;
        SetFtpTimeouts(t);
        // Proxy variables point at a local address nothing listens on for this purpose, so an
        // upload that went through a proxy taken from the environment would fail.
        qputenv("ftp_proxy", "http://127.0.0.1:9");
        qputenv("all_proxy", "http://127.0.0.1:9");
        // LabId and LangCode turn up in each lab notice as id_mzt=1 and l=en.
        LabId = 1;
        LangCode = QStringLiteral("en");
        Currency = QStringLiteral("EUR");
        Formats = {{QStringLiteral("10x15"), 0.35f, QStringLiteral("1x1"), 10, 15},
                   {QStringLiteral("13x18"), 0.79f, QStringLiteral("1x1"), 13, 18}};
        table_ = new OrderTable;
        // A cleared script lets every request through to libcurl until a test sets its own.
        transport_.script = nullptr;
        transport_.urls.clear();
        SetHttpTransport(&transport_);
    }

    void cleanup()
    {
        // The transport is uninstalled before anything else, while the objects it refers to still
        // exist.
        SetHttpTransport(nullptr);
        ResetFtpLayer();
        delete table_;
        table_ = nullptr;
        delete photos_;
        photos_ = nullptr;
        // Res lets go of the dll path before the temporary folder that holds it is deleted with
        // app_.
        Res.setDllName({});
        delete app_;
        app_ = nullptr;
        delete seams_;
        seams_ = nullptr;
    }

    // ---- rules without a window ----

    void nextOrderNumber_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("number");
        // The expected number is one above the largest value read from leading digits, padded to
        // six digits. A name without leading digits reads 0 and a sign is no digit. Seven digits
        // win over six by value although 1000000 sorts first as text, 0000000000000000000000012
        // reads 12 and gives 000013, and a 19-digit run is ignored, leaving 000003 as the largest.
        QTest::newRow("none") << QStringList() << "000001";
        QTest::newRow("two in a row") << QStringList{"000041", "000042"} << "000043";
        QTest::newRow("gaps, any order") << QStringList{"000007", "000001", "000003"} << "000008";
        QTest::newRow("a name sorting last reads 0") << QStringList{"000042", "incoming"} << "000043";
        QTest::newRow("only names") << QStringList{"incoming", "tmp"} << "000001";
        QTest::newRow("leading digits") << QStringList{"000050-old", "49"} << "000051";
        QTest::newRow("sign is no digit") << QStringList{"-5", "+7"} << "000001";
        QTest::newRow("past six digits") << QStringList{"999999"} << "1000000";
        QTest::newRow("seven digits sort before six") << QStringList{"1000000", "999999"} << "1000001";
        QTest::newRow("many leading zeros") << QStringList{"0000000000000000000000012"} << "000013";
        QTest::newRow("too long to be ours") << QStringList{"1234567890123456789", "000003"} << "000004";
    }

    void nextOrderNumber()
    {
        QFETCH(QStringList, entries);
        QFETCH(QString, number);
        QCOMPARE(NextOrderNumber(entries), number);
    }

    void meter_data()
    {
        // The meter starts at 1000 ms, so each row's elapsed time is added to that. A kilobit is
        // 1024 bits: 256000 bytes in 4 s is 2048000 bits, 512000 a second, speed 500; the 744000
        // bytes left are 5812.5 kbit, 11.6 s at 500, and the time left truncates to 11.
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("sent");
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<bool>("computed");
        QTest::addColumn<qint64>("speed");
        QTest::addColumn<qint64>("seconds");
        QTest::newRow("256000 bytes in 4 s") << qint64(1000000) << qint64(256000) << qint64(4000) << true
                                             << qint64(500) << qint64(11);
        QTest::newRow("no time yet") << qint64(1000000) << qint64(1000) << qint64(0) << false << qint64(0)
                                     << qint64(0);
        // 1 byte in 60 s is far under one kilobit a second, so update computes no figures and
        // speed stays 0.
        QTest::newRow("too slow for one kilobit") << qint64(5000) << qint64(1) << qint64(60000) << false
                                                  << qint64(0) << qint64(0);
        // 320 bytes in 1 s is 2.5 kbit/s, rounded to the even 2. The 99680 bytes left are 778.75
        // kbit, 389.4 s at the rounded speed, so the time left is computed from 2, not 2.5.
        QTest::newRow("half rounds to even") << qint64(100000) << qint64(320) << qint64(1000) << true
                                             << qint64(2) << qint64(389);
        // 64000 bytes in 1 s is 500 kbit/s with nothing left, so the time left is 0.
        QTest::newRow("all sent") << qint64(64000) << qint64(64000) << qint64(1000) << true << qint64(500)
                                  << qint64(0);
    }

    void meter()
    {
        QFETCH(qint64, total);
        QFETCH(qint64, sent);
        QFETCH(qint64, elapsedMs);
        QFETCH(bool, computed);
        QFETCH(qint64, speed);
        QFETCH(qint64, seconds);
        TransferMeter m;
        m.start(total, 1000);
        // update reports whether it computed new figures; secondsLeft is checked only when it did.
        QCOMPARE(m.update(sent, 1000 + elapsedMs), computed);
        QCOMPARE(m.speed(), speed);
        if (computed)
            QCOMPARE(m.secondsLeft(), seconds);
    }

    void speedLine()
    {
        // &SPEED becomes the speed with one decimal and the given locale's decimal separator, and
        // &rtime the whole seconds; the Slovenian row expects 12345,0 with no group separator.
        const QString pattern = QStringLiteral("Speed: &SPEED kbit/s, left: &rtime s");
        QCOMPARE(SpeedLineText(pattern, 500, 11, QLocale::c()), QStringLiteral("Speed: 500.0 kbit/s, left: 11 s"));
        QCOMPARE(SpeedLineText(pattern, 12345, 0, QLocale(QLocale::Slovenian)),
                 QStringLiteral("Speed: 12345,0 kbit/s, left: 0 s"));
    }

    void parseFtpAccess_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("address");
        // Credentials travel scrambled; every valid row must unscramble back to lab and pw.
        const QString user = ScrambleCredential(QStringLiteral("lab"));
        const QString pass = ScrambleCredential(QStringLiteral("pw"));
        const QString good = "FTP_Address=ftp.lab.example\r\nFTP_User=" + user + "\r\nFTP_Pass=" + pass;
        // The reply must hold the labels FTP_Address, FTP_User and FTP_Pass in that order and
        // case, with a non-empty address; CR LF or LF breaks and one trailing break are accepted,
        // anything else rejects the whole reply.
        QTest::newRow("three lines") << good << true << "ftp.lab.example";
        QTest::newRow("trailing break") << good + "\r\n" << true << "ftp.lab.example";
        QTest::newRow("LF only") << QString(good).replace("\r\n", "\n") << true << "ftp.lab.example";
        QTest::newRow("empty") << "" << false << "";
        QTest::newRow("no password line") << "FTP_Address=a\r\nFTP_User=" + user << false << "";
        QTest::newRow("label missing") << "FTP_Address=a\r\n" + user + "\r\nFTP_Pass=" + pass << false << "";
        QTest::newRow("label in other case") << "ftp_address=a\r\nFTP_User=" + user + "\r\nFTP_Pass=" + pass
                                             << false << "";
        QTest::newRow("lines swapped") << "FTP_User=" + user + "\r\nFTP_Address=a\r\nFTP_Pass=" + pass << false
                                       << "";
        QTest::newRow("empty address") << "FTP_Address=\r\nFTP_User=" + user + "\r\nFTP_Pass=" + pass << false
                                       << "";
        // A five-letter user value cannot be unscrambled, which makes the whole reply invalid.
        QTest::newRow("user too short to unscramble") << "FTP_Address=a\r\nFTP_User=xxxxx\r\nFTP_Pass=" + pass
                                                      << false << "";
        QTest::newRow("error page") << "<html>500</html>" << false << "";
    }

    void parseFtpAccess()
    {
        QFETCH(QString, reply);
        QFETCH(bool, valid);
        QFETCH(QString, address);
        const auto access = ParseFtpAccess(reply);
        QCOMPARE(access.has_value(), valid);
        if (valid) {
            QCOMPARE(access->address, address);
            QCOMPARE(access->user, QStringLiteral("lab"));
            QCOMPARE(access->password, QStringLiteral("pw"));
        }
    }

    void alternateName_data()
    {
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("remote");
        // (01) goes before the first dot of the name, or at its end when there is no dot: a.b.xml
        // gives a(01).b.xml.
        QTest::newRow("photo") << "000124_0003.jpg" << "000124_0003(01).jpg";
        QTest::newRow("summary") << "summary.htm" << "summary(01).htm";
        QTest::newRow("from the first dot") << "a.b.xml" << "a(01).b.xml";
        QTest::newRow("no extension") << "readme" << "readme(01)";
    }

    void alternateName()
    {
        QFETCH(QString, local);
        QFETCH(QString, remote);
        QCOMPARE(AlternateRemoteName(local), remote);
    }

    // ---- whole uploads against the local lab ----

    void wholeOrder()
    {
        FtpTestServer srv;
        QVERIFY(srv.isRunning());
        // An existing folder 000004 makes the new order 000005.
        QDir(srv.root()).mkpath(QStringLiteral("orders/000004"));
        LocalLab lab(LabArgsFor(srv));
        QVERIFY(lab.isRunning());
        ServiceBaseAddress = lab.baseAddress();
        // Stale access from the lab settings: the web service's reply replaces it.
        FtpAddress = QStringLiteral("127.0.0.1:%1").arg(ClosedPort());
        FtpUser = QStringLiteral("old");
        FtpPassword = QStringLiteral("old-pw");
        addOrder();
        // The success text gets the &nl marker and must still start with it when shown, so that
        // text is shown without the marker being turned into a line break.
        markNl(1037);

        runUpload();

        QCOMPARE(messageIds(), QList<int>{1037});
        QCOMPARE(seams_->messages.last().icon, MsgIcon::Information);
        QVERIFY(seams_->messages.last().text.startsWith(QStringLiteral("&nl")));
        QCOMPARE(FtpAddress, srv.host());
        QCOMPARE(FtpUser, srv.user());
        QCOMPARE(FtpPassword, srv.password());
        QCOMPARE(orderFolders(srv), (QStringList{"000004", "000005"}));
        verifyOrderOnServer(srv, QStringLiteral("000005"));
        // Exactly one notice, carrying the lab id, the order number and the language.
        QCOMPARE(notices(lab), QStringList{"id_mzt=1 id_order=000005 l=en"});
        QVERIFY(uploadLeft().isEmpty());
        // Nothing failed, so no Inet.log was written.
        QVERIFY(!QFile::exists(AppPath + QStringLiteral("Inet.log")));
        // The blank crop was computed for the XML and stays in the table.
        QVERIFY(!table_->TextMatrix(2, ColCrop).isEmpty());
        // The first web request is the FTP access request for lab 1.
        QVERIFY(transport_.urls.first().endsWith(QStringLiteral("give_mzt_ftp.php?id_mzt=1")));
        verifyNoCredentialShown(srv);
    }

    void orderNumbers_data()
    {
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("serverArgs");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QList<int>>("messages");
        // ok is the single success message expected in every row where the upload goes through.
        const QList<int> ok{1037};
        QTest::newRow("empty orders") << QStringList() << QStringList() << QStringList() << "000001" << ok;
        QTest::newRow("after 41 and 42") << QStringList{"000041", "000042"} << QStringList() << QStringList()
                                         << "000043" << ok;
        QTest::newRow("gaps") << QStringList{"000001", "000007", "000003"} << QStringList() << QStringList()
                              << "000008" << ok;
        QTest::newRow("non-numeric folder sorting last")
            << QStringList{"000042", "incoming"} << QStringList() << QStringList() << "000043" << ok;
        // A numbered file counts as much as a folder: 000009.tmp above 000002 gives 000010.
        QTest::newRow("a numbered file counts too") << QStringList{"000002"} << QStringList{"000009.tmp"}
                                                    << QStringList() << "000010" << ok;
        // Past six digits the number grows a seventh.
        QTest::newRow("999999") << QStringList{"999999"} << QStringList() << QStringList() << "1000000" << ok;
        // A listing far past any fixed size in bytes (the server makes up the entries).
        QTest::newRow("a million orders") << QStringList() << QStringList()
                                          << QStringList{"--listing", "1000000"} << "1000001" << ok;
        // With MKD refused no order number is used: text 1072 is shown, nothing reaches the server
        // and no notice goes out.
        QTest::newRow("folder creation refused")
            << QStringList{"000042"} << QStringList() << QStringList{"--refuse-mkd"} << "" << QList<int>{1072};
        // The server makes 000043 itself when the client asks for it, so the client moves on to
        // 000044 and the listing holds both.
        QTest::newRow("another client takes the number")
            << QStringList{"000042"} << QStringList() << QStringList{"--race-mkd", "000043"} << "000044" << ok;
    }

    void orderNumbers()
    {
        QFETCH(QStringList, folders);
        QFETCH(QStringList, files);
        QFETCH(QStringList, serverArgs);
        QFETCH(QString, number);
        QFETCH(QList<int>, messages);
        if (serverArgs.contains(QStringLiteral("--listing"))) {
            // A million entries take seconds in a sanitizer build: the
            // program's own limits, not the short ones of the other rows.
            SetFtpTimeouts(FtpTimeouts());
        }
        FtpTestServer srv(serverArgs);
        QVERIFY(srv.isRunning());
        QDir root(srv.root());
        root.mkpath(QStringLiteral("orders"));
        for (const QString& f : folders)
            root.mkpath(QStringLiteral("orders/") + f);
        for (const QString& f : files) {
            // An empty file named like an order, opened for writing only to create it.
            QFile file(srv.root() + QStringLiteral("orders/") + f);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        LocalLab lab(LabArgsFor(srv));
        ServiceBaseAddress = lab.baseAddress();
        addOrder();

        runUpload();

        QCOMPARE(messageIds(), messages);
        QVERIFY(uploadLeft().isEmpty());
        QStringList expected = folders;
        if (serverArgs.contains(QStringLiteral("--race-mkd")))
            expected.append(QStringLiteral("000043")); // the other client's
        if (!number.isEmpty()) {
            expected.append(number);
            verifyOrderOnServer(srv, number);
            QCOMPARE(notices(lab), QStringList{"id_mzt=1 id_order=" + number + " l=en"});
        } else {
            QVERIFY(notices(lab).isEmpty());
        }
        expected.sort();
        QCOMPARE(orderFolders(srv), expected);
    }

    void noOrdersFolder()
    {
        // No orders folder exists on the server, so the folder step fails with text 1070, shown as
        // critical, and nothing is left locally or at the lab.
        FtpTestServer srv;
        LocalLab lab(LabArgsFor(srv));
        ServiceBaseAddress = lab.baseAddress();
        addOrder();
        markNl(1070); // only the retry question turns the marker into a line break
        runUpload();
        QCOMPARE(messageIds(), QList<int>{1070});
        QCOMPARE(seams_->messages.first().icon, MsgIcon::Critical);
        QVERIFY(seams_->messages.first().text.startsWith(QStringLiteral("&nl")));
        QVERIFY(uploadLeft().isEmpty());
        QVERIFY(notices(lab).isEmpty());
    }

    // The large photo breaks off in its middle; Yes sends it again under its
    // own name, then the rest; files already confirmed are not sent again.
    void dropThenRetry()
    {
        // The server drops the data connection after 150000 bytes of a file; only c, over 200000
        // bytes, gets that far.
        FtpTestServer srv({QStringLiteral("--drop-after"), QStringLiteral("150000")});
        QDir(srv.root()).mkpath(QStringLiteral("orders"));
        LocalLab lab(LabArgsFor(srv));
        ServiceBaseAddress = lab.baseAddress();
        addOrder();
        // A single Yes answers the single retry question.
        seams_->answers = {MsgResult::Yes};

        runUpload();

        QCOMPARE(messageIds(), (QList<int>{1074, 1037}));
        QCOMPARE(seams_->messages.first().buttons, MsgButtons::YesNo);
        // The retry question is shown with a line break in it.
        QVERIFY(seams_->messages.first().text.contains(u'\r'));
        QVERIFY(srv.logLines().contains(QStringLiteral("# dropped data connection after 150000 bytes")));
        verifyOrderOnServer(srv, QStringLiteral("000001"));
        const QStringList log = srv.logLines();
        // The description goes under a temporary name and then takes its own.
        QCOMPARE(countLines(log, QStringLiteral("STOR 000001.xml")), 0);
        QCOMPARE(countLines(log, QStringLiteral("STOR 000001.xml.part")), 1);
        QCOMPARE(countLines(log, QStringLiteral("RNFR 000001.xml.part")), 1);
        QCOMPARE(countLines(log, QStringLiteral("RNTO 000001.xml")), 1);
        QCOMPARE(countLines(log, QStringLiteral("STOR 000001_0001.jpg")), 1);
        QCOMPARE(countLines(log, QStringLiteral("STOR 000001_0002.jpg")), 1);
        // c goes twice, the broken try and the retry, every other file once; the order folder is
        // made once, so the retry reuses 000001.
        QCOMPARE(countLines(log, QStringLiteral("STOR 000001_0003.jpg")), 2);
        QCOMPARE(countLines(log, QStringLiteral("STOR summary.htm")), 1);
        QCOMPARE(countLines(log, QStringLiteral("MKD 000001")), 1);
        QCOMPARE(notices(lab), QStringList{"id_mzt=1 id_order=000001 l=en"});
        QVERIFY(uploadLeft().isEmpty());
        // The failed transfer is written to Inet.log.
        QVERIFY(ReadFileBytes(AppPath + QStringLiteral("Inet.log")).contains("InternetWriteFile"));
        verifyNoCredentialShown(srv);
    }

    // Where the server will not replace the broken-off copy, the file goes
    // under its "(01)" name.
    void retryWhereReplacingIsRefused()
    {
        FtpTestServer srv({QStringLiteral("--drop-after"), QStringLiteral("150000")});
        QDir(srv.root()).mkpath(QStringLiteral("orders"));
        LocalLab lab(LabArgsFor(srv));
        ServiceBaseAddress = lab.baseAddress();
        addOrder();
        // Where the broken copy of c lies on the server after the drop.
        const QString partial = srv.root() + QStringLiteral("orders/000001/000001_0003.jpg");
        // Runs when the retry question appears, before it is answered Yes, so the retry finds a
        // folder standing in c's place.
        seams_->onMessage = [&](const QString&) {
            // Something the server cannot write over stands in the name's place.
            QFile::remove(partial);
            QDir().mkpath(partial);
        };
        seams_->answers = {MsgResult::Yes};

        runUpload();

        QCOMPARE(messageIds(), (QList<int>{1074, 1037}));
        // c must arrive byte for byte under its (01) name, and the XML must name it so.
        verifyOrderOnServer(srv, QStringLiteral("000001"),
                            {{QStringLiteral("000001_0003.jpg"), QStringLiteral("000001_0003(01).jpg")}});
        QCOMPARE(notices(lab).size(), 1);
    }

    // The server keeps the broken-off copy and will not write over it: the
    // photo goes under its "(01)" name and the broken copy is removed, so
    // the lab gets one file per photo, the one the description names.
    void retryRemovesTheBrokenCopy()
    {
        FtpTestServer srv({QStringLiteral("--drop-after"), QStringLiteral("150000"), QStringLiteral("--no-overwrite")});
        QDir(srv.root()).mkpath(QStringLiteral("orders"));
        LocalLab lab(LabArgsFor(srv));
        ServiceBaseAddress = lab.baseAddress();
        addOrder();
        seams_->answers = {MsgResult::Yes};

        runUpload();

        QCOMPARE(messageIds(), (QList<int>{1074, 1037}));
        const QStringList log = srv.logLines();
        // Two STORs under the plain name, the broken try and the refused retry, then one under the
        // (01) name and a DELE of the broken copy.
        QCOMPARE(countLines(log, QStringLiteral("STOR 000001_0003.jpg")), 2);
        QCOMPARE(countLines(log, QStringLiteral("STOR 000001_0003(01).jpg")), 1);
        QCOMPARE(countLines(log, QStringLiteral("DELE 000001_0003.jpg")), 1);
        verifyOrderOnServer(srv, QStringLiteral("000001"),
                            {{QStringLiteral("000001_0003.jpg"), QStringLiteral("000001_0003(01).jpg")}});
        QCOMPARE(notices(lab).size(), 1);
    }

    // The lab reads the description by its name: that name never holds a
    // broken one, and the upload only succeeds once it holds the whole one.
    void descriptionPlacedWhole_data()
    {
        QTest::addColumn<QStringList>("serverArgs");
        QTest::addColumn<QList<MsgResult>>("answers");
        QTest::addColumn<QList<int>>("messages");
        QTest::addColumn<bool>("placed");
        // --drop-name limits the 1000-byte drop to matching names: the pattern with * also catches
        // a temporary name that starts with 000001.xml, the plain name only the final one.
        const QStringList breakDescription{"--drop-after", "1000", "--drop-name", "000001.xml*"};
        const QStringList breakPlainName{"--drop-after", "1000", "--drop-name", "000001.xml"};
        const QList<MsgResult> yes{MsgResult::Yes};
        const QList<MsgResult> no{MsgResult::No};
        QTest::newRow("broken off, retried") << breakDescription << yes << QList<int>{1074, 1037} << true;
        QTest::newRow("broken off, declined") << breakDescription << no << QList<int>{1074} << false;
        QTest::newRow("broken off where nothing is replaced, retried")
            << breakDescription + QStringList{"--no-overwrite"} << yes << QList<int>{1074, 1037} << true;
        QTest::newRow("broken off where nothing is replaced, declined")
            << breakDescription + QStringList{"--no-overwrite"} << no << QList<int>{1074} << false;
        // Whether RNFR or RNTO is refused, the description still ends up whole under its name with
        // only the success text shown.
        QTest::newRow("no rename") << QStringList{"--refuse-rename", "rnfr"} << QList<MsgResult>()
                                   << QList<int>{1037} << true;
        QTest::newRow("rename refused") << QStringList{"--refuse-rename", "rnto"} << QList<MsgResult>()
                                        << QList<int>{1037} << true;
        // Without a rename the description goes to its plain name directly; the drop there must
        // not leave a broken copy behind.
        QTest::newRow("no rename, broken off, retried")
            << breakPlainName + QStringList{"--refuse-rename", "rnfr", "--no-overwrite"} << yes
            << QList<int>{1074, 1037} << true;
        QTest::newRow("no rename, broken off, declined")
            << breakPlainName + QStringList{"--refuse-rename", "rnto"} << no << QList<int>{1074} << false;
    }

    void descriptionPlacedWhole()
    {
        QFETCH(QStringList, serverArgs);
        QFETCH(QList<MsgResult>, answers);
        QFETCH(QList<int>, messages);
        QFETCH(bool, placed);
        FtpTestServer srv(serverArgs);
        QDir(srv.root()).mkpath(QStringLiteral("orders"));
        LocalLab lab(LabArgsFor(srv));
        ServiceBaseAddress = lab.baseAddress();
        addOrder();
        const QString folder = srv.root() + QStringLiteral("orders/000001/");
        const QString xml = folder + QStringLiteral("000001.xml");
        // Well formed means read to the end without error and holding more than one start element,
        // so a document cut off after its root tag fails.
        const auto wellFormed = [](const QByteArray& bytes) {
            QXmlStreamReader reader(bytes);
            int elements = 0;
            while (!reader.atEnd())
                elements += reader.readNext() == QXmlStreamReader::StartElement;
            return !reader.hasError() && elements > 1;
        };
        QStringList brokenAtMessage;
        // At every message the final name may be missing or whole, never present and broken; the
        // size of any broken copy seen is recorded.
        seams_->onMessage = [&](const QString&) {
            if (QFile::exists(xml) && !wellFormed(ReadFileBytes(xml)))
                brokenAtMessage.append(QStringLiteral("%1 bytes").arg(QFileInfo(xml).size()));
        };
        seams_->answers = answers;

        runUpload();

        QCOMPARE(messageIds(), messages);
        QCOMPARE(brokenAtMessage, QStringList());
        if (serverArgs.contains(QStringLiteral("--drop-after")))
            QVERIFY(srv.logLines().contains(QStringLiteral("# dropped data connection after 1000 bytes")));
        if (placed) {
            QVERIFY(wellFormed(ReadFileBytes(xml)));
            verifyOrderOnServer(srv, QStringLiteral("000001")); // nothing else there: no other copy
            QCOMPARE(notices(lab).size(), 1);
        } else {
            // If the file exists, its size is printed with the failure.
            QVERIFY2(!QFile::exists(xml), qPrintable(QString::number(QFileInfo(xml).size())));
            QVERIFY(notices(lab).isEmpty());
            // Every photo and the summary arrived; no copy of the description under an xml name.
            QVERIFY(QDir(folder).entryList({QStringLiteral("*.xml")}, QDir::Files).isEmpty());
        }
        QVERIFY(uploadLeft().isEmpty());
    }

    void declineRetry()
    {
        FtpTestServer srv({QStringLiteral("--drop-after"), QStringLiteral("150000")});
        QDir(srv.root()).mkpath(QStringLiteral("orders"));
        LocalLab lab(LabArgsFor(srv));
        ServiceBaseAddress = lab.baseAddress();
        addOrder();
        // No to the retry: no notice goes out and nothing is left locally, but the incomplete
        // folder stays on the server.
        seams_->answers = {MsgResult::No};

        runUpload();

        QCOMPARE(messageIds(), QList<int>{1074});
        QVERIFY(uploadLeft().isEmpty());
        QVERIFY(notices(lab).isEmpty());
        QCOMPARE(orderFolders(srv), QStringList{"000001"}); // the incomplete order stays
    }

    void diskFull()
    {
        // Every store fails: one Yes retries into the same order and fails again, then the No ends
        // the upload.
        FtpTestServer srv({QStringLiteral("--disk-full")});
        QDir(srv.root()).mkpath(QStringLiteral("orders"));
        LocalLab lab(LabArgsFor(srv));
        ServiceBaseAddress = lab.baseAddress();
        addOrder();
        seams_->answers = {MsgResult::Yes, MsgResult::No};

        runUpload();

        QCOMPARE(messageIds(), (QList<int>{1074, 1074}));
        QVERIFY(uploadLeft().isEmpty());
        QVERIFY(notices(lab).isEmpty());
        // The retry went into the same order folder.
        QCOMPARE(orderFolders(srv), QStringList{"000001"});
    }

    // The click comes from outside: another thread posts it to the window's
    // event queue once the server is receiving the large photo, and the
    // window's own event processing during the transfer delivers it.
    void cancelDuringTransfer()
    {
        // --slow makes the server receive slowly, so the large photo is still arriving when the
        // click lands.
        FtpTestServer srv({QStringLiteral("--slow"), QStringLiteral("20000")});
        QDir(srv.root()).mkpath(QStringLiteral("orders"));
        LocalLab lab(LabArgsFor(srv));
        ServiceBaseAddress = lab.baseAddress();
        // The large photo fits libcurl's buffer whole: handed over at once,
        // it then only waits for the server.
        const QString a = MakeNoiseJpeg(photos_->filePath(QStringLiteral("a.jpg")), 60, 40, 1);
        const QString c = MakeNoiseJpeg(photos_->filePath(QStringLiteral("c.jpg")), 440, 340, 3);
        const qint64 largeSize = QFileInfo(c).size();
        // Outside this range the photo would be too small to be caught mid-transfer or too big for
        // the premise of the comment above; the size found is printed on failure.
        QVERIFY2(largeSize > 100000 && largeSize < 250000, qPrintable(QString::number(largeSize)));
        QVERIFY(table_->AppendLine(a, 0, 1, QStringLiteral("0,0,600,450")));
        QVERIFY(table_->AppendLine(c, 0, 1, QStringLiteral("0,0,600,450")));
        // The second photo becomes _0002 in order 000001; the thread watches this path.
        const QString large = srv.root() + QStringLiteral("orders/000001/000001_0002.jpg");
        // The running clock lets the meter see time pass although nothing in the test waits.
        seams_->clockRuns = true;
        frmUpload w(*table_, CustomerData{});
        std::atomic<bool> done{false};
        bool clicked = false;
        bool visibleAtClick = false;
        qint64 storedAtClick = -1;
        // Polls every 5 ms until the photo has bytes on the server, then posts one queued call and
        // stops; done ends the loop if the upload finishes first.
        std::thread outside([&] {
            while (!done) {
                if (QFileInfo(large).size() > 0) {
                    // Queued on the button, the lambda runs in the GUI thread only when the window
                    // processes its events during the transfer; it notes the window's state and
                    // the stored size, then clicks Cancel.
                    QMetaObject::invokeMethod(
                        w.cmdCancel,
                        [&] {
                            clicked = true;
                            visibleAtClick = w.isVisible() && w.isModal();
                            storedAtClick = QFileInfo(large).size();
                            QTest::mouseClick(w.cmdCancel, Qt::LeftButton);
                        },
                        Qt::QueuedConnection);
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });

        w.UploadOrder();
        // done is set before join, so a thread still polling leaves its loop.
        done = true;
        outside.join();

        QVERIFY(clicked);
        QVERIFY(visibleAtClick);
        QVERIFY(w.Cancelled());
        QVERIFY(!w.isVisible());
        // It acted inside the large photo's transfer: that never completed,
        // and nothing after it went out.
        QVERIFY(storedAtClick < largeSize);
        QVERIFY(QFileInfo(large).size() < largeSize);
        const QStringList log = srv.logLines();
        QVERIFY(!log.contains(QStringLiteral("STOR summary.htm")));
        QVERIFY(!log.contains(QStringLiteral("STOR 000001.xml")));
        QVERIFY(seams_->messages.isEmpty());
        QVERIFY(uploadLeft().isEmpty());
        QVERIFY(notices(lab).isEmpty());
        // The FTP connection is closed once the cancelled upload has unwound.
        QVERIFY(!FtpIsConnected());
    }

    void cancelWhileWaiting_data()
    {
        QTest::addColumn<QString>("phase");
        QTest::newRow("FTP access request") << "access";
        QTest::newRow("FTP greeting") << "greeting";
        QTest::newRow("FTP folder step") << "folder";
        QTest::newRow("order notice") << "notice";
    }

    // A server that never answers, in each phase outside the transfer: the
    // window's events run while it waits, and Cancel ends the upload without
    // a message, or with "sent" once every file is on the server. The limits
    // are long: only the Cancel can end the wait soon.
    void cancelWhileWaiting()
    {
        QFETCH(QString, phase);
        FtpTimeouts t;
        t.connectMs = 60000;
        t.responseMs = 60000;
        SetFtpTimeouts(t);
        // SilentServer accepts connections and never answers; the two web phases are redirected to
        // it.
        SilentServer silent;
        QVERIFY(silent.port() > 0);
        const QString silentBase = QStringLiteral("http://127.0.0.1:%1/").arg(silent.port());
        // greeting uses an FTP server silent from the start, folder one silent after the login;
        // the web phases use a normal server.
        FtpTestServer srv(phase == "greeting"  ? QStringList{"--silent"}
                          : phase == "folder" ? QStringList{"--silent", "login"}
                                              : QStringList());
        QDir(srv.root()).mkpath(QStringLiteral("orders"));
        LocalLab lab(LabArgsFor(srv));
        ServiceBaseAddress = lab.baseAddress();
        const QString silentRequest = phase == "access" ? QStringLiteral("give_mzt_ftp.php")
            : phase == "notice"                          ? QStringLiteral("send_and_store.php")
                                                         : QString();
        bool requestReturned = false;
        transport_.script = [&](const QString& url) -> std::optional<HttpReply> {
            if (silentRequest.isEmpty() || !url.contains(silentRequest))
                return std::nullopt;
            const HttpReply r = CurlHttpTransport().get(silentBase + url.section(u'/', 3), transport_.lastOptions);
            // Set only if the silent request came back, for instance through a timeout, before the
            // click.
            requestReturned = true;
            return r;
        };
        addOrder();
        frmUpload w(*table_, CustomerData{});
        // The phase has begun to wait for its server.
        const auto started = [&] {
            // access starts with the first URL; notice is the second request, after the access
            // request; greeting waits while the status shows text 1004; folder starts once the
            // masked PASS line shows the login was sent.
            if (phase == "access")
                return !transport_.urls.isEmpty();
            if (phase == "notice")
                return transport_.urls.size() == 2;
            if (phase == "greeting")
                return w.lblStatus->text() == ResText(1004);
            return srv.logLines().contains(QStringLiteral("PASS ******"));
        };
        // Cancel is clicked once the window's events have run a few times
        // more: they run only while the phase waits.
        int eventsSinceStart = -1;
        bool clicked = false;
        bool clickedWhileWaiting = false;
        QTimer watch;
        // Interval 0 fires each time the event loop runs, so counting firings counts passes of the
        // window's event processing.
        watch.setInterval(0);
        connect(&watch, &QTimer::timeout, this, [&] {
            if (clicked)
                return;
            if (eventsSinceStart < 0) {
                if (started())
                    eventsSinceStart = 0;
                return;
            }
            if (++eventsSinceStart < 3)
                return;
            clicked = true;
            // Still waiting means no reply came back and no failure was logged to Inet.log.
            clickedWhileWaiting = !requestReturned && !QFile::exists(AppPath + QStringLiteral("Inet.log"));
            QTest::mouseClick(w.cmdCancel, Qt::LeftButton);
        });
        watch.start();

        w.UploadOrder();

        QVERIFY(clicked);
        QVERIFY(clickedWhileWaiting);
        QVERIFY(w.Cancelled());
        QVERIFY(!w.isVisible());
        // Only the notice comes after every file is on the server: the order has been sent.
        QCOMPARE(messageIds(), phase == "notice" ? QList<int>{1037} : QList<int>());
        QVERIFY(uploadLeft().isEmpty());
        QVERIFY(notices(lab).isEmpty());
        QVERIFY(!FtpIsConnected());
        if (phase == "notice")
            verifyOrderOnServer(srv, QStringLiteral("000001"));
        else
            QVERIFY(orderFolders(srv).isEmpty());
    }

    // After Cancel the window stays application-modal until the upload has
    // unwound: a click on another window, queued at the Cancel, does not run
    // inside the ending upload.
    void cancelKeepsTheWindowModal()
    {
        FtpTimeouts t;
        t.connectMs = 60000;
        t.responseMs = 60000;
        SetFtpTimeouts(t);
        // A silent FTP server keeps the upload in the greeting wait, seen as status text 1004.
        FtpTestServer srv({QStringLiteral("--silent")});
        QDir(srv.root()).mkpath(QStringLiteral("orders"));
        LocalLab lab(LabArgsFor(srv));
        ServiceBaseAddress = lab.baseAddress();
        addOrder();

        QPushButton other(QStringLiteral("Send"));
        other.resize(120, 40);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        bool uploading = false;
        bool ranInside = false;
        // ranInside becomes true if the other button's click is handled while UploadOrder is still
        // running.
        connect(&other, &QPushButton::clicked, this, [&] { ranInside = ranInside || uploading; });

        frmUpload w(*table_, CustomerData{});
        bool cancelled = false;
        QTimer watch;
        watch.setInterval(0);
        connect(&watch, &QTimer::timeout, this, [&] {
            if (cancelled || w.lblStatus->text() != ResText(1004))
                return;
            cancelled = true;
            // The click on the other window is queued before Cancel is clicked, so it is pending
            // while the upload unwinds.
            QTimer::singleShot(0, &other, [&other] {
                QTest::mouseClick(other.windowHandle(), Qt::LeftButton, Qt::NoModifier, other.rect().center());
            });
            QTest::mouseClick(w.cmdCancel, Qt::LeftButton);
        });
        watch.start();

        uploading = true;
        w.UploadOrder();
        uploading = false;
        watch.stop();

        QVERIFY(cancelled);
        QVERIFY(w.Cancelled());
        QVERIFY(!w.isVisible());
        QVERIFY(!ranInside);
        QVERIFY(seams_->messages.isEmpty());
        QVERIFY(uploadLeft().isEmpty());
    }

    // The speed line says kilobits, and no transfer starts or ends with the
    // figures of another.
    void speedLineFreshEachTransfer()
    {
        // A drop and a slow server give two transfers of c, each with time for the speed line to
        // show.
        FtpTestServer srv({QStringLiteral("--drop-after"), QStringLiteral("150000"), QStringLiteral("--slow"),
                           QStringLiteral("400000")});
        QDir(srv.root()).mkpath(QStringLiteral("orders"));
        LocalLab lab(LabArgsFor(srv));
        ServiceBaseAddress = lab.baseAddress();
        addOrder();
        seams_->answers = {MsgResult::Yes};
        seams_->clockRuns = true;
        frmUpload w(*table_, CustomerData{});
        QStringList atMessages;
        // At each message the size line must be empty: figures from a broken transfer do not carry
        // into the next.
        seams_->onMessage = [&](const QString&) { atMessages.append(w.lblSize->text()); };
        QSet<QString> shown;
        QTimer watch;
        // Samples the size line every millisecond; every non-empty text seen must give the speed
        // in kbit/s.
        watch.setInterval(1);
        connect(&watch, &QTimer::timeout, this, [&] { shown.insert(w.lblSize->text()); });
        watch.start();

        w.UploadOrder();

        QCOMPARE(messageIds(), (QList<int>{1074, 1037}));
        QCOMPARE(atMessages, (QStringList{QString(), QString()}));
        shown.remove(QString());
        QVERIFY(!shown.isEmpty());
        for (const QString& line : shown)
            QVERIFY2(line.contains(QStringLiteral(" kbit/s")), qPrintable(line));
    }

    void connectionFailures_data()
    {
        QTest::addColumn<QStringList>("serverArgs");
        QTest::addColumn<QString>("access"); // what give_mzt_ftp.php hands out
        QTest::addColumn<int>("message");
        // server means the web service hands out the real access; otherwise the script hands out
        // the named fault.
        QTest::newRow("silent server") << QStringList{"--silent"} << "server" << 1005;
        // Silent after the login fails at the folder step with 1070, not with 1005.
        QTest::newRow("silent after the login") << QStringList{"--silent", "login"} << "server" << 1070;
        QTest::newRow("login refused") << QStringList() << "wrong password" << 1005;
        QTest::newRow("nobody listening") << QStringList() << "closed port" << 1005;
    }

    void connectionFailures()
    {
        QFETCH(QStringList, serverArgs);
        QFETCH(QString, access);
        QFETCH(int, message);
        FtpTestServer srv(serverArgs);
        QDir(srv.root()).mkpath(QStringLiteral("orders"));
        LocalLab lab(LabArgsFor(srv));
        ServiceBaseAddress = lab.baseAddress();
        if (access != "server") {
            const QString address = access == "closed port" ? QStringLiteral("127.0.0.1:%1").arg(ClosedPort()) : srv.host();
            // The real user, scrambled, with a wrong password, pointing either at the server or at
            // a closed port.
            transport_.script = [&, address](const QString& url) -> std::optional<HttpReply> {
                if (!url.contains(QStringLiteral("give_mzt_ftp.php")))
                    return std::nullopt;
                return Reply(true, ("FTP_Address=" + address + "\r\nFTP_User=" + ScrambleCredential(srv.user())
                                    + "\r\nFTP_Pass=" + ScrambleCredential(QStringLiteral("Wrong-Pw-123")))
                                       .toLatin1());
            };
        }
        addOrder();

        runUpload();

        QCOMPARE(messageIds(), QList<int>{message});
        // One text serves a server that cannot be reached and a refused login: it names both.
        if (message == 1005) {
            const QString shown = seams_->messages.first().text;
            QVERIFY2(shown.contains(QStringLiteral("could not be reached")) && shown.contains(QStringLiteral("login")),
                     qPrintable(shown));
        }
        QVERIFY(uploadLeft().isEmpty());
        QVERIFY(notices(lab).isEmpty());
        QVERIFY(orderFolders(srv).isEmpty());
        // The wrong password must not reach the failure log either.
        QVERIFY(!ReadFileBytes(AppPath + QStringLiteral("Inet.log")).contains("Wrong-Pw-123"));
        verifyNoCredentialShown(srv);
    }

    // A reply that is no success or lacks a line keeps the lab settings' access.
    void ftpAccessReplyFaults_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArray>("body");
        // A well-formed body pointing elsewhere, sent with a failed status: its content must be
        // ignored.
        const QByteArray elsewhere = "FTP_Address=127.0.0.1:9\r\nFTP_User=xxxqfgxx\r\nFTP_Pass=xxxqfgxx";
        QTest::newRow("error status") << false << elsewhere;
        QTest::newRow("empty reply") << true << QByteArray();
        QTest::newRow("no password line") << true << QByteArray("FTP_Address=127.0.0.1:9\r\nFTP_User=xxxqfgxx");
        QTest::newRow("no address label") << true
                                          << QByteArray("127.0.0.1:9\r\nFTP_User=xxxqfgxx\r\nFTP_Pass=xxxqfgxx");
    }

    void ftpAccessReplyFaults()
    {
        QFETCH(bool, ok);
        QFETCH(QByteArray, body);
        FtpTestServer srv;
        QDir(srv.root()).mkpath(QStringLiteral("orders"));
        LocalLab lab(LabArgsFor(srv));
        ServiceBaseAddress = lab.baseAddress();
        // The lab settings already hold the right access, so the upload succeeds only if each
        // faulty reply leaves all three values as they are.
        FtpAddress = srv.host();
        FtpUser = srv.user();
        FtpPassword = srv.password();
        transport_.script = [&](const QString& url) -> std::optional<HttpReply> {
            if (url.contains(QStringLiteral("give_mzt_ftp.php")))
                return Reply(ok, body, ok ? 200 : 500);
            return std::nullopt;
        };
        addOrder();

        runUpload();

        QCOMPARE(messageIds(), QList<int>{1037});
        QCOMPARE(FtpAddress, srv.host());
        QCOMPARE(FtpUser, srv.user());
        QCOMPARE(FtpPassword, srv.password());
        verifyOrderOnServer(srv, QStringLiteral("000001"));
        QCOMPARE(notices(lab).size(), 1);
    }

    void failedNotice_data()
    {
        QTest::addColumn<MsgResult>("answer");
        QTest::newRow("retried") << MsgResult::Yes;
        QTest::newRow("declined") << MsgResult::No;
    }

    void failedNotice()
    {
        QFETCH(MsgResult, answer);
        FtpTestServer srv;
        QDir(srv.root()).mkpath(QStringLiteral("orders"));
        LocalLab lab(LabArgsFor(srv));
        ServiceBaseAddress = lab.baseAddress();
        int noticeCalls = 0;
        // Only the first notice request fails, with status 503; later ones go to the lab.
        transport_.script = [&](const QString& url) -> std::optional<HttpReply> {
            if (url.contains(QStringLiteral("send_and_store.php")) && ++noticeCalls == 1)
                return Reply(false, "busy", 503);
            return std::nullopt;
        };
        addOrder();
        seams_->answers = {answer};

        runUpload();

        verifyOrderOnServer(srv, QStringLiteral("000001"));
        QVERIFY(uploadLeft().isEmpty());
        const QStringList log = srv.logLines();
        // c is stored once in both rows: retrying the notice sends no file again.
        QCOMPARE(countLines(log, QStringLiteral("STOR 000001_0003.jpg")), 1);
        if (answer == MsgResult::Yes) {
            QCOMPARE(messageIds(), (QList<int>{1074, 1037}));
            QCOMPARE(noticeCalls, 2);
            QCOMPARE(notices(lab), QStringList{"id_mzt=1 id_order=000001 l=en"});
        } else {
            // Every file is on the server: the customer is told the order has been sent.
            QCOMPARE(messageIds(), (QList<int>{1074, 1037}));
            QCOMPARE(noticeCalls, 1);
            QVERIFY(notices(lab).isEmpty());
        }
    }

    void orderAtTheLab_data()
    {
        QTest::addColumn<QString>("notice");  // the web service's fault with the order notice
        QTest::addColumn<QString>("action");  // what the customer does while it is awaited
        QTest::addColumn<QList<MsgResult>>("answers");
        QTest::addColumn<QList<int>>("messages");
        QTest::addColumn<int>("requests");    // order notices the web service received
        QTest::addColumn<int>("recorded");    // of them, those it recorded
        // The notice value is passed to the local lab as --notice; action is Cancel, Esc or
        // nothing while the notice is awaited.
        QTest::newRow("silent, Cancel") << "silent" << "cancel" << QList<MsgResult>() << QList<int>{1037} << 1 << 0;
        QTest::newRow("silent, Esc") << "silent" << "esc" << QList<MsgResult>() << QList<int>{1037} << 1 << 0;
        // A dripping answer is still recorded by the lab although the customer cancels.
        QTest::newRow("dripping, Cancel") << "drip" << "cancel" << QList<MsgResult>() << QList<int>{1037} << 1 << 1;
        QTest::newRow("fails, declined") << "fail" << "" << QList<MsgResult>{MsgResult::No}
                                         << QList<int>{1074, 1037} << 1 << 0;
        // Each Yes sends the notice once more: two failed notices, two questions, then the success
        // text.
        QTest::newRow("fails, retried, declined") << "fail" << "" << QList<MsgResult>{MsgResult::Yes, MsgResult::No}
                                                  << QList<int>{1074, 1074, 1037} << 2 << 0;
    }

    // Once the server has confirmed every file the order is at the lab:
    // whatever becomes of the notice, the customer is told so, and a retry
    // sends the notice alone.
    void orderAtTheLab()
    {
        QFETCH(QString, notice);
        QFETCH(QString, action);
        QFETCH(QList<MsgResult>, answers);
        QFETCH(QList<int>, messages);
        QFETCH(int, requests);
        QFETCH(int, recorded);
        FtpTestServer srv;
        QDir(srv.root()).mkpath(QStringLiteral("orders"));
        LocalLab lab(LabArgsFor(srv) + QStringList{QStringLiteral("--notice"), notice});
        QVERIFY(lab.isRunning());
        ServiceBaseAddress = lab.baseAddress();
        addOrder();
        seams_->answers = answers;
        frmUpload w(*table_, CustomerData{});
        // Counts notice requests in the lab's request log.
        const auto noticeRequests = [&] { return int(lab.logLines().filter(QStringLiteral("/send_and_store.php")).size()); };
        // The customer acts once the notice has reached the web service and
        // the window's events have run a few times more while it is awaited.
        int eventsSinceNotice = -1;
        bool acted = false;
        QTimer watch;
        watch.setInterval(0);
        connect(&watch, &QTimer::timeout, this, [&] {
            if (action.isEmpty() || acted)
                return;
            if (eventsSinceNotice < 0) {
                if (noticeRequests() > 0)
                    eventsSinceNotice = 0;
                return;
            }
            // Acts after three more event passes once the notice has arrived, as
            // cancelWhileWaiting does.
            if (++eventsSinceNotice < 3)
                return;
            acted = true;
            if (action == "esc")
                QTest::keyClick(&w, Qt::Key_Escape);
            else
                QTest::mouseClick(w.cmdCancel, Qt::LeftButton);
        });
        watch.start();

        w.UploadOrder();

        QCOMPARE(acted, !action.isEmpty());
        QVERIFY(!w.isVisible());
        QCOMPARE(messageIds(), messages);
        // Whatever became of the notice, the last message is the information text.
        QCOMPARE(seams_->messages.last().icon, MsgIcon::Information);
        verifyOrderOnServer(srv, QStringLiteral("000001"));
        QCOMPARE(noticeRequests(), requests);
        QCOMPARE(notices(lab).size(), recorded);
        // The retry logged in to nobody: no file was left to send.
        QCOMPARE(countLines(srv.logLines(), QStringLiteral("PASS ******")), 1);
        QCOMPARE(orderFolders(srv), QStringList{"000001"});
        QVERIFY(uploadLeft().isEmpty());
        QVERIFY(!FtpIsConnected());
        QCOMPARE(table_->LineCount(), 4); // the order stays in the main window
    }

    void photoCannotBeCopied()
    {
        FtpTestServer srv;
        QDir(srv.root()).mkpath(QStringLiteral("orders"));
        LocalLab lab(LabArgsFor(srv));
        ServiceBaseAddress = lab.baseAddress();
        // gone.jpg was never written, so copying it fails.
        QVERIFY(table_->AppendLine(photos_->filePath(QStringLiteral("gone.jpg")), 0, 1, QStringLiteral("0,0,15,15")));

        runUpload();

        // First a text that is none of the known ones, naming the file, plain, titled with text
        // 1001 and with OK only; then 1203, shown as critical.
        QCOMPARE(messageIds(), (QList<int>{-1, 1203}));
        QVERIFY(seams_->messages.first().text.contains(QStringLiteral("gone.jpg")));
        QCOMPARE(seams_->messages.first().icon, MsgIcon::None);
        QCOMPARE(seams_->messages.first().title, ResText(1001));
        QCOMPARE(seams_->messages.first().buttons, MsgButtons::Ok);
        QCOMPARE(seams_->messages.last().icon, MsgIcon::Critical);
        QCOMPARE(orderFolders(srv), QStringList{"000001"});
        // The order folder was made before the failure but holds nothing.
        QVERIFY(QDir(srv.root() + QStringLiteral("orders/000001")).isEmpty());
        QVERIFY(notices(lab).isEmpty());
        QVERIFY(uploadLeft().isEmpty());
        // The wait cursor is removed on the failure path too.
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }
};

// QTEST_MAIN builds the application object that the windows and event processing in these tests
// need.
QTEST_MAIN(TstFrmUpload)
#include "tst_frmupload.moc"

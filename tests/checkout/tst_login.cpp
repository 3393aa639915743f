/*
 * Tests the frmPrijava login dialog and its customer record: parsing a reply into the [User] keys
 * of config.ini, logins against a local lab process or a scripted transport, refusal and failure
 * messages, leaving while a request runs, proxy options, links, hover zones and activation. Each
 * test starts from reset globals, a TestSeams that records messages and opened links, and a
 * temporary application folder, all made in init and removed in cleanup. Tests that script the
 * network install FakeTransport with SetHttpTransport; it records each URL and its options, then
 * answers through its answer function. Body builds a successful reply, and UserKey reads a [User]
 * key back from the file.
 */
#include "frmprijava.h"

#include "checkoutsteps.h"
#include "codepage1250.h"
#include "globals.h"
#include "httpclient.h"
#include "inifile.h"
#include "loadres.h"
#include "locallab.h"
#include "messages.h"
#include "settings.h"
#include "testsupport.h"

#include <QApplication>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// Records every request and answers it from a script.
class FakeTransport : public HttpTransport {
public:
    QStringList urls;
    QList<HttpOptions> options;
    // Script for replies; when unset, get returns a default HttpReply, which the noAnswer rows use
    // as a request that yields nothing.
    std::function<HttpReply(const QString&)> answer;
    // The URL and options are appended before answer runs, so an answer function can read this
    // very call's options as options.last().
    HttpReply get(const QString& url, const HttpOptions& opts) override
    {
        urls.append(url);
        options.append(opts);
        return answer ? answer(url) : HttpReply{};
    }
};

// A successful 200 reply with the given body; tests needing a failure change ok and status on the
// result.
HttpReply Body(const QByteArray& body)
{
    HttpReply r;
    r.ok = true;
    r.status = 200;
    r.body = body;
    return r;
}

// Returns std::nullopt when the key is absent, which callers map to "<missing>" so an absent key
// differs from an empty value.
std::optional<QString> UserKey(const char* key)
{
    return IniRead(ConfigIniPath, QStringLiteral("User"), QLatin1String(key));
}

} // namespace

// Each slot runs between init and cleanup, so globals, seams, the temporary folder and the fake's
// records are fresh per test and per data row.
class TstLogin : public QObject {
    Q_OBJECT

    TestSeams* seams_ = nullptr;
    // Owned here: created in init and deleted in cleanup.
    TempAppDir* app_ = nullptr;
    // Lives for the whole run; init clears its records and script so one test's requests never
    // show in another.
    FakeTransport fake_;

    // Expected message text for a resource id, passed through ReplaceNl in AnyCase mode so it
    // compares with the recorded message text.
    QString messageText(int id) const { return ReplaceNl(ResText(id), NlMode::AnyCase); }

    // Sets the fields' text directly, so tests control every character, blanks included.
    void fillLogin(frmPrijava& w, const QString& number, const QString& password)
    {
        w.txtNarocniskaSt->setText(number);
        w.txtGeslo->setText(password);
    }

    // Sets the [User] keys to "old" so a test can tell written from untouched.
    void presetUserKeys()
    {
        // Every key the record can write, so a key left at "old" shows the reply did not touch it.
        for (const char* key : {"Company", "TaxNr", "Name", "Email", "Address", "Phone"})
            WriteIniValue(QStringLiteral("User"), QLatin1String(key), QStringLiteral("old"), ConfigIniPath);
    }

private slots:
    void initTestCase() { LUMORA_REQUIRE_BUILT_APP(); }
    // ResetGlobals must come first, or it would wipe the values set after it. LabId 1 and LangCode
    // "en" are what the link rows expect, e.g. "register/?id_mzt=1&l=en".
    void init()
    {
        ResetGlobals();
        seams_ = new TestSeams;
        app_ = new TempAppDir(true);
        Res.setDllName(app_->file(QStringLiteral("Language.dll")));
        LabId = 1;
        LangCode = QStringLiteral("en");
        fake_.urls.clear();
        fake_.options.clear();
        // No script: a test that forgets to set one gets default replies, not a previous test's
        // answers.
        fake_.answer = nullptr;
    }

    // The default transport and resource name are restored before the folder and seams are
    // deleted, so later code reaches neither the fake nor files of a deleted folder.
    void cleanup()
    {
        SetHttpTransport(nullptr);
        Res.setDllName({});
        delete app_;
        app_ = nullptr;
        delete seams_;
        seams_ = nullptr;
    }

    // ---- the customer record of an accepted checkout login ----

    void customerRecord_data()
    {
        // The reply text is given to SaveCustomerRecord as it stands.
        QTest::addColumn<QString>("reply");
        // Raw config.ini values of Company, Name, TaxNr, Email, Phone, Address.
        QTest::addColumn<QStringList>("expected");
        // Without kraj the address is street, then postcode and town: "Main 1/nl1000 Town". Keys
        // the reply lacks stay "old", but Address is written in every row.
        QTest::newRow("no place line") << "podjetje=A\nulica=Main 1\np_st=1000\np_kraj=Town\n"
                                       << QStringList{"A", "old", "old", "old", "old", "Main 1/nl1000 Town"};
        // With kraj the address has three lines: ulica "U 1", kraj "K", then p_st and p_kraj
        // joined by a blank, giving "U 1/nlK/nl1 T".
        QTest::newRow("all keys") << "podjetje=S\nime=Ana\nulica=U 1\nkraj=K\np_st=1\np_kraj=T\ntelefon=01\n"
                                     "davcna=99\nemail=a@b\n"
                                  << QStringList{"S", "Ana", "99", "a@b", "01", "U 1/nlK/nl1 T"};
        // A line with no line feed after it is not read, so Name stays "old" and only the empty
        // Address is written.
        QTest::newRow("no line feed: only an empty address")
            << "ime=Ana" << QStringList{"old", "old", "old", "old", "old", ""};
        // An empty davcna leaves TaxNr as it was, while an empty ime overwrites Name with "".
        QTest::newRow("empty davcna keeps, empty ime writes")
            << "davcna=\nime=\n" << QStringList{"old", "", "old", "old", "old", ""};
        // Only the text between the first and second '=' is kept: "ime=A=B" gives "A".
        QTest::newRow("value cut at a further =") << "ime=A=B\n" << QStringList{"old", "A", "old", "old", "old", ""};
        // Lines after the first empty line are ignored, so email=x is never seen.
        QTest::newRow("reading stops at an empty line")
            << "ime=A\n\nemail=x\n" << QStringList{"old", "A", "old", "old", "old", ""};
        // Both the later ime and the later ulica win; an address with only a street becomes
        // "2/nl".
        QTest::newRow("repeated keys: last wins")
            << "ime=A\nulica=1\nime=B\nulica=2\n" << QStringList{"old", "B", "old", "old", "old", "2/nl"};
        // IME and Ime are not ime, yet a bare "ime" line with no '=' still writes an empty Name.
        QTest::newRow("keys are exact") << "IME=A\nIme=B\nime\n" << QStringList{"old", "", "old", "old", "old", ""};
        // Blanks around a value are dropped: " Ana " is stored as "Ana".
        QTest::newRow("blanks stay") << "ime= Ana \n" << QStringList{"old", "Ana", "old", "old", "old", ""};
        // The CR before each LF is dropped, so "ulica=U 1\r" gives the address "U 1/nl".
        QTest::newRow("CR LF line ends: no raw CR is stored")
            << "ime=Ana\r\nulica=U 1\r\nemail=a@b\r\n" << QStringList{"old", "Ana", "old", "a@b", "old", "U 1/nl"};
        // 30000 filler lines of 305 characters each (4 + 300 + the line feed), about 9.15 million
        // characters, come before the one ime line that must still be found.
        QTest::newRow("a long reply is read to its end")
            << QStringLiteral("zzz=%1\n").arg(QString(300, u'x')).repeated(30000) + "ime=Last\n"
            << QStringList{"old", "Last", "old", "old", "old", ""};
    }

    // Keys are read in the order of the expected column; a missing key yields "<missing>", which
    // no row expects, so every key must still exist after the save.
    void customerRecord()
    {
        QFETCH(QString, reply);
        QFETCH(QStringList, expected);
        presetUserKeys();
        frmPrijava::SaveCustomerRecord(reply);
        QStringList got;
        for (const char* key : {"Company", "Name", "TaxNr", "Email", "Phone", "Address"})
            got << UserKey(key).value_or(QStringLiteral("<missing>"));
        QCOMPARE(got, expected);
    }

    // The customer record goes into config.ini in one write: a record that
    // does not fit on the disk leaves the file as it was, with one message,
    // not some of its values written and others not.
    void customerRecordWrittenWhole()
    {
        presetUserKeys();
        const QByteArray before = ReadFileOrMissing(ConfigIniPath);
        const QString reply = QStringLiteral("podjetje=A\nime=%1\n").arg(QString(300, u'n'));
        {
            // The limit allows only 10 bytes beyond the current file, less than the 300-character
            // name, so the write cannot fit. The limit ends with the block, before the second
            // save.
            FileSizeLimit full(before.size() + 10);
            frmPrijava::SaveCustomerRecord(reply);
        }
        // Byte for byte the same file, so no single key of the record was written.
        QCOMPARE(ReadFileOrMissing(ConfigIniPath), before);
        QCOMPARE(seams_->messages.size(), 1);
        QVERIFY(seams_->messages[0].text.contains("disk may be full"));
        // With room again the whole record goes in.
        frmPrijava::SaveCustomerRecord(reply);
        QCOMPARE(UserKey("Company").value_or(QString()), QStringLiteral("A"));
        QCOMPARE(UserKey("Name").value_or(QString()), QString(300, u'n'));
        // The reply has no ulica, so Address is written but empty.
        QCOMPARE(UserKey("Address").value_or(QStringLiteral("<missing>")), QString());
    }

    // Keys the file lacks are added in the order the reply first names them,
    // each with the last value it gives.
    void customerRecordAddsKeysInReplyOrder()
    {
        // A file with no [User] section, using CR LF line ends.
        app_->write(QStringLiteral("config.ini"), "[General]\r\nID_User=7\r\n");
        // Traced: Name from ime, then Company, Email and Phone. The empty davcna writes nothing,
        // so TaxNr is placed at the later davcna=9. Address comes last, and ime=C wins with its CR
        // dropped.
        frmPrijava::SaveCustomerRecord(QStringLiteral("ime=B\nulica=U 1\npodjetje=S\nime=C\r\ndavcna=\nemail=e\n"
                                                      "telefon=01\ndavcna=9\n"));
        // The new [User] section is appended after [General], with CR LF line ends like the rest
        // of the file.
        QCOMPARE(ReadFileOrMissing(ConfigIniPath),
                 QByteArray("[General]\r\nID_User=7\r\n[User]\r\nName=C\r\nCompany=S\r\nEmail=e\r\nPhone=01\r\n"
                            "TaxNr=9\r\nAddress=U 1/nl\r\n"));
        QVERIFY(seams_->messages.isEmpty());
    }

    // ---- logins against the local lab ----

    void startUpLoginAccepted()
    {
        // A lab process serves the login endpoints; when it fails to start, its error text is
        // shown in the failure.
        LocalLab lab({QStringLiteral("--no-pictures")});
        QVERIFY2(lab.isRunning(), qPrintable(lab.errorText()));
        ServiceBaseAddress = lab.baseAddress();
        presetUserKeys();
        int opened = 0;
        // The callback counts how often the start-up path goes on after a login. The dialog is not
        // returned, so it is searched among top-level widgets below.
        ShowStartUpLogin([&opened] { ++opened; });
        // QPointer becomes null when the dialog is deleted, which the check at the end of the test
        // waits for.
        QPointer<frmPrijava> w;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<frmPrijava*>(top))
                w = p;
        QVERIFY(w);
        QVERIFY(w->Zagon);
        QVERIFY(w->isVisible());
        // The blanks around the number are trimmed before use, so "  1001 " logs in as "1001".
        fillLogin(*w, QStringLiteral("  1001 "), QStringLiteral("demo"));
        // Return in the password field submits the login.
        QTest::keyClick(w->txtGeslo, Qt::Key_Return);
        QCOMPARE(opened, 1);
        QCOMPARE(UserId, QStringLiteral("1001"));
        QCOMPARE(IniRead(ConfigIniPath, QStringLiteral("General"), QStringLiteral("ID_User")).value_or(QString()),
                 QStringLiteral("1001"));
        // Start-up writes only the customer number.
        QCOMPARE(UserKey("Name").value_or(QString()), QStringLiteral("old"));
        QVERIFY(seams_->messages.isEmpty());
        QTRY_VERIFY(w.isNull()); // unloaded
        // The lab logs the password masked as "***", never its characters.
        QVERIFY(lab.logLines().join(u'\n').contains(QStringLiteral("id_uporabnika=1001&geslo=***")));
    }

    void checkoutLoginStoresCustomer()
    {
        LocalLab lab({QStringLiteral("--no-pictures")});
        QVERIFY2(lab.isRunning(), qPrintable(lab.errorText()));
        ServiceBaseAddress = lab.baseAddress();
        presetUserKeys();
        // A dialog made directly, not through ShowStartUpLogin, runs the login that also stores
        // the customer record.
        frmPrijava w;
        // The password has a blank and a non-ASCII letter, which must reach the lab intact for it
        // to accept.
        fillLogin(w, QStringLiteral("1002"), QStringLiteral("foto žep"));
        w.RunCommand(QStringLiteral("Naprej"));
        QVERIFY(seams_->messages.isEmpty());
        QCOMPARE(UserId, QStringLiteral("1002"));
        QCOMPARE(UserKey("Company").value_or(QString()), QStringLiteral("Studio Žarek d.o.o."));
        QCOMPARE(UserKey("Name").value_or(QString()), QStringLiteral("Marko Šuštar"));
        QCOMPARE(UserKey("TaxNr").value_or(QString()), QStringLiteral("SI12345678"));
        // ReadIniValue turns the stored /nl markers into CR LF, unlike UserKey, which returns the
        // raw value.
        QCOMPARE(ReadIniValue(QStringLiteral("User"), QStringLiteral("Address"), ConfigIniPath, QString()),
                 QStringLiteral("Glavni trg 3\r\nZgornja Kungota\r\n2201 Zgornja Kungota"));
        QVERIFY(!w.isVisible());
        // A successful login hides the dialog and accepts it.
        QCOMPARE(w.result(), int(QDialog::Accepted));
    }

    // The explanation is the lab's answer from its second endpoint, shown as the message text.
    void refusedLoginShowsExplanation_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("explanation");
        QTest::newRow("wrong password") << "1001" << "wrong"
                                        << "Geslo ni pravilno.\r\nČe ste ga pozabili, zahtevajte novo geslo.";
        QTest::newRow("unknown customer") << "4711" << "demo"
                                          << "Naročniška številka ne obstaja.\r\nPreverite številko ali se registrirajte.";
    }

    void refusedLoginShowsExplanation()
    {
        QFETCH(QString, number);
        QFETCH(QString, password);
        // Each row sends a login the lab refuses, once for a wrong password and once for an
        // unknown number.
        QFETCH(QString, explanation);
        LocalLab lab({QStringLiteral("--no-pictures")});
        QVERIFY2(lab.isRunning(), qPrintable(lab.errorText()));
        ServiceBaseAddress = lab.baseAddress();
        presetUserKeys();
        // Used to show that a refused login leaves config.ini untouched.
        const QByteArray before = ReadFileBytes(ConfigIniPath);
        frmPrijava w;
        w.show();
        fillLogin(w, number, password);
        w.RunCommand(QStringLiteral("Naprej"));
        QCOMPARE(seams_->messages.size(), 1);
        const RecordedMessage m = seams_->messages.first();
        QCOMPARE(m.text, explanation);
        QCOMPARE(m.title, QStringLiteral("Lumora"));
        // Refusals use no icon and only an Ok button, unlike the warning for no answer.
        QCOMPARE(m.icon, MsgIcon::None);
        QCOMPARE(m.buttons, MsgButtons::Ok);
        QVERIFY(UserId.isEmpty());
        QCOMPARE(ReadFileBytes(ConfigIniPath), before);
        QVERIFY(w.isVisible());
        QVERIFY(w.isEnabled());
        // The dialog is no longer busy and accepts input again, with the typed password kept.
        QVERIFY(!w.LoginBusy());
        QCOMPARE(w.txtGeslo->text(), password);
        QStringList paths;
        for (const QString& line : lab.logLines())
            paths << line.section(u' ', 3, 3).section(u'?', 0, 0);
        // A refusal makes two requests in this order: the login, then the explanation.
        QCOMPARE(paths, (QStringList{"/give_user.php", "/give_user_more.php"}));
    }

    void noAnswer_data()
    {
        QTest::addColumn<QString>("kind");
        // Each row ends the same way: one warning with message 1005, no user id, and the dialog
        // still open.
        QTest::newRow("empty reply (unknown lab)") << "empty";
        QTest::newRow("nothing listens") << "closed";
        QTest::newRow("refused, then the explanation fails") << "second fails";
        QTest::newRow("error status") << "status";
    }

    // Each row prepares its failure before the lab starts; only the "empty" row uses the lab's
    // address.
    void noAnswer()
    {
        QFETCH(QString, kind);
        if (kind == QLatin1String("empty")) {
            // The lab gets a lab id it does not know, and per the row its reply is empty.
            LabId = 99;
        } else if (kind == QLatin1String("closed")) {
            // A port where nothing listens, so the connection itself fails.
            ServiceBaseAddress = QStringLiteral("http://127.0.0.1:%1/").arg(ClosedPort());
        } else {
            SetHttpTransport(&fake_);
            ServiceBaseAddress = QStringLiteral("http://lab.invalid/");
            // "second fails": the login gets "0", a refusal, and the explanation request then gets
            // a default reply. "status": every request gets status 500 and ok=false even though
            // the body is "1".
            fake_.answer = [kind](const QString& url) {
                if (kind == QLatin1String("status")) {
                    HttpReply r = Body("1");
                    r.ok = false;
                    r.status = 500;
                    return r;
                }
                return url.contains(QLatin1String("give_user.php")) ? Body("0") : HttpReply{};
            };
        }
        // Started in every row. In the other rows the service address points elsewhere, so this
        // lab is not asked.
        LocalLab lab({QStringLiteral("--no-pictures")});
        if (kind == QLatin1String("empty"))
            ServiceBaseAddress = lab.baseAddress();
        frmPrijava w;
        w.show();
        fillLogin(w, QStringLiteral("1001"), QStringLiteral("demo"));
        w.RunCommand(QStringLiteral("Naprej"));
        QCOMPARE(seams_->messages.size(), 1);
        QCOMPARE(seams_->messages.first().text, messageText(1005));
        QCOMPARE(seams_->messages.first().icon, MsgIcon::Warning);
        QVERIFY(UserId.isEmpty());
        QVERIFY(w.isVisible());
        QVERIFY(w.isEnabled());
        QVERIFY(!w.LoginBusy());
    }

    void missingInputIsRefusedLocally_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("message");
        QTest::addColumn<QString>("focus");
        // Blanks only count as empty. Each row names the message expected and the field that must
        // get focus.
        QTest::newRow("empty number") << "" << "demo" << 1024 << "txtNarocniskaSt";
        QTest::newRow("blanks only number") << "   " << "demo" << 1024 << "txtNarocniskaSt";
        QTest::newRow("empty password") << "1001" << "" << 1025 << "txtGeslo";
        QTest::newRow("blanks only password") << "1001" << "   " << 1025 << "txtGeslo";
    }

    void missingInputIsRefusedLocally()
    {
        QFETCH(QString, number);
        QFETCH(QString, password);
        QFETCH(int, message);
        QFETCH(QString, focus);
        // The fake records any request, so an empty URL list proves nothing was sent.
        SetHttpTransport(&fake_);
        frmPrijava w;
        w.show();
        // The window must be active for QApplication::focusWidget to report the focused field.
        QApplication::setActiveWindow(&w);
        fillLogin(w, number, password);
        w.RunCommand(QStringLiteral("Naprej"));
        QCOMPARE(seams_->messages.size(), 1);
        QCOMPARE(seams_->messages.first().text, messageText(message));
        QCOMPARE(seams_->messages.first().icon, MsgIcon::Information);
        QVERIFY(fake_.urls.isEmpty());
        QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focus);
    }

    void queryCarriesEveryCharacter()
    {
        // Blanks around the number go; the password goes as typed.
        SetHttpTransport(&fake_);
        ServiceBaseAddress = QStringLiteral("http://lab.invalid/");
        LabId = 12;
        // Every request is answered "0\n", which the final checks show counts as an acceptance.
        fake_.answer = [](const QString&) { return Body("0\n"); };
        frmPrijava w;
        fillLogin(w, QStringLiteral(" 10 01 "), QStringLiteral(" a&b= ž"));
        w.RunCommand(QStringLiteral("Naprej"));
        // The number keeps its inner blank as %20 after trimming. The password's leading blank,
        // '&' and '=' are percent-encoded as %20, %26 and %3D, so they cannot split the query.
        QCOMPARE(fake_.urls, QStringList{"http://lab.invalid/give_user.php?id_mzt=12&id_uporabnika=10%2001"
                                         "&geslo=%20a%26b%3D%20%9E"});
        // "0" and a line break is no refusal.
        QCOMPARE(UserId, QStringLiteral("10 01"));
        // Accepted, so there is no explanation request and no message.
        QVERIFY(seams_->messages.isEmpty());
    }

    void passwordReachesServiceAndNoFile()
    {
        LocalLab lab({QStringLiteral("--no-pictures")});
        QVERIFY2(lab.isRunning(), qPrintable(lab.errorText()));
        ServiceBaseAddress = lab.baseAddress();
        // Contains '&', '=', a blank and a non-ASCII letter, all of which must survive the query
        // for the lab to accept.
        const QString password = QStringLiteral("a&b= ž=c");
        frmPrijava w;
        fillLogin(w, QStringLiteral("1003"), password);
        w.RunCommand(QStringLiteral("Naprej"));
        // Accepted: the service compared the very characters typed.
        QVERIFY(seams_->messages.isEmpty());
        QCOMPARE(UserId, QStringLiteral("1003"));
        QCOMPARE(UserKey("Name").value_or(QString()), QStringLiteral("Eva Kos"));

        // The password checked in its forms: UTF-8, as ToCp1250 bytes, those bytes query-encoded,
        // and its first four characters.
        const QList<QByteArray> forms = {password.toUtf8(), ToCp1250(password),
                                         EncodeQueryBytes(ToCp1250(password)).toLatin1(), "a&b="};
        QStringList files;
        // Every file, hidden ones included, under the temporary folder and the lab's data folder,
        // searched recursively.
        for (const QString& root : {app_->path(), lab.dataDir()}) {
            QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext())
                files << it.next();
        }
        // Makes sure the scan saw config.ini, so an empty listing cannot pass the checks below.
        QVERIFY(files.contains(ConfigIniPath));
        for (const QString& file : files) {
            const QByteArray bytes = ReadFileBytes(file);
            for (const QByteArray& form : forms)
                QVERIFY2(!bytes.contains(form), qPrintable(file));
        }
        const QString log = lab.logLines().join(u'\n');
        // The lab's log holds the masked form, and none of the password forms.
        QVERIFY(log.contains(QStringLiteral("geslo=***")));
        for (const QByteArray& form : forms)
            QVERIFY(!log.toUtf8().contains(form));
    }

    void commandsWaitWhileTheRequestRuns()
    {
        SetHttpTransport(&fake_);
        ServiceBaseAddress = QStringLiteral("http://lab.invalid/");
        frmPrijava w;
        w.show();
        bool disabledMeanwhile = false;
        // Runs while the one request is open: it records whether both fields are disabled and the
        // dialog is busy, then tries to start the login again by command and by Return.
        fake_.answer = [&](const QString&) {
            disabledMeanwhile = !w.txtNarocniskaSt->isEnabled() && !w.txtGeslo->isEnabled() && w.LoginBusy();
            w.RunCommand(QStringLiteral("Naprej"));
            QTest::keyClick(&w, Qt::Key_Return);
            // A reply with no refusal, so the login succeeds after this one request.
            return Body("ime=A\n");
        };
        fillLogin(w, QStringLiteral("1001"), QStringLiteral("demo"));
        w.RunCommand(QStringLiteral("Naprej"));
        QVERIFY(disabledMeanwhile);
        // One URL only: neither attempt made during the request started a second one.
        QCOMPARE(fake_.urls.size(), 1);
        QCOMPARE(w.result(), int(QDialog::Accepted));
        // The fields are enabled again after the request ends.
        QVERIFY(w.txtNarocniskaSt->isEnabled() && w.txtGeslo->isEnabled());
    }

    void leavingEndsTheRequest_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("silentAt"); // the request that never gets its answer
        // The Esc rows differ in which request hangs: the login itself, or the explanation after
        // "0" refuses it.
        QTest::newRow("Esc") << "esc" << "give_user.php";
        QTest::newRow("cancel zone") << "cancel" << "give_user.php";
        QTest::newRow("close zone") << "close" << "give_user.php";
        QTest::newRow("window closed") << "window" << "give_user.php";
        QTest::newRow("Esc, explanation") << "esc" << "give_user_more.php";
    }

    // A service that never answers: the window's events run meanwhile, and
    // leaving the window ends the request and then leaves, with no message
    // and nothing stored.
    void leavingEndsTheRequest()
    {
        QFETCH(QString, how);
        QFETCH(QString, silentAt);
        SilentServer silent;
        QVERIFY(silent.port() > 0);
        SetHttpTransport(&fake_);
        // URLs other than the silent one are answered "0", a refusal, which leads to the
        // explanation request. The silent one is sent through a real CurlHttpTransport to the
        // local server, with the options recorded for this very call.
        fake_.answer = [&](const QString& url) {
            if (!url.contains(silentAt))
                return Body("0");
            // The URL's fourth '/'-separated section onward, the path and query after the host, is
            // kept and sent to the silent server.
            return CurlHttpTransport().get(QStringLiteral("http://127.0.0.1:%1/").arg(silent.port())
                                               + url.section(u'/', 3),
                                           fake_.options.last());
        };
        ServiceBaseAddress = QStringLiteral("http://lab.invalid/");
        const QByteArray before = ReadFileBytes(ConfigIniPath);
        frmPrijava w;
        w.show();
        fillLogin(w, QStringLiteral("1001"), QStringLiteral("demo"));
        int eventsRun = 0;
        QTimer counter;
        // A zero-interval timer fires on each pass of the event loop, so the count shows whether
        // events ran during the request.
        counter.setInterval(0);
        connect(&counter, &QTimer::timeout, [&eventsRun] { ++eventsRun; });
        QTimer leave;
        leave.setSingleShot(true);
        // The leave action fires 100 ms after the login starts, while the request hangs.
        leave.setInterval(100);
        connect(&leave, &QTimer::timeout, [&w, how] {
            if (how == QLatin1String("esc")) {
                QTest::keyClick(&w, Qt::Key_Escape);
            } else if (how == QLatin1String("window")) {
                w.close();
            } else {
                // Points the test uses as inside the cancel zone and inside the close zone; the
                // move picks the zone before the button is clicked.
                w.MouseMoveAt(how == QLatin1String("cancel") ? QPoint(150, 170) : QPoint(270, 10));
                QTest::mouseClick(w.picButton, Qt::LeftButton);
            }
        });
        counter.start();
        leave.start();
        w.RunCommand(QStringLiteral("Naprej"));
        // More than one tick shows the event loop kept running while the dialog waited.
        QVERIFY(eventsRun > 1);
        QVERIFY(!leave.isActive());
        QCOMPARE(w.result(), int(QDialog::Rejected));
        QVERIFY(!w.isVisible());
        QVERIFY(seams_->messages.isEmpty());
        QVERIFY(UserId.isEmpty());
        QCOMPARE(ReadFileBytes(ConfigIniPath), before);
        // Exactly one request reached the silent server, and it was ended when the dialog was
        // left.
        QCOMPARE(silent.connectionsSeen(), 1);
    }

    void proxyFromTheSettings_data()
    {
        QTest::addColumn<int>("useProxy");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        // "off" expects an empty host and port 0 even though ProxyName and ProxyPort are set
        // below.
        QTest::newRow("off") << 0 << "" << 0;
        QTest::newRow("on") << 1 << "proxy.example" << 3128;
    }

    void proxyFromTheSettings()
    {
        QFETCH(int, useProxy);
        QFETCH(QString, host);
        QFETCH(int, port);
        SetHttpTransport(&fake_);
        UseProxy = uint8_t(useProxy);
        ProxyName = QStringLiteral("proxy.example");
        ProxyPort = 3128;
        // "0" refuses the login, so two requests are made and each must carry the proxy settings.
        fake_.answer = [](const QString&) { return Body("0"); };
        frmPrijava w;
        fillLogin(w, QStringLiteral("1"), QStringLiteral("x"));
        w.RunCommand(QStringLiteral("Naprej"));
        // Both the login and the explanation request are checked, not only the first.
        QCOMPARE(fake_.options.size(), 2);
        for (const HttpOptions& o : fake_.options) {
            QCOMPARE(o.proxyHost, host);
            QCOMPARE(o.proxyPort, port);
        }
    }

    void startUpCancelEndsTheProgram_data()
    {
        QTest::addColumn<QString>("how");
        // With a request, the leave action comes while the silent server holds the login open.
        QTest::addColumn<bool>("duringRequest"); // while a service that never answers is asked
        QTest::newRow("Esc") << "esc" << false;
        QTest::newRow("cancel zone") << "cancel" << false;
        QTest::newRow("close zone") << "close" << false;
        QTest::newRow("Esc during the request") << "esc" << true;
        QTest::newRow("cancel zone during the request") << "cancel" << true;
    }

    void startUpCancelEndsTheProgram()
    {
        QFETCH(QString, how);
        QFETCH(bool, duringRequest);
        SilentServer silent;
        QVERIFY(silent.port() > 0);
        // The silent server never answers, so a started login stays open until the dialog is left.
        ServiceBaseAddress = QStringLiteral("http://127.0.0.1:%1/").arg(silent.port());
        bool opened = false;
        ShowStartUpLogin([&opened] { opened = true; });
        frmPrijava* w = nullptr;
        // Only a visible frmPrijava is taken as the one just shown.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<frmPrijava*>(top); p && p->isVisible())
                w = p;
        QVERIFY(w);
        const auto leave = [w, how] {
            if (how == QLatin1String("esc")) {
                QTest::keyClick(w->txtNarocniskaSt, Qt::Key_Escape);
                return;
            }
            w->MouseMoveAt(how == QLatin1String("cancel") ? QPoint(150, 170) : QPoint(270, 10));
            QTest::mouseClick(w->picButton, Qt::LeftButton);
        };
        if (duringRequest) {
            // Enter starts the login; the window's events run while it waits.
            fillLogin(*w, QStringLiteral("1001"), QStringLiteral("demo"));
            // Queued with timers, because the actions must run inside QCoreApplication::exec,
            // whose exit code the test checks.
            QTimer::singleShot(0, w, [w] { QTest::keyClick(w->txtGeslo, Qt::Key_Return); });
            // 100 ms gives the Return press time to start the login before leaving.
            QTimer::singleShot(100, w, leave);
        } else {
            QTimer::singleShot(0, w, leave);
        }
        QTimer guard;
        guard.setSingleShot(true);
        // Exits with 99 after 5 seconds, so a dialog that fails to end the program fails the
        // comparison instead of hanging the run.
        connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        guard.start(5000);
        // Leaving the start-up dialog ends the program with exit code 0, without calling the
        // callback.
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(!opened);
        QVERIFY(seams_->messages.isEmpty());
        // Only the row that logged in made a connection.
        QCOMPARE(silent.connectionsSeen(), duringRequest ? 1 : 0);
        // Deleted here, so later lookups of top-level frmPrijava windows do not find it.
        delete w;
    }

    void links_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<int>("link");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<bool>("browserWorks");
        QTest::addColumn<bool>("toldNotOpened");
        // The address is the base, the link's path, then the lab id and language from init:
        // "register/" for link 1 and "send-password/" for link 2.
        QTest::newRow("registration") << "http://lab.example/" << 1 << "http://lab.example/register/?id_mzt=1&l=en"
                                      << true << false;
        QTest::newRow("forgotten password, https")
            << "https://lab.example/" << 2 << "https://lab.example/send-password/?id_mzt=1&l=en" << true << false;
        QTest::newRow("no browser") << "http://lab.example/" << 1 << "http://lab.example/register/?id_mzt=1&l=en"
                                    << false << true;
        // A file: base or a plain path is not passed on to be opened, and the user is told so.
        QTest::newRow("a local file is not opened") << "file:///tmp/" << 1 << "" << true << true;
        QTest::newRow("a program is not opened") << "/usr/bin/" << 1 << "" << true << true;
    }

    void links()
    {
        QFETCH(QString, base);
        QFETCH(int, link);
        QFETCH(QString, opened);
        QFETCH(bool, browserWorks);
        QFETCH(bool, toldNotOpened);
        ServiceBaseAddress = base;
        // False makes the open fail, as when there is no browser, which leads to a message.
        seams_->openSucceeds = browserWorks;
        frmPrijava w;
        w.show();
        QTest::mouseClick(w.lblLink[link], Qt::LeftButton);
        QCOMPARE(seams_->opened, opened.isEmpty() ? QStringList() : QStringList{opened});
        QCOMPARE(seams_->messages.size(), toldNotOpened ? 1 : 0);
        if (toldNotOpened)
            QCOMPARE(seams_->messages[0].text.section("\r\n", 0, 0), ResText(1236));
    }

    void hover_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("hoverLink");
        // Each row gives a point, the command expected there ("" for none), and the link expected
        // to be highlighted (-1 for none).
        QTest::newRow("close") << QPoint(267, 7) << "Zapri" << -1;
        QTest::newRow("close, far corner") << QPoint(289, 25) << "Zapri" << -1;
        QTest::newRow("cancel") << QPoint(104, 184) << "Preklici" << -1;
        QTest::newRow("next") << QPoint(284, 162) << "Naprej" << -1;
        QTest::newRow("between the buttons") << QPoint(194, 170) << "" << -1;
        QTest::newRow("face") << QPoint(50, 140) << "" << -1;
        QTest::newRow("link 1") << QPoint(120, 110) << "" << 1;
        QTest::newRow("link 2") << QPoint(120, 125) << "" << 2;
    }

    void hover()
    {
        QFETCH(QPoint, at);
        QFETCH(QString, command);
        QFETCH(int, hoverLink);
        // Called directly, and through the mouse (which reaches the labels first).
        for (bool mouse : {false, true}) {
            frmPrijava w;
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            auto move = [&](QPoint p) { mouse ? QTest::mouseMove(&w, p) : w.MouseMoveAt(p); };
            move(QPoint(60, 140));
            // A link is highlighted first, so every row also checks that moving away clears the
            // highlight.
            move(QPoint(120, 110)); // a link highlighted first
            QCOMPARE(int(w.HoverLink()), 1);
            move(at);
            QCOMPARE(w.ButtonCommand(), command);
            // The button picture shows only over a zone that has a command.
            QCOMPARE(w.picButton->isVisible(), !command.isEmpty());
            QCOMPARE(int(w.HoverLink()), hoverLink);
            for (int i : {1, 2}) {
                // The highlighted link is underlined and red; the other is black with no
                // underline.
                QCOMPARE(w.lblLink[i]->font().underline(), i == hoverLink);
                QCOMPARE(w.lblLink[i]->palette().color(QPalette::WindowText),
                         i == hoverLink ? QColor(Qt::red) : QColor(Qt::black));
            }
        }
    }

    void activationAfterAnotherWindow_data()
    {
        QTest::addColumn<QString>("between");
        QTest::addColumn<QString>("number");
        // Whether the number is refilled from UserId depends on which window was active before the
        // dialog was activated again.
        QTest::newRow("a message box keeps what was typed") << "message box" << "1002";
        QTest::newRow("another program keeps it") << "none" << "1002";
        QTest::newRow("another window of the program refills it") << "window" << "1001";
    }

    void activationAfterAnotherWindow()
    {
        QFETCH(QString, between);
        QFETCH(QString, number);
        UserId = QStringLiteral("1001");
        frmPrijava w;
        w.show();
        QApplication::setActiveWindow(&w);
        // "1002" differs from UserId, so a refill shows up as "1001".
        fillLogin(w, QStringLiteral("1002"), QString());
        QMessageBox box;
        QDialog other;
        QWidget* next = between == QLatin1String("message box") ? static_cast<QWidget*>(&box)
            : between == QLatin1String("window")                 ? &other
                                                                 : nullptr;
        if (next)
            next->show();
        // In the "none" row no window of the program becomes active in between.
        QApplication::setActiveWindow(next);
        QApplication::setActiveWindow(&w);
        QCOMPARE(w.txtNarocniskaSt->text(), number);
    }

    void activationFillsTheNumber()
    {
        UserId = QStringLiteral("1001");
        frmPrijava w;
        w.show();
        QApplication::setActiveWindow(&w);
        // Activation fills the number from UserId and, as checked next, moves focus to the
        // password field.
        QCOMPARE(w.txtNarocniskaSt->text(), QStringLiteral("1001"));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.txtGeslo));
        QCOMPARE(w.txtGeslo->echoMode(), QLineEdit::Password);
        // Both fields accept at most 10 characters, and the password is masked.
        QCOMPARE(w.txtGeslo->maxLength(), 10);
        QCOMPARE(w.txtNarocniskaSt->maxLength(), 10);
    }

    // docs/checkout_login.png when LUMORA_SHOTS names a folder (run under Xvfb).
    void screenshot()
    {
        // Skipped unless LUMORA_SHOTS is set; its value is the folder the picture is saved in.
        if (!qEnvironmentVariableIsSet("LUMORA_SHOTS"))
            QSKIP("LUMORA_SHOTS not set");
        UserId = QStringLiteral("1001");
        frmPrijava w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.txtGeslo->setText(QStringLiteral("secret"));
        // The grab shows the number filled from UserId and the masked password.
        QVERIFY(w.grab().save(qEnvironmentVariable("LUMORA_SHOTS") + "/checkout_login.png"));
    }
};

// QTEST_MAIN creates the QApplication the widget tests need and runs every private slot in
// declaration order.
QTEST_MAIN(TstLogin)
#include "tst_login.moc"

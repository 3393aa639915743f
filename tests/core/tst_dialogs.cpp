#include "aboutbox.h"
#include "frmmsgbox.h"
#include "frmproxy.h"
#include "settings.h"
#include "testsupport.h"

#include <QLineEdit>
#include "globals.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// Runs `act` on the modal dialog of type T once it shows.
template <typename T, typename F>
static void whenShown(F act)
{
    QTimer::singleShot(0, [act] {
        T* box = qobject_cast<T*>(QApplication::activeModalWidget());
        QVERIFY(box);
        act(box);
    });
}

class TstDialogs : public QObject {
    Q_OBJECT
private slots:
    void init() { ResetGlobals(); }
    void questionAnswers_data();
    void questionAnswers();
    void questionIgnoresEscapeAndClose();
    void aboutShowsVersion();
    void proxyWritesAndReads_data();
    void proxyWritesAndReads();
    void proxyCancelChangesNothing();
    void proxyShowsStoredPorts_data();
    void proxyShowsStoredPorts();
};

void TstDialogs::questionAnswers_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("tick");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("warn");
    QTest::newRow("enter is yes") << "enter" << false << true << true;
    QTest::newRow("yes unticked") << "yes" << false << true << true;
    QTest::newRow("no ticked") << "no" << true << false << false;
    QTest::newRow("yes ticked") << "yes" << true << true << false;
    QTest::newRow("no unticked") << "no" << false << false << true;
}

void TstDialogs::questionAnswers()
{
    QFETCH(QString, how);
    QFETCH(bool, tick);
    QFETCH(bool, yes);
    QFETCH(bool, warn);
    WarnLowResolution = !warn; // every answer sets it afresh
    MsgBoxYes = !yes;
    whenShown<frmMsgBox>([how, tick](frmMsgBox* box) {
        QVERIFY(!box->chkOption->isChecked());
        if (tick)
            box->chkOption->setChecked(true);
        if (how == "enter")
            QTest::keyClick(box, Qt::Key_Return);
        else
            QTest::mouseClick(how == "yes" ? box->cmdYes : box->cmdNo, Qt::LeftButton);
    });
    AskQuestion("Add it anyway?", "Do not ask again");
    QCOMPARE(MsgBoxYes, yes);
    QCOMPARE(WarnLowResolution, warn);
}

void TstDialogs::questionIgnoresEscapeAndClose()
{
    MsgBoxYes = false;
    bool stillOpen = false;
    whenShown<frmMsgBox>([&stillOpen](frmMsgBox* box) {
        QTest::keyClick(box, Qt::Key_Escape);
        box->close();
        stillOpen = box->isVisible();
        QTest::mouseClick(box->cmdYes, Qt::LeftButton);
    });
    AskQuestion("q", "c");
    QVERIFY(stillOpen);
    QVERIFY(MsgBoxYes);
}

void TstDialogs::aboutShowsVersion()
{
    AboutBox box;
    QCOMPARE(AboutBox::VersionText(), QStringLiteral("6.1.0"));
    QVERIFY(box.lbVersion->text().endsWith("6.1.0"));
    QVERIFY(!box.lbCopyright->text().isEmpty());
    whenShown<AboutBox>([](AboutBox* b) { QTest::keyClick(b, Qt::Key_Escape); });
    QCOMPARE(box.exec(), int(QDialog::Rejected));
}

void TstDialogs::proxyWritesAndReads_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("ftpPort");
    QTest::addColumn<bool>("use");
    QTest::addColumn<int>("portValue");
    QTest::addColumn<int>("ftpValue");
    QTest::addColumn<int>("ftpNextStart");
    QTest::newRow("plain") << "8080" << "2121" << true << 8080 << 2121 << 2121;
    QTest::newRow("letter after digits") << "80a" << "21" << false << 80 << 21 << 21;
    QTest::newRow("empty ftp port") << "3128" << "" << true << 3128 << 0 << 21;
}

void TstDialogs::proxyWritesAndReads()
{
    QFETCH(QString, port);
    QFETCH(QString, ftpPort);
    QFETCH(bool, use);
    QFETCH(int, portValue);
    QFETCH(int, ftpValue);
    QFETCH(int, ftpNextStart);
    TempAppDir app;
    app.write("config.ini", "[General]\r\nID_MZT=1\r\n");
    frmProxy dlg;
    dlg.txtProxyName->setText("proxy.example");
    dlg.txtProxyPort->setText(port);
    dlg.txtProxyFTPPort->setText(ftpPort);
    dlg.chkProxy->setChecked(use);
    QTest::mouseClick(dlg.cmdOK, Qt::LeftButton);
    QCOMPARE(ProxyName, QStringLiteral("proxy.example"));
    QCOMPARE(int(ProxyPort), portValue);
    QCOMPARE(int(ProxyFTPPort), ftpValue);
    QCOMPARE(int(UseProxy), use ? 1 : 0);
    QCOMPARE(ReadIniValue("Proxy", "ProxyPort", ConfigIniPath, "?"), port.isEmpty() ? "?" : port);
    // The next start reads the file again.
    ResetGlobals();
    AppPath = app.path();
    ConfigIniPath = app.file("config.ini");
    ReadConfigIni();
    QCOMPARE(int(ProxyFTPPort), ftpNextStart);
    QCOMPARE(int(UseProxy), use ? 1 : 0);
}

void TstDialogs::proxyCancelChangesNothing()
{
    TempAppDir app;
    const QByteArray before = "[Proxy]\r\nProxyName=a\r\n";
    app.write("config.ini", before);
    ProxyName = "a";
    frmProxy dlg;
    dlg.txtProxyName->setText("changed");
    QTimer::singleShot(0, [&dlg] { QTest::keyClick(&dlg, Qt::Key_Escape); });
    dlg.exec();
    QCOMPARE(ProxyName, QStringLiteral("a"));
    QFile f(app.file("config.ini"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
}

void TstDialogs::proxyShowsStoredPorts_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("typing stops at four") << 808 << "05" << "8080";
    QTest::newRow("zero") << 0 << "" << "0";
    QTest::newRow("five-digit port shown whole") << 12345 << "" << "12345";
    QTest::newRow("five-digit port, no more typed") << 12345 << "6" << "12345";
}

void TstDialogs::proxyShowsStoredPorts()
{
    QFETCH(int, stored);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    TempAppDir app;
    app.write("config.ini", "[General]\r\nID_MZT=1\r\n");
    ProxyPort = int16_t(stored);
    ProxyFTPPort = int16_t(stored);
    frmProxy dlg;
    for (QLineEdit* box : {dlg.txtProxyPort, dlg.txtProxyFTPPort}) {
        box->setFocus();
        box->end(false);
        QTest::keyClicks(box, typed);
        QCOMPARE(box->text(), shown);
    }
    QTest::mouseClick(dlg.cmdOK, Qt::LeftButton);
    QCOMPARE(int(ProxyPort), shown.toInt());
    QCOMPARE(int(ProxyFTPPort), shown.toInt());
    QCOMPARE(ReadIniValue("Proxy", "ProxyPort", ConfigIniPath, "?"), shown);
    QCOMPARE(ReadIniValue("Proxy", "ProxyFTPPort", ConfigIniPath, "?"), shown);
}

QTEST_MAIN(TstDialogs)
#include "tst_dialogs.moc"

/*
 * Qt Test cases for the program's modal dialogs: the yes/no question box, the about box, the proxy
 * settings form and the message boxes raised through QtSeams. A modal dialog blocks in its exec or
 * asking call, so each test queues its clicks or key presses with whenShown before making that
 * call, and the queued code runs inside the dialog's own event loop. init resets the program's
 * globals before every test and every data row, so MsgBoxYes, WarnLowResolution and the proxy
 * values start fresh. The proxy tests also build a temporary program folder whose config.ini the
 * form reads and writes.
 */
#include "aboutbox.h"
#include "frmmsgbox.h"
#include "frmproxy.h"
#include "loadres.h"
#include "settings.h"
#include "testsupport.h"

#include <QLineEdit>
#include "globals.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeySequence>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// Runs `act` on the modal dialog of type T once it shows.
template <typename T, typename F>
static void whenShown(F act)
{
    // A zero-delay timer fires only once control reaches an event loop, here the modal loop
    // entered by the call that shows the dialog, so whenShown must be called before that call,
    // never after it.
    QTimer::singleShot(0, [act] {
        // If the active modal widget is not a T, the cast gives null and QVERIFY fails the test,
        // leaving the lambda before act runs.
        T* box = qobject_cast<T*>(QApplication::activeModalWidget());
        QVERIFY(box);
        act(box);
    });
}

class TstDialogs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { LUMORA_REQUIRE_BUILT_APP(); }
    // Qt Test runs init before each data row as well, so rows of one test never see each other's
    // global values.
    void init() { ResetGlobals(); }
    void questionAnswers_data();
    void questionAnswers();
    void questionIgnoresEscapeAndClose();
    void aboutShowsVersion();
    void aboutLogoOnDialogFace();
    void proxyWritesAndReads_data();
    void proxyWritesAndReads();
    void proxyCancelChangesNothing();
    void proxyShowsStoredPorts_data();
    void proxyShowsStoredPorts();
    void enterPressesFocusedButton_data();
    void enterPressesFocusedButton();
    void questionShowsPlainText();
    void messageShowsPlainText();
    void messageCentredOnItsWindow_data();
    void messageCentredOnItsWindow();
};

void TstDialogs::questionAnswers_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("tick");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("warn");
    // The columns are how the box is answered, whether the option box is ticked first, and the
    // expected MsgBoxYes and WarnLowResolution. Enter counts as yes, and the warning ends false
    // exactly in the ticked rows, whatever the answer.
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
    // Both globals start opposite to the expected result, so the final comparisons pass only if
    // AskQuestion wrote them.
    WarnLowResolution = !warn; // every answer sets it afresh
    MsgBoxYes = !yes;
    whenShown<frmMsgBox>([how, tick](frmMsgBox* box) {
        // The option box must start unticked each time the question is shown.
        QVERIFY(!box->chkOption->isChecked());
        if (tick)
            box->chkOption->setChecked(true);
        if (how == "enter")
            QTest::keyClick(box, Qt::Key_Return);
        else
            QTest::mouseClick(how == "yes" ? box->cmdYes : box->cmdNo, Qt::LeftButton);
    });
    // AskQuestion blocks until the queued lambda answers, and only then are the globals compared.
    AskQuestion("Add it anyway?", "Do not ask again");
    QCOMPARE(MsgBoxYes, yes);
    QCOMPARE(WarnLowResolution, warn);
}

void TstDialogs::questionIgnoresEscapeAndClose()
{
    // Starting from false lets the last check prove that the Yes click, and nothing before it,
    // ended the question.
    MsgBoxYes = false;
    bool stillOpen = false;
    whenShown<frmMsgBox>([&stillOpen](frmMsgBox* box) {
        // Escape and close() are both tried before stillOpen is read, so the test shows the box
        // survived both. The later click on Yes is what ends the modal loop and lets AskQuestion
        // return.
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
    // Escape on the about box rejects it, so exec must return Rejected rather than Accepted.
    whenShown<AboutBox>([](AboutBox* b) { QTest::keyClick(b, Qt::Key_Escape); });
    QCOMPARE(box.exec(), int(QDialog::Rejected));
}

// The logo's background is the about box's own colour: no grey patch around it.
void TstDialogs::aboutLogoOnDialogFace()
{
    TempAppDir app(true);
    // The resource name is pointed at the temporary folder's Language.dll only while bitmap 999
    // loads, then set back to empty so the setting does not carry into later tests.
    Res.setDllName(app.file("Language.dll"));
    const QImage logo = ResBitmap(999);
    Res.setDllName({});
    QVERIFY(!logo.isNull());
    AboutBox box;
    const QRgb face = box.palette().color(QPalette::Window).rgb();
    // The shipped bitmap is drawn on that colour already.
    QCOMPARE(QColor(logo.pixel(0, 0)), QColor(face));
    // Any logo's background becomes it.
    QImage grey(4, 4, QImage::Format_RGB32);
    // A 4x4 grey image with one dark pixel at (2,2): the grey corners (0,0) and (3,3) must turn
    // into the face colour while (2,2) keeps (10, 20, 30).
    grey.fill(qRgb(200, 200, 200));
    grey.setPixel(2, 2, qRgb(10, 20, 30));
    const QImage shown = AboutBox::OnDialogFace(grey, QColor(face));
    QCOMPARE(QColor(shown.pixel(0, 0)), QColor(face));
    QCOMPARE(QColor(shown.pixel(3, 3)), QColor(face));
    QCOMPARE(QColor(shown.pixel(2, 2)), QColor(10, 20, 30));
}

void TstDialogs::proxyWritesAndReads_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("ftpPort");
    QTest::addColumn<bool>("use");
    QTest::addColumn<int>("portValue");
    QTest::addColumn<int>("ftpValue");
    QTest::addColumn<int>("ftpNextStart");
    // Ports are read from their leading digits, so "80a" gives 80. An empty FTP port is 0 in
    // memory after OK, but a fresh read of the file gives 21.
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
    // config.ini holds only a General section, so no Proxy key exists until OK writes one.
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
    // The file keeps the text as typed, for example "80a", while ProxyPort holds the parsed 80.
    QCOMPARE(ReadIniValue("Proxy", "ProxyPort", ConfigIniPath, "?"), port.isEmpty() ? "?" : port);
    // The next start reads the file again.
    ResetGlobals();
    // After the reset, the program folder and config path are pointed back at the temporary
    // folder, because ReadConfigIni reads from ConfigIniPath.
    AppPath = app.path();
    ConfigIniPath = app.file("config.ini");
    ReadConfigIni();
    QCOMPARE(int(ProxyFTPPort), ftpNextStart);
    QCOMPARE(int(UseProxy), use ? 1 : 0);
}

void TstDialogs::proxyCancelChangesNothing()
{
    TempAppDir app;
    // The file's bytes are compared exactly after Cancel, so Cancel must neither rewrite
    // config.ini nor change ProxyName.
    const QByteArray before = "[Proxy]\r\nProxyName=a\r\n";
    app.write("config.ini", before);
    ProxyName = "a";
    frmProxy dlg;
    dlg.txtProxyName->setText("changed");
    // The Escape press is queued before exec, so it runs inside the dialog's loop and rejects it.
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
    // Typing stops at four characters: 808 with "05" typed becomes "8080". A stored five-digit
    // port is still shown whole, and typing "6" after it adds nothing.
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
    // Both ports are int16_t, and 12345 still fits in that range.
    ProxyPort = int16_t(stored);
    ProxyFTPPort = int16_t(stored);
    frmProxy dlg;
    for (QLineEdit* box : {dlg.txtProxyPort, dlg.txtProxyFTPPort}) {
        box->setFocus();
        // The cursor moves to the end without selecting, so the typed keys are appended to the
        // shown port.
        box->end(false);
        QTest::keyClicks(box, typed);
        QCOMPARE(box->text(), shown);
    }
    QTest::mouseClick(dlg.cmdOK, Qt::LeftButton);
    // OK keeps the shown text: the globals get its number and the file gets the same text for both
    // ports.
    QCOMPARE(int(ProxyPort), shown.toInt());
    QCOMPARE(int(ProxyFTPPort), shown.toInt());
    QCOMPARE(ReadIniValue("Proxy", "ProxyPort", ConfigIniPath, "?"), shown);
    QCOMPARE(ReadIniValue("Proxy", "ProxyFTPPort", ConfigIniPath, "?"), shown);
}

// Gives `w` the keyboard focus in its active window and presses Enter there.
static void enterOn(QWidget* w)
{
    QWidget* window = w->window();
    // Key focus takes effect only in the active window, so the window is activated and awaited
    // first. The focus check then makes sure Enter reaches w itself.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    w->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), w);
    QTest::keyClick(w, Qt::Key_Return);
}

void TstDialogs::enterPressesFocusedButton_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("pressed");
    // focus names the widget to focus, by object name or, for a message box, by button text.
    // Focusing a check box or text box makes Enter press the default button, yes or ok.
    QTest::newRow("question, yes focused") << "question" << "cmdYes" << "yes";
    QTest::newRow("question, no focused") << "question" << "cmdNo" << "no";
    QTest::newRow("question, check box focused: default") << "question" << "chkOption" << "yes";
    QTest::newRow("proxy, ok focused") << "proxy" << "cmdOK" << "ok";
    QTest::newRow("proxy, cancel focused") << "proxy" << "cmdCancel" << "cancel";
    QTest::newRow("proxy, text box focused: default") << "proxy" << "txtProxyName" << "ok";
    QTest::newRow("about, ok focused") << "about" << "butOK" << "ok";
    QTest::newRow("message, yes focused") << "message" << "Yes" << "yes";
    QTest::newRow("message, no focused") << "message" << "No" << "no";
    QTest::newRow("message, cancel focused") << "message" << "Cancel" << "cancel";
}

void TstDialogs::enterPressesFocusedButton()
{
    QFETCH(QString, dialog);
    QFETCH(QString, focus);
    QFETCH(QString, pressed);
    TempAppDir app;
    app.write("config.ini", "[General]\r\nID_MZT=1\r\n");
    bool ignored = false; // Enter left the dialog open
    // The widget is looked up by object name first. Failing that, a push button is matched by its
    // text with the '&' markers removed, so "&Yes" matches "Yes".
    auto pressOn = [focus, &ignored](QWidget* box) {
        QWidget* target = box->findChild<QWidget*>(focus);
        if (!target) // a message box's buttons are found by their text
            for (QPushButton* b : box->findChildren<QPushButton*>())
                if (b->text().remove(u'&') == focus)
                    target = b;
        QVERIFY2(target, qPrintable(focus));
        enterOn(target);
        // If Enter left the dialog open, the test records it and closes the dialog so the blocking
        // call returns. A question box is closed through Yes, because it ignores Escape and close.
        if (box->isVisible()) {
            ignored = true;
            if (auto* question = qobject_cast<frmMsgBox*>(box))
                question->cmdYes->click();
            else
                static_cast<QDialog*>(box)->reject();
        }
    };
    QString got;
    if (dialog == "question") {
        whenShown<frmMsgBox>(pressOn);
        AskQuestion("q", "c");
        got = MsgBoxYes ? "yes" : "no";
    } else if (dialog == "proxy") {
        frmProxy dlg;
        whenShown<frmProxy>(pressOn);
        got = dlg.exec() == QDialog::Accepted ? "ok" : "cancel";
    } else if (dialog == "about") {
        AboutBox box;
        whenShown<AboutBox>(pressOn);
        got = box.exec() == QDialog::Accepted ? "ok" : "cancel";
    } else {
        whenShown<QMessageBox>(pressOn);
        // The three results are mapped to the same words as the data rows; any result other than
        // Yes or No counts as cancel.
        const MsgResult r = QtSeams().message("q", "t", MsgIcon::Question, MsgButtons::YesNoCancel);
        got = r == MsgResult::Yes ? "yes" : r == MsgResult::No ? "no" : "cancel";
    }
    QVERIFY(!ignored);
    QCOMPARE(got, pressed);
}

// Outside text (a lab's format label) in markup is shown as written.
void TstDialogs::questionShowsPlainText()
{
    // The text carries tags, an image reference and an entity, and all of it must appear exactly
    // as written, with the label in plain-text format.
    const QString msg = "Format <b>10x15</b><img src=\"file:///etc/passwd\"> &amp; more?";
    const QString check = "Don't & <i>ask</i>";
    QString shownMsg, shownCheck;
    Qt::TextFormat format = Qt::AutoText;
    QKeySequence mnemonic;
    whenShown<frmMsgBox>([&](frmMsgBox* box) {
        shownMsg = box->lblMsg->text();
        format = box->lblMsg->textFormat();
        shownCheck = box->chkOption->text();
        // An empty mnemonic means no '&' in the shown check box text marks a shortcut.
        mnemonic = QKeySequence::mnemonic(shownCheck);
        QTest::mouseClick(box->cmdNo, Qt::LeftButton);
    });
    AskQuestion(msg, check);
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(shownMsg, msg);
    // The check box shows every "&" as written: none becomes a shortcut.
    QVERIFY(mnemonic.isEmpty());
    // Each '&' is shown doubled, so "Don't & <i>ask</i>" appears as "Don't && <i>ask</i>", and
    // undoing the doubling gives back the text passed in.
    QCOMPARE(shownCheck.replace("&&", "&"), check);
}

void TstDialogs::messageShowsPlainText()
{
    const QString text = "Reply: <a href=\"file:///etc\">here</a>";
    QString shown;
    Qt::TextFormat format = Qt::AutoText;
    whenShown<QMessageBox>([&](QMessageBox* box) {
        shown = box->text();
        format = box->textFormat();
        // accept ends the box's modal loop so message returns.
        box->accept();
    });
    QtSeams().message(text, "t", MsgIcon::Warning, MsgButtons::Ok);
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(shown, text);
}

void TstDialogs::messageCentredOnItsWindow_data()
{
    QTest::addColumn<bool>("active");
    QTest::newRow("window active") << true;
    QTest::newRow("no window active") << false; // as under a desktop that activates none
}

// A message box stands in the middle of the window it belongs to, wherever that is.
void TstDialogs::messageCentredOnItsWindow()
{
    QFETCH(bool, active);
    // A frameless owner at (60, 40) sized 500x420 has a known frame, whose centre the box's centre
    // is measured against.
    QWidget owner(nullptr, Qt::FramelessWindowHint);
    owner.setGeometry(60, 40, 500, 420);
    owner.show();
    owner.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&owner));
    if (!active) {
        // With no active window, the box must still find the owner and centre on it.
        QApplication::setActiveWindow(nullptr);
        QVERIFY(!QApplication::activeWindow());
    }
    QPoint centre;
    whenShown<QMessageBox>([&centre](QMessageBox* box) {
        centre = box->frameGeometry().center();
        box->accept();
    });
    QtSeams().message("The order has been changed.\nDo you want to save it?", "t", MsgIcon::Question,
                      MsgButtons::YesNoCancel);
    const QPoint off = centre - owner.frameGeometry().center();
    // Up to two pixels in all are allowed, since QRect::center rounds to whole pixels. An offset
    // of (1, 1) passes.
    QVERIFY2(off.manhattanLength() <= 2, qPrintable(QStringLiteral("%1, %2").arg(off.x()).arg(off.y())));
}

QTEST_MAIN(TstDialogs)
#include "tst_dialogs.moc"

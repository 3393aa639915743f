#include "aboutbox.h"
#include "frmmsgbox.h"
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

QTEST_MAIN(TstDialogs)
#include "tst_dialogs.moc"

/*
 * Qt Test cases for the checkout windows: the paper and crop choice (frmVrstaFotografij), the
 * customer data step (frmNarocnik), the other-address dialog (frmNaslov), and the whole chain that
 * RunCheckout drives from the login (frmPrijava) through to a summary step. Each test function
 * starts from globals reset in init, with a TestSeams that records shown messages and a temporary
 * application folder whose Language.dll feeds ResText. The chain tests start a LocalLab, point
 * ServiceBaseAddress at it and replace the summary with a lambda through SetSummaryStep. Because
 * RunCheckout blocks in modal loops, a ModalScript polls from a timer and acts on each window as
 * it comes up.
 */
#include "checkoutchain.h"
#include "frmnaslov.h"
#include "frmnarocnik.h"
#include "frmprijava.h"
#include "frmvrstafotografij.h"

#include "globals.h"
#include "inifile.h"
#include "loadres.h"
#include "locallab.h"
#include "messages.h"
#include "settings.h"
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

#include <deque>
#include <functional>

namespace {

// Acts on the checkout windows as they come up modally: each step waits for
// a visible modal window of its class, then runs.
class ModalScript : public QObject {
public:
    // One scripted action: window must equal the exact meta-object class name of the active modal
    // window, and act gets that window once it matches.
    struct Step {
        QString window;
        std::function<void(QWidget*)> act;
    };
    // Consumed from the front, one per matching window, so the order here must be the order the
    // chain shows its windows.
    std::deque<Step> steps;
    QStringList seen; // class of each window acted on
    // Set by the single-shot watchdog 15 s after start; from then on tick closes every chain
    // window it meets instead of acting on it.
    bool stalled = false;

    // Polls every 5 ms. Both lambdas use this object as context, so they are disconnected when the
    // script is destroyed.
    ModalScript()
    {
        timer_.setInterval(5);
        connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
        watchdog_.setSingleShot(true);
        connect(&watchdog_, &QTimer::timeout, this, [this] { stalled = true; });
    }
    // Must run before RunCheckout: that call does not return until the chain ends, and the timer
    // fires from inside its modal event loops.
    void start()
    {
        timer_.start();
        watchdog_.start(15000);
    }
    // Call after RunCheckout returns, so the watchdog cannot flip stalled after the chain has
    // already ended.
    void stop()
    {
        timer_.stop();
        watchdog_.stop();
    }

private:
    // One poll: acts on at most one window per timeout, and only when no earlier action is still
    // running.
    void tick()
    {
        // Windows that are not ChainWindow, such as an address dialog, give null here and are left
        // to whatever opened them.
        auto* w = qobject_cast<ChainWindow*>(QApplication::activeModalWidget());
        // busy_ keeps a timeout that fires inside an event loop entered by act or RunCommand from
        // acting on a window at the same time.
        if (!w || !w->isVisible() || busy_)
            return;
        // Also taken when the steps are used up, so a chain that shows more windows than scripted
        // still returns; such a window is closed and is not added to seen.
        if (stalled || steps.empty()) {
            // Ends whatever is left open so the test cannot hang.
            busy_ = true;
            w->RunCommand(qobject_cast<frmPrijava*>(w) ? QStringLiteral("Preklici") : QStringLiteral("Zapri"));
            busy_ = false;
            return;
        }
        // A different window being up is not an error: the script waits, and if the scripted
        // window never comes, the watchdog ends the run and stalled fails the test.
        if (QString::fromLatin1(w->metaObject()->className()) != steps.front().window)
            return;
        // Copied before pop_front, which destroys the front element a reference would point to.
        Step step = steps.front();
        steps.pop_front();
        seen << step.window;
        busy_ = true;
        step.act(w);
        busy_ = false;
    }

    QTimer timer_;
    QTimer watchdog_;
    bool busy_ = false;
};

// Builds a step action that only sends one command word. The static_cast relies on tick having
// already checked that the window is a ChainWindow.
std::function<void(QWidget*)> Command(const QString& word)
{
    return [word](QWidget* w) { static_cast<ChainWindow*>(w)->RunCommand(word); };
}

// Counts every existing widget whose class is or derives from className, visible or hidden. The
// chain tests expect 0 after RunCheckout, meaning every step window was destroyed.
int LiveWindows(const char* className)
{
    int n = 0;
    for (QWidget* w : QApplication::allWidgets())
        if (w->inherits(className))
            ++n;
    return n;
}

} // namespace

// Test fixture. seams_ and app_ are created in init and deleted in cleanup, so each test function
// gets its own message record and application folder.
class TstCheckoutSteps : public QObject {
    Q_OBJECT

    TestSeams* seams_ = nullptr;
    TempAppDir* app_ = nullptr;

    // Maps each recorded message, in order, to the resource id whose text it equals after
    // ReplaceNl. A text matching none of the listed ids gives -1. For example, a single warning
    // whose text is ResText(1040) gives {1040}.
    QList<int> messageIds() const
    {
        QList<int> ids;
        for (const RecordedMessage& m : seams_->messages) {
            int id = -1;
            for (int known : {1039, 1040, 1005, 1320, 1322})
                if (m.text == ReplaceNl(ResText(known), NlMode::AnyCase))
                    id = known;
            ids << id;
        }
        return ids;
    }

    // Writes one key of the [User] section in the config INI, the same section the customer window
    // reads.
    static void writeUser(const char* key, const QString& value)
    {
        WriteIniValue(QStringLiteral("User"), QLatin1String(key), value, ConfigIniPath);
    }
    // Returns the stored text as it is in the file, or "<missing>" when the key is absent, so a
    // failed compare shows the absence instead of an empty string.
    static QString rawUser(const char* key)
    {
        return IniRead(ConfigIniPath, QStringLiteral("User"), QLatin1String(key)).value_or(QStringLiteral("<missing>"));
    }

private slots:
    void initTestCase() { LUMORA_REQUIRE_BUILT_APP(); }
    // Baseline for every test: both papers, both crops, pick-up and post all allowed, and two
    // branches in OfficeList, (1, "Ljubljana Center") and (7, "Center"). Tests change only what
    // they test.
    void init()
    {
        ResetGlobals();
        seams_ = new TestSeams;
        app_ = new TempAppDir(true);
        // Points ResText at the copy inside the temporary folder. cleanup clears it before
        // deleting that folder.
        Res.setDllName(app_->file(QStringLiteral("Language.dll")));
        LabId = 1;
        LangCode = QStringLiteral("en");
        GlossyEnabled = LustreEnabled = FillEnabled = FitEnabled = true;
        PersonallyEnabled = SendByPostEnabled = true;
        OfficeList = QStringLiteral("1|Ljubljana Center|7|Center");
        ShippingText = QStringLiteral("Shipping 3,90 EUR");
    }

    // The summary lambdas installed by the chain tests capture locals by reference. Clearing the
    // step here keeps a later test from calling into a finished test's stack.
    void cleanup()
    {
        SetSummaryStep({});
        Res.setDllName({});
        delete app_;
        app_ = nullptr;
        delete seams_;
        seams_ = nullptr;
    }

    // ---- paper and crop ----

    void paperPresets_data()
    {
        // Each row is used twice by paperPresets, once for the surface group and once for the crop
        // group; enabled0 and enabled1 are the expected enabled states of the two radios, and
        // stored is the index Naprej must store.
        QTest::addColumn<bool>("first");  // glossy / fill allowed
        QTest::addColumn<bool>("second"); // lustre / fit allowed
        QTest::addColumn<bool>("enabled0");
        QTest::addColumn<bool>("enabled1");
        QTest::addColumn<int>("stored");
        QTest::newRow("both") << true << true << true << true << 0;
        QTest::newRow("first only") << true << false << true << false << 0;
        QTest::newRow("second only") << false << true << false << true << 1;
        // With neither option allowed, the first radio is still enabled and preset, and 0 is
        // stored.
        QTest::newRow("neither") << false << false << true << false << 0;
    }

    // For each group, the other group is fixed to first-allowed only, so its preset must be 0. In
    // the surface pass, Fill is true and Fit is false, so FillFitMode must come out 0.
    void paperPresets()
    {
        QFETCH(bool, first);
        QFETCH(bool, second);
        QFETCH(bool, enabled0);
        QFETCH(bool, enabled1);
        QFETCH(int, stored);
        for (bool surface : {true, false}) {
            GlossyEnabled = surface ? first : true;
            LustreEnabled = surface ? second : false;
            FillEnabled = surface ? true : first;
            FitEnabled = surface ? false : second;
            // Both start at -1, so the value read after Naprej comes from the window's own preset
            // and not from the previous pass.
            SurfaceType = FillFitMode = -1;
            frmVrstaFotografij w;
            // Points at the two radios of the group under test, index 0 for glossy or fill and
            // index 1 for lustre or fit.
            QRadioButton* const* opt = surface ? w.optSurfaceType : w.optCrop;
            QCOMPARE(opt[0]->isEnabled(), enabled0);
            QCOMPARE(opt[1]->isEnabled(), enabled1);
            QCOMPARE(opt[0]->isChecked(), stored == 0);
            QCOMPARE(opt[1]->isChecked(), stored == 1);
            w.RunCommand(QStringLiteral("Naprej"));
            QCOMPARE(int(surface ? SurfaceType : FillFitMode), stored);
            QCOMPARE(int(surface ? FillFitMode : SurfaceType), 0); // the other group's preset
        }
    }

    // Return on a focused radio must both store the checked choices and accept the dialog.
    void paperEnterStoresTheChoice()
    {
        frmVrstaFotografij w;
        w.show();
        w.optSurfaceType[1]->setChecked(true);
        w.optCrop[1]->setChecked(true);
        w.optCrop[1]->setFocus();
        QTest::keyClick(w.optCrop[1], Qt::Key_Return);
        QCOMPARE(int(SurfaceType), 1);
        QCOMPARE(int(FillFitMode), 1);
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Accepted));
    }

    // Points are window coordinates. An empty command means the point is on no button zone: y 128
    // gives nothing while the back zone answers at y 129.
    void paperHover_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QString>("command");
        QTest::newRow("close") << QPoint(280, 20) << "Zapri";
        QTest::newRow("back") << QPoint(104, 129) << "Nazaj";
        QTest::newRow("back, above the zone") << QPoint(150, 128) << "";
        QTest::newRow("next") << QPoint(284, 149) << "Naprej";
    }

    // MouseMoveAt updates the hovered zone, and ButtonCommand reports the command word tied to it,
    // or an empty string.
    void paperHover()
    {
        QFETCH(QPoint, at);
        QFETCH(QString, command);
        frmVrstaFotografij w;
        w.MouseMoveAt(at);
        QCOMPARE(w.ButtonCommand(), command);
    }

    // ---- customer data ----

    void officeList_data()
    {
        // The list alternates id and name, separated by '|'. A trailing bar adds nothing, and a
        // final id without a name is dropped. Ids are the leading digits of their piece after
        // leading blanks, so "7x" gives 7, " 2.5" gives 2 and "abc" gives 0.
        QTest::addColumn<QString>("list");
        QTest::addColumn<QStringList>("entries"); // "id:name"
        QTest::newRow("two branches") << "1|A|2|B" << QStringList{"1:A", "2:B"};
        QTest::newRow("trailing bar") << "1|A|2|B|" << QStringList{"1:A", "2:B"};
        QTest::newRow("odd last piece") << "1|A|2" << QStringList{"1:A"};
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("one piece") << "1" << QStringList{};
        QTest::newRow("ids are leading numbers") << "7x|Center| 2.5|Half|abc|None"
                                                 << QStringList{"7:Center", "2:Half", "0:None"};
    }

    // Formats each parsed pair as "id:name" so one QStringList compare checks order, ids and names
    // together.
    void officeList()
    {
        QFETCH(QString, list);
        QFETCH(QStringList, entries);
        QStringList got;
        for (const auto& [id, name] : frmNarocnik::ParseOfficeList(list))
            got << QString::number(id) + u':' + name;
        QCOMPARE(got, entries);
    }

    // When both delivery kinds or neither are allowed, the window behaves the same. Without
    // branches, the pick-up box is disabled. With pick-up only, it starts ticked and the
    // other-address box and cost line are off. With post only, the branch list stays empty even
    // though OfficeList has entries.
    void deliveryStartStates_data()
    {
        QTest::addColumn<bool>("pickUp");
        QTest::addColumn<bool>("post");
        QTest::addColumn<QString>("offices");
        // pick-up box: ticked, enabled; branch list: enabled, entries; other address: enabled; cost line shown
        QTest::addColumn<QList<bool>>("state");
        QTest::addColumn<int>("entries");
        QTest::newRow("both") << true << true << "1|A|2|B" << QList<bool>{false, true, false, true, true} << 2;
        QTest::newRow("neither") << false << false << "1|A|2|B" << QList<bool>{false, true, false, true, true} << 2;
        QTest::newRow("both, no branch") << true << true << "" << QList<bool>{false, false, false, true, true} << 0;
        QTest::newRow("pick-up only") << true << false << "1|A" << QList<bool>{true, true, true, false, false} << 1;
        QTest::newRow("delivery only") << false << true << "1|A|2|B" << QList<bool>{false, false, false, true, true}
                                       << 0;
    }

    // Each row sets the three lab globals before construction, because the window reads them when
    // it is built.
    void deliveryStartStates()
    {
        QFETCH(bool, pickUp);
        QFETCH(bool, post);
        QFETCH(QString, offices);
        QFETCH(QList<bool>, state);
        QFETCH(int, entries);
        PersonallyEnabled = pickUp;
        SendByPostEnabled = post;
        OfficeList = offices;
        CheckoutContext ctx;
        frmNarocnik w(ctx);
        w.show();
        QCOMPARE(w.chkOsebniDvig->isChecked(), state[0]);
        QCOMPARE(w.chkOsebniDvig->isEnabled(), state[1]);
        QCOMPARE(w.lstPoslovalnica->isEnabled(), state[2]);
        QCOMPARE(w.chkDrugNaslov->isEnabled(), state[3]);
        QCOMPARE(w.chkDrugNaslov->checkState(), Qt::Unchecked);
        QCOMPARE(w.lbllabel[6]->isVisible(), state[4]);
        QCOMPARE(w.lstPoslovalnica->count(), entries);
        // The cost line is ResText(1036), a space, then ShippingText from init, whichever row is
        // running.
        QCOMPARE(w.lbllabel[6]->text(), ResText(1036) + QStringLiteral(" Shipping 3,90 EUR"));
    }

    // docs/checkout_paper.png and docs/checkout_customer.png when LUMORA_SHOTS
    // names a folder (run under Xvfb).
    void screenshots()
    {
        // Writes image files only when LUMORA_SHOTS is set; the folder must already exist, or save
        // returns false and the test fails.
        if (!qEnvironmentVariableIsSet("LUMORA_SHOTS"))
            QSKIP("LUMORA_SHOTS not set");
        const QString folder = qEnvironmentVariable("LUMORA_SHOTS");
        // Both choices at 0 so the paper image shows the first radio of each group checked.
        SurfaceType = FillFitMode = 0;
        frmVrstaFotografij paper;
        paper.show();
        QVERIFY(QTest::qWaitForWindowExposed(&paper));
        QVERIFY(paper.grab().save(folder + "/checkout_paper.png"));
        ShippingText = QStringLiteral("Delivery by post 3,90 EUR per order, free of charge for orders above 50,00 EUR.");
        // The address is written with CR LF, as the customer window reads it back into a
        // multi-line box.
        WriteIniValue("User", "Name", "Ana Novak", ConfigIniPath);
        WriteIniValue("User", "Email", "ana@example.com", ConfigIniPath);
        WriteIniValue("User", "Address", "Trubarjeva 5\r\n1000 Ljubljana", ConfigIniPath);
        WriteIniValue("User", "Phone", "01 234 56 78", ConfigIniPath);
        CheckoutContext ctx;
        frmNarocnik customer(ctx);
        customer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&customer));
        QVERIFY(customer.grab().save(folder + "/checkout_customer.png"));
    }

    // The lab's shipping text wraps inside its box, above the next label.
    void shippingTextWraps()
    {
        ShippingText = QStringLiteral("Delivery by post 3,90 EUR per order, free of charge for orders above 50,00 EUR.");
        CheckoutContext ctx;
        frmNarocnik w(ctx);
        w.show();
        QLabel* shipping = w.lbllabel[6];
        QVERIFY(shipping->wordWrap());
        const QFontMetrics fm(shipping->font());
        QVERIFY2(fm.horizontalAdvance(shipping->text()) > shipping->width(), "the text is longer than one line");
        // heightForWidth gives the height the wrapped text needs at the label's width; it must fit
        // the label's actual height, and the message shows both numbers.
        QVERIFY2(shipping->heightForWidth(shipping->width()) <= shipping->height(),
                 qPrintable(QStringLiteral("%1 > %2").arg(shipping->heightForWidth(shipping->width()))
                                .arg(shipping->height())));
        // The label must sit below the other-address box and end above lbllabel[8], so the wrapped
        // lines overlap neither.
        QVERIFY(shipping->geometry().bottom() < w.lbllabel[8]->y());
        QVERIFY(shipping->y() > w.chkDrugNaslov->geometry().bottom());
    }

    // Ticking pick-up enables the branch list with its first entry current, hides the cost line,
    // and turns a ticked other-address box greyed and PartiallyChecked. Unticking pick-up gives
    // Unchecked, not the earlier tick.
    void pickUpBoxGreysTheOtherAddress()
    {
        CheckoutContext ctx;
        frmNarocnik w(ctx);
        w.show();
        w.chkDrugNaslov->click();
        QCOMPARE(w.chkDrugNaslov->checkState(), Qt::Checked);
        w.chkOsebniDvig->click();
        QVERIFY(w.lstPoslovalnica->isEnabled());
        QCOMPARE(w.lstPoslovalnica->currentText(), QStringLiteral("Ljubljana Center"));
        QCOMPARE(w.chkDrugNaslov->checkState(), Qt::PartiallyChecked);
        QVERIFY(!w.chkDrugNaslov->isEnabled());
        QVERIFY(!w.lbllabel[6]->isVisible());
        w.chkOsebniDvig->click();
        QVERIFY(!w.lstPoslovalnica->isEnabled());
        QCOMPARE(w.chkDrugNaslov->checkState(), Qt::Unchecked);
        QVERIFY(w.chkDrugNaslov->isEnabled());
        QVERIFY(w.lbllabel[6]->isVisible());
        // A click on the other-address box gives ticked, never the greyed state.
        w.chkDrugNaslov->click();
        QCOMPARE(w.chkDrugNaslov->checkState(), Qt::Checked);
    }

    // With post off, pick-up is the only choice: the box starts ticked, and a click must not
    // untick it.
    void pickUpOnlyBoxStaysTicked()
    {
        SendByPostEnabled = false;
        CheckoutContext ctx;
        frmNarocnik w(ctx);
        w.show();
        w.chkOsebniDvig->click();
        QVERIFY(w.chkOsebniDvig->isChecked());
        QVERIFY(w.lstPoslovalnica->isEnabled());
    }

    // The file stores a line break as "/nl", and the window turns it back into '\n' in the address
    // box. On Naprej, the file gets the trimmed name, the context gets the boxes untrimmed with CR
    // LF, and fields not edited are written back unchanged.
    void readsAndWritesConfigIni()
    {
        writeUser("Company", QStringLiteral("Studio Žarek"));
        writeUser("TaxNr", QStringLiteral("123"));
        writeUser("Name", QStringLiteral("Ana Novak"));
        writeUser("Email", QStringLiteral("ana@example.com"));
        writeUser("Address", QStringLiteral("Trg 1\r\n1000 Ljubljana"));
        writeUser("Phone", QStringLiteral("01 234"));
        QCOMPARE(rawUser("Address"), QStringLiteral("Trg 1/nl1000 Ljubljana"));
        CheckoutContext ctx;
        frmNarocnik w(ctx);
        w.show();
        QCOMPARE(w.txtPodjetje->text(), QStringLiteral("Studio Žarek"));
        QCOMPARE(w.txtDavcna->text(), QStringLiteral("123"));
        QCOMPARE(w.txtIme->text(), QStringLiteral("Ana Novak"));
        QCOMPARE(w.txtEmail->text(), QStringLiteral("ana@example.com"));
        QCOMPARE(w.txtNaslov->toPlainText(), QStringLiteral("Trg 1\n1000 Ljubljana"));
        QCOMPARE(w.txtTelefon->text(), QStringLiteral("01 234"));
        QVERIFY(w.txtDodatno->toPlainText().isEmpty());

        w.txtIme->setText(QStringLiteral(" Eva Kos "));
        w.txtNaslov->setPlainText(QStringLiteral("Cesta 2\nStanovanje 3\n4000 Kranj"));
        w.txtDodatno->setPlainText(QStringLiteral("Mat\npapir"));
        w.RunCommand(QStringLiteral("Naprej"));
        QVERIFY(seams_->messages.isEmpty());
        QCOMPARE(rawUser("Name"), QStringLiteral("Eva Kos")); // the file keeps no outer blanks
        QCOMPARE(rawUser("Address"), QStringLiteral("Cesta 2/nlStanovanje 3/nl4000 Kranj"));
        QCOMPARE(rawUser("Company"), QStringLiteral("Studio Žarek"));
        // Delivery by post leaves no branch recorded.
        QCOMPARE(SelectedOffice, QString());
        // The post shipping address is the untrimmed name, CR LF, then the address lines joined
        // with CR LF.
        QCOMPARE(ShippingAddress, QStringLiteral(" Eva Kos \r\nCesta 2\r\nStanovanje 3\r\n4000 Kranj"));
        // The upload gets the boxes untrimmed, with CR LF.
        QCOMPARE(ctx.customer.Name, QStringLiteral(" Eva Kos "));
        QCOMPARE(ctx.customer.Address, QStringLiteral("Cesta 2\r\nStanovanje 3\r\n4000 Kranj"));
        QCOMPARE(ctx.customer.Comment, QStringLiteral("Mat\r\npapir"));
        QCOMPARE(ctx.customer.Company, QStringLiteral("Studio Žarek"));
        QCOMPARE(ctx.customer.TaxNr, QStringLiteral("123"));
        QCOMPARE(ctx.customer.Email, QStringLiteral("ana@example.com"));
        QCOMPARE(ctx.customer.Phone, QStringLiteral("01 234"));
        QVERIFY(!w.isVisible());
    }

    // message is the resource id of the expected warning, and focus is the object name of the box
    // that must get the focus. Blank text counts as empty for both fields, yet an address of a
    // single line break is accepted.
    void validation_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("message"); // 0: accepted
        QTest::addColumn<QString>("focus");
        QTest::newRow("no name") << "" << "Trg 1" << 1039 << "txtIme";
        QTest::newRow("blank name") << "   " << "Trg 1" << 1039 << "txtIme";
        QTest::newRow("no address") << "Ana" << "" << 1040 << "txtNaslov";
        QTest::newRow("blank address") << "Ana" << "  " << 1040 << "txtNaslov";
        QTest::newRow("a line break is an address") << "Ana" << "\n" << 0 << "";
    }

    // Name is stored as "kept" first, so a rejected Next can be shown not to overwrite the file.
    void validation()
    {
        QFETCH(QString, name);
        QFETCH(QString, address);
        QFETCH(int, message);
        QFETCH(QString, focus);
        writeUser("Name", QStringLiteral("kept"));
        CheckoutContext ctx;
        frmNarocnik w(ctx);
        w.show();
        // Makes the window active so QApplication::focusWidget reports the box the window focuses
        // after a warning.
        QApplication::setActiveWindow(&w);
        w.txtIme->setText(name);
        w.txtNaslov->setPlainText(address);
        w.RunCommand(QStringLiteral("Naprej"));
        if (message == 0) {
            QVERIFY(seams_->messages.isEmpty());
            QVERIFY(!w.isVisible());
            return;
        }
        QCOMPARE(messageIds(), QList<int>{message});
        QCOMPARE(seams_->messages.first().icon, MsgIcon::Warning);
        QCOMPARE(rawUser("Name"), QStringLiteral("kept"));
        QVERIFY(w.isVisible());
        QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focus);
    }

    // Index 1 is the second init entry, id 7 named "Center". The branch is recorded as "id|name",
    // and the shipping address becomes "/" for pick-up.
    void pickUpRecordsTheBranch()
    {
        CheckoutContext ctx;
        frmNarocnik w(ctx);
        w.show();
        w.txtIme->setText(QStringLiteral("Ana"));
        w.txtNaslov->setPlainText(QStringLiteral("Trg 1"));
        w.chkOsebniDvig->click();
        w.lstPoslovalnica->setCurrentIndex(1);
        QCOMPARE(w.lstPoslovalnica->toolTip(), QStringLiteral("Center"));
        w.RunCommand(QStringLiteral("Naprej"));
        QCOMPARE(SelectedOffice, QStringLiteral("7|Center"));
        QCOMPARE(ShippingAddress, QStringLiteral("/"));
    }

    // A lab that only offers pick-up but lists no branch: Next says why it cannot go on.
    void pickUpWithoutBranchStays()
    {
        // Post off makes pick-up the only choice, and the empty list leaves no branch to pick.
        SendByPostEnabled = false;
        OfficeList.clear();
        CheckoutContext ctx;
        frmNarocnik w(ctx);
        w.show();
        w.txtIme->setText(QStringLiteral("Ana"));
        w.txtNaslov->setPlainText(QStringLiteral("Trg 1"));
        w.RunCommand(QStringLiteral("Naprej"));
        QVERIFY(w.isVisible());
        // Exactly one message, the one for id 1322, and neither global is written.
        QCOMPARE(messageIds(), QList<int>{1322});
        QCOMPARE(SelectedOffice, QString());
        QCOMPARE(ShippingAddress, QString());
    }

    // Next with "other address" ticked: an address this checkout was given
    // goes out; without one the address window opens, and when it still
    // gives none the step stays with a word. An earlier order's address is
    // never taken silently.
    void otherAddressOnNext_data()
    {
        // Rows trace the rules above. "none, cancelled" leaves the earlier order's address in
        // ShippingAddress but still stays with message 1320, and "empty given before" shows that
        // an empty confirmed address does not count, so Next asks again.
        QTest::addColumn<QString>("earlier");  // ShippingAddress left by an earlier checkout
        QTest::addColumn<QString>("given");    // confirmed in the address window before Next; "-" none
        QTest::addColumn<QString>("onNext");   // what Next's address window does: "-" not expected
        QTest::addColumn<QString>("shipping"); // after Next
        QTest::addColumn<bool>("goesOn");
        QTest::addColumn<QList<int>>("messages");
        QTest::newRow("given before") << "" << "Eva\nCesta 2" << "-" << "Eva\r\nCesta 2" << true << QList<int>();
        QTest::newRow("none, typed when asked") << "" << "-" << "Eva\nCesta 2" << "Eva\r\nCesta 2" << true
                                              << QList<int>();
        QTest::newRow("earlier order's, typed anew") << "Old\r\nStreet" << "-" << "Eva" << "Eva" << true
                                                   << QList<int>();
        QTest::newRow("none, empty when asked") << "Old\r\nStreet" << "-" << "" << "" << false
                                              << QList<int>{1320};
        QTest::newRow("none, blanks when asked") << "" << "-" << "  \n " << "  \r\n " << false << QList<int>{1320};
        QTest::newRow("none, cancelled") << "Old\r\nStreet" << "-" << "cancel" << "Old\r\nStreet" << false
                                       << QList<int>{1320};
        QTest::newRow("empty given before") << "" << "" << "Eva" << "Eva" << true << QList<int>();
    }

    // answer arms a zero timer that runs inside the modal loop of the dialog the next RunCommand
    // opens. It must be armed before that call, because RunCommand does not return until the
    // dialog closes. seen points at the local flag, which outlives the timer.
    void otherAddressOnNext()
    {
        QFETCH(QString, earlier);
        QFETCH(QString, given);
        QFETCH(QString, onNext);
        QFETCH(QString, shipping);
        QFETCH(bool, goesOn);
        QFETCH(QList<int>, messages);
        ShippingAddress = earlier;
        CheckoutContext ctx;
        frmNarocnik w(ctx);
        w.show();
        w.txtIme->setText(QStringLiteral("Ana"));
        w.txtNaslov->setPlainText(QStringLiteral("Trg 1"));
        w.chkDrugNaslov->click();
        auto answer = [](const QString& typed, bool* seen) {
            QTimer::singleShot(0, [typed, seen] {
                auto* d = qobject_cast<frmNaslov*>(QApplication::activeModalWidget());
                QVERIFY(d);
                *seen = true;
                if (typed == "cancel") {
                    d->RunCommand(QStringLiteral("Preklici"));
                    return;
                }
                d->txtNaslovPrejemnika->setPlainText(typed);
                d->RunCommand(QStringLiteral("Vredu"));
            });
        };
        bool seen = false;
        if (given != "-") {
            answer(given, &seen);
            w.RunCommand(QStringLiteral("Naslov"));
            QVERIFY(seen);
        }
        seen = false;
        if (onNext != "-")
            answer(onNext, &seen);
        w.RunCommand(QStringLiteral("Naprej"));
        // Runs an armed answer that Next never gave a dialog to, so that case fails inside this
        // test, on QVERIFY(d) or on seen.
        QCoreApplication::processEvents();
        QCOMPARE(seen, onNext != "-");
        QCOMPARE(w.isVisible(), !goesOn);
        QCOMPARE(ShippingAddress, shipping);
        QCOMPARE(messageIds(), messages);
        QCOMPARE(SelectedOffice, QString());
    }

    void addressWindowSaysWhatToType()
    {
        frmNaslov d;
        d.show();
        bool found = false;
        for (QLabel* l : d.findChildren<QLabel*>())
            found = found || (l->isVisible() && l->text() == ResText(1321));
        QVERIFY(found);
        QVERIFY(!ResText(1321).isEmpty());
        if (qEnvironmentVariableIsSet("LUMORA_SHOTS"))
            QVERIFY(d.grab().save(qEnvironmentVariable("LUMORA_SHOTS") + "/other_address.png"));
    }

    // shipping "before" means the dialog must leave ShippingAddress untouched. OK with an empty
    // box stores an empty string.
    void otherAddressDialog_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("shipping");
        QTest::newRow("OK") << "Eva Kos\nCesta 2" << "Vredu" << "Eva Kos\r\nCesta 2";
        QTest::newRow("OK, empty") << "" << "Vredu" << "";
        QTest::newRow("cancel") << "Eva" << "Preklici" << "before";
        QTest::newRow("close") << "Eva" << "Zapri" << "before";
    }

    // The dialog starts empty even though ShippingAddress holds "before", so it never shows an
    // earlier address.
    void otherAddressDialog()
    {
        QFETCH(QString, typed);
        QFETCH(QString, command);
        QFETCH(QString, shipping);
        ShippingAddress = QStringLiteral("before");
        frmNaslov d;
        d.show();
        QVERIFY(d.txtNaslovPrejemnika->toPlainText().isEmpty());
        d.txtNaslovPrejemnika->setPlainText(typed);
        // Its keys are the box's: Enter makes a line, Esc does nothing.
        d.txtNaslovPrejemnika->setFocus();
        QTest::keyClick(d.txtNaslovPrejemnika, Qt::Key_Escape);
        QVERIFY(d.isVisible());
        d.RunCommand(command);
        QVERIFY(!d.isVisible());
        QCOMPARE(ShippingAddress, shipping);
    }

    // Hovering at (230, 290) gives no command while the other-address box is unticked and "Naslov"
    // once it is ticked. A click on picButton then runs that command, which opens the address
    // dialog that the queued lambda answers.
    void otherAddressThroughTheStep()
    {
        CheckoutContext ctx;
        frmNarocnik w(ctx);
        w.show();
        w.txtIme->setText(QStringLiteral("Ana"));
        w.txtNaslov->setPlainText(QStringLiteral("Trg 1"));
        // The zone reacts only while the box is ticked.
        w.MouseMoveAt(QPoint(230, 290));
        QCOMPARE(w.ButtonCommand(), QString());
        w.chkDrugNaslov->click();
        w.MouseMoveAt(QPoint(230, 290));
        QCOMPARE(w.ButtonCommand(), QStringLiteral("Naslov"));
        QTimer::singleShot(0, [] {
            auto* d = qobject_cast<frmNaslov*>(QApplication::activeModalWidget());
            QVERIFY(d);
            d->txtNaslovPrejemnika->setPlainText(QStringLiteral("Eva\nCesta 2"));
            d->RunCommand(QStringLiteral("Vredu"));
        });
        QTest::mouseClick(w.picButton, Qt::LeftButton);
        QCOMPARE(ShippingAddress, QStringLiteral("Eva\r\nCesta 2"));
        w.RunCommand(QStringLiteral("Naprej"));
        QCOMPARE(ShippingAddress, QStringLiteral("Eva\r\nCesta 2"));
        QCOMPARE(SelectedOffice, QString());
        // The customer's own address in the context stays the one in the address box, while
        // ShippingAddress carries the other address.
        QCOMPARE(ctx.customer.Address, QStringLiteral("Trg 1"));
    }

    // For the tax box, "1a2 -3" keeps only 1, 2 and 3, and Backspace then leaves "12". keyClick on
    // txtDodatno sends the key straight to that box, so no focus change is needed for it.
    void keys()
    {
        CheckoutContext ctx;
        frmNarocnik w(ctx);
        w.show();
        QApplication::setActiveWindow(&w);
        w.txtIme->setText(QStringLiteral("Ana"));
        // The tax number takes digits and Backspace only.
        w.txtDavcna->setFocus();
        QTest::keyClicks(w.txtDavcna, QStringLiteral("1a2 -3"));
        QTest::keyClick(w.txtDavcna, Qt::Key_Backspace);
        QCOMPARE(w.txtDavcna->text(), QStringLiteral("12"));
        // Enter in the address and comment boxes makes a new line; Esc does nothing there.
        w.txtNaslov->setFocus();
        QTest::keyClicks(w.txtNaslov, QStringLiteral("Trg 1"));
        QTest::keyClick(w.txtNaslov, Qt::Key_Return);
        QTest::keyClicks(w.txtNaslov, QStringLiteral("Kranj"));
        QTest::keyClick(w.txtNaslov, Qt::Key_Escape);
        QTest::keyClick(w.txtDodatno, Qt::Key_Return);
        QCOMPARE(w.txtNaslov->toPlainText(), QStringLiteral("Trg 1\nKranj"));
        QCOMPARE(w.txtDodatno->toPlainText(), QStringLiteral("\n"));
        QVERIFY(w.isVisible());
        // Enter in any other box runs Next.
        QTest::keyClick(w.txtEmail, Qt::Key_Return);
        // Return in a single-line box runs Next, which accepts the dialog and converts the address
        // line break to CR LF in the context.
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(ctx.customer.Address, QStringLiteral("Trg 1\r\nKranj"));
    }

    // Keys that move the focus or delete are not typed characters: the
    // tax-number box leaves them alone, whatever text the platform gives them.
    void taxNumberEditingKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("keyText");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("focus");
        // Tab order around the tax box runs from txtPodjetje to txtDavcna to txtIme. Delete with
        // the cursor at 0 removes the "1", giving "23".
        QTest::newRow("Tab") << int(Qt::Key_Tab) << int(Qt::NoModifier) << "\t" << "123" << "txtIme";
        QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << "" << "123"
                                   << "txtPodjetje";
        QTest::newRow("Delete") << int(Qt::Key_Delete) << int(Qt::NoModifier) << "\x7f" << "23" << "txtDavcna";
        QTest::newRow("a letter") << int(Qt::Key_X) << int(Qt::NoModifier) << "x" << "123" << "txtDavcna";
    }

    // The key event is built by hand so each row can give the text a platform might attach to the
    // key, such as "\t" for Tab or "\x7f" for Delete.
    void taxNumberEditingKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, keyText);
        QFETCH(QString, text);
        QFETCH(QString, focus);
        CheckoutContext ctx;
        frmNarocnik w(ctx);
        w.show();
        QApplication::setActiveWindow(&w);
        w.txtDavcna->setFocus();
        w.txtDavcna->setText(QStringLiteral("123"));
        w.txtDavcna->setCursorPosition(0);
        QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), keyText);
        QApplication::sendEvent(w.txtDavcna, &press);
        QCOMPARE(w.txtDavcna->text(), text);
        QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focus);
    }

    // ---- the chain ----

    void chainForward()
    {
        // The lab runs locally and the login reaches it through ServiceBaseAddress. The summary
        // lambda records what reached it and returns Closed, which ends the chain there.
        LocalLab lab({QStringLiteral("--no-pictures")});
        QVERIFY2(lab.isRunning(), qPrintable(lab.errorText()));
        ServiceBaseAddress = lab.baseAddress();
        CheckoutContext ctx;
        CustomerData atSummary;
        int customerWindowsAtSummary = 0;
        bool customerHidden = false;
        SetSummaryStep([&](CheckoutContext& c) {
            atSummary = c.customer;
            // At summary time, the customer window must still exist but be hidden, so a Back from
            // the summary could show it again.
            customerWindowsAtSummary = LiveWindows("frmNarocnik");
            for (QWidget* w : QApplication::allWidgets())
                if (w->inherits("frmNarocnik"))
                    customerHidden = !w->isVisible();
            return StepResult::Closed;
        });
        ModalScript script;
        script.steps = {
            {"frmPrijava",
             [](QWidget* w) {
                 auto* login = static_cast<frmPrijava*>(w);
                 login->txtNarocniskaSt->setText(QStringLiteral("1001"));
                 login->txtGeslo->setText(QStringLiteral("demo"));
                 QTest::keyClick(login->txtGeslo, Qt::Key_Return);
             }},
            {"frmVrstaFotografij",
             [](QWidget* w) {
                 static_cast<frmVrstaFotografij*>(w)->optSurfaceType[1]->setChecked(true);
                 QTest::keyClick(w, Qt::Key_Return);
             }},
            {"frmNarocnik", Command(QStringLiteral("Naprej"))},
        };
        // The script is armed before the blocking RunCheckout, whose modal loops deliver its timer
        // events.
        script.start();
        RunCheckout(ctx);
        script.stop();
        QVERIFY(!script.stalled);
        QCOMPARE(script.seen, (QStringList{"frmPrijava", "frmVrstaFotografij", "frmNarocnik"}));
        QVERIFY(seams_->messages.isEmpty());
        QCOMPARE(int(SurfaceType), 1);
        // The login refreshed [User]; the customer step showed and passed it on.
        QCOMPARE(atSummary.Name, QStringLiteral("Ana Novak"));
        // These values come from the lab's data for account 1001, not from anything this test
        // writes.
        QCOMPARE(atSummary.Address, QStringLiteral("Čopova ulica 14\r\n1000 Ljubljana"));
        QCOMPARE(ctx.customer.Email, QStringLiteral("ana.novak@example.com"));
        QCOMPARE(customerWindowsAtSummary, 1);
        QVERIFY(customerHidden);
        // Without the other-address box, ShippingAddress is the name, CR LF, then the address with
        // its own CR LF.
        QCOMPARE(ShippingAddress, QStringLiteral("Ana Novak\r\nČopova ulica 14\r\n1000 Ljubljana"));
        for (const char* cls : {"frmPrijava", "frmVrstaFotografij", "frmNarocnik"})
            QCOMPARE(LiveWindows(cls), 0);
    }

    // The summary answers Back once; after that, Zapri on the paper window ends the chain, so the
    // summary runs only once. takeFirst relies on it not being reached again.
    void chainBackAndClose()
    {
        LocalLab lab({QStringLiteral("--no-pictures")});
        QVERIFY2(lab.isRunning(), qPrintable(lab.errorText()));
        ServiceBaseAddress = lab.baseAddress();
        CheckoutContext ctx;
        // One answer per expected summary visit; the chain here reaches the summary once.
        QList<StepResult> summaryAnswers = {StepResult::Back};
        int summaries = 0;
        SetSummaryStep([&](CheckoutContext&) {
            ++summaries;
            return summaryAnswers.takeFirst();
        });
        QString numberOnReturn, passwordOnReturn, typedOnReturn;
        bool lustreAfterBack = true, lustreKept = false;
        ModalScript script;
        script.steps = {
            {"frmPrijava",
             [](QWidget* w) {
                 auto* login = static_cast<frmPrijava*>(w);
                 login->txtNarocniskaSt->setText(QStringLiteral("1001"));
                 login->txtGeslo->setText(QStringLiteral("demo"));
                 login->RunCommand(QStringLiteral("Naprej"));
             }},
            {"frmVrstaFotografij",
             [](QWidget* w) {
                 static_cast<frmVrstaFotografij*>(w)->optSurfaceType[1]->setChecked(true);
                 static_cast<ChainWindow*>(w)->RunCommand(QStringLiteral("Nazaj"));
             }},
            // Back shows the login as it was left; Enter logs in again.
            {"frmPrijava",
             [&](QWidget* w) {
                 auto* login = static_cast<frmPrijava*>(w);
                 numberOnReturn = login->txtNarocniskaSt->text();
                 passwordOnReturn = login->txtGeslo->text();
                 QTest::keyClick(login->txtGeslo, Qt::Key_Return);
             }},
            // A step left by Back comes again with its presets.
            {"frmVrstaFotografij",
             [&](QWidget* w) {
                 auto* paper = static_cast<frmVrstaFotografij*>(w);
                 lustreAfterBack = paper->optSurfaceType[1]->isChecked();
                 paper->optSurfaceType[1]->setChecked(true);
                 paper->RunCommand(QStringLiteral("Naprej"));
             }},
            {"frmNarocnik",
             [](QWidget* w) {
                 static_cast<frmNarocnik*>(w)->txtDodatno->setPlainText(QStringLiteral("typed"));
                 static_cast<ChainWindow*>(w)->RunCommand(QStringLiteral("Naprej"));
             }},
            // The summary's Back shows the customer data as it was left.
            {"frmNarocnik",
             [&](QWidget* w) {
                 typedOnReturn = static_cast<frmNarocnik*>(w)->txtDodatno->toPlainText();
                 static_cast<ChainWindow*>(w)->RunCommand(QStringLiteral("Nazaj"));
             }},
            {"frmVrstaFotografij",
             [&](QWidget* w) {
                 lustreKept = static_cast<frmVrstaFotografij*>(w)->optSurfaceType[1]->isChecked();
                 static_cast<ChainWindow*>(w)->RunCommand(QStringLiteral("Zapri"));
             }},
        };
        script.start();
        RunCheckout(ctx);
        script.stop();
        QVERIFY(!script.stalled);
        // An empty list proves all seven scripted windows came up, in this order.
        QCOMPARE(script.steps.size(), size_t(0));
        QCOMPARE(numberOnReturn, QStringLiteral("1001"));
        QCOMPARE(passwordOnReturn, QStringLiteral("demo"));
        // Back from the paper step drops the lustre tick made before it, so the step returns with
        // its preset.
        QVERIFY(!lustreAfterBack);
        QCOMPARE(typedOnReturn, QStringLiteral("typed"));
        // A paper step left forward with Naprej and reached again through Back from later steps
        // keeps the lustre choice.
        QVERIFY(lustreKept);
        QCOMPARE(summaries, 1);
        for (const char* cls : {"frmPrijava", "frmVrstaFotografij", "frmNarocnik"})
            QCOMPARE(LiveWindows(cls), 0);
    }

    void chainEnds_data()
    {
        // window is the step that receives command. Every step before it is passed with Naprej,
        // with the login first filled in.
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("command");
        QTest::newRow("login cancel") << "frmPrijava" << "Preklici";
        QTest::newRow("login close") << "frmPrijava" << "Zapri";
        QTest::newRow("paper close") << "frmVrstaFotografij" << "Zapri";
        QTest::newRow("customer close") << "frmNarocnik" << "Zapri";
    }

    // Builds the script up to the target window only. The chain must then end without reaching the
    // summary and leave no step window alive.
    void chainEnds()
    {
        QFETCH(QString, window);
        QFETCH(QString, command);
        LocalLab lab({QStringLiteral("--no-pictures")});
        QVERIFY2(lab.isRunning(), qPrintable(lab.errorText()));
        ServiceBaseAddress = lab.baseAddress();
        bool summaryShown = false;
        SetSummaryStep([&](CheckoutContext&) {
            summaryShown = true;
            return StepResult::Closed;
        });
        ModalScript script;
        const QStringList order = {"frmPrijava", "frmVrstaFotografij", "frmNarocnik"};
        for (const QString& cls : order) {
            if (cls == window) {
                script.steps.push_back({cls, Command(command)});
                break;
            }
            if (cls == QLatin1String("frmPrijava"))
                script.steps.push_back({cls, [](QWidget* w) {
                                            auto* login = static_cast<frmPrijava*>(w);
                                            login->txtNarocniskaSt->setText(QStringLiteral("1001"));
                                            login->txtGeslo->setText(QStringLiteral("demo"));
                                            login->RunCommand(QStringLiteral("Naprej"));
                                        }});
            else
                script.steps.push_back({cls, Command(QStringLiteral("Naprej"))});
        }
        CheckoutContext ctx;
        script.start();
        RunCheckout(ctx);
        script.stop();
        QVERIFY(!script.stalled);
        // The last window acted on must be the target, which shows that the ending command came
        // from that step.
        QCOMPARE(script.seen.last(), window);
        QVERIFY(!summaryShown);
        for (const char* cls : {"frmPrijava", "frmVrstaFotografij", "frmNarocnik"})
            QCOMPARE(LiveWindows(cls), 0);
    }
};

// Supplies main, which creates the QApplication the widget tests need and runs every private slot
// in order.
QTEST_MAIN(TstCheckoutSteps)
#include "tst_checkoutsteps.moc"

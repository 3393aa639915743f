/*
 * Exercises the order summary window frmPovzetek, the SetIntoLines wrapper and the ShowSummaryStep
 * checkout step with Qt Test. init resets the globals and the FTP layer and seeds five formats, a
 * fee of 1.5, a rate of 240, and a shipping address and text. It also gives each test a fresh
 * OrderTable, which addOrder fills from generated JPEG files. Window tests read SummaryLines,
 * txtPovzetek and Chosen; step tests run ShowSummaryStep, which blocks in a modal loop, and act on
 * the shown summary through WhenSummaryShows. Uploads go either to a local FTP server behind a
 * LocalLab service or into ThrowingTransport, whose call count shows whether any request was made.
 */
#include "checkoutsteps.h"
#include "frmpovzetek.h"

#include "ftplayer.h"
#include "ftptestserver.h"
#include "globals.h"
#include "httpclient.h"
#include "loadres.h"
#include "locallab.h"
#include "ordertable.h"
#include "testsupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPlainTextEdit>
#include <QTimer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>

#include <functional>
#include <stdexcept>

// Makes StepResult known to Qt's meta-type system.
Q_DECLARE_METATYPE(StepResult)

namespace {

// Writes a solid-colour w × h JPEG at quality 90 and returns its path so it can be passed straight
// on; a failed save stops the whole run with qFatal.
QString JpegAt(const QString& path, int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    if (!image.save(path, "JPEG", 90))
        qFatal("cannot write fixture %s", qPrintable(path));
    return path;
}

// Acts once on the summary as soon as it is shown modally.
void WhenSummaryShows(const std::function<void(frmPovzetek&)>& act)
{
    // The timer has no parent and polls every 5 ms; its timeouts still arrive while
    // ShowSummaryStep sits in the summary's modal event loop.
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* summary = qobject_cast<frmPovzetek*>(w);
            if (summary && summary->isVisible()) {
                // Stopped and scheduled for deletion before act runs, so an action that spins its
                // own event loop cannot fire it again.
                poll->stop();
                poll->deleteLater();
                act(*summary);
                return;
            }
        }
    });
    poll->start();
}

// Counts top-level widgets of the named class whether visible or not, so a window that is hidden
// but still loaded is counted.
int LoadedWindows(const char* className)
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits(className))
            ++n;
    return n;
}

// Each get counts the call and then throws, so a test can show that no request was made (calls
// stays 0) or that an exception escaping the upload is handled.
class ThrowingTransport : public HttpTransport {
public:
    int calls = 0;
    HttpReply get(const QString&, const HttpOptions&) override
    {
        ++calls;
        throw std::runtime_error("transport broke");
    }
};

} // namespace

class TstSummary : public QObject {
    Q_OBJECT

    TestSeams* seams_ = nullptr;
    // A per-test temporary application folder that holds Language.dll.
    TempAppDir* app_ = nullptr;
    // The folder for the JPEG files that addOrder writes.
    QTemporaryDir* photos_ = nullptr;
    // Created in init and deleted in cleanup; addOrder fills it, and each window or step under
    // test reads it.
    OrderTable* table_ = nullptr;

    // Three photos in two of five formats: 5 x 10x15 and 2 x 20x30.
    void addOrder()
    {
        // Three shapes of picture: landscape, portrait and square.
        const QString a = JpegAt(photos_->filePath(QStringLiteral("a.jpg")), 60, 40);
        const QString b = JpegAt(photos_->filePath(QStringLiteral("b.jpg")), 40, 60);
        const QString c = JpegAt(photos_->filePath(QStringLiteral("c.jpg")), 50, 50);
        // After the path come the format index and the copies: index 1 (10x15) gets 3 + 2 = 5 and
        // index 4 (20x30) gets 1 + 1 = 2.
        QVERIFY(table_->AppendLine(a, 1, 3));
        QVERIFY(table_->AppendLine(b, 1, 2));
        QVERIFY(table_->AppendLine(a, 4, 1));
        QVERIFY(table_->AppendLine(c, 4, 1));
        table_->NovaVrednost();
    }

    CheckoutContext context()
    {
        // The context carries the shared table_ and a customer whose address spans two lines
        // separated by CRLF.
        CheckoutContext ctx;
        ctx.table = table_;
        ctx.customer = CustomerData{QStringLiteral("Ana Novak"), QStringLiteral("ana@example.com"),
                                    QStringLiteral("Trg 1\r\nLjubljana"), QString(), QString(), QString(),
                                    QString()};
        return ctx;
    }

private slots:
    void initTestCase() { LUMORA_REQUIRE_BUILT_APP(); }
    void init()
    {
        ResetGlobals();
        ResetFtpLayer();
        QLocale::setDefault(QLocale::c());
        seams_ = new TestSeams;
        app_ = new TempAppDir(true);
        Res.setDllName(app_->file(QStringLiteral("Language.dll")));
        photos_ = new QTemporaryDir;
        LabId = 1;
        LangCode = QStringLiteral("en");
        Currency = QStringLiteral("EUR");
        ProcessingFee = 1.5f;
        EuroRate = 240;
        // 20x30 at 1234.5 forces thousands separators in every locale row.
        Formats = {{QStringLiteral("9x13"), 0.29f, QStringLiteral("1x1"), 9, 13},
                   {QStringLiteral("10x15"), 0.35f, QStringLiteral("1x1"), 10, 15},
                   {QStringLiteral("13x18"), 0.79f, QStringLiteral("1x1"), 13, 18},
                   {QStringLiteral("15x21"), 1.2f, QStringLiteral("1x1"), 15, 21},
                   {QStringLiteral("20x30"), 1234.5f, QStringLiteral("1x1"), 20, 30}};
        ShippingAddress = QStringLiteral("Ana Novak\r\nTrg 1\r\nLjubljana");
        ShippingText = QStringLiteral("Shipping 3.90 EUR.");
        table_ = new OrderTable;
    }

    void cleanup()
    {
        // Clears the transport that a test pointed at its own local ThrowingTransport, which no
        // longer exists by this point.
        SetHttpTransport(nullptr);
        ResetFtpLayer();
        delete table_;
        table_ = nullptr;
        delete photos_;
        photos_ = nullptr;
        Res.setDllName({});
        delete app_;
        app_ = nullptr;
        delete seams_;
        seams_ = nullptr;
        QLocale::setDefault(QLocale::c());
    }

    void setIntoLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("lines");
        // The measure in setIntoLines counts 10 pixels per character, so 30 w's are 300 pixels and
        // 27 a's are 270.
        const QString wide(30, u'w'); // 300 pixels
        const QString full(27, u'a'); // 270 pixels
        QTest::newRow("empty") << "" << "";
        QTest::newRow("one line") << "Free above 50 EUR." << "Free above 50 EUR.";
        // 28 characters (280 pixels) still fit on one line; at 29 the last word moves to a line of
        // its own after a CRLF.
        QTest::newRow("exactly 284 wide") << QString(24, u'a') + " bcd" << QString(24, u'a') + " bcd";
        QTest::newRow("one pixel over") << QString(24, u'a') + " bcde" << QString(24, u'a') + "\r\nbcde";
        // A word wider than the limit is not split: it takes a line of its own, and the words
        // after it continue on the next line.
        QTest::newRow("wide word alone") << "ab " + wide + " cd ef" << "ab\r\n" + wide + "\r\ncd ef";
        QTest::newRow("wide first word") << wide + " x" << wide + "\r\nx";
        QTest::newRow("leading blanks removed") << "  go" << "go";
        // Two blanks leave an empty word between them, so the first line is the 270-pixel word
        // plus one blank, and b wraps.
        QTest::newRow("two blanks keep an empty word") << full + "  b" << full + " \r\nb";
    }

    void setIntoLines()
    {
        QFETCH(QString, text);
        QFETCH(QString, lines);
        // Ten pixels a character.
        const auto width = [](const QString& t) { return int(t.size()) * 10; };
        // SetIntoLines takes the measuring function as a parameter, so these rows do not depend on
        // any font.
        QCOMPARE(SetIntoLines(text, width, frmPovzetek::ShippingWidthPx), lines);
    }

    void summaryText_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("office");
        QTest::addColumn<QStringList>("money"); // order total, fee, grand total line
        QTest::addColumn<QStringList>("delivery"); // "#id" stands for text id
        // From addOrder, 5 × 0.35 + 2 × 1234.5 = 2470.75; adding the 1.5 fee gives 2472.25, and
        // 2472.25 × 240 = 593,340 SIT.
        const QStringList english{"2,470.75 EUR", "1.50 EUR", "2,472.25 EUR  (593,340.00 SIT)"};
        const QStringList slovenian{"2.470,75 EUR", "1,50 EUR", "2.472,25 EUR  (593.340,00 SIT)"};
        // Delivery by post lists a resource text, the three lines of ShippingAddress, an empty
        // line, another resource text and ShippingText.
        const QStringList post{"#1216", "Ana Novak", "Trg 1", "Ljubljana", "", "#1036", "Shipping 3.90 EUR."};
        QTest::newRow("delivery, English") << QLocale(QLocale::English, QLocale::UnitedStates) << "" << english
                                           << post;
        QTest::newRow("delivery, Slovenian") << QLocale(QLocale::Slovenian, QLocale::Slovenia) << "" << slovenian
                                             << post;
        QTest::newRow("pick-up, Slovenian") << QLocale(QLocale::Slovenian, QLocale::Slovenia) << "7|Center"
                                            << slovenian << QStringList{"#1205 ", "Center", ""};
        QTest::newRow("pick-up, name with a bar") << QLocale(QLocale::English, QLocale::UnitedStates) << "3|A|B"
                                                  << english << QStringList{"#1205 ", "A", ""};
    }

    void summaryText()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, office);
        QFETCH(QStringList, money);
        QFETCH(QStringList, delivery);
        QLocale::setDefault(locale);
        SelectedOffice = office;
        addOrder();

        frmPovzetek w(*table_);

        // One line per format, in Formats order and with 0x for formats not ordered, then the
        // money lines, each with a blank and a tab before its amount.
        QStringList expected{ResText(1053),      "9x13 ________ 0x",
                             "10x15 ________ 5x", "13x18 ________ 0x",
                             "15x21 ________ 0x", "20x30 ________ 2x",
                             "",
                             ResText(1214) + " \t" + money[0],
                             ResText(1215) + " \t" + money[1],
                             "",
                             ResText(1200) + " \t" + money[2],
                             ""};
        for (const QString& d : delivery)
            expected << (d.startsWith(u'#') ? ResText(d.mid(1, 4).toInt()) + d.mid(5) : d);
        QVERIFY(!ResText(1053).isEmpty());
        // SummaryLines ends every line with CRLF, while the text edit holds the same lines with
        // plain newlines.
        QCOMPARE(w.SummaryLines(), expected.join("\r\n") + "\r\n");
        QCOMPARE(w.txtPovzetek->toPlainText(), expected.join("\n") + "\n");
        // Building the summary also stores the copies per format in FormatCopies.
        QCOMPARE(FormatCopies, (QVector<int16_t>{0, 5, 0, 0, 2}));
        if (qEnvironmentVariableIsSet("LUMORA_SHOTS") && office.isEmpty())
            QVERIFY(w.grab().save(qEnvironmentVariable("LUMORA_SHOTS") + "/summary_" + locale.name() + ".png"));
    }

    // The amounts after a tab start at one place, whatever each label's width.
    void amountsAligned()
    {
        addOrder();
        frmPovzetek w(*table_);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QList<qreal> starts;
        // Each block that holds a tab is a money line; cursorToX(tab + 1) is the x where its
        // amount begins.
        for (QTextBlock b = w.txtPovzetek->document()->begin(); b.isValid(); b = b.next()) {
            const int tab = b.text().indexOf(u'\t');
            if (tab < 0)
                continue;
            QTextLayout* layout = b.layout();
            QVERIFY(layout && layout->lineCount() > 0);
            starts << layout->lineAt(0).cursorToX(tab + 1);
            // The amount starts past its label.
            QVERIFY(starts.last() > layout->lineAt(0).cursorToX(tab));
        }
        // Three money lines: the order total, the fee and the grand total.
        QCOMPARE(starts.size(), 3);
        QCOMPARE(starts[1], starts[0]);
        QCOMPARE(starts[2], starts[0]);
        if (qEnvironmentVariableIsSet("LUMORA_SHOTS"))
            QVERIFY(w.grab().save(qEnvironmentVariable("LUMORA_SHOTS") + "/checkout_summary.png"));
    }

    void emptyShippingTextEndsWithEmptyLine()
    {
        ShippingText.clear();
        addOrder();
        frmPovzetek w(*table_);
        // With ShippingText empty, the line after ResText(1036) is still present, as an empty
        // line.
        QVERIFY(w.SummaryLines().endsWith(ResText(1036) + "\r\n\r\n"));
    }

    void keysAndZones_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QString>("word");
        // Zapri covers x 323–344 and y 7–25, and x 345 is outside it; Nazaj and Vredu are probed
        // at points inside them, and the points between and below hit neither.
        QTest::newRow("close, top left") << QPoint(323, 7) << "Zapri";
        QTest::newRow("close, bottom right") << QPoint(344, 25) << "Zapri";
        QTest::newRow("right of close") << QPoint(345, 20) << "";
        QTest::newRow("back") << QPoint(160, 392) << "Nazaj";
        QTest::newRow("between back and confirm") << QPoint(249, 380) << "";
        QTest::newRow("confirm") << QPoint(339, 371) << "Vredu";
        QTest::newRow("below the buttons") << QPoint(200, 393) << "";
    }

    void keysAndZones()
    {
        QFETCH(QPoint, point);
        QFETCH(QString, word);
        addOrder();
        frmPovzetek w(*table_);
        w.show();
        QTest::mouseMove(&w, point);
        QCOMPARE(w.picButton->isVisible(), !word.isEmpty());
        if (word.isEmpty())
            return;
        QCOMPARE(w.picButton->Tag, word);
        if (qEnvironmentVariableIsSet("LUMORA_SHOTS") && word == QLatin1String("Vredu"))
            QVERIFY(w.grab().save(qEnvironmentVariable("LUMORA_SHOTS") + "/summary_hover.png"));
        // A click stores the command in Chosen and hides the window.
        QTest::mouseClick(w.picButton, Qt::LeftButton);
        QCOMPARE(w.Chosen(), word);
        QVERIFY(!w.isVisible());
    }

    void enterInTheTextConfirms_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("word");
        // Return and keypad Enter both confirm, Esc closes, and an ordinary letter chooses
        // nothing.
        QTest::newRow("Enter") << int(Qt::Key_Return) << "Vredu";
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << "Vredu";
        QTest::newRow("Esc") << int(Qt::Key_Escape) << "Zapri";
        QTest::newRow("a letter is typed") << int(Qt::Key_A) << "";
    }

    void enterInTheTextConfirms()
    {
        QFETCH(int, key);
        QFETCH(QString, word);
        addOrder();
        frmPovzetek w(*table_);
        w.show();
        w.txtPovzetek->setFocus();
        const QString before = w.txtPovzetek->toPlainText();
        QTest::keyClick(w.txtPovzetek, Qt::Key(key));
        QCOMPARE(w.Chosen(), word);
        // A key that chooses a command leaves the text as it was; no newline is added.
        if (!word.isEmpty())
            QCOMPARE(w.txtPovzetek->toPlainText(), before);
    }

    // Back returns to the customer data, Close ends the chain; neither uploads,
    // and the next opening builds the text afresh.
    void backAndClose()
    {
        // Any HTTP request would throw and raise calls, which is checked at the end to still be 0.
        ThrowingTransport transport;
        SetHttpTransport(&transport);
        addOrder();
        CheckoutContext ctx = context();

        QString first, second;
        // Captures the text of the first opening, then leaves with Nazaj, which ShowSummaryStep
        // reports as Back.
        WhenSummaryShows([&first](frmPovzetek& w) {
            first = w.txtPovzetek->toPlainText();
            w.RunCommand(QStringLiteral("Nazaj"));
        });
        QCOMPARE(ShowSummaryStep(ctx), StepResult::Back);
        QCOMPARE(LoadedWindows("frmPovzetek"), 0);

        // Changing the office between openings shows that the second summary is built afresh and
        // ends with the pick-up lines.
        SelectedOffice = QStringLiteral("2|Maribor");
        WhenSummaryShows([&second](frmPovzetek& w) {
            second = w.txtPovzetek->toPlainText();
            // Escape sent to the window itself, not to the text, also closes it.
            QTest::keyClick(&w, Qt::Key_Escape);
        });
        QCOMPARE(ShowSummaryStep(ctx), StepResult::Closed);
        QCOMPARE(LoadedWindows("frmPovzetek"), 0);

        QVERIFY(first.contains("Ljubljana\n"));
        QVERIFY(second.endsWith(ResText(1205) + " \nMaribor\n\n"));
        QCOMPARE(transport.calls, 0);
        QVERIFY(seams_->messages.isEmpty());
        // Neither Back nor Close removes any order line.
        QCOMPARE(table_->LineCount(), 4);
    }

    void confirmUploadsOnce()
    {
        FtpTestServer srv;
        QVERIFY(srv.isRunning());
        // Creates the orders folder on the FTP server's root before the lab is started.
        QVERIFY(QDir(srv.root()).mkpath(QStringLiteral("orders")));
        LocalLab lab(LabArgsFor(srv));
        QVERIFY(lab.isRunning());
        ServiceBaseAddress = lab.baseAddress();
        addOrder();
        CheckoutContext ctx = context();

        bool hiddenDuringUpload = false;
        // Return in the summary text confirms the order, and the step goes on to the upload.
        WhenSummaryShows([](frmPovzetek& w) { QTest::keyClick(w.txtPovzetek, Qt::Key_Return); });
        // The summary stays loaded, hidden, while the upload window is up.
        QTimer probe;
        // Runs every millisecond inside the nested event loops and records whether the upload
        // window was ever loaded while the single summary was loaded but hidden.
        QObject::connect(&probe, &QTimer::timeout, &probe, [&] {
            if (LoadedWindows("frmUpload") > 0 && LoadedWindows("frmPovzetek") == 1) {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->inherits("frmPovzetek") && !w->isVisible())
                        hiddenDuringUpload = true;
            }
        });
        probe.start(1);
        QCOMPARE(ShowSummaryStep(ctx), StepResult::Next);
        probe.stop();

        QVERIFY(hiddenDuringUpload);
        QCOMPARE(LoadedWindows("frmPovzetek"), 0);
        QCOMPARE(LoadedWindows("frmUpload"), 0);
        const QStringList folders =
            QDir(srv.root() + "orders").entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        // One upload creates exactly one order folder, named 000001.
        QCOMPARE(folders, QStringList{"000001"});
        QFile notices(lab.dataDir() + "/notices.txt");
        QVERIFY(notices.open(QIODevice::ReadOnly));
        // The lab records a single notice line for the order.
        QCOMPARE(QString::fromUtf8(notices.readAll()).split(u'\n', Qt::SkipEmptyParts).size(), 1);
        QCOMPARE(seams_->messages.size(), 1); // the upload's own success message
        QCOMPARE(seams_->messages[0].text, ResText(1037));
        QCOMPARE(table_->LineCount(), 4);     // the order stays in the main window
    }

    void errorEscapingTheUploadStillEndsTheChain()
    {
        ThrowingTransport transport;
        SetHttpTransport(&transport);
        addOrder();
        CheckoutContext ctx = context();
        WhenSummaryShows([](frmPovzetek& w) { w.RunCommand(QStringLiteral("Vredu")); });
        // The exception from the first request does not escape ShowSummaryStep: the step still
        // returns Next and both windows are unloaded.
        QCOMPARE(ShowSummaryStep(ctx), StepResult::Next);
        QCOMPARE(transport.calls, 1);
        QCOMPARE(LoadedWindows("frmPovzetek"), 0);
        QCOMPARE(LoadedWindows("frmUpload"), 0);
        QCOMPARE(table_->LineCount(), 4);
        // The customer learns that the order did not go, once.
        QCOMPARE(seams_->messages.size(), 1);
        QCOMPARE(seams_->messages[0].text, ResText(1324));
        // Checks that the text is non-empty, so the comparison above cannot pass with two empty
        // strings.
        QVERIFY(!seams_->messages[0].text.isEmpty());
        QCOMPARE(seams_->messages[0].title, ResText(1001));
    }
};

// Generates main, which creates the QApplication and runs each slot with init and cleanup around
// it.
QTEST_MAIN(TstSummary)
#include "tst_summary.moc"

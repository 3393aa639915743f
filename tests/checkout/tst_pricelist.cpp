/*
 * Exercises the price-list window frmCenik and ShowPriceList with Qt Test. Before every slot, init
 * resets the globals and reseeds them: an English locale, five numbered formats, a rate of 240 and
 * a temporary application folder that holds Language.dll. Tests read the window's label vectors,
 * picButton, the banner mTxtPopust and Timer1 directly. They drive commands either by hovering a
 * zone and clicking picButton or by calling RunCommand. The refresh tests start a LocalLab
 * service, point ServiceBaseAddress at it or at a closed port, and check how the reloaded Formats
 * reach the window, an unshown OrderTable and the main window frmSelvan.
 */
#include "checkoutsteps.h"
#include "frmcenik.h"
#include "frmselvan.h"

#include "formatpanel.h"
#include "globals.h"
#include "loadres.h"
#include "locallab.h"
#include "marquee.h"
#include "ordertable.h"
#include "testsupport.h"
#include "tilette.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QtTest>

namespace {

// Builds n formats labelled F0 to F(n-1) and priced 1 to n, all sharing the remaining fields;
// NumberedFormats(3) gives F0 at 1, F1 at 2 and F2 at 3, and an n of zero or less gives an empty
// list.
QVector<FormatInfo> NumberedFormats(int n)
{
    QVector<FormatInfo> list;
    for (int i = 0; i < n; ++i)
        list.append({QStringLiteral("F%1").arg(i), float(i + 1), QStringLiteral("1x1"), 10, 15});
    return list;
}

// A lab settings file of three formats, for a refresh whose download fails.
const QByteArray SettingsOnDisk = "[Lumora]\r\nTecaj_Euro=200\r\n[PriceList]\r\nCurrency=EUR\r\nDate=2024-03-01\r\n"
                                  "FormatCount=3\r\nDiscount=From the file\r\n"
                                  "[Format_1]\r\nLabel=A6\r\nPrice=0.5\r\n"
                                  "[Format_2]\r\nLabel=A5\r\nPrice=1\r\n"
                                  "[Format_3]\r\nLabel=A4\r\nPrice=2\r\n";

// Counts open price-list windows by meta-object class name; opensModelessOnce uses it to check
// that a second ShowPriceList call adds no window.
int PriceWindows()
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("frmCenik"))
            ++n;
    return n;
}

} // namespace

class TstPriceList : public QObject {
    Q_OBJECT

    TestSeams* seams_ = nullptr;
    // A fresh temporary application folder for each test; Language.dll is looked up in it and the
    // refresh test writes Lumora.ini there.
    TempAppDir* app_ = nullptr;

    // Saves a screenshot only when LUMORA_SHOTS names a folder; otherwise it does nothing, so the
    // shot calls cannot fail a plain run.
    static void shot(QWidget& w, const QString& name)
    {
        if (qEnvironmentVariableIsSet("LUMORA_SHOTS"))
            QVERIFY(w.grab().save(qEnvironmentVariable("LUMORA_SHOTS") + u'/' + name + ".png"));
    }

private slots:
    void initTestCase() { LUMORA_REQUIRE_BUILT_APP(); }
    void init()
    {
        // ResetGlobals runs first so that it does not wipe the values set below.
        ResetGlobals();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        seams_ = new TestSeams;
        app_ = new TempAppDir(true);
        // Points Res at the folder's Language.dll, so every ResText that the window shows and the
        // checks expect comes from the same file.
        Res.setDllName(app_->file(QStringLiteral("Language.dll")));
        LabId = 1;
        Currency = QStringLiteral("EUR");
        EuroRate = 240;
        PriceListDate = QStringLiteral("2007-05-14");
        // Five formats is the row count that rows() expects.
        Formats = NumberedFormats(5);
    }

    void cleanup()
    {
        // Deletes any price-list window a test left open before Res and the folder it reads are
        // torn down; topLevelWidgets returns a copy, so deleting inside the loop does not disturb
        // the iteration.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("frmCenik"))
                delete w;
        Res.setDllName({});
        delete app_;
        app_ = nullptr;
        delete seams_;
        seams_ = nullptr;
        // Restores the C locale so the next test starts from the default, which init then
        // overrides.
        QLocale::setDefault(QLocale::c());
    }

    void dateText_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("shown");
        const QLocale en(QLocale::English, QLocale::UnitedStates);
        // Dates are read year first, with dashes or dots, and shown as the day and a dot, then the
        // month name in the default locale, then the year.
        QTest::newRow("dashes") << en << "2007-05-14" << "14. May 2007";
        QTest::newRow("dots") << en << "2007.05.14" << "14. May 2007";
        // Out-of-range parts carry over: month 13 of 2007 becomes January 2008, and 30 February
        // 2007 is 2 days past the 28th of a non-leap year, so 2 March.
        QTest::newRow("month 13 carries") << en << "2007-13-05" << "5. January 2008";
        QTest::newRow("day 30 of February carries") << en << "2007-02-30" << "2. March 2007";
        QTest::newRow("Slovenian month name") << QLocale(QLocale::Slovenian, QLocale::Slovenia) << "2007-05-14"
                                              << "14. maj 2007";
        QTest::newRow("empty") << en << "" << "";
        QTest::newRow("letters") << en << "abcd-ef-gh" << "";
        // Text that does not read as year, month, day, including a day-first date, yields an empty
        // string.
        QTest::newRow("day-first form") << en << "01.03.2024" << "";
    }

    void dateText()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, date);
        QFETCH(QString, shown);
        QLocale::setDefault(locale);
        QCOMPARE(PriceListDateText(date), shown);
    }

    void rows_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("sit");
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << "1,234.50 EUR"
                                 << "296,280.00 SIT";
        QTest::newRow("Slovenian") << QLocale(QLocale::Slovenian, QLocale::Slovenia) << "1.234,50 EUR"
                                   << "296.280,00 SIT";
    }

    void rows()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, price);
        QFETCH(QString, sit);
        QLocale::setDefault(locale);
        // A price of 1234.5 on row 3 forces a thousands separator; at the rate 240 the third
        // column shows 1234.5 × 240 = 296,280.
        Formats[3].Price = 1234.5f;
        frmCenik w;
        QCOMPARE(w.lblVelikost.size(), 5);
        QCOMPARE(w.lblCena.size(), 5);
        QCOMPARE(w.lblSIT.size(), 5);
        for (int i = 0; i < 5; ++i) {
            // Rows start at y 100 with a 20-pixel pitch, so row 3 sits at y 160; the three columns
            // start at x 8, 84 and 164.
            QCOMPARE(w.lblVelikost[i]->geometry(), QRect(8, 100 + 20 * i, 74, 13));
            QCOMPARE(w.lblCena[i]->geometry(), QRect(84, 100 + 20 * i, 75, 13));
            QCOMPARE(w.lblSIT[i]->geometry(), QRect(164, 100 + 20 * i, 75, 13));
            QCOMPARE(w.lblVelikost[i]->text(), Formats[i].Label);
        }
        QCOMPARE(w.lblCena[3]->text(), price);
        QCOMPARE(w.lblSIT[3]->text(), sit);
        QCOMPARE(w.lblCena[3]->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        QCOMPARE(w.lblVeljavnost->text(), ResText(1016));
        QCOMPARE(w.lblDimenzija->text(), ResText(1017));
        QCOMPARE(w.lblCena1->text(), ResText(1018));
        // The rate column header is the literal "(SIT)", not a resource text.
        QCOMPARE(w.lblEUR1->text(), QStringLiteral("(SIT)"));
        QVERIFY(!w.lblDatum->text().isEmpty());
    }

    // Past 13 formats the rows run on at the same pitch; the window keeps its size.
    void manyFormatsKeepThePitch()
    {
        Formats = NumberedFormats(16);
        frmCenik w;
        QCOMPARE(w.lblCena.size(), 16);
        // The last of 16 rows lands at 100 + 20 × 15 = 400, while the window stays 254 by 419.
        QCOMPARE(w.lblCena[15]->y(), 100 + 20 * 15);
        QCOMPARE(w.size(), QSize(254, 419));
    }

    void noFormatsStillOpens()
    {
        Formats.clear();
        PriceListDate.clear();
        frmCenik w;
        // With no formats the window still builds one empty row, and an empty date shows as empty
        // text.
        QCOMPARE(w.lblCena.size(), 1);
        QVERIFY(w.lblCena[0]->text().isEmpty());
        QVERIFY(w.lblDatum->text().isEmpty());
    }

    void banner_data()
    {
        QTest::addColumn<QString>("discount");
        QTest::addColumn<bool>("moves");
        QTest::newRow("discount text") << "  10 % off above 100 prints  " << true;
        // A discount of blanks only counts as none, giving no timer and an empty caption; a real
        // discount keeps its surrounding blanks in the caption.
        QTest::newRow("blanks only") << "   " << false;
        QTest::newRow("none") << "" << false;
    }

    void banner()
    {
        QFETCH(QString, discount);
        QFETCH(bool, moves);
        PriceListDiscount = discount;
        frmCenik w;
        w.show();
        // The banner is hidden right after show; with a discount set, Timer1 is already armed at
        // this point.
        QVERIFY(!w.mTxtPopust->isVisible());
        QCOMPARE(w.Timer1->isActive(), moves);
        QCOMPARE(w.mTxtPopust->caption(), moves ? discount : QString());
        if (!moves) {
            // 700 ms outlasts the 500 ms timer, so this shows the banner never appears rather than
            // being merely late.
            QTest::qWait(700);
            QVERIFY(!w.mTxtPopust->isVisible());
            return;
        }
        QCOMPARE(w.Timer1->interval(), 500);
        QVERIFY(w.Timer1->isSingleShot() || w.Timer1->isActive());
        // Once the timer fires, the banner is visible, the timer is no longer active and the text
        // scrolls, its offset falling below where it began.
        QTRY_VERIFY(w.mTxtPopust->isVisible());
        QVERIFY(!w.Timer1->isActive());
        QVERIFY(w.mTxtPopust->isMoving());
        const int start = w.mTxtPopust->textOffset();
        QTRY_VERIFY(w.mTxtPopust->textOffset() < start);
        if (qEnvironmentVariableIsSet("LUMORA_SHOTS")) {
            // For a screenshot, waits up to 10 s until the scrolling text is near the left edge.
            QTRY_VERIFY_WITH_TIMEOUT(w.mTxtPopust->textOffset() < 20, 10000);
            shot(w, QStringLiteral("pricelist"));
        }
    }

    void zones_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QPoint>("pictureAt");
        // The Zapri zone spans x 222–243 and y 7–26 inclusive, and x 244 already misses it; the
        // picture button sits at the zone's top-left wherever the mouse is inside the zone.
        QTest::newRow("close, corner") << QPoint(222, 7) << "Zapri" << QPoint(222, 7);
        QTest::newRow("close, far corner") << QPoint(243, 26) << "Zapri" << QPoint(222, 7);
        QTest::newRow("right of close") << QPoint(244, 26) << "" << QPoint();
        // The Osvezi zone spans x 76–178 and y 390–411; y 412 is outside it.
        QTest::newRow("refresh") << QPoint(76, 390) << "Osvezi" << QPoint(76, 390);
        QTest::newRow("refresh, far corner") << QPoint(178, 411) << "Osvezi" << QPoint(76, 390);
        QTest::newRow("below refresh") << QPoint(120, 412) << "" << QPoint();
    }

    void zones()
    {
        QFETCH(QPoint, point);
        QFETCH(QString, word);
        QFETCH(QPoint, pictureAt);
        frmCenik w;
        w.show();
        QTest::mouseMove(&w, point);
        // Hovering a zone shows picButton tagged with that zone's command; outside every zone the
        // button stays hidden.
        QCOMPARE(w.picButton->isVisible(), !word.isEmpty());
        if (!word.isEmpty()) {
            QCOMPARE(w.picButton->Tag, word);
            QCOMPARE(w.picButton->pos(), pictureAt);
        }
        if (word == QLatin1String("Osvezi"))
            shot(w, QStringLiteral("pricelist_hover"));
    }

    void closeZoneReleasesTheWindow()
    {
        PriceListDiscount = QStringLiteral("Sale");
        // Held by a QPointer because the Zapri command destroys the window; the discount means
        // Timer1 is running when that happens.
        QPointer<frmCenik> w = new frmCenik;
        w->show();
        QTest::mouseMove(w, QPoint(230, 15));
        QTest::mouseClick(w->picButton, Qt::LeftButton);
        // QTRY keeps processing events until the deferred deletion has run.
        QTRY_VERIFY(w.isNull());
    }

    void opensModelessOnce()
    {
        QWidget owner;
        owner.show();
        // The second call reuses the open window instead of making another; the window is a child
        // of owner yet a separate non-modal top-level, and no modal loop is entered.
        ShowPriceList(&owner);
        ShowPriceList(&owner);
        QCOMPARE(PriceWindows(), 1);
        frmCenik* w = owner.findChild<frmCenik*>();
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QCOMPARE(w->windowModality(), Qt::NonModal);
        QVERIFY(!QApplication::activeModalWidget());
        QPointer<frmCenik> guard = w;
        // Once Zapri has destroyed the window, a new call opens exactly one window again.
        w->RunCommand(QStringLiteral("Zapri"));
        QTRY_VERIFY(guard.isNull());
        ShowPriceList(&owner);
        QCOMPARE(PriceWindows(), 1);
    }

    // A refresh refills the list from the lab (or from the file on disk when
    // the download fails); the banner keeps what it had, and an order table
    // that no window shows is left alone.
    void refresh_data()
    {
        QTest::addColumn<bool>("reachable");
        // The failing row expects the three labels of SettingsOnDisk and one message.
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<int>("messages");
        QTest::newRow("download") << true << QStringList{"9x13", "10x15", "13x18", "15x21", "20x30"} << 0;
        QTest::newRow("download fails") << false << QStringList{"A6", "A5", "A4"} << 1;
    }

    void refresh()
    {
        QFETCH(bool, reachable);
        QFETCH(QStringList, labels);
        QFETCH(int, messages);
        LocalLab lab({QStringLiteral("--no-pictures")});
        QVERIFY(lab.isRunning());
        // An unreachable lab is a closed port on the local host, so the download fails and the ini
        // file on disk is read instead.
        ServiceBaseAddress = reachable ? lab.baseAddress() : QStringLiteral("http://127.0.0.1:%1/").arg(ClosedPort());
        app_->write(QStringLiteral("Lumora.ini"), SettingsOnDisk);
        // Seven formats differ from both the lab's five and the file's three, so a row count left
        // over from before the refresh would show.
        Formats = NumberedFormats(7);
        PriceListDiscount = QStringLiteral("Opening discount");

        OrderTable table;
        // The table is built but shown by no window; its prices and total are captured now so the
        // checks at the end can show it was left alone.
        QVERIFY(table.AppendLine(QStringLiteral("/photos/a.jpg"), 1, 2));
        QVERIFY(table.AppendLine(QStringLiteral("/photos/b.jpg"), 6, 1));
        table.NovaVrednost();
        const QStringList pricesBefore{table.TextMatrix(1, ColUnitPrice), table.TextMatrix(2, ColUnitPrice)};
        const QString totalBefore = table.TotalCaptionText();

        frmCenik w;
        w.show();
        QCOMPARE(w.lblCena.size(), 7);
        // The first move is outside every zone; the second, at (120, 400), lands inside the Osvezi
        // zone.
        QTest::mouseMove(&w, QPoint(10, 200));
        QTest::mouseMove(&w, QPoint(120, 400));
        QCOMPARE(w.picButton->Tag, QStringLiteral("Osvezi"));
        QTest::mouseClick(w.picButton, Qt::LeftButton);

        QCOMPARE(seams_->messages.size(), messages);
        if (messages)
            QCOMPARE(seams_->messages[0].text, ResText(1013).replace("&nl", "\r", Qt::CaseInsensitive));
        QCOMPARE(w.lblCena.size(), labels.size());
        // Counting labels by object name shows that no lblCena_ label from the seven-row list is
        // left among the children.
        QCOMPARE(w.findChildren<QLabel*>(QRegularExpression("^lblCena_")).size(), labels.size());
        for (int i = 0; i < labels.size(); ++i) {
            QCOMPARE(w.lblVelikost[i]->text(), labels[i]);
            // Prices are compared with MoneyText of the reloaded Formats, so the check holds for
            // whichever source was read.
            QCOMPARE(w.lblCena[i]->text(), MoneyText(Formats[i].Price));
        }
        QVERIFY(!w.picButton->isVisible());
        // The banner keeps its opening caption even though the refresh changed PriceListDiscount.
        QCOMPARE(w.mTxtPopust->caption(), QStringLiteral("Opening discount"));
        QVERIFY(PriceListDiscount != QLatin1String("Opening discount"));
        QCOMPARE((QStringList{table.TextMatrix(1, ColUnitPrice), table.TextMatrix(2, ColUnitPrice)}), pricesBefore);
        QCOMPARE(table.TotalCaptionText(), totalBefore);
    }

    // The main window follows a refresh at once: its format bar, the markers
    // of the selected photo and the prices of its order.
    void refreshReachesTheMainWindow()
    {
        LocalLab lab({QStringLiteral("--no-pictures")});
        QVERIFY(lab.isRunning());
        ServiceBaseAddress = lab.baseAddress();
        WarnLowResolution = false;
        // Two formats, and 99x99 is not in the lab's list, so the order line in that format must
        // go.
        Formats = {FormatInfo{QStringLiteral("10x15"), 1.0f, QString(), 10, 15},
                   FormatInfo{QStringLiteral("99x99"), 5.0f, QString(), 99, 99}};
        const QString photo = app_->file(QStringLiteral("a.jpg"));
        QImage picture(60, 40, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(photo));

        frmSelvan main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QVERIFY(main.AddPhotoTile(photo));
        const int tile = main.photoTileIndexes().first();
        // Orders the photo in both formats, indexes 0 and 1, which gives the selected tile two
        // visible markers.
        QVERIFY(main.table()->Naroci(photo, 0));
        QVERIFY(main.table()->Naroci(photo, 1));
        main.SelectTile(tile);
        FormatPanel* bar = main.formatPanel();
        QCOMPARE(bar->markerCount(), 2);
        QVERIFY(bar->marker(0)->isVisible());

        frmCenik w(&main);
        w.show();
        w.RunCommand(QStringLiteral("Osvezi"));

        // The lab's five formats; 99x99 is gone, 10x15 is now the second at 0.35.
        QCOMPARE(Formats.size(), 5);
        QCOMPARE(bar->markerCount(), 5);
        // Markers follow the new indexes: 10x15 is now at index 1, so marker 0 is hidden and
        // marker 1 is shown.
        QVERIFY(!bar->marker(0)->isVisible());
        QVERIFY(bar->marker(1)->isVisible());
        QCOMPARE(main.table()->LineCount(), 1);
        QCOMPARE(main.table()->Line(1).format, QStringLiteral("10x15"));
        QCOMPARE(main.table()->Line(1).unitPrice, MoneyText(0.35f));
        // The removed line and the new price are announced, each once.
        QCOMPARE(seams_->messages.size(), 2);
        QCOMPARE(seams_->messages[1].text, ResText(1057));
    }

    // A refresh clicked while the format bar adds a format to the selected
    // photos does not run inside that batch: the lab's list has its formats
    // in another order, and every photo still gets the format clicked.
    void refreshHeldBackDuringABatch()
    {
        LocalLab lab({QStringLiteral("--no-pictures")});
        QVERIFY(lab.isRunning());
        ServiceBaseAddress = lab.baseAddress();
        WarnLowResolution = false;
        Formats = {FormatInfo{QStringLiteral("10x15"), 1.0f, QString(), 10, 15},
                   FormatInfo{QStringLiteral("13x18"), 2.0f, QString(), 13, 18}};
        // Thirty photos, each filled with a different hue, named p00 to p29.
        constexpr int Photos = 30;
        QStringList photos;
        for (int i = 0; i < Photos; ++i) {
            photos << app_->file(QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
            QImage picture(60, 40, QImage::Format_RGB32);
            picture.fill(QColor::fromHsv(i * 11, 200, 200));
            QVERIFY(picture.save(photos.last()));
        }

        frmSelvan main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        main.AddPictures(photos);
        QCOMPARE(main.photoTileIndexes().size(), Photos);
        // Every tile is selected, so the batch covers all 30 photos.
        main.SelectAll();
        FormatPanel* bar = main.formatPanel();
        // Hovers the second format cell, 13x18, ten pixels inside its corner, so that
        // AddHoveredFormat adds that format.
        const QPoint cell = FormatCellPos(1, bar->width(), bar->firstRowLastFormat()) + QPoint(10, 10);
        QMouseEvent move(QEvent::MouseMove, cell, bar->mapToGlobal(cell), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &move);

        frmCenik w(&main);
        w.show();
        const QPoint zone(120, 400);
        QMouseEvent over(QEvent::MouseMove, zone, w.mapToGlobal(zone), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &over);
        QCOMPARE(w.picButton->Tag, QStringLiteral("Osvezi"));
        const QPointF at = QRectF(w.picButton->rect()).center();
        const QPointF global = w.picButton->mapToGlobal(at);
        // The click is posted, not sent: it waits in the queue while AddHoveredFormat runs its
        // batch, and any event processing inside the batch would deliver it there.
        QCoreApplication::postEvent(w.picButton, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                                 Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(w.picButton, new QMouseEvent(QEvent::MouseButtonRelease, at, global,
                                                                 Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
        bar->AddHoveredFormat();
        // Delivers the queued click once the batch is done, which is when the refresh may run.
        QCoreApplication::processEvents();

        // Each of the 30 photos has one line, and every line is in 13x18.
        QCOMPARE(main.table()->LineCount(), Photos);
        for (int row = 1; row <= Photos; ++row)
            QCOMPARE(main.table()->Line(row).format, QStringLiteral("13x18"));
    }
};

// Generates main, which creates the QApplication and runs each slot with init and cleanup around
// it.
QTEST_MAIN(TstPriceList)
#include "tst_pricelist.moc"

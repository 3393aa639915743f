// One order through the real windows: start-up against the local lab, photos
// into the main window, lines and copies, the whole checkout chain driven as
// its windows come up, the upload to the test FTP server, and the order saved
// to a container and opened again.

#include "chainwindow.h"
#include "checkoutsteps.h"
#include "codepage1250.h"
#include "frmnarocnik.h"
#include "frmpovzetek.h"
#include "frmmsgbox.h"
#include "frmprijava.h"
#include "frmselvan.h"
#include "frmvrstafotografij.h"
#include "ftplayer.h"
#include "ftptestserver.h"
#include "globals.h"
#include "loadres.h"
#include "locallab.h"
#include "messages.h"
#include "photoeditor.h"
#include "selvantiles.h"
#include "startup.h"
#include "testsupport.h"
#include "tilette.h"
#include "windowhooks.h"
#include "zoomwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

#include <deque>
#include <functional>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A photo with some detail in it, so its JPEG is not trivially small.
QString MakePhoto(const QString& path, int w, int h, quint32 seed)
{
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(30, 90, 160));
    g.setColorAt(1, QColor(230, 190, 90));
    p.fillRect(image.rect(), g);
    QRandomGenerator rng(seed);
    for (int i = 0; i < 400; ++i)
        p.fillRect(QRect(rng.bounded(w), rng.bounded(h), 40, 40), QColor::fromRgb(rng.generate()));
    p.end();
    if (!image.save(path, "JPEG", 85))
        qFatal("cannot write fixture %s", qPrintable(path));
    return path;
}

// Records like TestSeams, but a question nobody queued an answer for is
// answered No, so an unexpected retry question cannot loop.
class E2eSeams : public TestSeams {
public:
    MsgResult message(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons) override
    {
        if (buttons != MsgButtons::Ok && answers.isEmpty()) {
            messages.append({text, title, icon, buttons});
            return MsgResult::No;
        }
        return TestSeams::message(text, title, icon, buttons);
    }
};

// Acts on windows as they come up: each expected step waits for a visible
// window of its class (the active modal one first), then runs once. The
// script runs for the whole test. A step whose window does not come in time,
// or a modal window nobody expected that stays up, records a failure naming
// the window and is closed, so the test ends instead of hanging.
class WindowScript : public QObject {
public:
    QStringList seen;
    QString failure;

    explicit WindowScript(int timeoutMs = 20000) : timeoutMs_(timeoutMs)
    {
        connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
        timer_.start(10);
    }
    void expect(const QString& window, std::function<void(QWidget*)> act)
    {
        if (steps_.empty())
            clock_.restart();
        steps_.push_back({window, std::move(act)});
    }
    // True when every expected window came and was handled.
    bool ok() const { return failure.isEmpty() && steps_.empty(); }
    QString report() const
    {
        return failure.isEmpty() && !steps_.empty()
            ? QStringLiteral("the window %1 was still awaited").arg(steps_.front().window)
            : failure;
    }

private:
    struct Step {
        QString window;
        std::function<void(QWidget*)> act;
    };

    static QWidget* find(const QString& cls)
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible() && QLatin1String(modal->metaObject()->className()) == cls)
            return modal;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && QLatin1String(w->metaObject()->className()) == cls)
                return w;
        return nullptr;
    }

    static QString modalName()
    {
        QWidget* modal = QApplication::activeModalWidget();
        return modal ? QString::fromLatin1(modal->metaObject()->className()) : QStringLiteral("none");
    }

    // Closes the modal window that is up, the way its own Close or No does.
    static void unwind()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* login = qobject_cast<frmPrijava*>(modal))
            login->RunCommand(QStringLiteral("Preklici"));
        else if (auto* step = qobject_cast<ChainWindow*>(modal))
            step->RunCommand(QStringLiteral("Zapri"));
        else if (auto* summary = qobject_cast<frmPovzetek*>(modal))
            summary->RunCommand(QStringLiteral("Zapri"));
        else if (auto* box = qobject_cast<frmMsgBox*>(modal))
            box->cmdNo->click();
        else if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->done(QDialog::Rejected);
    }

    void fail(const QString& text)
    {
        if (failure.isEmpty())
            failure = text + QStringLiteral(" (handled before: ") + seen.join(QStringLiteral(", ")) + u')';
        steps_.clear();
    }

    void tick()
    {
        if (busy_)
            return;
        busy_ = true;
        if (!steps_.empty()) {
            if (QWidget* w = find(steps_.front().window)) {
                Step step = steps_.front();
                steps_.pop_front();
                seen << step.window;
                step.act(w);
                clock_.restart();
            } else if (clock_.elapsed() > timeoutMs_) {
                fail(QStringLiteral("the window %1 did not appear; the modal window is %2")
                         .arg(steps_.front().window, modalName()));
                unwind();
            }
        } else if (QApplication::activeModalWidget()) {
            if (!strayClock_.isValid())
                strayClock_.start();
            else if (strayClock_.elapsed() > timeoutMs_) {
                fail(QStringLiteral("the unexpected window %1 stayed open").arg(modalName()));
                unwind();
                strayClock_.invalidate();
            }
        } else {
            strayClock_.invalidate();
        }
        busy_ = false;
    }

    std::deque<Step> steps_;
    QTimer timer_;
    QElapsedTimer clock_;
    QElapsedTimer strayClock_;
    int timeoutMs_;
    bool busy_ = false;
};

int CheckoutWindowsLeft()
{
    int n = 0;
    for (QWidget* w : QApplication::allWidgets())
        if (w->inherits("ChainWindow") || w->inherits("frmPovzetek") || w->inherits("frmUpload"))
            ++n;
    return n;
}

// The elements of the order XML, in document order, with their attributes.
struct XmlElement {
    QString tag;
    QMap<QString, QString> attrs;
};

QList<XmlElement> XmlElements(const QString& xml)
{
    QList<XmlElement> out;
    static const QRegularExpression element(QStringLiteral("<([A-Za-z][\\w]*)((?:\\s+\\w+=\"[^\"]*\")*)\\s*/?>"));
    static const QRegularExpression attr(QStringLiteral("(\\w+)=\"([^\"]*)\""));
    for (auto m = element.globalMatch(xml); m.hasNext();) {
        const auto e = m.next();
        XmlElement el{e.captured(1), {}};
        for (auto a = attr.globalMatch(e.captured(2)); a.hasNext();) {
            const auto am = a.next();
            el.attrs.insert(am.captured(1), am.captured(2));
        }
        out << el;
    }
    return out;
}

// One order line as the XML names it: original file, format, copies and the
// crop in pixels (left, top, right, bottom).
QString XmlLine(const QString& file, const QString& format, const QString& copies, const QString& crop)
{
    return file + u' ' + format + u' ' + copies + QStringLiteral(" crop ") + crop;
}

// One order line of the table: file name, format, copies and stored crop.
QString TableLine(const OrderTable& t, int row)
{
    return t.TextMatrix(row, ColFileName) + u' ' + t.TextMatrix(row, ColFormat) + u' ' + t.TextMatrix(row, ColCopies)
        + QStringLiteral(" crop ") + t.TextMatrix(row, ColCrop);
}

QStringList TableLines(const OrderTable& t)
{
    QStringList lines;
    for (int row = 1; row <= t.LineCount(); ++row)
        lines << TableLine(t, row);
    lines.sort();
    return lines;
}

} // namespace

class TstWholeOrder : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        LUMORA_REQUIRE_BUILT_APP();
        QLocale::setDefault(QLocale::c());
    }
    void cleanup()
    {
        SetFirstWindows({}, {});
        Hooks() = WindowHooks{};
        ResetFtpLayer();
        Res.setDllName({});
    }
    void orderFromStartToServerAndBack();
};

void TstWholeOrder::orderFromStartToServerAndBack()
{
    ResetGlobals();
    ResetFtpLayer();
    E2eSeams seams;
    TempAppDir app(true);
    Res.setDllName(app.file(QStringLiteral("Language.dll")));
    QTemporaryDir photos;
    QVERIFY(photos.isValid());

    FtpTestServer ftp;
    QVERIFY2(ftp.isRunning(), qPrintable(ftp.errorOutput()));
    QVERIFY(QDir(ftp.root()).mkpath(QStringLiteral("orders")));
    LocalLab lab(LabArgsFor(ftp));
    QVERIFY2(lab.isRunning(), qPrintable(lab.errorText()));

    // 1. The program folder's config.ini and the start-up, wired as main() wires it.
    app.write(QStringLiteral("config.ini"),
              "[General]\r\nID_MZT=1\r\nID_DSTR=7\r\nID_User=1001\r\nImagePath=\r\n"
              "[Proxy]\r\nProxyName=\r\nProxyPort=0\r\nProxyFTPPort=21\r\nUseProxy=0\r\n"
              "[User]\r\nCompany=\r\nTaxNr=\r\nName=\r\nEmail=\r\nAddress=\r\nPhone=\r\n"
              "[Service]\r\nBaseAddress="
                  + lab.baseAddress().toLatin1()
                  + "\r\nCredentialDropStart=3\r\nCredentialDropEnd=2\r\nCredentialShift=5\r\n");

    Hooks().showPriceList = [](frmSelvan& window) { ShowPriceList(&window); };
    Hooks().openEditor = OpenPhotoEditor;
    Hooks().showZoom = ShowZoom;
    Hooks().startCheckout = [](frmSelvan& w) {
        SelvanTiles tiles(w);
        CheckoutContext ctx;
        ctx.table = w.table();
        ctx.owner = &w;
        ctx.tiles = &tiles;
        RunGuarded([&ctx] { RunCheckout(ctx); });
    };
    QPointer<frmSelvan> main;
    bool loginOpened = false;
    SetFirstWindows(
        [&main] {
            auto* w = new frmSelvan;
            w->setAttribute(Qt::WA_DeleteOnClose);
            w->show();
            main = w;
        },
        [&loginOpened] { loginOpened = true; });
    // Watches every modal window from here on.
    WindowScript script;
    StartUpAt(app.path());
    QVERIFY2(script.ok(), qPrintable(script.report()));

    QVERIFY2(main, "the main window frmSelvan did not open after start-up");
    QVERIFY(!loginOpened);
    QVERIFY(LabIniRefreshed);
    QCOMPARE(UserId, QStringLiteral("1001"));
    QCOMPARE(Formats.size(), 5);
    QVERIFY(seams.messages.isEmpty());
    QVERIFY(QTest::qWaitForWindowExposed(main));
    OrderTable& table = *main->table();

    // 2. Two photos through the add-photos dialog; both get 10x15 from the
    // format bar (the upright one is below its resolution: the question is
    // answered Yes), the landscape one also 13x18; one line gets three copies.
    const QString a = MakePhoto(photos.filePath(QStringLiteral("beach.jpg")), 3000, 2000, 1);
    const QString b = MakePhoto(photos.filePath(QStringLiteral("tower.jpg")), 1000, 1500, 2);
    seams.openAnswers << QStringList{a, b};
    main->AddPicturesDialog();
    QCOMPARE(main->photoTileIndexes().size(), 2);

    FormatPanel* panel = main->formatPanel();
    const auto giveFormat = [&](int k) {
        const QPoint at = FormatCellPos(k, panel->width(), panel->firstRowLastFormat()) + QPoint(10, 10);
        QMouseEvent move(QEvent::MouseMove, at, panel->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(panel, &move);
        QCOMPARE(panel->hoverIndex(), k);
        QTest::mouseClick(panel->hoverButton(), Qt::LeftButton);
    };
    main->SelectAll();
    QVERIFY(panel->isEnabled());
    const auto answerYes = [](QWidget* w) { static_cast<frmMsgBox*>(w)->cmdYes->click(); };
    script.expect(QStringLiteral("frmMsgBox"), answerYes);
    giveFormat(1);
    QVERIFY2(script.ok(), qPrintable(script.report()));
    QVERIFY(WarnLowResolution);
    main->SelectTile(main->photoTileIndexes().first());
    giveFormat(2);
    QVERIFY2(script.ok(), qPrintable(script.report()));
    QCOMPARE(table.LineCount(), 3);
    for (int index : main->photoTileIndexes())
        QCOMPARE(main->thumbnail(index)->ChkValue(), 1);
    const int towerLine = table.FindLine(b, QStringLiteral("10x15"));
    QVERIFY(towerLine > 0);
    QCOMPARE(table.CommitCopies(towerLine, QStringLiteral("3")), OrderTable::CopiesCommit::Changed);
    QVERIFY(table.OrderChanged());
    // 0.35 + 0.79 + 3 x 0.35
    QVERIFY2(qAbs(OrderTotal - 2.19) < 1e-9, qPrintable(QString::number(OrderTotal)));
    QVERIFY(seams.messages.isEmpty());

    // 3. Send, and drive each checkout window as it comes up.
    bool checkoutMode = false;
    QString prefilledName, prefilledAddress;
    script.expect(QStringLiteral("frmPrijava"), [&](QWidget* w) {
        auto* login = static_cast<frmPrijava*>(w);
        checkoutMode = !login->Zagon;
        login->txtNarocniskaSt->setText(QStringLiteral("1001"));
        login->txtGeslo->setText(QStringLiteral("demo"));
        login->RunCommand(QStringLiteral("Naprej"));
    });
    script.expect(QStringLiteral("frmVrstaFotografij"),
                  [](QWidget* w) { static_cast<frmVrstaFotografij*>(w)->RunCommand(QStringLiteral("Naprej")); });
    script.expect(QStringLiteral("frmNarocnik"), [&](QWidget* w) {
        auto* customer = static_cast<frmNarocnik*>(w);
        prefilledName = customer->txtIme->text();
        prefilledAddress = customer->txtNaslov->toPlainText();
        customer->txtTelefon->setText(QStringLiteral("041 555 123"));
        customer->chkOsebniDvig->click();
        customer->lstPoslovalnica->setCurrentIndex(0);
        customer->RunCommand(QStringLiteral("Naprej"));
    });
    QString summaryText;
    script.expect(QStringLiteral("frmPovzetek"), [&](QWidget* w) {
        auto* summary = static_cast<frmPovzetek*>(w);
        summaryText = summary->txtPovzetek->toPlainText();
        summary->RunCommand(QStringLiteral("Vredu"));
    });
    main->RunButtonCommand(QStringLiteral("Poslji"));
    QVERIFY2(script.ok(), qPrintable(script.report()));
    QVERIFY(checkoutMode);
    // The login's customer record reached the customer-data step.
    QCOMPARE(prefilledName, QStringLiteral("Ana Novak"));
    QCOMPARE(prefilledAddress, QString::fromUtf8("Čopova ulica 14\n1000 Ljubljana"));
    QCOMPARE(SelectedOffice, QStringLiteral("1|Ljubljana Center"));
    QCOMPARE(ShippingAddress, QStringLiteral("/"));
    // The summary counted the order's copies and named the chosen branch.
    QVERIFY2(summaryText.contains(QStringLiteral("10x15 ________ 4x\n13x18 ________ 1x\n")), qPrintable(summaryText));
    QVERIFY2(summaryText.contains(QStringLiteral("\nLjubljana Center\n")), qPrintable(summaryText));

    // 4. The order on the server, the notice, the empty Upload folder, the message.
    const QStringList folders =
        QDir(ftp.root() + QStringLiteral("orders")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    QCOMPARE(folders, QStringList{QStringLiteral("000001")});
    const QString order = ftp.root() + QStringLiteral("orders/000001/");
    QStringList files = QDir(order).entryList(QDir::Files, QDir::Name);
    QCOMPARE(files.size(), 4);
    QVERIFY(files.contains(QStringLiteral("summary.htm")));
    QVERIFY(files.contains(QStringLiteral("000001.xml")));
    QVERIFY(ReadAll(order + QStringLiteral("summary.htm")).contains("<HTML>"));

    const QString xml = FromCp1250(ReadAll(order + QStringLiteral("000001.xml")));
    const QList<XmlElement> elements = XmlElements(xml);
    QStringList xmlLines;
    QMap<QString, QString> serverNameOf; // original file name -> server name
    QString customerName, customerPhone, officeId, imagesCount;
    for (int i = 0; i < elements.size(); ++i) {
        const XmlElement& e = elements[i];
        if (e.tag == QLatin1String("Customer")) {
            customerName = e.attrs.value(QStringLiteral("Name"));
            customerPhone = e.attrs.value(QStringLiteral("Phone"));
        } else if (e.tag == QLatin1String("Office")) {
            officeId = e.attrs.value(QStringLiteral("ID"));
        } else if (e.tag == QLatin1String("Images")) {
            imagesCount = e.attrs.value(QStringLiteral("Count"));
        } else if (e.tag.startsWith(QLatin1String("Image")) && i + 3 < elements.size()) {
            const XmlElement& picture = elements[i + 1];
            const XmlElement& crop = elements[i + 3];
            QCOMPARE(picture.tag, QStringLiteral("Picture"));
            QCOMPARE(crop.tag, QStringLiteral("Crop"));
            const QString original = picture.attrs.value(QStringLiteral("OriginalFileName"));
            serverNameOf.insert(original, picture.attrs.value(QStringLiteral("ServerFilename")));
            const QStringList c{crop.attrs.value(QStringLiteral("Left")), crop.attrs.value(QStringLiteral("Top")),
                                crop.attrs.value(QStringLiteral("Width")), crop.attrs.value(QStringLiteral("Height"))};
            xmlLines << XmlLine(original, e.attrs.value(QStringLiteral("Format")),
                                e.attrs.value(QStringLiteral("Copies")), c.join(u','));
        }
    }
    xmlLines.sort();
    QCOMPARE(imagesCount, QStringLiteral("3"));
    QCOMPARE(customerName, QStringLiteral("Ana Novak"));
    QCOMPARE(customerPhone, QStringLiteral("041 555 123")); // as typed in the customer-data step
    QCOMPARE(officeId, QStringLiteral("1"));
    // Default crops: 10x15 fills both photos whole; 13x18 on 3000 x 2000 is
    // 2769 x 2000 pixels, centred at left 115.
    const QStringList expectedLines{XmlLine(QStringLiteral("beach.jpg"), QStringLiteral("10x15"), QStringLiteral("1"),
                                            QStringLiteral("0,0,3000,2000")),
                                    XmlLine(QStringLiteral("beach.jpg"), QStringLiteral("13x18"), QStringLiteral("1"),
                                            QStringLiteral("115,0,2884,2000")),
                                    XmlLine(QStringLiteral("tower.jpg"), QStringLiteral("10x15"), QStringLiteral("3"),
                                            QStringLiteral("0,0,1000,1500"))};
    QCOMPARE(xmlLines, expectedLines);
    QCOMPARE(serverNameOf.size(), 2);
    for (const auto& [name, source] : {std::pair{QStringLiteral("beach.jpg"), a}, std::pair{QStringLiteral("tower.jpg"), b}}) {
        const QString server = serverNameOf.value(name);
        QVERIFY2(files.contains(server), qPrintable(name + " as " + server));
        QVERIFY2(ReadAll(order + server) == ReadAll(source), qPrintable(name + " differs on the server"));
    }

    const QStringList notices =
        QString::fromUtf8(ReadAll(lab.dataDir() + QStringLiteral("/notices.txt"))).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(notices, QStringList{QStringLiteral("id_mzt=1 id_order=000001 l=") + LangCode});
    QVERIFY(QFileInfo(app.file(QStringLiteral("Upload"))).isDir());
    QVERIFY(QDir(app.file(QStringLiteral("Upload"))).entryList(QDir::Files | QDir::Hidden).isEmpty());
    QCOMPARE(seams.messages.size(), 1);
    QCOMPARE(seams.messages[0].text, ReplaceNl(ResText(1037), NlMode::AsLoaded));
    QCOMPARE(seams.messages[0].icon, MsgIcon::Information);

    QCOMPARE(CheckoutWindowsLeft(), 0);
    QVERIFY(main && main->isVisible());
    QCOMPARE(table.LineCount(), 3);
    const QStringList afterUpload = TableLines(table);
    // The computed crops stay in the table.
    for (const QString& line : afterUpload)
        QVERIFY2(!line.endsWith(QLatin1String(" crop ")), qPrintable(line));

    // 5. Save to a container, start a new order, open the container again.
    const QString container = photos.filePath(QStringLiteral("holiday.svo"));
    QVERIFY(main->SaveOrderAs(container));
    QVERIFY(QFileInfo(container).size() > 0);
    QVERIFY(!table.OrderChanged());
    // A change after the save is dropped: New asks to save, and No goes on.
    QCOMPARE(table.CommitCopies(table.FindLine(b, QStringLiteral("10x15")), QStringLiteral("5")),
             OrderTable::CopiesCommit::Changed);
    seams.answers << MsgResult::No;
    QVERIFY(main->NewOrder());
    QVERIFY(seams.answers.isEmpty());
    QCOMPARE(seams.messages.size(), 2);
    QCOMPARE(seams.messages[1].text, ReplaceNl(ResText(1058), NlMode::AnyCase));
    QCOMPARE(table.LineCount(), 0);
    for (int index : main->photoTileIndexes())
        QCOMPARE(main->thumbnail(index)->ChkValue(), 0);
    // The upright photo's line asks about its resolution again.
    script.expect(QStringLiteral("frmMsgBox"), answerYes);
    QVERIFY(main->OpenOrderFile(container));
    QVERIFY2(script.ok(), qPrintable(script.report()));
    QCOMPARE(table.LineCount(), 3);
    // The container numbers the photos in the order of their first line.
    QStringList reopened = afterUpload;
    reopened.replaceInStrings(QStringLiteral("beach.jpg "), QStringLiteral("0001.jpg "));
    reopened.replaceInStrings(QStringLiteral("tower.jpg "), QStringLiteral("0002.jpg "));
    reopened.sort();
    QCOMPARE(TableLines(table), reopened);
    for (int row = 1; row <= table.LineCount(); ++row) {
        const QString path = table.TextMatrix(row, ColPath);
        QVERIFY2(ReadAll(path) == ReadAll(path.endsWith(QLatin1String("0001.jpg")) ? a : b), qPrintable(path));
    }
    QCOMPARE(main->photoTileIndexes().size(), 2);
    QVERIFY(!table.OrderChanged());
    QCOMPARE(seams.messages.size(), 2);

    QVERIFY2(script.ok(), qPrintable(script.report()));
    main->setAttribute(Qt::WA_DeleteOnClose, false);
    delete main.data();
}

QTEST_MAIN(TstWholeOrder)
#include "tst_wholeorder.moc"

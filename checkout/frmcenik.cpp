/*
 * Builds and runs the modeless, frameless price-list window. The window paints a face image and
 * shows heading labels, three parallel arrays of row labels (size, price, SIT amount) with one row
 * per entry of Formats, a discount banner that starts half a second after opening, and a hover
 * button whose zones carry the words RunCommand handles. FillPriceList runs once from the
 * constructor and again after each refresh. It cuts the arrays back to row 0 and rebuilds them, so
 * the rows always match the current Formats count. ShowPriceList keeps at most one window, through
 * a static QPointer that clears when the window deletes itself on close.
 */
#include "frmcenik.h"

#include "checkoutsteps.h"
#include "globals.h"
#include "helpers.h"
#include "labdownload.h"
#include "loadres.h"
#include "marquee.h"
#include "numbers.h"
#include "ordertable.h"
#include "orderwork.h"
#include "seams.h"
#include "selvanskin.h"

#include <QCoreApplication>
#include <QDate>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>

#include <cmath>
#include <optional>

namespace {

QFont LabelFont(qreal points)
{
    QFont f(QStringLiteral("Verdana"));
    f.setPointSizeF(points);
    return f;
}

// The whole number a place of the date holds; empty when it holds none.
std::optional<long long> DatePart(const QString& text)
{
    // A place counts as a number only if, after blanks, an optional sign and an optional point, a
    // digit follows. For example " 12ab" passes and gives 12, while "ab" or "" gives no value.
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?\\.?\\d"));
    if (!number.match(text).hasMatch())
        return std::nullopt;
    const double v = RoundHalfEven(LeadingNumber(text));
    // Values beyond a billion are refused, so the cast to long long and the year-times-12
    // arithmetic below stay in range.
    if (!std::isfinite(v) || std::fabs(v) > 1e9)
        return std::nullopt;
    return static_cast<long long>(v);
}

// Only the space character counts as blank. An empty string is blank, but a tab or a line break
// makes the text not blank.
bool IsBlankText(const QString& text)
{
    for (QChar c : text)
        if (c != u' ')
            return false;
    return true;
}

} // namespace

// Worked case: "2007-13-05" gives year 2007, month 13, day 5. months = 2007*12 + 12 = 24096, so y
// = 2008 and m = 1, and the result is the 5th of January 2008. For "2007-01-35", adding 34 days to
// the 1st of January gives the 4th of February 2007.
QString PriceListDateText(const QString& date)
{
    const auto year = DatePart(date.left(4));
    const auto month = DatePart(date.mid(5, 2));
    const auto day = DatePart(date.right(2));
    if (!year || !month || !day)
        return QString();
    // Months and days past their range carry into the next month or year.
    const long long months = *year * 12 + (*month - 1);
    // This is floor division, so negative counts go down a year. For months = -1, y = -((1+11)/12)
    // = -1 and m = -1 + 12 + 1 = 12, which is then refused by the year check.
    const long long y = months >= 0 ? months / 12 : -((-months + 11) / 12);
    const long long m = months - y * 12 + 1;
    if (y < 1 || y > 9999)
        return QString();
    // A day of 0 gives the last day of the month before, and negative days go further back.
    // Carrying days can still leave 1 to 9999, for example 9999-12-40, which the next check
    // refuses.
    const QDate d = QDate(int(y), int(m), 1).addDays(*day - 1);
    if (!d.isValid() || d.year() < 1 || d.year() > 9999)
        return QString();
    // The day has no leading zero, the month name comes from the default QLocale, and the year is
    // padded to four digits. In an English locale this gives "5. January 2008".
    return QStringLiteral("%1. %2 %3")
        .arg(d.day())
        .arg(QLocale().monthName(d.month(), QLocale::LongFormat))
        .arg(d.year(), 4, 10, QLatin1Char('0'));
}

// Qt::Tool keeps the window over its owner. WA_DeleteOnClose destroys it on close, which is what
// lets ShowPriceList's pointer go null.
frmCenik::frmCenik(QWidget* owner) : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmCenik"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(254, 419);
    setMouseTracking(true);

    face_ = ResBitmap(1105).convertToFormat(QImage::Format_RGB32);
    // If the resource image does not load, a plain grey face of the window's size stands in, so
    // painting and caption printing still have an image to draw on.
    if (face_.isNull()) {
        face_ = QImage(size(), QImage::Format_RGB32);
        face_.fill(QColor(0xDC, 0xDC, 0xDC));
    }
    // Printed once on the face, where it stays.
    PrintCaption(face_, QRect(76, 390, 103, 22), ResText(1086));

    const QFont normal = LabelFont(8.25);
    auto heading = [this, &normal](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        l->setFont(normal);
        l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        return l;
    };
    lblVeljavnost = heading("lblVeljavnost");
    lblDatum = heading("lblDatum");
    lblDimenzija = heading("lblDimenzija");
    lblCena1 = heading("lblCena1");
    lblEUR1 = heading("lblEUR1");
    // Only row 0 of each array is made here. FillPriceList copies its font and alignment for the
    // other rows; the SIT column uses the smaller 6.75-point font.
    lblVelikost.append(RowLabel(QStringLiteral("lblVelikost"), 0, normal, Qt::AlignHCenter | Qt::AlignTop));
    lblCena.append(RowLabel(QStringLiteral("lblCena"), 0, normal, Qt::AlignRight | Qt::AlignTop));
    lblSIT.append(RowLabel(QStringLiteral("lblSIT"), 0, LabelFont(6.75), Qt::AlignRight | Qt::AlignTop));

    mTxtPopust = new MarqueeLabel(this);
    mTxtPopust->setObjectName(QStringLiteral("mTxtPopust"));
    mTxtPopust->setGeometry(8, 350, 235, 15);
    mTxtPopust->setFont(LabelFont(8));
    mTxtPopust->hide();

    picButton = new HoverButton(this);
    connect(picButton, &HoverButton::clicked, this, [this] { RunGuarded([this] { picButton_Click(); }); });

    // Timer1_Timer stops the timer on its first tick, so it starts the banner once, 500 ms after
    // the window opens.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });

    // The words of both zones are the ones RunCommand accepts. The second zone's caption 1086 and
    // its rectangle (76, 390, 103 by 22) match the caption printed on the face above.
    zones_ = {
        {222, 243, 7, 26, 1223, QPoint(222, 7), 0, QSize(), QStringLiteral("Zapri")},
        {76, 178, 390, 411, 1224, QPoint(76, 390), 1086, QSize(103, 22), QStringLiteral("Osvezi")},
    };

    // With no primary screen, the window keeps its default position.
    if (const QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());

    FillPriceList();

    // The banner runs only when the discount text holds something other than spaces. Otherwise its
    // caption is cleared and the timer stays stopped.
    if (!IsBlankText(PriceListDiscount)) {
        mTxtPopust->setCaption(PriceListDiscount);
        Timer1->start();
    } else {
        mTxtPopust->setCaption(QString());
        Timer1->stop();
    }
}

QLabel* frmCenik::RowLabel(const QString& name, int i, const QFont& font, Qt::Alignment align)
{
    auto* l = new QLabel(this);
    // Object names get the row index, for example "lblCena_2".
    l->setObjectName(QStringLiteral("%1_%2").arg(name).arg(i));
    l->setFont(font);
    l->setAlignment(align);
    return l;
}

void frmCenik::PlaceRow(int i)
{
    // Rows start at y 100 and are 20 pixels apart, so row 3 sits at y 160.
    const int top = RowTop + RowPitch * i;
    // Past the end of Formats, a default FormatInfo gives empty texts. Row 0 stays visible even
    // with no formats, so the column holds one blank row.
    const FormatInfo f = i < Formats.size() ? Formats[i] : FormatInfo();
    const bool exists = i < Formats.size();
    lblVelikost[i]->setGeometry(8, top, 74, 13);
    lblVelikost[i]->setText(f.Label);
    lblCena[i]->setGeometry(84, top, 75, 13);
    lblCena[i]->setText(exists ? MoneyText(f.Price) : QString());
    lblSIT[i]->setGeometry(164, top, 75, 13);
    // Single precision, as the lab's figures are.
    lblSIT[i]->setText(exists ? AmountText(EuroRate * f.Price) + QStringLiteral(" SIT") : QString());
    for (QLabel* l : {lblVelikost[i], lblCena[i], lblSIT[i]})
        l->setVisible(exists || i == 0);
}

void frmCenik::FillPriceList()
{
    // Rows are removed from the last one down to row 1. Row 0 is kept as the template whose look
    // the new rows copy.
    for (int i = int(lblCena.size()) - 1; i >= 1; --i) {
        delete lblSIT.takeAt(i);
        delete lblCena.takeAt(i);
        delete lblVelikost.takeAt(i);
    }
    PlaceRow(0);
    // New rows are appended in order, so index i of each array is row i. With no formats, nothing
    // is added.
    for (int i = 1; i < Formats.size(); ++i) {
        lblSIT.append(RowLabel(QStringLiteral("lblSIT"), i, lblSIT[0]->font(), lblSIT[0]->alignment()));
        lblCena.append(RowLabel(QStringLiteral("lblCena"), i, lblCena[0]->font(), lblCena[0]->alignment()));
        lblVelikost.append(
            RowLabel(QStringLiteral("lblVelikost"), i, lblVelikost[0]->font(), lblVelikost[0]->alignment()));
        PlaceRow(i);
    }
    // Below the banner and the hover picture, as the design places them first.
    mTxtPopust->raise();
    picButton->raise();

    lblVeljavnost->setGeometry(0, 36, 254, 13);
    lblVeljavnost->setText(ResText(1016));
    lblDatum->setGeometry(0, 50, 254, 13);
    // The date line is empty when PriceListDateText cannot read PriceListDate.
    lblDatum->setText(PriceListDateText(PriceListDate));
    lblDimenzija->setGeometry(8, 80, 76, 13);
    lblDimenzija->setText(ResText(1017));
    lblCena1->setGeometry(84, 80, 80, 13);
    lblCena1->setText(ResText(1018));
    lblEUR1->setGeometry(164, 80, 80, 13);
    lblEUR1->setText(QStringLiteral("(SIT)"));
}

void frmCenik::RunCommand(const QString& word)
{
    if (word == QLatin1String("Zapri")) {
        close();
    } else if (word == QLatin1String("Osvezi")) {
        // The formats must not change under a command that is changing the
        // order (a batch holds an index into them): the click is ignored.
        if (OrderWork::Running())
            return;
        // The banner keeps its text; the main window follows the reload itself.
        RefreshLabSettings(true);
        // Pending events are handled after the lab settings reload and before the rows are rebuilt
        // from them.
        QCoreApplication::processEvents();
        FillPriceList();
    }
}

void frmCenik::picButton_Click()
{
    // The word is read from the button's tag before the hover picture is hidden. An empty or
    // unknown word does nothing in RunCommand.
    const QString word = picButton->Tag;
    picButton->hide();
    RunCommand(word);
}

void frmCenik::Timer1_Timer()
{
    Timer1->stop();
    mTxtPopust->show();
    mTxtPopust->start();
}

void frmCenik::closeEvent(QCloseEvent* event)
{
    // The timer and the banner are stopped before the close goes on, and with it the deletion that
    // WA_DeleteOnClose brings.
    Timer1->stop();
    mTxtPopust->stop();
    mTxtPopust->hide();
    QWidget::closeEvent(event);
}

void frmCenik::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, face_);
}

void frmCenik::mousePressEvent(QMouseEvent* event)
{
    // Only presses in the top 33 pixels of the face drag the window.
    if (event->position().y() < 33)
        DragWindow(this);
    QWidget::mousePressEvent(event);
}

void frmCenik::mouseMoveEvent(QMouseEvent* event)
{
    picButton->Track(zones_, event->position());
    QWidget::mouseMoveEvent(event);
}

void ShowPriceList(QWidget* owner)
{
    // One window at a time: a second opening brings the open one forward.
    static QPointer<frmCenik> open;
    // The pointer turns null once a closed window has deleted itself, so the next call builds a
    // new one. While a window exists, the owner passed to a later call is not used.
    if (!open)
        open = new frmCenik(owner);
    open->show();
    open->raise();
    open->activateWindow();
}

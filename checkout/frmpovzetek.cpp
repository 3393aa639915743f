/*
 * Builds and runs the summary dialog of the checkout. BuildSummary fills the text box from
 * SummaryText: copies per format, the totals, and either the pick-up branch or the shipping
 * address with the wrapped shipping text. Mouse zones and the Enter and Esc keys all go through
 * RunCommand, which records the chosen word and ends the dialog; reject and closeEvent record
 * Zapri when no word was chosen. ShowSummaryStep runs the dialog modally, turns the word into a
 * StepResult, and on Vredu runs the upload while the dialog still exists.
 */
#include "frmpovzetek.h"

#include "checkoutsteps.h"
#include "frmupload.h"
#include "globals.h"
#include "helpers.h"
#include "loadres.h"
#include "messages.h"
#include "ordertable.h"
#include "seams.h"
#include "selvanskin.h"
#include "uploadset.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>

#include <algorithm>
#include <memory>

namespace {

const QString CrLf = QStringLiteral("\r\n");

QFont PanelFont() { return QFont(QStringLiteral("Verdana"), 8); }

} // namespace

// Wraps greedily: each word joins the current line while the joined width stays within maxWidth,
// and a word wider than the limit still gets a line of its own. With 6 pixels per character and a
// limit of 60, "aaa bbb ccc" gives "aaa bbb" (42) and "ccc" (66 would be too wide).
QString SetIntoLines(const QString& text, const std::function<int(const QString&)>& width, int maxWidth)
{
    const QStringList words = text.split(u' ');
    QStringList lines;
    QString current = words.first();
    for (qsizetype i = 1; i < words.size(); ++i) {
        const QString extended = current + u' ' + words[i];
        if (width(extended) <= maxWidth) {
            current = extended;
        } else {
            lines.append(current);
            current = words[i];
        }
    }
    lines.append(current);
    QString joined = lines.join(CrLf);
    // Leading spaces come from empty words. "  a" splits into "", "", "a" and joins to "  a", and
    // only spaces at the very start of the result are cut.
    qsizetype lead = 0;
    while (lead < joined.size() && joined[lead] == u' ')
        ++lead;
    return joined.mid(lead);
}

QString SummaryText(const QVector<qint64>& copies, const std::function<int(const QString&)>& width)
{
    QString s;
    auto line = [&s](const QString& t) { s += t + CrLf; };
    line(ResText(1053));
    for (int i = 0; i < Formats.size(); ++i)
        line(Formats[i].Label + QStringLiteral(" ________ ") + QString::number(copies.value(i)) + u'x');
    line(QString());
    line(ResText(1214) + QStringLiteral(" \t") + MoneyText(OrderTotal));
    line(ResText(1215) + QStringLiteral(" \t") + MoneyText(ProcessingFee));
    line(QString());
    // The lab's figures are single precision: so are the sum and the product.
    const float grand = ProcessingFee + float(OrderTotal);
    const float second = grand * EuroRate;
    line(ResText(1200) + QStringLiteral(" \t") + MoneyText(grand) + QStringLiteral("  (") + AmountText(second) +
         QStringLiteral(" SIT)"));
    line(QString());
    // A non-empty SelectedOffice means pick-up, and then no address is shown.
    if (!SelectedOffice.isEmpty()) {
        line(ResText(1205) + u' ');
        // The branch line is read from SelectedOffice, which frmNarocnik::Next writes as id|name,
        // with a bar added at its end.
        line(GetField(SelectedOffice + u'|', QStringLiteral("|"), 2));
        line(QString());
    } else {
        line(ResText(1216));
        line(ShippingAddress);
        line(QString());
        line(ResText(1036));
        line(SetIntoLines(ShippingText, width, frmPovzetek::ShippingWidthPx));
    }
    return s;
}

frmPovzetek::frmPovzetek(const OrderTable& table, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), table_(table)
{
    setObjectName(QStringLiteral("frmPovzetek"));
    setFixedSize(352, 402);
    setMouseTracking(true);
    setFont(PanelFont());

    face_ = ResBitmap(1231).convertToFormat(QImage::Format_RGB32);
    if (face_.isNull()) {
        face_ = QImage(size(), QImage::Format_RGB32);
        face_.fill(QColor(0xDC, 0xDC, 0xDC));
    }
    PrintCaption(face_, QRect(160, 371, 88, 22), ResText(1217));
    PrintCaption(face_, QRect(252, 371, 88, 22), ResText(1219));

    picPovzetek = new QWidget(this);
    picPovzetek->setObjectName(QStringLiteral("picPovzetek"));
    picPovzetek->setGeometry(15, 50, 314, 290);
    picPovzetek->setFont(PanelFont());

    txtPovzetek = new QPlainTextEdit(picPovzetek);
    txtPovzetek->setObjectName(QStringLiteral("txtPovzetek"));
    txtPovzetek->setGeometry(0, 0, 314, 290);
    txtPovzetek->setFrameShape(QFrame::NoFrame);
    txtPovzetek->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtPovzetek->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtPovzetek->installEventFilter(this);

    picButton = new HoverButton(this);
    connect(picButton, &HoverButton::clicked, this, [this] { RunGuarded([this] { picButton_Click(); }); });

    zones_ = {
        {323, 344, 7, 25, 1223, QPoint(323, 7), 0, QSize(), QStringLiteral("Zapri")},
        {160, 247, 371, 392, 1225, QPoint(160, 371), 1217, QSize(88, 22), QStringLiteral("Nazaj")},
        {252, 339, 371, 392, 1225, QPoint(252, 371), 1219, QSize(88, 22), QStringLiteral("Vredu")},
    };

    if (owner)
        move(owner->frameGeometry().center() - rect().center());
    else if (const QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());

    BuildSummary();
}

void frmPovzetek::BuildSummary()
{
    // The amounts after a tab start at one place: past the widest label.
    const QFontMetrics text(txtPovzetek->font());
    int labels = 0;
    for (int id : {1214, 1215, 1200})
        labels = std::max(labels, text.horizontalAdvance(ResText(id) + u' '));
    // If the widest label plus a space is 90 pixels and a space is 3, the tab stop is 96, so every
    // amount after " \t" starts at the same x.
    txtPovzetek->setTabStopDistance(labels + text.horizontalAdvance(u' ') * 2);
    const QVector<qint64> copies = CountCopiesPerFormat(table_);
    // The shipping text is measured in picPovzetek's font, the same PanelFont the text box inside
    // it uses.
    const QFontMetrics fm(picPovzetek->font());
    // summary_ keeps the CR LF breaks; only the copy shown in the box is converted.
    summary_ = SummaryText(copies, [&fm](const QString& t) { return fm.horizontalAdvance(t); });
    // The widget keeps LF line breaks.
    QString shown = summary_;
    // CR LF pairs are replaced first, so a pair does not turn into two line breaks; CRs left alone
    // are replaced after.
    shown.replace(CrLf, QStringLiteral("\n")).replace(u'\r', u'\n');
    txtPovzetek->setPlainText(shown);
}

void frmPovzetek::RunCommand(const QString& word)
{
    // Other words change nothing and leave the dialog open.
    if (word != QLatin1String("Vredu") && word != QLatin1String("Nazaj") && word != QLatin1String("Zapri"))
        return;
    chosen_ = word;
    // Nazaj and Zapri both reject. ShowSummaryStep tells them apart through Chosen(), which is why
    // chosen_ is set first.
    done(word == QLatin1String("Vredu") ? QDialog::Accepted : QDialog::Rejected);
}

void frmPovzetek::picButton_Click()
{
    const QString word = picButton->Tag;
    picButton->hide();
    RunCommand(word);
}

bool frmPovzetek::HandleKey(QKeyEvent* event)
{
    // Enter confirms and Esc closes, in the dialog itself and, through eventFilter, in the text
    // box that would otherwise take these keys.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        RunGuarded([this] { RunCommand(QStringLiteral("Vredu")); });
        return true;
    case Qt::Key_Escape:
        RunGuarded([this] { RunCommand(QStringLiteral("Zapri")); });
        return true;
    default:
        return false;
    }
}

bool frmPovzetek::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtPovzetek && event->type() == QEvent::KeyPress && HandleKey(static_cast<QKeyEvent*>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

void frmPovzetek::keyPressEvent(QKeyEvent* event)
{
    if (!HandleKey(event))
        QDialog::keyPressEvent(event);
}

void frmPovzetek::reject()
{
    // Closing by the window system counts as Close.
    if (chosen_.isEmpty())
        chosen_ = QStringLiteral("Zapri");
    QDialog::reject();
}

void frmPovzetek::closeEvent(QCloseEvent* event)
{
    // Closing by the window system counts as Close here as well.
    if (chosen_.isEmpty())
        chosen_ = QStringLiteral("Zapri");
    QDialog::closeEvent(event);
}

void frmPovzetek::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, face_);
}

void frmPovzetek::mousePressEvent(QMouseEvent* event)
{
    // Only presses in the top 33 pixels of the face drag the window.
    if (event->position().y() < 33)
        DragWindow(this);
    QDialog::mousePressEvent(event);
}

void frmPovzetek::mouseMoveEvent(QMouseEvent* event)
{
    picButton->Track(zones_, event->position());
    QDialog::mouseMoveEvent(event);
}

StepResult ShowSummaryStep(CheckoutContext& ctx)
{
    // The dialog is deleted when this function returns, which is after the upload.
    std::unique_ptr<frmPovzetek> summary(new frmPovzetek(*ctx.table, ctx.owner));
    summary->exec();
    const QString chosen = summary->Chosen();
    if (chosen == QLatin1String("Nazaj"))
        return StepResult::Back;
    // Any word other than Nazaj or Vredu, Zapri included, counts as Closed.
    if (chosen != QLatin1String("Vredu"))
        return StepResult::Closed;
    // Hidden but still loaded while the upload runs; the upload window
    // reports its own outcome. An error that escapes it would leave the
    // customer not knowing whether the order went: it did not.
    try {
        frmUpload(*ctx.table, ctx.customer, ctx.owner, ctx.tiles).UploadOrder();
    } catch (const ProgramEnd&) {
        // ProgramEnd is passed on, so ending the program is not caught here.
        throw;
    } catch (...) {
        // After the message the step still returns Next. RunCustomerStep treats every result other
        // than Back as the end of the chain.
        ShowResMessage(1324, MsgIcon::Critical, NlMode::AsLoaded);
    }
    return StepResult::Next;
}

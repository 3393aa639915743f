/*
 * Builds a modal yes/no question with a "don't ask again" check box. ShowMsg sets the text,
 * unticks the box, centres the dialog and runs it until a button is pressed. The answer then goes
 * into MsgBoxYes and WarnLowResolution. The answered_ flag, the empty reject override and
 * closeEvent together allow the box to end only through its two buttons.
 */
#include "frmmsgbox.h"

#include "globals.h"
#include "loadres.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>

frmMsgBox::frmMsgBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(QStringLiteral("Lumora"));
    // The size is set with resize rather than setFixedSize, so the window can still be resized.
    resize(349, 143);

    auto* image = new QLabel(this);
    image->setObjectName("FXImage1");
    image->setGeometry(16, 16, 33, 34);
    image->setPixmap(QPixmap::fromImage(InfoSign()));

    lblMsg = new QLabel(this);
    lblMsg->setObjectName("lblMsg");
    lblMsg->setGeometry(72, 16, 265, 57);
    lblMsg->setWordWrap(true);
    // The question carries the lab's texts: never markup.
    lblMsg->setTextFormat(Qt::PlainText);
    lblMsg->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    cmdYes = new QPushButton(ResText(1090), this);
    cmdYes->setObjectName("cmdYes");
    cmdYes->setGeometry(80, 88, 89, 25);
    cmdYes->setDefault(true);
    cmdYes->setAutoDefault(true);

    cmdNo = new QPushButton(ResText(1091), this);
    cmdNo->setObjectName("cmdNo");
    cmdNo->setGeometry(184, 88, 89, 25);
    // Enter presses the focused button; Yes only when no button has the focus.
    cmdNo->setAutoDefault(true);

    chkOption = new QCheckBox(this);
    chkOption->setObjectName("chkOption");
    chkOption->setGeometry(16, 120, 169, 17);

    connect(cmdYes, &QPushButton::clicked, this, [this] { answer(true); });
    connect(cmdNo, &QPushButton::clicked, this, [this] { answer(false); });
}

void frmMsgBox::ShowMsg(const QString& msg, const QString& chkBoxText)
{
    QString shown = msg;
    // CR LF is replaced first, so that pair gives one line break rather than two. Any lone CR is
    // then replaced as well.
    lblMsg->setText(shown.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n'));
    QString check = chkBoxText;
    chkOption->setText(check.replace(u'&', QLatin1String("&&"))); // every "&" shown, none a shortcut
    chkOption->setChecked(false);
    // The flag is cleared for each question, so closeEvent refuses a close until one of the two
    // buttons sets it again.
    answered_ = false;
    if (const QScreen* s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
    cmdYes->setFocus();
    // This blocks until answer() calls done().
    exec();
}

// A ticked box sets WarnLowResolution to false. An unticked one sets it to true, even if it was
// false before.
void frmMsgBox::answer(bool yes)
{
    MsgBoxYes = yes;
    WarnLowResolution = !chkOption->isChecked();
    answered_ = true;
    done(yes ? Accepted : Rejected);
}

void frmMsgBox::closeEvent(QCloseEvent* e)
{
    // Without an answer the close is ignored, so the title-bar close cannot dismiss the question.
    if (!answered_)
        e->ignore();
}

// Draws a speech bubble on a transparent image: an ellipse and a triangular tail joined into one
// outlined shape. Inside it, an "i" is made of a dot and a rounded bar.
QImage frmMsgBox::InfoSign()
{
    // Drawn on magenta, which is shown as transparent.
    QImage img(33, 34, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath bubble;
    bubble.addEllipse(QRectF(1.5, 1.5, 30, 26));
    QPainterPath tail;
    tail.moveTo(8, 22);
    tail.lineTo(5, 33);
    tail.lineTo(16, 26);
    tail.closeSubpath();
    p.setPen(QPen(QColor(40, 70, 120), 1.5));
    p.setBrush(Qt::white);
    p.drawPath(bubble.united(tail));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 90, 200));
    p.drawEllipse(QRectF(14.5, 5, 4.5, 4.5));
    p.drawRoundedRect(QRectF(14.5, 11.5, 4.5, 12), 1.5, 1.5);
    return img;
}

void AskQuestion(const QString& msg, const QString& chkBoxText)
{
    // A new box per call means the check box and the answered flag never carry over from an
    // earlier question.
    frmMsgBox box;
    box.ShowMsg(msg, chkBoxText);
}

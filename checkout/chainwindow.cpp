/*
 * Implements the frameless skinned dialog whose face is a grey fill with a resource background
 * painted over it, and paintEvent draws only that image. Mouse moves walk the hot zones in order,
 * and the first active zone holding the point shows picButton with its picture and caption and
 * records its command. A release on picButton runs that command. Enter and Esc reach PreviewKey
 * through the filter put on every child at show time or through keyPressEvent, and run enterWord
 * or escWord. RunStep runs the dialog modally until EndStep sets the result, and a close from
 * outside becomes the "Zapri" command.
 */
#include "chainwindow.h"

#include "helpers.h"
#include "loadres.h"
#include "seams.h"
#include "selvanskin.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>

namespace {
// Presses above this y, in pixels, start a window drag.
constexpr int DragStripHeight = 33;
const QColor PlainFace(0xDC, 0xDC, 0xDC);
} // namespace

QFont ChainFont(const QString& family)
{
    QFont f(family);
    f.setPointSizeF(8.25);
    return f;
}

QString ToCrLf(const QString& text)
{
    QString s = text;
    // CR LF is folded to LF first so existing pairs don't become CR CR LF: "a\r\nb\nc" gives
    // "a\r\nb\r\nc".
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(u'\n', QLatin1String("\r\n"));
    return s;
}

QString FromCrLf(const QString& text)
{
    QString s = text;
    // Only CR LF pairs collapse; a lone CR stays.
    return s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

ChainWindow::ChainWindow(QWidget* parent, QSize size, int32_t background)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setFixedSize(size);
    setWindowTitle(ResText(1001));
    // A missing icon resource throws LoadResError, and the window keeps the default icon.
    try {
        const QImage icon = Res.LoadPictureFromDLL(1, 1);
        if (!icon.isNull())
            setWindowIcon(QPixmap::fromImage(icon));
    } catch (const LoadResError&) {
    }
    // The face has the window's size: a smaller background leaves grey showing, and a larger one
    // is clipped.
    face_ = QImage(size, QImage::Format_RGB32);
    face_.fill(PlainFace);
    const QImage back = ResBitmap(background);
    if (!back.isNull()) {
        QPainter p(&face_);
        p.drawImage(0, 0, back);
    }
    // Tracking delivers moves with no button held, so zones light up on hover.
    setMouseTracking(true);

    picButton = new QLabel(this);
    picButton->setObjectName(QStringLiteral("picButton"));
    picButton->hide();
    // Lets eventFilter claim presses and releases on the hover picture.
    picButton->installEventFilter(this);
}

void ChainWindow::PrintCaption(int32_t textId, QRect box)
{
    ::PrintCaption(face_, box, ResText(textId));
    update();
}

void ChainWindow::HideButton()
{
    picButton->hide();
    buttonCommand_.clear();
}

void ChainWindow::MouseMoveAt(QPoint pos)
{
    for (const HotZone& z : zones_) {
        // A zone whose active test returns false is passed over; one with no test always counts.
        if (z.active && !z.active())
            continue;
        if (!InRange(pos.x(), z.xFrom, z.xTo) || !InRange(pos.y(), z.yFrom, z.yTo))
            continue;
        // The picture is rebuilt only when the hot zone changes or the button was hidden, so
        // moving within one zone does no drawing.
        if (buttonCommand_ != z.command || !picButton->isVisible()) {
            QImage picture = ResBitmap(z.picture).convertToFormat(QImage::Format_RGB32);
            if (!picture.isNull() && z.caption)
                ::PrintCaption(picture, QRect(0, 0, 88, 22), ResText(z.caption));
            picButton->setPixmap(QPixmap::fromImage(picture));
            picButton->setGeometry(QRect(z.at, picture.isNull() ? QSize(1, 1) : picture.size()));
            buttonCommand_ = z.command;
            picButton->show();
            picButton->raise();
        }
        // The first matching zone wins; a point outside every zone hides the button.
        return;
    }
    HideButton();
}

StepResult ChainWindow::RunStep()
{
    // Preset so that a dialog ended other than by EndStep reports Closed.
    result_ = StepResult::Closed;
    // While false, closeEvent turns outside closes into the close command.
    ending_ = false;
    HideButton();
    exec();
    return result_;
}

void ChainWindow::EndStep(StepResult result)
{
    result_ = result;
    ending_ = true;
    HideButton();
    // Next maps to Accepted and every other result to Rejected; RunStep returns result_, not
    // exec's code.
    done(result == StepResult::Next ? Accepted : Rejected);
}

bool ChainWindow::PreviewKeys(QObject*) const { return true; }

bool ChainWindow::PreviewKey(QObject* target, QKeyEvent* key)
{
    if (!PreviewKeys(target))
        return false;
    QString word;
    bool consume = false;
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // Enter and Esc are consumed even when their word is empty, so no default button or
        // control acts on them.
        word = enterWord;
        consume = true;
    } else if (key->key() == Qt::Key_Escape) {
        word = escWord;
        consume = true;
    }
    if (!consume)
        return false;
    if (!word.isEmpty())
        RunGuarded([this, word] { RunCommand(word); });
    return true;
}

void ChainWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, face_);
}

void ChainWindow::mousePressEvent(QMouseEvent* event)
{
    // The press is passed on to QDialog after the drag too.
    if (event->position().y() < DragStripHeight)
        DragWindow(this);
    QDialog::mousePressEvent(event);
}

void ChainWindow::mouseMoveEvent(QMouseEvent* event)
{
    MouseMoveAt(event->position().toPoint());
    QDialog::mouseMoveEvent(event);
}

void ChainWindow::keyPressEvent(QKeyEvent* event)
{
    // Reached only by keys the focused control left alone (or with no focus).
    QObject* focus = QApplication::focusWidget();
    if (PreviewKey(focus ? focus : this, event))
        return;
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

void ChainWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Every control sees Enter and Esc only after the window.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    // Centres only on the first show, so later shows keep where the user moved the window.
    if (!centred_) {
        centred_ = true;
        if (QScreen* s = screen()) {
            const QRect area = s->geometry();
            move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
        }
    }
}

void ChainWindow::closeEvent(QCloseEvent* event)
{
    if (ending_) {
        QDialog::closeEvent(event);
        return;
    }
    // Closed from outside (the window manager): as the close zone.
    event->ignore();
    RunGuarded([this] { RunCommand(QStringLiteral("Zapri")); });
}

bool ChainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // A press on the hover picture is the picture's, not the drag strip's.
    if (watched == picButton && event->type() == QEvent::MouseButtonPress)
        return true;
    if (watched == picButton && event->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(event);
        // A release ending outside the picture runs nothing and is passed on.
        if (me->button() == Qt::LeftButton && picButton->rect().contains(me->position().toPoint())) {
            const QString word = buttonCommand_;
            RunGuarded([this, word] { RunCommand(word); });
            return true;
        }
    }
    // Key presses of this window's own widgets go to PreviewKey; a false result lets the control
    // handle the key.
    if (event->type() == QEvent::KeyPress && watched != this && watched->isWidgetType()
        && static_cast<QWidget*>(watched)->window() == this)
        return PreviewKey(watched, static_cast<QKeyEvent*>(event));
    return QDialog::eventFilter(watched, event);
}

/*
 * Paints the face of the editor's skinned dialogs and turns hovering and clicking over hot zones
 * into command words. MouseMoveAt finds the zone under the pointer and dresses picButton with that
 * zone's picture and word. The event filter on picButton then passes the word to RunCommand on a
 * click, or on a press when the dialog was built that way. A press in the top strip drags the
 * window.
 */
#include "editorskin.h"

#include "helpers.h"
#include "loadres.h"
#include "selvanskin.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

EditorSkinDialog::EditorSkinDialog(QWidget* parent, QSize size, int32_t background, int dragStrip,
                                   bool commandOnPress)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), dragStrip_(dragStrip), commandOnPress_(commandOnPress)
{
    setFixedSize(size);
    // Tracking delivers move events with no button held, which hovering needs.
    setMouseTracking(true);
    setWindowTitle(ResText(1001));
    face_ = QImage(size, QImage::Format_RGB32);
    // A background that fails to load, or is smaller than the window, leaves this grey showing.
    face_.fill(QColor(0xE6, 0xE9, 0xEA));
    const QImage picture = ResBitmap(background);
    if (!picture.isNull()) {
        QPainter p(&face_);
        p.drawImage(0, 0, picture);
    }
    picButton = new QLabel(this);
    picButton->setObjectName(QStringLiteral("picButton"));
    picButton->setProperty("Tag", QString());
    picButton->hide();
    // The filter takes picButton's mouse events, so the label itself never handles them.
    picButton->installEventFilter(this);
}

QString EditorSkinDialog::ButtonTag() const { return picButton->property("Tag").toString(); }

void EditorSkinDialog::PrintButtonCaption(int32_t textId, QPoint boxAt)
{
    PrintCaption(face_, QRect(boxAt, QSize(88, 22)), ResText(textId));
}

void EditorSkinDialog::HideButton() { picButton->hide(); }

void EditorSkinDialog::MouseMoveAt(QPointF pos)
{
    // Cleared first, so no word stays behind when no zone is hit.
    picButton->setProperty("Tag", QString());
    for (const DialogZone& z : zones_) {
        if (!InRange(float(pos.x()), z.x1, z.x2) || !InRange(float(pos.y()), z.y1, z.y2))
            continue;
        // The first zone in table order wins; the conversion lets PrintCaption draw on the
        // picture.
        QImage picture = ResBitmap(z.picture).convertToFormat(QImage::Format_RGB32);
        if (z.caption != 0 && !picture.isNull())
            PrintCaption(picture, QRect(0, 0, 88, 22), ResText(z.caption));
        picButton->setPixmap(QPixmap::fromImage(picture));
        // With no picture the label takes the zone's size; the bounds are inclusive, so x1 10 and
        // x2 97 give 88.
        if (picture.isNull())
            picButton->resize(z.x2 - z.x1 + 1, z.y2 - z.y1 + 1);
        else
            picButton->resize(picture.size());
        picButton->move(z.at);
        picButton->show();
        picButton->raise();
        picButton->setProperty("Tag", z.word);
        return;
    }
    picButton->hide();
}

void EditorSkinDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, face_);
}

void EditorSkinDialog::mouseMoveEvent(QMouseEvent* event) { MouseMoveAt(event->position()); }

void EditorSkinDialog::mousePressEvent(QMouseEvent* event)
{
    if (event->position().y() < dragStrip_)
        DragWindow(this);
    QDialog::mousePressEvent(event);
}

void EditorSkinDialog::ButtonCommand()
{
    const QString word = ButtonTag();
    RunCommand(word);
}

bool EditorSkinDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != picButton)
        return QDialog::eventFilter(watched, event);
    auto* me = dynamic_cast<QMouseEvent*>(event); // null for other events
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (commandOnPress_)
            ButtonCommand();
        else
            pressed_ = me->button() == Qt::LeftButton;
        // Presses are consumed in both modes.
        return true;
    case QEvent::MouseButtonRelease: {
        // A press that moved off the button before its release does not count.
        const bool click = pressed_ && me->button() == Qt::LeftButton && picButton->rect().contains(me->position().toPoint());
        pressed_ = false;
        if (click)
            ButtonCommand();
        return true;
    }
    // Qt sends this in place of the second press; swallowing it leaves pressed_ false, so the
    // second release does nothing and a double click runs the command once.
    case QEvent::MouseButtonDblClick:
        return true;
    default:
        return false;
    }
}

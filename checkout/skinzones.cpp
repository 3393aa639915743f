/*
 * Finds which hot zone holds the mouse and moves a label over it, showing the zone's picture with
 * its caption and keeping the zone's word in Tag. Track is called with each mouse position. The
 * press and release handlers turn a left click inside the label into clicked().
 */
#include "skinzones.h"

#include "helpers.h"
#include "loadres.h"
#include "selvanskin.h"

#include <QMouseEvent>

int HitZone(const QVector<HotZone>& zones, QPointF pos)
{
    // Zones may overlap; the earliest one in the vector wins.
    for (int i = 0; i < zones.size(); ++i) {
        const HotZone& z = zones[i];
        if (InRange(float(pos.x()), z.x1, z.x2) && InRange(float(pos.y()), z.y1, z.y2))
            return i;
    }
    return -1;
}

HoverButton::HoverButton(QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("picButton"));
    hide();
}

void HoverButton::ShowZone(const HotZone& zone)
{
    if (isVisible() && Tag == zone.word && pos() == zone.pictureAt)
        return; // already standing there: no reload on every mouse move
    // The picture is turned into RGB32 before PrintCaption draws on it; a missing picture gets no
    // caption.
    QImage picture = ResBitmap(zone.pictureId).convertToFormat(QImage::Format_RGB32);
    if (zone.captionId != 0 && !picture.isNull())
        PrintCaption(picture, QRect(QPoint(0, 0), zone.captionBox), ResText(zone.captionId));
    setPixmap(QPixmap::fromImage(picture));
    if (picture.isNull())
        resize(zone.x2 - zone.x1 + 1, zone.y2 - zone.y1 + 1);
    else
        resize(picture.size());
    move(zone.pictureAt);
    Tag = zone.word;
    show();
    // Keeps the label above the window's other children.
    raise();
}

void HoverButton::Track(const QVector<HotZone>& zones, QPointF pos)
{
    const int hit = HitZone(zones, pos);
    if (hit < 0)
        hide();
    else
        ShowZone(zones[hit]);
}

void HoverButton::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void HoverButton::mouseReleaseEvent(QMouseEvent* event)
{
    // A press, a drag out and a release outside give no click. pressed_ is cleared either way, so
    // a later release on its own cannot click.
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (click)
        emit clicked();
}

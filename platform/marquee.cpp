/*
 * Scrolls a one-line caption leftward on a QBasicTimer. start() puts the text at the right edge,
 * each tick moves it StepPx left and repaints, and paintEvent draws it at offset_, centred
 * vertically.
 */
#include "marquee.h"

#include <QPainter>
#include <QTimerEvent>

MarqueeLabel::MarqueeLabel(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(false);
}

void MarqueeLabel::setCaption(const QString& text)
{
    caption_ = text;
    update();
}

void MarqueeLabel::start()
{
    // Beginning at width() puts the text's left edge on the right border, so it slides in from
    // outside.
    offset_ = width();
    timer_.start(IntervalMs, this);
    update();
}

void MarqueeLabel::stop() { timer_.stop(); }

void MarqueeLabel::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != timer_.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    offset_ -= StepPx;
    // Once the whole text has left on the left it enters again on the right.
    if (offset_ + fontMetrics().horizontalAdvance(caption_) < 0)
        offset_ = width();
    update();
}

void MarqueeLabel::paintEvent(QPaintEvent*)
{
    if (caption_.isEmpty())
        return;
    QPainter p(this);
    p.setClipRect(rect());
    p.setPen(palette().color(QPalette::WindowText));
    p.setFont(font());
    const QFontMetrics fm(font());
    const int baseline = (height() - fm.height()) / 2 + fm.ascent();
    p.drawText(QPoint(offset_, baseline), caption_);
}

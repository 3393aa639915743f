#pragma once
// A one-line banner whose text moves from right to left through it and comes
// round again once it has left. start() moves it in from the right edge;
// stop() holds it where it is. Draws on its parent's background.

#include <QBasicTimer>
#include <QString>
#include <QWidget>

class MarqueeLabel : public QWidget {
    Q_OBJECT
public:
    explicit MarqueeLabel(QWidget* parent = nullptr);

    QString caption() const { return caption_; }
    void setCaption(const QString& text);

    // Starts moving the text from the right edge; calling it again restarts.
    void start();
    void stop();
    bool isMoving() const { return timer_.isActive(); }

    // Left edge of the text relative to the widget, in pixels.
    int textOffset() const { return offset_; }

    // Pixels moved per step and milliseconds between steps.
    static constexpr int StepPx = 1;
    static constexpr int IntervalMs = 30;

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    QString caption_;
    QBasicTimer timer_;
    int offset_ = 0;
};

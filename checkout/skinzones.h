#pragma once
// Hot zones of the skinned checkout windows and the hover picture
// (picButton) that stands over the zone under the mouse and carries the
// zone's command word. A click on it raises clicked().

#include <QLabel>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QVector>

#include <cstdint>

struct HotZone {
    int16_t x1, x2, y1, y2; // pixels, both bounds included
    int32_t pictureId;      // hover picture in Language.dll
    QPoint pictureAt;
    int32_t captionId = 0;  // text printed centred on the picture; 0 for none
    QSize captionBox;
    QString word;           // command word
};

// Index of the first zone that holds the point (zones in table order); -1 when none.
int HitZone(const QVector<HotZone>& zones, QPointF pos);

class HoverButton : public QLabel {
    Q_OBJECT
public:
    explicit HoverButton(QWidget* parent);

    // The command word of the zone it stands over.
    QString Tag;

    // Shows the zone's picture (with its caption) at the zone's place.
    void ShowZone(const HotZone& zone);
    // Shows the first zone under pos, or hides itself when none is.
    void Track(const QVector<HotZone>& zones, QPointF pos);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
};

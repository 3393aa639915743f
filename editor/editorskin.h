#pragma once
// Common ground of the skinned dialogs that the photo editor opens (the four
// slider dialogs and the text dialog): a borderless window whose face is a
// background picture from Language.dll with captions printed on it, hot
// zones tested in table order (both bounds included) that show the hover
// picture `picButton` carrying the zone's command word in its "Tag"
// property, and a drag strip along the top edge. Subclasses give the zones
// and run the commands.

#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QVector>

#include <cstdint>

class QLabel;

struct DialogZone {
    int16_t x1, x2, y1, y2; // pixels, both bounds included
    int32_t picture;        // hover picture id
    QPoint at;              // where the hover picture is placed
    int32_t caption;        // text id printed centred in 88 x 22 on it; 0 for none
    QString word;           // command word
};

class EditorSkinDialog : public QDialog {
    Q_OBJECT
public:
    QLabel* picButton = nullptr;
    // Command word of picButton ("" while no zone is hot).
    QString ButtonTag() const;

    // The window's MouseMove at a point of its face (pixels).
    void MouseMoveAt(QPointF pos);
    // Runs a command word as a click (or press) on picButton does.
    virtual void RunCommand(const QString& word) = 0;

    // The painted face: background, captions and whatever was drawn on it.
    QImage face() const { return face_; }

protected:
    // `commandOnPress`: commands run on the press of any button on picButton
    // instead of on a left click.
    EditorSkinDialog(QWidget* parent, QSize size, int32_t background, int dragStrip, bool commandOnPress);

    void SetZones(QVector<DialogZone> zones) { zones_ = std::move(zones); }
    // Black "Verdana" 8 caption centred in an 88 x 22 box of the face.
    void PrintButtonCaption(int32_t textId, QPoint boxAt);
    void HideButton();

    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    QImage face_;

private:
    void ButtonCommand();

    QVector<DialogZone> zones_;
    int dragStrip_;
    bool commandOnPress_;
    bool pressed_ = false;
};

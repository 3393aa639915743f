#pragma once
// The text overlay over the editor's view (xprsText): the text handed over
// by the text dialog, drawn on the plain dummy picture and shown at the
// view's scale, so it looks as large as it will be in the photo. A press
// starts moving it inside the view; a double click or Enter commits it,
// which draws the text anew into the view's picture at the photo pixel under
// the overlay's top-left corner and marks the photo edited; Delete,
// Backspace or Esc discards it. It belongs to the photo on show: leaving
// that photo commits it (back, forward, OK) or drops it (Cancel, close).

#include <QFont>
#include <QLabel>
#include <QPoint>
#include <QPointer>

class frmFotka;

class TextOverlay : public QLabel {
    Q_OBJECT
public:
    // A hidden overlay inside the editor's view, at its first place.
    explicit TextOverlay(frmFotka& editor);

    // Builds the overlay from the editor's hand-over variables and shows it
    // at its current place. A step that fails is skipped.
    void Build();
    // Draws the text into the view's picture and hides the overlay.
    void Commit();
    // Hides the overlay; the photo stays as it is.
    void Discard();

    // The font the text is drawn in: the dialog's font at the screen's scale.
    QFont textFont() const { return font_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    frmFotka& editor_;
    QFont font_;
    bool moving_ = false;
    QPoint grab_;
};

// The editor's overlay, created inside its view at the first call.
TextOverlay* TextOverlayOf(frmFotka& editor);

#pragma once
// The four slider dialogs of the photo editor: colour balance (frmDialogRGB),
// hue, saturation and lightness (frmDialogHSL), brightness and contrast
// (frmDialogBC), sharpen and soften (frmDialogSS). One design: a track
// picture per slider with a knob inside it whose value lives as text in the
// knob's tooltip; a press on a track or the release of a dragged knob writes
// the values into the editor's public variables and calls the matching
// adjustment, which starts again from the editor's snapshot every time.
// Cancel and close give the view the snapshot back; OK keeps the view.

#include "editorskin.h"

#include <QColor>

#include <cstdint>

class frmFotka;
class QLabel;

// The value of a knob whose left edge is `left` pixels into a travel of
// `travel` pixels: -100 ... 100 in 201 steps with 0 in the middle, or, for
// `oneToTen`, 1 ... 10 in ten steps.
int16_t SliderValue(bool oneToTen, double left, double travel);

class SliderDialog : public EditorSkinDialog {
    Q_OBJECT
public:
    struct Design {
        int height;            // window height (the width is 202)
        int32_t background;    // picture id
        int sliders;           // 2 or 3
        int32_t labels[3];     // text ids
        QColor colours[3];     // invalid: the window's default text colour
        bool oneToTen;         // the sharpen and soften scale
        int buttonsY;          // top of the OK and Cancel boxes
        int16_t zoneY1, zoneY2;
    };

    QLabel* picDrsnik(int i) const { return tracks_[i]; }
    QLabel* picDrsnikButton(int i) const { return knobs_[i]; }
    // The value text of slider i (its knob's tooltip).
    QString Value(int i) const;
    bool Dragging = false;
    float GrabX = 0;

    // A press on track i at x pixels from its left edge.
    void TrackMouseDown(int i, double x);
    // The knob of slider i dragged: press, moves and release at x within the knob.
    void KnobMouseDown(int i, double x);
    void KnobMouseMove(int i, double x);
    void KnobMouseUp(int i);

    void RunCommand(const QString& word) override;

protected:
    SliderDialog(frmFotka& editor, const Design& design);
    // Writes the knobs' values into the editor and calls its adjustment.
    virtual void ApplyValues() = 0;
    int16_t IntValue(int i) const;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    frmFotka& editor_;

private:
    void Form_Load();
    int Travel(int i) const;

    Design design_;
    QLabel* tracks_[3] = {};
    QLabel* knobs_[3] = {};
};

class frmDialogRGB : public SliderDialog {
    Q_OBJECT
public:
    explicit frmDialogRGB(frmFotka& editor);
protected:
    void ApplyValues() override;
};

class frmDialogHSL : public SliderDialog {
    Q_OBJECT
public:
    explicit frmDialogHSL(frmFotka& editor);
protected:
    void ApplyValues() override;
};

class frmDialogBC : public SliderDialog {
    Q_OBJECT
public:
    explicit frmDialogBC(frmFotka& editor);
protected:
    void ApplyValues() override;
};

class frmDialogSS : public SliderDialog {
    Q_OBJECT
public:
    explicit frmDialogSS(frmFotka& editor);
protected:
    void ApplyValues() override;
};

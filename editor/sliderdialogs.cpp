/*
 * Builds the skinned slider dialogs and turns mouse input on their tracks and knobs into
 * adjustment values. Form_Load paints the labels onto the dialog face, creates three tracks that
 * each hold a knob, shows only as many as the design asks for, and sets the click zones. The event
 * filter sends a press on a track to TrackMouseDown, which centres the knob on the press, stores
 * the value as the knob's tooltip and calls the subclass's ApplyValues. A knob drag only moves the
 * knob until release, which applies the value at the knob's centre. RunColourDialog builds the
 * chosen subclass, centres it on the editor and runs it modally.
 */
#include "sliderdialogs.h"

#include "editordialogs.h"
#include "frmfotka.h"
#include "loadres.h"
#include "numbers.h"
#include "photoview.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {
constexpr int DialogWidth = 202;
constexpr int DragStrip = 34;
constexpr int TrackLeft = 14;
constexpr int TrackTop = 70;
constexpr int TrackPitch = 55;
constexpr int KnobTop = 4;
constexpr int LabelLeft = 22;
constexpr int LabelTops[3] = {50, 105, 160};

class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};
} // namespace

int16_t SliderValue(bool oneToTen, double left, double travel)
{
    // With no travel the result is the scale's lowest value for oneToTen, or else the middle value
    // 0.
    if (travel <= 0)
        return oneToTen ? 1 : 0;
    if (oneToTen) {
        // Counts tenths of travel from the right end: with travel 160, left 0 gives 10 -
        // floor(160/16) = 0, clamped to 1; left 80 gives 5; left 160 gives 10.
        const double v = 10 - std::floor((travel - left) / (travel / 10));
        return int16_t(std::clamp(v, 1.0, 10.0));
    }
    // Measures from the middle in steps of travel/201: with travel 158, left 79 gives floor(0) =
    // 0, and left 158 gives floor(79/0.786) = floor(100.5) = 100.
    const double v = std::floor((left - travel / 2) / (travel / 201));
    return int16_t(std::clamp(v, -100.0, 100.0));
}

SliderDialog::SliderDialog(frmFotka& editor, const Design& design)
    : EditorSkinDialog(&editor, QSize(DialogWidth, design.height), design.background, DragStrip, false),
      editor_(editor), design_(design)
{
    Form_Load();
}

void SliderDialog::Form_Load()
{
    // Labels are painted into face_ once, and only the first `sliders` rows get text; fm.ascent()
    // is added because drawText takes a baseline, so each LabelTops value is the top of the text.
    QPainter p(&face_);
    QFont labelFont(QStringLiteral("Verdana"), 10);
    labelFont.setBold(true);
    p.setFont(labelFont);
    const QFontMetrics fm(labelFont);
    for (int i = 0; i < design_.sliders; ++i) {
        const QColor c = design_.colours[i].isValid() ? design_.colours[i] : palette().color(QPalette::ButtonText);
        p.setPen(c);
        p.drawText(QPoint(LabelLeft, LabelTops[i] + fm.ascent()), ResText(design_.labels[i]));
    }
    p.end();
    PrintButtonCaption(1010, QPoint(11, design_.buttonsY));
    PrintButtonCaption(1204, QPoint(103, design_.buttonsY));

    const QPixmap track = QPixmap::fromImage(ResBitmap(1234));
    const QPixmap knob = QPixmap::fromImage(ResBitmap(1235));
    // All three tracks and knobs are built even for two-slider designs, so tracks_ and knobs_
    // never hold null for the filter's loop; the third track simply stays hidden.
    for (int i = 0; i < 3; ++i) {
        auto* t = new QLabel(this);
        t->setObjectName(QStringLiteral("picDrsnik(%1)").arg(i));
        t->setPixmap(track);
        t->resize(track.isNull() ? QSize(172, 24) : track.size());
        t->move(TrackLeft, TrackTop + TrackPitch * i);
        t->hide();
        t->installEventFilter(this);
        tracks_[i] = t;
        auto* k = new QLabel(t);
        k->setObjectName(QStringLiteral("picDrsnikButton(%1)").arg(i));
        k->setPixmap(knob);
        k->resize(knob.isNull() ? QSize(12, 16) : knob.size());
        k->installEventFilter(this);
        knobs_[i] = k;
        // The starting place matches the tooltip: the left end gives 1 on the 1..10 scale, and the
        // middle gives 0 on the -100..100 scale.
        if (design_.oneToTen) {
            k->move(0, KnobTop);
            k->setToolTip(QStringLiteral("1"));
        } else {
            k->move((t->width() - k->width()) / 2, KnobTop);
            k->setToolTip(QStringLiteral("0"));
        }
    }
    for (int i = 0; i < design_.sliders; ++i)
        tracks_[i]->show();

    const int at = design_.buttonsY;
    // The last field of each zone is the word that RunCommand compares against.
    SetZones({
        {167, 188, 7, 26, 1223, QPoint(167, 7), 0, QStringLiteral("Zapri")},
        {11, 98, design_.zoneY1, design_.zoneY2, 1225, QPoint(11, at), 1010, QStringLiteral("Vredu")},
        {103, 190, design_.zoneY1, design_.zoneY2, 1225, QPoint(103, at), 1204, QStringLiteral("Preklici")},
    });
}

// The pixels the knob's left edge can move, for example 172 - 12 = 160 with the fallback sizes.
int SliderDialog::Travel(int i) const { return tracks_[i]->width() - knobs_[i]->width(); }

QString SliderDialog::Value(int i) const { return knobs_[i]->toolTip(); }

int16_t SliderDialog::IntValue(int i) const
{
    // The tooltip is the only store of each slider's value, so its text is parsed back, rounded
    // and clamped into int16_t.
    return int16_t(std::clamp(RoundHalfEven(LeadingNumber(Value(i))), -32768.0, 32767.0));
}

void SliderDialog::TrackMouseDown(int i, double x)
{
    QLabel* k = knobs_[i];
    const int half = k->width() / 2;
    // The press point is clamped so the whole knob stays inside the track, and the knob's centre
    // is put on it; the value is taken from the knob's left edge, x - half.
    x = std::clamp(x, double(half), double(tracks_[i]->width() - half));
    const int left = int(std::floor(x)) - half;
    k->move(left, KnobTop);
    k->setToolTip(QString::number(SliderValue(design_.oneToTen, x - half, Travel(i))));
    ApplyValues();
}

void SliderDialog::KnobMouseDown(int, double x)
{
    Dragging = true;
    GrabX = float(x);
}

void SliderDialog::KnobMouseMove(int i, double x)
{
    if (!Dragging)
        return;
    QLabel* k = knobs_[i];
    // x and GrabX are both in knob coordinates, so adding their difference to the knob's left
    // keeps the grabbed point under the pointer; nothing is applied until release.
    const int left = std::clamp(int(std::lround(k->x() + (x - GrabX))), 0, Travel(i));
    k->move(left, KnobTop);
    // Lets the moved knob repaint while the drag goes on.
    QCoreApplication::processEvents();
}

void SliderDialog::KnobMouseUp(int i)
{
    Dragging = false;
    // Release applies the value at the knob's centre by the same path as a press on the track.
    TrackMouseDown(i, knobs_[i]->x() + knobs_[i]->width() / 2.0);
}

void SliderDialog::RunCommand(const QString& word)
{
    if (word == QLatin1String("Zapri") || word == QLatin1String("Preklici")) {
        editor_.imgXDest->setPicture(editor_.imgXSource);
        done(QDialog::Rejected);
    } else if (word == QLatin1String("Vredu")) {
        done(QDialog::Accepted);
    }
}

// Escape and the window manager's close act as Cancel, so the view is never
// left adjusted behind a cancelled dialog.
void SliderDialog::reject() { RunCommand(QStringLiteral("Preklici")); }

bool SliderDialog::eventFilter(QObject* watched, QEvent* event)
{
    for (int i = 0; i < 3; ++i) {
        if (watched != tracks_[i] && watched != knobs_[i])
            continue;
        const bool isKnob = watched == knobs_[i];
        // me is dereferenced only in the mouse cases below, where the event is a QMouseEvent.
        auto* me = dynamic_cast<QMouseEvent*>(event); // null for other events
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (isKnob)
                KnobMouseDown(i, me->position().x());
            else
                TrackMouseDown(i, me->position().x());
            // Returning true keeps these mouse events from the labels and from
            // EditorSkinDialog::eventFilter.
            return true;
        case QEvent::MouseMove:
            if (isKnob)
                KnobMouseMove(i, me->position().x());
            return true;
        case QEvent::MouseButtonRelease:
            if (isKnob && Dragging)
                KnobMouseUp(i);
            return true;
        default:
            return false;
        }
    }
    return EditorSkinDialog::eventFilter(watched, event);
}

// ---- the four dialogs -------------------------------------------------

frmDialogRGB::frmDialogRGB(frmFotka& editor)
    : SliderDialog(editor, {253, 1233, 3, {1226, 1227, 1228},
                            {QColor(255, 0, 0), QColor(0, 140, 0), QColor(0, 0, 255)}, false, 226, 226, 247})
{
    setObjectName(QStringLiteral("frmDialogRGB"));
}

void frmDialogRGB::ApplyValues()
{
    // The wait cursor lasts until the adjustment returns and is restored by the WaitCursor
    // destructor, even on early exit.
    WaitCursor wait;
    editor_.RGB_Red = IntValue(0);
    editor_.RGB_Green = IntValue(1);
    editor_.RGB_Blue = IntValue(2);
    editor_.ChangeRGB();
}

frmDialogHSL::frmDialogHSL(frmFotka& editor)
    : SliderDialog(editor, {253, 1233, 3, {1229, 1230, 1231}, {}, false, 226, 226, 247})
{
    setObjectName(QStringLiteral("frmDialogHSL"));
}

void frmDialogHSL::ApplyValues()
{
    WaitCursor wait;
    editor_.HSL_H = IntValue(0);
    editor_.HSL_S = IntValue(1);
    editor_.HSL_L = IntValue(2);
    editor_.ChangeHSL();
}

frmDialogBC::frmDialogBC(frmFotka& editor)
    : SliderDialog(editor, {198, 1236, 2, {1232, 1233, 0}, {}, false, 171, 172, 192})
{
    setObjectName(QStringLiteral("frmDialogBC"));
}

void frmDialogBC::ApplyValues()
{
    WaitCursor wait;
    editor_.BC_B = IntValue(0);
    editor_.BC_C = IntValue(1);
    editor_.ChangeBC();
}

frmDialogSS::frmDialogSS(frmFotka& editor)
    : SliderDialog(editor, {198, 1236, 2, {1234, 1235, 0}, {}, true, 171, 172, 192})
{
    // This is the only design with oneToTen set, so its knobs start at the left end with the value
    // 1.
    setObjectName(QStringLiteral("frmDialogSS"));
}

void frmDialogSS::ApplyValues()
{
    WaitCursor wait;
    editor_.SS_SH = IntValue(0);
    editor_.SS_SO = IntValue(1);
    editor_.ChangeSS();
}

// ---- opening from the editor ------------------------------------------

bool RunColourDialog(frmFotka& editor, ColourDialogKind kind)
{
    std::unique_ptr<SliderDialog> dialog;
    switch (kind) {
    case ColourDialogKind::RedGreenBlue: dialog = std::make_unique<frmDialogRGB>(editor); break;
    case ColourDialogKind::HueSatLight: dialog = std::make_unique<frmDialogHSL>(editor); break;
    case ColourDialogKind::BrightContrast: dialog = std::make_unique<frmDialogBC>(editor); break;
    case ColourDialogKind::SharpenSoften: dialog = std::make_unique<frmDialogSS>(editor); break;
    }
    const QRect owner = editor.frameGeometry();
    // Puts the dialog's centre on the centre of the editor's frame.
    dialog->move(owner.center() - QPoint(dialog->width() / 2, dialog->height() / 2));
    // True only for OK; Cancel, the close box, Escape and the window manager's close all reject.
    return dialog->exec() == QDialog::Accepted;
}

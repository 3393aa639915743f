#pragma once
// Common ground of the skinned checkout windows: a frameless dialog whose
// face is a background picture from Language.dll with captions printed on
// it, hot zones that show the hover picture `picButton` carrying a command
// word, a drag strip along the top edge, and Enter and Esc seen by the
// window before its controls. Subclasses give the zones and run the
// commands; a step of the chain ends with EndStep(), which hides the window
// and keeps its contents.

#include "checkoutsteps.h"

#include <QDialog>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QString>

#include <cstdint>
#include <functional>

class QLabel;

class ChainWindow : public QDialog {
    Q_OBJECT
public:
    // One hover zone; both bounds included, tested in the order added.
    struct HotZone {
        int16_t xFrom, xTo, yFrom, yTo;
        int32_t picture;      // hover picture id
        QPoint at;            // where the hover picture is placed
        int32_t caption;      // text id printed on it, 0 for none
        QString command;      // the command word it carries
        std::function<bool()> active; // empty: always
    };

    // The hover picture over the zone under the mouse.
    QLabel* picButton = nullptr;
    // Command word of picButton; empty while no zone is hot.
    QString ButtonCommand() const { return buttonCommand_; }

    // Runs a command word, as a click on picButton, Enter or Esc does.
    virtual void RunCommand(const QString& word) = 0;

    // The form's MouseMove at a point of the window (pixels).
    virtual void MouseMoveAt(QPoint pos);

    // Shows the window modally; returns how the step ended. A window closed
    // in any other way counts as Closed.
    StepResult RunStep();

    // The composed face (background and captions).
    QImage face() const { return face_; }

protected:
    ChainWindow(QWidget* parent, QSize size, int32_t background);

    void PrintCaption(int32_t textId, QRect box);
    void AddZone(HotZone zone) { zones_.append(std::move(zone)); }
    void HideButton();
    void EndStep(StepResult result);

    // Words that Enter and Esc run; empty for none.
    QString enterWord;
    QString escWord;
    // Whether Enter and Esc are the window's while `focus` has the focus.
    virtual bool PreviewKeys(QObject* focus) const;

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Esc is the window's own business; a dialog's reject would hide it.
    void reject() override {}

private:
    bool PreviewKey(QObject* target, QKeyEvent* key);

    QImage face_;
    QList<HotZone> zones_;
    QString buttonCommand_;
    StepResult result_ = StepResult::Closed;
    bool ending_ = false;
    bool centred_ = false;
};

// "Verdana" 8.25, as the checkout windows' labels and boxes use it.
QFont ChainFont(const QString& family = QStringLiteral("Verdana"));
// Widget text (LF) to stored text (CR LF), and back.
QString ToCrLf(const QString& text);
QString FromCrLf(const QString& text);

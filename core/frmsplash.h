#pragma once
// The splash window: the program's entry. Shows splash.jpg for three
// seconds (or not at all when it cannot be loaded), then runs StartUp.

#include <QWidget>

class QLabel;
class QTimer;

class frmSplash : public QWidget {
    Q_OBJECT
public:
    explicit frmSplash(QWidget* parent = nullptr);

    // The window's load: shows the picture and starts the timer, or runs
    // start-up at once without a picture.
    void Form_Load();

    QTimer* Timer1;
    QLabel* picture;
    // Where splash.jpg is read and start-up runs: the executable's folder
    // (tests point it at a temporary one).
    QString programFolder;

private:
    void Timer1_Timer();
    void runStartUp();
};

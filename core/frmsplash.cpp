/*
 * Runs the program's start-up behind a 500 x 162 splash window. The constructor starts a
 * single-shot three-second timer. Form_Load centres the window and shows splash.jpg from
 * programFolder. If the picture cannot be read, it stops the timer and queues start-up for the
 * next event-loop turn. Either path ends in runStartUp.
 */
#include "frmsplash.h"

#include "globals.h"
#include "seams.h"
#include "startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QScreen>
#include <QTimer>

frmSplash::frmSplash(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setFixedSize(500, 162);
    picture = new QLabel(this);
    picture->setGeometry(0, 0, 500, 162);
    picture->setAlignment(Qt::AlignCenter);
    Timer1 = new QTimer(this);
    // The three seconds start in the constructor, so any time spent before Form_Load counts toward
    // them.
    Timer1->setInterval(3000);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    Timer1->start();
    programFolder = QCoreApplication::applicationDirPath();
}

void frmSplash::Form_Load()
{
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect g = s->geometry();
        move(g.left() + (g.width() - 500) / 2, g.top() + (g.height() - 162) / 2);
    }
    QImageReader reader(QDir(programFolder).filePath(QStringLiteral("splash.jpg")));
    // The file is decoded by its content, whatever its extension, and any orientation metadata is
    // ignored.
    reader.setAutoTransform(false);
    reader.setDecideFormatFromContent(true);
    const QImage img = reader.read();
    if (img.isNull()) {
        Timer1->stop();
        // Start-up runs once the event loop turns, so a fatal message can end it.
        QTimer::singleShot(0, this, [this] { runStartUp(); });
        return;
    }
    picture->setPixmap(QPixmap::fromImage(img));
    show();
}

void frmSplash::Timer1_Timer()
{
    Timer1->stop();
    runStartUp();
}

void frmSplash::runStartUp()
{
    // Start-up receives a way to close the splash itself. The window is also closed after start-up
    // returns.
    SetSplashCloser([this] { close(); });
    RunGuarded([this] { StartUpAt(programFolder); });
    close();
}

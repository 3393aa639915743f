#pragma once
// The drawing entry points of the generator.

#include <QImage>
#include <QList>
#include <QMap>
#include <QString>

// Every bitmap of the resource library by id, drawn at its size.
QMap<int, QImage> DrawSkin();
// The window icon in its sizes, largest first.
QList<QImage> DrawAppIcons();

QImage DrawSplash();  // 500 x 162
QImage DrawHeader();  // banner of the main window
QImage DrawDummy();   // plain background of the text overlay
// The local lab's own splash and banner, which it serves for download: they
// differ from the program's, so a downloaded picture is told from a shipped one.
QImage DrawLabSplash(); // 500 x 162
QImage DrawLabHeader(); // 420 x 50, the banner's place in the main window
// Writes a looping clip of the given direction as an MJPG AVI file.
bool WriteClip(const QString& path, bool upload);

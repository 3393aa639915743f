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
// Writes a looping clip of the given direction as an MJPG AVI file.
bool WriteClip(const QString& path, bool upload);

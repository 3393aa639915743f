#pragma once
// Bytes of the upload set's text files: Windows-1250, one byte per letter,
// "?" for a letter the code page lacks. Kept on its own so the program's
// shared code page can take its place without touching the writers.

#include <QByteArray>
#include <QString>

QByteArray EncodeUploadText(const QString& text);

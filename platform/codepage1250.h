#pragma once
// Windows-1250, the code page of every 8-bit text file the program reads or
// writes, with its own table so that no platform codec is needed.
//
// The five bytes the code page leaves undefined (0x81, 0x83, 0x88, 0x90,
// 0x98) map to the control characters of the same number and back, so any
// byte string survives a decode and encode unchanged.

#include <QByteArray>
#include <QString>

QString FromCp1250(const QByteArray& bytes);
QString FromCp1250(const char* data, qsizetype size);

// A character outside the code page becomes "?" (one per character, also
// for characters outside the Basic Multilingual Plane).
QByteArray ToCp1250(const QString& text);

// The byte of one character, or -1 when the code page has none.
int Cp1250Byte(char32_t ch);

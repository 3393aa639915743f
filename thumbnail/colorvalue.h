#pragma once
// Colours as the program stores them: 32-bit numbers &H00BBGGRR.

#include <QColor>
#include <cstdint>

// The high byte is ignored, so only the RGB part counts.
QColor ColorFromValue(int32_t value);
int32_t ValueFromColor(const QColor& color);

/*
 * Converts between QColor and the packed &H00BBGGRR number, with red in the lowest byte.
 */
#include "colorvalue.h"

QColor ColorFromValue(int32_t value)
{
    const auto v = uint32_t(value);
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

int32_t ValueFromColor(const QColor& color)
{
    return int32_t(uint32_t(color.red()) | (uint32_t(color.green()) << 8) | (uint32_t(color.blue()) << 16));
}

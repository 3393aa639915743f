/*
 * Builds the default settings of a template tile: a small indexed-colour picture for the edit
 * button, and a property bag holding bevel, colour, visibility, picture and font values under
 * fixed keys. TemplateTileSettings calls EditButtonPicture on every call, so each bag gets its own
 * freshly drawn button picture and nothing is shared between calls.
 */
#include "tilettetemplate.h"

#include <QFont>
#include <QPainter>

QImage EditButtonPicture()
{
    QImage img(13, 13, QImage::Format_RGB32);
    img.fill(QColor(255, 214, 10));
    QPainter p(&img);
    p.setPen(QColor(176, 128, 0));
    // With the non-antialiased 1-pixel pen, drawRect(0, 0, 12, 12) covers pixels 0 through 12, so
    // the rim lands exactly on the outermost rows and columns of the 13 x 13 image.
    p.drawRect(0, 0, 12, 12);
    // Rising diagonals on x + y = 8, 12 and 16, clear of the rim.
    p.setPen(QColor(220, 30, 30));
    p.drawLine(2, 6, 6, 2);
    p.setPen(QColor(20, 160, 40));
    p.drawLine(3, 9, 9, 3);
    p.setPen(QColor(30, 60, 220));
    p.drawLine(6, 10, 10, 6);
    p.end();
    // The painting is done on a 32-bit surface, and only the finished picture is reduced to 8-bit
    // indexed colour, with Qt building the colour table.
    return img.convertToFormat(QImage::Format_Indexed8);
}

PropertyBag TemplateTileSettings()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8.25);
    font.setWeight(QFont::Normal);

    PropertyBag bag;
    bag.WriteProperty(QStringLiteral("InnerBevel"), int32_t(2));
    bag.WriteProperty(QStringLiteral("InnerBevelCol1"), int32_t(0x404040));
    bag.WriteProperty(QStringLiteral("InnerBevelCol2"), int32_t(0xFFFFFF));
    // The explicit int16_t and int32_t casts choose the integer width passed for each key: bevel
    // widths and the image offset go in as 16-bit values, while colours and modes go in as 32-bit
    // values.
    bag.WriteProperty(QStringLiteral("InnerBevelWidth"), int16_t(2));
    bag.WriteProperty(QStringLiteral("OuterBevel"), int32_t(0));
    bag.WriteProperty(QStringLiteral("OuterBevelCol1"), int32_t(0x808080));
    bag.WriteProperty(QStringLiteral("OuterBevelCol2"), int32_t(0xFFFFFF));
    bag.WriteProperty(QStringLiteral("OuterBevelWidth"), int16_t(1));
    bag.WriteProperty(QStringLiteral("ShowCheckBox"), true);
    bag.WriteProperty(QStringLiteral("ShowLabel"), true);
    bag.WriteProperty(QStringLiteral("ShowButton"), true);
    bag.WriteProperty(QStringLiteral("ForeColor"), int32_t(0));
    bag.WriteProperty(QStringLiteral("BackColor"), int32_t(0xFFFFFF));
    bag.WriteProperty(QStringLiteral("BackColorSel"), int32_t(0)); // the main window puts its theme colour here
    bag.WriteProperty(QStringLiteral("ImgBorder"), true);
    bag.WriteProperty(QStringLiteral("ImgOffset"), int16_t(5));
    bag.WriteProperty(QStringLiteral("ChkValue"), int32_t(0));
    bag.WriteProperty(QStringLiteral("Selected"), false);
    bag.WriteProperty(QStringLiteral("Picture"), QImage());
    bag.WriteProperty(QStringLiteral("ButtonPicture"), EditButtonPicture());
    bag.WriteProperty(QStringLiteral("Enabled"), true);
    bag.WriteProperty(QStringLiteral("Caption"), QString());
    bag.WriteProperty(QStringLiteral("Font"), font);
    return bag;
}

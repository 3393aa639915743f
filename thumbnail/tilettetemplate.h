#pragma once
// The stored settings of the browser's invisible template tile, which every
// photo tile takes over when it is created, and the edit button's picture.

#include "propertybag.h"

#include <QImage>

// 13 x 13 px, 256 colours: a yellow square with a darker rim and three
// parallel diagonal strokes in red, green and blue.
QImage EditButtonPicture();

// Every key of a tile's settings with the template's value.
PropertyBag TemplateTileSettings();

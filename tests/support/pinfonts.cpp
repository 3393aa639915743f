// Linked into every test: the windows under test get the font faces the
// program asks for in main(), whatever else the machine has installed.
#include "fontfamilies.h"

#include <QCoreApplication>

Q_COREAPP_STARTUP_FUNCTION(PinFontFamilies)

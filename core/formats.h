#pragma once
// Print-format lookup and the locale-independent decimal reader of the lab settings.

#include "globals.h"

// Index in Formats of the first format whose label equals `label` without
// regard to case; -1 when there is none.
int16_t FindFormat(const QString& label);

// Reads the text up to its first blank as a decimal number. The decimal mark
// is the first "." or, without one, the first ",". When "." is the mark,
// commas before it are digit grouping ("1,234.56" is 1234.56). Each part is
// read as far as it has digits ("1.2.3" is 1.2, "5a" is 5); the sign applies
// to the whole number. Never fails: a text without digits is 0.
float ParseNumber(const QString& text);

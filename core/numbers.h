#pragma once
// The program's number rules, in one place: the number a text begins with,
// rounding halves to even, and "fits its target or keeps the old value".

#include <QString>
#include <cmath>
#include <limits>

// The number a text begins with: optional blanks, optional sign, digits,
// optional "." and digits. 0 when the text begins with no number; a longer
// run of digits than a double holds gives the largest double.
double LeadingNumber(const QString& text);

// Nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
double RoundHalfEven(double v);

// Rounds v half to even and stores it in target when it fits; otherwise the
// target keeps its value. Returns whether it was stored.
template <typename T>
bool FitInto(double v, T& target)
{
    if (!std::isfinite(v))
        return false;
    const double r = RoundHalfEven(v);
    if (r < double(std::numeric_limits<T>::lowest()) || r > double(std::numeric_limits<T>::max()))
        return false;
    target = static_cast<T>(r);
    return true;
}

// Leading number of a text as a flag: true when its nearest integer is not 0.
inline bool FlagValue(const QString& text) { return RoundHalfEven(LeadingNumber(text)) != 0; }

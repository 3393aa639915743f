/*
 * Parses the number a text begins with, and rounds halves to even.
 */
#include "numbers.h"

#include <algorithm>

// Examples: " -12.5kg" gives -12.5, ".5" gives 0.5, "1e3" gives 1 because exponents are not read,
// and "abc" gives 0.
double LeadingNumber(const QString& text)
{
    int i = 0;
    const int n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    double value = 0;
    while (i < n && text[i] >= u'0' && text[i] <= u'9') {
        value = std::min(value * 10 + (text[i].unicode() - u'0'), std::numeric_limits<double>::max());
        ++i;
    }
    if (i < n && text[i] == u'.') {
        ++i;
        double scale = 0.1;
        while (i < n && text[i] >= u'0' && text[i] <= u'9') {
            // Fraction digits add ever smaller steps, so digits beyond a double's precision change
            // nothing.
            value += (text[i].unicode() - u'0') * scale;
            scale /= 10;
            ++i;
        }
    }
    return negative ? -value : value;
}

double RoundHalfEven(double v)
{
    if (!std::isfinite(v))
        return v;
    return std::nearbyint(v); // default rounding mode is to nearest, ties to even
}

#include "formats.h"

#include <algorithm>
#include <cmath>
#include <limits>

int16_t FindFormat(const QString& label)
{
    for (int i = 0; i < Formats.size() && i <= 32767; ++i)
        if (Formats[i].Label.compare(label, Qt::CaseInsensitive) == 0)
            return int16_t(i);
    return -1;
}

namespace {
// Digits from the start of `s` (skipping `skip` characters anywhere among them).
// With `count`, the digits are a fraction: only the first ones that can still
// change the result are read. A whole number stops at the largest double.
double readDigits(QStringView s, QChar skip, int* count = nullptr)
{
    constexpr int FractionDigits = 30;
    double v = 0;
    int k = 0;
    for (QChar c : s) {
        if (c >= u'0' && c <= u'9') {
            if (count && k == FractionDigits)
                break;
            v = std::min(v * 10 + (c.unicode() - u'0'), std::numeric_limits<double>::max());
            ++k;
        } else if (!skip.isNull() && c == skip) {
            continue;
        } else {
            break;
        }
    }
    if (count)
        *count = k;
    return v;
}
} // namespace

float ParseNumber(const QString& input)
{
    QStringView text(input);
    const qsizetype blank = text.indexOf(u' ');
    if (blank >= 0)
        text = text.left(blank);
    bool negative = false;
    if (!text.isEmpty() && (text[0] == u'-' || text[0] == u'+')) {
        negative = text[0] == u'-';
        text = text.mid(1);
    }
    qsizetype mark = text.indexOf(u'.');
    const bool dotIsMark = mark >= 0;
    if (!dotIsMark)
        mark = text.indexOf(u',');
    double value;
    if (mark < 0) {
        value = readDigits(text, QChar());
    } else {
        const double whole = readDigits(text.left(mark), dotIsMark ? QChar(u',') : QChar());
        int k = 0;
        const double frac = readDigits(text.mid(mark + 1), QChar(), &k);
        value = whole + frac / std::pow(10.0, k);
    }
    // Narrowed to single precision, a huge number stays the largest finite one.
    value = std::min(value, double(std::numeric_limits<float>::max()));
    return float(negative ? -value : value);
}

/*
 * Formats an amount with two decimals and locale grouping; NaN, infinity and anything rounding to
 * ±0.00 print as 0.00.
 */
#include "amounttext.h"

#include <QLocale>

#include <cmath>

QString AmountText(double amount)
{
    if (!std::isfinite(amount) || std::fabs(amount) < 0.005)
        amount = 0;
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(amount, 'f', 2);
}

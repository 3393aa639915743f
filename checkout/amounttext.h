#pragma once
// Amounts as the checkout windows print them beside MoneyText.

#include <QString>

// "#,##0.00" with the default locale's grouping and decimal marks; never "-0.00".
QString AmountText(double amount);

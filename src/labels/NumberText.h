#pragma once

#include <QString>

namespace labels {

// Numbers joined into the station's texts: "." for decimals, "," for thousands.

// Shortest form that reads back as the same number, never in exponent form
// (2001, 10.5, 0.25).
QString shortestNumber(double v);
// Fixed decimals, at least one integer digit ("0.000", "#####0.00"); with thousands
// groups ("#,##0.000") when asked. A value that rounds to zero carries no sign.
QString fixedNumber(double v, int decimals, bool thousands = false);

// v rounded to `casas` decimals, halves away from zero, on its shortest decimal form:
// 0.5005 gives 0.501 although the double nearest to it lies just below the half.
double arredondaDecimal(double v, int casas);

}  // namespace labels

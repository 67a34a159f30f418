#include "labels/NumberText.h"

#include <QLocale>

#include <cmath>

namespace labels {

QString shortestNumber(double v) {
    if (v == 0)
        return QStringLiteral("0");  // also for -0
    return QString::number(v, 'f', QLocale::FloatingPointShortest);
}

QString fixedNumber(double v, int decimals, bool thousands) {
    if (!std::isfinite(v))
        return QString::number(v);
    QString text = QString::number(std::fabs(v), 'f', decimals);
    bool zero = true;
    for (QChar c : text) {
        if (c.isDigit() && c != QLatin1Char('0')) {
            zero = false;
            break;
        }
    }
    if (thousands) {
        int point = text.indexOf(QLatin1Char('.'));
        int end = point < 0 ? int(text.size()) : point;
        for (int i = end - 3; i > 0; i -= 3)
            text.insert(i, QLatin1Char(','));
    }
    if (v < 0 && !zero)
        text.prepend(QLatin1Char('-'));
    return text;
}

}  // namespace labels

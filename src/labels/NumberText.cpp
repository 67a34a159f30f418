/*
 * Writes doubles as decimal text and rounds them on their decimal digits rather than in binary
 * arithmetic; the functions share no state.
 */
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
    // The sign is decided on the rounded digits: -0.004 with two decimals is "0.00", not "-0.00".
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
        // Commas go in from the right so the positions still to come stay valid: 1234567.00 takes
        // one at 4, then at 1, giving 1,234,567.00.
        for (int i = end - 3; i > 0; i -= 3)
            text.insert(i, QLatin1Char(','));
    }
    if (v < 0 && !zero)
        text.prepend(QLatin1Char('-'));
    return text;
}

double arredondaDecimal(double v, int casas) {
    if (!std::isfinite(v) || casas < 0)
        return v;
    const QString texto = QString::number(std::fabs(v), 'f', QLocale::FloatingPointShortest);
    const qsizetype ponto = texto.indexOf(QLatin1Char('.'));
    if (ponto < 0 || texto.size() - ponto - 1 <= casas)
        return v;
    // The digits kept, as one whole number of the last decimal place, plus one when
    // the first digit dropped is 5 or more.
    QString digitos = texto.left(ponto) + texto.mid(ponto + 1, casas);
    if (texto.at(ponto + 1 + casas) >= QLatin1Char('5')) {
        // The carry runs left through the nines: 9.995 at two decimals keeps 999, drops a 5,
        // becomes 1000 and, with the point put back, 10.00.
        qsizetype i = digitos.size() - 1;
        for (; i >= 0 && digitos.at(i) == QLatin1Char('9'); --i)
            digitos[i] = QLatin1Char('0');
        if (i < 0)
            digitos.prepend(QLatin1Char('1'));
        else
            digitos[i] = QChar(digitos.at(i).unicode() + 1);
    }
    if (casas > 0)
        digitos.insert(digitos.size() - casas, QLatin1Char('.'));
    const double r = digitos.toDouble();
    return v < 0 ? -r : r;
}

}  // namespace labels

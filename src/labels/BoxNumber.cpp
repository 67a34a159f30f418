/*
 * Builds box numbers from a sequence value and a picture of "0" and "#" places. montaNumeroCaixa()
 * chooses the picture and writes both the number and the optional plant code through
 * formatPicture().
 */
#include "labels/BoxNumber.h"

#include <QVector>

#include <stdexcept>

namespace labels {

QString formatPicture(qint64 valor, const QString& picture) {
    // Adding 1 before negating keeps the smallest qint64 from overflowing when its sign is
    // dropped.
    const bool negative = valor < 0;
    // Zero has no significant digit: "#" shows nothing for it, "0" shows 0.
    const quint64 magnitude = negative ? quint64(-(valor + 1)) + 1 : quint64(valor);
    const QString digits = valor == 0 ? QString() : QString::number(magnitude);

    QVector<int> places;
    for (int i = 0; i < picture.size(); ++i)
        if (picture[i] == QLatin1Char('0') || picture[i] == QLatin1Char('#'))
            places << i;

    QVector<QString> out(picture.size());
    for (int i = 0; i < picture.size(); ++i)
        out[i] = picture[i];
    int k = int(digits.size()) - 1;
    // Places are filled from the right: 42 with "CX-0000" gives "CX-0042", with "CX-####" it gives
    // "CX-42".
    for (int s = int(places.size()) - 1; s >= 0; --s) {
        const int i = places[s];
        if (k >= 0)
            out[i] = digits[k--];
        else if (picture[i] == QLatin1Char('0'))
            out[i] = QStringLiteral("0");
        else
            out[i].clear();
    }
    // 12345 with "CX-000" leaves k at 1, so "12" goes in front of the first place and the result
    // is "CX-12345".
    const QString overflow = digits.left(k + 1);
    const int front = places.isEmpty() ? 0 : places.first();
    QString result;
    for (int i = 0; i < picture.size(); ++i) {
        if (i == front)
            result += overflow;
        result += out[i];
    }
    if (picture.isEmpty())
        result = overflow;
    return negative ? QStringLiteral("-") + result : result;
}

QString montaNumeroCaixa(qint64 n, const QString& formato, bool imprimeEmpresa, const QString& codigoFabrica,
                         int digitosPadrao) {
    const QString picture = formato.trimmed().isEmpty() ? QString(digitosPadrao, QLatin1Char('0')) : formato;
    QString numero = formatPicture(n, picture);
    if (imprimeEmpresa) {
        bool ok = false;
        const qint64 codigo = codigoFabrica.trimmed().toLongLong(&ok);
        if (!ok)
            throw std::invalid_argument(
                QStringLiteral("'%1' não é um código de fábrica válido para o número da caixa.")
                    .arg(codigoFabrica)
                    .toStdString());
        // "000" is a minimum width: plant 7 is written "007", plant 1234 stays "1234".
        numero += formatPicture(codigo, QStringLiteral("000"));
    }
    return numero;
}

}  // namespace labels

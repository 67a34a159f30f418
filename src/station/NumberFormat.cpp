#include "station/NumberFormat.h"

#include <QLocale>

namespace station {

void AplicaFormatoEstacao() {
    QLocale formato(QLocale::English, QLocale::UnitedStates);  // "." decimal, "," thousands
    QLocale::setDefault(formato);
}

void RestauraFormatoHost() {
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));  // "," decimal, "." thousands
}

QString FormataQuantidade(double valor) {
    // Thousands grouped and three decimals in the number format the station set.
    return QLocale().toString(valor, 'f', 3);
}

}  // namespace station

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

}  // namespace station

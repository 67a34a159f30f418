#pragma once

#include <QString>

namespace station {

// The library's number format is the process-wide default locale. While the station
// screen is open weights are written and read with "." as decimal separator and ","
// for thousands; when it goes, the host's Brazilian format ("," and ".") returns.
void AplicaFormatoEstacao();
void RestauraFormatoHost();

// A quantity or weight as the balance and the label list show it: "###,###,###,##0.000".
QString FormataQuantidade(double valor);

}  // namespace station

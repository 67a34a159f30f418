#pragma once

namespace station {

// The library's number format is the process-wide default locale. While the station
// screen is open weights are written and read with "." as decimal separator and ","
// for thousands; when it goes, the host's Brazilian format ("," and ".") returns.
void AplicaFormatoEstacao();
void RestauraFormatoHost();

}  // namespace station

#pragma once

#include "labels/PrinterOutput.h"

#include <QString>

#include <optional>

namespace labels {

// Whether the network printer of a port name would print now, asked with the host
// status query on a connection of its own. Only "tcp://" ports are asked: a file, a
// parallel or serial device and a spooler queue never get the query.
struct PrinterReadiness {
    enum class Kind {
        NoStatus,  // not a network port, a printer that never answered, or unreachable
        Ready,
        NotReady,  // text says why
    };
    Kind kind = Kind::NoStatus;
    QString text;
    // No connection could be made: the label job reports that itself, so the check
    // does not fail the label; a printer that answered before is then "not answering"
    // for the station's light (text says so).
    bool unreachable = false;

    // Asks the printer and records the answer on the process's status board. A printer
    // the board knows as silent is not asked again: NoStatus at once.
    static PrinterReadiness check(const QString& port, const PrinterTimeouts& timeouts);
};

// The operator's message for a printer that is not ready.
QString mensagemImpressoraNaoPronta(const QString& port, const QString& estado);

}  // namespace labels

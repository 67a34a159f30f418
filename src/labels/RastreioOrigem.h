#pragma once

#include <QDateTime>
#include <QString>

namespace labels {

// Balance of a traced receipt item: what was received and what production has made
// of it so far. Zeros and empty texts when the item is unknown or left out.
struct TRastreioOrigem {
    double idOrdemRecebimento = 0;  // goods receipt
    QDateTime dataRecebimento;
    double idRastreioOrigem = 0;    // traced receipt item
    double pesoRecepcionado = 0;    // kg
    double pesoProduzido = 0;       // kg
    double saldoProduzir = 0;       // kg still available
    QString unidadeMedida;          // unit of the received product
};

// Reads the balance of the traced receipt item on the shared connection. Database
// errors reach the caller.
TRastreioOrigem BuscaRastreioOrigem(double idRastreioOrigem,
                                    const QString& databaseName = QStringLiteral("Data_Base"));

}  // namespace labels

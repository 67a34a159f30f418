#pragma once
// What the second copy and the last-label reprint ask the database, apart from any
// window: the rights of the user who confirmed with a password, the copies a box has
// had, and the newest label of a terminal.
#include "db/Database.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace correcoes {

// PERMITE_IMPRESSAO_2_VIA / PERMITE_REIMPRESSAO_ETIQUETAS of the user = 1; false for a
// user without a row.
bool PermiteSegundaVia(const QString& usuario);
bool PermiteReimpressao(const QString& usuario);

// Second copies recorded for a box.
double quantidadeSegundasVias(db::Database& banco, double idLoteEntrada);

// Q_UltimaEtiqueta: the newest production label of the terminal for the company, the
// order (0: any order) and the station's origin.
struct FiltroUltimaEtiqueta {
    QVariant codigoEmpresa;
    double idTabelaPcp = 0;
    QString nomeTerminal;
    QString origem;
};
struct UltimaEtiqueta {
    double idLoteEntrada = 0;
    QString numeroCaixa;  // ULTIMA_ETIQUETA
    double idTabelaPcp = 0;
};
QStringList sqlUltimaEtiqueta();
std::optional<UltimaEtiqueta> buscaUltimaEtiqueta(db::Database& banco, const FiltroUltimaEtiqueta& filtro);

}  // namespace correcoes

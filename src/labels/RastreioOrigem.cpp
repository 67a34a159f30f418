/*
 * Looks up one traced receipt item by its id and copies the single row's balance into a plain
 * struct, so the query lives no longer than the call.
 */
#include "labels/RastreioOrigem.h"

#include "db/Query.h"
#include "labels/ValidacaoEtiquetaSql.h"

namespace labels {

TRastreioOrigem BuscaRastreioOrigem(double idRastreioOrigem, const QString& databaseName) {
    db::Query q(databaseName);
    q.setSql(sql::rastreioOrigem());
    q.paramByName(QStringLiteral("id_recepcao_item_rastreado")).setAsFloat(idRastreioOrigem);
    q.open();
    TRastreioOrigem r;
    // An id without a row is no error: the caller gets the default zeros, and idRastreioOrigem
    // stays 0 instead of echoing the id asked for.
    if (q.isEmpty())
        return r;
    r.idOrdemRecebimento = q.fieldByName(QStringLiteral("id_ordemRecebimento")).asFloat();
    r.dataRecebimento = q.fieldByName(QStringLiteral("data_recepcao")).asDateTime();
    r.idRastreioOrigem = q.fieldByName(QStringLiteral("id_recepcao_item_rastreado")).asFloat();
    r.pesoRecepcionado = q.fieldByName(QStringLiteral("Recepcionado")).asFloat();
    r.pesoProduzido = q.fieldByName(QStringLiteral("Produzido")).asFloat();
    r.saldoProduzir = q.fieldByName(QStringLiteral("Saldo")).asFloat();
    r.unidadeMedida = q.fieldByName(QStringLiteral("codigo_unidade_medida")).asString();
    return r;
}

}  // namespace labels

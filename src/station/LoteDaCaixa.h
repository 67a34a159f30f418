#pragma once

// The production lot of the box: its number and the lot parameter behind it. Whoever
// sets the lot (the automatic lot, the item's own lot, the operator's lot window) sets
// it here; the label request and the weighing checks read it here, never from the
// label that shows it.

#include "db/Query.h"
#include "station/Valores.h"

namespace station {

class LoteDaCaixa {
public:
    LoteDaCaixa();

    const LoteCaixa& lote() const { return m_lote; }

    // A number shown for the box (automatic lot, item's lot); the parameter stays as
    // it was until carregaParametro reads it.
    void defineNumero(const QString& numero) { m_lote.numero = numero.trimmed(); }
    void defineDescricao(const QString& descricao) { m_lote.descricao = descricao; }
    void limpaNumero() { m_lote.numero.clear(); }
    void defineOperacao(const QString& operacao) { m_lote.operacao = operacao; }
    // The lot the item names in its details.
    void defineDoItem(double idParametroLote, const QString& operacao, const QString& numero);
    // The lot the operator chose in the lot window.
    void defineDaJanela(double idParametroLote, double validaQtdePeca, bool validaPeso, const QString& numero,
                        const QString& descricao);
    void defineValidaQtdePeca(double v) { m_lote.validaQtdePeca = v; }
    void defineParametro(double idParametroLote) { m_lote.idParametroLote = idParametroLote; }

    enum class Carga { SemNumero, Invalido, Carregado };
    // CarregaParametroLote: the lot parameter of the number, of the line's company.
    Carga carregaParametro(double codigoEmpresa);
    // What a label request reads of the lot: the parameter of the number read afresh
    // for its weight check and raw-material return (0 when the number has none).
    const LoteCaixa& releParaPedido(double codigoEmpresa);

    // The lot parameter's statement, for tests that look at it.
    const db::Query& consultaParametro() const { return Q_ParametroLote; }

private:
    bool abre(double codigoEmpresa, double numeroLote);
    db::Query Q_ParametroLote;  // lot parameter by number
    LoteCaixa m_lote;
};

}  // namespace station

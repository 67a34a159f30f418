#pragma once

// The slaughter lots of the box being prepared and of a box already produced, and the
// piece traceability of the item. The rows of the box live in a local result set that
// is never written back (the lot panel edits them); every row is checked against the
// raw material of the order, and the label request takes the rows with pieces as values.

#include "db/Query.h"

#include <QList>
#include <QVariant>

#include <optional>

namespace station {

// One slaughter lot of the box, as the label request and the produced box's list take it.
struct LoteAbateCaixa {
    std::optional<double> idLoteAbate;
    double quantidadePeca = 0;
    QVariant numeroLote, sequencia;
};

class LotesAbateDaCaixa {
public:
    LotesAbateDaCaixa();

    // The rows of the box (Q_LoteAbate), for the lot panel that edits and shows them.
    db::Query& linhas() { return Q_LoteAbate; }
    const db::Query& linhas() const { return Q_LoteAbate; }
    bool vazia() const { return !Q_LoteAbate.active() || Q_LoteAbate.isEmpty(); }
    void primeira() {
        if (Q_LoteAbate.active())
            Q_LoteAbate.first();
    }

    // The raw-material lots of an order (none for 0) and the rows of the box emptied.
    void carregaDaOrdem(double idTabelaPcp);
    // The slaughter lot of a sequence among the raw material of the order; none when
    // it is not there.
    struct LoteDaOrdem {
        QVariant idLoteAbate, numeroLote;
    };
    std::optional<LoteDaOrdem> daOrdem(double idTabelaPcp, qint64 sequencia);
    // The lots of the newest box of the product in the order, to propose them again.
    struct Ultimo {
        QVariant sequencia, quantidadePeca;
    };
    QList<Ultimo> ultimos(double idTabelaPcp, std::optional<double> sequencialProduto);
    // An empty grid gets the lots of the last box (the empty row a confirmation leaves
    // goes first; a row being typed is the operator's); each row posts through the
    // grid's own checks.
    void SugereUltimosLotes(double idTabelaPcp, std::optional<double> sequencialProduto);
    // The rows with pieces, in their order; the current row stays where it was.
    QList<LoteAbateCaixa> lotes();
    // Pieces of all rows (0 while a row is being edited).
    qint64 somaPecas();
    // Pieces of the current row.
    qint64 pecasDaLinha() const;
    // Rows without pieces go before the box is labelled.
    void removeSemPecas();

    // Whether the destination of a sales order (or the domestic one) wants the slaughter
    // lot on the label.
    static bool LoteAbateNaEtiqueta(const QVariant& idOrdemVenda);

    // Pieces of the row last posted or scrolled to.
    int qtdePecaLoteOld = 0;

    // --- the lots of a produced box (Q_ResumoLote)
    db::Query& resumo() { return Q_ResumoLote; }
    const db::Query& resumo() const { return Q_ResumoLote; }
    void abreResumo();  // opened once, when the panel first shows
    // The lots of a produced box; none: the list is emptied.
    void reabreResumo(std::optional<double> idLoteEntrada);
    // A box just labelled shows its lots at once.
    void acrescentaAoResumo(const LoteAbateCaixa& lote);

    // --- piece traceability of the item (Q_Rastreabilidade): pieces produced against
    // heads received
    db::Query& rastreabilidade() { return Q_Rastreabilidade; }
    // Reopens the figures for a product and item (none: a text that is no number).
    void reabreRastreabilidade(const QString& codigoProduto, const QVariant& idItemTabelaPcp);
    // One figure of the item as the list shows it; "0" without figures.
    QString figura(const char* coluna) const;

private:
    db::Query Q_LoteAbate;               // rows of the box; local, never applied
    db::Query Q_LoteAbateOrdemProducao;  // raw-material slaughter lots of the order
    db::Query Q_UltimoLoteInformado;     // slaughter lots of the product's newest box
    db::Query Q_ResumoLote;              // slaughter lots of a produced box
    db::Query Q_Rastreabilidade;         // piece traceability of the item
};

}  // namespace station

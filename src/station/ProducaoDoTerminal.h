#pragma once

// The terminal's production: the label list (this terminal's boxes of the order, newest
// first), the closing of an item and its order once the item's quantity is reached, and
// where the next box is stored (a shelf position or none).

#include "db/Query.h"

#include <QString>
#include <QVariantList>

namespace station {

class ProducaoDoTerminal {
public:
    ProducaoDoTerminal();

    // BuscaResumoProducao: the list of the order for this terminal (and process). The
    // rows are read again only when the list changed since they were read (another
    // order, terminal or process, or a box of the list recorded, changed or gone);
    // either way the list shows its newest row.
    void BuscaResumoProducao(double idTabelaPcp, const QString& nomeTerminal, bool porProcesso, double idProcesso);
    // How many times the rows were read (benchmarks count what they did).
    quint64 leiturasResumo() const { return m_leiturasResumo; }
    // The box just handed to its worker heads the list until its row is recorded.
    void antecipaCaixa(const QString& numeroCaixa, double peso);
    // The label list the screen's grid and the label workers show and refresh.
    db::Query& resumo() { return Q_Resumo; }

    // VerificaQuantidadeProduzida: the item closed once its recorded boxes reach its
    // quantity, and the order handed to the database, in one transaction. Generic
    // orders (no programming date) are never closed. True when the item was closed.
    bool VerificaQuantidadeProduzida(double idItemTabelaPcp, const QString& codigoProduto, double idTabelaPcp);

    // VerificaPrateleira: whether the next box goes to a shelf (armazena: the company
    // stores this line's production), and of which kind.
    void VerificaPrateleira(bool armazena, const QString& codigoProduto);
    bool controlaPrateleira() const { return m_controlaPrateleira; }
    QString tipoPrateleira() const { return m_tipoPrateleira; }  // "P" product shelves, "A" loose
    // A shelf decision given from outside (tests start from a known one).
    void defineDestino(bool controla, const QString& tipo) {
        m_controlaPrateleira = controla;
        m_tipoPrateleira = tipo;
    }

private:
    // Whether the rows in Q_Resumo are still the list of these parameters.
    bool resumoAtual(const QVariantList& parametros);

    db::Query Q_Resumo;              // label list: this terminal's boxes of the order, newest first
    db::Query Q_ResumoVersao;        // what the list's rows are now, to compare with the rows read
    QVariantList m_parametrosLidos;  // parameters of the rows in Q_Resumo; empty: none to trust
    QVariantList m_versaoLida;       // the list's figures taken before those rows were read
    int m_linhasLidas = -1;          // rows in Q_Resumo when read
    quint64 m_leiturasResumo = 0;
    db::Query Q_VerificaPrateleira;  // shelves of the product with their positions
    db::Query Q_PrateleiraProduto;   // free positions on them
    bool m_controlaPrateleira = false;
    QString m_tipoPrateleira;
};

}  // namespace station

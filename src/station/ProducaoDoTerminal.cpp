#include "station/ProducaoDoTerminal.h"

#include "db/Services.h"
#include "db/Transaction.h"
#include "station/SaldoProducaoSql.h"

using db::ParamType;

namespace station {

ProducaoDoTerminal::ProducaoDoTerminal() {
    Q_Resumo.setSql(sql::resumo());
    Q_Resumo.paramByName(QStringLiteral("id_tabela_pcp")).setType(ParamType::Real);
    Q_Resumo.paramByName(QStringLiteral("nome_terminal")).setType(ParamType::Text);
    Q_Resumo.paramByName(QStringLiteral("filtra_processo")).setType(ParamType::Real);
    Q_Resumo.paramByName(QStringLiteral("id_processo")).setType(ParamType::Real);
    Q_Resumo.setCachedUpdates(true);
    Q_ResumoVersao.setSql(sql::resumoVersao());
    Q_ResumoVersao.paramByName(QStringLiteral("id_tabela_pcp")).setType(ParamType::Real);
    Q_ResumoVersao.paramByName(QStringLiteral("nome_terminal")).setType(ParamType::Text);
    Q_ResumoVersao.paramByName(QStringLiteral("filtra_processo")).setType(ParamType::Real);
    Q_ResumoVersao.paramByName(QStringLiteral("id_processo")).setType(ParamType::Real);

    Q_VerificaPrateleira.setSql(sql::verificaPrateleira());
    Q_VerificaPrateleira.paramByName(QStringLiteral("sequencial_produto")).setType(ParamType::Real);
    Q_PrateleiraProduto.setSql(sql::prateleiraProduto());
    Q_PrateleiraProduto.paramByName(QStringLiteral("sequencial_produto")).setType(ParamType::Real);
}

void ProducaoDoTerminal::BuscaResumoProducao(double idTabelaPcp, const QString& nomeTerminal, bool porProcesso,
                                             double idProcesso) {
    const QVariantList parametros{idTabelaPcp, nomeTerminal, porProcesso ? 1.0 : 0.0, porProcesso ? idProcesso : 0.0};
    if (resumoAtual(parametros)) {
        // The rows on the screen are the list: it goes to its newest row as after a read
        // (whoever follows the row hears of it).
        if (!Q_Resumo.isEmpty())
            Q_Resumo.first();
        return;
    }
    m_parametrosLidos.clear();
    Q_Resumo.close();
    Q_Resumo.paramByName(QStringLiteral("id_tabela_pcp")).setAsFloat(parametros[0].toDouble());
    Q_Resumo.paramByName(QStringLiteral("nome_terminal")).setAsString(nomeTerminal);
    Q_Resumo.paramByName(QStringLiteral("filtra_processo")).setAsFloat(parametros[2].toDouble());
    Q_Resumo.paramByName(QStringLiteral("id_processo")).setAsFloat(parametros[3].toDouble());
    ++m_leiturasResumo;
    Q_Resumo.open();
    m_parametrosLidos = parametros;
    m_linhasLidas = Q_Resumo.recordCount();
}

bool ProducaoDoTerminal::resumoAtual(const QVariantList& parametros) {
    Q_ResumoVersao.close();
    Q_ResumoVersao.paramByName(QStringLiteral("id_tabela_pcp")).setAsFloat(parametros[0].toDouble());
    Q_ResumoVersao.paramByName(QStringLiteral("nome_terminal")).setAsString(parametros[1].toString());
    Q_ResumoVersao.paramByName(QStringLiteral("filtra_processo")).setAsFloat(parametros[2].toDouble());
    Q_ResumoVersao.paramByName(QStringLiteral("id_processo")).setAsFloat(parametros[3].toDouble());
    Q_ResumoVersao.open();
    QVariantList versao;
    for (const char* campo : {"linhas", "ultima", "versao", "versao_produtos"})
        versao << Q_ResumoVersao.fieldByName(QString::fromLatin1(campo)).asString();
    Q_ResumoVersao.close();
    // The rows on the screen were read with these parameters after these very figures,
    // and nobody added, removed or reopened rows of the list since.
    const bool atual = m_parametrosLidos == parametros && Q_Resumo.active() &&
                       Q_Resumo.state() == db::Query::EditState::Browse && Q_Resumo.recordCount() == m_linhasLidas &&
                       versao == m_versaoLida;
    // Otherwise these figures go with the read that follows: taken before it, so a box
    // recorded in between makes the next comparison differ, never a stale list look current.
    m_versaoLida = versao;
    return atual;
}

void ProducaoDoTerminal::antecipaCaixa(const QString& numeroCaixa, double peso) {
    if (!Q_Resumo.active())
        return;
    m_parametrosLidos.clear();  // a row of our own: the next refresh reads the list
    Q_Resumo.setCachedUpdates(true);
    Q_Resumo.first();
    Q_Resumo.insert();
    Q_Resumo.fieldByName(QStringLiteral("numero_caixa")).setValue(numeroCaixa);
    Q_Resumo.fieldByName(QStringLiteral("peso")).setValue(peso);
    Q_Resumo.post();
}

bool ProducaoDoTerminal::VerificaQuantidadeProduzida(double idItemTabelaPcp, const QString& codigoProduto,
                                                     double idTabelaPcp) {
    // 1. the item's quantity against what its recorded boxes make; the box being
    //    weighed is not among them yet
    db::Query q;
    q.setSql(sql::quantidadeProduzida());
    q.paramByName(QStringLiteral("id_item_tabela_pcp")).setAsFloat(idItemTabelaPcp);
    q.paramByName(QStringLiteral("codigo_produto")).setAsString(codigoProduto);
    q.open();
    if (q.isEmpty())
        return false;
    // Generic orders (no programming date) are planned without quantities to reach:
    // the station never closes them, whichever order the selector shows.
    if (q.fieldByName(QStringLiteral("data_programacao")).isNull())
        return false;
    const double aProduzir = q.fieldByName(QStringLiteral("quantidade_produzir")).asFloat();
    const double produzido = q.fieldByName(QStringLiteral("quantidade_produzida")).asFloat();
    const bool atingida = !(aProduzir > produzido);
    if (!atingida && idTabelaPcp == 0)
        return false;

    // 2. and 3. the item closed and the order handed to the database together: an
    // item is never left closed under an order that failed to be looked at.
    db::Transaction transacao(q.database());
    if (atingida) {
        db::Query item;
        item.setSql(sql::encerraItem());
        item.paramByName(QStringLiteral("ID_ITEM_TABELA_PCP")).setAsFloat(idItemTabelaPcp);
        item.paramByName(QStringLiteral("SEQUENCIAL_PRODUTO"))
            .setAsFloat(q.fieldByName(QStringLiteral("sequencial_produto")).asFloat());
        item.execSql();
    }
    if (idTabelaPcp != 0) {
        db::Query encerra;
        encerra.setSql(sql::encerraOrdem());
        encerra.paramByName(QStringLiteral("id_tabela_pcp")).setAsFloat(idTabelaPcp);
        encerra.execSql();
    }
    transacao.commit();
    return atingida;
}

void ProducaoDoTerminal::VerificaPrateleira(bool armazena, const QString& codigoProduto) {
    m_controlaPrateleira = false;
    if (!armazena)
        return;
    const QVariant produto = db::BuscaValor(QStringLiteral("KALDO_VEN.PRODUTO"), QStringLiteral("SEQUENCIAL_PRODUTO"),
                                            QStringLiteral("CODIGO_PRODUTO"), codigoProduto);
    auto abre = [&produto](db::Query& q) {
        q.close();
        db::Param& p = q.paramByName(QStringLiteral("sequencial_produto"));
        if (produto.isNull())
            p.clear();
        else
            p.setAsFloat(produto.toDouble());
        q.open();
    };
    abre(Q_VerificaPrateleira);
    if (Q_VerificaPrateleira.isEmpty())
        return;  // the product has no shelf of its own

    m_controlaPrateleira = true;
    abre(Q_PrateleiraProduto);
    m_tipoPrateleira = Q_PrateleiraProduto.isEmpty() ? QStringLiteral("A") : QStringLiteral("P");
}

}  // namespace station

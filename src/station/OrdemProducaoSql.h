#pragma once

#include <QStringList>

// Statement texts of order selection and of the product details, kept apart from
// the screen so that benchmarks and tests run the very same text. Every value is a
// named parameter; the screen binds them.
namespace station::sql {

// Orders of the line that may be worked on now: branch ordem 1 programmed for :data,
// branch ordem 2 any programming date up to today (generic orders included).
// :codigo_empresa, :id_linha_producao, :codigo_produto ("0" any), :id_processo (0 any), :data.
QStringList ordemProducaoDefault();

// Orders of the line for one product, any programming date, visible to the shift.
// :codigo_produto, :id_linha_producao, :id_processo (0 any).
QStringList prioridadeOP();

// The order selector: orders of key list 9 up to today, visible to the shift, with
// their items of :codigo_produto; with :permite_selecionar_op 0 only the first item.
QStringList ordemProducao();

// Product of a barcode. :CODIGO_BARRA.
QStringList codigoBarra();

// Order, operation, slaughter date and its print switch of the first item of a
// product in an order. :id_tabela_pcp, :codigo_produto.
QStringList situacaoOrdemItem();

// Product details of the current item. :ORDEM_PRODUCAO, :ID_ITEM_TABELA_PCP,
// :CODIGO_PRODUTO, :ORIGEM.
QStringList detalhesProduto();

// Product progress of an order for a process, with the three ordering blocks
// DESCRICAO, CODIGO_PRODUTO and MAIS_PRODUZIDO (all dead; one is made live).
// :id_tabela_pcp, :id_processo, :filtro_minha_estacao, :nome_computador.
QStringList saldoProducao();
inline const QStringList& blocosOrdenacao() {
    static const QStringList b{QStringLiteral("DESCRICAO"), QStringLiteral("CODIGO_PRODUTO"),
                               QStringLiteral("MAIS_PRODUZIDO")};
    return b;
}

// Product lookup of the station: products of the parameters' order, then of the
// line's orders; blocked materials left out. :codigo_empresa, :id_linha_producao,
// :filtra_processo (1 with the process selector), :id_processo.
QStringList pesquisaProduto();

}  // namespace station::sql

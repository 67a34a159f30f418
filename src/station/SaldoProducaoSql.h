#pragma once

#include <QStringList>

// Statement texts of the production balance and of the shelf decision, kept apart
// from the screens so that benchmarks and tests run the very same text. Every value
// is a named parameter; the screens bind them.
namespace station::sql {

// Label list of the station: the production records of an order printed on one
// terminal, newest first; with :filtra_processo 1 only those of :id_processo.
// :id_tabela_pcp, :nome_terminal, :filtra_processo, :id_processo.
QStringList resumo();

// What the label list's rows are now (count, newest id, a sum of row versions): equal
// figures mean the rows read since are still the list. Same parameters as resumo().
QStringList resumoVersao();

// Balance of a product in an order, one row per order, contract and customer:
// boxes counted for items in units ("U"), weight summed for items in kilograms ("P").
// :id_tabela_pcp, :sequencial_produto.
QStringList saldoProducaoProduto();

// The item's quantity to produce (0 when empty), its unit, product and the order's
// programming date, and what is produced of it: boxes for "U", weight otherwise.
// :id_item_tabela_pcp, :codigo_produto.
QStringList quantidadeProduzida();

// The item is closed. :ID_ITEM_TABELA_PCP, :SEQUENCIAL_PRODUTO.
QStringList encerraItem();

// The database closes the order when nothing of it is left open. :id_tabela_pcp.
QStringList encerraOrdem();

// Shelves of a product with their positions. :sequencial_produto.
QStringList verificaPrateleira();

// Free positions on the shelves of a product. :sequencial_produto.
QStringList prateleiraProduto();

}  // namespace station::sql

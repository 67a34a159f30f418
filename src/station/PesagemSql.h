#pragma once

#include <QStringList>

// Statement texts of the weighing cycle, kept apart from the screen so that tests and
// benchmarks run the very same text. Every value is a named parameter.
namespace station::sql {

// Packaging tare of a product in an order item. :p_qtd_pc (pieces), :id_item_tabela_pcp,
// :codigo_produto.
QStringList tara();

// Standard net weight of a product. :CODIGO_PRODUTO.
QStringList pesoPadrao();

// Days the print date may lie away from the server's day. :CODIGO_EMPRESA.
QStringList diasLimiteProducao();

// Situation and produced quantity of an item. :id_item_tabela_pcp (text).
QStringList situacaoItem();

}  // namespace station::sql

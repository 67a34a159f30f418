#pragma once

#include <QStringList>

// Statement texts of the production lot, the slaughter lots of a box and the piece
// traceability, kept apart from the screen so that tests and benchmarks run the very
// same text. Every value is a named parameter; the screen binds them.
namespace station::sql {

// Automatic lot of the current item: the lot parameter the item names, of the
// company and origin, permitted to the user.
// :id_tabela_pcp, :id_item_tabela_pcp, :codigo_empresa, :origem, :username.
QStringList buscaLoteOP();

// Automatic lot of the operation: lots of the company for the origin and operation
// permitted to the user, lowest number first.
// :codigo_empresa, :origem, :operacao, :username.
QStringList buscaLote();

// Lot parameter by number. :codigo_empresa, :numero_lote.
QStringList parametroLote();

// Right of the connected user to change the lot. :username.
QStringList funcionarioLote();

// Whether a user holds the right to change the lot (release check, any case). :username.
QStringList liberacaoLote();

// Whether a user may produce under a lot. :id_parametro_lote, :usuario.
QStringList validaLote();

// Makes a lot the item's own lot. :id_parametro_lote, :id_tabela_pcp, :sequencial_produto.
QStringList loteDefinitivo();

// Lot window: a lot of the company, origin and operation permitted to the user.
// :codigo_empresa, :numero_lote, :origem, :operacao, :usuario.
QStringList parametroLoteJanela();

// Lookup of the lot window. :codigo_empresa, :origem, :operacao, :usuario.
QStringList pesquisaLote();

// Raw-material slaughter lots of an order, highest lot number first; :sequencia 0
// gives all of them. :id_tabela_pcp, :sequencia.
QStringList loteAbateOrdemProducao();

// Slaughter lots of the newest box of a product in an order.
// :id_tabela_pcp, :sequencial_produto.
QStringList ultimoLoteInformado();

// Slaughter lots of a produced box, newest link first. :id_lote_entrada.
QStringList resumoLote();

// The box-empty result set the slaughter lots of the next box are typed into.
QStringList loteAbateVazio();

// Whether the destination of a sales order wants the slaughter lot on the label
// (the home-market destination when the order has none). :id_ordem_venda.
QStringList loteAbateNaEtiqueta();

// Piece traceability of an item: pieces produced of the product, of its group and of
// its compositions, against the heads received. :ID_ITEM_TABELA_PCP, :CODIGO_PRODUTO.
QStringList rastreabilidade();

}  // namespace station::sql

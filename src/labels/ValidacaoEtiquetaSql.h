#pragma once

#include <QStringList>

namespace labels::sql {

// Statements of the label checks, as lines. Parameter types: ids and sequentials
// real, product codes text.

// What the checks of one label read, in one statement: the server time "Data"
// (sysdate) and, as asked for:
// - ordemELote: TEM_ORDEM, TEM_LOTE (1 or 0), whether the production order
//   :ID_TABELA_PCP and the lot :NUMERO_LOTE exist;
// - situacao: ITEM_ACHADO (1 or 0), ITEM_SITUACAO, ITEM_PRODUZIDA, the first row of
//   situacaoItem for :ITEM_ID_ITEM and :ITEM_CODIGO_PRODUTO;
// - idioma: IDIOMA_ACHADO, IDIOMA_DESCRICAO, the first row of descricaoIdioma for
//   :IDIOMA_SEQUENCIAL_PRODUTO and :IDIOMA_ID_IDIOMA;
// - dias: DIAS_ACHADO, DIAS_FUTUROS, the first row of diasFuturosEstoque for
//   :DIAS_CODIGO_PRODUTO.
QStringList leituraInicial(bool ordemELote, bool situacao, bool idioma, bool dias);
// QUANTIDADE_PC_RESTANTE of :ID_ITEM_TABELA_PCP for :CODIGO_PRODUTO (one row).
QStringList pecasRestantes();
// situacao, quantidade_produzida of :id_item_tabela_pcp for :codigo_produto.
QStringList situacaoItem();
// quantidade (boxes), peso, situacao and quantidade_produzir (tolerance added) of the
// boxes already recorded for :id_tabela_pcp, :codigo_produto, :id_item_tabela_pcp.
QStringList quantidadeProgramada();
// Closes :id_item_tabela_pcp of :sequencial_produto.
QStringList encerraItem();
// dias_futuros_estoque of the warehouse company of :codigo_produto.
QStringList diasFuturosEstoque();
// situacao ("Iniciada"...) of :id_tabela_pcp.
QStringList ordemIniciada();
// A row when :sequencial_produto has a yield parameter.
QStringList parametroRendimento();
// Description of :SEQUENCIAL_PRODUTO in the language :ID_IDIOMA.
QStringList descricaoIdioma();
// SALDO_RETORNO of each production order of :ID_TABELA_PCP for the returned
// :SEQUENCIAL_PRODUTO, largest first.
QStringList saldoRetorno();
// Balance of the traced receipt item :id_recepcao_item_rastreado.
QStringList rastreioOrigem();

}  // namespace labels::sql

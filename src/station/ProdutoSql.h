#pragma once

#include <QStringList>

// Statement texts of the product entry, the readers and the industrial containers.
// Every value is a named parameter; the screen binds them.
namespace station::sql {

// The product with its barcodes, and its pre-weighing flag. :codigo_produto.
QStringList eanPrePesagem();

// A row when the latest block-history row of the product's material is a block.
// :codigo_produto.
QStringList produtoBloqueado();

// Description of a lot number of a company. :numero_lote, :codigo_empresa.
QStringList descricaoParametroLote();

// Piece control and slaughter-date switches of the domestic destination (no sales
// order) or of the destination of a sales order (:id_ordem_venda).
QStringList destinoMercadoInterno();
QStringList destinoOrdemVenda();

// Whether the operator may change the print date. :USERNAME.
QStringList permiteAlterarDataImpressa();

// Product of a GTIN-13 of a company. :codigo_empresa, :codigo_ean.
QStringList produtoGtin13();

// Order label lookup (Q_BuscaOP): for an order number the products of the order's
// open items of the process; for "OP" labels of an earlier process the product the
// station's process makes from what that process put out, through its deboning
// weighing and production order. :ID_TABELA_PCP (number), :ID_PROCESSO (0 any),
// :TIPO_ETIQUETA, :CODIGO_PRODUTO.
QStringList buscaOP();

// The product whose technical sheet uses the material of a product as raw material
// ("M"). :codigo_produto.
QStringList produtoDaFichaTecnica();

// Industrial containers (Q_RecipienteIndustrial).
QStringList recipienteIndustrial();
// Container switch and rod tare of a product. :codigo_produto.
QStringList recipienteProduto();
// Rods and container of the latest box of the product on the line today.
// :id_linha_producao, :codigo_produto.
QStringList ultimoRecipiente();

// The empty list of internal labels read for the box (qEtq): never written back.
QStringList etiquetasLidas();

}  // namespace station::sql

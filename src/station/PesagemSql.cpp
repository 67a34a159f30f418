/*
 * Builds the statement texts as lists of lines that callers give to setSql; nothing is run here.
 * The column aliases are a contract with the readers: Pesagem fetches tare columns by name through
 * numeroCampo, which returns 0 for an unknown column, so a renamed alias would turn into a zero
 * weight without an error.
 */
#include "station/PesagemSql.h"

namespace station::sql {

QStringList tara() {
    // The packaging's weight, unless the order gives the item a tare of its own.
    const QString pesoEmbalagem = QStringLiteral(
        "nvl(CASE WHEN nvl(i.tara_ordem_producao, 0) <> 0 THEN i.tara_ordem_producao ELSE emb.peso END, 0)");
    // The item is joined on both its product and its id, so an item of another product leaves the
    // i columns null but still returns the product's row. tara_embalagem_prg adds both item tares,
    // 0.300 and 0.500 giving 0.800, and is 0 without an item, which sends Atualiza_Tara to
    // tara_total.
    return {
        QStringLiteral("SELECT /*PRG# 4902*/ nvl(emb.utiliza_embalagem_plastica, 0) utiliza_embalagem_plastica,"),
        QStringLiteral("       nvl(emb.peso_embalagem_plastica, 0) peso_embalagem_plastica,"),
        QStringLiteral("       ") + pesoEmbalagem + QStringLiteral(" peso_embalagem,"),
        QStringLiteral("       nvl(p.quantidade_embalagem, 0) quantidade_embalagem,"),
        QStringLiteral("       nvl(p.embalagem_individual, 0) embalagem_individual,"),
        QStringLiteral("       nvl(p.embalagem_coletiva, 0) embalagem_coletiva,"),
        QStringLiteral("       nvl(i.tara_embalagem, 0) + nvl(i.tara_ordem_producao, 0) tara_embalagem_prg,"),
        QStringLiteral("       nvl(i.tara_embalagem,"),
        QStringLiteral("           kaldo_ven.peso_bruto_produto(p.codigo_produto, 0, :p_qtd_pc, 1, i.tara_ordem_producao)"),
        QStringLiteral("           - ") + pesoEmbalagem + QStringLiteral(") tara_embalagem,"),
        QStringLiteral("       kaldo_ven.peso_bruto_produto(p.codigo_produto, 0, :p_qtd_pc, 1, 0) tara_total"),
        QStringLiteral("  FROM kaldo_ven.produto p"),
        QStringLiteral("  LEFT JOIN kaldo_ven.embalagem emb ON emb.id_embalagem = p.id_embalagem"),
        QStringLiteral("  LEFT JOIN kaldo_pcp.item_tabela_pcp i ON i.sequencial_produto = p.sequencial_produto"),
        QStringLiteral("                                       AND i.id_item_tabela_pcp = :id_item_tabela_pcp"),
        QStringLiteral(" WHERE p.codigo_produto = :codigo_produto"),
    };
}

// An unknown code gives no row, which PesoPadraoProduto turns into 0.
QStringList pesoPadrao() {
    return {
        QStringLiteral("SELECT /*PRG# 4902*/ P.PESO_LIQUIDO"),
        QStringLiteral("  FROM KALDO_VEN.PRODUTO P"),
        QStringLiteral(" WHERE P.CODIGO_PRODUTO = :CODIGO_PRODUTO"),
    };
}

// NVL covers a null column only; a company without a parameters row still gives an empty result.
QStringList diasLimiteProducao() {
    return {
        QStringLiteral("SELECT /*PRG# 4902*/ NVL(P.DIAS_LIMITE_PRODUCAO,0) DIAS_LIMITE_PRODUCAO"),
        QStringLiteral("  FROM KALDO_PCP.PARAMETROS P"),
        QStringLiteral(" WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
    };
}

// The inner join means an item whose product is not found gives no row either.
QStringList situacaoItem() {
    return {
        QStringLiteral("SELECT /*PRG# 4902*/ i.situacao, i.quantidade_produzida"),
        QStringLiteral("  FROM kaldo_pcp.item_tabela_pcp i"),
        QStringLiteral("  JOIN kaldo_ven.produto p ON p.sequencial_produto = i.sequencial_produto"),
        // The item arrives as text; an empty one is no item.
        QStringLiteral(" WHERE i.id_item_tabela_pcp = CAST(nullif(CAST(:id_item_tabela_pcp AS varchar), '') AS numeric)"),
    };
}

}  // namespace station::sql

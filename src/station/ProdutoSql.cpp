/*
 * Builds the SQL texts for the product entry, the order label lookup and the container choice,
 * each as a list of lines with named parameters. Nothing here touches the database or keeps state,
 * so a call gives the same text each time. The lines must be joined with white space: some start
 * at the first column, such as the WHERE in permiteAlterarDataImpressa, and would run into the
 * line before. Column and parameter names are the contract with the code that binds and reads
 * them, so a rename has to be made on both sides.
 */
#include "station/ProdutoSql.h"

namespace station::sql {

// The inner join makes a product without a barcode row give no row at all, just like an unknown
// code. With several barcodes the same values come back once per barcode. An unset pre-weighing
// flag reads as 0.
QStringList eanPrePesagem() {
    return {
        QStringLiteral("SELECT /*PRG# 4902*/ p.codigo_produto, nvl(p.utiliza_pre_pesagem, 0) utiliza_pre_pesagem"),
        QStringLiteral("  FROM kaldo_ven.produto p"),
        QStringLiteral("  JOIN kaldo_ven.produto_ean e ON e.sequencial_produto = p.sequencial_produto"),
        QStringLiteral(" WHERE p.codigo_produto = :codigo_produto"),
    };
}

// The type is tested outside the subquery on purpose: max() first finds the material's newest
// history row of whatever type, and only then must that row be 'B'. With row 10 of type 'B' and
// row 11 of another type, 11 is picked and no row comes back; with the test inside, the old block
// 10 would still count. Newest means highest id, not a date. A material without history gives no
// row.
QStringList produtoBloqueado() {
    return {
        QStringLiteral("SELECT /*PRG# 4902*/ h.tipo"),
        QStringLiteral("  FROM kaldo_ven.produto p"),
        QStringLiteral("  JOIN kaldo_mat.historico_bloqueio_material h ON h.codigo_material = p.codigo_material"),
        QStringLiteral(" WHERE p.codigo_produto = :codigo_produto"),
        QStringLiteral("   AND h.id_historico_bloqueio_material = (SELECT max(h2.id_historico_bloqueio_material)"),
        QStringLiteral("                                             FROM kaldo_mat.historico_bloqueio_material h2"),
        QStringLiteral("                                            WHERE h2.codigo_material = p.codigo_material)"),
        QStringLiteral("   AND h.tipo = 'B'"),
    };
}

// An unknown lot gives no row, while a lot without a description gives a row with a null, so a
// caller that needs a description has to handle both.
QStringList descricaoParametroLote() {
    return {
        QStringLiteral("SELECT /*PRG# 4902*/ pl.descricao"),
        QStringLiteral("  FROM kaldo_pcp.parametro_lote pl"),
        QStringLiteral(" WHERE pl.numero_lote = :numero_lote"),
        QStringLiteral("   AND pl.codigo_empresa = :codigo_empresa"),
    };
}

// More than one destination can match; the order by id keeps the first row the same on each read.
// The columns are those of destinoOrdemVenda, so either result can be read by the same code.
QStringList destinoMercadoInterno() {
    return {
        QStringLiteral("SELECT /*PRG# 4902*/ d.utiliza_controle_peca, d.data_producao_data_abate"),
        QStringLiteral("  FROM kaldo_pec.destino_abate d"),
        QStringLiteral(" WHERE d.mercado_interno = 1"),
        QStringLiteral("   AND d.tipo_destino = 'D'"),
        QStringLiteral(" ORDER BY d.id_destino_abate"),
    };
}

// A sales order without a destination gives no row because of the inner join. The switches come as
// stored, so they may be null.
QStringList destinoOrdemVenda() {
    return {
        QStringLiteral("SELECT /*PRG# 4902*/ d.utiliza_controle_peca, d.data_producao_data_abate"),
        QStringLiteral("  FROM kaldo_ven.ordem_venda ov"),
        QStringLiteral("  JOIN kaldo_pec.destino_abate d ON d.id_destino_abate = ov.id_destino_abate"),
        QStringLiteral(" WHERE ov.id_ordem_venda = :id_ordem_venda"),
    };
}

// Both sides are put in upper case, so the name matches however it was typed. An unknown user
// gives no row rather than a 0.
QStringList permiteAlterarDataImpressa() {
    return {
        QStringLiteral("SELECT /*PRG# 4902*/ PERMITE_ALTERAR_DATA_IMPRESSA FROM KALDO_RH.FUNCIONARIO"),
        QStringLiteral("WHERE UPPER(USERNAME) = UPPER(:USERNAME)"),
    };
}

// The company is checked on the barcode row, not on the product. Only barcodes registered with
// standard '13' match, and the code is compared exactly as bound.
QStringList produtoGtin13() {
    return {
        QStringLiteral("SELECT /*PRG# 4902*/ p.codigo_produto"),
        QStringLiteral("  FROM kaldo_ven.produto p"),
        QStringLiteral("  JOIN kaldo_ven.produto_ean e ON e.sequencial_produto = p.sequencial_produto"),
        QStringLiteral(" WHERE e.codigo_empresa = :codigo_empresa"),
        QStringLiteral("   AND e.padrao = '13'"),
        QStringLiteral("   AND e.codigo_ean = :codigo_ean"),
    };
}

// The two halves of the union exclude each other through :TIPO_ETIQUETA, so one statement serves
// both kinds of label; a null type matches neither. :CODIGO_PRODUTO narrows only the 'OP' half.
// That half goes from the label's item to its output, the weighing, the production order and that
// order's own item for the weighed product. Rows can repeat when several weighings lead to the
// same item, since UNION ALL keeps duplicates. The first row is the one with the lowest
// prioridade_producao, then the lowest item id.
QStringList buscaOP() {
    // Process 0 is any process (lines without stages).
    const QString processo = QStringLiteral(
        "decode(:ID_PROCESSO,CAST(0 AS numeric),nvl(%1.id_processo,0),:ID_PROCESSO)");
    // With :ID_PROCESSO 0 the decode returns the column's own value, so the comparison holds for
    // each row; with 3 it returns 3 and only items of process 3 pass. The nvl on both sides is
    // needed because a null process would not equal itself. possui_processo_agrupado is a count of
    // the line's other processes in the same group, so it can exceed 1.
    return {
        QStringLiteral("SELECT /*PRG# 4902*/ x.codigo_produto, x.id_processo, x.possui_processo_agrupado, x.id_tabela_pcp"),
        QStringLiteral("  FROM ("),
        // the order number: products of its open items
        QStringLiteral("SELECT pr.codigo_produto, i.id_processo, 0 possui_processo_agrupado,"),
        QStringLiteral("       t.id_tabela_pcp, i.prioridade_producao, i.id_item_tabela_pcp"),
        QStringLiteral("  FROM kaldo_pcp.tabela_pcp t"),
        QStringLiteral("  JOIN kaldo_pcp.item_tabela_pcp i ON i.id_tabela_pcp = t.id_tabela_pcp"),
        QStringLiteral("  JOIN kaldo_ven.produto pr ON pr.sequencial_produto = i.sequencial_produto"),
        QStringLiteral(" WHERE :TIPO_ETIQUETA <> 'OP'"),
        QStringLiteral("   AND t.id_tabela_pcp = :ID_TABELA_PCP"),
        QStringLiteral("   AND i.situacao <> 'C'"),
        QStringLiteral("   AND nvl(i.id_processo,0) = ") + processo.arg(QStringLiteral("i")),
        QStringLiteral("UNION ALL"),
        // a label of an earlier process: what it put out was weighed into a
        // production order, whose order makes the product at this process
        QStringLiteral("SELECT dp.codigo_produto, di.id_processo,"),
        QStringLiteral("       (SELECT count(*)"),
        QStringLiteral("          FROM kaldo_pcp.linha_producao_processo g"),
        QStringLiteral("          JOIN kaldo_pcp.linha_producao_processo a ON a.id_linha_producao = g.id_linha_producao"),
        QStringLiteral("                                                  AND a.agrupar = g.agrupar"),
        QStringLiteral("                                                  AND a.id_processo <> g.id_processo"),
        QStringLiteral("         WHERE g.id_linha_producao = dt.id_linha_producao"),
        QStringLiteral("           AND g.id_processo = di.id_processo) possui_processo_agrupado,"),
        QStringLiteral("       dt.id_tabela_pcp, di.prioridade_producao, di.id_item_tabela_pcp"),
        QStringLiteral("  FROM kaldo_pcp.item_tabela_pcp oi"),
        QStringLiteral("  JOIN kaldo_ven.produto op ON op.sequencial_produto = oi.sequencial_produto"),
        QStringLiteral("  JOIN kaldo_pcp.saida_producao_processos s ON s.id_item_tabela_pcp_origem = oi.id_item_tabela_pcp"),
        QStringLiteral("  JOIN kaldo_pec.pesagem_desossa pd ON pd.id_pesagem_desossa = s.id_pesagem_desossa"),
        QStringLiteral("  JOIN kaldo_pcp.ordem_producao o ON o.id_ordem_producao = pd.id_ordem_producao"),
        QStringLiteral("  JOIN kaldo_pcp.tabela_pcp dt ON dt.id_tabela_pcp = o.id_tabela_pcp"),
        QStringLiteral("  JOIN kaldo_pcp.item_tabela_pcp di ON di.id_tabela_pcp = dt.id_tabela_pcp"),
        QStringLiteral("                                   AND di.sequencial_produto = pd.sequencial_produto"),
        QStringLiteral("  JOIN kaldo_ven.produto dp ON dp.sequencial_produto = di.sequencial_produto"),
        QStringLiteral(" WHERE :TIPO_ETIQUETA = 'OP'"),
        QStringLiteral("   AND oi.id_tabela_pcp = :ID_TABELA_PCP"),
        QStringLiteral("   AND op.codigo_produto = :CODIGO_PRODUTO"),
        QStringLiteral("   AND di.situacao <> 'C'"),
        QStringLiteral("   AND nvl(di.id_processo,0) = ") + processo.arg(QStringLiteral("di")),
        QStringLiteral("   AND EXISTS (SELECT 1 FROM kaldo_pcp.ficha_tecnica_item f"),
        QStringLiteral("                WHERE f.codigo_material = dp.codigo_material"),
        QStringLiteral("                  AND f.especie = 'M')"),
        QStringLiteral(") x"),
        QStringLiteral(" ORDER BY x.prioridade_producao, x.id_item_tabela_pcp"),
    };
}

// mp is the raw material that was given, p the product made from it. When several products use the
// material, the lowest code wins: of 120 and 340 the answer is 120. Without the order, LIMIT 1
// could return a different one from one read to the next.
QStringList produtoDaFichaTecnica() {
    return {
        QStringLiteral("SELECT /*PRG# 4902*/ p.codigo_produto"),
        QStringLiteral("  FROM kaldo_ven.produto mp"),
        QStringLiteral("  JOIN kaldo_pcp.ficha_tecnica_item f ON f.codigo_material = mp.codigo_material"),
        QStringLiteral("  JOIN kaldo_ven.produto p ON p.sequencial_produto = f.sequencial_produto"),
        QStringLiteral(" WHERE mp.codigo_produto = :codigo_produto"),
        QStringLiteral("   AND f.especie = 'M'"),
        QStringLiteral(" ORDER BY p.codigo_produto"),
        QStringLiteral(" LIMIT 1"),
    };
}

// The order matters beyond display: moveRecipiente selects a container by its row number, so the
// list shown has to keep the order of these rows.
QStringList recipienteIndustrial() {
    return {
        QStringLiteral("SELECT /*PRG# 4902*/ r.codigo, r.descricao, r.peso, r.id_recipiente_industrial"),
        QStringLiteral("  FROM kaldo_pcp.recipiente_industrial r"),
        QStringLiteral(" ORDER BY r.codigo"),
    };
}

// Neither column has a default here, so an unset switch or tare arrives as null.
QStringList recipienteProduto() {
    return {
        QStringLiteral("SELECT /*PRG# 4902*/ p.utiliza_recipiente_industrial, p.tara_vara"),
        QStringLiteral("  FROM kaldo_ven.produto p"),
        QStringLiteral(" WHERE p.codigo_produto = :codigo_produto"),
    };
}

// "Today" is the database server's date, not the terminal's, so after midnight there is no row
// until the line records its first box of the product. The equality with trunc() expects
// data_producao without a time of day. The latest box is the one with the highest id, and the IN
// keeps the product from multiplying the rows.
QStringList ultimoRecipiente() {
    return {
        QStringLiteral("SELECT /*PRG# 4902*/ le.qtde_vara, le.id_recipiente_industrial"),
        QStringLiteral("  FROM kaldo_pcp.lote_entrada le"),
        QStringLiteral(" WHERE le.id_linha_producao = :id_linha_producao"),
        QStringLiteral("   AND le.sequencial_produto IN (SELECT p.sequencial_produto FROM kaldo_ven.produto p"),
        QStringLiteral("                                  WHERE p.codigo_produto = :codigo_produto)"),
        QStringLiteral("   AND le.data_producao = trunc(sysdate())"),
        QStringLiteral(" ORDER BY le.id_lote_entrada DESC"),
        QStringLiteral(" LIMIT 1"),
    };
}

// The condition 1 = 0 gives the columns without a row, and the casts give them their types, which
// a bare NULL would not. The barcode column is declared for 22 characters.
QStringList etiquetasLidas() {
    return {
        QStringLiteral("SELECT /*PRG# 4902*/ CAST(NULL AS varchar(22)) CODBAR_ETIQUETA, CAST(NULL AS numeric) ID,"),
        QStringLiteral("       CAST(NULL AS numeric) CODIGO_PRODUTO"),
        QStringLiteral("  FROM dual"),
        QStringLiteral(" WHERE 1 = 0"),
    };
}

}  // namespace station::sql

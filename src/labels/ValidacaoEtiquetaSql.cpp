/*
 * Builds the texts of the label checks' statements as lists of lines. Nothing is run here and no
 * value is put into a text: the caller joins the lines with a separator and binds the named
 * parameters. leituraInicial folds into one statement the reads that situacaoItem, descricaoIdioma
 * and diasFuturosEstoque make singly, so a changed filter or join in one of them belongs in its
 * counterpart too. The functions share no state and can be called in any order.
 */
#include "labels/ValidacaoEtiquetaSql.h"

namespace labels::sql {

// Selecting from dual gives one row as soon as the function returns, so the answer, null included,
// is in the column; an empty result can't be read as "no pieces left".
QStringList pecasRestantes() {
    return {
        QStringLiteral("SELECT /*PRG# 8214*/ pkg_rastreabilidade_peca.quantidade_pc_restante("),
        QStringLiteral("         :ID_ITEM_TABELA_PCP, :CODIGO_PRODUTO) QUANTIDADE_PC_RESTANTE"),
        QStringLiteral("  FROM dual"),
    };
}

// Each flag adds its columns and, where it needs one, its join; the joins wait in a list of their
// own because they must follow FROM. The parameters exist only when their flag is set, and their
// prefixes (ITEM_, IDIOMA_, DIAS_) keep the groups apart. With all flags false the text is just
// the server time from DUAL.
QStringList leituraInicial(bool ordemELote, bool situacao, bool idioma, bool dias) {
    // This column is present whatever the flags, which lets every later block begin with a comma.
    // The quotes keep the mixed case of the name.
    QStringList out{QStringLiteral("SELECT /*PRG #8214*/ sysdate() \"Data\"")};
    QStringList juncoes;
    // EXISTS inside CASE answers with 1 or 0 instead of filtering, so a missing order still
    // returns the row with the time and the other columns. A null parameter matches nothing and
    // gives 0.
    if (ordemELote) {
        out << QStringLiteral("     , CASE WHEN EXISTS (SELECT 1 FROM KALDO_PCP.TABELA_PCP")
            << QStringLiteral("                          WHERE ID_TABELA_PCP = :ID_TABELA_PCP) THEN 1 ELSE 0 END TEM_ORDEM")
            << QStringLiteral("     , CASE WHEN EXISTS (SELECT 1 FROM KALDO_PCP.PARAMETRO_LOTE")
            << QStringLiteral("                          WHERE Numero_Lote = :NUMERO_LOTE) THEN 1 ELSE 0 END TEM_LOTE");
    }
    // situacao_lida is a constant 1 that the left join turns to null when nothing matched. It
    // tells a missing item (ITEM_ACHADO 0) from one found with a null situacao (ITEM_ACHADO 1).
    if (situacao) {
        out << QStringLiteral("     , nvl2(s.situacao_lida, 1, 0) ITEM_ACHADO, s.situacao ITEM_SITUACAO,")
            << QStringLiteral("       s.quantidade_produzida ITEM_PRODUZIDA");
        // The filters sit inside the lateral and the join is ON true, so a miss nulls the columns
        // but keeps the DUAL row. LIMIT 1 keeps a second match from multiplying the result.
        juncoes << QStringLiteral("  LEFT JOIN LATERAL (SELECT 1 situacao_lida, i.situacao, i.quantidade_produzida")
                << QStringLiteral("                       FROM kaldo_pcp.item_tabela_pcp i")
                << QStringLiteral("                       JOIN kaldo_ven.produto p ON p.sequencial_produto = i.sequencial_produto")
                << QStringLiteral("                      WHERE i.id_item_tabela_pcp = :ITEM_ID_ITEM")
                << QStringLiteral("                        AND p.codigo_produto = :ITEM_CODIGO_PRODUTO LIMIT 1) s ON true");
    }
    // Same marker as for the item: IDIOMA_ACHADO 0 is no row for the language, 1 with a null
    // IDIOMA_DESCRICAO is a row whose description is empty.
    if (idioma) {
        out << QStringLiteral("     , nvl2(d.idioma_lido, 1, 0) IDIOMA_ACHADO, d.descricao IDIOMA_DESCRICAO");
        juncoes << QStringLiteral("  LEFT JOIN LATERAL (SELECT 1 idioma_lido, DESCRICAO FROM KALDO_VEN.PRODUTO_PCP")
                << QStringLiteral("                      WHERE SEQUENCIAL_PRODUTO = :IDIOMA_SEQUENCIAL_PRODUTO")
                << QStringLiteral("                        AND (ID_IDIOMA = :IDIOMA_ID_IDIOMA) LIMIT 1) d ON true");
    }
    // NVL makes an unset number of days 0, so DIAS_FUTUROS is null only when no row was found;
    // DIAS_ACHADO states that difference openly.
    if (dias) {
        out << QStringLiteral("     , nvl2(f.dias_lido, 1, 0) DIAS_ACHADO, f.dias_futuros_estoque DIAS_FUTUROS");
        juncoes << QStringLiteral("  LEFT JOIN LATERAL (SELECT 1 dias_lido, NVL(dias_futuros_estoque,0) dias_futuros_estoque")
                << QStringLiteral("                       FROM kaldo_ven.produto pr, kaldo_mat.almoxarifado a,")
                << QStringLiteral("                            kaldo_mat.parametro_materiais p")
                << QStringLiteral("                      WHERE p.codigo_empresa = a.codigo_empresa")
                << QStringLiteral("                        AND a.codigo_almoxarifado = pr.codigo_almoxarifado")
                << QStringLiteral("                        AND pr.codigo_produto = :DIAS_CODIGO_PRODUTO LIMIT 1) f ON true");
    }
    // Appending a list adds its elements one by one, so the joins land as lines after FROM, in the
    // order of the flags.
    out << QStringLiteral("  FROM DUAL") << juncoes;
    return out;
}

// The join to the product is also a check: an item id that belongs to another product gives no
// row. The caller passes the product's code, not its sequential.
QStringList situacaoItem() {
    return {
        QStringLiteral("SELECT /*PRG #8214*/ i.situacao, i.quantidade_produzida"),
        QStringLiteral("  FROM kaldo_pcp.item_tabela_pcp i"),
        QStringLiteral("  JOIN kaldo_ven.produto p ON p.sequencial_produto = i.sequencial_produto"),
        QStringLiteral(" WHERE i.id_item_tabela_pcp = :id_item_tabela_pcp"),
        QStringLiteral("   AND p.codigo_produto = :codigo_produto"),
    };
}

// The limit includes the tolerance as a percentage: 200 to produce with tolerance 5 gives 200 +
// (200 * 5) / 100 = 210, and a null tolerance leaves 200. The totals must agree with the item's
// own order and product, otherwise no row comes back. :id_item_tabela_pcp occurs twice and needs
// the same value in both places.
QStringList quantidadeProgramada() {
    // The item's boxes come from their running totals (one row, kept by the boxes' own
    // transactions), so the time does not grow with the order; an item without boxes
    // gives no row.
    return {
        QStringLiteral("SELECT /*PRG #8214*/ l.quantidade,"),
        QStringLiteral("       l.peso,"),
        QStringLiteral("       i.situacao,"),
        QStringLiteral("       i.quantidade_produzir + ((i.quantidade_produzir * nvl(i.tolerancia,0))/100) quantidade_produzir"),
        QStringLiteral("  FROM kaldo_pcp.item_tabela_pcp i,"),
        QStringLiteral("       LATERAL (SELECT l.caixas quantidade, l.peso"),
        QStringLiteral("                  FROM kaldo_ven.produto p, kaldo_pcp.lote_entrada_total l"),
        QStringLiteral("                 WHERE l.id_tabela_pcp = i.id_tabela_pcp"),
        QStringLiteral("                   AND l.sequencial_produto = i.sequencial_produto"),
        QStringLiteral("                   AND p.sequencial_produto = l.sequencial_produto"),
        QStringLiteral("                   AND l.id_tabela_pcp = :id_tabela_pcp"),
        QStringLiteral("                   AND p.codigo_produto = :codigo_produto"),
        QStringLiteral("                   AND l.id_item_tabela_pcp = :id_item_tabela_pcp"),
        QStringLiteral("                   AND l.caixas > 0) l"),
        QStringLiteral(" WHERE i.id_item_tabela_pcp = :id_item_tabela_pcp"),
    };
}

// The one statement here that writes; it is meant for the recording of a box, as the checks change
// nothing. Both conditions must hold, so an id paired with another product updates no row. The
// earlier situacao is not tested, so a repeated run sets the same value again.
QStringList encerraItem() {
    return {
        QStringLiteral(" update /*PRG #8214*/ kaldo_pcp.item_tabela_pcp "),
        QStringLiteral("    set situacao = 'C' "),
        QStringLiteral("  where id_item_tabela_pcp = :id_item_tabela_pcp "),
        QStringLiteral("    and sequencial_produto = :sequencial_produto "),
    };
}

// Goes from the product to its warehouse, to that warehouse's company, to the company's
// parameters. A missing link gives no row, while a row with 0 means the days are zero or unset.
QStringList diasFuturosEstoque() {
    return {
        QStringLiteral("SELECT /*PRG #8214*/ NVL(dias_futuros_estoque,0) dias_futuros_estoque"),
        QStringLiteral("  FROM kaldo_ven.produto pr, kaldo_mat.almoxarifado a, kaldo_mat.parametro_materiais p"),
        QStringLiteral(" WHERE p.codigo_empresa = a.codigo_empresa"),
        QStringLiteral("   AND a.codigo_almoxarifado = pr.codigo_almoxarifado"),
        QStringLiteral("   AND pr.codigo_produto = :codigo_produto"),
    };
}

// substr caps the text at 30 characters; a shorter one such as "Iniciada" comes through whole.
QStringList ordemIniciada() {
    // The package lives in a schema of its own, hence no owner prefix.
    return {
        QStringLiteral("SELECT /*PRG #8214*/ substr(pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(:id_tabela_pcp),1,30) situacao FROM dual"),
    };
}

// Only the presence of a row counts, hence the constant 1. The path runs from the product through
// group and family to the family's raw materials, and one counts only if some product carries its
// material code. Three such materials with one product each give three rows, so test for
// emptiness, not for a count.
QStringList parametroRendimento() {
    return {
        QStringLiteral("SELECT /*PRG #8214*/ 1"),
        QStringLiteral("  FROM kaldo_ven.produto p, kaldo_pcp.grupo g, kaldo_pcp.familia f,"),
        QStringLiteral("       kaldo_pcp.familia_materia_prima mp, kaldo_mat.material m, kaldo_ven.produto pmp"),
        QStringLiteral(" WHERE p.sequencial_produto = :sequencial_produto"),
        QStringLiteral("   AND g.id_grupo = p.id_grupo"),
        QStringLiteral("   AND f.id_familia = g.id_familia"),
        QStringLiteral("   AND mp.id_familia = f.id_familia"),
        QStringLiteral("   AND m.codigo_material = mp.codigo_material"),
        QStringLiteral("   AND pmp.codigo_material = m.codigo_material"),
    };
}

// The second line has no leading space, so the lines can't be joined without a separator.
QStringList descricaoIdioma() {
    return {
        QStringLiteral("SELECT /*PRG #8214*/ DESCRICAO FROM KALDO_VEN.PRODUTO_PCP WHERE SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO"),
        QStringLiteral("AND (ID_IDIOMA = :ID_IDIOMA)"),
    };
}

// An order's balance is the weight of its pieces whose type is set as a return type for the
// returned product in the order's company, less all weight already returned to the order. SUM over
// no rows is null, so NVL keeps the balance a number: 500 in and nothing returned gives 500, 500
// and 120 gives 380. IN, unlike a join, doesn't count a weight twice when a type is listed twice.
// With the largest first, the first row shows the most that one order can take.
QStringList saldoRetorno() {
    return {
        QStringLiteral("SELECT /*PRG #8214*/ X.ID_ORDEM_PRODUCAO, X.PESO_ENTRADA,"),
        QStringLiteral("       X.PESO_ENTRADA - X.PESO_RETORNADO SALDO_RETORNO"),
        QStringLiteral("  FROM (SELECT OP.ID_ORDEM_PRODUCAO,"),
        QStringLiteral("               NVL((SELECT SUM(PD.PESO)"),
        QStringLiteral("                      FROM KALDO_PEC.PESAGEM_DESOSSA_TOTAL PD, KALDO_VEN.PRODUTO PP"),
        QStringLiteral("                     WHERE PD.ID_ORDEM_PRODUCAO = OP.ID_ORDEM_PRODUCAO"),
        QStringLiteral("                       AND PP.SEQUENCIAL_PRODUTO = PD.SEQUENCIAL_PRODUTO"),
        QStringLiteral("                       AND PP.TIPO_PECA IN (SELECT PPR.TIPO_PECA_RETORNO"),
        QStringLiteral("                                              FROM KALDO_PCP.PARAMETROS_PRODUTO_RETORNO PPR,"),
        QStringLiteral("                                                   KALDO_PCP.PARAMETROS PA"),
        QStringLiteral("                                             WHERE PPR.ID_PARAMETROS = PA.ID_PARAMETROS"),
        QStringLiteral("                                               AND PA.CODIGO_EMPRESA = T.CODIGO_EMPRESA"),
        QStringLiteral("                                               AND PPR.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO)), 0) PESO_ENTRADA,"),
        QStringLiteral("               NVL((SELECT SUM(R.PESO_RETORNO)"),
        QStringLiteral("                      FROM KALDO_PEC.ENTRADA_DESOSSA_RETORNO R"),
        QStringLiteral("                     WHERE R.ID_ORDEM_PRODUCAO = OP.ID_ORDEM_PRODUCAO), 0) PESO_RETORNADO"),
        QStringLiteral("          FROM KALDO_PCP.ORDEM_PRODUCAO OP, KALDO_PCP.TABELA_PCP T"),
        QStringLiteral("         WHERE OP.ID_TABELA_PCP = :ID_TABELA_PCP"),
        QStringLiteral("           AND T.ID_TABELA_PCP = OP.ID_TABELA_PCP) X"),
        QStringLiteral(" ORDER BY SALDO_RETORNO DESC"),
    };
}

// MAX without GROUP BY returns a row even when the item has no totals, and NVL makes it zeros, so
// the item is still found, with balance 0; 100 received and 60 produced give 40. An item flagged
// in ignorar_recepcao gives no row, and a null flag counts as 0. The quoted aliases keep their
// case, accents and spaces.
QStringList rastreioOrigem() {
    // The boxes traced to the item come from their running totals: one row or none.
    return {
        QStringLiteral("SELECT /*PRG #8214*/ i.id_recepcao_item_rastreado,"),
        QStringLiteral("       r.id_recepcao_produto id_ordemRecebimento,"),
        QStringLiteral("       r.data_recepcao,"),
        QStringLiteral("       pr.codigo_unidade_medida,"),
        QStringLiteral("       pr.codigo_produto \"Produto\","),
        QStringLiteral("       pr.descricao \"Descrição\","),
        QStringLiteral("       i.sif \"SIF\","),
        QStringLiteral("       i.tipo_documento \"Tipo Doc\","),
        QStringLiteral("       i.documento \"Documento\","),
        QStringLiteral("       i.data_producao \"Data Produção\","),
        QStringLiteral("       i.data_validade \"Data Validade\","),
        QStringLiteral("       i.lote \"Lote\","),
        QStringLiteral("       l.Recepcionado,"),
        QStringLiteral("       l.Produzido,"),
        QStringLiteral("       l.Recepcionado - l.Produzido Saldo"),
        QStringLiteral("  FROM kaldo_pcp.recepcao_item_rastreado i"),
        QStringLiteral("  JOIN kaldo_ven.recepcao_produto r ON r.id_recepcao_produto = i.id_recepcao_produto"),
        QStringLiteral("  JOIN kaldo_ven.produto pr ON pr.sequencial_produto = i.sequencial_produto"),
        QStringLiteral(" CROSS JOIN LATERAL"),
        QStringLiteral("       (SELECT NVL(MAX(l.recepcionado), 0) Recepcionado,"),
        QStringLiteral("               NVL(MAX(l.produzido), 0) Produzido"),
        QStringLiteral("          FROM kaldo_pcp.lote_entrada_total_rastreio l"),
        QStringLiteral("         WHERE l.id_rastreio_origem = i.id_recepcao_item_rastreado) l"),
        QStringLiteral(" WHERE i.id_recepcao_item_rastreado = :id_recepcao_item_rastreado"),
        QStringLiteral("   AND nvl(i.ignorar_recepcao,0) = 0"),
    };
}

}  // namespace labels::sql

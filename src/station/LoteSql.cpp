/*
 * Builds the SQL text for production lots, slaughter lots and piece traceability, one list element
 * per line of the statement. The functions keep no state and run nothing: a caller gives the list
 * to a db::Query, binds the parameters by name and reads the columns by name or position.
 * Parameter names and column aliases are therefore a contract with the calling code and must
 * change on both sides together. Apart from loteDefinitivo, which updates, the statements are
 * queries, and for several of them the mere presence of a row is the answer.
 */
#include "station/LoteSql.h"

namespace station::sql {

namespace {
// The user may produce under the lot t.
QString permissaoUsuario(const char* comparacao) {
    // The argument replaces %1 and holds both operator and parameter name: "= :usuario" gives
    // "u.usuario = :usuario". The text starts with AND and refers to t, so it must follow an
    // existing WHERE condition in a statement that names parametro_lote t. EXISTS keeps a lot to
    // one row even when several user rows match, which a join would not.
    return QStringLiteral("   AND EXISTS (SELECT 1 FROM kaldo_pcp.parametro_lote_usuario u"
                          " WHERE u.id_parametro_lote = t.id_parametro_lote AND u.usuario %1)")
        .arg(QLatin1String(comparacao));
}
}  // namespace

// The inner join goes from the item to the lot it names, so an item whose id_parametro_lote is
// null gives no row. The operation is not a condition here: the lot counts whatever its operation,
// and the Operação column tells the caller which one it is. The accented aliases are the names
// buscaAutomatico passes to fieldByName.
QStringList buscaLoteOP() {
    return {
        QStringLiteral("SELECT /*PRG# 4902*/ t.numero_lote \"Número do Lote\", t.descricao \"Descrição\","),
        QStringLiteral("       t.operacao \"Operação\""),
        QStringLiteral("  FROM kaldo_pcp.parametro_lote t"),
        QStringLiteral("  JOIN kaldo_pcp.item_tabela_pcp i ON i.id_parametro_lote = t.id_parametro_lote"),
        QStringLiteral(" WHERE i.id_tabela_pcp = :id_tabela_pcp"),
        QStringLiteral("   AND i.id_item_tabela_pcp = :id_item_tabela_pcp"),
        QStringLiteral("   AND t.codigo_empresa = :codigo_empresa"),
        QStringLiteral("   AND t.origem = :origem"),
        permissaoUsuario("LIKE :username"),
    };
}

// buscaAutomatico reads only the first row, so the ORDER BY decides which lot is chosen: with lots
// 7 and 12 both permitted, it is 7. The columns must stay the same as in buscaLoteOP, since one
// query object runs either text and the same code reads the result.
QStringList buscaLote() {
    return {
        QStringLiteral("SELECT /*PRG# 4902*/ t.numero_lote \"Número do Lote\", t.descricao \"Descrição\","),
        QStringLiteral("       t.operacao \"Operação\""),
        QStringLiteral("  FROM kaldo_pcp.parametro_lote t"),
        QStringLiteral(" WHERE t.codigo_empresa = :codigo_empresa"),
        QStringLiteral("   AND t.origem = :origem"),
        QStringLiteral("   AND t.operacao = :operacao"),
        permissaoUsuario("LIKE :username"),
        QStringLiteral(" ORDER BY t.numero_lote"),
    };
}

// Neither origin, operation nor user is tested here; company and number alone find the parameter.
// Whether the user may work under it is a separate question, put through validaLote with the id
// this statement returns. The alias operacao_lote is the name carregaParametro reads.
QStringList parametroLote() {
    return {
        QStringLiteral("SELECT /*PRG# 4902*/ t.id_parametro_lote, t.descricao, t.valida_peso, t.operacao operacao_lote,"),
        QStringLiteral("       t.amostra, t.valida_qtde_peca, t.sobra_producao, t.retorno_materia_prima"),
        QStringLiteral("  FROM kaldo_pcp.parametro_lote t"),
        QStringLiteral(" WHERE t.codigo_empresa = :codigo_empresa"),
        QStringLiteral("   AND t.numero_lote = :numero_lote"),
    };
}

// The rights are returned as columns and not used as conditions, so a user without the right still
// gives a row. That lets direitosDoUsuario tell an unknown user from a known one who may not
// change the lot. The user name must match in case as well.
QStringList funcionarioLote() {
    return {
        QStringLiteral("SELECT /*PRG# 4902*/ f.permite_alterar_lote_imp_eqta, f.solicita_senha_altera_lote"),
        QStringLiteral("  FROM kaldo_rh.funcionario f"),
        QStringLiteral(" WHERE f.username = :username"),
    };
}

// Here the right is part of the WHERE, so a row means yes and no row covers both an unknown user
// and one without the right. Both sides go through upper, so "ana" finds "ANA", unlike in
// funcionarioLote. The right must be exactly 1.
QStringList liberacaoLote() {
    return {
        QStringLiteral("SELECT /*PRG# 4902*/ f.username"),
        QStringLiteral("  FROM kaldo_rh.funcionario f"),
        QStringLiteral(" WHERE upper(f.username) = upper(:username)"),
        QStringLiteral("   AND f.permite_alterar_lote_imp_eqta = 1"),
    };
}

// permitidoAoUsuario looks only at whether a row comes back; the selected column carries nothing
// new, being the id that was bound. The user name is compared with =, so it is taken as exact text
// and not as a pattern.
QStringList validaLote() {
    return {
        QStringLiteral("SELECT /*PRG# 4902*/ u.id_parametro_lote"),
        QStringLiteral("  FROM kaldo_pcp.parametro_lote_usuario u"),
        QStringLiteral(" WHERE u.id_parametro_lote = :id_parametro_lote"),
        QStringLiteral("   AND u.usuario = :usuario"),
    };
}

// The row is found by order and product, not by the item's own id, so each item of the order with
// that product receives the lot. This is the column buscaLoteOP joins on, which is how the item's
// automatic lot changes after the update.
QStringList loteDefinitivo() {
    return {
        QStringLiteral("UPDATE /*PRG# 4902*/ kaldo_pcp.item_tabela_pcp"),
        QStringLiteral("   SET id_parametro_lote = :id_parametro_lote"),
        QStringLiteral(" WHERE id_tabela_pcp = :id_tabela_pcp"),
        QStringLiteral("   AND sequencial_produto = :sequencial_produto"),
    };
}

// Stricter than parametroLote: a number that exists in the company still gives no row when its
// origin or operation differs, or when the user is not listed under exactly that name. The columns
// supply the values defineDaJanela takes, so the lot can be set without reading the parameter
// again.
QStringList parametroLoteJanela() {
    return {
        QStringLiteral("SELECT /*PRG# 4902*/ t.id_parametro_lote, t.descricao, t.valida_qtde_peca, t.numero_lote,"),
        QStringLiteral("       t.valida_peso"),
        QStringLiteral("  FROM kaldo_pcp.parametro_lote t"),
        QStringLiteral(" WHERE t.codigo_empresa = :codigo_empresa"),
        QStringLiteral("   AND t.numero_lote = :numero_lote"),
        QStringLiteral("   AND t.origem = :origem"),
        QStringLiteral("   AND t.operacao = :operacao"),
        permissaoUsuario("= :usuario"),
    };
}

// Same company, origin and operation conditions as parametroLoteJanela, without the number, so
// that the lots to choose from are listed. The user is matched with LIKE here and with = there. No
// order is requested, so the sequence of the rows is left to the database.
QStringList pesquisaLote() {
    return {
        QStringLiteral("SELECT /*PRG# 4902*/ t.numero_lote \"Número do Lote\", t.descricao \"Descrição\""),
        QStringLiteral("  FROM kaldo_pcp.parametro_lote t"),
        QStringLiteral(" WHERE t.codigo_empresa = :codigo_empresa"),
        QStringLiteral("   AND t.origem = :origem"),
        QStringLiteral("   AND t.operacao = :operacao"),
        permissaoUsuario("LIKE :usuario"),
    };
}

// A slaughter lot can be linked to several production orders of the same order, and DISTINCT
// reduces those to one row. Binding :sequencia to 0 makes the first half of the OR true for every
// row; binding 3 leaves only lots with sequence 3. A null there would match nothing, so callers
// bind 0 for "all". daOrdem takes the first row, which the descending order makes the highest lot
// number.
QStringList loteAbateOrdemProducao() {
    return {
        QStringLiteral("SELECT /*PRG# 4902*/ DISTINCT lo.numero_lote, lo.id_lote_abate"),
        QStringLiteral("  FROM kaldo_pcp.ordem_producao op"),
        QStringLiteral("  JOIN kaldo_pcp.ordem_producao_lote opl ON opl.id_ordem_producao = op.id_ordem_producao"),
        QStringLiteral("  JOIN kaldo_pec.lote_abate lo ON lo.id_lote_abate = opl.id_lote_abate"),
        QStringLiteral(" WHERE op.id_tabela_pcp = :id_tabela_pcp"),
        QStringLiteral("   AND (:sequencia = 0 OR lo.sequencia = :sequencia)"),
        QStringLiteral(" ORDER BY lo.numero_lote DESC"),
    };
}

// The newest box is the one with the highest id_lote_entrada. If the product has no box in the
// order, max gives null and the outer comparison finds nothing. If the newest box has no slaughter
// lots the result is empty too; older boxes are not consulted. Ordering by the link id returns the
// lots in ascending order of their links, and the suggestions are appended in that order.
QStringList ultimoLoteInformado() {
    return {
        QStringLiteral("SELECT /*PRG# 4902*/ lo.numero_lote, l.id_lote_abate, lo.sequencia, l.quantidade_peca"),
        QStringLiteral("  FROM kaldo_pcp.lote_entrada_lote_abate l"),
        QStringLiteral("  JOIN kaldo_pec.lote_abate lo ON lo.id_lote_abate = l.id_lote_abate"),
        QStringLiteral(" WHERE l.id_lote_entrada = (SELECT max(le.id_lote_entrada)"),
        QStringLiteral("                              FROM kaldo_pcp.lote_entrada le"),
        QStringLiteral("                             WHERE le.id_tabela_pcp = :id_tabela_pcp"),
        QStringLiteral("                               AND le.sequencial_produto = :sequencial_produto)"),
        QStringLiteral(" ORDER BY l.id_lote_entrada_lote_abate"),
    };
}

// The order is the reverse of ultimoLoteInformado: the highest link id comes first. A null
// :id_lote_entrada matches nothing and gives an empty summary that still has its columns, so rows
// can be appended to it. acrescentaAoResumo fills four of these columns by name.
QStringList resumoLote() {
    return {
        QStringLiteral("SELECT /*PRG# 4902*/ lo.numero_lote, l.quantidade_peca, l.id_lote_entrada_lote_abate,"),
        QStringLiteral("       l.id_lote_entrada, l.id_lote_abate, lo.sequencia"),
        QStringLiteral("  FROM kaldo_pcp.lote_entrada_lote_abate l"),
        QStringLiteral("  JOIN kaldo_pec.lote_abate lo ON lo.id_lote_abate = l.id_lote_abate"),
        QStringLiteral(" WHERE l.id_lote_entrada = :id_lote_entrada"),
        QStringLiteral(" ORDER BY l.id_lote_entrada_lote_abate DESC"),
    };
}

// The condition 1 = 0 never holds, so the result has columns but no rows. The casts give each
// column a numeric type, which a bare NULL would not. The names are those that LotesAbateDaCaixa
// reads and writes, so a column added to the box's rows has to be added here.
QStringList loteAbateVazio() {
    return {
        QStringLiteral("SELECT /*PRG# 4902*/ CAST(NULL AS numeric) numero_lote, CAST(NULL AS numeric) id_lote_abate,"),
        QStringLiteral("       CAST(NULL AS numeric) quantidade_peca, CAST(NULL AS numeric) sequencia"),
        QStringLiteral("  FROM dual"),
        QStringLiteral(" WHERE 1 = 0"),
    };
}

// The nvl inside the first subquery separates two cases. A destination that was found but has an
// empty flag gives 0, and coalesce stops there. A sales order without a destination, or a null id,
// gives no row and hence null, so coalesce goes on to the home-market destination with the lowest
// id. Moving the nvl outside would turn the first case into the second. Selecting from dual yields
// one row either way.
QStringList loteAbateNaEtiqueta() {
    return {
        QStringLiteral("SELECT /*PRG# 4902*/ coalesce("),
        QStringLiteral("         (SELECT nvl(d.lote_abate_testeira, 0)"),
        QStringLiteral("            FROM kaldo_ven.ordem_venda ov"),
        QStringLiteral("            JOIN kaldo_pec.destino_abate d ON d.id_destino_abate = ov.id_destino_abate"),
        QStringLiteral("           WHERE ov.id_ordem_venda = :id_ordem_venda),"),
        QStringLiteral("         (SELECT d.lote_abate_testeira"),
        QStringLiteral("            FROM kaldo_pec.destino_abate d"),
        QStringLiteral("           WHERE d.mercado_interno = 1"),
        QStringLiteral("             AND d.tipo_destino = 'D'"),
        QStringLiteral("           ORDER BY d.id_destino_abate"),
        QStringLiteral("           LIMIT 1)) lote_abate_testeira"),
        QStringLiteral("  FROM dual"),
    };
}

// The four figures, with F the item's factor (pieces a head) and P the product:
//   produto    = round(sum of P's pieces in the order / F + 0.49999)
//   grupo      = round(sum over the other products of P's group of pieces / their
//                item's factor + 0.49999), to 2 decimals
//   composicao = round((largest per-product sum of the order's products in a group P
//                is composed of + pieces of the order's products composed of P's
//                group) / F + 0.49999)
//   cabecas    = deboning weighings of the order's production orders on deboning
//                lines of raw material of P's group, plus, for an offal item, the
//                carcass weighings of the company's purchased lots slaughtered on the
//                order's day (classified for the sales order's destination; without
//                one, once for every home-market destination)
// An empty or zero factor divides by 1.
QStringList rastreabilidade() {
    // Adding 0.49999 before round takes fractions up: 10 pieces at factor 4 give 2.5, then
    // 2.99999, so 3 heads; 8 pieces give 2.49999, so 2; none give 0. A box whose item is not
    // matched by the left join counts with factor 1. An unknown product still yields a row,
    // because pr is left-joined, but an unknown item leaves it empty and yields none. fig is
    // materialised since the last SELECT uses its figures several times. The remainder is heads
    // minus pieces and goes negative when more was produced than the heads account for.
    return {
        QStringLiteral("WITH /*PRG# 4902*/ it AS ("),
        QStringLiteral("  SELECT i.id_item_tabela_pcp, i.id_tabela_pcp, i.origem, t.codigo_empresa, t.data_programacao,"),
        QStringLiteral("         nvl(t.id_ordem_venda, i.id_ordem_venda) id_ordem_venda,"),
        QStringLiteral("         CASE WHEN nvl(i.fator_rastreabilidade_desossa, 0) = 0 THEN 1"),
        QStringLiteral("              ELSE i.fator_rastreabilidade_desossa END fator"),
        QStringLiteral("    FROM kaldo_pcp.item_tabela_pcp i"),
        QStringLiteral("    JOIN kaldo_pcp.tabela_pcp t ON t.id_tabela_pcp = i.id_tabela_pcp"),
        QStringLiteral("   WHERE i.id_item_tabela_pcp = :ID_ITEM_TABELA_PCP),"),
        QStringLiteral("pr AS ("),
        QStringLiteral("  SELECT p.sequencial_produto, p.id_grupo"),
        QStringLiteral("    FROM kaldo_ven.produto p"),
        QStringLiteral("   WHERE p.codigo_produto = :CODIGO_PRODUTO"),
        QStringLiteral("   ORDER BY p.sequencial_produto"),
        QStringLiteral("   LIMIT 1),"),
        // The order's boxes grouped per product and item first, from the order index
        // alone: the joins then see a few rows whatever the size of the table.
        QStringLiteral("caixas AS MATERIALIZED ("),
        QStringLiteral("  SELECT le.sequencial_produto, le.id_item_tabela_pcp, sum(le.quantidade) quantidade"),
        QStringLiteral("    FROM it"),
        QStringLiteral("    JOIN kaldo_pcp.lote_entrada le ON le.id_tabela_pcp = it.id_tabela_pcp AND le.producao = 1"),
        QStringLiteral("   GROUP BY le.sequencial_produto, le.id_item_tabela_pcp),"),
        QStringLiteral("cx AS ("),
        QStringLiteral("  SELECT le.sequencial_produto, le.quantidade, p.id_grupo,"),
        QStringLiteral("         CASE WHEN nvl(ri.fator_rastreabilidade_desossa, 0) = 0 THEN 1"),
        QStringLiteral("              ELSE ri.fator_rastreabilidade_desossa END fator"),
        QStringLiteral("    FROM it"),
        QStringLiteral("    JOIN caixas le ON true"),
        QStringLiteral("    JOIN kaldo_ven.produto p ON p.sequencial_produto = le.sequencial_produto"),
        QStringLiteral("    LEFT JOIN kaldo_pcp.item_tabela_pcp ri ON ri.id_tabela_pcp = it.id_tabela_pcp"),
        QStringLiteral("                                         AND ri.sequencial_produto = le.sequencial_produto"),
        QStringLiteral("                                         AND ri.id_item_tabela_pcp = le.id_item_tabela_pcp),"),
        QStringLiteral("fig AS MATERIALIZED ("),
        QStringLiteral("  SELECT"),
        QStringLiteral("    (SELECT round(nvl(sum(cx.quantidade), 0) / it.fator + 0.49999)"),
        QStringLiteral("       FROM cx WHERE cx.sequencial_produto = pr.sequencial_produto) produto,"),
        QStringLiteral("    (SELECT round(round(nvl(sum(cx.quantidade / cx.fator), 0) + 0.49999), 2)"),
        QStringLiteral("       FROM cx WHERE cx.id_grupo = pr.id_grupo"),
        QStringLiteral("                 AND cx.sequencial_produto <> pr.sequencial_produto) grupo,"),
        QStringLiteral("    round((nvl((SELECT max(s.quantidade)"),
        QStringLiteral("                  FROM (SELECT sum(cx.quantidade) quantidade"),
        QStringLiteral("                          FROM cx"),
        QStringLiteral("                         WHERE cx.id_grupo IN (SELECT fc.id_grupo"),
        QStringLiteral("                                                 FROM kaldo_pcp.familia_composicao_produto fc"),
        QStringLiteral("                                                WHERE fc.sequencial_produto = pr.sequencial_produto)"),
        QStringLiteral("                         GROUP BY cx.sequencial_produto) s), 0)"),
        QStringLiteral("           + nvl((SELECT sum(cx.quantidade)"),
        QStringLiteral("                    FROM cx"),
        QStringLiteral("                   WHERE cx.sequencial_produto IN (SELECT fc.sequencial_produto"),
        QStringLiteral("                                                     FROM kaldo_pcp.familia_composicao_produto fc"),
        QStringLiteral("                                                    WHERE fc.id_grupo = pr.id_grupo)), 0))"),
        QStringLiteral("          / it.fator + 0.49999) composicao,"),
        QStringLiteral("    (SELECT count(*)"),
        QStringLiteral("       FROM kaldo_pcp.ordem_producao op"),
        QStringLiteral("       JOIN kaldo_pcp.linha_producao lp ON lp.id_linha_producao = op.id_linha_producao"),
        QStringLiteral("       JOIN kaldo_pec.pesagem_desossa pd ON pd.id_ordem_producao = op.id_ordem_producao"),
        QStringLiteral("      WHERE op.id_tabela_pcp = it.id_tabela_pcp"),
        QStringLiteral("        AND lp.tipo_processo = 'D'"),
        QStringLiteral("        AND pd.sequencial_produto IN (SELECT gm.sequencial_produto"),
        QStringLiteral("                                        FROM kaldo_pcp.grupo_materia_prima gm"),
        QStringLiteral("                                       WHERE gm.id_grupo = pr.id_grupo)) desossa,"),
        QStringLiteral("    CASE WHEN it.origem = 'M' THEN"),
        QStringLiteral("      (SELECT count(*)"),
        QStringLiteral("         FROM kaldo_pec.lote_abate lo"),
        QStringLiteral("         JOIN kaldo_pec.ordem_compra_gado ocg ON ocg.id_ordem_compra_gado = lo.id_ordem_compra_gado"),
        QStringLiteral("         JOIN kaldo_pec.registro_abate ra ON ra.id_lote_abate = lo.id_lote_abate"),
        QStringLiteral("         JOIN kaldo_pec.carcaca_pesagem cp ON cp.id_registro_abate = ra.id_registro_abate"),
        QStringLiteral("         LEFT JOIN kaldo_ven.ordem_venda ov ON ov.id_ordem_venda = it.id_ordem_venda"),
        QStringLiteral("         LEFT JOIN kaldo_pec.destino_abate da ON da.id_destino_abate = ov.id_destino_abate"),
        QStringLiteral("        WHERE ocg.codigo_empresa = it.codigo_empresa"),
        QStringLiteral("          AND lo.data_abate >= date_trunc('day', it.data_programacao)"),
        QStringLiteral("          AND lo.data_abate < date_trunc('day', it.data_programacao) + interval '1 day'"),
        QStringLiteral("          AND (it.id_ordem_venda IS NULL"),
        QStringLiteral("               OR (da.modelo_rastreabilidade = 'N' AND ra.resultado_classificacao IN ('EX', 'NR'))"),
        QStringLiteral("               OR (da.modelo_rastreabilidade IN ('S', 'B') AND ra.resultado_classificacao = 'EX')))"),
        QStringLiteral("      * CASE WHEN it.id_ordem_venda IS NULL"),
        QStringLiteral("             THEN (SELECT count(*) FROM kaldo_pec.destino_abate d"),
        QStringLiteral("                    WHERE d.mercado_interno = 1 AND d.tipo_destino = 'D')"),
        QStringLiteral("             ELSE 1 END"),
        QStringLiteral("    ELSE 0 END miudos"),
        QStringLiteral("  FROM it"),
        QStringLiteral("  LEFT JOIN pr ON true)"),
        QStringLiteral("SELECT f.produto quantidade_pc_saida_produto,"),
        QStringLiteral("       f.grupo + f.composicao quantidade_pc_saida_grupo,"),
        QStringLiteral("       round(f.desossa + f.miudos, 2) quantidade_pc_entrada_conv,"),
        QStringLiteral("       f.desossa + f.miudos quantidade_cabeca_entrada,"),
        QStringLiteral("       round(f.desossa + f.miudos - (f.produto + f.grupo + f.composicao), 2) quantidade_pc_restante"),
        QStringLiteral("  FROM fig f"),
    };
}

}  // namespace station::sql

/*
 * Builds the SQL texts that list a station's labels, compare planned with produced quantities,
 * close items and orders, and look up shelf positions. Production here means the lote_entrada rows
 * with producao = 1, in the lists and in the balances alike. quantidadeProduzida also returns the
 * sequencial_produto that encerraItem and the shelf statements filter by. An item is closed before
 * encerraOrdem is run, as the order closes only when nothing of it is left open.
 */
#include "station/SaldoProducaoSql.h"

namespace station::sql {

namespace {

// Production records of one item and product: counted, or their weight summed.
QString producaoItem(const QString& agregado) {
    // The subquery relies on an outer alias i for item_tabela_pcp and is left without its closing
    // parenthesis, so that a caller can add a condition first. Each caller must close it, or the
    // statement does not parse.
    return QStringLiteral("(SELECT ") + agregado +
           QStringLiteral(" FROM kaldo_pcp.lote_entrada le"
                          " WHERE le.id_item_tabela_pcp = i.id_item_tabela_pcp"
                          " AND le.sequencial_produto = i.sequencial_produto"
                          " AND le.producao = 1");
}

}  // namespace

// With :filtra_processo 0 the process is ignored; with 1, records without a process drop out. hora
// is only text for display, so the sort uses the full label time, then the id for labels of the
// same moment. A change to these conditions must be made in resumoVersao too, or its figures would
// describe another list.
QStringList resumo() {
    return {
        QStringLiteral("SELECT /*PRG# 4902*/ le.id_lote_entrada, p.codigo_produto,"),
        QStringLiteral("       to_char(le.data_etiqueta, 'HH24:MI') hora, le.numero_caixa, le.peso"),
        QStringLiteral("  FROM kaldo_pcp.lote_entrada le"),
        QStringLiteral("  JOIN kaldo_ven.produto p ON p.sequencial_produto = le.sequencial_produto"),
        QStringLiteral(" WHERE le.id_tabela_pcp = :id_tabela_pcp"),
        QStringLiteral("   AND le.nome_terminal = :nome_terminal"),
        QStringLiteral("   AND le.producao = 1"),
        QStringLiteral("   AND (:filtra_processo = 0 OR le.id_processo = :id_processo)"),
        QStringLiteral(" ORDER BY le.data_etiqueta DESC, le.id_lote_entrada DESC"),
    };
}

// Take these figures before reading the list: taken afterwards, they would hide a change made
// between the two reads. One row always comes back; for an empty list linhas is 0 while ultima and
// versao are null, so two nulls have to compare as equal. A change to a product that is not in the
// list also alters versao_produtos, which costs only an extra read.
QStringList resumoVersao() {
    // Every insert or update gives its row a new xmin and every delete lowers the
    // count, so a list read after these figures were taken still holds when they come
    // back the same. age(xmin) - age(3) is 3 - xmin whatever the server's next
    // transaction: integer sums, no text. The products' rows are in them too (their
    // codes are shown), as a whole: a join would let a generic plan loop over both.
    const QString versao = QStringLiteral("sum(age(%1.xmin)) - count(*) * age(CAST('3' AS xid))");
    // Rows with xmin 1003 and 1010, read when the next transaction is 5000, give 3997 + 3990 - 2 *
    // 4997 = -2007; at 6000 they give 4997 + 4990 - 2 * 5997, again -2007. The id 3 is used
    // because it is the lowest ordinary transaction id; the reserved ones below it have a fixed
    // age that would not move along.
    return {
        QStringLiteral("SELECT /*PRG# 4902*/ count(*) linhas, max(le.id_lote_entrada) ultima,"),
        QStringLiteral("       ") + versao.arg(QStringLiteral("le")) + QStringLiteral(" versao,"),
        QStringLiteral("       (SELECT ") + versao.arg(QStringLiteral("p")) +
            QStringLiteral(" FROM kaldo_ven.produto p) versao_produtos"),
        QStringLiteral("  FROM kaldo_pcp.lote_entrada le"),
        QStringLiteral(" WHERE le.id_tabela_pcp = :id_tabela_pcp"),
        QStringLiteral("   AND le.nome_terminal = :nome_terminal"),
        QStringLiteral("   AND le.producao = 1"),
        QStringLiteral("   AND (:filtra_processo = 0 OR le.id_processo = :id_processo)"),
    };
}

// An order without a contract or customer still gives its row, thanks to the left joins; an order
// without the product gives none.
QStringList saldoProducaoProduto() {
    // The order's item is among the conditions as well: a record belongs to one order.
    const QString ordem = QStringLiteral(" AND le.id_tabela_pcp = i.id_tabela_pcp)");
    // For each item one of the two produced columns is 0, so adding them picks the figure in the
    // item's unit. An item of 100 boxes with 40 recorded gives 40 + 0 produced and 60 missing;
    // with 105 recorded, FALTA_PRODUZIR is -5. The fragment in ordem also closes the parenthesis
    // that producaoItem leaves open.
    return {
        QStringLiteral("SELECT /*+ rule*/ /*PRG# 4902*/ s.id_tabela_pcp, s.contrato, s.cliente,"),
        QStringLiteral("       sum(s.quantidade_produzir) quantidade_produzir,"),
        QStringLiteral("       sum(s.produzido_caixas + s.produzido_peso) QUANTIDADE_PRODUZIDA,"),
        QStringLiteral("       sum(s.quantidade_produzir) - sum(s.produzido_caixas + s.produzido_peso) FALTA_PRODUZIR,"),
        // The unit the figures are in: boxes ("U") or kilograms.
        QStringLiteral("       max(s.tipo_unidade_medida) tipo_unidade_medida"),
        QStringLiteral("  FROM (SELECT t.id_tabela_pcp, i.tipo_unidade_medida,"),
        QStringLiteral("               c.id_contrato || ' - ' || c.descricao contrato,"),
        QStringLiteral("               cl.codigo_cliente || ' - ' || cl.razao_social cliente,"),
        QStringLiteral("               nvl(i.quantidade_produzir, 0) quantidade_produzir,"),
        QStringLiteral("               nvl(CASE WHEN i.tipo_unidade_medida = 'U' THEN ") + producaoItem(QStringLiteral("count(*)")) +
            ordem + QStringLiteral(" END, 0) produzido_caixas,"),
        QStringLiteral("               nvl(CASE WHEN i.tipo_unidade_medida = 'P' THEN ") + producaoItem(QStringLiteral("sum(le.peso)")) +
            ordem + QStringLiteral(" END, 0) produzido_peso"),
        QStringLiteral("          FROM kaldo_pcp.item_tabela_pcp i"),
        QStringLiteral("          JOIN kaldo_pcp.tabela_pcp t ON t.id_tabela_pcp = i.id_tabela_pcp"),
        QStringLiteral("          LEFT JOIN kaldo_pcp.contrato c ON c.id_contrato = t.id_contrato"),
        QStringLiteral("          LEFT JOIN kaldo_fin.cliente cl ON cl.codigo_cliente = c.codigo_cliente"),
        QStringLiteral("         WHERE i.id_tabela_pcp = :id_tabela_pcp"),
        QStringLiteral("           AND i.sequencial_produto = :sequencial_produto) s"),
        QStringLiteral(" GROUP BY s.id_tabela_pcp, s.contrato, s.cliente"),
    };
}

// Unlike saldoProducaoProduto, each unit other than 'U' is measured by weight here. The nvl around
// the sum turns "nothing produced yet" into 0, which count(*) gives by itself. The product code
// acts as a check: if the item is for another product, no row comes back.
QStringList quantidadeProduzida() {
    return {
        QStringLiteral("SELECT /*PRG# 4902*/ nvl(i.quantidade_produzir, 0) quantidade_produzir,"),
        QStringLiteral("       i.tipo_unidade_medida, i.sequencial_produto, t.data_programacao,"),
        QStringLiteral("       CASE WHEN i.tipo_unidade_medida = 'U' THEN ") + producaoItem(QStringLiteral("count(*)")) +
            QStringLiteral(")"),
        QStringLiteral("            ELSE ") + producaoItem(QStringLiteral("nvl(sum(le.peso), 0)")) +
            QStringLiteral(") END quantidade_produzida"),
        QStringLiteral("  FROM kaldo_pcp.item_tabela_pcp i"),
        QStringLiteral("  JOIN kaldo_ven.produto p ON p.sequencial_produto = i.sequencial_produto"),
        QStringLiteral("  JOIN kaldo_pcp.tabela_pcp t ON t.id_tabela_pcp = i.id_tabela_pcp"),
        QStringLiteral(" WHERE i.id_item_tabela_pcp = :id_item_tabela_pcp"),
        QStringLiteral("   AND p.codigo_produto = :codigo_produto"),
    };
}

// 'C' is the state that buscaOP skips, so a closed item is no longer offered for a label. If item
// and product do not belong together, no row is updated and no error is raised. The order itself
// is left as it is.
QStringList encerraItem() {
    return {
        QStringLiteral("UPDATE /*PRG# 4902*/ KALDO_PCP.ITEM_TABELA_PCP"),
        QStringLiteral("   SET SITUACAO = 'C'"),
        QStringLiteral(" WHERE ID_ITEM_TABELA_PCP = :ID_ITEM_TABELA_PCP"),
        QStringLiteral("   AND SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO"),
    };
}

// Although it is a SELECT, it runs a database function that changes data, so it must not be
// treated as a plain read or repeated for a refresh.
QStringList encerraOrdem() {
    return {QStringLiteral("SELECT /*PRG# 4902*/ pkg_tabela_pcp.encerra_ordem_producao(:id_tabela_pcp)")};
}

// Occupied and free positions both come back. A shelf without positions gives no row, because of
// the inner join.
QStringList verificaPrateleira() {
    return {
        QStringLiteral("SELECT /*PRG# 4902*/ p.corredor, p.numero_prateleira, p.sequencial_produto, ip.*"),
        QStringLiteral("  FROM KALDO_PCP.PRATELEIRA p"),
        QStringLiteral("  JOIN kaldo_pcp.item_prateleira ip ON ip.id_prateleira = p.id_prateleira"),
        QStringLiteral(" WHERE p.sequencial_produto = :sequencial_produto"),
        QStringLiteral(" ORDER BY p.corredor, p.numero_prateleira, ip.nivel, ip.posicao"),
    };
}

// A position is free while no production record is stored in its Id_Lote_Entrada. The first row is
// the lowest free place by aisle, shelf, level and position. An empty result means either full
// shelves or no shelf for the product; verificaPrateleira tells the two apart.
QStringList prateleiraProduto() {
    return {
        QStringLiteral("SELECT /*PRG# 4902*/ p.corredor, p.numero_prateleira, p.sequencial_produto, ip.*"),
        QStringLiteral("  FROM KALDO_PCP.PRATELEIRA p"),
        QStringLiteral("  JOIN kaldo_pcp.item_prateleira ip ON ip.id_prateleira = p.id_prateleira"),
        QStringLiteral(" WHERE p.sequencial_produto = :sequencial_produto"),
        QStringLiteral("   AND ip.Id_Lote_Entrada IS NULL"),
        QStringLiteral(" ORDER BY p.corredor, p.numero_prateleira, ip.nivel, ip.posicao"),
    };
}

}  // namespace station::sql

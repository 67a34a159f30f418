/*
 * Builds the SQL texts with which the station finds production orders, resolves a barcode or a
 * product, loads the details for weighing and labelling, and shows the production balance. Each
 * function returns its text as a list of lines with named parameters still to be bound; nothing
 * runs here and no state is kept between calls. Two fragments of the order searches are shared and
 * refer to the table aliases p, pr and i, so a query that appends them must use these aliases and
 * already have its WHERE clause open.
 */
#include "station/OrdemProducaoSql.h"

namespace station::sql {

namespace {

// Started orders only, when the company controls production: the order "Iniciada"
// with its hour history running ("A") or in a second shift ("S").
QStringList controleProducao(const QString& utiliza, const QString& ordem) {
    // An order passes when the flag expression is 0, or when the column is 1 and both package
    // functions confirm that the order is running. Only the first test takes the caller's
    // expression, so that nvl can turn a missing parameters row into 0; the second names p
    // directly, where a null just fails to match. Both arguments are pasted into the SQL as text,
    // so they must be column expressions, not values to bind.
    return {
        QStringLiteral("   AND (") + utiliza + QStringLiteral(" = 0"),
        QStringLiteral("        OR (p.utiliza_controle_producao = 1"),
        QStringLiteral("            AND pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(") + ordem +
            QStringLiteral(") = 'Iniciada'"),
        QStringLiteral("            AND pkg_historico_horas_tabela_pcp.situacao_historico(") + ordem +
            QStringLiteral(") IN ('A', 'S')))"),
    };
}

// Product "0" is any product; process 0 is any process.
const QStringList kFiltroProdutoProcesso = {
    QStringLiteral("   AND pr.codigo_produto = decode(CAST(:codigo_produto AS varchar), '0', pr.codigo_produto, CAST(:codigo_produto AS varchar))"),
    QStringLiteral("   AND nvl(i.id_processo,0) = decode(:id_processo,CAST(0 AS numeric),nvl( i.id_processo,0) , :id_processo )"),
};

}  // namespace

// Two branches are stacked: orders programmed exactly for :data, then orders already due or
// without a date. A :data in the future empties the first branch, which also demands a date up to
// today. An order dated today, asked for with today's date, comes out of both, once with ordem 1
// and once with ordem 2, and UNION ALL keeps both rows.
QStringList ordemProducaoDefault() {
    // The order number leaves as text padded to nine digits, so 1234 becomes 000001234; code that
    // compares it with a plain number must convert it first. The generica column is 1 for an order
    // without a programming date and 0 otherwise.
    QStringList s{
        QStringLiteral("SELECT /*PRG# 4902*/ x.* FROM ("),
        // branch 1: "Ordem de Produção programada para a data"
        QStringLiteral("SELECT to_char(t.id_tabela_pcp, 'FM000000000') id_tabela_pcp, i.id_item_tabela_pcp,"),
        QStringLiteral("       decode(t.data_programacao,NULL,1,0) generica, t.id_linha_producao, i.data_etiqueta,"),
        QStringLiteral("       t.prioridade, i.prioridade_producao, 1 ordem"),
        QStringLiteral("  FROM kaldo_pcp.tabela_pcp t"),
        QStringLiteral("  JOIN kaldo_pcp.item_tabela_pcp i ON i.id_tabela_pcp = t.id_tabela_pcp"),
        QStringLiteral("  JOIN kaldo_ven.produto pr ON pr.sequencial_produto = i.sequencial_produto"),
        QStringLiteral("  LEFT JOIN kaldo_pcp.parametros p ON p.codigo_empresa = t.codigo_empresa"),
        QStringLiteral(" WHERE i.situacao = 'A'"),
        QStringLiteral("   AND t.situacao = 'A'"),
        QStringLiteral("   AND i.situacao NOT IN ('C', 'P')"),
        QStringLiteral("   AND t.id_linha_producao = :id_linha_producao"),
        QStringLiteral("   AND t.data_programacao = :data"),
        QStringLiteral("   AND t.data_programacao <= trunc(sysdate())"),
    };
    // The shared filters switch themselves off by comparing the column with itself. With
    // :id_processo 0, an item without a process also passes, because nvl makes both sides 0; with
    // 7, only items of process 7 remain. The nvl on the control flag is needed because the LEFT
    // JOIN may find no parameters row, which then counts as no control.
    s << kFiltroProdutoProcesso << controleProducao(QStringLiteral("nvl(p.utiliza_controle_producao,0)"),
                                                    QStringLiteral("t.id_tabela_pcp"));
    // The columns must keep the number, order and types of the first branch, since UNION ALL
    // matches them by position. Here the parameters row is chosen by :codigo_empresa through an
    // inner join, so a company without one gets nothing from this branch, while the first branch
    // can still return its orders.
    s << QStringList{
        QStringLiteral("UNION ALL"),
        // branch 2: "Ordem de produção padrão"
        QStringLiteral("SELECT to_char(t.id_tabela_pcp, 'FM000000000') id_tabela_pcp, i.id_item_tabela_pcp,"),
        QStringLiteral("       decode(t.data_programacao,NULL,1,0) generica, t.id_linha_producao, i.data_etiqueta,"),
        QStringLiteral("       t.prioridade, i.prioridade_producao, 2 ordem"),
        QStringLiteral("  FROM kaldo_pcp.tabela_pcp t"),
        QStringLiteral("  JOIN kaldo_pcp.item_tabela_pcp i ON i.id_tabela_pcp = t.id_tabela_pcp"),
        QStringLiteral("  JOIN kaldo_ven.produto pr ON pr.sequencial_produto = i.sequencial_produto"),
        QStringLiteral("  JOIN kaldo_pcp.parametros p ON p.codigo_empresa = :codigo_empresa"),
        QStringLiteral(" WHERE i.situacao = 'A'"),
        QStringLiteral("   AND t.situacao = 'A'"),
        QStringLiteral("   AND i.situacao NOT IN ('C', 'P')"),
        QStringLiteral("   AND t.id_linha_producao = :id_linha_producao"),
        // A generic order has no programming date and is always due.
        QStringLiteral("   AND nvl(t.data_programacao, trunc(sysdate())) <= trunc(sysdate())"),
    };
    // The inner join guarantees a parameters row, so the flag goes in without the nvl that covers
    // a missing row in the first branch.
    s << kFiltroProdutoProcesso
      << controleProducao(QStringLiteral("p.utiliza_controle_producao"), QStringLiteral("t.id_tabela_pcp"));
    // Sorting by ordem first puts the orders programmed for the date ahead of the others, whatever
    // their priority: a dated order of priority 5 still precedes an undated one of priority 1. The
    // priorities only decide within a branch.
    s << QStringLiteral(") x") << QStringLiteral(" ORDER BY x.ordem, x.prioridade, x.prioridade_producao");
    return s;
}

// Lists the open items of one product on a line, best priority first. The product must match
// exactly, so "0" is no wildcard here, although process 0 still means any process. No test is made
// on the programming date, so orders for later days are listed too. The shift function hides an
// order only when it returns something other than 1; a null answer is read as visible.
QStringList prioridadeOP() {
    QStringList s{
        QStringLiteral("SELECT /*PRG# 4902*/ to_char(t.id_tabela_pcp, 'FM000000000') id_tabela_pcp, t.prioridade,"),
        QStringLiteral("       trunc(nvl(i.data_etiqueta, sysdate())) data_etiqueta_op, i.id_item_tabela_pcp,"),
        QStringLiteral("       decode(t.data_programacao,NULL,1,0) generica, i.data_etiqueta, t.descricao"),
        QStringLiteral("  FROM kaldo_pcp.tabela_pcp t"),
        QStringLiteral("  JOIN kaldo_pcp.item_tabela_pcp i ON i.id_tabela_pcp = t.id_tabela_pcp"),
        QStringLiteral("  JOIN kaldo_ven.produto pr ON pr.sequencial_produto = i.sequencial_produto"),
        QStringLiteral("  LEFT JOIN kaldo_pcp.parametros p ON p.codigo_empresa = t.codigo_empresa"),
        QStringLiteral(" WHERE i.situacao = 'A'"),
        QStringLiteral("   AND t.situacao = 'A'"),
        QStringLiteral("   AND pr.codigo_produto = :codigo_produto"),
        QStringLiteral("   AND t.id_linha_producao = :id_linha_producao"),
        QStringLiteral("   AND nvl(i.id_processo,0) = decode(:id_processo,CAST(0 AS numeric),nvl( i.id_processo,0) , :id_processo )"),
        QStringLiteral("   AND nvl(pkg_linha_producao.visualizaopturno(t.id_tabela_pcp, t.id_linha_producao, 'I'), 1) = 1"),
    };
    // This must come after the WHERE conditions and before the ORDER BY, because the fragment
    // begins with AND.
    s << controleProducao(QStringLiteral("nvl(p.utiliza_controle_producao,0)"), QStringLiteral("t.id_tabela_pcp"));
    // Order priority decides first, then item priority, then the label day. An item without a
    // label date sorts as today's, the same fallback that data_etiqueta_op shows, and trunc keeps
    // the time of day from separating items of one day.
    s << QStringLiteral(" ORDER BY t.prioridade, i.prioridade_producao, trunc(nvl(i.data_etiqueta, sysdate()))");
    return s;
}

// Describes the candidate orders of a product together with their pallet settings. The order
// numbers are not parameters: they must be in kaldo.clausula_in under key 9 before the query runs,
// and without them there are no rows. The same list limits both the ranked items and the outer
// orders. Items are left out only in situation 'C', so unlike the searches above this one also
// returns items that are not in 'A'.
QStringList ordemProducao() {
    // The ranking has no partition, so position 1 belongs to a single item across all listed
    // orders, and the item id breaks ties. With orders 10 and 11 of priorities 1 and 2 both due,
    // :permite_selecionar_op 0 returns only the item of order 10, while 1 returns both. The date
    // and shift tests must stay the same inside and outside: an order ranked first inside but
    // dropped outside would leave the result empty when selection is not allowed. A pallet unit
    // other than 'C', null included, shows as Kg.
    return {
        QStringLiteral("SELECT /*PRG# 4902*/ t.id_tabela_pcp, t.id_tabela_pcp || ' - ' || t.descricao descricao,"),
        QStringLiteral("       t.operacao, it.id_item_tabela_pcp, it.situacao, it.codigo_produto, it.prioridade_producao,"),
        QStringLiteral("       it.codigo_almoxarifado, it.imprime_etiqueta_pallet, it.id_layout_etiqueta_pallet,"),
        QStringLiteral("       it.quantidade_produzida_pallet,"),
        QStringLiteral("       decode(it.unidade_produzida_pallet, 'C', 'Cx', 'Kg') unidade_produzida_pallet,"),
        QStringLiteral("       nvl(it.enderecar_automaticamente, 0) enderecar_automaticamente,"),
        QStringLiteral("       it.id_endereco_almoxarifado, it.pallet_distinto, it.exige_etiqueta_interna"),
        QStringLiteral("  FROM kaldo_pcp.tabela_pcp t"),
        QStringLiteral("  JOIN (SELECT i.id_tabela_pcp, i.id_item_tabela_pcp, i.situacao, pr.codigo_produto,"),
        QStringLiteral("               i.prioridade_producao, m.codigo_almoxarifado, i.imprime_etiqueta_pallet,"),
        QStringLiteral("               i.id_layout_etiqueta_pallet, i.quantidade_produzida_pallet,"),
        QStringLiteral("               i.unidade_produzida_pallet, i.enderecar_automaticamente,"),
        QStringLiteral("               i.id_endereco_almoxarifado, i.pallet_distinto,"),
        QStringLiteral("               nvl(da.exige_etiqueta_interna, 0) exige_etiqueta_interna,"),
        QStringLiteral("               row_number() OVER (ORDER BY ti.prioridade, i.prioridade_producao,"),
        QStringLiteral("                                           i.id_item_tabela_pcp) posicao"),
        QStringLiteral("          FROM kaldo_pcp.item_tabela_pcp i"),
        QStringLiteral("          JOIN kaldo_pcp.tabela_pcp ti ON ti.id_tabela_pcp = i.id_tabela_pcp"),
        QStringLiteral("          JOIN kaldo_ven.produto pr ON pr.sequencial_produto = i.sequencial_produto"),
        QStringLiteral("          LEFT JOIN kaldo_mat.material m ON m.codigo_material = pr.codigo_material"),
        QStringLiteral("          LEFT JOIN kaldo_ven.ordem_venda ov ON ov.id_ordem_venda = i.id_ordem_venda"),
        QStringLiteral("          LEFT JOIN kaldo_pec.destino_abate da ON da.id_destino_abate = ov.id_destino_abate"),
        QStringLiteral("         WHERE pr.codigo_produto = :codigo_produto"),
        QStringLiteral("           AND i.id_tabela_pcp IN (SELECT c.numero FROM kaldo.clausula_in c WHERE c.chave = 9)"),
        // Only orders due now are ranked: a later order with a better priority takes no place.
        QStringLiteral("           AND nvl(ti.data_programacao, trunc(sysdate())) <= trunc(sysdate())"),
        QStringLiteral("           AND nvl(pkg_linha_producao.visualizaopturno(ti.id_tabela_pcp, ti.id_linha_producao, 'I'),"),
        QStringLiteral("                   1) = 1"),
        QStringLiteral("           AND i.situacao <> 'C') it ON it.id_tabela_pcp = t.id_tabela_pcp"),
        QStringLiteral(" WHERE t.id_tabela_pcp IN (SELECT c.numero FROM kaldo.clausula_in c WHERE c.chave = 9)"),
        // A generic order has no programming date and is always due.
        QStringLiteral("   AND nvl(t.data_programacao, trunc(sysdate())) <= trunc(sysdate())"),
        QStringLiteral("   AND nvl(pkg_linha_producao.visualizaopturno(t.id_tabela_pcp, t.id_linha_producao, 'I'), 1) = 1"),
        QStringLiteral("   AND (:permite_selecionar_op = 1 OR it.posicao = 1)"),
        QStringLiteral(" ORDER BY t.prioridade, it.prioridade_producao"),
    };
}

// Translates a scanned barcode into the product code that the other queries expect. An unknown
// barcode gives no row, and one registered more than once gives a row for each registration, in no
// fixed order.
QStringList codigoBarra() {
    return {
        QStringLiteral("SELECT /*PRG# 4902*/ p.codigo_produto"),
        QStringLiteral("  FROM kaldo_ven.produto p"),
        QStringLiteral("  JOIN kaldo_ven.produto_ean e ON e.sequencial_produto = p.sequencial_produto"),
        QStringLiteral(" WHERE e.codigo_ean = :CODIGO_BARRA"),
    };
}

// Reads the situation of an order for one of its products without filtering on it, so a closed
// order is reported as such and no row means that the order lacks the product. When the product
// appears in several items, the one with the lowest production priority number is taken. A missing
// slaughter date comes back as the current date and time.
QStringList situacaoOrdemItem() {
    return {
        QStringLiteral("SELECT /*PRG# 4902*/ t.situacao, t.operacao, nvl(i.data_abate, sysdate()) data_abate,"),
        QStringLiteral("       i.imprimir_data_abate_reprocesso"),
        QStringLiteral("  FROM kaldo_pcp.tabela_pcp t"),
        QStringLiteral("  JOIN kaldo_pcp.item_tabela_pcp i ON i.id_tabela_pcp = t.id_tabela_pcp"),
        QStringLiteral("  JOIN kaldo_ven.produto pr ON pr.sequencial_produto = i.sequencial_produto"),
        QStringLiteral(" WHERE t.id_tabela_pcp = :id_tabela_pcp"),
        QStringLiteral("   AND pr.codigo_produto = :codigo_produto"),
        QStringLiteral(" ORDER BY i.prioridade_producao"),
        QStringLiteral(" LIMIT 1"),
    };
}

// Loads one product with the settings of its order item, where there is one. The item's keys are
// tested in the join and not in the WHERE, so a product without an order still returns a row, with
// null order columns or their defaults. The origin then comes from the product's line instead of
// the item. Product line and material are inner joins: a product lacking either gives no row. Item
// values take precedence over the general ones for shelf life, layout and language, but the sales
// order of the order header goes before that of the item.
QStringList detalhesProduto() {
    // The quantity to produce includes the tolerance: 1000 with 5 percent gives 1050. Validity
    // counts from the label date or the slaughter date, so a label of 10 March with 30 days
    // expires on 9 April; without an item it is null. The cases of limite_peso depend on their
    // order. For a gross weight of 20, origin 'T' gives 2, an item gives its own minimum or, when
    // that is null, 18 at 10 percent variation, and no item gives 6. A stored minimum of 0 is
    // kept, since nvl replaces only null.
    return {
        QStringLiteral("SELECT /*PRG# 4902*/ pr.sequencial_produto, pr.codigo_produto, pr.descricao, pr.codigo_barra,"),
        QStringLiteral("       pr.id_embalagem, pr.permite_peso_padrao, pr.tipo_peso_padrao,"),
        QStringLiteral("       nvl(pr.quantidade_embalagem,0) quantidade_embalagem,"),
        QStringLiteral("       nvl(pr.embalagem_individual,0) embalagem_individual,"),
        QStringLiteral("       nvl(pr.embalagem_coletiva,0) embalagem_coletiva,"),
        QStringLiteral("       pr.especie_volume, pr.peso_liquido, nvl(pr.peso_bruto,0) peso_bruto, pr.tipo_classificacao,"),
        QStringLiteral("       pr.utiliza_gancheira, pr.tara_gancheira, pr.tara_carretilha, pr.valida_producao_peso_padrao,"),
        QStringLiteral("       pr.variacao_peso_padrao_minimo, pr.variacao_peso_padrao_maximo, m.id_layout_exp, li.origem,"),
        QStringLiteral("       it.id_tabela_pcp, it.id_item_tabela_pcp,"),
        QStringLiteral("       nvl(t.id_ordem_venda, it.id_ordem_venda) id_ordem_venda, it.sequencial_pedido,"),
        QStringLiteral("       it.data_producao, t.operacao,"),
        QStringLiteral("       nvl(it.qtd_minima_pecas,0) qtd_minima_pecas, nvl(it.qtd_maxima_pecas,0) qtd_maxima_pecas,"),
        QStringLiteral("       it.quantidade_produzir + ((it.quantidade_produzir * nvl(it.tolerancia,0))/100) quantidade_produzir,"),
        QStringLiteral("       nvl(it.dias_validade, pr.dias_validade) dias_validade,"),
        QStringLiteral("       nvl(it.tipo_unidade_medida, 'U') tipo_unidade_medida,"),
        QStringLiteral("       nvl(it.limite_minimo_peso,0) limite_minimo_peso, nvl(it.limite_maximo_peso,0) limite_maximo_peso,"),
        QStringLiteral("       pl.numero_lote, pl.operacao operacao_lote, pl.id_parametro_lote,"),
        QStringLiteral("       nvl(it.tara_ordem_producao,0) tara_ordem_producao,"),
        QStringLiteral("       nvl(it.id_idioma, le.id_idioma) id_idioma,"),
        QStringLiteral("       CASE WHEN nvl(pr.calcula_validade_sobre, 'E') = 'E'"),
        QStringLiteral("            THEN trunc(it.data_etiqueta) + nvl(it.dias_validade, pr.dias_validade)"),
        QStringLiteral("            ELSE trunc(it.data_abate) + nvl(it.dias_validade, pr.dias_validade) END data_validade,"),
        QStringLiteral("       it.data_etiqueta, nvl(it.imprime_validade,1) imprime_validade,"),
        QStringLiteral("       it.tara_embalagem tara_embalagem_Ordem, it.data_abate, it.dias_congelamento, it.sexo, le.ativo,"),
        QStringLiteral("       nvl(t.lote_abate_etiqueta,0) LOTE_ABATE_ETIQUETA,"),
        QStringLiteral("       CASE WHEN t.operacao = 'P'"),
        QStringLiteral("             AND (nvl(pr.exige_etiqueta_interna,0) = 1 OR nvl(da.exige_etiqueta_interna,0) = 1)"),
        QStringLiteral("            THEN 1 ELSE 0 END EXIGE_ETIQUETA_INTERNA,"),
        QStringLiteral("       (SELECT max(r.retorno_mp_etiqueta_por_peca)"),
        QStringLiteral("          FROM kaldo_pcp.parametros_produto_retorno r"),
        QStringLiteral("          JOIN kaldo_pcp.parametros pa ON pa.id_parametros = r.id_parametros"),
        QStringLiteral("         WHERE r.sequencial_produto = pr.sequencial_produto"),
        QStringLiteral("           AND pa.codigo_empresa = t.codigo_empresa) retorno_mp_etiqueta_por_peca,"),
        QStringLiteral("       CASE WHEN nvl(pr.peso_bruto,0) = 0 THEN 0"),
        QStringLiteral("            WHEN :ORIGEM = 'T' THEN pr.peso_bruto - (pr.peso_bruto * 90 / 100)"),
        QStringLiteral("            WHEN it.id_item_tabela_pcp IS NOT NULL THEN"),
        QStringLiteral("                 nvl(it.limite_minimo_peso,"),
        QStringLiteral("                     pr.peso_bruto - (pr.peso_bruto * nvl(it.percentual_variacao_embalagem,0) / 100))"),
        QStringLiteral("            ELSE pr.peso_bruto - (pr.peso_bruto * 70 / 100) END limite_peso"),
        QStringLiteral("  FROM kaldo_ven.produto pr"),
        QStringLiteral("  JOIN kaldo_ven.linha li ON li.sequencial_linha = pr.sequencial_linha"),
        QStringLiteral("  JOIN kaldo_mat.material m ON m.codigo_material = pr.codigo_material"),
        QStringLiteral("  LEFT JOIN kaldo_pcp.item_tabela_pcp it ON it.sequencial_produto = pr.sequencial_produto"),
        QStringLiteral("                                        AND it.id_item_tabela_pcp = :ID_ITEM_TABELA_PCP"),
        QStringLiteral("                                        AND it.id_tabela_pcp = :ORDEM_PRODUCAO"),
        QStringLiteral("  LEFT JOIN kaldo_pcp.tabela_pcp t ON t.id_tabela_pcp = it.id_tabela_pcp"),
        QStringLiteral("  LEFT JOIN kaldo_pcp.parametro_lote pl ON pl.id_parametro_lote = it.id_parametro_lote"),
        QStringLiteral("  LEFT JOIN kaldo_ven.ordem_venda ov ON ov.id_ordem_venda = nvl(t.id_ordem_venda, it.id_ordem_venda)"),
        QStringLiteral("  LEFT JOIN kaldo_pec.destino_abate da ON da.id_destino_abate = ov.id_destino_abate"),
        QStringLiteral("  LEFT JOIN kaldo_ven.layout_exp le ON le.id_layout_exp = nvl(it.id_layout_exp, m.id_layout_exp)"),
        QStringLiteral(" WHERE pr.codigo_produto = :CODIGO_PRODUTO"),
        QStringLiteral("   AND decode(it.id_item_tabela_pcp, NULL, li.origem, it.origem) = :ORIGEM"),
    };
}

// Compares what an order has produced with what it should produce, product by product, for one
// process. The innermost query adds up the boxes, the middle one derives the percentage and its
// text, and the outer one keeps only orders that are started and running, whatever the company's
// control flag says. The process must match exactly; 0 is no wildcard. As returned, the text has
// no active sort: three ORDER BY clauses sit in block comments between named markers, and at most
// one may be uncommented, since a query takes only one.
QStringList saldoProducao() {
    // Counting a column of the left-joined boxes gives 0 for an item without boxes, where count(*)
    // would give 1. With unit 'P' the quantity is already a weight; otherwise it is multiplied by
    // the gross weight, so 100 pieces of 20 make 2000, and 500 produced is 25 percent. A target of
    // 0 is divided as 1 to avoid a division error, and situation 'C' shows 100 regardless of
    // weight. The station filter uses EXISTS because a join could repeat boxes and inflate the
    // sums.
    return {
        QStringLiteral("SELECT /*PRG# 4902*/ TMP.*"),
        QStringLiteral("  FROM (SELECT s.*,"),
        QStringLiteral("               CASE WHEN s.situacao_item = 'C' THEN 100"),
        QStringLiteral("                    ELSE round(s.peso_produzido / decode(s.peso_produzir, CAST(0 AS numeric), CAST(1 AS numeric), s.peso_produzir) * 100, 2)"),
        QStringLiteral("               END percentual_produzido,"),
        QStringLiteral("               to_char(s.peso_produzido, 'FM999G990D0') || ' / ' ||"),
        QStringLiteral("               to_char(s.peso_produzir, 'FM999G990D0') || ' KG' descricao_percentual"),
        QStringLiteral("          FROM (SELECT pr.codigo_produto, pr.descricao, pr.codigo_unidade_medida,"),
        QStringLiteral("                       it.quantidade_produzir, it.tipo_unidade_medida, pr.peso_bruto,"),
        QStringLiteral("                       t.id_tabela_pcp, t.situacao situacao_ordem, it.situacao situacao_item,"),
        QStringLiteral("                       nvl(sum(le.peso),0) peso_produzido,"),
        QStringLiteral("                       count(le.id_item_tabela_pcp) caixas,"),
        QStringLiteral("                       decode(it.tipo_unidade_medida, 'P', it.quantidade_produzir,"),
        QStringLiteral("                              round(it.quantidade_produzir * pr.peso_bruto)) peso_produzir,"),
        QStringLiteral("                       CASE WHEN nvl(pr.peso_bruto,0) = 0 THEN 0"),
        QStringLiteral("                            WHEN it.tipo_unidade_medida = 'U' THEN it.quantidade_produzir"),
        QStringLiteral("                            ELSE round(it.quantidade_produzir / pr.peso_bruto) END pecas_produzir"),
        QStringLiteral("                  FROM kaldo_pcp.item_tabela_pcp it"),
        QStringLiteral("                  JOIN kaldo_pcp.tabela_pcp t ON t.id_tabela_pcp = it.id_tabela_pcp"),
        QStringLiteral("                  JOIN kaldo_ven.produto pr ON pr.sequencial_produto = it.sequencial_produto"),
        QStringLiteral("                  LEFT JOIN kaldo_pcp.lote_entrada le ON le.id_item_tabela_pcp = it.id_item_tabela_pcp"),
        QStringLiteral("                 WHERE it.id_tabela_pcp = :id_tabela_pcp"),
        QStringLiteral("                   AND it.id_processo = :id_processo"),
        QStringLiteral("                   AND t.situacao = 'A'"),
        QStringLiteral("                   AND (:filtro_minha_estacao = 0"),
        QStringLiteral("                        OR EXISTS (SELECT 1"),
        QStringLiteral("                                     FROM kaldo_pcp.linha_proc_terminal_produto ltp"),
        QStringLiteral("                                     JOIN kaldo_pcp.linha_producao_proc_terminal lt"),
        QStringLiteral("                                       ON lt.id_linha_producao_proc_terminal = ltp.id_linha_producao_proc_terminal"),
        QStringLiteral("                                     JOIN kaldo_pcp.parametro_balanca pb"),
        QStringLiteral("                                       ON pb.id_parametro_balanca = lt.id_parametro_balanca"),
        QStringLiteral("                                    WHERE ltp.codigo_produto = pr.codigo_produto"),
        QStringLiteral("                                      AND lt.tipo = 'S'"),
        QStringLiteral("                                      AND pb.estacao = :nome_computador))"),
        QStringLiteral("                 GROUP BY pr.codigo_produto, pr.descricao, pr.codigo_unidade_medida,"),
        QStringLiteral("                          it.quantidade_produzir, it.tipo_unidade_medida, pr.peso_bruto,"),
        QStringLiteral("                          t.id_tabela_pcp, t.situacao, it.situacao) s) TMP"),
        QStringLiteral(" WHERE pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(TMP.id_tabela_pcp) = 'Iniciada'"),
        QStringLiteral("   AND pkg_historico_horas_tabela_pcp.situacao_historico(TMP.id_tabela_pcp) IN ('A', 'S')"),
        QStringLiteral("/*DESCRICAO(R)"),
        QStringLiteral(" ORDER BY TMP.DESCRICAO"),
        QStringLiteral("DESCRICAO(R)*/"),
        QStringLiteral("/*CODIGO_PRODUTO(R)"),
        QStringLiteral(" ORDER BY TMP.CODIGO_PRODUTO"),
        QStringLiteral("CODIGO_PRODUTO(R)*/"),
        QStringLiteral("/*MAIS_PRODUZIDO(R)"),
        QStringLiteral(" ORDER BY TMP.peso_produzido DESC"),
        QStringLiteral("MAIS_PRODUZIDO(R)*/"),
    };
}

// Offers products from two sources: the order named in the company's parameters, whatever its
// line, and the open orders of the given line. Under production control the first source needs
// only a started order, while the second also needs its hour history in 'A' or 'S'. A product
// without a barcode for the company is not offered, because that join is an inner one, and
// programming dates are not checked.
QStringList pesquisaProduto() {
    // Products whose material's latest block row is a block are never offered.
    const QString bloqueio = QStringLiteral(
        "   AND NOT EXISTS (SELECT 1 FROM kaldo_mat.historico_bloqueio_material hb"
        " WHERE hb.codigo_material = pr.codigo_material AND hb.tipo = 'B'"
        " AND hb.id_historico_bloqueio_material = (SELECT max(hb2.id_historico_bloqueio_material)"
        " FROM kaldo_mat.historico_bloqueio_material hb2 WHERE hb2.codigo_material = pr.codigo_material))");
    // UNION removes rows equal in all four columns, so a product found through both sources
    // appears once, but one with two barcodes or two production priorities still takes several
    // rows. The column titles come from the first SELECT, and the second must keep the same column
    // order. The block test goes into both halves and relies on the alias pr; it looks only at the
    // highest history id, so a 'B' in row 5 followed by another type in row 8 no longer hides the
    // product.
    return {
        QStringLiteral("SELECT /*PRG# 4902*/ DISTINCT pr.codigo_produto \"Código\", pr.descricao \"Descrição\","),
        QStringLiteral("       e.codigo_ean \"Código de Barra\", i.prioridade_producao \"Prioridade Produção\""),
        QStringLiteral("  FROM kaldo_pcp.parametros p"),
        QStringLiteral("  JOIN kaldo_pcp.tabela_pcp t ON p.id_tabela_pcp = t.id_tabela_pcp"),
        QStringLiteral("  JOIN kaldo_pcp.item_tabela_pcp i ON i.id_tabela_pcp = t.id_tabela_pcp"),
        QStringLiteral("  JOIN kaldo_ven.produto pr ON pr.sequencial_produto = i.sequencial_produto"),
        QStringLiteral("  JOIN kaldo_ven.linha li ON li.sequencial_linha = pr.sequencial_linha"),
        QStringLiteral("  JOIN kaldo_ven.produto_ean e ON e.sequencial_produto = pr.sequencial_produto"),
        QStringLiteral("                              AND e.codigo_empresa = p.codigo_empresa"),
        QStringLiteral(" WHERE p.codigo_empresa = :codigo_empresa"),
        QStringLiteral("   AND i.situacao NOT IN ('C', 'P')"),
        QStringLiteral("   AND i.situacao = 'A'"),
        QStringLiteral("   AND t.situacao = 'A'"),
        QStringLiteral("   AND (:filtra_processo = 0 OR i.id_processo = :id_processo)"),
        QStringLiteral("   AND (nvl(p.utiliza_controle_producao,0) = 0"),
        QStringLiteral("        OR pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(t.id_tabela_pcp) = 'Iniciada')"),
        bloqueio,
        QStringLiteral("UNION"),
        QStringLiteral("SELECT DISTINCT pr.codigo_produto, pr.descricao, e.codigo_ean, i.prioridade_producao"),
        QStringLiteral("  FROM kaldo_pcp.tabela_pcp t"),
        QStringLiteral("  JOIN kaldo_pcp.parametros p ON p.codigo_empresa = t.codigo_empresa"),
        QStringLiteral("  JOIN kaldo_pcp.item_tabela_pcp i ON i.id_tabela_pcp = t.id_tabela_pcp"),
        QStringLiteral("  JOIN kaldo_ven.produto pr ON pr.sequencial_produto = i.sequencial_produto"),
        QStringLiteral("  JOIN kaldo_ven.produto_ean e ON e.sequencial_produto = pr.sequencial_produto"),
        QStringLiteral("                              AND e.codigo_empresa = p.codigo_empresa"),
        QStringLiteral(" WHERE t.id_linha_producao = :id_linha_producao"),
        QStringLiteral("   AND p.codigo_empresa = :codigo_empresa"),
        QStringLiteral("   AND i.situacao NOT IN ('C', 'P')"),
        QStringLiteral("   AND i.situacao = 'A'"),
        QStringLiteral("   AND t.situacao = 'A'"),
        QStringLiteral("   AND (:filtra_processo = 0 OR i.id_processo = :id_processo)"),
        QStringLiteral("   AND (nvl(p.utiliza_controle_producao,0) = 0"),
        QStringLiteral("        OR (pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(t.id_tabela_pcp) = 'Iniciada'"),
        QStringLiteral("            AND pkg_historico_horas_tabela_pcp.situacao_historico(t.id_tabela_pcp) IN ('A', 'S')))"),
        bloqueio,
    };
}

}  // namespace station::sql

/*
 * Builds the statements of the stoppage screen on queries handed in by the caller. Each builder
 * replaces the query's text and, where the statement has markers, types its parameters; the values
 * and the opening are left to the caller. Just the stoppage query is also given write statements,
 * so it alone is prepared for editing. The two active-order statements share their parameter names
 * and return the same four columns, so one caller can switch between them.
 */
#include "station/ControleParadaSql.h"

#include "db/Query.h"

namespace station::paradasql {

// Returns one row for each parameter record of the company, so a company without a record gives an
// empty result and not a zero.
void montaParametros(db::Query& q) {
    q.setSql(QStringList{
        QStringLiteral("SELECT /*PRG# 4902*/ t.tempo_ocioso_ctrl_paradas"),
        QStringLiteral("  FROM kaldo_pcp.parametros t"),
        QStringLiteral(" WHERE t.codigo_empresa = :codigo_empresa"),
    });
    q.paramByName(QStringLiteral("codigo_empresa")).setType(db::ParamType::Integer);
}

// The row is found by the missing end time, so a closed stoppage drops out at the next opening.
// The left join keeps a stoppage whose line is gone; its company is then null, the subselect
// matches nothing and both descriptions come back null. The max keeps that subselect to a single
// value when several scales share the station.
void montaControleParada(db::Query& q) {
    q.setSql(QStringList{
        QStringLiteral("SELECT /*PRG# 4902*/ c.id_controle_parada_producao, c.id_linha_producao, c.id_tabela_pcp,"),
        QStringLiteral("       c.estacao_trabalho, c.data_hora_inicio, c.data_hora_final, c.operador,"),
        QStringLiteral("       c.origem_parada, c.id_categoria_parada_motivo,"),
        QStringLiteral("       lp.descricao descricao_linha_producao,"),
        QStringLiteral("       (SELECT max(pb.nome_alias) FROM kaldo_pcp.parametro_balanca pb"),
        QStringLiteral("         WHERE pb.estacao = c.estacao_trabalho"),
        QStringLiteral("           AND pb.codigo_empresa = lp.codigo_empresa) descricao_estacao_trabalho"),
        QStringLiteral("  FROM kaldo_pcp.controle_parada_producao c"),
        QStringLiteral("  LEFT JOIN kaldo_pcp.linha_producao lp ON lp.id_linha_producao = c.id_linha_producao"),
        QStringLiteral(" WHERE c.estacao_trabalho = :ESTACAO_TRABALHO"),
        QStringLiteral("   AND c.data_hora_final IS NULL"),
    });
    q.paramByName(QStringLiteral("ESTACAO_TRABALHO")).setType(db::ParamType::Text);
    // Edits stay in the query's cache until they are applied through the two statements below,
    // whose parameter names follow the selected columns.
    q.setCachedUpdates(true);
    // Neither the end time nor the motive is inserted, so a new stoppage starts open and is found
    // by the select above.
    q.insertSql = QStringList{
        QStringLiteral("INSERT /*PRG# 4902*/ INTO kaldo_pcp.controle_parada_producao"),
        QStringLiteral("  (id_controle_parada_producao, id_linha_producao, id_tabela_pcp, estacao_trabalho,"),
        QStringLiteral("   data_hora_inicio, operador, origem_parada)"),
        QStringLiteral("VALUES (:ID_CONTROLE_PARADA_PRODUCAO, :ID_LINHA_PRODUCAO, :ID_TABELA_PCP, :ESTACAO_TRABALHO,"),
        QStringLiteral("        :DATA_HORA_INICIO, :OPERADOR, :ORIGEM_PARADA)"),
    };
    // The key comes from the OLD_ value, the one read before editing. Start time, line and order
    // are not written, so edits to them in the cached row do not reach the table. Writing an end
    // time closes the stoppage.
    q.modifySql = QStringList{
        QStringLiteral("UPDATE /*PRG# 4902*/ kaldo_pcp.controle_parada_producao"),
        QStringLiteral("   SET operador = :OPERADOR, data_hora_final = :DATA_HORA_FINAL,"),
        QStringLiteral("       id_categoria_parada_motivo = :ID_CATEGORIA_PARADA_MOTIVO"),
        QStringLiteral(" WHERE id_controle_parada_producao = :OLD_ID_CONTROLE_PARADA_PRODUCAO"),
    };
}

namespace {

// Serves both active-order statements: a marker renamed in one of them has to be renamed here and
// in the other. The order id occurs several times in the text but is one parameter.
void tiposOPAtiva(db::Query& q) {
    q.paramByName(QStringLiteral("NOME_TERMINAL")).setType(db::ParamType::Text);
    q.paramByName(QStringLiteral("ID_LINHA_PRODUCAO")).setType(db::ParamType::Real);
    q.paramByName(QStringLiteral("id_tabela_pcp")).setType(db::ParamType::Real);
}

}  // namespace

// With order id 0 the boxes run from today's midnight up to, but not including, tomorrow's, by the
// database clock; with 57 the date is ignored and order 57 alone counts. A negative or null id
// meets neither branch and returns nothing. Grouping leaves one row per order and line, and the
// order with the latest box comes first.
void montaOPAtivaSaida(db::Query& q) {
    q.setSql(QStringList{
        QStringLiteral("SELECT /*PRG# 4902*/ t.codigo_empresa, le.id_linha_producao, le.id_tabela_pcp,"),
        QStringLiteral("       lp.descricao descricao_linha_producao"),
        QStringLiteral("  FROM kaldo_pcp.lote_entrada le"),
        QStringLiteral("  JOIN kaldo_pcp.tabela_pcp t ON t.id_tabela_pcp = le.id_tabela_pcp"),
        QStringLiteral("  LEFT JOIN kaldo_pcp.linha_producao lp ON lp.id_linha_producao = le.id_linha_producao"),
        QStringLiteral(" WHERE le.nome_terminal = :NOME_TERMINAL"),
        QStringLiteral("   AND le.id_linha_producao = :ID_LINHA_PRODUCAO"),
        QStringLiteral("   AND ((:id_tabela_pcp = 0 AND le.data_producao >= trunc(sysdate())"),
        QStringLiteral("                            AND le.data_producao < trunc(sysdate()) + 1)"),
        QStringLiteral("     OR (:id_tabela_pcp > 0 AND le.id_tabela_pcp = :id_tabela_pcp))"),
        QStringLiteral("   AND t.data_encerramento IS NULL"),
        QStringLiteral(" GROUP BY t.codigo_empresa, le.id_linha_producao, le.id_tabela_pcp, lp.descricao"),
        QStringLiteral(" ORDER BY max(le.data_producao) DESC"),
    });
    tiposOPAtiva(q);
}

// Weighings carry no order of their own here: it is reached through the production order, and the
// line is taken from that order. The inner joins drop weighings without one. The id rule and the
// sorting are those of the output statement.
void montaOPAtivaEntrada(db::Query& q) {
    q.setSql(QStringList{
        QStringLiteral("SELECT /*PRG# 4902*/ t.codigo_empresa, t.id_linha_producao, t.id_tabela_pcp,"),
        QStringLiteral("       lp.descricao descricao_linha_producao"),
        QStringLiteral("  FROM kaldo_pec.pesagem_desossa pd"),
        QStringLiteral("  JOIN kaldo_pcp.ordem_producao op ON op.id_ordem_producao = pd.id_ordem_producao"),
        QStringLiteral("  JOIN kaldo_pcp.tabela_pcp t ON t.id_tabela_pcp = op.id_tabela_pcp"),
        QStringLiteral("  LEFT JOIN kaldo_pcp.linha_producao lp ON lp.id_linha_producao = t.id_linha_producao"),
        QStringLiteral(" WHERE pd.nome_terminal = :NOME_TERMINAL"),
        QStringLiteral("   AND t.id_linha_producao = :ID_LINHA_PRODUCAO"),
        QStringLiteral("   AND ((:id_tabela_pcp = 0 AND pd.data_movimento >= trunc(sysdate())"),
        QStringLiteral("                            AND pd.data_movimento < trunc(sysdate()) + 1)"),
        QStringLiteral("     OR (:id_tabela_pcp > 0 AND t.id_tabela_pcp = :id_tabela_pcp))"),
        QStringLiteral("   AND t.data_encerramento IS NULL"),
        QStringLiteral(" GROUP BY t.codigo_empresa, t.id_linha_producao, t.id_tabela_pcp, lp.descricao"),
        QStringLiteral(" ORDER BY max(pd.data_movimento) DESC"),
    });
    tiposOPAtiva(q);
}

void montaCategorias(db::Query& q) {
    q.setSql(QStringList{
        QStringLiteral("SELECT /*PRG# 4902*/ c.id_categoria_parada, c.descricao"),
        QStringLiteral("  FROM kaldo_pcp.categoria_parada c"),
        QStringLiteral(" ORDER BY c.descricao"),
    });
}

// The constant third column gives each motive a mark that starts at 0 whenever the list is opened.
void montaMotivos(db::Query& q) {
    q.setSql(QStringList{
        QStringLiteral("SELECT /*PRG# 4902*/ m.id_categoria_parada_motivo, m.descricao, 0 selecionado"),
        QStringLiteral("  FROM kaldo_pcp.categoria_parada_motivo m"),
        QStringLiteral(" WHERE m.id_categoria_parada = :id_categoria_parada"),
        QStringLiteral(" ORDER BY m.descricao"),
    });
    q.paramByName(QStringLiteral("id_categoria_parada")).setType(db::ParamType::Real);
}

// A max without grouping returns exactly one row even when no scale matches, so a missing name
// shows as a null field and not as an empty result.
void montaNomeEstacao(db::Query& q) {
    q.setSql(QStringList{
        QStringLiteral("SELECT /*PRG# 4902*/ max(p.nome_alias) nome_alias"),
        QStringLiteral("  FROM kaldo_pcp.parametro_balanca p"),
        QStringLiteral(" WHERE p.estacao = :estacao"),
        QStringLiteral("   AND p.codigo_empresa = :codigo_empresa"),
    });
    q.paramByName(QStringLiteral("estacao")).setType(db::ParamType::Text);
    q.paramByName(QStringLiteral("codigo_empresa")).setType(db::ParamType::Integer);
}

}  // namespace station::paradasql

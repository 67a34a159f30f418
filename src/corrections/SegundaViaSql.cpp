/*
 * Answers yes/no, count and newest-label questions with one query per call, opened inside the
 * function, so nothing is kept between calls. The two rights functions share one helper and run on
 * a default-built query, while the copy count and the label search use the database they are
 * given. The label search takes its text from sqlUltimaEtiqueta, so a parameter or alias renamed
 * there must be renamed in buscaUltimaEtiqueta too.
 */
#include "corrections/SegundaViaSql.h"

#include "db/Query.h"

namespace correcoes {

namespace {

// The column name is put into the SQL text because a bound parameter can stand for a value but not
// for a column; pass a fixed name here. The user name goes in as a parameter.
bool direito(const char* coluna, const QString& usuario) {
    db::Query q;
    q.setSql(QStringList{
        QStringLiteral("SELECT /*PRG #6312*/ %1").arg(QLatin1String(coluna)),
        QStringLiteral("  FROM KALDO_RH.FUNCIONARIO"),
        QStringLiteral(" WHERE USERNAME = :USUARIO"),
    });
    q.paramByName(QStringLiteral("USUARIO")).setType(db::ParamType::Text).setAsString(usuario);
    q.open();
    return !q.isEmpty() && q.fieldByName(QLatin1String(coluna)).asFloat() == 1;
}

}  // namespace

bool PermiteSegundaVia(const QString& usuario) { return direito("PERMITE_IMPRESSAO_2_VIA", usuario); }

bool PermiteReimpressao(const QString& usuario) { return direito("PERMITE_REIMPRESSAO_ETIQUETAS", usuario); }

// A count without GROUP BY yields one row even when nothing matches, so a box without copies gets
// its 0 from the database, not from the empty-result branch.
double quantidadeSegundasVias(db::Database& banco, double idLoteEntrada) {
    db::Query q(banco);
    q.setSql(QStringList{
        QStringLiteral(" select count(id_lote_entrada) qtd_segunda_via"),
        QStringLiteral("   from kaldo_pcp.segunda_via "),
        QStringLiteral("  WHERE id_lote_entrada =  :id_lote_entrada"),
    });
    q.paramByName(QStringLiteral("id_lote_entrada")).setType(db::ParamType::Real).setAsFloat(idLoteEntrada);
    q.open();
    return q.isEmpty() ? 0 : q.fieldByName(QStringLiteral("qtd_segunda_via")).asFloat();
}

// DECODE makes the order optional: with 0 the column is compared with itself and every order
// passes, with 731 just order 731 does. NVL turns a missing box number into '0'.
QStringList sqlUltimaEtiqueta() {
    return {
        QStringLiteral("SELECT /*PRG# 4902*/ L.ID_LOTE_ENTRADA, NVL((L.NUMERO_CAIXA), '0') ULTIMA_ETIQUETA,"),
        QStringLiteral("       L.ID_ITEM_TABELA_PCP, L.ID_TABELA_PCP, L.DATA_ETIQUETA"),
        QStringLiteral("  FROM KALDO_PCP.LOTE_ENTRADA L"),
        QStringLiteral("  JOIN KALDO_PCP.LINHA_PRODUCAO LP ON LP.ID_LINHA_PRODUCAO = L.ID_LINHA_PRODUCAO"),
        QStringLiteral("  JOIN KALDO_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = L.ID_TABELA_PCP"),
        QStringLiteral(" WHERE LP.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
        QStringLiteral("   AND L.ID_TABELA_PCP = DECODE(:ID_TABELA_PCP, CAST(0 AS numeric), L.ID_TABELA_PCP, :ID_TABELA_PCP)"),
        QStringLiteral("   AND L.PRODUCAO = 1"),
        QStringLiteral("   AND T.ORIGEM = :ORIGEM"),
        QStringLiteral("   AND L.NOME_TERMINAL = :NOME_TERMINAL"),
        // Labels of one second: the later record first.
        QStringLiteral(" ORDER BY L.DATA_ETIQUETA DESC, L.ID_LOTE_ENTRADA DESC"),
        // The command reads the first row only.
        QStringLiteral(" LIMIT 1"),
    };
}

std::optional<UltimaEtiqueta> buscaUltimaEtiqueta(db::Database& banco, const FiltroUltimaEtiqueta& f) {
    db::Query q(banco);
    q.setSql(sqlUltimaEtiqueta());
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setType(db::ParamType::Real).setValue(f.codigoEmpresa);
    q.paramByName(QStringLiteral("ID_TABELA_PCP")).setType(db::ParamType::Real).setAsFloat(f.idTabelaPcp);
    q.paramByName(QStringLiteral("ORIGEM")).setType(db::ParamType::Text).setAsString(f.origem);
    q.paramByName(QStringLiteral("NOME_TERMINAL")).setType(db::ParamType::Text).setAsString(f.nomeTerminal);
    q.open();
    // No match is told apart from a label whose number is '0'.
    if (q.isEmpty())
        return std::nullopt;
    UltimaEtiqueta u;
    u.idLoteEntrada = q.fieldByName(QStringLiteral("ID_LOTE_ENTRADA")).asFloat();
    u.numeroCaixa = q.fieldByName(QStringLiteral("ULTIMA_ETIQUETA")).asString();
    u.idTabelaPcp = q.fieldByName(QStringLiteral("ID_TABELA_PCP")).asFloat();
    return u;
}

}  // namespace correcoes

// What a login can do with the station's tables outside the station: a plain client
// (psql) with an operator's own password reads and changes nothing; the same user
// through the query layer, which proves the installation's role password, works.
#include "db/Database.h"
#include "db/Query.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <memory>

namespace {

struct Resultado {
    bool ok = false;
    QString texto;  // first value, or the error
    QString linhas; // rows affected
};

Resultado roda(PGconn* c, const QString& sql) {
    PGresult* r = PQexec(c, sql.toUtf8().constData());
    Resultado out;
    const auto st = PQresultStatus(r);
    out.ok = st == PGRES_TUPLES_OK || st == PGRES_COMMAND_OK;
    out.texto = out.ok ? (PQntuples(r) > 0 ? QString::fromUtf8(PQgetvalue(r, 0, 0)) : QString())
                       : QString::fromUtf8(PQresultErrorMessage(r));
    out.linhas = QString::fromLatin1(PQcmdTuples(r));
    PQclear(r);
    return out;
}

class StationTables : public ::testing::TestWithParam<const char*> {
protected:
    static void SetUpTestSuite() { tdb = std::make_unique<testsupport::TestDatabase>(); }
    static void TearDownTestSuite() { tdb.reset(); }
    static QString senha() { return testsupport::setting(QStringLiteral("KALDO_DEMO_PASSWORD")); }
    static inline std::unique_ptr<testsupport::TestDatabase> tdb;
};

INSTANTIATE_TEST_SUITE_P(Users, StationTables, ::testing::Values("CONSULTA", "OPERADOR"));

// The writes a review made from a plain login, each refused or finding no row, and
// nothing changed afterwards.
TEST_P(StationTables, APlainLoginReadsAndChangesNothing) {
    const QString antes = tdb->scalar(QStringLiteral(
        "SELECT (SELECT count(*) FROM kaldo_pcp.lote_entrada) || '/' ||"
        " (SELECT count(*) FROM kaldo_pcp.tabela_pcp WHERE situacao = 'A') || '/' ||"
        " (SELECT string_agg(md5(coalesce(sql, '')), '' ORDER BY id_layout_exp) FROM kaldo_ven.layout_exp) || '/' ||"
        " (SELECT string_agg(coalesce(porta_impressora_1, '-'), ',' ORDER BY estacao) FROM kaldo_pcp.parametro_balanca) || '/' ||"
        " (SELECT sum(permite_impressao_2_via + permite_reimpressao_etiquetas) FROM kaldo_rh.funcionario)"));
    PGconn* c = tdb->connectPlain(QString::fromLatin1(GetParam()), senha());
    const struct {
        const char* sql;
    } escritas[] = {
        {"DELETE FROM kaldo_pcp.lote_entrada"},
        {"UPDATE kaldo_rh.funcionario SET permite_impressao_2_via = 1, permite_reimpressao_etiquetas = 1"},
        {"UPDATE kaldo_ven.layout_exp SET sql = 'SELECT 1'"},
        {"INSERT INTO kaldo.relogio_fixo VALUES ('2001-01-01')"},
        {"UPDATE kaldo_pcp.tabela_pcp SET situacao = 'C'"},
        {"UPDATE kaldo_pcp.parametro_balanca SET porta_impressora_1 = '/tmp/x', porta = 'COM9'"},
        {"INSERT INTO kaldo_pcp.lote_entrada (id_lote_entrada) VALUES (1)"},
        {"SELECT pkg_layout_exp.setar_data_utilizacao(1)"},
    };
    for (const auto& e : escritas) {
        SCOPED_TRACE(e.sql);
        const Resultado r = roda(c, QString::fromLatin1(e.sql));
        EXPECT_TRUE(!r.ok || r.linhas == QLatin1String("0")) << qPrintable(r.linhas);
    }
    for (const char* tabela : {"kaldo_pcp.lote_entrada", "kaldo_pcp.tabela_pcp", "kaldo_rh.funcionario",
                               "kaldo_pcp.parametro_balanca", "kaldo_pcp.item_tabela_pcp"}) {
        SCOPED_TRACE(tabela);
        const Resultado r = roda(c, QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(tabela)));
        EXPECT_TRUE(!r.ok || r.texto == QLatin1String("0")) << qPrintable(r.texto);
    }
    // A session cannot mark itself as a station's without the role password, not even
    // with a mark of its own making.
    EXPECT_TRUE(roda(c, QStringLiteral("CREATE TEMPORARY TABLE kaldo_estacao_habilitada (role text)")).ok);
    EXPECT_EQ(roda(c, QStringLiteral("SELECT kaldo.sessao_estacao()")).texto, QStringLiteral("f"));
    EXPECT_EQ(roda(c, QStringLiteral("SELECT kaldo.habilita_estacao('KALDO_USER', 'errada')")).texto, QStringLiteral("f"));
    EXPECT_EQ(roda(c, QStringLiteral("SELECT count(*) FROM kaldo_pcp.lote_entrada")).texto, QStringLiteral("0"));
    PQfinish(c);
    EXPECT_EQ(tdb->scalar(QStringLiteral(
                  "SELECT (SELECT count(*) FROM kaldo_pcp.lote_entrada) || '/' ||"
                  " (SELECT count(*) FROM kaldo_pcp.tabela_pcp WHERE situacao = 'A') || '/' ||"
                  " (SELECT string_agg(md5(coalesce(sql, '')), '' ORDER BY id_layout_exp) FROM kaldo_ven.layout_exp) || '/' ||"
                  " (SELECT string_agg(coalesce(porta_impressora_1, '-'), ',' ORDER BY estacao) FROM kaldo_pcp.parametro_balanca) || '/' ||"
                  " (SELECT sum(permite_impressao_2_via + permite_reimpressao_etiquetas) FROM kaldo_rh.funcionario)")),
              antes);
    EXPECT_EQ(tdb->scalar(QStringLiteral("SELECT count(*) FROM kaldo.relogio_fixo")), QStringLiteral("0"));
}

// The same login handed to the query layer works as a station does.
TEST_P(StationTables, TheQueryLayerProvesTheRolePasswordAndWorks) {
    PGconn* c = tdb->connectPlain(QString::fromLatin1(GetParam()), senha());
    db::Database d(QStringLiteral("Seguranca"));
    d.adopt(c);
    EXPECT_TRUE(d.estacaoHabilitada());
    db::Query q(d);
    q.setSql(QStringLiteral("SELECT count(*) N FROM kaldo_pcp.lote_entrada"));
    q.open();
    EXPECT_GT(q.fieldByName(QStringLiteral("N")).asFloat(), 0);
    // A new session after the old one was terminated is proved again.
    tdb->terminateBackendOf(c);
    try {
        q.close();
        q.open();
    } catch (const db::DbError&) {
        // the statement that met the loss
    }
    q.close();
    q.open();
    EXPECT_TRUE(d.estacaoHabilitada());
    EXPECT_GT(q.fieldByName(QStringLiteral("N")).asFloat(), 0);
    d.detach();
    PQfinish(c);
}

// Under the row policies a marked session still reaches rows by their numeric keys
// through the indexes: a lookup by id and a join on ids are index reads, not reads of
// the whole table. Sequential reads are priced out, so only a plan that may not use
// the index would still show one.
TEST_P(StationTables, LookupsByNumericKeysUseTheirIndexesUnderThePolicies) {
    PGconn* c = tdb->connectPlain(QString::fromLatin1(GetParam()), senha());
    db::Database d(QStringLiteral("Seguranca"));
    d.adopt(c);
    ASSERT_TRUE(d.estacaoHabilitada());
    auto plano = [&](const QString& sql) {
        db::Query q(d);
        q.setSql(QStringLiteral("EXPLAIN ") + sql);
        q.open();
        QString out;
        for (q.first(); !q.eof(); q.next())
            out += q.field(0).asString() + QLatin1Char('\n');
        return out;
    };
    db::Query off(d);
    off.setSql(QStringLiteral("SET enable_seqscan = off"));
    off.execSql();
    for (const QString& sql :
         {QStringLiteral("SELECT * FROM kaldo_pcp.lote_entrada WHERE id_lote_entrada = 1"),
          QStringLiteral("SELECT * FROM kaldo_pcp.item_prateleira WHERE id_item_prateleira = 1"),
          QStringLiteral("SELECT * FROM kaldo_pcp.item_tabela_pcp i JOIN kaldo_pcp.lote_entrada l "
                         "ON l.id_item_tabela_pcp = i.id_item_tabela_pcp WHERE i.id_item_tabela_pcp = 200101"),
          QStringLiteral("SELECT * FROM kaldo_pcp.lote_entrada WHERE id_item_tabela_pcp = 200101 "
                         "AND id_lote_entrada > 5")}) {
        SCOPED_TRACE(sql.toStdString());
        const QString p = plano(sql);
        EXPECT_FALSE(p.contains(QLatin1String("Seq Scan"))) << p.toStdString();
    }
    d.detach();
    PQfinish(c);
}

TEST(StationRolePassword, AWrongOneLeavesTheSessionOutside) {
    testsupport::TestDatabase tdb;
    const QByteArray antes = qgetenv("KALDO_USER_ROLE_PASSWORD");
    qputenv("KALDO_USER_ROLE_PASSWORD", "NAOEESTA0000000000000000000000");
    PGconn* c = tdb.connectPlain(QStringLiteral("OPERADOR"), testsupport::setting(QStringLiteral("KALDO_DEMO_PASSWORD")));
    db::Database d(QStringLiteral("Seguranca"));
    d.adopt(c);
    EXPECT_FALSE(d.estacaoHabilitada());
    db::Query q(d);
    q.setSql(QStringLiteral("SELECT count(*) N FROM kaldo_pcp.lote_entrada"));
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("N")).asFloat(), 0);
    d.detach();
    PQfinish(c);
    if (antes.isEmpty())
        qunsetenv("KALDO_USER_ROLE_PASSWORD");
    else
        qputenv("KALDO_USER_ROLE_PASSWORD", antes);
}

// Key lists and host rows belong to their session: another one cannot read, change
// or delete them, not even by claiming the first one's id.
TEST(SessionRows, AreInvisibleToOtherSessions) {
    testsupport::TestDatabase tdb;
    const QString senha = testsupport::setting(QStringLiteral("KALDO_DEMO_PASSWORD"));
    PGconn* a = tdb.connect(QStringLiteral("OPERADOR"), senha);
    PGconn* b = tdb.connect(QStringLiteral("OPERADOR"), senha);
    ASSERT_TRUE(roda(a, QStringLiteral("INSERT INTO kaldo.clausula_in (chave, numero) VALUES (9, 2001)")).ok);
    ASSERT_TRUE(roda(a, QStringLiteral("INSERT INTO kaldo.kaldo_session (name, c_value) VALUES ('LANGUAGE', '1')")).ok);
    const QString idA = roda(a, QStringLiteral("SELECT kaldo.sessao_clausula()")).texto;
    // b claims a's id the way a cached setting would have let it.
    roda(b, QStringLiteral("SELECT set_config('kaldo.sessao_clausula', '%1', false)").arg(idA));
    EXPECT_EQ(roda(b, QStringLiteral("SELECT count(*) FROM kaldo.clausula_in WHERE chave = 9")).texto, QStringLiteral("0"));
    EXPECT_EQ(roda(b, QStringLiteral("SELECT count(*) FROM kaldo.kaldo_session")).texto, QStringLiteral("0"));
    EXPECT_EQ(roda(b, QStringLiteral("DELETE FROM kaldo.clausula_in")).linhas, QStringLiteral("0"));
    EXPECT_EQ(roda(b, QStringLiteral("UPDATE kaldo.kaldo_session SET c_value = '3'")).linhas, QStringLiteral("0"));
    EXPECT_FALSE(roda(b, QStringLiteral("DELETE FROM kaldo.clausula_in_sessao")).ok);
    EXPECT_FALSE(roda(b, QStringLiteral("SELECT count(*) FROM privado.kaldo_session_sessao")).ok);
    EXPECT_EQ(roda(a, QStringLiteral("SELECT count(*) FROM kaldo.clausula_in WHERE chave = 9")).texto, QStringLiteral("1"));
    EXPECT_EQ(roda(a, QStringLiteral("SELECT c_value FROM kaldo.kaldo_session")).texto, QStringLiteral("1"));
    PQfinish(a);
    PQfinish(b);
}

}  // namespace

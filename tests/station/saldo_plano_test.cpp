// The statements run for every box reach the production records through an index:
// with sequential scans priced out the planner must still find a path that reads
// lote_entrada by index, whatever the size of the table. (The plans at millions of
// rows are checked by bench/balance_bench.)
#include "db/Query.h"
#include "station/SaldoProducaoSql.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <memory>
#include <vector>

namespace {

// Type OID handed to PQprepare for parameters declared numeric.
constexpr unsigned kNumeric = 1700;

// Prepares the statement, then explains its execution and returns the plan lines joined. EXPLAIN
// without ANALYZE runs nothing. The text in valores is pasted into the SQL, so it must hold
// literals in parameter order.
QString plano(PGconn* c, const QStringList& sql, const QStringList& nomesReais, const QString& valores) {
    const db::ParsedSql p = db::parseSql(sql.join('\n'));
    std::vector<unsigned> tipos;
    // Type 0 leaves the choice to the server: in "produced quantity" the item id is numeric and
    // '1001' is inferred.
    for (const QString& nome : p.names)
        tipos.push_back(nomesReais.contains(nome, Qt::CaseInsensitive) ? kNumeric : 0);
    PGresult* r = PQprepare(c, "plano", p.text.constData(), int(tipos.size()), tipos.data());
    // ASSERT macros need a void function, so a failure here is recorded and execution goes on.
    EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQresultErrorMessage(r);
    PQclear(r);
    r = PQexec(c, QStringLiteral("EXPLAIN EXECUTE plano(%1)").arg(valores).toUtf8().constData());
    EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQresultErrorMessage(r);
    QStringList linhas;
    for (int i = 0; i < PQntuples(r); ++i)
        linhas << QString::fromUtf8(PQgetvalue(r, i, 0));
    PQclear(r);
    // The next case prepares under the same name on this session, which fails while the name is
    // taken.
    PQclear(PQexec(c, "DEALLOCATE plano"));
    return linhas.join('\n');
}

TEST(SaldoPlano, EveryStatementOfTheBoxReadsProductionRecordsByIndex) {
    testsupport::TestDatabase tdb;
    PGconn* c = tdb.connect(QStringLiteral("SUPERVISOR"), testsupport::setting(QStringLiteral("KALDO_DEMO_PASSWORD")));
    // This setting penalizes sequential scans without forbidding them, so one still appears in the
    // plan when no index path exists.
    PQclear(PQexec(c, "SET enable_seqscan = off"));
    struct Caso {
        const char* nome;
        QStringList sql;
        QStringList reais;
        const char* valores;
    };
    // The label list is planned with its process filter off (0, 0) and on (1, 1).
    const Caso casos[] = {
        {"label list", station::sql::resumo(),
         {QStringLiteral("id_tabela_pcp"), QStringLiteral("filtra_processo"), QStringLiteral("id_processo")},
         "2001, 'ESTACAO-SERIAL', 0, 0"},
        {"label list of a process", station::sql::resumo(),
         {QStringLiteral("id_tabela_pcp"), QStringLiteral("filtra_processo"), QStringLiteral("id_processo")},
         "2002, 'ESTACAO-SERIAL', 1, 1"},
        {"balance", station::sql::saldoProducaoProduto(),
         {QStringLiteral("id_tabela_pcp"), QStringLiteral("sequencial_produto")}, "2001, 1001"},
        {"produced quantity", station::sql::quantidadeProduzida(), {QStringLiteral("id_item_tabela_pcp")},
         "200101, '1001'"},
    };
    for (const auto& caso : casos) {
        const QString p = plano(c, caso.sql, caso.reais, QString::fromLatin1(caso.valores));
        // An empty plan would pass the next check, so the table must be named first.
        EXPECT_TRUE(p.contains(QLatin1String("lote_entrada"))) << caso.nome << "\n" << p.toStdString();
        EXPECT_FALSE(p.contains(QLatin1String("Seq Scan on lote_entrada"))) << caso.nome << "\n" << p.toStdString();
    }
    PQfinish(c);
}

}  // namespace

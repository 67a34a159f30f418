// The running totals of the production records (kaldo_pcp.lote_entrada_total and
// lote_entrada_total_rastreio) must always equal the sums over lote_entrada they
// stand for: after boxes recorded, moved, reversed and rolled back, and when two
// stations record boxes of the same item at the same moment. Runs as the operator.
#include "support/TestDatabase.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <thread>

namespace {

class RunningTotals : public ::testing::Test {
protected:
    static void SetUpTestSuite() { tdb = std::make_unique<testsupport::TestDatabase>(); }
    static void TearDownTestSuite() { tdb.reset(); }

    // Opens a new session on each call, and the caller has to finish it. The threads below need
    // this, because two stations must be two sessions.
    static PGconn* station() {
        return tdb->connect(QStringLiteral("OPERADOR"), testsupport::setting(QStringLiteral("KALDO_DEMO_PASSWORD")));
    }
    static void run(PGconn* c, const QString& sql) {
        PGresult* r = PQexec(c, sql.toUtf8().constData());
        const auto st = PQresultStatus(r);
        // The message belongs to the result, so it is copied before PQclear frees it.
        const std::string err = PQresultErrorMessage(r);
        PQclear(r);
        // A failed ASSERT leaves run but not the calling test, which goes on with its next
        // statement.
        ASSERT_TRUE(st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) << err;
    }
    // Rows where the totals and the sums over the records differ (none when right).
    static QString differences() {
        // Each of the three branches sums the records by group and takes away the groups that have
        // an identical totals row; what remains is a group whose total is missing or wrong.
        // Records without a product count under 0, as NULL is turned into 0 on that side. Totals
        // rows with a count of 0 are ignored, since a group emptied by deletions has no records to
        // match. The constant zeros give all branches six columns, as UNION ALL requires.
        return tdb->scalar(QStringLiteral(R"SQL(
SELECT count(*) FROM (
  (SELECT id_tabela_pcp, coalesce(sequencial_produto, 0), coalesce(id_item_tabela_pcp, 0),
          count(*), coalesce(sum(quantidade), 0), coalesce(sum(peso), 0)
     FROM kaldo_pcp.lote_entrada WHERE id_tabela_pcp IS NOT NULL GROUP BY 1, 2, 3
   EXCEPT
   SELECT id_tabela_pcp, sequencial_produto, id_item_tabela_pcp, caixas, quantidade, peso
     FROM kaldo_pcp.lote_entrada_total WHERE caixas <> 0)
  UNION ALL
  (SELECT id_rastreio_origem,
          coalesce(sum(CASE WHEN id_item_recepcao_produto IS NOT NULL THEN peso END), 0),
          coalesce(sum(CASE WHEN id_item_recepcao_produto IS NULL AND id_tabela_pcp IS NOT NULL
                             AND id_item_lote_devolucao IS NULL THEN peso END), 0), 0, 0, 0
     FROM kaldo_pcp.lote_entrada WHERE id_rastreio_origem IS NOT NULL GROUP BY 1
   EXCEPT
   SELECT id_rastreio_origem, recepcionado, produzido, 0, 0, 0
     FROM kaldo_pcp.lote_entrada_total_rastreio WHERE recepcionado <> 0 OR produzido <> 0)
  UNION ALL
  (SELECT id_ordem_producao, coalesce(sequencial_produto, 0), count(*), coalesce(sum(peso), 0), 0, 0
     FROM kaldo_pec.pesagem_desossa WHERE id_ordem_producao IS NOT NULL GROUP BY 1, 2
   EXCEPT
   SELECT id_ordem_producao, sequencial_produto, pesagens, peso, 0, 0
     FROM kaldo_pec.pesagem_desossa_total WHERE pesagens <> 0)) d
)SQL"));
    }
    // The table id comes from the item by integer division: 200101 / 100 = 2001. The id also makes
    // the box number, so 970001 becomes T970001. extra goes into the statement as it stands and is
    // the traced origin, NULL when empty.
    static QString box(int id, int item = 200101, const QString& extra = {}) {
        return QStringLiteral("INSERT INTO kaldo_pcp.lote_entrada (id_lote_entrada, numero_caixa, id_tabela_pcp, "
                              "id_item_tabela_pcp, sequencial_produto, quantidade, peso, producao, id_rastreio_origem) "
                              "VALUES (%1, 'T%1', %2, %3, 1001, 10, 20.5, 1, %4)")
            .arg(id)
            .arg(item / 100)
            .arg(item)
            .arg(extra.isEmpty() ? QStringLiteral("NULL") : extra);
    }

    static inline std::unique_ptr<testsupport::TestDatabase> tdb;
};

TEST_F(RunningTotals, FollowEveryChangeOfTheRecordsAndNothingOfARollback) {
    EXPECT_EQ(differences(), QStringLiteral("0")) << "the demo's boxes counted when the totals were made";
    PGconn* c = station();
    // Count, quantity and weight are joined into one text, so a single comparison covers all
    // three.
    const QString antes = tdb->scalar(QStringLiteral(
        "SELECT caixas || '/' || quantidade || '/' || peso FROM kaldo_pcp.lote_entrada_total WHERE id_item_tabela_pcp = 200101"));

    // A box whose transaction rolls back (the worker's undo of a failed record) leaves nothing.
    run(c, QStringLiteral("BEGIN"));
    run(c, box(970001));
    run(c, QStringLiteral("ROLLBACK"));
    EXPECT_EQ(tdb->scalar(QStringLiteral("SELECT caixas || '/' || quantidade || '/' || peso FROM kaldo_pcp.lote_entrada_total "
                                         "WHERE id_item_tabela_pcp = 200101")),
              antes);

    // Recorded, traced to an origin, moved to another item, its weight corrected, reversed.
    run(c, box(970002, 200101, QStringLiteral("77")));
    run(c, box(970003, 200101, QStringLiteral("77")));
    EXPECT_EQ(differences(), QStringLiteral("0"));
    // The box leaves the total of item 200101 and joins that of 200201 with its new weight. Under
    // origin 77 the two boxes now add 19.25 + 20.5 = 39.75.
    run(c, QStringLiteral("UPDATE kaldo_pcp.lote_entrada SET id_item_tabela_pcp = 200201, id_tabela_pcp = 2002, "
                          "peso = 19.25 WHERE id_lote_entrada = 970002"));
    // With a reception item the box counts as received instead of produced, so its 20.5 has to
    // move from one column of origin 77 to the other.
    run(c, QStringLiteral("UPDATE kaldo_pcp.lote_entrada SET id_item_recepcao_produto = 1 WHERE id_lote_entrada = 970003"));
    EXPECT_EQ(differences(), QStringLiteral("0"));
    run(c, QStringLiteral("DELETE FROM kaldo_pcp.lote_entrada WHERE id_lote_entrada IN (970002, 970003)"));
    EXPECT_EQ(differences(), QStringLiteral("0"));

    // Deboning weighings of an order: weighed, corrected, moved, removed.
    run(c, QStringLiteral("INSERT INTO kaldo_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao, sequencial_produto, peso) "
                          "VALUES (970001, 20011, 4002, 101.5), (970002, 20011, 4002, 98), (970003, 20011, NULL, 50)"));
    EXPECT_EQ(differences(), QStringLiteral("0"));
    // Weight and order change in one statement: the old order has to lose the old 98 and the new
    // order has to gain 99.
    run(c, QStringLiteral("UPDATE kaldo_pec.pesagem_desossa SET peso = 99, id_ordem_producao = 20111 WHERE id_pesagem_desossa = 970002"));
    run(c, QStringLiteral("DELETE FROM kaldo_pec.pesagem_desossa WHERE id_pesagem_desossa IN (970001, 970003)"));
    EXPECT_EQ(differences(), QStringLiteral("0"));
    PQfinish(c);
}

// Both threads add to the same totals row. If a station read the count, added one and wrote it
// back without a lock, it could overwrite the other's box, and the final count would fall short.
TEST_F(RunningTotals, TwoStationsRecordingTheSameItemAtOnceLoseNoBox) {
    const int kPorEstacao = 200;
    auto estacao = [&](int primeiro) {
        PGconn* c = station();
        for (int i = 0; i < kPorEstacao; ++i) {
            // Each box in a transaction of its own, as the worker records it.
            run(c, QStringLiteral("BEGIN"));
            run(c, box(primeiro + i));
            run(c, QStringLiteral("COMMIT"));
        }
        PQfinish(c);
    };
    // Taken before the threads start, so the check does not depend on how many boxes the demo data
    // or an earlier test left behind.
    const QString antes = tdb->scalar(QStringLiteral("SELECT caixas FROM kaldo_pcp.lote_entrada_total WHERE id_item_tabela_pcp = 200101"));
    // The ranges 980000 to 980199 and 990000 to 990199 do not overlap, so the stations compete for
    // the total and not for a box id.
    std::thread a(estacao, 980000), b(estacao, 990000);
    a.join();
    b.join();
    // 200 boxes from each of the two stations must raise the count by exactly 400.
    EXPECT_EQ(tdb->scalar(QStringLiteral("SELECT caixas FROM kaldo_pcp.lote_entrada_total WHERE id_item_tabela_pcp = 200101")).toInt(),
              antes.toInt() + 2 * kPorEstacao);
    EXPECT_EQ(differences(), QStringLiteral("0"));
}

}  // namespace

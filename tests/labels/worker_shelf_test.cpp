// Shelf positions: filling by order, wrapping round, loose shelves, nothing when no
// position qualifies, and two stations never in one position.
#include "worker_fixture.h"

#include <QThread>

#include <future>
#include <thread>

using namespace labeltest;

namespace {

class WorkerShelf : public WorkerTest {
protected:
    void SetUp() override {
        WorkerTest::SetUp();
        // Product 7001: aisle A with shelves 1 and 2, three positions each
        // (ids 7011..7013 and 7021..7023, in order 1..3).
        tdb->exec(QStringLiteral(
            "UPDATE kaldo_pcp.item_prateleira SET id_lote_entrada = NULL; "
            "DELETE FROM kaldo_pcp.item_prateleira WHERE id_prateleira IN (701, 702); "
            "DELETE FROM kaldo_pcp.prateleira WHERE id_prateleira IN (701, 702); "
            "INSERT INTO kaldo_pcp.prateleira (id_prateleira, numero_prateleira, corredor, sequencial_produto) "
            "VALUES (701, 1, 'A', 7001), (702, 2, 'A', 7001); "
            "INSERT INTO kaldo_pcp.item_prateleira (id_item_prateleira, id_prateleira, ordem) "
            "SELECT p * 10 + o, p, o FROM (VALUES (701), (702)) s(p), generate_series(1, 3) o; "
            "DELETE FROM kaldo_pcp.lote_entrada WHERE numero_caixa LIKE 'PR-%'; "
            "INSERT INTO kaldo_pcp.lote_entrada (id_lote_entrada, numero_caixa) "
            "SELECT 70000 + n, 'PR-' || n FROM generate_series(1, 20) n"));
    }
    std::optional<double> reserve(int box, const char* tipo = "P", double produto = 7001) {
        TEtiqueta e;
        e.numeroCaixa = QStringLiteral("PR-%1").arg(box);
        e.tipoPrateleira = QString::fromUtf8(tipo);
        e.sequencialProduto = produto;
        return labels::ProductionRecord(QStringLiteral("Data_Base")).ReservaPrateleira(e);
    }
    QString holder(int position) {
        return scalar(QStringLiteral("SELECT l.numero_caixa FROM kaldo_pcp.item_prateleira i "
                                     "  JOIN kaldo_pcp.lote_entrada l USING (id_lote_entrada) "
                                     " WHERE i.id_item_prateleira = %1").arg(position));
    }
};

}  // namespace

TEST_F(WorkerShelf, FillsInOrderThenWrapsRoundThenStoresNothing) {
    // box -> expected position (0: none qualifies)
    const std::pair<int, int> steps[] = {
        {1, 7011},  // nothing taken: order 1, aisle A shelf 1 first
        {2, 7012},  // order 2 after the highest order taken
        {3, 7013},
        {4, 7021},  // shelf 1 is full up to its last position: wrapping, lowest free order
        {5, 7022},
        {6, 7023},
        {7, 0},     // every position taken
    };
    for (auto [box, position] : steps) {
        const auto got = reserve(box);
        EXPECT_EQ(got.value_or(0), position) << "box " << box;
        if (position) {
            EXPECT_EQ(holder(position), QStringLiteral("PR-%1").arg(box));
        }
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kaldo_pcp.item_prateleira i JOIN kaldo_pcp.lote_entrada l "
                                   "USING (id_lote_entrada) WHERE l.numero_caixa = 'PR-7'")), 0);

    // A freed position in the middle is taken again while wrapping.
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.item_prateleira SET id_lote_entrada = NULL WHERE id_item_prateleira = 7012"));
    EXPECT_EQ(reserve(8).value_or(0), 7012);
}

TEST_F(WorkerShelf, NotWrappingTakesTheOrderAfterTheHighestTaken) {
    // Order 2 is taken on shelf 2 only: the next box goes to order 3, shelf 1 first.
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.item_prateleira SET id_lote_entrada = 70010 WHERE id_item_prateleira = 7022"));
    EXPECT_EQ(reserve(1).value_or(0), 7013);
    // Shelf 1's last position is taken now: wrapping, the lowest free order of each
    // shelf number (7011, 7021), the first shelf of them.
    EXPECT_EQ(reserve(2).value_or(0), 7011);
}

TEST_F(WorkerShelf, LooseShelvesOtherTypesAndProductsWithoutShelves) {
    // The demo plant's loose shelf (no product): positions 51..53.
    EXPECT_EQ(reserve(1, "A").value_or(0), 51);
    EXPECT_EQ(reserve(2, "A").value_or(0), 52);
    EXPECT_FALSE(reserve(3, "X"));
    EXPECT_FALSE(reserve(4, ""));
    EXPECT_FALSE(reserve(5, "P", 7999));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kaldo_pcp.item_prateleira i JOIN kaldo_pcp.lote_entrada l "
                                   "USING (id_lote_entrada) WHERE l.numero_caixa IN ('PR-3', 'PR-4', 'PR-5')")), 0);
}

TEST_F(WorkerShelf, PositionTakenByAnotherStationMeanwhileIsChosenAgain) {
    // Another station takes position 7011 and has not committed yet.
    PGconn* other = tdb->connect();
    auto exec = [&](const char* sql) { PQclear(PQexec(other, sql)); };
    exec("BEGIN");
    exec("UPDATE kaldo_pcp.item_prateleira SET id_lote_entrada = 70020 WHERE id_item_prateleira = 7011");

    std::promise<std::optional<double>> result;
    std::thread station([&] { result.set_value(reserve(1)); });
    // Our station chose 7011 as well and waits for the other's row lock.
    bool waiting = false;
    for (int i = 0; i < 500 && !waiting; ++i) {
        waiting = count(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                                       "   AND wait_event_type = 'Lock'")) > 0;
        if (!waiting)
            QThread::msleep(20);
    }
    EXPECT_TRUE(waiting);
    exec("COMMIT");
    station.join();
    PQfinish(other);

    EXPECT_EQ(result.get_future().get().value_or(0), 7012);
    EXPECT_EQ(holder(7011), QStringLiteral("PR-20"));
    EXPECT_EQ(holder(7012), QStringLiteral("PR-1"));
}

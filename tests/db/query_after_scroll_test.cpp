// The row-move event of the query layer: what a screen hangs on "another row became
// current" (reloading the details of that row).
#include "db/Query.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <memory>

namespace {

class QueryAfterScroll : public ::testing::Test {
protected:
    // gtest runs this once for the whole suite, so both tests share one connection. A Query built
    // without naming a database runs on the one adopted here.
    static void SetUpTestSuite() {
        tdb = std::make_unique<testsupport::TestDatabase>(QStringLiteral("kaldo_tpl"));
        conn = tdb->connect();
        database = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        database->adopt(conn);
    }
    static void TearDownTestSuite() {
        // The Database goes first because it still refers to conn. An adopted connection is not
        // closed by it, so PQfinish is left to the fixture.
        database.reset();
        PQfinish(conn);
        tdb.reset();
    }
    static inline std::unique_ptr<testsupport::TestDatabase> tdb;
    static inline std::unique_ptr<db::Database> database;
    static inline PGconn* conn = nullptr;
};

TEST_F(QueryAfterScroll, RunsAfterOpenAndEveryMoveWithTheNewRowCurrent) {
    db::Query q;
    // Descending order keeps value and position apart: recNo 0 holds 4 and recNo 3 holds 1. A
    // logged value therefore shows that the fields of the new row can already be read.
    q.setSql(QStringLiteral("SELECT /*PRG# 4902*/ g caixa FROM generate_series(1, 4) g ORDER BY g DESC"));
    QStringList eventos;
    q.afterOpen = [&](db::Query&) { eventos << QStringLiteral("open"); };
    q.afterScroll = [&](db::Query& x) {
        // A negative recNo means that no row is current, as after opening an empty result.
        eventos << (x.recNo() < 0 ? QStringLiteral("-") : x.fieldByName(QStringLiteral("CAIXA")).asString());
    };

    q.open();
    q.next();
    q.next();
    q.prior();
    q.last();
    q.first();
    // Positions count from 0, so 2 is the third row, whose value is 2.
    q.moveTo(2);
    q.moveTo(9);  // no such row: nothing moved
    EXPECT_TRUE(q.locate(QStringLiteral("caixa"), 1.0));
    // A search that finds nothing leaves the current row alone and logs nothing.
    EXPECT_FALSE(q.locate(QStringLiteral("caixa"), 7.0));
    EXPECT_EQ(eventos, (QStringList{QStringLiteral("open"), QStringLiteral("4"), QStringLiteral("3"),
                                    QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("1"),
                                    QStringLiteral("4"), QStringLiteral("2"), QStringLiteral("1")}));

    // Closing moves to no row; an empty result still reports its (absent) row once.
    eventos.clear();
    q.close();
    EXPECT_TRUE(eventos.isEmpty());
    q.setSql(QStringLiteral("SELECT /*PRG# 4902*/ 1 caixa WHERE false"));
    q.open();
    EXPECT_EQ(eventos, (QStringList{QStringLiteral("open"), QStringLiteral("-")}));
}

// Disabled controls hold the event back for good: enableControls does not make up for the moves
// made meanwhile, so the count stays at 1 until the next real move.
TEST_F(QueryAfterScroll, WalkingTheRowsWithControlsDisabledIsNoMove) {
    db::Query q;
    q.setSql(QStringLiteral("SELECT /*PRG# 4902*/ g FROM generate_series(1, 3) g ORDER BY g"));
    int scrolls = 0;
    q.afterScroll = [&](db::Query&) { ++scrolls; };
    q.open();
    ASSERT_EQ(scrolls, 1);

    q.disableControls();
    for (q.first(); !q.eof(); q.next()) {
    }
    q.moveTo(0);
    q.enableControls();
    EXPECT_EQ(scrolls, 1);
    q.next();
    EXPECT_EQ(scrolls, 2);
}

}  // namespace

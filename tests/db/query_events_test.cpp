// Dataset events of the query layer, as the screens bind them: the order they come in,
// a refusal before posting, and walking rows without them.
#include "db/Query.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <memory>

using db::Query;
using State = db::Query::EditState;

namespace {

struct Recusa : std::exception {};

class QueryEvents : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        tdb = std::make_unique<testsupport::TestDatabase>(QStringLiteral("kaldo_tpl"));
        conn = tdb->connect();
        database = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        database->adopt(conn);
    }
    static void TearDownTestSuite() {
        database.reset();
        PQfinish(conn);
        tdb.reset();
    }

    // Three rows (10, 20, 30) of a statement; every event is written into `log`.
    void abre(Query& q) {
        q.setSql(QStringLiteral("select n, CAST(NULL AS numeric) pecas from generate_series(10, 30, 10) n order by n"));
        auto anota = [this](const char* nome) {
            return [this, nome](Query& x) {
                log << QStringLiteral("%1:%2").arg(QLatin1String(nome)).arg(x.recNo());
            };
        };
        q.afterScroll = anota("scroll");
        q.afterInsert = anota("insert");
        q.afterPost = anota("post");
        q.afterDelete = anota("delete");
        q.afterClose = anota("close");
        q.beforePost = [this](Query& x) {
            log << QStringLiteral("before");
            if (x.fieldByName(QStringLiteral("pecas")).asFloat() < 0)
                throw Recusa();
        };
        q.open();
    }

    QStringList log;
    static inline std::unique_ptr<testsupport::TestDatabase> tdb;
    static inline std::unique_ptr<db::Database> database;
    static inline PGconn* conn = nullptr;
};

TEST_F(QueryEvents, ComeInTheOrderTheScreensExpect) {
    Query q;
    abre(q);
    EXPECT_EQ(log, QStringList{QStringLiteral("scroll:0")});
    log.clear();
    q.next();
    q.last();
    q.prior();
    q.moveTo(0);
    EXPECT_EQ(log, (QStringList{QStringLiteral("scroll:1"), QStringLiteral("scroll:2"), QStringLiteral("scroll:1"),
                                QStringLiteral("scroll:0")}));

    // A new row: insert then scroll; posting it: before, post on the new last row.
    log.clear();
    q.append();
    EXPECT_EQ(q.state(), State::Insert);
    q.fieldByName(QStringLiteral("n")).setValue(40.0);
    q.post();
    EXPECT_EQ(log, (QStringList{QStringLiteral("insert:0"), QStringLiteral("scroll:0"), QStringLiteral("before"),
                                QStringLiteral("post:3")}));
    EXPECT_EQ(q.state(), State::Browse);

    // Deleting: delete then scroll, on the row that took its place.
    log.clear();
    q.moveTo(1);
    q.deleteRecord();
    EXPECT_EQ(log, (QStringList{QStringLiteral("scroll:1"), QStringLiteral("delete:1"), QStringLiteral("scroll:1")}));
    EXPECT_EQ(q.fieldByName(QStringLiteral("n")).asInteger(), 30);

    // Reopening closes first; a closed query closes silently.
    log.clear();
    q.open();
    q.close();
    q.close();
    EXPECT_EQ(log, (QStringList{QStringLiteral("close:-1"), QStringLiteral("scroll:0"), QStringLiteral("close:-1")}));
}

TEST_F(QueryEvents, RefusedPostKeepsTheRowBeingEdited) {
    Query q;
    abre(q);
    // A new row refused: still being inserted with what was typed, nothing added.
    q.append();
    q.fieldByName(QStringLiteral("n")).setValue(40.0);
    q.fieldByName(QStringLiteral("pecas")).setValue(-1.0);
    log.clear();
    EXPECT_THROW(q.post(), Recusa);
    EXPECT_EQ(q.state(), State::Insert);
    EXPECT_EQ(q.recordCount(), 3);
    EXPECT_EQ(q.fieldByName(QStringLiteral("n")).asInteger(), 40);
    EXPECT_EQ(log, QStringList{QStringLiteral("before")});
    // A further append posts the pending row first, so it is refused as well.
    EXPECT_THROW(q.append(), Recusa);
    EXPECT_EQ(q.fieldByName(QStringLiteral("n")).asInteger(), 40);
    q.fieldByName(QStringLiteral("pecas")).setValue(2.0);
    q.post();
    EXPECT_EQ(q.recordCount(), 4);
    EXPECT_EQ(q.state(), State::Browse);

    // An existing row refused: the stored row is untouched until cancel or a good post.
    q.first();
    q.fieldByName(QStringLiteral("pecas")).setValue(-5.0);
    EXPECT_THROW(q.post(), Recusa);
    EXPECT_EQ(q.state(), State::Edit);
    EXPECT_EQ(q.fieldByName(QStringLiteral("pecas")).asFloat(), -5.0);
    q.cancel();
    EXPECT_TRUE(q.fieldByName(QStringLiteral("pecas")).isNull());
}

TEST_F(QueryEvents, WalkingWithControlsDisabledDoesNotScroll) {
    Query q;
    abre(q);
    log.clear();
    q.disableControls();
    int soma = 0;
    for (q.first(); !q.eof(); q.next())
        soma += int(q.fieldByName(QStringLiteral("n")).asInteger());
    q.moveTo(1);
    q.enableControls();
    EXPECT_EQ(soma, 60);
    EXPECT_TRUE(log.isEmpty());
    q.moveTo(2);
    EXPECT_EQ(log, QStringList{QStringLiteral("scroll:2")});
}

TEST_F(QueryEvents, DeletingAnUnpostedRowOnlyGivesItUp) {
    Query q;
    abre(q);
    q.moveTo(2);
    q.append();
    q.fieldByName(QStringLiteral("n")).setValue(99.0);
    log.clear();
    q.deleteRecord();
    EXPECT_EQ(q.state(), State::Browse);
    EXPECT_EQ(q.recordCount(), 3);
    EXPECT_EQ(q.fieldByName(QStringLiteral("n")).asInteger(), 30);
    EXPECT_TRUE(log.isEmpty());
}

}  // namespace

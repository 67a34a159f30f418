/*
 * Runs the query layer against a real PostgreSQL test database and checks what comes back through
 * it and what the server holds afterwards. The suite shares one fixture table and one connection,
 * adopted by a Database that the queries use by default. Statements go through Query, while tdb
 * reads and writes beside it, so a test can tell local edits from stored ones. The later tests
 * cover cached edits, two threads on one connection, and who owns a connection that is lost,
 * detached or closed.
 */
#include "db/Query.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QScopedValueRollback>

#include <memory>
#include <thread>

using db::FieldKind;
using db::Query;

namespace {

class QueryDb : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        tdb = std::make_unique<testsupport::TestDatabase>(QStringLiteral("kaldo_tpl"));
        // Row 1 is filled throughout, row 2 has a name in mixed case and a time of midnight, and
        // row 3 is NULL except for id and qtd. Tests count on exactly these three rows, so one
        // that adds a row here has to remove it again.
        tdb->exec(QStringLiteral(
            "CREATE TABLE kaldo.t_item (id numeric PRIMARY KEY, nome varchar(40), peso numeric(12,3), "
            "criado timestamp(0), qtd integer, ativo boolean);"
            "INSERT INTO kaldo.t_item VALUES (1, 'Picanha', 12.500, '2026-12-15 06:30:00', 3, true),"
            " (2, 'Fraldinha', 0.1, '2026-12-14 00:00:00', NULL, false), (3, NULL, NULL, NULL, 7, NULL);"));
        conn = tdb->connect();
        database = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        database->adopt(conn);
    }
    static void TearDownTestSuite() {
        // The Database lets go of the connection before PQfinish frees it; the other way round it
        // would be left holding a freed pointer.
        database.reset();
        PQfinish(conn);
        tdb.reset();
    }
    static std::unique_ptr<testsupport::TestDatabase> tdb;
    static std::unique_ptr<db::Database> database;
    static PGconn* conn;
};
std::unique_ptr<testsupport::TestDatabase> QueryDb::tdb;
std::unique_ptr<db::Database> QueryDb::database;
PGconn* QueryDb::conn = nullptr;

TEST_F(QueryDb, ReadsFieldsByKindAndCaseInsensitiveName) {
    Query q;
    q.setSql(QStringLiteral("/*PRG# 4902*/ select * from kaldo.t_item where id = :id"));
    // The parameter is found as ID although the statement writes :id, since parameter names ignore
    // case just as field names do.
    q.paramByName(QStringLiteral("ID")).setAsFloat(1);
    q.open();
    ASSERT_FALSE(q.isEmpty());
    EXPECT_EQ(q.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Picanha"));
    EXPECT_EQ(q.fieldKind(QStringLiteral("peso")), FieldKind::Number);
    EXPECT_EQ(q.fieldKind(QStringLiteral("criado")), FieldKind::Date);
    EXPECT_EQ(q.fieldKind(QStringLiteral("nome")), FieldKind::Text);
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("Peso")).asFloat(), 12.5);
    // The column is numeric(12,3) and the server sends 12.500; as text the trailing zeros are
    // dropped.
    EXPECT_EQ(q.fieldByName(QStringLiteral("peso")).asString(), QStringLiteral("12.5"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("qtd")).asInteger(), 3);
    EXPECT_EQ(q.fieldByName(QStringLiteral("criado")).asDateTime(), QDateTime(QDate(2026, 12, 15), QTime(6, 30)));
    // Text of a date is day first and carries the time, whatever format the server used to send
    // it.
    EXPECT_EQ(q.fieldByName(QStringLiteral("criado")).asString(), QStringLiteral("15/12/2026 06:30:00"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("ativo")).asString(), QStringLiteral("True"));
    // An unknown name throws instead of giving a null field, so a misspelt column cannot pass for
    // an empty one.
    EXPECT_THROW(q.fieldByName(QStringLiteral("nope")), db::DbError);
}

// A NULL can be read through any of the typed getters without an error: text is empty, a number is
// 0 and a date is invalid. isNull is what tells a NULL peso from a stored 0.
TEST_F(QueryDb, NullsReadAsEmptyAndZero) {
    Query q;
    q.setSql(QStringLiteral("select * from kaldo.t_item where id = 3"));
    q.open();
    for (const char* f : {"nome", "peso", "criado", "ativo"}) {
        auto field = q.fieldByName(QString::fromLatin1(f));
        EXPECT_TRUE(field.isNull()) << f;
        EXPECT_TRUE(field.asString().isEmpty()) << f;
        EXPECT_TRUE(field.value().isNull()) << f;
    }
    EXPECT_EQ(q.fieldByName(QStringLiteral("peso")).asFloat(), 0.0);
    EXPECT_FALSE(q.fieldByName(QStringLiteral("criado")).asDateTime().isValid());
}

TEST_F(QueryDb, BindsEveryDeclaredTypeAndNull) {
    Query q;
    // The lines of the list form one statement. The parameters r, i and v stand in arithmetic
    // without a CAST, so their values must reach the server as something it can add to a number.
    q.setSql(QStringList{QStringLiteral("select CAST(:t AS text) t, :r + 0 r, :i + 0 i,"),
                         QStringLiteral(" CAST(:d AS date) d, CAST(:dt AS timestamp(0)) dt, :v + 1 v,"),
                         QStringLiteral(" CAST(:n AS numeric) n, '10::30' lit from dual")});
    // The quote and the semicolon must come back as plain data; pasted unescaped into the
    // statement, they would end the literal early.
    q.paramByName(QStringLiteral("t")).setAsString(QStringLiteral("O'Brien ; drop table x"));
    q.paramByName(QStringLiteral("r")).setAsFloat(0.1);
    q.paramByName(QStringLiteral("i")).setAsInteger(42);
    q.paramByName(QStringLiteral("d")).setAsDate(QDate(2026, 2, 28));
    q.paramByName(QStringLiteral("dt")).setAsDateTime(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)));
    // No type is declared here, so the number has to be handled from the QVariant alone: 2.25 + 1
    // gives 3.25.
    q.paramByName(QStringLiteral("v")).setValue(QVariant(2.25));
    // setType returns the parameter, so it can be cleared in the same line. The result is a NULL
    // that still has a declared type.
    q.paramByName(QStringLiteral("n")).setType(db::ParamType::Real).clear();
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("t")).asString(), QStringLiteral("O'Brien ; drop table x"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("r")).asString(), QStringLiteral("0.1"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("i")).asInteger(), 42);
    EXPECT_EQ(q.fieldByName(QStringLiteral("d")).asDateTime().date(), QDate(2026, 2, 28));
    EXPECT_EQ(q.fieldByName(QStringLiteral("dt")).asDateTime(), QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)));
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("v")).asFloat(), 3.25);
    EXPECT_TRUE(q.fieldByName(QStringLiteral("n")).isNull());
    EXPECT_EQ(q.fieldByName(QStringLiteral("lit")).asString(), QStringLiteral("10::30"));  // literals are left alone
}

TEST_F(QueryDb, RealParameterRejectsText) {
    Query q;
    q.setSql(QStringLiteral("select :r + 0 from dual"));
    // Text given to a Real parameter is read as a number, with the comma accepted as decimal
    // separator: "12,5" arrives as 12.5.
    q.paramByName(QStringLiteral("r")).setType(db::ParamType::Real).setValue(QStringLiteral("12,5"));
    q.open();
    EXPECT_DOUBLE_EQ(q.field(0).asFloat(), 12.5);
    q.paramByName(QStringLiteral("r")).setValue(QStringLiteral("abc"));
    // Setting the bad text does not throw; the error comes when the statement is opened and the
    // value has to be turned into a number.
    EXPECT_THROW(q.open(), db::DbError);
}

TEST_F(QueryDb, NavigatesAndLocates) {
    Query q;
    q.setSql(QStringLiteral("select id, nome, criado from kaldo.t_item order by id"));
    q.open();
    EXPECT_EQ(q.recordCount(), 3);
    int seen = 0;
    // eof turns true when next is called on the last row, not on reaching it, so the body runs for
    // all three rows.
    for (q.first(); !q.eof(); q.next())
        ++seen;
    EXPECT_EQ(seen, 3);
    // The third argument asks for a match that ignores case. Without it, as in the second search
    // below, "fraldinha" does not find "Fraldinha".
    EXPECT_TRUE(q.locate(QStringLiteral("NOME"), QStringLiteral("fraldinha"), true));
    EXPECT_EQ(q.fieldByName(QStringLiteral("id")).asInteger(), 2);
    EXPECT_FALSE(q.locate(QStringLiteral("nome"), QStringLiteral("fraldinha")));
    EXPECT_TRUE(q.locate(QStringLiteral("id"), 3.0));
    EXPECT_TRUE(q.fieldByName(QStringLiteral("nome")).isNull());
    // The search goes back from row 3 to row 2, so locate looks through the whole result and not
    // just ahead of the current row.
    EXPECT_TRUE(q.locate(QStringLiteral("criado"), QDateTime(QDate(2026, 12, 14), QTime(0, 0))));
    EXPECT_EQ(q.fieldByName(QStringLiteral("id")).asInteger(), 2);

    q.setSql(QStringLiteral("select id from kaldo.t_item where id < 0"));
    q.open();
    EXPECT_TRUE(q.isEmpty());
    EXPECT_TRUE(q.eof());
    // The columns of an empty result are still known: a valid name gives a null field instead of
    // throwing.
    EXPECT_TRUE(q.fieldByName(QStringLiteral("id")).isNull());
}

TEST_F(QueryDb, StatementErrorCarriesServerText) {
    Query q;
    q.setSql(QStringLiteral("select * from kaldo.nao_existe"));
    try {
        q.open();
        FAIL() << "no error";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("kaldo.nao_existe"))) << e.message().toStdString();
        // 42P01 is PostgreSQL's code for an undefined table. Callers can test the code, which does
        // not depend on the language of the server's messages.
        EXPECT_EQ(e.sqlState(), QStringLiteral("42P01"));
    }
    // A failed open leaves the query closed, with no rows that could be taken for a result.
    EXPECT_FALSE(q.active());
    // the connection is still usable: autocommit left no failed transaction behind
    q.setSql(QStringLiteral("select 1 from dual"));
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 1);
}

TEST_F(QueryDb, ExecSqlCommitsOnItsOwn) {
    Query q;
    q.setSql(QStringLiteral("insert into kaldo.t_item (id, nome) values (:id, :nome)"));
    q.paramByName(QStringLiteral("id")).setAsFloat(10);
    q.paramByName(QStringLiteral("nome")).setAsString(QStringLiteral("Acém"));
    q.execSql();
    EXPECT_EQ(q.rowsAffected(), 1);
    // another session sees it at once
    EXPECT_EQ(tdb->scalar(QStringLiteral("select nome from kaldo.t_item where id = 10")), QStringLiteral("Acém"));
    // The insert was committed, so it would outlive this test and change the row count that
    // NavigatesAndLocates expects.
    tdb->exec(QStringLiteral("delete from kaldo.t_item where id = 10"));
}

// Edits, deletions and new rows stay in the query until applyUpdates sends them through the three
// statements set here. The scalar reads look at the server, before and after, to tell the two
// states apart.
TEST_F(QueryDb, CachedEditsReachTheDatabaseOnlyWhenApplied) {
    tdb->exec(QStringLiteral("CREATE TABLE kaldo.t_parada (id numeric PRIMARY KEY, motivo varchar(40), inicio timestamp(0));"
                             "INSERT INTO kaldo.t_parada VALUES (1, 'Limpeza', '2026-12-15 08:00:00'), (2, 'Falta de caixa', NULL)"));
    Query q;
    q.setCachedUpdates(true);
    q.setSql(QStringLiteral("select id, motivo, inicio from kaldo.t_parada order by id"));
    q.insertSql = {QStringLiteral("insert into kaldo.t_parada (id, motivo, inicio) values (:id, :motivo, :inicio)")};
    // :motivo and :inicio take the current values of the edited row, while :OLD_ID identifies the
    // stored row to change. As inicio was not edited, it is written back as 08:00.
    q.modifySql = {QStringLiteral("update kaldo.t_parada set motivo = :motivo, inicio = :inicio where id = :OLD_ID")};
    q.deleteSql = {QStringLiteral("delete from kaldo.t_parada where id = :OLD_ID")};
    q.open();
    q.fieldByName(QStringLiteral("motivo")).setValue(QStringLiteral("Manutenção"));
    q.post();
    q.next();
    q.deleteRecord();
    q.append();
    q.fieldByName(QStringLiteral("id")).setValue(3.0);
    q.fieldByName(QStringLiteral("motivo")).setValue(QStringLiteral("Almoço"));
    q.fieldByName(QStringLiteral("inicio")).setValue(QDateTime(QDate(2026, 12, 15), QTime(12, 0)));
    q.post();
    EXPECT_TRUE(q.updatesPending());
    // Two rows loaded, one deleted and one appended make 2: the count follows the local edits
    // although the table has not changed yet.
    EXPECT_EQ(q.recordCount(), 2);
    EXPECT_EQ(tdb->scalar(QStringLiteral("select string_agg(motivo, ',' order by id) from kaldo.t_parada")),
              QStringLiteral("Limpeza,Falta de caixa"));
    q.applyUpdates();
    EXPECT_FALSE(q.updatesPending());
    EXPECT_EQ(tdb->scalar(QStringLiteral("select string_agg(id || '=' || motivo || '@' || coalesce(to_char(inicio, 'hh24:mi'), '-'), ',' order by id) from kaldo.t_parada")),
              QStringLiteral("1=Manutenção@08:00,3=Almoço@12:00"));
}

// The danger is the handler: its own walk runs to eof and then moves back to a row. The outer loop
// can end only if that leaves the outer eof as it was, both after next on the last row and after
// deleting the last row.
TEST_F(QueryDb, DeletingWhileWalkingEndsAfterTheLastRow) {
    // "Delete it or go to the next one until eof" ends even when each move is
    // handled by walking the rows: the rows left, for each set of rows.
    const struct {
        const char* values;
        const char* left;
    } cases[] = {
        {"(1, 10), (2, 0)", "1"},          // the last row goes
        {"(1, 0), (2, 10), (3, 0)", "2"},  // first and last
        {"(1, 0), (2, 0)", ""},            // all
        {"(1, 10), (2, 20)", "1,2"},       // none
    };
    for (const auto& c : cases) {
        Query q;
        q.setCachedUpdates(true);
        q.setSql(QStringLiteral("select * from (values %1) t(seq, pecas) order by seq").arg(QLatin1String(c.values)));
        q.open();
        // As the screens do: the handler of a move walks the rows and goes back.
        bool dentro = false;
        auto percorre = [&q, &dentro] {
            if (dentro)
                return;
            // Moves and changes raised by the walk itself find dentro set and return at once, so
            // the handler does not call itself without end. The guard puts it back to false
            // however the function is left.
            QScopedValueRollback<bool> guarda(dentro, true);
            const int atual = q.recNo();
            q.disableControls();
            for (q.first(); !q.eof(); q.next()) {
            }
            q.moveTo(atual);
            q.enableControls();
        };
        q.afterScroll = [&](Query&) { percorre(); };
        q.onChange = percorre;
        // There is no step in the loop header because deleteRecord already brings the following
        // row into place. In the second case row 1 goes and row 2 becomes current; a next after
        // the delete would skip it.
        for (q.first(); !q.eof();) {
            if (q.fieldByName(QStringLiteral("pecas")).asFloat() == 0)
                q.deleteRecord();
            else
                q.next();
        }
        // The handlers refer to dentro, which is destroyed before q, so they are taken off here.
        // The walk that collects the rows left then runs without them.
        q.afterScroll = nullptr;
        q.onChange = nullptr;
        QStringList left;
        for (q.first(); !q.eof(); q.next())
            left << q.fieldByName(QStringLiteral("seq")).asString();
        EXPECT_EQ(left.join(QLatin1Char(',')), QLatin1String(c.left)) << c.values;
    }
}

// applyUpdates is all or nothing. The first change would be valid alone, the second fails on the
// server, and neither may remain stored.
TEST_F(QueryDb, FailedApplyLeavesDatabaseAndEditsUntouched) {
    tdb->exec(QStringLiteral("CREATE TABLE kaldo.t_marca (id numeric PRIMARY KEY, nome varchar(5) NOT NULL);"
                             "INSERT INTO kaldo.t_marca VALUES (1, 'a'), (2, 'b')"));
    Query q;
    // setCachedUpdates is not called here, yet the posted edits still wait for applyUpdates.
    q.setSql(QStringLiteral("select id, nome from kaldo.t_marca order by id"));
    q.modifySql = {QStringLiteral("update kaldo.t_marca set nome = :nome where id = :OLD_ID")};
    q.open();
    q.fieldByName(QStringLiteral("nome")).setValue(QStringLiteral("x"));
    q.post();
    q.next();
    // Eight characters do not fit varchar(5). Posting accepts them, since the length is checked by
    // the server when the update runs.
    q.fieldByName(QStringLiteral("nome")).setValue(QStringLiteral("too long"));
    q.post();
    EXPECT_THROW(q.applyUpdates(), db::DbError);
    EXPECT_EQ(tdb->scalar(QStringLiteral("select string_agg(nome, ',' order by id) from kaldo.t_marca")), QStringLiteral("a,b"));
    // The edits are still pending after the failure, so the user could correct them and apply
    // again. cancelUpdates drops them and brings back the loaded values.
    EXPECT_TRUE(q.updatesPending());
    q.cancelUpdates();
    q.first();
    EXPECT_EQ(q.fieldByName(QStringLiteral("nome")).asString(), QStringLiteral("a"));
}

TEST_F(QueryDb, TwoThreadsShareTheConnection) {
    // The label worker and the screen run statements on the same connection at once.
    tdb->exec(QStringLiteral("CREATE TABLE kaldo.t_caixa (n integer, origem text)"));
    // libpq does not allow two threads to use one PGconn at the same time, so the layer has to
    // take turns between statements. Each thread counts just its own origem: after insert i it
    // must see i + 1 rows, which also shows that no result went to the other thread.
    auto work = [](const QString& who) {
        for (int i = 0; i < 200; ++i) {
            Query ins;
            ins.setSql(QStringLiteral("insert into kaldo.t_caixa values (:n, :o)"));
            ins.paramByName(QStringLiteral("n")).setAsInteger(i);
            ins.paramByName(QStringLiteral("o")).setAsString(who);
            ins.execSql();
            Query sel;
            sel.setSql(QStringLiteral("select count(*) c from kaldo.t_caixa where origem = :o"));
            sel.paramByName(QStringLiteral("o")).setAsString(who);
            sel.open();
            if (sel.fieldByName(QStringLiteral("c")).asInteger() != i + 1)
                throw std::runtime_error("lost row");
        }
    };
    std::exception_ptr err1, err2;
    // An exception that leaves a thread function ends the whole process, so it is kept and checked
    // after the join.
    std::thread a([&] { try { work(QStringLiteral("tela")); } catch (...) { err1 = std::current_exception(); } });
    std::thread b([&] { try { work(QStringLiteral("worker")); } catch (...) { err2 = std::current_exception(); } });
    a.join();
    b.join();
    EXPECT_FALSE(err1);
    EXPECT_FALSE(err2);
    EXPECT_EQ(tdb->scalar(QStringLiteral("select count(*) from kaldo.t_caixa")), QStringLiteral("400"));
}

TEST_F(QueryDb, LostConnectionIsAnErrorNotACrash) {
    // This test kills its session, so it uses a connection of its own instead of the one shared by
    // the suite.
    PGconn* own = tdb->connect();
    db::Database other(QStringLiteral("Perdida"));
    other.adopt(own);
    Query q(other);
    // The session ends itself while its own statement is running, so the query gets a broken
    // connection instead of a result.
    q.setSql(QStringLiteral("select pg_terminate_backend(pg_backend_pid())"));
    EXPECT_THROW(q.open(), db::ConnectionLost);
    q.setSql(QStringLiteral("select 1"));
    EXPECT_NO_THROW(q.open());  // the next statement brings the connection back
    // The reconnect kept the same PGconn, so own is still the pointer to free. Detaching first
    // keeps other from using it afterwards.
    other.detach();
    PQfinish(own);
    // A Database that was given no connection must report an error on open, not use a null
    // pointer.
    db::Database none(QStringLiteral("Nenhuma"));
    Query q2(none);
    q2.setSql(QStringLiteral("select 1"));
    EXPECT_THROW(q2.open(), db::DbError);
}

TEST_F(QueryDb, AdoptedConnectionStaysOpenAfterDetachAndClose) {
    PGconn* own = tdb->connect();
    {
        db::Database d(QStringLiteral("Host"));
        d.adopt(own);
        // Closing an adopted connection only lets go of it. It is then adopted again so that the
        // end of the block tests the destructor as well.
        d.close();
        EXPECT_FALSE(d.connected());
        d.adopt(own);
    }
    EXPECT_EQ(PQstatus(own), CONNECTION_OK);
    PQfinish(own);
}

}  // namespace

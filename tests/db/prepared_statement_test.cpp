// The query layer prepares each statement text once per session and afterwards sends
// only its values. What a plant can do to a session under the station (end it,
// discard its statements, change a table a statement reads) must never make a
// statement fail for good: it is prepared again. Runs as the demo operator.
#include "db/DataModule.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <memory>

using namespace db;

namespace {

class PreparedStatements : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        tdb = std::make_unique<testsupport::TestDatabase>();
        module = std::make_unique<TDataModule_Library>();
        tdb->exec(QStringLiteral(
            "CREATE TABLE kaldo.preparo_teste (id integer, nome varchar(20));"
            "GRANT SELECT, INSERT, UPDATE, DELETE ON kaldo.preparo_teste TO \"KALDO_USER\";"));
    }
    static void TearDownTestSuite() {
        module.reset();
        tdb.reset();
    }
    void SetUp() override {
        tdb->exec(QStringLiteral("DELETE FROM kaldo.preparo_teste; INSERT INTO kaldo.preparo_teste VALUES (1, 'um'), (2, 'dois')"));
        host = tdb->connect(QStringLiteral("OPERADOR"), testsupport::setting(QStringLiteral("KALDO_DEMO_PASSWORD")));
        module->Database1.adopt(host);
    }
    void TearDown() override {
        module->Database1.detach();
        PQfinish(host);
        tdb->exec(QStringLiteral("SET client_min_messages = warning; ALTER TABLE kaldo.preparo_teste DROP COLUMN IF EXISTS extra"));
    }

    // The name of row `id`, read the way every screen reads.
    static QString nome(double id) {
        Query q;
        q.addLine(QStringLiteral("SELECT /*PRG# 9999*/ nome FROM kaldo.preparo_teste"));
        q.addLine(QStringLiteral(" WHERE id = :id"));
        q.paramByName(QStringLiteral("id")).setAsFloat(id);
        q.open();
        return q.isEmpty() ? QString() : q.fieldByName(QStringLiteral("nome")).asString();
    }
    // Statements of this session's server that the layer prepared with the text.
    int naSessao(const QString& fragment) const {
        const QByteArray like = ("%" + fragment + "%").toUtf8();
        const char* values[] = {like.constData()};
        PGresult* r = PQexecParams(host, "SELECT count(*) FROM pg_prepared_statements WHERE statement LIKE $1", 1,
                                   nullptr, values, nullptr, nullptr, 0);
        const int n = PQresultStatus(r) == PGRES_TUPLES_OK ? atoi(PQgetvalue(r, 0, 0)) : -1;
        PQclear(r);
        return n;
    }
    static void semEfeito(PGconn* c, const char* sql) { PQclear(PQexec(c, sql)); }

    static inline std::unique_ptr<testsupport::TestDatabase> tdb;
    static inline std::unique_ptr<TDataModule_Library> module;
    PGconn* host = nullptr;
};

TEST_F(PreparedStatements, ATextIsPreparedOnceAndEachRunBindsItsOwnValues) {
    EXPECT_EQ(nome(1), QStringLiteral("um"));
    EXPECT_EQ(nome(2), QStringLiteral("dois"));
    EXPECT_EQ(nome(3), QString());
    EXPECT_EQ(naSessao(QStringLiteral("PRG# 9999")), 1);

    // The same text with a value of another type is a statement of its own.
    Query q;
    q.setSql(QStringLiteral("SELECT /*PRG# 9998*/ count(*) n FROM kaldo.preparo_teste WHERE id = :id"));
    q.paramByName(QStringLiteral("id")).setValue(QVariant(2.0));
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 1);
    q.paramByName(QStringLiteral("id")).setType(ParamType::Text).setAsString(QStringLiteral("1"));
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 1);
    q.paramByName(QStringLiteral("id")).clear();
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 0);

    // Writes inside a transaction, prepared or not yet, are the transaction's.
    for (int i = 0; i < 2; ++i) {
        Transaction t(module->Database1);
        Query u;
        u.setSql(QStringLiteral("UPDATE /*PRG# 9997*/ kaldo.preparo_teste SET nome = :nome WHERE id = 1"));
        u.paramByName(QStringLiteral("nome")).setAsString(QStringLiteral("volta%1").arg(i));
        u.execSql();
        EXPECT_EQ(u.rowsAffected(), 1);
        if (i == 0)
            t.rollback();
        else
            t.commit();
    }
    EXPECT_EQ(nome(1), QStringLiteral("volta1"));
}

TEST_F(PreparedStatements, ATextTheServerRefusesGivesItsErrorAndIsNotKept) {
    const int before = module->Database1.preparedCount();
    Query q;
    q.setSql(QStringLiteral("SELECT /*PRG# 9996*/ nome FROM kaldo.tabela_que_nao_existe WHERE id = :id"));
    q.paramByName(QStringLiteral("id")).setAsFloat(1);
    for (int i = 0; i < 2; ++i) {
        try {
            q.open();
            ADD_FAILURE() << "the statement ran";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("tabela_que_nao_existe"))) << e.what();
            EXPECT_EQ(e.sqlState(), QStringLiteral("42P01"));
        }
    }
    EXPECT_EQ(module->Database1.preparedCount(), before);
    EXPECT_EQ(nome(2), QStringLiteral("dois"));
}

// Each way a session can lose what was prepared on it, and the statement after it.
TEST_F(PreparedStatements, StatementsTheSessionLostArePreparedAgain) {
    EXPECT_EQ(nome(1), QStringLiteral("um"));

    // The host discards its session's state on the handle it lent us.
    semEfeito(host, "DISCARD ALL");
    EXPECT_EQ(nome(1), QStringLiteral("um"));
    semEfeito(host, "DEALLOCATE ALL");
    EXPECT_EQ(nome(2), QStringLiteral("dois"));
    EXPECT_EQ(naSessao(QStringLiteral("PRG# 9999")), 1);

    // The server ends the session between two statements: the next one finds it gone,
    // resets it, is prepared on the new one, and what was read once for the old session
    // is read again.
    module->Database1.setSessionValue(QStringLiteral("lida"), 1);
    tdb->terminateBackendOf(host);
    EXPECT_EQ(nome(1), QStringLiteral("um"));
    EXPECT_EQ(naSessao(QStringLiteral("PRG# 9999")), 1);
    EXPECT_FALSE(module->Database1.sessionValue(QStringLiteral("lida")).isValid());

    // A session the server discarded inside a transaction: that statement fails with
    // the server's text, the transaction ends and the next statement works.
    {
        Transaction t(module->Database1);
        semEfeito(host, "DEALLOCATE ALL");
        EXPECT_THROW(nome(1), DbError);
    }
    EXPECT_EQ(nome(1), QStringLiteral("um"));
}

TEST_F(PreparedStatements, ASchemaChangeUnderAPreparedStatementIsAbsorbed) {
    Query q;
    q.setSql(QStringLiteral("SELECT /*PRG# 9995*/ * FROM kaldo.preparo_teste WHERE id = :id"));
    q.paramByName(QStringLiteral("id")).setAsFloat(1);
    q.open();
    EXPECT_EQ(q.fieldCount(), 2);

    // Another session adds a column: the result's shape changed under the statement.
    tdb->exec(QStringLiteral("ALTER TABLE kaldo.preparo_teste ADD COLUMN extra integer DEFAULT 7"));
    q.open();
    ASSERT_EQ(q.fieldCount(), 3);
    EXPECT_EQ(q.fieldByName(QStringLiteral("extra")).asInteger(), 7);
    EXPECT_EQ(nome(1), QStringLiteral("um"));

    // An index the plan used goes away: the server plans again by itself.
    tdb->exec(QStringLiteral("CREATE INDEX preparo_teste_id ON kaldo.preparo_teste (id)"));
    EXPECT_EQ(nome(2), QStringLiteral("dois"));
    tdb->exec(QStringLiteral("DROP INDEX kaldo.preparo_teste_id"));
    EXPECT_EQ(nome(2), QStringLiteral("dois"));
}

}  // namespace

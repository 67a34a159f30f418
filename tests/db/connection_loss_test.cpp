// A host connection the server drops under the station: the statement under way
// fails with one clear text, the next one finds the connection reset on the same
// handle with the session prepared again; nothing is sent twice and an open
// transaction is never half kept. The connection is the demo operator's, so the
// preparation also proves its grants.
#include "db/DataModule.h"
#include "db/Query.h"
#include "db/Services.h"
#include "db/Transaction.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <memory>

using namespace db;

namespace {

const QString kLostText =
    QStringLiteral("Conexão com o banco de dados perdida. Tente novamente; se persistir, chame o suporte.");

class ConnectionLoss : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        tdb = std::make_unique<testsupport::TestDatabase>();
        module = std::make_unique<TDataModule_Library>();
        tdb->exec(QStringLiteral(
            "CREATE TABLE kaldo.perda_teste (n integer);"
            "CREATE SEQUENCE kaldo.perda_envios; SELECT nextval('kaldo.perda_envios');"
            // Counts every time the server runs an insert; 99 takes its own session down.
            "CREATE FUNCTION kaldo.perda_teste_envio() RETURNS trigger LANGUAGE plpgsql AS $$"
            "BEGIN PERFORM nextval('kaldo.perda_envios');"
            "  IF NEW.n = 99 THEN PERFORM pg_terminate_backend(pg_backend_pid()); PERFORM pg_sleep(5); END IF;"
            "  RETURN NEW; END $$;"
            "CREATE TRIGGER perda_teste_envio BEFORE INSERT ON kaldo.perda_teste"
            "  FOR EACH ROW EXECUTE FUNCTION kaldo.perda_teste_envio();"
            "GRANT SELECT, INSERT, DELETE ON kaldo.perda_teste TO \"KALDO_USER\";"
            "GRANT USAGE, SELECT ON SEQUENCE kaldo.perda_envios TO \"KALDO_USER\";"));
    }
    static void TearDownTestSuite() {
        module.reset();
        tdb.reset();
    }
    void SetUp() override {
        tdb->exec(QStringLiteral("DELETE FROM kaldo.perda_teste"));
        host = tdb->connect(QStringLiteral("OPERADOR"), testsupport::setting(QStringLiteral("KALDO_DEMO_PASSWORD")));
        // What the host does on its connection before it hands it over.
        run(host, "select kaldo.set_nls_parameters()");
        run(host, "select pkg_kaldo.set_empresa(1)");
        module->Database1.adopt(host);
        module->Database1.setParams({QStringLiteral("DEFAULT COMPANY=1")});
        module->rememberCompany();
    }
    void TearDown() override {
        tdb->acceptConnections(true);
        module->Database1.detach();
        PQfinish(host);
    }

    static void run(PGconn* c, const char* sql) {
        PGresult* r = PQexec(c, sql);
        PQclear(r);
    }
    // One value through the shared connection, as any screen reads it.
    static QString value(const QString& sql) {
        Query q;
        q.setSql(sql);
        q.open();
        return q.isEmpty() ? QString() : q.field(0).asString();
    }
    static void exec(const QString& sql) {
        Query q;
        q.setSql(sql);
        q.execSql();
    }
    // The statement fails with the operator's text; returns what the driver said.
    static QString expectLost(const std::function<void()>& action) {
        try {
            action();
        } catch (const ConnectionLost& e) {
            EXPECT_EQ(e.message(), kLostText);
            EXPECT_EQ(QString::fromUtf8(e.what()), kLostText);
            EXPECT_FALSE(e.driverText().isEmpty());
            return e.driverText();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "other error: " << e.what();
            return {};
        }
        ADD_FAILURE() << "the statement ran";
        return {};
    }
    static QString rows() {
        return tdb->scalar(QStringLiteral("SELECT coalesce(string_agg(n::text, ',' ORDER BY n), '') FROM kaldo.perda_teste"));
    }
    static QString sent() { return tdb->scalar(QStringLiteral("SELECT last_value FROM kaldo.perda_envios")); }

    static inline std::unique_ptr<testsupport::TestDatabase> tdb;
    static inline std::unique_ptr<TDataModule_Library> module;
    PGconn* host = nullptr;
};

TEST_F(ConnectionLoss, TheActionUnderWayFailsClearlyAndTheNextFindsTheSessionPrepared) {
    module->SetEmpresa(7);
    exec(QStringLiteral("SELECT set_config('lc_numeric', 'C.UTF-8', false)"));  // off the suite's format
    const int pidBefore = PQbackendPID(host);

    // The session dies under the statement: that one fails.
    const QString driver = expectLost([] { exec(QStringLiteral("INSERT INTO kaldo.perda_teste VALUES (99)")); });
    EXPECT_TRUE(driver.contains(QStringLiteral("terminating connection")) ||
                driver.contains(QStringLiteral("server closed the connection")))
        << driver.toStdString();

    // The next action: same handle, a new session, prepared as the host prepares it.
    EXPECT_EQ(EmpresaAtual(), 7);
    EXPECT_EQ(module->Database1.handle(), host);
    EXPECT_EQ(PQstatus(host), CONNECTION_OK) << "the host's own handle works again too";
    EXPECT_NE(PQbackendPID(host), pidBefore);
    EXPECT_EQ(value(QStringLiteral("SELECT current_setting('lc_numeric')")), QStringLiteral("C"));
    EXPECT_TRUE(value(QStringLiteral("SELECT current_setting('datestyle')")).startsWith(QStringLiteral("ISO")));
    EXPECT_EQ(UsuarioBanco(), QStringLiteral("OPERADOR"));

    // Held across a loss by a caller that needs several statements on one session.
    {
        auto lock = module->Database1.lock();
        expectLost([] { exec(QStringLiteral("INSERT INTO kaldo.perda_teste VALUES (99)")); });
        exec(QStringLiteral("INSERT INTO kaldo.perda_teste VALUES (2)"));
    }
    EXPECT_EQ(rows(), QStringLiteral("2"));
}

// A session the server ended while nothing ran (between two boxes): the next
// statement notices before sending and runs on the reset, prepared session.
TEST_F(ConnectionLoss, ASessionEndedBetweenStatementsCostsTheNextStatementNothing) {
    module->SetEmpresa(7);
    const quint64 generation = module->Database1.sessionGeneration();
    const int pidBefore = PQbackendPID(host);
    tdb->terminateBackendOf(host);
    const QString before = sent();
    exec(QStringLiteral("INSERT INTO kaldo.perda_teste VALUES (1)"));
    EXPECT_EQ(sent().toInt(), before.toInt() + 1) << "sent once";
    EXPECT_EQ(rows(), QStringLiteral("1"));
    EXPECT_NE(PQbackendPID(host), pidBefore);
    EXPECT_EQ(module->Database1.sessionGeneration(), generation + 1);
    EXPECT_EQ(EmpresaAtual(), 7);

    // Inside a transaction the same loss takes the transaction: its next statement
    // fails and nothing of it runs on the new session.
    {
        Transaction t(module->Database1);
        exec(QStringLiteral("INSERT INTO kaldo.perda_teste VALUES (2)"));
        tdb->terminateBackendOf(host);
        expectLost([] { exec(QStringLiteral("INSERT INTO kaldo.perda_teste VALUES (3)")); });
        expectLost([] { exec(QStringLiteral("INSERT INTO kaldo.perda_teste VALUES (4)")); });
    }
    exec(QStringLiteral("INSERT INTO kaldo.perda_teste VALUES (5)"));
    EXPECT_EQ(rows(), QStringLiteral("1,5"));
}

TEST_F(ConnectionLoss, AStatementThatMetTheLossIsNeverSentAgain) {
    const QString before = sent();
    // The server runs the insert and the session dies under it: outcome unknown.
    expectLost([] { exec(QStringLiteral("INSERT INTO kaldo.perda_teste VALUES (99)")); });
    EXPECT_EQ(sent().toInt(), before.toInt() + 1) << "the layer sent it again";
    EXPECT_EQ(rows(), QString());

    exec(QStringLiteral("INSERT INTO kaldo.perda_teste VALUES (1)"));
    EXPECT_EQ(sent().toInt(), before.toInt() + 2);
    EXPECT_EQ(rows(), QStringLiteral("1"));
}

TEST_F(ConnectionLoss, ATransactionOpenAtTheLossIsReportedFailedAndNothingOfItKept) {
    {
        auto lock = module->Database1.lock();
        exec(QStringLiteral("BEGIN"));
        exec(QStringLiteral("INSERT INTO kaldo.perda_teste VALUES (10)"));
        tdb->terminateBackendOf(host);
        expectLost([] { exec(QStringLiteral("INSERT INTO kaldo.perda_teste VALUES (11)")); });
        // The rest of that transaction must not run on the new session one by one.
        expectLost([] { exec(QStringLiteral("INSERT INTO kaldo.perda_teste VALUES (12)")); });
        expectLost([] { exec(QStringLiteral("/*PRG# 1*/ COMMIT")); });
    }
    EXPECT_EQ(rows(), QString());
    exec(QStringLiteral("INSERT INTO kaldo.perda_teste VALUES (13)"));
    EXPECT_EQ(rows(), QStringLiteral("13"));

    // Rolled back by its owner: the connection goes on at once.
    exec(QStringLiteral("BEGIN"));
    exec(QStringLiteral("INSERT INTO kaldo.perda_teste VALUES (20)"));
    tdb->terminateBackendOf(host);
    expectLost([] { exec(QStringLiteral("INSERT INTO kaldo.perda_teste VALUES (21)")); });
    exec(QStringLiteral("ROLLBACK"));
    exec(QStringLiteral("INSERT INTO kaldo.perda_teste VALUES (22)"));
    EXPECT_EQ(rows(), QStringLiteral("13,22"));
}

TEST_F(ConnectionLoss, CachedEditsStayPendingWhenTheirTransactionIsLost) {
    Query q;
    q.setSql(QStringLiteral("SELECT n FROM kaldo.perda_teste"));
    q.insertSql = {QStringLiteral("INSERT INTO kaldo.perda_teste (n) VALUES (:N)")};
    q.setCachedUpdates(true);
    q.open();
    q.append();
    q.fieldByName(QStringLiteral("N")).setValue(98);
    q.post();
    q.append();
    q.fieldByName(QStringLiteral("N")).setValue(99);  // the server goes while writing this one
    q.post();
    expectLost([&] { q.applyUpdates(); });
    EXPECT_TRUE(q.updatesPending());
    EXPECT_EQ(rows(), QString());

    q.last();
    q.edit();
    q.fieldByName(QStringLiteral("N")).setValue(97);
    q.post();
    q.applyUpdates();
    EXPECT_FALSE(q.updatesPending());
    EXPECT_EQ(rows(), QStringLiteral("97,98"));
}

TEST_F(ConnectionLoss, ADatabaseThatStaysDownFailsEachActionAndIsRejoinedWhenBack) {
    module->SetEmpresa(7);
    tdb->terminateBackendOf(host);
    tdb->acceptConnections(false);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QString driver = expectLost([] { exec(QStringLiteral("INSERT INTO kaldo.perda_teste VALUES (5)")); });
        if (i > 0) {  // the reset itself is refused
            EXPECT_TRUE(driver.contains(QStringLiteral("not currently accepting connections"))) << driver.toStdString();
        }
    }
    tdb->acceptConnections(true);

    EXPECT_EQ(EmpresaAtual(), 7);
    EXPECT_EQ(rows(), QString()) << "a failed action was written after all";
    exec(QStringLiteral("INSERT INTO kaldo.perda_teste VALUES (5)"));
    EXPECT_EQ(rows(), QStringLiteral("5"));
}

// The company the session gets back is the one it had, also when the host's
// parameter list names another.
TEST_F(ConnectionLoss, TheResetSessionKeepsTheCompanyItHadNotTheDefault) {
    module->Database1.setParams({QStringLiteral("DEFAULT COMPANY=3")});
    module->SetEmpresa(5);
    expectLost([] { exec(QStringLiteral("INSERT INTO kaldo.perda_teste VALUES (99)")); });
    EXPECT_EQ(EmpresaAtual(), 5);
    tdb->terminateBackendOf(host);
    EXPECT_EQ(EmpresaAtual(), 5);
}


// The measured fault: a transaction of the worker whose session died inside it left
// every later statement failing, also after the reconnect.
TEST_F(ConnectionLoss, ATransactionWhoseSessionDiedLetsTheNextStatementRun) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        {
            Transaction t(module->Database1);
            exec(QStringLiteral("INSERT INTO kaldo.perda_teste VALUES (10)"));
            t.savepoint("depois_de_10");
            expectLost([] { exec(QStringLiteral("INSERT INTO kaldo.perda_teste VALUES (99)")); });
            expectLost([&] { t.commit(); });
            EXPECT_FALSE(t.active());
        }
        exec(QStringLiteral("INSERT INTO kaldo.perda_teste VALUES (11)"));
        {
            // Left without a commit: the rollback ends the lost transaction quietly.
            Transaction t(module->Database1);
            expectLost([] { exec(QStringLiteral("INSERT INTO kaldo.perda_teste VALUES (99)")); });
        }
        Transaction t(module->Database1);
        exec(QStringLiteral("INSERT INTO kaldo.perda_teste VALUES (12)"));
        t.savepoint("s");
        exec(QStringLiteral("INSERT INTO kaldo.perda_teste VALUES (13)"));
        t.rollbackTo("s");
        t.commit();
    }
    EXPECT_EQ(rows(), QStringLiteral("11,11,12,12"));
}

// Key lists live in the session: a reset session gets them back before the
// statement that found the loss reads them, and the listeners run after that.
TEST_F(ConnectionLoss, AResetSessionGetsItsKeyListsBackBeforeTheNextStatement) {
    LimpaClausulaIn(9);
    InsereClausulaIn(9, 2001.0);
    InsereClausulaIn(9, 2011.0);
    LimpaClausulaIn(0);
    InsereClausulaIn(0, QStringLiteral("D"));
    QString seenByListener;
    // The reset session proved the role password before the listeners ran: the
    // station's rows are there for them.
    bool gateBeforeListener = false;
    QString boxesSeenByListener;
    const int id = module->Database1.addSessionListener([&](Database& d) {
        seenByListener = value(QStringLiteral("SELECT string_agg(CAST(numero AS text), ',' ORDER BY numero) FROM kaldo.clausula_in WHERE chave = 9"));
        gateBeforeListener = d.estacaoHabilitada();
        boxesSeenByListener = value(QStringLiteral("SELECT CAST(sign(count(*)) AS text) FROM kaldo_pcp.lote_entrada"));
    });
    const auto lists = [] {
        return value(QStringLiteral("SELECT string_agg(chave || '=' || coalesce(CAST(numero AS text), caracter), ',' ORDER BY chave, numero)"
                                    "  FROM kaldo.clausula_in"));
    };
    EXPECT_EQ(lists(), QStringLiteral("0=D,9=2001,9=2011"));

    tdb->terminateBackendOf(host);
    EXPECT_EQ(lists(), QStringLiteral("0=D,9=2001,9=2011"));
    EXPECT_EQ(seenByListener, QStringLiteral("2001,2011"));
    EXPECT_TRUE(gateBeforeListener);
    EXPECT_EQ(boxesSeenByListener, QStringLiteral("1"));

    // A key cleared and written again is replayed as it is now, not as it was.
    LimpaClausulaIn(9);
    InsereClausulaIn(9, 2012.0);
    seenByListener.clear();
    expectLost([] { exec(QStringLiteral("INSERT INTO kaldo.perda_teste VALUES (99)")); });
    EXPECT_EQ(lists(), QStringLiteral("0=D,9=2012"));
    EXPECT_EQ(seenByListener, QStringLiteral("2012"));
    module->Database1.removeSessionListener(id);
    LimpaClausulaIn(0);
    LimpaClausulaIn(9);
}

}  // namespace

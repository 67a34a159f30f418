// Two stations closing items of one order at the same moment, step by step on two
// sessions of their own: the order is closed by whichever decides last, and once.
// Each station runs the statements of the check as the station does (one transaction
// per check), interleaved as the test says.
#include "db/Query.h"
#include "station/SaldoProducaoSql.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QDeadlineTimer>
#include <QThread>

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// One station's session. Statements take their values in the order of the names.
class Estacao {
public:
    explicit Estacao(PGconn* c) : m_c(c) {}
    ~Estacao() { PQfinish(m_c); }
    int pid() const { return PQbackendPID(m_c); }

    void executa(const QStringList& sql, const QStringList& valores = {}) {
        envia(sql, valores);
        recebe();
    }
    // Sends and returns at once; recebe() waits for the answer.
    void envia(const QStringList& sql, const QStringList& valores = {}) {
        const db::ParsedSql p = db::parseSql(sql.join('\n'));
        std::vector<QByteArray> textos;
        for (const QString& v : valores)
            textos.push_back(v.toUtf8());
        std::vector<const char*> ptrs;
        for (const QByteArray& t : textos)
            ptrs.push_back(t.constData());
        if (!PQsendQueryParams(m_c, p.text.constData(), int(ptrs.size()), nullptr, ptrs.data(), nullptr, nullptr, 0))
            throw std::runtime_error(PQerrorMessage(m_c));
    }
    void recebe() {
        std::string erro;
        while (PGresult* r = PQgetResult(m_c)) {
            const auto st = PQresultStatus(r);
            if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
                erro = PQresultErrorMessage(r);
            PQclear(r);
        }
        if (!erro.empty())
            throw std::runtime_error(erro);
    }

private:
    PGconn* m_c;
};

class SaldoConcorrenciaTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { tdb = std::make_unique<testsupport::TestDatabase>(); }
    static void TearDownTestSuite() { tdb.reset(); }
    void SetUp() override {
        tdb->pinClock(QStringLiteral("2024-03-10 12:00:00"));
        // Order 2003 is Fígado and Coração here: its other demo items (the product entry's) are done.
        tdb->exec(QStringLiteral("UPDATE kaldo_pcp.item_tabela_pcp SET situacao = 'C' "
                                 "WHERE id_tabela_pcp = 2003 AND id_item_tabela_pcp NOT IN (200301, 200302)"));
        // Every change of order 2003 is written down.
        tdb->exec(QStringLiteral(
            "CREATE TABLE kaldo.teste_alteracao_ordem (situacao varchar(1));"
            "CREATE FUNCTION kaldo.teste_anota_ordem() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER AS $$"
            " BEGIN INSERT INTO kaldo.teste_alteracao_ordem VALUES (NEW.situacao); RETURN NEW; END $$;"
            "CREATE TRIGGER teste_anota_ordem AFTER UPDATE ON kaldo_pcp.tabela_pcp FOR EACH ROW"
            " WHEN (NEW.id_tabela_pcp = 2003) EXECUTE FUNCTION kaldo.teste_anota_ordem();"));
        const QString senha = testsupport::setting(QStringLiteral("KALDO_DEMO_PASSWORD"));
        a = std::make_unique<Estacao>(tdb->connect(QStringLiteral("SUPERVISOR"), senha));
        b = std::make_unique<Estacao>(tdb->connect(QStringLiteral("OPERADOR"), senha));
    }
    void TearDown() override {
        a.reset();
        b.reset();
        tdb->exec(QStringLiteral(
            "DROP TRIGGER teste_anota_ordem ON kaldo_pcp.tabela_pcp;"
            "DROP FUNCTION kaldo.teste_anota_ordem();"
            "DROP TABLE kaldo.teste_alteracao_ordem;"
            "UPDATE kaldo_pcp.item_tabela_pcp SET situacao = 'A' WHERE id_tabela_pcp = 2003;"
            "UPDATE kaldo_pcp.tabela_pcp SET situacao = 'A', data_encerramento = NULL WHERE id_tabela_pcp = 2003;"));
        tdb->pinClock(QString());
    }

    static void fechaItem(Estacao& e, const char* item, const char* produto) {
        e.executa(QStringList{QStringLiteral("BEGIN")});
        e.executa(station::sql::encerraItem(), {QString::fromLatin1(item), QString::fromLatin1(produto)});
    }
    // Waits until the session waits for a lock another one holds.
    static void esperaTrava(const Estacao& e) {
        QDeadlineTimer prazo(10000);
        const QString sql = QStringLiteral("SELECT wait_event_type FROM pg_stat_activity WHERE pid = %1").arg(e.pid());
        while (tdb->scalar(sql) != QLatin1String("Lock")) {
            ASSERT_FALSE(prazo.hasExpired()) << "the second station never waited";
            QThread::msleep(10);
        }
    }
    static QString alteracoes() {
        return tdb->scalar(QStringLiteral("SELECT string_agg(situacao, '' ORDER BY ctid) FROM kaldo.teste_alteracao_ordem"));
    }
    static QString situacao(const QString& sql) { return tdb->scalar(sql); }

    static inline std::unique_ptr<testsupport::TestDatabase> tdb;
    std::unique_ptr<Estacao> a, b;
};

TEST_F(SaldoConcorrenciaTest, TheLastTwoItemsClosedAtOnceCloseTheOrderOnce) {
    fechaItem(*a, "200301", "3001");
    fechaItem(*b, "200302", "3002");
    // A decides while B's item is not yet closed for anyone else: the order stays open.
    a->executa(station::sql::encerraOrdem(), {QStringLiteral("2003")});
    // B has to wait for A's decision, and then sees A's item closed.
    b->envia(station::sql::encerraOrdem(), {QStringLiteral("2003")});
    esperaTrava(*b);
    a->executa(QStringList{QStringLiteral("COMMIT")});
    b->recebe();
    b->executa(QStringList{QStringLiteral("COMMIT")});

    EXPECT_EQ(situacao(QStringLiteral("SELECT situacao || ' ' || to_char(data_encerramento, 'DD/MM/YYYY HH24:MI') "
                                      "FROM kaldo_pcp.tabela_pcp WHERE id_tabela_pcp = 2003")),
              QStringLiteral("E 10/03/2024 12:00"));
    EXPECT_EQ(alteracoes(), QStringLiteral("E"));
}

TEST_F(SaldoConcorrenciaTest, OneItemCheckedByTwoStationsAtOnceEndsClosedAndTheOrderClosedOnce) {
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.item_tabela_pcp SET situacao = 'C' WHERE id_item_tabela_pcp = 200301"));
    fechaItem(*a, "200302", "3002");
    b->executa(QStringList{QStringLiteral("BEGIN")});
    b->envia(station::sql::encerraItem(), {QStringLiteral("200302"), QStringLiteral("3002")});
    esperaTrava(*b);
    a->executa(station::sql::encerraOrdem(), {QStringLiteral("2003")});
    a->executa(QStringList{QStringLiteral("COMMIT")});
    b->recebe();
    b->executa(station::sql::encerraOrdem(), {QStringLiteral("2003")});
    b->executa(QStringList{QStringLiteral("COMMIT")});

    EXPECT_EQ(situacao(QStringLiteral("SELECT situacao FROM kaldo_pcp.item_tabela_pcp WHERE id_item_tabela_pcp = 200302")),
              QStringLiteral("C"));
    EXPECT_EQ(situacao(QStringLiteral("SELECT situacao FROM kaldo_pcp.tabela_pcp WHERE id_tabela_pcp = 2003")),
              QStringLiteral("E"));
    EXPECT_EQ(alteracoes(), QStringLiteral("E"));
}

TEST_F(SaldoConcorrenciaTest, AnOrderWithAnItemLeftIsNotClosed) {
    // Items left out of scheduling ("P") are not closed: the order waits for them.
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.item_tabela_pcp SET situacao = 'P' WHERE id_item_tabela_pcp = 200301"));
    fechaItem(*a, "200302", "3002");
    a->executa(station::sql::encerraOrdem(), {QStringLiteral("2003")});
    a->executa(QStringList{QStringLiteral("COMMIT")});
    EXPECT_EQ(situacao(QStringLiteral("SELECT situacao FROM kaldo_pcp.tabela_pcp WHERE id_tabela_pcp = 2003")),
              QStringLiteral("A"));
    // An unknown order is nothing to close.
    a->executa(station::sql::encerraOrdem(), {QStringLiteral("987654")});
    EXPECT_EQ(alteracoes(), QString());
}

}  // namespace

// Two stations copying the same box at the same moment, each worker on its own session
// of the demo operator: the box's copy limit holds, because the worker counts the
// copies again under the box's row lock before it marks and records its copy.
#include "worker_fixture.h"

#include <QElapsedTimer>

using namespace labeltest;

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }
std::string juntos(const std::vector<QString>& v) {
    QStringList l(v.begin(), v.end());
    return l.join(QLatin1Char('\n')).toStdString();
}

class WorkerSegundaVia : public WorkerTest {
protected:
    static void SetUpTestSuite() {
        WorkerTest::SetUpTestSuite();
        estacaoB = std::make_unique<db::Database>(QStringLiteral("Estacao_B"));
        PGconn* c = tdb->connect(QStringLiteral("OPERADOR"), testsupport::setting(QStringLiteral("KALDO_DEMO_PASSWORD")));
        conns.push_back(c);
        estacaoB->adopt(c);
    }
    static void TearDownTestSuite() {
        labels::waitForAllWorkers();
        estacaoB.reset();
        WorkerTest::TearDownTestSuite();
    }

    // A recorded box with `copias` second copies already made and its flag.
    static QString caixaCopiada(qint64 id, int copias, int segundaVia) {
        const QString numero = QStringLiteral("SV%1").arg(id);
        tdb->exec(u("INSERT INTO kaldo_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, id_item_tabela_pcp, "
                    "sequencial_produto, numero_caixa, quantidade, peso, producao, segunda_via) "
                    "VALUES (%1, 2001, 200101, 1001, '%2', 8, 20, 1, %3);"
                    "INSERT INTO kaldo_pcp.segunda_via (id_lote_entrada, id_motivo_segunda_via, estacao) "
                    "SELECT %1, 1, 'OUTRA' FROM generate_series(1, %4)")
                      .arg(id)
                      .arg(numero)
                      .arg(segundaVia)
                      .arg(copias));
        return numero;
    }
    // The second copy a station asks for, under the company's limit of 2.
    static TEtiqueta copia(const QString& numero, qint64 id, const QString& estacao) {
        TEtiqueta e;
        e.seta2ViaImpressa = true;
        e.imprimeTesteira = true;
        e.qtdEtiquetas = 1;
        e.numeroCaixa = numero;
        e.idLoteEntrada = double(id);
        e.idMotivoSegundaVia = 2;
        e.limiteSegundaVia = 2;
        e.nomeTerminal = estacao;
        e.idLayoutImpressao = 1;
        // Two stations' workers share no print lock.
        e.usaSpoolImpressora = true;
        return e;
    }

    static inline std::unique_ptr<db::Database> estacaoB;
};

// Limit 2. A box with one copy whose copy printed, and a box with two copies whose
// last copy did not print (flag 0, copied even at the limit): both stations passed the
// station's count. The box row is held by a third session until both workers wait on
// it, so they mark at the same moment: one copy printed and recorded, the other
// refused with the limit message, nothing printed, no history row.
TEST_F(WorkerSegundaVia, TwoStationsCopyingOneBoxAtOnceStayWithinTheLimit) {
    const struct {
        qint64 id;
        int copias;
        int segundaVia;
    } casos[] = {{993000001, 1, 1}, {993000002, 2, 0}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.id);
        screen = std::make_shared<RecordingScreen>();
        renderer = std::make_shared<ScriptedRenderer>();
        const QString numero = caixaCopiada(c.id, c.copias, c.segundaVia);

        PGconn* trava = tdb->connect(QStringLiteral("SUPERVISOR"), testsupport::setting(QStringLiteral("KALDO_DEMO_PASSWORD")));
        PQclear(PQexec(trava, "BEGIN"));
        PGresult* r = PQexec(trava, QStringLiteral("SELECT 1 FROM kaldo_pcp.lote_entrada WHERE numero_caixa = '%1' FOR UPDATE")
                                        .arg(numero)
                                        .toUtf8()
                                        .constData());
        ASSERT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQerrorMessage(trava);
        PQclear(r);

        TEtiqueta b = copia(numero, c.id, QStringLiteral("ESTACAO-B"));
        b.dataBaseName = QStringLiteral("Estacao_B");
        auto wa = TGeraEtiquetaTesteira::CriarEtq(copia(numero, c.id, QStringLiteral("ESTACAO-A")), false, parts());
        auto wb = TGeraEtiquetaTesteira::CriarEtq(std::move(b), false, parts());
        QElapsedTimer t;
        t.start();
        while (count(u("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                       "AND wait_event_type = 'Lock' AND upper(usename) = 'OPERADOR'")) < 2 &&
               t.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);  // the workers' screen steps
        EXPECT_LT(t.elapsed(), 20000) << "both workers wait on the box: "
                                       << scalar(u("SELECT string_agg(usename || ':' || coalesce(wait_event_type, '-') || ':' || "
                                                   "coalesce(wait_event, '-') || ':' || state || ':' || left(query, 60), E'\\n') "
                                                   "FROM pg_stat_activity WHERE datname = current_database()"))
                                              .toStdString();
        PQclear(PQexec(trava, "COMMIT"));
        PQfinish(trava);
        EXPECT_TRUE(wa->WaitFor(std::chrono::seconds(60)));
        EXPECT_TRUE(wb->WaitFor(std::chrono::seconds(60)));

        EXPECT_EQ(count(u("SELECT count(*) FROM kaldo_pcp.segunda_via WHERE id_lote_entrada = %1").arg(c.id)), c.copias + 1);
        EXPECT_EQ(count(u("SELECT count(*) FROM kaldo_pcp.segunda_via WHERE id_lote_entrada = %1 AND id_motivo_segunda_via = 2 "
                          "AND estacao IN ('ESTACAO-A', 'ESTACAO-B')")
                            .arg(c.id)),
                  1);
        EXPECT_EQ(juntos(renderer->printedBoxes()), numero.toStdString());
        EXPECT_EQ(juntos(screen->messages()),
                  (u("15|1|A quantidade permitida de 2° Via para etiqueta \"") + numero + u("\" foi atingida. Limite: 2"))
                      .toStdString());
        EXPECT_EQ(scalar(u("SELECT segunda_via FROM kaldo_pcp.lote_entrada WHERE numero_caixa = '%1'").arg(numero)), u("1"));
        EXPECT_TRUE(screen->errors().empty());
    }
}

}  // namespace

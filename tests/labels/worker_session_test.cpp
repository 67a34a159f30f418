// A worker whose database session the server ends (pg_terminate_backend) inside a
// box's transaction, during its undo, or between two boxes: no box stays recorded
// without its label or without its motive row, and the next box records and prints
// once on the same connection.
#include "worker_fixture.h"

#include "labels/PrintLock.h"
#include "labels/ProductionRecord.h"

using namespace labeltest;

namespace {

using Strings = std::vector<QString>;

const QString kProblemas = QStringLiteral("Problemas ao gerar Etiqueta Testeira! \r");

class WorkerSession : public WorkerTest {
protected:
    void SetUp() override {
        WorkerTest::SetUp();
        tdb->exec(QStringLiteral("CREATE SEQUENCE IF NOT EXISTS public.derruba_vez; "
                                 "SELECT setval('public.derruba_vez', 1, false)"));
    }
    void TearDown() override {
        tdb->exec(QStringLiteral("DROP TRIGGER IF EXISTS derruba ON kaldo_pcp.lote_entrada; "
                                 "DROP TRIGGER IF EXISTS derruba ON kaldo_pcp.lote_entrada_nao_impressa; "
                                 "DROP TRIGGER IF EXISTS derruba ON kaldo_pcp.lote_entrada_lote_abate; "
                                 "DROP FUNCTION IF EXISTS public.derruba()"));
    }
    // The server ends the session of the statement that fires `event` on `table`,
    // the first time only (a sequence: what the dying transaction wrote is undone).
    static void derrubaNa(const QString& table, const QString& event) {
        tdb->exec(QStringLiteral(
                      "CREATE OR REPLACE FUNCTION public.derruba() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER AS $f$ "
                      "BEGIN IF nextval('public.derruba_vez') = 1 THEN PERFORM pg_terminate_backend(pg_backend_pid()); "
                      "PERFORM pg_sleep(5); END IF; RETURN NULL; END $f$; "
                      "CREATE TRIGGER derruba AFTER %2 ON %1 FOR EACH ROW EXECUTE FUNCTION public.derruba();")
                      .arg(table, event));
    }
    static int recorded(const QString& box) {
        return count(QStringLiteral("SELECT count(*) FROM kaldo_pcp.lote_entrada WHERE numero_caixa = '%1'").arg(box));
    }
    static int motives(const QString& box) {
        return count(
            QStringLiteral("SELECT count(*) FROM kaldo_pcp.lote_entrada_nao_impressa WHERE numero_caixa = '%1'").arg(box));
    }
    // The box after a fault: recorded once, printed once, nothing shown.
    void nextBoxPrints(qint64 number, const QString& box) {
        WorkerTest::SetUp();
        nextBoxNumber(number);
        run(boxRequest());
        EXPECT_EQ(renderer->printedBoxes(), Strings{box});
        EXPECT_EQ(recorded(box), 1);
        EXPECT_EQ(motives(box), 0);
        EXPECT_TRUE(screen->messages().empty()) << screen->messages().front().toStdString();
        EXPECT_TRUE(screen->errors().empty()) << screen->errors().front().toStdString();
        EXPECT_FALSE(labels::printLock().held());
    }
};

TEST_F(WorkerSession, EndedInsideTheSlaughterLotStepTheBoxIsUndoneWithItsMotive) {
    derrubaNa(QStringLiteral("kaldo_pcp.lote_entrada_lote_abate"), QStringLiteral("INSERT"));
    tdb->exec(QStringLiteral("INSERT INTO kaldo_pec.lote_abate (id_lote_abate, numero_lote, sequencia, codigo_empresa) "
                             "VALUES (14, 241014, 114, 1) ON CONFLICT DO NOTHING"));
    nextBoxNumber(5000);
    TEtiqueta e = boxRequest();
    e.atualizaLoteAbate = 1;
    e.listaLoteAbate = std::vector<labels::TLoteAbate>{{14, 3}};
    run(e);

    const QString box = QStringLiteral("0000050004567");
    EXPECT_TRUE(renderer->calls().empty());
    EXPECT_EQ(recorded(box), 0) << "a box without its label";
    ASSERT_EQ(motives(box), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT motivo FROM kaldo_pcp.lote_entrada_nao_impressa WHERE numero_caixa = '%1'").arg(box)),
              QStringLiteral("06-") + kProblemas + db::ConnectionLost::operatorText());
    EXPECT_EQ(screen->messages(), Strings{QStringLiteral("12|1|") + kProblemas + db::ConnectionLost::operatorText()});
    EXPECT_TRUE(screen->errors().empty()) << screen->errors().front().toStdString();

    nextBoxPrints(5010, QStringLiteral("0000050104567"));
}

TEST_F(WorkerSession, EndedDuringTheUndoTheUndoRunsAgainOnANewSession) {
    // The printer fails; the undo's delete loses its session before the commit.
    derrubaNa(QStringLiteral("kaldo_pcp.lote_entrada_nao_impressa"), QStringLiteral("INSERT"));
    renderer->answer = [](TGeraEtiquetaTesteira& w, bool) {
        EXPECT_TRUE(w.DesfazGeracao(QStringLiteral("04-Falha na impressão")));
        return false;
    };
    nextBoxNumber(5100);
    run(boxRequest());

    const QString box = QStringLiteral("0000051004567");
    EXPECT_EQ(count(QStringLiteral("SELECT last_value FROM public.derruba_vez")), 2) << "the undo met the loss";
    EXPECT_EQ(recorded(box), 0);
    EXPECT_EQ(motives(box), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT motivo FROM kaldo_pcp.lote_entrada_nao_impressa WHERE numero_caixa = '%1'").arg(box)),
              QStringLiteral("04-Falha na impressão"));
    EXPECT_TRUE(screen->errors().empty()) << screen->errors().front().toStdString();

    nextBoxPrints(5110, QStringLiteral("0000051104567"));
}

TEST_F(WorkerSession, EndedBetweenTwoBoxesTheNextBoxDoesNotNoticeIt) {
    nextBoxPrints(5200, QStringLiteral("0000052004567"));
    const int pid = PQbackendPID(dataBase->handle());
    tdb->terminateBackendOf(dataBase->handle());
    nextBoxPrints(5210, QStringLiteral("0000052104567"));
    EXPECT_NE(PQbackendPID(dataBase->handle()), pid);
}

// The undo may run twice for one box (its first commit's answer was lost): the box
// is gone either way and keeps one motive row; nothing fails.
TEST_F(WorkerSession, UndoingABoxThatIsAlreadyGoneIsNoError) {
    nextBoxNumber(5300);
    TEtiqueta e = boxRequest();
    e.numeroCaixa = QStringLiteral("0000053004567");
    labels::ProductionRecord record(QStringLiteral("Data_Base"));
    record.GravaLoteEntrada(e, std::nullopt);
    ASSERT_EQ(recorded(e.numeroCaixa), 1);
    record.DesfazGeracao(e, QStringLiteral("04-Falha na impressão"));
    EXPECT_NO_THROW(record.DesfazGeracao(e, QStringLiteral("04-Falha na impressão")));
    EXPECT_EQ(recorded(e.numeroCaixa), 0);
    EXPECT_EQ(motives(e.numeroCaixa), 1);

    // A box that was never recorded gets its one row all the same.
    TEtiqueta nunca = boxRequest();
    nunca.numeroCaixa = QStringLiteral("0000053014567");
    nunca.idLoteEntradaGerado = 99999001;
    record.DesfazGeracao(nunca, QStringLiteral("05-x"));
    record.DesfazGeracao(nunca, QStringLiteral("05-x"));
    EXPECT_EQ(motives(nunca.numeroCaixa), 1);
}

}  // namespace

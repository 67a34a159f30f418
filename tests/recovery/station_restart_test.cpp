// The database restarted (scripts/db.sh stop and start of the suite's own cluster)
// or the station's session ended under a running station: the operator sees at most
// the connection-lost text of the action under way, and the next box prints without
// anything entered again.
#include "recovery_fixture.h"

#include <QComboBox>

#include <thread>

namespace {

const QString kPerdida = db::ConnectionLost::operatorText();

TEST_F(RecoveryFixture, RestartBetweenBoxesCostsNothing) {
    ui::ScriptedDialogs dialogs;
    auto* s = abre();
    printedOnce(caixa());
    const double ordem = s->ordemAtual();
    const QString selecionada = s->cmbPrioridadeOP->currentText();

    restartCluster();
    printedOnce(caixa());
    EXPECT_EQ(s->ordemAtual(), ordem);
    EXPECT_EQ(s->cmbPrioridadeOP->currentText(), selecionada);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(dialogs.count(), 0) << dialogs.last().texts.join('\n').toStdString();

    // The order candidates of the product are the same after it.
    ASSERT_TRUE(entra(QStringLiteral("1002")));
    EXPECT_EQ(s->ordemAtual(), ordem);
    EXPECT_EQ(s->cmbPrioridadeOP->count(), s->ordemSelecionada.linhas());
    EXPECT_GT(s->cmbPrioridadeOP->count(), 0);
    printedOnce(caixa());
    EXPECT_EQ(dialogs.count(), 0);
}

TEST_F(RecoveryFixture, RestartDuringAProductEntryCostsThatEntryOnly) {
    ui::ScriptedDialogs dialogs;
    auto* s = abre();
    const double ordem = s->ordemAtual();
    printedOnce(caixa());

    stopCluster();
    entra(QStringLiteral("1001"));
    startCluster();
    ASSERT_EQ(errors.size(), 1) << errors.join('\n').toStdString();
    EXPECT_EQ(errors[0], kPerdida);
    EXPECT_EQ(dialogs.count(), 0) << dialogs.last().texts.join('\n').toStdString();

    // The station still holds the product it had: the next box prints for it.
    errors.clear();
    const QString numero = caixa();
    printedOnce(numero);
    EXPECT_EQ(s->ordemAtual(), ordem);
    EXPECT_EQ(tdb->scalar(QStringLiteral("SELECT p.codigo_produto FROM kaldo_pcp.lote_entrada l JOIN kaldo_ven.produto p"
                                         " ON p.sequencial_produto = l.sequencial_produto WHERE l.numero_caixa = '%1'")
                              .arg(numero)),
              QStringLiteral("1002"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(dialogs.count(), 0) << dialogs.last().texts.join('\n').toStdString();

    // The product that failed can be entered now.
    ASSERT_TRUE(entra(QStringLiteral("1001")));
    EXPECT_NE(s->ordemAtual(), 0);
    printedOnce(caixa());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(dialogs.count(), 0);
}

TEST_F(RecoveryFixture, RestartWhileTheWorkerRecordsUndoesThatBoxWithItsMotive) {
    ui::ScriptedDialogs dialogs;
    abre();
    printedOnce(caixa());
    // The next insert takes its time; the database goes away under it.
    tdb->exec(QStringLiteral(
        "CREATE OR REPLACE FUNCTION public.devagar() RETURNS trigger LANGUAGE plpgsql AS $f$ "
        "BEGIN PERFORM pg_sleep(3); RETURN NEW; END $f$; "
        "CREATE TRIGGER devagar BEFORE INSERT ON kaldo_pcp.lote_entrada FOR EACH ROW EXECUTE FUNCTION public.devagar();"));
    std::thread reinicia([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        restartCluster();
    });
    dialogs.accept();  // the worker's message
    const QString numero = caixa();
    reinicia.join();
    tdb->exec(QStringLiteral("DROP TRIGGER devagar ON kaldo_pcp.lote_entrada; DROP FUNCTION public.devagar()"));

    EXPECT_EQ(recorded(numero), 0);
    EXPECT_TRUE(motive(numero).startsWith(QStringLiteral("05-"))) << motive(numero).toStdString();
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_TRUE(dialogs.last().contains(kPerdida)) << dialogs.last().texts.join('\n').toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();

    dialogs.clear();
    printedOnce(caixa());
    EXPECT_EQ(dialogs.count(), 0) << dialogs.last().texts.join('\n').toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(RecoveryFixture, SessionEndedBetweenBoxesAndInsideABox) {
    ui::ScriptedDialogs dialogs;
    abre();
    printedOnce(caixa());
    tdb->terminateBackendOf(host);
    printedOnce(caixa());

    // Inside the box's transaction: that box is taken back, the next one prints.
    tdb->exec(QStringLiteral(
        "CREATE SEQUENCE public.derruba_vez; "
        "CREATE OR REPLACE FUNCTION public.derruba() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER AS $f$ "
        "BEGIN IF nextval('public.derruba_vez') = 1 THEN PERFORM pg_terminate_backend(pg_backend_pid()); "
        "PERFORM pg_sleep(5); END IF; RETURN NEW; END $f$; "
        "CREATE TRIGGER derruba BEFORE INSERT ON kaldo_pcp.lote_entrada FOR EACH ROW EXECUTE FUNCTION public.derruba();"));
    dialogs.accept();
    const QString numero = caixa();
    tdb->exec(QStringLiteral("DROP TRIGGER derruba ON kaldo_pcp.lote_entrada; DROP FUNCTION public.derruba(); "
                             "DROP SEQUENCE public.derruba_vez"));
    EXPECT_EQ(recorded(numero), 0);
    EXPECT_TRUE(motive(numero).startsWith(QStringLiteral("05-"))) << motive(numero).toStdString();
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_TRUE(dialogs.last().contains(kPerdida));
    dialogs.clear();
    printedOnce(caixa());
    EXPECT_EQ(dialogs.count(), 0);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

}  // namespace

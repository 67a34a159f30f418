// The stoppage window on its own: idle and manual stoppages, the choice of category and
// motive, closing, an open stoppage at the next start, the chronometer, the idle hooks.
#include "station/parada_fixture.h"

#include "db/Services.h"
#include "station/IdleHooks.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QTimerEvent>

namespace {

// Exercises the stoppage window without the station screen, from its start to the row left in the
// database. A test starts it with gerenciarParada for a kind of program and a line, then raises a
// stoppage through TimerOciosoTimer, as if the idle period had run out, or through
// ativaParadaProducao, as the stop button does. Both block while the window is shown, so the
// script that picks category and motive is queued beforehand and checks made on the open window
// sit inside it. The last tests cover the application-wide event hooks and a logoff in a process
// of its own.
class ParadaTest : public ParadaFixture {};

// The recorded start is the server time less the idle interval: with 5 minutes, 10:00:00 - 300000
// ms = 09:55:00. NULL and 0 both fall back to 30000 ms, which gives 09:59:30.
TEST_F(ParadaTest, IdleStoppageStartsOneIdlePeriodBeforeWithTheActiveOrder) {
    struct Caso { const char* tempo; int intervalo; const char* inicio; };
    const Caso casos[] = {
        {"5", 300000, "2024-03-12 09:55:00"},
        {"NULL", 30000, "2024-03-12 09:59:30"},
        {"0", 30000, "2024-03-12 09:59:30"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tempo);
        // SetUp runs once for the whole test, so each case clears the row of the case before it.
        tdb->exec(QStringLiteral("DELETE FROM kaldo_pcp.controle_parada_producao"));
        tdb->exec(QStringLiteral("UPDATE kaldo_pcp.parametros SET tempo_ocioso_ctrl_paradas = %1 WHERE codigo_empresa = 1")
                      .arg(QLatin1String(c.tempo)));
        // The script below moves the clock to 10:07, so each case sets it back; it has to stand at
        // 10:00 when the idle handler works out the start.
        tdb->pinClock(QStringLiteral("2024-03-12 10:00:00"));
        ui::ScriptedDialogs dialogs;
        TF_ControleParadaProducao w;
        // The interval is set during this call, so the parameter has to be in the database before
        // it.
        ASSERT_TRUE(ui::guarded(&w, [&] { w.gerenciarParada(TPrograma::SaidaProducao, 1); }));
        EXPECT_EQ(dialogs.count(), 0);  // nothing open: the station works
        EXPECT_EQ(w.TimerOcioso->interval(), c.intervalo);

        std::string durante;
        dialogs.run([&](QDialog*) {
            EXPECT_EQ(w.lblOperador->text(), QStringLiteral("OPERADOR"));
            EXPECT_EQ(w.lblEstacaoTrabalho->text(), QStringLiteral("Estação Desossa 1"));
            EXPECT_EQ(w.lblLinhaProducao->text(), QStringLiteral("Desossa Bovina"));
            EXPECT_EQ(w.lblParadoDesde->text(),
                      QDateTime::fromString(QLatin1String(c.inicio), QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                          .toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
            durante = paradas();
            // Idle again while the window shows: nothing more is recorded.
            w.TimerOciosoTimer();
            EXPECT_EQ(abertas(), 1);
            // Moving the clock while the window is open tells the end, 10:07:00, apart from the
            // moment at which the row was inserted.
            tdb->pinClock(QStringLiteral("2024-03-12 10:07:00"));
            escolheEVolta(&w, QStringLiteral("Manutenção"), QStringLiteral("Balança com defeito"));
        });
        // The handler is called directly instead of waiting out the interval. It returns only
        // after the script has closed the window.
        ASSERT_TRUE(ui::guarded(&w, [&] { w.TimerOciosoTimer(); }));
        EXPECT_EQ(dialogs.count(), 1);
        EXPECT_EQ(dialogs.unexpected(), 0);
        EXPECT_EQ(dialogs.at(0).title, QStringLiteral("Controle Parada Produção"));
        EXPECT_TRUE(dialogs.at(0).contains(QStringLiteral("Estação de Trabalho Parada")));
        EXPECT_EQ(durante, QStringLiteral("%1|-|2001|1|ESTACAO-SERIAL|OPERADOR|1|-").arg(QLatin1String(c.inicio)).toStdString());
        // Closing fills in the end and the motive, 101, and leaves the start as inserted.
        EXPECT_EQ(paradas(), QStringLiteral("%1|2024-03-12 10:07:00|2001|1|ESTACAO-SERIAL|OPERADOR|1|101")
                                             .arg(QLatin1String(c.inicio)).toStdString());
        EXPECT_FALSE(w.isVisible());
        EXPECT_FALSE(w.cronoTimer->isActive());
    }
}

// Both ways of stopping need an active order. Without one the idle handler gives up with no
// dialog, while the button's method shows a warning; neither inserts a row. The fixture's box is
// dated 12 March, so on the 20th it gives the station no order of the day.
TEST_F(ParadaTest, WithoutActiveOrderIdleRecordsNothingSilentlyAndTheStopButtonWarns) {
    // No box of the station today and no order set.
    tdb->pinClock(QStringLiteral("2024-03-20 10:00:00"));
    ui::ScriptedDialogs dialogs;
    TF_ControleParadaProducao w;
    ASSERT_TRUE(ui::guarded(&w, [&] { w.gerenciarParada(TPrograma::SaidaProducao, 1); }));
    ASSERT_TRUE(ui::guarded(&w, [&] { w.TimerOciosoTimer(); }));
    EXPECT_EQ(dialogs.count(), 0);
    EXPECT_EQ(paradas(), "");

    // Queued before the call, because the warning blocks until it is answered.
    dialogs.answer(QMessageBox::Ok);
    ASSERT_TRUE(ui::guarded(&w, [&] { w.ativaParadaProducao(); }));
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.at(0).texts.value(0), QStringLiteral("ATENÇÃO! Não existe Ordem de Produção Ativa."));
    EXPECT_EQ(paradas(), "");

    // An order the station never produced for on this line, or a closed one, is no active order either.
    dialogs.answer(QMessageBox::Ok);
    // Setting an order by hand does not make it active: it is still checked against the station
    // and line, so 2003 ends in the same warning.
    w.setIdTabelaPCP(2003);
    ASSERT_TRUE(ui::guarded(&w, [&] { w.ativaParadaProducao(); }));
    EXPECT_EQ(dialogs.count(), 2);
    EXPECT_EQ(paradas(), "");
}

// An order set with setIdTabelaPCP counts as active when the station has produced for it on this
// line, even on another day. The stoppage starts at the present time, 10:00:00, and not 10 minutes
// earlier as an idle one would.
TEST_F(ParadaTest, StopButtonRecordsTheOrderOfTheStationNow) {
    tdb->pinClock(QStringLiteral("2024-03-20 10:00:00"));  // nothing produced today
    ui::ScriptedDialogs dialogs;
    TF_ControleParadaProducao w;
    ASSERT_TRUE(ui::guarded(&w, [&] { w.gerenciarParada(TPrograma::SaidaProducao, 1); }));
    w.setIdTabelaPCP(2001);  // boxes of 2001 from this station on line 1 exist
    std::string durante;
    dialogs.run([&](QDialog*) {
        durante = paradas();
        escolheEVolta(&w, QStringLiteral("Limpeza"), QStringLiteral("Troca de turno"));
    });
    ASSERT_TRUE(ui::guarded(&w, [&] { w.ativaParadaProducao(); }));
    EXPECT_EQ(dialogs.unexpected(), 0);
    EXPECT_EQ(durante, QStringLiteral("2024-03-20 10:00:00|-|2001|1|ESTACAO-SERIAL|OPERADOR|1|-").toStdString());
    EXPECT_EQ(paradas(), QStringLiteral("2024-03-20 10:00:00|2024-03-20 10:00:00|2001|1|ESTACAO-SERIAL|OPERADOR|1|303").toStdString());
}

// For an input station the active order is reached through the weighing: pesagem_desossa 99001
// points to ordem_producao 99001, which points to order 2001. The row carries origin 0 where an
// output station writes 1, and the idle start is 10:00 less 10 minutes, 09:50.
TEST_F(ParadaTest, InputStationRecordsThroughItsDeboningWeighings) {
    tdb->exec(QStringLiteral("INSERT INTO kaldo_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp) VALUES (99001, 2001) "
                             "ON CONFLICT DO NOTHING"));
    tdb->exec(QStringLiteral("INSERT INTO kaldo_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao, data_movimento, "
                             "nome_terminal) VALUES (99001, 99001, CAST('2024-03-12 08:00:00' AS timestamp(0)), "
                             "'ESTACAO-SERIAL') ON CONFLICT DO NOTHING"));
    ui::ScriptedDialogs dialogs;
    TF_ControleParadaProducao w;
    ASSERT_TRUE(ui::guarded(&w, [&] { w.gerenciarParada(TPrograma::EntradaProducao, 1); }));
    dialogs.run([&](QDialog*) { escolheEVolta(&w, QStringLiteral("Qualidade"), QStringLiteral("Produto retido")); });
    ASSERT_TRUE(ui::guarded(&w, [&] { w.TimerOciosoTimer(); }));
    EXPECT_EQ(paradas(), QStringLiteral("2024-03-12 09:50:00|2024-03-12 10:00:00|2001|1|ESTACAO-SERIAL|OPERADOR|0|702").toStdString());
    // The database is shared by the suite and SetUp clears only the stoppages, so the weighing is
    // removed here.
    tdb->exec(QStringLiteral("DELETE FROM kaldo_pec.pesagem_desossa WHERE id_pesagem_desossa = 99001"));
}

// A motive belongs to its category, so choosing another category clears it and the window refuses
// to close until a new one is named. The expected dialogs are the window itself at index 0 and the
// two refusals at 1 and 2.
TEST_F(ParadaTest, ANewCategoryNeedsANewMotiveBeforeTheWindowCloses) {
    ui::ScriptedDialogs dialogs;
    TF_ControleParadaProducao w;
    ASSERT_TRUE(ui::guarded(&w, [&] { w.gerenciarParada(TPrograma::SaidaProducao, 1); }));
    // Filled in by the script and checked after it, since the tiles change with each choice and
    // the window is closed by then.
    bool ficouAberta = false;
    QColor corEfeito, corEscolhida, corOutra;
    int motivosManutencao = 0;
    bool rola = false;
    dialogs.run([&](QDialog*) {
        // Closing with nothing chosen is refused.
        dialogs.answer(QMessageBox::Ok);
        // The refusal opens a message box on top of the stoppage window, so its answer has to be
        // queued before this click.
        w.B_Voltar->click();
        EXPECT_TRUE(w.isVisible());

        // Category A, then motive X of A.
        const int a = bloco(w.DBCtrlGrid1, QStringLiteral("Manutenção"));
        ASSERT_GE(a, 0);
        // Clicked by hand instead of through toca(), which runs TimerEfeitoTimer straight away and
        // would end the flash before its colour could be read.
        QTest::mouseClick(w.DBCtrlGrid1->rotulo(a), Qt::LeftButton);
        corEfeito = station::GradeBlocos::cor(w.DBCtrlGrid1->bloco(a));  // the click's flash
        w.TimerEfeitoTimer();
        corEscolhida = station::GradeBlocos::cor(w.DBCtrlGrid1->bloco(a));
        motivosManutencao = w.DBCtrlGrid2->quantidade();
        QCoreApplication::processEvents();  // the page's layout
        // The scroll range is known only after the layout has run. A maximum above 0 means that
        // the tiles do not fit on one page: 17 motives against 5 rows of 3, which is 15.
        rola = w.DBCtrlGrid2->verticalScrollBar()->maximum() > 0;
        toca(&w, w.DBCtrlGrid2, QStringLiteral("Esteira parada"));
        EXPECT_GT(w.vUltimoMotivoParadaSelecioado, 0);

        // Category B: the motive of A is forgotten; closing is refused again.
        toca(&w, w.DBCtrlGrid1, QStringLiteral("Matéria-prima"));
        // The tile of the first category has to fall back to the plain colour once another one is
        // chosen.
        corOutra = station::GradeBlocos::cor(w.DBCtrlGrid1->bloco(a));
        // 0 stands for no motive chosen; it is what makes the next attempt to close fail.
        EXPECT_EQ(w.vUltimoMotivoParadaSelecioado, 0);
        EXPECT_EQ(bloco(w.DBCtrlGrid2, QStringLiteral("Esteira parada")), -1);
        dialogs.answer(QMessageBox::Ok);
        w.B_Voltar->click();
        // A refused closing must leave both sides as they were: the window visible and the row
        // without an end.
        ficouAberta = w.isVisible() && abertas() == 1;

        // A motive of B closes it.
        toca(&w, w.DBCtrlGrid2, QStringLiteral("Falta de embalagem"));
        w.B_Voltar->click();
    });
    ASSERT_TRUE(ui::guarded(&w, [&] { w.TimerOciosoTimer(); }));
    EXPECT_EQ(dialogs.unexpected(), 0);
    ASSERT_EQ(dialogs.count(), 3);
    // Index 0 is the stoppage window, so the two refusals are the dialogs after it.
    for (int i : {1, 2})
        EXPECT_EQ(dialogs.at(i).texts.value(0), QStringLiteral("ATENÇÃO! É obrigatório informar o motivo da parada!"));
    EXPECT_TRUE(ficouAberta);
    EXPECT_EQ(corEfeito, TF_ControleParadaProducao::CorEfeito);
    EXPECT_EQ(corEscolhida, QColor(Qt::yellow));
    EXPECT_EQ(corOutra, QColor(0xCE, 0xCE, 0xFF));
    EXPECT_EQ(motivosManutencao, 17);
    EXPECT_TRUE(rola);  // more than a page of tiles
    // Motive 203 is the one chosen last, under the second category; nothing of the first choice is
    // stored.
    EXPECT_EQ(paradas(), QStringLiteral("2024-03-12 09:50:00|2024-03-12 10:00:00|2001|1|ESTACAO-SERIAL|OPERADOR|1|203").toStdString());
}

// Checks the layout and the use by keyboard while the window is open, then closes the stoppage
// with keys alone to show that a key press on a tile chooses it just as a tap does.
TEST_F(ParadaTest, TilesFillPagesOfFiveRowsBigEnoughForAFinger) {
    ui::ScriptedDialogs dialogs;
    TF_ControleParadaProducao w;
    w.resize(1280, 1024);
    ASSERT_TRUE(ui::guarded(&w, [&] { w.gerenciarParada(TPrograma::SaidaProducao, 1); }));
    dialogs.run([&](QDialog*) {
        EXPECT_EQ(w.DBCtrlGrid1->quantidade(), 7);
        EXPECT_EQ(w.DBCtrlGrid1->rotulo(0)->text(), QStringLiteral("Energia e utilidades"));  // by description
        EXPECT_EQ(w.DBCtrlGrid2->colunas(), 3);
        EXPECT_EQ(w.DBCtrlGrid2->linhas(), 5);
        EXPECT_GE(w.DBCtrlGrid1->bloco(0)->height(), station::GradeBlocos::AlturaMinima);
        EXPECT_GE(w.DBCtrlGrid2->bloco(0)->width(), 120);
        EXPECT_EQ(station::GradeBlocos::cor(w.DBCtrlGrid2->bloco(0)), QColor(0xCE, 0xCE, 0xFF));
        EXPECT_EQ(w.B_Logoff->text(), QStringLiteral("&Logoff"));
        EXPECT_EQ(w.B_Logoff->toolTip(), QStringLiteral("Logoff na aplicação"));
        EXPECT_EQ(w.B_Voltar->text(), QStringLiteral("&Voltar"));
        // windowState() is a set of flags, so the maximized bit is tested on its own and other
        // flags may be set too.
        EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);
        EXPECT_TRUE(w.cronoTimer->isActive());
        EXPECT_EQ(w.cronoTimer->interval(), 1000);
        // A picture is written only when the variable names a directory; a normal run leaves no
        // file.
        const QString dir = qEnvironmentVariable("KALDO_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            w.grab().save(dir + QStringLiteral("/parada.png"));
        // Without a touch screen: Tab walks categories, motives, then the buttons, and
        // Enter (or Space) on a tile chooses it.
        EXPECT_EQ(w.DBCtrlGrid1->bloco(6)->nextInFocusChain(), w.DBCtrlGrid2->bloco(0));
        // Tile 2 is the last motive listed at this point, before any category has been picked by
        // key, so Tab goes on to the button.
        EXPECT_EQ(w.DBCtrlGrid2->bloco(2)->nextInFocusChain(), w.B_Voltar);
        QTest::keyClick(w.DBCtrlGrid1->bloco(bloco(w.DBCtrlGrid1, QStringLiteral("Pessoal"))), Qt::Key_Return);
        // The motives of "Pessoal" are already in the grid although TimerEfeitoTimer has not been
        // called yet, so they change with the choice and not with the end of the flash. If the
        // tile were not there, bloco() would give -1.
        QTest::keyClick(w.DBCtrlGrid2->bloco(bloco(w.DBCtrlGrid2, QStringLiteral("Refeição"))), Qt::Key_Space);
        w.TimerEfeitoTimer();
        w.B_Voltar->click();
    });
    ASSERT_TRUE(ui::guarded(&w, [&] { w.ativaParadaProducao(); }));
    EXPECT_EQ(dialogs.unexpected(), 0);
    EXPECT_EQ(abertas(), 0);
    // No filter is needed: SetUp emptied the table, so it holds just this test's row.
    EXPECT_EQ(tdb->scalar(QStringLiteral("SELECT id_categoria_parada_motivo FROM kaldo_pcp.controle_parada_producao")),
              QStringLiteral("601"));
}

// A stoppage left open is found by gerenciarParada itself, which shows the window before it
// returns. It keeps its original start and takes over the operator now connected.
TEST_F(ParadaTest, OpenStoppageIsShownAtOnceAtTheNextStartWithTheNewOperator) {
    tdb->exec(QStringLiteral(
        "INSERT INTO kaldo_pcp.controle_parada_producao (id_controle_parada_producao, id_linha_producao, id_tabela_pcp, "
        "estacao_trabalho, data_hora_inicio, operador, origem_parada) VALUES (nextval('kaldo_pcp.sq_controle_parada_producao'), "
        "1, 2001, 'ESTACAO-SERIAL', CAST('2024-03-11 22:40:00' AS timestamp(0)), 'SUPERVISOR', 1)"));
    ui::ScriptedDialogs dialogs;
    TF_ControleParadaProducao w;
    QString desde, operador, cronometro, operadorNoBanco;
    dialogs.run([&](QDialog*) {
        desde = w.lblParadoDesde->text();
        operador = w.lblOperador->text();
        cronometro = w.lblCronometro->text();
        // Read while the window is open, so it shows that the new operator is written when the
        // stoppage is shown and not only when it is closed.
        operadorNoBanco = tdb->scalar(QStringLiteral("SELECT operador FROM kaldo_pcp.controle_parada_producao"));
        escolheEVolta(&w, QStringLiteral("Energia e utilidades"), QStringLiteral("Falta de energia"));
    });
    ASSERT_TRUE(ui::guarded(&w, [&] { w.gerenciarParada(TPrograma::SaidaProducao, 1); }));
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.unexpected(), 0);
    EXPECT_EQ(desde, QStringLiteral("11/03/2024 22:40:00"));
    EXPECT_EQ(operador, QStringLiteral("OPERADOR"));
    EXPECT_EQ(operadorNoBanco, QStringLiteral("OPERADOR"));
    // From 22:40 to midnight is 1:20 and from there to the pinned 10:00 another 10:00, so
    // 11:20:00.
    EXPECT_EQ(cronometro, QStringLiteral("11:20:00"));  // at 10:00 the next morning
    EXPECT_EQ(paradas(), QStringLiteral("2024-03-11 22:40:00|2024-03-12 10:00:00|2001|1|ESTACAO-SERIAL|OPERADOR|1|401").toStdString());
}

// When the closing cannot be stored, the operator gets a message and the window closes all the
// same. The row stays open, which is why the next start finds it and shows it again.
TEST_F(ParadaTest, FailedClosingUpdateClosesTheWindowAndTheStoppageComesBack) {
    // The plant database refuses the closing (a trigger stands in for any failure of it).
    tdb->exec(QStringLiteral(
        "CREATE FUNCTION public.recusa_fechamento() RETURNS trigger LANGUAGE plpgsql AS "
        "$$ BEGIN RAISE EXCEPTION 'fechamento recusado'; END $$;"
        "CREATE TRIGGER recusa_fechamento BEFORE UPDATE ON kaldo_pcp.controle_parada_producao FOR EACH ROW "
        "WHEN (NEW.data_hora_final IS NOT NULL) EXECUTE FUNCTION public.recusa_fechamento()"));
    std::string depois;
    {
        // This pair of script and window ends with the block, so the second half begins with a
        // fresh window, as after a restart.
        ui::ScriptedDialogs dialogs;
        TF_ControleParadaProducao w;
        ASSERT_TRUE(ui::guarded(&w, [&] { w.gerenciarParada(TPrograma::SaidaProducao, 1); }));
        dialogs.run([&](QDialog*) {
            // Answers the error message that the click on B_Voltar inside escolheEVolta raises.
            dialogs.answer(QMessageBox::Ok);
            escolheEVolta(&w, QStringLiteral("Manutenção"), QStringLiteral("Nória"));
        });
        ASSERT_TRUE(ui::guarded(&w, [&] { w.TimerOciosoTimer(); }));
        ASSERT_EQ(dialogs.count(), 2);
        EXPECT_EQ(dialogs.at(1).className, QStringLiteral("QMessageBox"));
        EXPECT_EQ(dialogs.at(1).texts.value(0), QStringLiteral("Erro ao gravar o motivo da parada!"));
        EXPECT_FALSE(w.isVisible());
        EXPECT_FALSE(w.cronoTimer->isActive());
        depois = paradas();
    }
    // PostgreSQL does not drop a function that a trigger still uses, so the trigger goes first.
    // Both have to be gone before the second half, which closes the stoppage for real.
    tdb->exec(QStringLiteral("DROP TRIGGER recusa_fechamento ON kaldo_pcp.controle_parada_producao; "
                             "DROP FUNCTION public.recusa_fechamento()"));
    // Neither the end nor the motive was stored: the refused update left nothing of itself behind.
    EXPECT_EQ(depois, QStringLiteral("2024-03-12 09:50:00|-|2001|1|ESTACAO-SERIAL|OPERADOR|1|-").toStdString());

    // The next start shows it again, from the same start.
    ui::ScriptedDialogs dialogs;
    TF_ControleParadaProducao w;
    QString desde;
    dialogs.run([&](QDialog*) {
        desde = w.lblParadoDesde->text();
        escolheEVolta(&w, QStringLiteral("Manutenção"), QStringLiteral("Nória"));
    });
    ASSERT_TRUE(ui::guarded(&w, [&] { w.gerenciarParada(TPrograma::SaidaProducao, 1); }));
    EXPECT_EQ(desde, QStringLiteral("12/03/2024 09:50:00"));
    EXPECT_EQ(abertas(), 0);
}

// The insert can fail even though the window found nothing open when it started. The operator is
// then warned, the stoppage window is not shown and the failed row is dropped from the dataset.
TEST_F(ParadaTest, InsertRefusedByTheDatabaseWarnsAndShowsNothing) {
    ui::ScriptedDialogs dialogs;
    TF_ControleParadaProducao w;
    // Has to run before the other session inserts its row; otherwise the window would find that
    // stoppage now and show it.
    ASSERT_TRUE(ui::guarded(&w, [&] { w.gerenciarParada(TPrograma::SaidaProducao, 1); }));
    // Meanwhile another session of the same station opened a stoppage: one open stoppage
    // a station, the database refuses the second.
    PGconn* outra = tdb->connect(QStringLiteral("OPERADOR"), testsupport::setting(QStringLiteral("KALDO_DEMO_PASSWORD")));
    // Line and order are left out; the same station without an end is enough to make the database
    // refuse a second row.
    PGresult* r = PQexec(outra, "INSERT INTO kaldo_pcp.controle_parada_producao (id_controle_parada_producao, "
                                "estacao_trabalho, data_hora_inicio, operador, origem_parada) VALUES "
                                "(nextval('kaldo_pcp.sq_controle_parada_producao'), 'ESTACAO-SERIAL', sysdate(), user, 1)");
    EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQresultErrorMessage(r);
    PQclear(r);
    PQfinish(outra);
    dialogs.answer(QMessageBox::Ok);
    ASSERT_TRUE(ui::guarded(&w, [&] { w.ativaParadaProducao(); }));
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.at(0).texts.value(0), QStringLiteral("Erro na inserção da Parada!"));
    // The one open row is the other session's.
    EXPECT_EQ(abertas(), 1);
    EXPECT_FALSE(w.Q_ControleParadaProducao.updatesPending());  // nothing left to be written later
}

// Hours do not wrap at a day: 25 * 3600 + 5 seconds give 25:00:05. A negative span, as when the
// start lies 3 seconds after the server's time, shows as 00:00:00.
TEST_F(ParadaTest, ChronometerShowsServerTimeSinceTheStart) {
    struct Caso { qint64 segundos; const char* texto; };
    const Caso casos[] = {{0, "00:00:00"}, {59, "00:00:59"}, {3661, "01:01:01"}, {25 * 3600 + 5, "25:00:05"}, {-3, "00:00:00"}};
    for (const auto& c : casos)
        EXPECT_EQ(TF_ControleParadaProducao::formataCronometro(c.segundos), QLatin1String(c.texto)) << c.segundos;

    TF_ControleParadaProducao w;
    // The start is set directly, so the tick can be tested with no row and no open window.
    // 10:07:09 less 09:55:00 is 00:12:09, which also shows that the time comes from the pinned
    // server and not from this machine.
    w.dataInicial = QDateTime(QDate(2024, 3, 12), QTime(9, 55, 0));
    tdb->pinClock(QStringLiteral("2024-03-12 10:07:09"));
    ASSERT_TRUE(ui::guarded(&w, [&] { w.cronoTimerTimer(); }));
    EXPECT_EQ(w.lblCronometro->text(), QStringLiteral("00:12:09"));
}

// The idle timer starts when the event loop is about to wait and stops on activity. Events that do
// not count must leave a running period untouched, or a station with timers of its own would never
// be taken for idle.
TEST_F(ParadaTest, ActivityRestartsTheIdlePeriodAndTimersDoNot) {
    ui::ScriptedDialogs dialogs;
    // Held by pointer so that the test can destroy the window halfway and go on sending events.
    auto w = std::make_unique<TF_ControleParadaProducao>();
    const QEvent::Type aviso = QEvent::Type(QEvent::User + 1025);
    // Registers the station's own event type; without it the hooks know only keys and mouse
    // buttons.
    w->contaComoAtividade(aviso);
    ASSERT_TRUE(ui::guarded(w.get(), [&] { w->gerenciarParada(TPrograma::SaidaProducao, 1); }));
    ASSERT_TRUE(w->ganchos()->instalado());
    // A widget with no tie to the stoppage window: the hooks have to see events sent anywhere in
    // the application.
    QWidget alvo;

    // The event loop about to wait for events is an idle moment: the period starts.
    auto ociosa = [] {
        QEventLoop loop;
        QTimer::singleShot(30, &loop, &QEventLoop::quit);
        loop.exec();
    };
    ociosa();
    ASSERT_TRUE(w->TimerOcioso->isActive());
    // QTimer takes a new id whenever it is started again, so an unchanged id later proves that the
    // period was not restarted in between.
    const int id = w->TimerOcioso->timerId();

    // What never counts: timers, mouse moves, a middle button, paints.
    QTimerEvent timer(12345);
    QApplication::sendEvent(&alvo, &timer);
    QMouseEvent move(QEvent::MouseMove, QPointF(1, 1), QPointF(1, 1), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&alvo, &move);
    QMouseEvent meio(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::MiddleButton, Qt::MiddleButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&alvo, &meio);
    ociosa();  // a 30 ms timer ran meanwhile
    EXPECT_TRUE(w->TimerOcioso->isActive());
    // An active timer alone would not be enough here, as it could have been stopped and started
    // again by the second idle moment.
    EXPECT_EQ(w->TimerOcioso->timerId(), id);  // still counting from the first idle moment

    // What counts: keys, left and right presses, the station's notice.
    struct Caso { const char* nome; std::function<void()> envia; };
    const Caso casos[] = {
        {"key", [&] { QKeyEvent e(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
                      QApplication::sendEvent(&alvo, &e); }},
        {"left", [&] { QMouseEvent e(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                                     Qt::LeftButton, Qt::NoModifier); QApplication::sendEvent(&alvo, &e); }},
        {"right", [&] { QMouseEvent e(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::RightButton,
                                      Qt::RightButton, Qt::NoModifier); QApplication::sendEvent(&alvo, &e); }},
        {"notice", [&] { QCoreApplication::postEvent(&alvo, new QEvent(aviso));
                         QCoreApplication::sendPostedEvents(&alvo, aviso); }},
    };
    for (const auto& c : casos) {
        // The case before stopped the timer; unless it runs again first, the check after the event
        // would pass without proving anything.
        ociosa();
        ASSERT_TRUE(w->TimerOcioso->isActive()) << c.nome;
        c.envia();
        EXPECT_FALSE(w->TimerOcioso->isActive()) << c.nome;
    }
    // A new line restarts the period as well.
    ociosa();
    w->atualizaLinhaProducao(3);
    // Changing the line stops the running period just like a key does; the next idle moment starts
    // a full one.
    EXPECT_FALSE(w->TimerOcioso->isActive());
    EXPECT_EQ(w->vIdLinhaProducaoAtiva, 3);

    // Gone with the window: events and idle moments reach nothing.
    auto* ganchos = w->ganchos();
    EXPECT_TRUE(ganchos->instalado());
    // Destroying the window has to take its hooks off the application; otherwise the key and the
    // idle moment below would reach an object that no longer exists.
    w.reset();
    QKeyEvent e(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(&alvo, &e);
    ociosa();
    EXPECT_EQ(dialogs.count(), 0);
}

// The question comes up over the stoppage window. Answering No leaves that window open and usable,
// so the stoppage can still be closed in the normal way.
TEST_F(ParadaTest, LogoffAsksFirstAndNoKeepsTheStation) {
    ui::ScriptedDialogs dialogs;
    TF_ControleParadaProducao w;
    ASSERT_TRUE(ui::guarded(&w, [&] { w.gerenciarParada(TPrograma::SaidaProducao, 1); }));
    bool aberta = false;
    dialogs.run([&](QDialog*) {
        // Queued inside the script, as the question appears only when the button is clicked and
        // blocks until it is answered.
        dialogs.answer(QMessageBox::No);
        w.B_Logoff->click();
        aberta = w.isVisible();
        escolheEVolta(&w, QStringLiteral("Manutenção"), QStringLiteral("Iluminação"));
    });
    ASSERT_TRUE(ui::guarded(&w, [&] { w.ativaParadaProducao(); }));
    // The stoppage window and the question; the closing that follows adds no further dialog.
    ASSERT_EQ(dialogs.count(), 2);
    EXPECT_EQ(dialogs.at(1).texts.value(0), QStringLiteral("Confirma o Logoff da Aplicação?"));
    EXPECT_TRUE(aberta);
    EXPECT_EQ(abertas(), 0);
}

}  // namespace

namespace {

// A confirmed logoff ends the application, so it runs in a probe program and not in the test's own
// process. A second copy of the probe stands for another operator's station and has to outlive the
// first.
TEST_F(ParadaTest, LogoffEndsOnlyItsOwnProcessAndLeavesTheStoppageOpen) {
    // Left open beforehand, so that the probe meets the stoppage window as soon as it starts.
    tdb->exec(QStringLiteral(
        "INSERT INTO kaldo_pcp.controle_parada_producao (id_controle_parada_producao, id_linha_producao, id_tabela_pcp, "
        "estacao_trabalho, data_hora_inicio, operador, origem_parada) VALUES (nextval('kaldo_pcp.sq_controle_parada_producao'), "
        "1, 2001, 'ESTACAO-SERIAL', CAST('2024-03-12 09:30:00' AS timestamp(0)), 'SUPERVISOR', 1)"));
    const QString programa = qEnvironmentVariable("KALDO_BINARY_DIR") + QStringLiteral("/tests/parada_logoff_probe");
    ASSERT_TRUE(QFileInfo::exists(programa)) << programa.toStdString();

    // Another operator's station: the same program, running.
    QProcess outra;
    outra.start(programa, {QStringLiteral("espera")});
    // The logoff may begin only when the other copy is known to be running, so its "pronto" is
    // awaited first, for up to 30 seconds.
    ASSERT_TRUE(outra.waitForReadyRead(30000));
    ASSERT_TRUE(outra.readAll().startsWith("pronto"));

    QProcess estacao;
    // Starts from a copy of this process's environment, since setting an environment on a QProcess
    // replaces the inherited one.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ClientName"), QStringLiteral("ESTACAO-SERIAL"));
    env.insert(QStringLiteral("KALDO_PROBE_CONNINFO"),
               QString::fromUtf8(tdb->conninfo(QStringLiteral("OPERADOR"),
                                               testsupport::setting(QStringLiteral("KALDO_DEMO_PASSWORD")))));
    estacao.setProcessEnvironment(env);
    estacao.start(programa, {QStringLiteral("logoff")});
    // Waits for the probe to end by itself; if it hangs on an open window, the test fails after 60
    // seconds.
    ASSERT_TRUE(estacao.waitForFinished(60000));
    const QString saida = QString::fromUtf8(estacao.readAllStandardOutput());
    // An exit code means something only after a normal exit, so a crash is ruled out as well.
    EXPECT_EQ(estacao.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(estacao.exitCode(), 0) << estacao.readAllStandardError().toStdString();
    EXPECT_TRUE(saida.contains(QStringLiteral("janela: Controle Parada Produção"))) << saida.toStdString();
    EXPECT_TRUE(saida.contains(QStringLiteral("Confirma o Logoff da Aplicação?"))) << saida.toStdString();
    EXPECT_TRUE(saida.contains(QStringLiteral("fim")));  // ended the way it ends when closed

    // Checked before the kill below, which would hide whether the logoff had ended this process
    // too.
    EXPECT_EQ(outra.state(), QProcess::Running);
    outra.kill();
    outra.waitForFinished(10000);

    // The logoff stores neither end nor motive, so the row is still open for the next start to
    // show. Only the operator has changed, from SUPERVISOR to the one who was connected.
    EXPECT_EQ(paradas(), QStringLiteral("2024-03-12 09:30:00|-|2001|1|ESTACAO-SERIAL|OPERADOR|1|-").toStdString());
}

}  // namespace

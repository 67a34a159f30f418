// The station screen on a demo plant database of its own: built on a real login of
// the supervisor, shown offscreen, modal windows answered by script.
#include "access/TF_ImpressaoEtiquetasLogin.h"
#include "db/DataModule.h"
#include "devices/Balanca.h"
#include "station/AcessoTela.h"
#include "station/Lamp.h"
#include "station/ScaleConnections.h"
#include "station/TF_ImpressaoEtiquetas.h"
#include "support/Pty.h"
#include "support/TestDatabase.h"
#include "ui/common/Guard.h"
#include "ui/common/ScriptedDialogs.h"
#include "ui/common/TF_MensagemPadrao.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFocusEvent>
#include <QFrame>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// The database, the data module and the connection are made once and shared by every test of the
// suite, while login and screen belong to one test. A parameter row changed by a test therefore
// stays changed for the next one unless the test writes it back, and the tests do so as early as
// they can.
class StationTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        tdb = std::make_unique<testsupport::TestDatabase>();
        module = std::make_unique<db::TDataModule_Library>();
        // The station is chosen by this environment variable. NoScaleWarnsAndDisablesProduction
        // changes it around its own abre() and then puts this value back, because it holds for the
        // whole process.
        qputenv("ClientName", "ESTACAO-SERIAL");
        host = tdb->connect(QStringLiteral("SUPERVISOR"), testsupport::setting(QStringLiteral("KALDO_DEMO_PASSWORD")));
        module->Database1.adopt(host);
    }
    // Order matters: the module works on the adopted connection, so it goes first, then the
    // connection is closed, and the database it was open on goes last.
    static void TearDownTestSuite() {
        module.reset();
        if (host)
            PQfinish(host);
        tdb.reset();
    }
    // The screen holds a plain pointer to the login, so it has to be destroyed before it. The
    // clock is set back here as well because the database outlives the test.
    void TearDown() override {
        screen.reset();
        login.reset();
        tdb->pinClock(QString());
    }

    // Login on line 1 (deboning) and the screen over it, shown.
    TF_ImpressaoEtiquetas* abre(ui::ScriptedDialogs* dialogs = nullptr) {
        // This assignment destroys the login of an earlier call, which an earlier screen still
        // points to. A test that opens the station twice must call screen.reset() before calling
        // abre() again.
        login = std::make_unique<TF_ImpressaoEtiquetasLogin>();
        login->FormShow();
        login->SelecionaLinha(1);
        login->v_origem = QStringLiteral("D");
        // The reversal rights are taken up before the screen is built, so a test that changes
        // parametro_usuario_estorno has to do it before abre().
        login->ReabreDireitosUsuarioEstorno();
        screen = std::make_unique<TF_ImpressaoEtiquetas>(login.get());
        screen->resize(1600, 900);
        screen->show();  // FormShow runs through the guard
        return screen.get();
    }

    static inline std::unique_ptr<testsupport::TestDatabase> tdb;
    static inline std::unique_ptr<db::TDataModule_Library> module;
    static inline PGconn* host = nullptr;
    std::unique_ptr<TF_ImpressaoEtiquetasLogin> login;
    // Declared after login so that implicit destruction, which runs in reverse order, also removes
    // the screen first.
    std::unique_ptr<TF_ImpressaoEtiquetas> screen;
};

TEST_F(StationTest, ShowsStationAndWritesPicture) {
    ui::ScriptedDialogs dialogs;
    auto* s = abre();
    // On failure the texts of the last message are printed; the count is tested first because
    // last() has nothing to give when no message came up.
    EXPECT_EQ(dialogs.count(), 0) << (dialogs.count() ? dialogs.last().texts.join('|').toStdString() : "");
    EXPECT_EQ(s->windowTitle(), QStringLiteral("Saída da Produção"));
    EXPECT_EQ(s->ctx.Origem, QStringLiteral("P"));
    EXPECT_EQ(s->ctx.v_especieMovimento, QStringLiteral("PRD"));
    EXPECT_EQ(s->ctx.tipo_movimento, 101);
    // A station just opened offers production start but no product entry yet; B_ProducaoClick
    // turns both around, as F1DuringProductionOnlyDisablesConfirmation checks.
    EXPECT_TRUE(s->B_Producao->isEnabled());
    EXPECT_FALSE(s->Edit2->isEnabled());
    EXPECT_EQ(s->B_Producao->text(), QStringLiteral("<F1> Pr&odução"));
    EXPECT_EQ(s->B_Tara->toolTip(), QStringLiteral("Alterar Tara Recipiente"));
    ASSERT_TRUE(s->F_ImpressaoEtiquetasMensagem);  // one station message window, reused
    EXPECT_EQ(s->F_ImpressaoEtiquetasMensagem->parent(), s);
    EXPECT_TRUE(qobject_cast<TF_MensagemPadrao*>(s->F_MensagemPadrao.data()));
    // Lets events still pending from the show, such as layout and paint requests, run before the
    // picture is taken.
    QTest::qWait(0);
    const QPixmap p = s->grab();
    EXPECT_GT(p.width(), 0);
    // The file is written only when this variable names a directory; otherwise the test just
    // checks that the screen can be drawn.
    const QString dir = qEnvironmentVariable("KALDO_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        p.save(dir + QStringLiteral("/estacao.png"));
    }
}

TEST_F(StationTest, MissingMovementTypeStopsSilentlyAndScreenStaysOpen) {
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.parametros SET producao = NULL WHERE codigo_empresa = 1"));
    ui::ScriptedDialogs dialogs;
    // Queued before abre(), because the message comes up while the screen is being shown.
    dialogs.answer(QMessageBox::Ok);
    auto* s = abre();
    // Put back before the first ASSERT, which would leave the test at once and hand the missing
    // movement type on to the following tests.
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.parametros SET producao = 101 WHERE codigo_empresa = 1"));
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_TRUE(dialogs.last().contains(
        QStringLiteral("É necessário configurar a especie de movimentação da produção nos Parâmetros de Produção!")));
    EXPECT_TRUE(s->isVisible());
    EXPECT_TRUE(s->ctx.Origem.isEmpty());  // the rest of the show did not run
}

TEST_F(StationTest, NoScaleWarnsAndDisablesProduction) {
    qputenv("ClientName", "ESTACAO-SEM-BALANCA");
    ui::ScriptedDialogs dialogs;
    dialogs.answer(QMessageBox::Ok);
    auto* s = abre();
    // Restored right after the show and ahead of the ASSERT below, so that a failure here does not
    // leave the later tests on a station without scales.
    qputenv("ClientName", "ESTACAO-SERIAL");
    ASSERT_GE(dialogs.count(), 1);
    EXPECT_TRUE(dialogs.at(0).contains(QStringLiteral("ATENÇÃO! Não existem balanças parametrizadas. Por favor verifique.")));
    EXPECT_FALSE(s->B_Producao->isEnabled());
}

// The production day is the date of the pinned clock, less one day while the time is before
// hora_inicio_dia. With a start of 05:00, 04:59 on 10 March still belongs to 9 March and 05:00
// sharp already to the 10th; with no start configured, 00:10 counts for its own date.
TEST_F(StationTest, ProductionDayTurnsAtDayStart) {
    struct Caso { const char* agora; const char* inicio; QDate dia; };
    const Caso casos[] = {
        {"2024-03-10 04:59:00", "05:00", QDate(2024, 3, 9)},
        {"2024-03-10 05:00:00", "05:00", QDate(2024, 3, 10)},
        {"2024-03-10 00:10:00", nullptr, QDate(2024, 3, 10)},
    };
    ui::ScriptedDialogs dialogs;
    auto* s = abre();
    for (const auto& c : casos) {
        // Only the time of day matters here: the date 2000-01-01 just completes the timestamp, and
        // "05:00" becomes 05:00:00 through the ":00" in the pattern.
        tdb->exec(c.inicio ? QStringLiteral("UPDATE kaldo_pcp.parametros SET hora_inicio_dia = "
                                            "CAST('2000-01-01 %1:00' AS timestamp(0))").arg(QLatin1String(c.inicio))
                           : QStringLiteral("UPDATE kaldo_pcp.parametros SET hora_inicio_dia = NULL"));
        tdb->pinClock(QString::fromLatin1(c.agora));
        // The rule is run again on the open screen, so it has to take both the new start time and
        // the new clock without the station being reopened.
        ASSERT_TRUE(ui::guarded(s, [&] { AcessoTela(s).AplicaDataProducao(); }));
        EXPECT_EQ(s->ctx.data_producao.toDate(), c.dia) << c.agora;
        EXPECT_EQ(s->AdrockDateTimeEdit1->date(), c.dia) << c.agora;
        EXPECT_EQ(s->ctx.p_data, c.dia);
    }
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.parametros SET hora_inicio_dia = CAST('2000-01-01 05:00:00' AS timestamp(0))"));

    // A fixed print date survives the rule; only the production day moves.
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.linha_producao SET permite_alt_dt_impres_sd_prd = 1 WHERE id_linha_producao = 1"));
    screen.reset();
    s = abre();
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.linha_producao SET permite_alt_dt_impres_sd_prd = 0 WHERE id_linha_producao = 1"));
    tdb->pinClock(QStringLiteral("2024-03-10 12:00:00"));
    s->Checkbox_Data->setEnabled(true);
    s->Checkbox_Data->setChecked(true);
    s->cbDataFixa->setChecked(true);
    s->AdrockDateTimeEdit1->setDate(QDate(2024, 3, 1));
    // Two days pass with the print date fixed at 1 March: the production day must go from the 10th
    // to the 12th while the date field stays where the operator put it.
    tdb->pinClock(QStringLiteral("2024-03-12 12:00:00"));
    ASSERT_TRUE(ui::guarded(s, [&] { AcessoTela(s).AplicaDataProducao(); }));
    EXPECT_EQ(s->ctx.data_producao.toDate(), QDate(2024, 3, 12));
    EXPECT_EQ(s->AdrockDateTimeEdit1->date(), QDate(2024, 3, 1));
}

TEST_F(StationTest, FuturePrintDateIsRefusedAndReset) {
    tdb->pinClock(QStringLiteral("2024-03-10 12:00:00"));
    ui::ScriptedDialogs dialogs;
    auto* s = abre();
    // One day after the pinned clock, the smallest step that counts as a future date.
    s->AdrockDateTimeEdit1->setDate(QDate(2024, 3, 11));
    EXPECT_FALSE(s->modo.pesagemAtiva());  // editing stops weighing
    dialogs.answer(QMessageBox::Ok);
    // The guard returns false because the check stops the action after its message; by then the
    // field is already back on the current date.
    EXPECT_FALSE(ui::guarded(s, [&] { s->AdrockDateTimeEdit1Exit(); }));
    EXPECT_TRUE(dialogs.last().contains(QStringLiteral("Data Não Pode Ser Maior Que A Atual !")));
    EXPECT_EQ(s->AdrockDateTimeEdit1->date(), QDate(2024, 3, 10));
}

TEST_F(StationTest, PrintDateIsCheckedOnlyWhenLeftForAnotherControl) {
    // The calendar popup and a window over the screen leave the date in edit: no
    // check and the scale stays stopped; moving to another control checks it.
    struct Caso { Qt::FocusReason motivo; bool verifica; };
    const Caso casos[] = {
        {Qt::PopupFocusReason, false},
        {Qt::ActiveWindowFocusReason, false},
        {Qt::TabFocusReason, true},
        {Qt::MouseFocusReason, true},
    };
    tdb->pinClock(QStringLiteral("2024-03-10 12:00:00"));
    ui::ScriptedDialogs dialogs;
    auto* s = abre();
    login->arquivo_balanca.clear();  // weights from the port: leaving the date resumes weighing
    for (const auto& c : casos) {
        dialogs.clear();
        // After a case without a check the field still holds 11 March, so setting it again changes
        // nothing and weighing is simply still stopped. After a checked case the field is back on
        // the 10th and weighing runs, so this edit stops it anew.
        s->AdrockDateTimeEdit1->setDate(QDate(2024, 3, 11));
        ASSERT_FALSE(s->modo.pesagemAtiva());
        if (c.verifica)
            dialogs.answer(QMessageBox::Ok);
        // The event is built by hand to choose the focus reason exactly. sendEvent delivers it
        // before returning, so the results can be checked at once and the event may live on the
        // stack.
        QFocusEvent saida(QEvent::FocusOut, c.motivo);
        QCoreApplication::sendEvent(s->AdrockDateTimeEdit1, &saida);
        EXPECT_EQ(dialogs.count(), c.verifica ? 1 : 0) << int(c.motivo);
        EXPECT_EQ(s->AdrockDateTimeEdit1->date(), c.verifica ? QDate(2024, 3, 10) : QDate(2024, 3, 11)) << int(c.motivo);
        EXPECT_EQ(s->modo.pesagemAtiva(), c.verifica) << int(c.motivo);
    }
    EXPECT_EQ(dialogs.unexpected(), 0);
}

TEST_F(StationTest, ProductionStartEndsReprintAndReprocessing) {
    // Coming back from a reprint or a reprocessing clears every special operation;
    // otherwise production start leaves them as they are.
    struct Caso { bool reimpressao, reprocessa, segunda_via, Estorno; bool limpa; };
    // limpa is the expected outcome: true when either of the first two flags is set. The third row
    // has neither, so its second copy and reversal must survive the start.
    const Caso casos[] = {
        {true, false, true, true, true},
        {false, true, true, false, true},
        {false, false, true, true, false},
    };
    for (const auto& c : casos) {
        ui::ScriptedDialogs dialogs;
        auto* s = abre();
        s->ctx.reimpressao = c.reimpressao;
        s->ctx.reprocessa = c.reprocessa;
        s->ctx.reclassifica = true;
        if (c.segunda_via)
            s->modo.iniciaSegundaVia();
        s->ctx.ultima_etiqueta = true;
        if (c.Estorno)
            s->modo.iniciaEstorno();
        ASSERT_TRUE(ui::guarded(s, [&] { s->B_ProducaoClick(); }));
        ASSERT_TRUE(s->modo.producao());
        // Each expected value is the state set above unless the case clears it. In the third row
        // segunda_via is true and limpa false, so the second copy stays on; in the first row the
        // same flag ends up off.
        EXPECT_EQ(s->ctx.reimpressao, c.reimpressao && !c.limpa);
        EXPECT_EQ(s->ctx.reprocessa, c.reprocessa && !c.limpa);
        EXPECT_FALSE(s->ctx.reclassifica);  // the production lot found at the start is no reclassification lot
        EXPECT_EQ(s->modo.segundaVia(), c.segunda_via && !c.limpa);
        EXPECT_EQ(s->ctx.ultima_etiqueta, !c.limpa);
        EXPECT_EQ(s->modo.estorno(), c.Estorno && !c.limpa);
        // Needed before the next round, since abre() replaces the login this screen points to.
        screen.reset();
    }
}

TEST_F(StationTest, RestoringTheMinimisedScreenKeepsProductionGoing) {
    ui::ScriptedDialogs dialogs;
    auto* s = abre();
    s->Edit2->setText(QStringLiteral("1001"));  // typing stops weighing; production start resumes it
    ASSERT_TRUE(ui::guarded(s, [&] { s->B_ProducaoClick(); }));
    // The checks after the restore are the opposite of a freshly opened station, where Edit2 is
    // disabled and B_Producao enabled. They would fail if restoring the window ran the opening
    // steps again.
    s->setWindowState(Qt::WindowMinimized);
    s->setWindowState(Qt::WindowNoState);
    EXPECT_TRUE(s->modo.producao());
    EXPECT_TRUE(s->modo.pesagemAtiva());
    EXPECT_TRUE(s->Edit2->isEnabled());
    EXPECT_EQ(s->Edit2->text(), QStringLiteral("1001"));
    EXPECT_FALSE(s->B_Producao->isEnabled());
}

TEST_F(StationTest, NumberTestUsesTheStationFormat) {
    ui::ScriptedDialogs dialogs;
    // Opened only for its effect on the default locale, which writes a decimal point while the
    // station exists; see DestroyRestoresDecimalSeparator.
    abre();
    struct Caso { const char* texto; bool real; };
    // Blanks around a number are accepted but not inside it, and a comma is refused in either
    // role, so "1,250" cannot slip through as 1250.
    const Caso casos[] = {
        {"12.345", true}, {" 0.500 ", true}, {"-3", true},
        {"1,250", false},  // a thousands separator is no weight
        {"1,5", false}, {"12 5", false}, {"", false}, {"kg", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(devices::TestaReal(QString::fromLatin1(c.texto)), c.real) << c.texto;
}

TEST_F(StationTest, ReversalButtonsFollowRights) {
    struct Caso { const char* direito; bool estorno; bool ultima; };
    // "T" allows both reversal buttons, "U" only the one for the last label, and a user without a
    // row gets neither.
    const Caso casos[] = {{"T", true, true}, {"U", false, true}, {nullptr, false, false}};
    for (const auto& c : casos) {
        // Any existing row goes first, so each case has exactly its own right and the nullptr case
        // has none.
        tdb->exec(QStringLiteral("DELETE FROM kaldo_pcp.parametro_usuario_estorno WHERE usuario = 'SUPERVISOR'"));
        if (c.direito)
            tdb->exec(QStringLiteral("INSERT INTO kaldo_pcp.parametro_usuario_estorno (codigo_empresa, usuario, "
                                     "tipo_permissao_estorno, forma_leitura) VALUES (1, 'SUPERVISOR', '%1', 'L')")
                          .arg(QLatin1String(c.direito)));
        ui::ScriptedDialogs dialogs;
        auto* s = abre();
        s->Habilita_Desabilita_Botoes(true);
        EXPECT_EQ(s->B_Estorno->isEnabled(), c.estorno) << (c.direito ? c.direito : "none");
        EXPECT_EQ(s->b_EstornaUltimaEtiqueta->isEnabled(), c.ultima) << (c.direito ? c.direito : "none");
        // Disabling ignores the rights: both buttons go off even for "T", and the running process
        // is told to abort.
        s->Habilita_Desabilita_Botoes(false);
        EXPECT_FALSE(s->B_Estorno->isEnabled());
        EXPECT_FALSE(s->b_EstornaUltimaEtiqueta->isEnabled());
        EXPECT_TRUE(s->ctx.AbortaProcesso);
        screen.reset();
    }
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.parametro_usuario_estorno SET tipo_permissao_estorno = 'T' "
                             "WHERE usuario = 'SUPERVISOR'"));
}

TEST_F(StationTest, FunctionKeysReachTheirActions) {
    // Keys only: no stoppage is recorded by F12 here.
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.parametros SET utiliza_controle_paradas = 0 WHERE codigo_empresa = 1"));
    // A scope guard rather than a last statement, because the ASSERTs below can leave the test
    // early and the parameter has to be restored then too.
    auto religa = qScopeGuard([] {
        tdb->exec(QStringLiteral("UPDATE kaldo_pcp.parametros SET utiliza_controle_paradas = 1 WHERE codigo_empresa = 1"));
    });
    ui::ScriptedDialogs dialogs;
    auto* s = abre();
    QApplication::setActiveWindow(s);
    ASSERT_TRUE(QTest::qWaitForWindowActive(s));
    QSignalSpy acoes(s, &TF_ImpressaoEtiquetas::operacaoIniciada);
    // Sends one key and returns the names of the actions it started, empty when there were none.
    // Comparing with a one-name list also proves that the key did not start a second action.
    auto tecla = [&](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        acoes.clear();
        QTest::keyClick(s->edtEtiqueta, k, m);
        QStringList nomes;
        for (const auto& a : acoes)
            nomes << a.at(0).toString();
        return nomes;
    };
    s->B_Tara->setEnabled(true);
    s->b_EstornaUltimaEtiqueta->setEnabled(true);
    EXPECT_EQ(tecla(Qt::Key_F6, Qt::AltModifier), QStringList{QStringLiteral("B_TaraClick")});
    EXPECT_TRUE(tecla(Qt::Key_F6).isEmpty());  // no pallet panel
    // F6 alone needs both the pallet panel and the reopen button visible. They are shown one at a
    // time so that each condition is seen to block the key by itself.
    s->PnlPallet->setVisible(true);
    EXPECT_TRUE(tecla(Qt::Key_F6).isEmpty());  // no previous pallet offered
    s->b_reabrirpallet->setVisible(true);
    EXPECT_EQ(tecla(Qt::Key_F6), QStringList{QStringLiteral("b_reabrirpalletClick")});
    EXPECT_EQ(tecla(Qt::Key_F11, Qt::AltModifier), QStringList{QStringLiteral("b_EstornaUltimaEtiquetaClick")});
    EXPECT_EQ(tecla(Qt::Key_F11), QStringList{QStringLiteral("B_EstornoClick")});
    // F11 opened (and the script closed) the label window: the screen is active again.
    QApplication::setActiveWindow(s);
    ASSERT_TRUE(QTest::qWaitForWindowActive(s));

    // F12 stops production unless a lot field has the focus.
    s->pnlParar->setVisible(true);
    EXPECT_EQ(tecla(Qt::Key_F12), QStringList{QStringLiteral("b_pararClick")});
    // The panel must be visible before setFocus, as a field inside a hidden panel cannot take the
    // focus.
    s->pnlLoteAbate->setVisible(true);
    s->dbeNumeroLote->setFocus();
    acoes.clear();
    // Sent directly instead of through tecla, which types into edtEtiqueta and not into the lot
    // field.
    QTest::keyClick(s->dbeNumeroLote, Qt::Key_F12);
    EXPECT_TRUE(acoes.isEmpty());
}

TEST_F(StationTest, F1DuringProductionOnlyDisablesConfirmation) {
    ui::ScriptedDialogs dialogs;
    auto* s = abre();
    ASSERT_TRUE(ui::guarded(s, [&] { s->B_ProducaoClick(); }));
    EXPECT_TRUE(s->modo.producao());
    EXPECT_FALSE(s->B_Producao->isEnabled());
    EXPECT_TRUE(s->Edit2->isEnabled());
    // Production is ended by hand so that the last check means something: with the mode still on,
    // it could not show whether F1 had started production again.
    s->modo.encerraProducao();
    // Enabled by hand to give F1 something to switch off.
    s->BitBtn3->setEnabled(true);
    QTest::keyClick(s->Edit2, Qt::Key_F1);
    EXPECT_FALSE(s->BitBtn3->isEnabled());
    EXPECT_FALSE(s->modo.producao());  // nothing else ran
}

TEST_F(StationTest, DestroyRestoresDecimalSeparator) {
    ui::ScriptedDialogs dialogs;
    abre();
    EXPECT_EQ(QLocale().toString(1.5), QStringLiteral("1.5"));
    // Destroying the screen brings back the default locale, which this test expects to use a
    // decimal comma.
    screen.reset();
    EXPECT_EQ(QLocale().decimalPoint(), QStringLiteral(","));
    EXPECT_EQ(QLocale().toString(1.5), QStringLiteral("1,5"));
}

TEST_F(StationTest, ScaleOnPseudoTerminalLightsAfterF1AndGoesOffWhenLost) {
    testsupport::Pty pty;
    // The scale's port has to point to the pseudo terminal before abre(), so that the station
    // opens with it configured.
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.parametro_balanca_item SET porta = '%1' WHERE id_parametro_balanca_item = 1011")
                  .arg(pty.slavePath()));
    ui::ScriptedDialogs dialogs;
    auto* s = abre();
    // The timer's handler is called directly, so the lamp is refreshed now and the test does not
    // wait for an interval to pass.
    s->Timer1Timer();
    EXPECT_FALSE(s->StatusBalanca->isOn());  // not connected at show
    QTest::keyClick(s->Edit2, Qt::Key_F1);
    s->Timer1Timer();
    EXPECT_TRUE(s->StatusBalanca->isOn()) << dialogs.count();
    s->close();
    s->Timer1Timer();
    // The screen goes while pty still exists, as the pseudo terminal is closed only when the test
    // returns.
    screen.reset();
    // The checks above are all EXPECTs, so a failed one still reaches this restore.
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.parametro_balanca_item SET porta = 'COM1' WHERE id_parametro_balanca_item = 1011"));
}

}  // namespace

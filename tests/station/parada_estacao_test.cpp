// Stoppages from the station screen: F12 with the order of the product entered, the
// line and order the screen hands over, the confirmation's activity notice, and an open
// stoppage shown as soon as the screen opens. Logged in as the demo operator.
#include "access/TF_ImpressaoEtiquetasLogin.h"
#include "station/TF_ImpressaoEtiquetas.h"
#include "station/parada_fixture.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTimer>

namespace {

// Runs the real login and station screens against the demo database and follows a stoppage from
// the screen's handlers to the stored row. The helper abre() selects the line in the login, builds
// the screen on that login and shows it; the tests then reach the stoppage window through
// F_ControleParadaProducao. Scripts that answer modal windows are queued before the action that
// opens them, since that action returns only once the window has closed. Results are compared as
// the text rows of paradas(), whose times follow the pinned clock.
class ParadaEstacaoTest : public ParadaFixture {
protected:
    void TearDown() override {
        // The screen holds a plain pointer to the login, so it is destroyed first.
        screen.reset();
        login.reset();
        ParadaFixture::TearDown();
    }
    TF_ImpressaoEtiquetas* abre(int idLinha) {
        login = std::make_unique<TF_ImpressaoEtiquetasLogin>();
        login->FormShow();
        // EXPECT rather than ASSERT: gtest's ASSERT macros return without a value and do not
        // compile in a function that returns a pointer.
        EXPECT_TRUE(login->SelecionaLinha(idLinha));
        // Read from the selected line, so the selection above has to come first.
        login->v_origem = login->linha(QStringLiteral("TIPO_PROCESSO")).toString();
        login->ReabreDireitosUsuarioEstorno();
        screen = std::make_unique<TF_ImpressaoEtiquetas>(login.get());
        login->F_ImpressaoEtiquetas = screen.get();
        login->AdaptaTelaEstacao();
        screen->resize(1600, 900);
        screen->show();
        return screen.get();
    }
    std::unique_ptr<TF_ImpressaoEtiquetasLogin> login;
    std::unique_ptr<TF_ImpressaoEtiquetas> screen;
};

TEST_F(ParadaEstacaoTest, F12WithTheEnteredProductsOrderStopsUntilAMotiveIsNamed) {
    tdb->pinClock(QStringLiteral("2024-03-20 10:00:00"));  // nothing produced that day
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.tabela_pcp SET lote_abate_etiqueta = 0 WHERE id_tabela_pcp = 2001"));
    ui::ScriptedDialogs dialogs;
    auto* s = abre(1);
    ASSERT_FALSE(s->pnlParar->isHidden());  // stoppage control is on in the demo plant
    TF_ControleParadaProducao* w = s->F_ControleParadaProducao;
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->controleIniciado());
    EXPECT_EQ(w->vIdLinhaProducaoAtiva, 1);
    // SetUp stores 10 minutes in the parameters and the timer counts milliseconds: 10 * 60000 =
    // 600000.
    EXPECT_EQ(w->TimerOcioso->interval(), 10 * 60000);
    ASSERT_TRUE(ui::guarded(s, [&] { s->B_ProducaoClick(); }));
    s->Edit2->setText(QStringLiteral("1001"));
    ASSERT_TRUE(ui::guarded(s, [&] { s->Edit2Exit(); }));
    EXPECT_EQ(w->vIdTabelaPCP, s->ordemAtual());
    ASSERT_GT(w->vIdTabelaPCP, 0);
    // Opening the screen and entering the product may already have raised dialogs, so the stoppage
    // window is counted relative to this number.
    const int antes = dialogs.count();

    std::string durante;
    // Reads the row while the window is still open, the only moment at which the end and the
    // motive are both still "-".
    dialogs.run([&](QDialog* d) {
        EXPECT_EQ(d, w);
        durante = paradas();
        escolheEVolta(w, QStringLiteral("Manutenção"), QStringLiteral("Impressora sem etiqueta"));
    });
    QTest::keyClick(s->Edit2, Qt::Key_F12);
    ASSERT_EQ(dialogs.count(), antes + 1);
    EXPECT_EQ(dialogs.last().title, QStringLiteral("Controle Parada Produção"));
    const QString ordem = QString::number(qint64(w->vIdTabelaPCP));
    // A stoppage asked for with F12 starts at the pinned time itself; no idle period is taken off.
    // Once closed, the same row has an end equal to its start, because the clock stands still, and
    // motive 102.
    EXPECT_EQ(durante, QStringLiteral("2024-03-20 10:00:00|-|%1|1|ESTACAO-SERIAL|OPERADOR|1|-").arg(ordem).toStdString());
    EXPECT_EQ(paradas(),
              QStringLiteral("2024-03-20 10:00:00|2024-03-20 10:00:00|%1|1|ESTACAO-SERIAL|OPERADOR|1|102").arg(ordem).toStdString());
    // SetUp does not reset this column and the suite shares one database, so the value goes back
    // to 1 here.
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.tabela_pcp SET lote_abate_etiqueta = 1 WHERE id_tabela_pcp = 2001"));
}

TEST_F(ParadaEstacaoTest, TheScreenHandsOverTheLineAndItsConfirmationCountsAsActivity) {
    ui::ScriptedDialogs dialogs;
    auto* s = abre(1);
    TF_ControleParadaProducao* w = s->F_ControleParadaProducao;
    ASSERT_TRUE(w);
    ASSERT_TRUE(login->SelecionaLinha(3));
    ASSERT_TRUE(ui::guarded(s, [&] { s->DBLookupComboBox2CloseUp(); }));
    EXPECT_EQ(w->vIdLinhaProducaoAtiva, 3);

    // The confirmation posts its notice to the screen; it restarts the idle period.
    w->TimerOcioso->start();
    ui::guarded(s, [&] { s->BitBtn3Click(nullptr); });
    // The notice is posted, not sent, so it would wait for the event loop. This delivers it now,
    // before the timer is checked.
    QCoreApplication::sendPostedEvents(s, TF_ImpressaoEtiquetas::EventoAvisoParada);
    // Activity stops the timer; the next period starts only when the application falls idle again.
    EXPECT_FALSE(w->TimerOcioso->isActive());
}

TEST_F(ParadaEstacaoTest, AnOpenStoppageIsShownAsSoonAsTheScreenOpens) {
    // Must exist before abre(), which is where the screen looks for it.
    tdb->exec(QStringLiteral(
        "INSERT INTO kaldo_pcp.controle_parada_producao (id_controle_parada_producao, id_linha_producao, id_tabela_pcp, "
        "estacao_trabalho, data_hora_inicio, operador, origem_parada) VALUES (nextval('kaldo_pcp.sq_controle_parada_producao'), "
        "1, 2001, 'ESTACAO-SERIAL', CAST('2024-03-12 06:15:00' AS timestamp(0)), 'SUPERVISOR', 1)"));
    ui::ScriptedDialogs dialogs;
    QString desde, operador;
    dialogs.run([&](QDialog* d) {
        // The screen is still being opened when this runs, so the window is taken from the dialog
        // handed to the script.
        auto* w = qobject_cast<TF_ControleParadaProducao*>(d);
        ASSERT_TRUE(w);
        desde = w->lblParadoDesde->text();
        operador = w->lblOperador->text();
        escolheEVolta(w, QStringLiteral("Troca de produto"), QStringLiteral("Troca de ordem de produção"));
    });
    abre(1);
    ASSERT_GE(dialogs.count(), 1);
    // Later dialogs are tolerated, but the stoppage has to be the first one.
    EXPECT_EQ(dialogs.at(0).title, QStringLiteral("Controle Parada Produção"));
    EXPECT_EQ(desde, QStringLiteral("12/03/2024 06:15:00"));
    EXPECT_EQ(operador, QStringLiteral("OPERADOR"));
    // The row keeps its start of 06:15 and ends at the pinned 10:00:00, while SUPERVISOR has given
    // way to the operator now logged in.
    EXPECT_EQ(paradas(), "2024-03-12 06:15:00|2024-03-12 10:00:00|2001|1|ESTACAO-SERIAL|OPERADOR|1|501");
}

}  // namespace

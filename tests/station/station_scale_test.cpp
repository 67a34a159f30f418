// Scale readings on the station screen: the demo terminal's scales on pseudo-terminals
// and a local TCP server, the scale file, and what a stable weight sets off. Frames
// are the scales' own packets, written out literally.
#include "access/TF_ImpressaoEtiquetasLogin.h"
#include "db/DataModule.h"
#include "devices/DataPacket.h"
#include "devices/RotinaBalanca.h"
#include "devices/TcpClient.h"
#include "station/AcessoTela.h"
#include "station/Lamp.h"
#include "station/ScaleConnections.h"
#include "station/TF_ImpressaoEtiquetas.h"
#include "support/Pty.h"
#include "support/TestDatabase.h"
#include "ui/common/Guard.h"
#include "ui/common/ScriptedDialogs.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// The screen with the produced-quantity check counted (its workflow comes later).
class TelaContada : public TF_ImpressaoEtiquetas {
public:
    using TF_ImpressaoEtiquetas::TF_ImpressaoEtiquetas;
    // Counts calls in place of the real check, so a stable weight can pass through this step and a
    // test can tell how often it did. The counter is not reset between calls; the table test
    // zeroes it before each case.
    void VerificaQuantidadeProduzida() override { ++verificacoes; }
    int verificacoes = 0;
};

// Demo items of ESTACAO-SERIAL.
constexpr int kGenerica = 1011, kToledo = 1012, kLider = 1013, kDigitron = 1015;

// The database, the data module and the connection live for the whole suite, while login and
// screen are built by abre() in each test. Rows changed by one test would therefore reach the
// next, which is why TearDown puts the scale items and the scale file setting back.
class StationScaleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        tdb = std::make_unique<testsupport::TestDatabase>();
        module = std::make_unique<db::TDataModule_Library>();
        qputenv("ClientName", "ESTACAO-SERIAL");
        host = tdb->connect(QStringLiteral("SUPERVISOR"), testsupport::setting(QStringLiteral("KALDO_DEMO_PASSWORD")));
        // The module is handed the same connection that host keeps, so it must be released before
        // host is finished.
        module->Database1.adopt(host);
    }
    // Releases in reverse order of use: the module works over the connection, and the connection
    // reaches into the test database.
    static void TearDownTestSuite() {
        module.reset();
        if (host)
            PQfinish(host);
        tdb.reset();
    }
    void TearDown() override {
        // The screen was built over login.get(), so it has to go first.
        screen.reset();
        login.reset();
        // Undoes what item() and padrao() wrote: item 1012 gets port COM2 again (1012 - 1010), and
        // 1011 is once more the only default of the five. A test that changes another column of
        // these rows needs that column restored here too.
        tdb->exec(QStringLiteral(
            "UPDATE kaldo_pcp.parametro_balanca_item SET porta = 'COM' || (id_parametro_balanca_item - 1010), "
            "comunicacao = 'S', ip = NULL, ip_porta = NULL, sleep = NULL, "
            "padrao = CASE WHEN id_parametro_balanca_item = 1011 THEN 1 ELSE 0 END "
            "WHERE id_parametro_balanca_item BETWEEN 1011 AND 1015"));
        // A path left behind would make the screens of later tests take their weight from the file
        // and ignore serial packets.
        tdb->exec(QStringLiteral("UPDATE kaldo.config_kaldo SET arquivo_balanca = NULL"));
    }

    // The assignments go into the SQL as they stand, so the caller quotes its own strings. They
    // must hold no %1-style markers, because the second arg() would replace those as well. The
    // tests call this before abre().
    static void item(int id, const QString& atribuicoes) {
        tdb->exec(QStringLiteral("UPDATE kaldo_pcp.parametro_balanca_item SET %1 WHERE id_parametro_balanca_item = %2")
                      .arg(atribuicoes)
                      .arg(id));
    }
    // One statement sets the chosen item and clears the others, so there are never two defaults
    // among the five. An id outside 1011 to 1015 would leave none.
    static void padrao(int id) {
        tdb->exec(QStringLiteral("UPDATE kaldo_pcp.parametro_balanca_item SET padrao = CASE WHEN "
                                 "id_parametro_balanca_item = %1 THEN 1 ELSE 0 END "
                                 "WHERE id_parametro_balanca_item BETWEEN 1011 AND 1015")
                      .arg(id));
    }

    // Login on line 1 (deboning) and the screen over it, shown; a product on screen
    // (the brand routines read only while one is shown).
    TelaContada* abre() {
        // Line and origin are set on the login before the screen is constructed over it. Call this
        // once per test; the fixture owns both windows, and the returned pointer is good until
        // TearDown.
        login = std::make_unique<TF_ImpressaoEtiquetasLogin>();
        login->FormShow();
        login->SelecionaLinha(1);
        login->v_origem = QStringLiteral("D");
        screen = std::make_unique<TelaContada>(login.get());
        screen->resize(1600, 900);
        screen->show();
        screen->Label5->setText(QStringLiteral("COXAO MOLE BOVINO"));
        return screen.get();
    }
    // A failed ASSERT inside a helper leaves only the helper, so the test itself carries on and
    // its later checks may fail as well.
    void producao() { ASSERT_TRUE(ui::guarded(screen.get(), [&] { screen->B_ProducaoClick(); })); }
    void escolhe(int id) {
        // The ids are looked up as double. An absent id gives -1, which the assertion stops before
        // it can clear the selection.
        const int i = screen->cmbBalanca->findData(double(id));
        ASSERT_GE(i, 0) << id;
        screen->cmbBalanca->setCurrentIndex(i);
        // Changing the index from code does not emit the combo's activated signal, so the click
        // handler is called directly.
        ASSERT_TRUE(ui::guarded(screen.get(), [&] { screen->cmbBalancaClick(); }));
    }
    // Runs the event loop until the label shows exactly this text or the time is up. Bytes from a
    // pseudo-terminal or socket arrive only while the loop runs, so an immediate comparison would
    // be too early.
    bool mostra(const char* peso, int ms = 5000) {
        return QTest::qWaitFor([&] { return screen->lblPesoBruto->text() == QLatin1String(peso); }, ms);
    }
    // Hands the frame straight to the packet component, past the port, so its effect can be
    // checked on the next line without waiting. Latin-1 maps each byte to one character and keeps
    // control bytes such as \x02 intact.
    void pacote(const QByteArray& bytes) { screen->devices()->ComDataPacketBalanca->feed(QString::fromLatin1(bytes)); }
    // The signal's first argument is the name of the operation; other operations recorded by the
    // spy are skipped.
    int confirmacoes(const QSignalSpy& spy) const {
        int n = 0;
        for (const auto& a : spy)
            n += a.at(0).toString() == QLatin1String("BitBtn3Click");
        return n;
    }

    static inline std::unique_ptr<testsupport::TestDatabase> tdb;
    static inline std::unique_ptr<db::TDataModule_Library> module;
    static inline PGconn* host = nullptr;
    // Declared before screen so that, even without TearDown, member destruction removes the screen
    // first.
    std::unique_ptr<TF_ImpressaoEtiquetasLogin> login;
    std::unique_ptr<TelaContada> screen;
};

TEST_F(StationScaleTest, ToledoScaleOfTheTerminalShowsItsPacketAfterF1) {
    testsupport::Pty pty;
    // The screen opens the slave end as its serial port, and the test plays the scale by writing
    // to the other end.
    item(kToledo, QStringLiteral("porta = '%1'").arg(pty.slavePath()));
    padrao(kToledo);
    ui::ScriptedDialogs dialogs;
    auto* s = abre();
    EXPECT_EQ(s->parametroPeriferico.Balanca, QStringLiteral("TOLEDO"));
    EXPECT_TRUE(login->arquivo_balanca.isEmpty());  // the demo has no scale file
    EXPECT_FALSE(s->b_Liga->isVisible());
    QTest::keyClick(s->Edit2, Qt::Key_F1);
    ASSERT_TRUE(s->devices()->balancaAberta());

    pty.write(QByteArray("\x02PS 012345\r"));
    EXPECT_TRUE(mostra("12.345"));
    // A packet split across two reads of the port.
    pty.write(QByteArray("\x02PS 01"));
    // Lets the event loop deliver the first half by itself. Without the pause both halves could
    // arrive in one read, and joining them would go untested.
    QTest::qWait(50);
    pty.write(QByteArray("2000\r"));
    EXPECT_TRUE(mostra("12.000"));
    EXPECT_EQ(dialogs.count(), 0);
}

TEST_F(StationScaleTest, SwitchingTheSelectorReadsEachScaleByItsOwnLayout) {
    testsupport::Pty generica, toledo;
    item(kGenerica, QStringLiteral("porta = '%1'").arg(generica.slavePath()));
    item(kToledo, QStringLiteral("porta = '%1'").arg(toledo.slavePath()));
    ui::ScriptedDialogs dialogs;
    abre();
    // Relies on item 1011 being the default, the state TearDown restores, so the generic scale is
    // read first.
    producao();
    // The literal is split because E is a hexadecimal digit: written together, \x02E0... would be
    // taken as one long escape. The P of the other frames ends the escape by itself.
    generica.write(QByteArray("\x02" "E012345\r"));
    EXPECT_TRUE(mostra("12.345"));

    escolhe(kToledo);
    toledo.write(QByteArray("\x02PS 023456\r"));
    EXPECT_TRUE(mostra("23.456"));

    escolhe(kGenerica);
    // A weight not shown before, so the label cannot pass by still holding 12.345 or 23.456.
    generica.write(QByteArray("\x02" "E001500\r"));
    EXPECT_TRUE(mostra("1.500"));
    EXPECT_EQ(dialogs.count(), 0);
}

TEST_F(StationScaleTest, NetworkToledoOpensAfterAPauseAndReadsEveryFrameOfARead) {
    QTcpServer servidor;
    ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost));
    // listen() let the system pick a free port, so the item can be filled in only after it.
    item(kToledo, QStringLiteral("comunicacao = 'I', porta = NULL, ip = '127.0.0.1', ip_porta = %1")
                      .arg(servidor.serverPort()));
    padrao(kToledo);
    ui::ScriptedDialogs dialogs;
    auto* s = abre();
    // With automatic weighing off, stable readings stop at enabling the button, which is what the
    // checks below look at.
    s->CheckBox2->setChecked(false);
    producao();
    devices::TcpClient* cliente = s->devices()->ssClientBalanca;
    EXPECT_TRUE(cliente->openTimer()->isActive());  // no blocking pause: the screen went on
    EXPECT_FALSE(cliente->active());
    ASSERT_TRUE(QTest::qWaitFor([&] { return servidor.hasPendingConnections(); }, 5000));
    // The socket belongs to the server, which deletes it.
    QTcpSocket* balanca = servidor.nextPendingConnection();
    ASSERT_TRUE(QTest::qWaitFor([&] { return cliente->active(); }, 5000));
    // Called by hand so the lamp check does not depend on when the timer next fires.
    s->Timer1Timer();
    EXPECT_TRUE(s->StatusBalanca->isOn());

    balanca->write("\x02PS 01");
    balanca->flush();
    QTest::qWait(50);
    balanca->write("2345\r");
    EXPECT_TRUE(mostra("12.345"));
    EXPECT_FALSE(s->BitBtn3->isEnabled());  // one reading so far

    // One read: a moving frame and two equal stable ones. Only when every frame is
    // read do the two 12.000 readings enable the confirmation.
    balanca->write("\x02PM 011990\r\x02PS 012000\r\x02PS 012000\r");
    balanca->flush();
    EXPECT_TRUE(QTest::qWaitFor([&] { return s->BitBtn3->isEnabled(); }, 5000));
    EXPECT_EQ(s->lblPesoBruto->text(), QStringLiteral("12.000"));
    EXPECT_TRUE(s->LedConfirma->isOn());
    EXPECT_EQ(dialogs.count(), 0);
}

TEST_F(StationScaleTest, UnreadableAndNegativeFramesConfirmNothing) {
    testsupport::Pty generica, digitron;
    item(kGenerica, QStringLiteral("porta = '%1'").arg(generica.slavePath()));
    item(kDigitron, QStringLiteral("porta = '%1'").arg(digitron.slavePath()));
    ui::ScriptedDialogs dialogs;
    auto* s = abre();
    QSignalSpy acoes(s, &TF_ImpressaoEtiquetas::operacaoIniciada);
    s->CheckBox2->setChecked(true);  // automatic weighing
    producao();
    // Drops what opening the production recorded, so the counts start at the first frame.
    acoes.clear();

    pacote(QByteArray("\x02" "E003000\r"));  // stable 3 kg: confirmed at once
    EXPECT_EQ(confirmacoes(acoes), 1);
    pacote(QByteArray("\x02O003000\r"));     // the box is lifted: armed again
    // Without a new weighing armed, the unchanged count below would prove nothing about the bad
    // frames.
    ASSERT_TRUE(s->ctx.Nova_Pesagem);
    pacote(QByteArray("\x02" "E-00002\r"));  // a reading the field cannot hold
    pacote(QByteArray("\x02" "E^^^^^^\r"));  // overload
    EXPECT_EQ(confirmacoes(acoes), 1);
    // Frames that cannot be read leave the last weight on screen.
    EXPECT_EQ(s->lblPesoBruto->text(), QStringLiteral("3.000"));

    escolhe(kDigitron);
    s->CheckBox2->setChecked(true);
    acoes.clear();
    for (int i = 0; i < 3; ++i)
        pacote(QByteArray("\x02S-01234\r"));
    // Here the negative weight fits the layout and is shown, yet three equal stable frames of it
    // neither enable the button nor confirm.
    EXPECT_EQ(s->lblPesoBruto->text(), QStringLiteral("-1.234"));
    EXPECT_FALSE(s->BitBtn3->isEnabled());
    EXPECT_FALSE(s->LedConfirma->isOn());
    EXPECT_EQ(confirmacoes(acoes), 0);
    pacote(QByteArray("\x02S012345\r"));
    pacote(QByteArray("\x02S012345\r"));
    EXPECT_EQ(confirmacoes(acoes), 1);  // a real weight still goes through
    EXPECT_EQ(dialogs.count(), 0);
}

TEST_F(StationScaleTest, StableWeightActionFollowsAutomaticWeighing) {
    // The first four fields set up the screen, the last three are what must be found afterwards.
    struct Caso {
        bool automatica;
        const char* origem;
        double generica;
        bool parametrizado;
        int verificacoes;
        int confirmacoes;
        bool ligadaDepois;
    };
    const Caso casos[] = {
        {false, "P", 0, true, 1, 0, true},   // only the quantity check
        {false, "T", 0, true, 0, 0, true},   // carcass rail: no quantity check
        {false, "P", 1, true, 0, 0, true},   // generic order: none either
        {true, "P", 0, true, 1, 1, true},    // switch off, confirm, switch on again
        {true, "T", 1, false, 0, 1, false},  // no scale connections: stays off
    };
    ui::ScriptedDialogs dialogs;
    auto* s = abre();
    QSignalSpy acoes(s, &TF_ImpressaoEtiquetas::operacaoIniciada);
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.automatica << c.origem << c.generica << c.parametrizado);
        s->b_Liga->setChecked(true);
        // Must follow the switching on, which may set the mark itself. From 0, a 1 at the end can
        // only come from a second switching on.
        s->rotinaBalanca->estado().ligou = 0;
        s->CheckBox2->setChecked(c.automatica);
        s->ctx.Origem = QString::fromLatin1(c.origem);
        s->ordemSelecionada.defineGenerica(c.generica);
        s->ctx.parametrizado = c.parametrizado;
        s->verificacoes = 0;
        acoes.clear();
        ASSERT_TRUE(ui::guarded(s, [&] { AcessoTela(s).ConfirmaPesagemEstavel(); }));
        EXPECT_EQ(s->verificacoes, c.verificacoes);
        EXPECT_EQ(confirmacoes(acoes), c.confirmacoes);
        EXPECT_EQ(s->b_Liga->isChecked(), c.ligadaDepois);
        EXPECT_EQ(s->Timer2->isActive(), c.ligadaDepois);
        // Switched on again after the confirmation: the readings start afresh.
        EXPECT_EQ(s->rotinaBalanca->estado().ligou, c.automatica && c.ligadaDepois ? 1 : 0);
    }
}

TEST_F(StationScaleTest, ScaleFileIsPolledAfterF1AndConfirmsOnlyWithAutomaticWeighing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString caminho = dir.filePath(QStringLiteral("balanca.txt"));
    tdb->exec(QStringLiteral("UPDATE kaldo.config_kaldo SET arquivo_balanca = '%1'").arg(caminho));
    padrao(kLider);  // the file's line is read by the selected scale's model
    testsupport::Pty lider;
    item(kLider, QStringLiteral("porta = '%1'").arg(lider.slavePath()));
    // Opening for writing truncates, so a reading still waiting is replaced, and the file is
    // closed on return, before the next poll.
    auto escreve = [&](const char* linha) {
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(linha);
        f.write("\r\n");
    };
    // Order 2001 asks for slaughter lots before weighing; the polling is the point here.
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.tabela_pcp SET lote_abate_etiqueta = 0 WHERE id_tabela_pcp = 2001"));
    ui::ScriptedDialogs dialogs;
    auto* s = abre();
    EXPECT_FALSE(s->b_Liga->isHidden());
    EXPECT_FALSE(s->Timer2->isActive());
    QSignalSpy acoes(s, &TF_ImpressaoEtiquetas::operacaoIniciada);
    producao();
    EXPECT_TRUE(s->b_Liga->isChecked());  // automatic weighing off: F1 switches the reading on
    EXPECT_TRUE(s->Timer2->isActive());

    // Serial packets are not read while a scale file is configured.
    pacote(QByteArray("\x02  12.345S\x03"));
    EXPECT_NE(s->lblPesoBruto->text(), QStringLiteral("012.345"));

    escreve("  10.000");
    // Polls by hand, so each poll meets exactly the line just written.
    ASSERT_TRUE(ui::guarded(s, [&] { s->Timer2Timer(); }));
    EXPECT_TRUE(QFile::exists(caminho));  // no product code yet: the file waits

    s->Edit2->setText(QStringLiteral("1001"));
    ASSERT_TRUE(ui::guarded(s, [&] {
        s->Edit2Exit();
        s->produtoEmProducao.AbreDetalhesProduto(s->ordemAtual(), s->itemAtual(), QStringLiteral("1001"), s->ctx.Origem);
    }));
    ASSERT_FALSE(s->produtoEmProducao.consultaDetalhes().isEmpty());
    const struct { const char* linha; bool confirma; } leituras[] = {
        {"   0.000", false}, {"  10.000", false}, {"  10.000", false}, {"  10.000", true}};
    // The first line overwrites the 10.000 left waiting above. Zero does not count, and the button
    // and lamp come on only at the third equal 10.000.
    for (const auto& l : leituras) {
        SCOPED_TRACE(l.linha);
        escreve(l.linha);
        ASSERT_TRUE(ui::guarded(s, [&] { s->Timer2Timer(); }));
        EXPECT_FALSE(QFile::exists(caminho));  // taken
        EXPECT_EQ(s->LedConfirma->isOn(), l.confirma);
        EXPECT_EQ(s->BitBtn3->isEnabled(), l.confirma);
    }
    EXPECT_EQ(s->lblPesoBruto->text(), QStringLiteral("10.000"));
    EXPECT_EQ(confirmacoes(acoes), 0);  // stable, but nobody asked for automatic weighing
    EXPECT_TRUE(s->Timer2->isActive());

    s->CheckBox2->setChecked(true);
    escreve("  10.000");
    ASSERT_TRUE(ui::guarded(s, [&] { s->Timer2Timer(); }));
    // The weight was already stable, so one more equal reading is enough once automatic weighing
    // is on.
    EXPECT_EQ(confirmacoes(acoes), 1);
    // Switched off for the confirmation and on again: polling goes on, afresh.
    EXPECT_TRUE(s->Timer2->isActive());
    EXPECT_EQ(s->rotinaBalanca->estado().ligou, 1);
    EXPECT_FALSE(s->BitBtn3->isEnabled());
    EXPECT_EQ(dialogs.count(), 0);
}

TEST_F(StationScaleTest, FrameSoonerThanTheWaitTimeIsShownWhenTheWaitEnds) {
    testsupport::Pty pty;
    item(kGenerica, QStringLiteral("sleep = 150, porta = '%1'").arg(pty.slavePath()));
    ui::ScriptedDialogs dialogs;
    auto* s = abre();
    producao();
    pacote(QByteArray("\x02" "E001000\r"));
    EXPECT_EQ(s->lblPesoBruto->text(), QStringLiteral("1.000"));
    pacote(QByteArray("\x02O001900\r"));
    pacote(QByteArray("\x02" "E002000\r"));  // the scale's last frame: it sends nothing more
    // Nothing has run the event loop since the first frame, so the wait cannot have ended yet.
    EXPECT_EQ(s->lblPesoBruto->text(), QStringLiteral("1.000"));
    EXPECT_TRUE(s->TimerEsperaBalanca->isActive());
    // The newest held frame wins: 2.000 appears, not the moving 1.900. Were it dropped, the label
    // would stay at 1.000, as no further frame comes.
    EXPECT_TRUE(mostra("2.000", 3000));
}

}  // namespace

// Second copy (F10) and last-label reprint (F8) from the station screen on line 1
// (deboning): the password window answered by script against the real roles, the label
// window typed in, the copy printed by the virtual printer, the copy's history and the
// box's flag in the database. The scale sits on a pseudo-terminal, so the packet
// splitter has a port to leave and to come back to. Clock pinned.
#include "access/TF_ImpressaoEtiquetasLogin.h"
#include "access/TF_VerificaSenha.h"
#include "corrections/SegundaViaEtiqueta.h"
#include "corrections/TF_ImpressaoEtiquetasDetalhe.h"
#include "db/DataModule.h"
#include "devices/DataPacket.h"
#include "labels/TGeraEtiquetaTesteira.h"
#include "station/Lamp.h"
#include "station/ScaleConnections.h"
#include "station/TF_ImpressaoEtiquetas.h"
#include "support/Pty.h"
#include "support/TestDatabase.h"
#include "support/VirtualPrinter.h"
#include "ui/common/Guard.h"
#include "ui/common/ScriptedDialogs.h"
#include "ui/common/TF_ImpressaoEtiquetasMensagem.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QToolButton>

#include <memory>

namespace {

using correcoes::TF_ImpressaoEtiquetasDetalhe;

const char* const kSemDireitoCopia =
    "Usuário sem permissão para emitir segunda via de etiqueta! Verifique as permissões no cadastro de funcionário!";
const char* const kSemDireitoReimpressao =
    "Usuário sem permissão para Reimprimir Etiquetas! Verificar permissões no cadastro de Funcionários, aba "
    "\"Produção\"!";

class SegundaViaTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        tdb = std::make_unique<testsupport::TestDatabase>();
        module = std::make_unique<db::TDataModule_Library>();
        qputenv("ClientName", "ESTACAO-SERIAL");
        senhaDemo = testsupport::setting(QStringLiteral("KALDO_DEMO_PASSWORD"));
        host = tdb->connect(QStringLiteral("SUPERVISOR"), senhaDemo);
        module->Database1.adopt(host);
    }
    static void TearDownTestSuite() {
        labels::waitForAllWorkers();
        module.reset();
        if (host)
            PQfinish(host);
        tdb.reset();
    }
    void SetUp() override {
        tdb->pinClock(QStringLiteral("2024-03-10 12:00:00"));
        tdb->exec(QStringLiteral(
            "UPDATE kaldo_pcp.parametro_balanca SET tipo_leitor = 'U', porta_leitor = NULL WHERE estacao = 'ESTACAO-SERIAL';"
            "UPDATE kaldo_pcp.parametros SET quantidade_segunda_via = 2;"
            // Boxes of earlier tests are no longer anybody's newest.
            "UPDATE kaldo_pcp.lote_entrada SET producao = 0 WHERE id_lote_entrada >= 991000000"));
        tdb->exec(QStringLiteral("UPDATE kaldo_pcp.parametro_balanca_item SET porta = '%1' WHERE id_parametro_balanca_item = 1011")
                      .arg(balanca.slavePath()));
    }
    void TearDown() override {
        labels::waitForAllWorkers();
        screen.reset();
        login.reset();
        tdb->pinClock(QString());
        tdb->exec(QStringLiteral("UPDATE kaldo_pcp.parametro_balanca_item SET porta = 'COM1' WHERE id_parametro_balanca_item = 1011"));
    }
    static std::string mostrados(const ui::ScriptedDialogs& d) {
        std::string r;
        for (int i = 0; i < d.count(); ++i)
            r += d.at(i).className.toStdString() + ": " + d.at(i).texts.join(QLatin1Char('/')).toStdString() + "\n";
        return r;
    }

    TF_ImpressaoEtiquetas* abre(const QString& impressora) {
        login = std::make_unique<TF_ImpressaoEtiquetasLogin>();
        login->FormShow();
        EXPECT_TRUE(login->SelecionaLinha(1));
        login->v_origem = login->linha(QStringLiteral("TIPO_PROCESSO")).toString();
        login->ReabreDireitosUsuarioEstorno();
        login->ComboBox1->setEditText(impressora);
        screen = std::make_unique<TF_ImpressaoEtiquetas>(login.get());
        login->F_ImpressaoEtiquetas = screen.get();
        login->AdaptaTelaEstacao();
        screen->resize(1600, 900);
        screen->show();
        TF_ImpressaoEtiquetas* s = screen.get();
        EXPECT_TRUE(ui::guarded(s, [s] { s->B_ProducaoClick(); }));
        EXPECT_TRUE(s->devices()->balancaAberta()) << "the scale on its pseudo-terminal";
        s->Habilita_Desabilita_Botoes(true);
        return s;
    }
    // The splitter reads the scale's own port.
    static bool separadorLigado(TF_ImpressaoEtiquetas* s) {
        return s->devices()->ComPortBalanca && s->devices()->ComDataPacketBalanca->comPort() == s->devices()->ComPortBalanca;
    }

    // A box of `terminal` for an order, labelled `segundos` before the pinned clock.
    static QString criaCaixa(qint64 id, int segundos = 60, int ordem = 2001, int item = 200101, int produto = 1001,
                             const QString& terminal = QStringLiteral("ESTACAO-SERIAL"), int linhaProducao = 1) {
        tdb->exec(QStringLiteral(
                      "INSERT INTO kaldo_pcp.lote_entrada (id_lote_entrada, numero_caixa, nome_terminal, id_tabela_pcp,"
                      " id_item_tabela_pcp, id_linha_producao, sequencial_produto, producao, peso, tara_total, quantidade,"
                      " data_etiqueta, data_producao, data_validade, usuario_criacao)"
                      " VALUES (%1, lpad('%1', 12, '0'), '%6', %3, %4, %7, %5, 1, 20, 0.8, 8,"
                      " sysdate() - %2 / 86400.0, trunc(sysdate()), trunc(sysdate()) + 30, 'SUPERVISOR')")
                      .arg(id)
                      .arg(segundos)
                      .arg(ordem)
                      .arg(item)
                      .arg(produto)
                      .arg(terminal)
                      .arg(linhaProducao));
        return QStringLiteral("%1").arg(id, 12, 10, QLatin1Char('0'));
    }
    // Copies recorded for the box, with their motive and station: "motive@station;..."
    static QString historico(const QString& numero) {
        return tdb->scalar(QStringLiteral("SELECT coalesce(string_agg(coalesce(s.id_motivo_segunda_via::text, '-') || '@' ||"
                                          " s.estacao || '@' || s.usuario_criacao || '@' ||"
                                          " to_char(s.data_criacao, 'yyyy-mm-dd hh24:mi'), ';' ORDER BY s.id_segunda_via), '')"
                                          "  FROM kaldo_pcp.segunda_via s JOIN kaldo_pcp.lote_entrada l USING (id_lote_entrada)"
                                          " WHERE l.numero_caixa = '%1'")
                               .arg(numero));
    }
    static QString flag(const QString& numero) {
        return tdb->scalar(QStringLiteral("SELECT segunda_via FROM kaldo_pcp.lote_entrada WHERE numero_caixa = '%1'").arg(numero));
    }

    // The password window as a user fills it: user, password, OK.
    static ui::ScriptedDialogs::Action senha(const QString& usuario, const QString& palavra) {
        return [=](QDialog* d) {
            auto* w = qobject_cast<TF_VerificaSenha*>(d);
            ASSERT_NE(w, nullptr) << d->metaObject()->className();
            w->Usuario->setText(usuario);
            w->Senha->setText(palavra);
            w->SpeedButton2Click();
        };
    }
    // The label window typed in: label, leave the field, motive, OK.
    static ui::ScriptedDialogs::Action digita(const QString& numero, const QString& motivo,
                                              std::function<void(TF_ImpressaoEtiquetasDetalhe*)> antes = {}) {
        return [=](QDialog* d) {
            auto* j = qobject_cast<TF_ImpressaoEtiquetasDetalhe*>(d);
            ASSERT_NE(j, nullptr) << d->metaObject()->className();
            if (antes)
                antes(j);
            j->AdrockRadioButton2->click();
            j->Edit1->setText(numero);
            ui::guarded(j, [&] { j->Edit1Exit(); });
            j->Edit3->setText(motivo);
            if (j->okHabilitado())
                ui::guarded(j, [&] { j->SpeedButton2Click(); });
        };
    }
    // Jobs the printer stored once the workers are done.
    static int trabalhos(testsupport::VirtualPrinter& p, int esperados) {
        labels::waitForAllWorkers();
        QElapsedTimer t;
        t.start();
        while (p.jobCount() < esperados && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(200);
        return p.jobCount();
    }
    static QString job(testsupport::VirtualPrinter& p, int n) {
        QFile f(p.folder() + QStringLiteral("/job-%1.zpl").arg(n, 6, 10, QLatin1Char('0')));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Second copy as the demo supervisor: password, then the label window's action.
    void segundaVia(TF_ImpressaoEtiquetas* s, ui::ScriptedDialogs& d, ui::ScriptedDialogs::Action janela) {
        d.accept(senha(QStringLiteral("SUPERVISOR"), senhaDemo));
        d.accept(std::move(janela));
        ui::guarded(s, [&] { s->B_SegundaViaClick(); });
    }

    static std::unique_ptr<testsupport::TestDatabase> tdb;
    static std::unique_ptr<db::TDataModule_Library> module;
    static PGconn* host;
    static QString senhaDemo;
    testsupport::Pty balanca;
    std::unique_ptr<TF_ImpressaoEtiquetasLogin> login;
    std::unique_ptr<TF_ImpressaoEtiquetas> screen;
};
std::unique_ptr<testsupport::TestDatabase> SegundaViaTest::tdb;
std::unique_ptr<db::TDataModule_Library> SegundaViaTest::module;
PGconn* SegundaViaTest::host = nullptr;
QString SegundaViaTest::senhaDemo;

// Wrong password: nothing beyond the password window. A correct password of a user
// without the right: the refusal in the message window's label line. With it: the
// label window. Nothing printed in any case; the splitter back on its port each time.
TEST_F(SegundaViaTest, PasswordAndRightDecideWhetherTheLabelWindowOpens) {
    testsupport::VirtualPrinter impressora;
    const QString numero = criaCaixa(991000001);
    auto* s = abre(impressora.portName());
    const struct {
        const char* usuario;
        bool senhaCerta;
        bool janela;
        bool semDireito;
    } casos[] = {
        {"SUPERVISOR", false, false, false},
        {"OPERADOR", true, false, true},
        {"SUPERVISOR", true, true, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.usuario) + (c.senhaCerta ? " right password" : " wrong password"));
        ui::ScriptedDialogs d;
        bool janelaAberta = false, separadorDurante = true, pesagemDurante = true;
        QString label, painel;
        if (!c.senhaCerta) {
            d.reject(senha(QString::fromLatin1(c.usuario), QStringLiteral("errada0")));
            d.answer(QMessageBox::Ok);  // "Senha e usuário não combinam !"
        } else {
            d.accept(senha(QString::fromLatin1(c.usuario), senhaDemo));
            d.reject([&](QDialog* w) {
                if (auto* m = qobject_cast<TF_ImpressaoEtiquetasMensagem*>(w)) {
                    label = m->Label1->text();
                    painel = m->Panel1->text();
                    return;
                }
                janelaAberta = qobject_cast<TF_ImpressaoEtiquetasDetalhe*>(w) != nullptr &&
                               w->windowTitle() == QStringLiteral("Segunda Via");
                separadorDurante = separadorLigado(s);
                pesagemDurante = s->modo.pesagemAtiva();
            });
        }
        ui::guarded(s, [&] { s->B_SegundaViaClick(); });
        EXPECT_EQ(d.unexpected(), 0) << mostrados(d);
        if (!c.senhaCerta) {
            ASSERT_EQ(d.count(), 2) << mostrados(d);
            EXPECT_TRUE(d.at(1).contains(QStringLiteral("Senha e usuário não combinam !")));
        }
        EXPECT_EQ(janelaAberta, c.janela) << mostrados(d);
        if (c.janela) {
            EXPECT_FALSE(separadorDurante) << "the splitter is off the port while the command runs";
            EXPECT_FALSE(pesagemDurante);
        }
        EXPECT_EQ(label, c.semDireito ? QString::fromUtf8(kSemDireitoCopia) : QString());
        EXPECT_TRUE(painel.isEmpty());
        EXPECT_TRUE(separadorLigado(s));
        EXPECT_FALSE(s->BitBtn3->isEnabled());
        EXPECT_TRUE(s->modo.producao());
        EXPECT_TRUE(s->modo.pesagemAtiva());
        EXPECT_TRUE(s->modo.segundaVia());
    }
    EXPECT_EQ(trabalhos(impressora, 0), 0);
    EXPECT_EQ(historico(numero), QString());
    EXPECT_EQ(flag(numero), QStringLiteral("0"));
}

// F10 with the button off (an inactive order) opens nothing, yet the command still ends
// as every second copy does: the copy's flags, production on, weighing back, the
// splitter on its port.
TEST_F(SegundaViaTest, DisabledButtonStillEndsTheCommand) {
    testsupport::VirtualPrinter impressora;
    auto* s = abre(impressora.portName());
    s->B_SegundaVia->setEnabled(false);
    s->ctx.ultima_etiqueta = s->ctx.reimpressao = true;
    ui::ScriptedDialogs d;
    ui::guarded(s, [&] { s->B_SegundaViaClick(); });
    EXPECT_EQ(d.count(), 0) << mostrados(d);
    EXPECT_TRUE(s->modo.producao());
    EXPECT_TRUE(s->modo.segundaVia());
    EXPECT_FALSE(s->modo.estorno());
    EXPECT_FALSE(s->ctx.ultima_etiqueta);
    EXPECT_FALSE(s->ctx.reimpressao);
    EXPECT_TRUE(s->modo.pesagemAtiva());
    EXPECT_TRUE(separadorLigado(s));
    EXPECT_FALSE(s->BitBtn3->isEnabled());
    EXPECT_EQ(trabalhos(impressora, 0), 0);
}

TEST_F(SegundaViaTest, CopyPrintsTheBoxAgainAndRecordsItsMotive) {
    testsupport::VirtualPrinter impressora;
    const QString numero = criaCaixa(991000002);
    auto* s = abre(impressora.portName());
    s->ctx.ultima_etiqueta = s->ctx.reimpressao = true;
    bool modoDurante = false;
    ui::ScriptedDialogs d;
    segundaVia(s, d, digita(numero, QStringLiteral("2"), [&](TF_ImpressaoEtiquetasDetalhe* j) {
        EXPECT_EQ(j->origemChamada, QStringLiteral("NORMAL"));
        EXPECT_TRUE(j->pnlMotivoSegundaVia->isVisible());
        modoDurante = !s->modo.producao() && s->modo.segundaVia() && !s->modo.estorno() && !s->ctx.reimpressao &&
                      !s->ctx.reprocessa && !s->ctx.reclassifica && !s->ctx.ultima_etiqueta && !s->Edit2->isEnabled();
    }));
    EXPECT_EQ(d.unexpected(), 0) << mostrados(d);
    EXPECT_TRUE(modoDurante);
    ASSERT_EQ(trabalhos(impressora, 1), 1) << mostrados(d);
    EXPECT_TRUE(job(impressora, 1).contains(numero.right(9))) << job(impressora, 1).toStdString();
    // The copy names the company as the box's label does (the request carries no line).
    const QString empresa = tdb->scalar(QStringLiteral("SELECT razao_social FROM kaldo_fis.empresa WHERE codigo_empresa = 1"));
    ASSERT_FALSE(empresa.isEmpty());
    EXPECT_TRUE(job(impressora, 1).contains(QStringLiteral("^FD") + empresa + QStringLiteral("^FS"))) << job(impressora, 1).toStdString();
    EXPECT_EQ(historico(numero), QStringLiteral("2@ESTACAO-SERIAL@SUPERVISOR@2024-03-10 12:00"));
    EXPECT_EQ(flag(numero), QStringLiteral("1"));
    // Back in production; the copy mode stays until the next box is asked for.
    EXPECT_TRUE(s->modo.producao());
    EXPECT_TRUE(s->modo.segundaVia());
    EXPECT_FALSE(s->ctx.ultima_etiqueta);
    EXPECT_TRUE(separadorLigado(s));
    EXPECT_FALSE(s->Edit2->isEnabled());
    EXPECT_TRUE(s->B_Estorno->isEnabled());
    // Nothing new in production: the box was not recorded again.
    EXPECT_EQ(tdb->scalar(QStringLiteral("SELECT count(*) FROM kaldo_pcp.lote_entrada WHERE numero_caixa = '%1'").arg(numero)),
              QStringLiteral("1"));
}

// Limit 2 with two copies recorded: the message always; a copy only when the box's
// last copy did not come out (segunda_via 0).
// Line 1 deboning: a box on the scale had lit the confirm lamp when F10 was pressed.
// After the copy the product field is empty and locked until F1, so "<F5> Imprimir"
// could print nothing: it stays off, and so does its lamp, whatever the scale reads,
// until production starts again.
TEST_F(SegundaViaTest, ConfirmButtonStaysOffUntilProductionStartsAgain) {
    testsupport::VirtualPrinter impressora;
    const QString numero = criaCaixa(991000008);
    auto* s = abre(impressora.portName());
    ASSERT_EQ(login->origem(), QStringLiteral("D"));
    s->CheckBox2->setChecked(false);
    auto leitura = [s](const char* frame) {
        s->devices()->ComDataPacketBalanca->feed(QString::fromLatin1(frame));
        QCoreApplication::processEvents();
    };
    leitura("\x02" "E012345\r");
    ASSERT_TRUE(s->BitBtn3->isEnabled());
    ASSERT_TRUE(s->LedConfirma->isOn());

    ui::ScriptedDialogs d;
    segundaVia(s, d, digita(numero, QStringLiteral("1")));
    ASSERT_EQ(trabalhos(impressora, 1), 1) << mostrados(d);
    EXPECT_FALSE(s->BitBtn3->isEnabled());
    EXPECT_FALSE(s->LedConfirma->isOn());
    for (const char* frame : {"\x02" "E012345\r", "\x02" "E000000\r", "\x02" "E013000\r"}) {
        SCOPED_TRACE(frame + 1);
        leitura(frame);
        EXPECT_FALSE(s->BitBtn3->isEnabled());
        EXPECT_FALSE(s->LedConfirma->isOn());
    }
    EXPECT_EQ(s->lblPesoBruto->text(), QStringLiteral("13.000")) << "the weight is still shown";

    // F1: the product field is back, and the scale offers the confirmation again.
    ASSERT_TRUE(ui::guarded(s, [s] { s->B_ProducaoClick(); }));
    EXPECT_TRUE(s->Edit2->isEnabled());
    leitura("\x02" "E013000\r");
    EXPECT_TRUE(s->BitBtn3->isEnabled());
    EXPECT_TRUE(s->LedConfirma->isOn());
}

TEST_F(SegundaViaTest, CopyLimitRefusesABoxWhoseLastCopyPrinted) {
    testsupport::VirtualPrinter impressora;
    const struct {
        qint64 id;
        int segundaVia;
        bool copia;
    } casos[] = {{991000003, 1, false}, {991000004, 0, true}};
    auto* s = abre(impressora.portName());
    int esperados = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.segundaVia);
        const QString numero = criaCaixa(c.id);
        tdb->exec(QStringLiteral("UPDATE kaldo_pcp.lote_entrada SET segunda_via = %2 WHERE id_lote_entrada = %1;"
                                 "INSERT INTO kaldo_pcp.segunda_via (id_lote_entrada, id_motivo_segunda_via, estacao)"
                                 " VALUES (%1, 1, 'OUTRA'), (%1, 1, 'OUTRA')")
                      .arg(c.id)
                      .arg(c.segundaVia));
        ui::ScriptedDialogs d;
        segundaVia(s, d, digita(numero, QStringLiteral("1")));
        EXPECT_TRUE(d.anyContains(QStringLiteral("A quantidade permitida de 2° Via para etiqueta \"") + numero +
                                  QStringLiteral("\" foi atingida. Limite: 2")))
            << mostrados(d);
        esperados += c.copia ? 1 : 0;
        EXPECT_EQ(trabalhos(impressora, esperados), esperados);
        EXPECT_EQ(historico(numero).count(QLatin1Char(';')) + 1, c.copia ? 3 : 2);
        EXPECT_EQ(flag(numero), QStringLiteral("1"));
        EXPECT_TRUE(separadorLigado(s));
    }
}

// A product that prints no labels gets neither a copy nor a record of one; a box whose
// item and material name no layout is refused by name before any request.
TEST_F(SegundaViaTest, NothingPrintedForAProductWithoutLabelsOrABoxWithoutLayout) {
    testsupport::VirtualPrinter impressora;
    const QString semEtiqueta = criaCaixa(991000005);
    const QString semLayout = criaCaixa(991000006, 60, 2001, 200102, 1002);
    auto* s = abre(impressora.portName());

    tdb->exec(QStringLiteral("UPDATE kaldo_ven.produto SET imprimir_etiqueta_producao = 0 WHERE codigo_produto = '1001'"));
    ui::ScriptedDialogs d;
    segundaVia(s, d, digita(semEtiqueta, QStringLiteral("1")));
    tdb->exec(QStringLiteral("UPDATE kaldo_ven.produto SET imprimir_etiqueta_producao = 1 WHERE codigo_produto = '1001'"));
    EXPECT_EQ(d.unexpected(), 0) << mostrados(d);
    EXPECT_EQ(trabalhos(impressora, 0), 0);
    EXPECT_EQ(historico(semEtiqueta), QString());
    EXPECT_EQ(flag(semEtiqueta), QStringLiteral("0"));

    const QString material = tdb->scalar(QStringLiteral("SELECT codigo_material FROM kaldo_ven.produto WHERE codigo_produto = '1002'"));
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.item_tabela_pcp SET id_layout_exp = NULL WHERE id_item_tabela_pcp = 200102;"
                             "UPDATE kaldo_mat.material SET id_layout_exp = NULL WHERE codigo_material = '%1'")
                  .arg(material));
    ui::ScriptedDialogs r;
    segundaVia(s, r, digita(semLayout, QStringLiteral("1")));
    ui::ScriptedDialogs u;
    u.accept(senha(QStringLiteral("SUPERVISOR"), senhaDemo));
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.lote_entrada SET data_etiqueta = sysdate() WHERE id_lote_entrada = 991000006"));
    ui::guarded(s, [&] { s->B_UltimaEtiquetaClick(); });
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.item_tabela_pcp SET id_layout_exp = 1 WHERE id_item_tabela_pcp = 200102;"
                             "UPDATE kaldo_mat.material SET id_layout_exp = 1 WHERE codigo_material = '%1'")
                  .arg(material));
    const QString recusa = correcoes::semLayoutConfigurado(semLayout);
    EXPECT_TRUE(recusa.contains(semLayout));
    EXPECT_TRUE(r.anyContains(recusa)) << mostrados(r);
    EXPECT_TRUE(u.anyContains(recusa)) << mostrados(u);
    EXPECT_EQ(trabalhos(impressora, 0), 0);
    EXPECT_EQ(historico(semLayout), QString());
    EXPECT_EQ(flag(semLayout), QStringLiteral("0"));
    EXPECT_TRUE(separadorLigado(s));
}

// The printer cuts the connection while the copy goes out: the worker's message, and
// the box's flag back to 0 so the next copy is not held by the limit.
TEST_F(SegundaViaTest, PrinterFailureDuringACopyPutsTheFlagBack) {
    testsupport::VirtualPrinter impressora({QStringLiteral("--reset-after"), QStringLiteral("20")});
    const QString numero = criaCaixa(991000007);
    auto* s = abre(impressora.portName());
    ui::ScriptedDialogs d;
    segundaVia(s, d, digita(numero, QStringLiteral("1")));
    d.accept();  // the worker's message
    labels::waitForAllWorkers();
    EXPECT_EQ(d.count(), 3) << mostrados(d);
    EXPECT_EQ(flag(numero), QStringLiteral("0"));
    EXPECT_EQ(historico(numero).count(QLatin1Char('@')), 3) << "the attempt stays in the history";
    EXPECT_TRUE(separadorLigado(s));

    // A layout the database no longer has stops the copy after its message: the flag
    // comes back too.
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.lote_entrada SET segunda_via = 1 WHERE id_lote_entrada = 991000007;"
                             "UPDATE kaldo_pcp.item_tabela_pcp SET id_layout_exp = 987 WHERE id_item_tabela_pcp = 200101"));
    ui::ScriptedDialogs l;
    segundaVia(s, l, digita(numero, QStringLiteral("1")));
    l.accept();
    labels::waitForAllWorkers();
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.item_tabela_pcp SET id_layout_exp = 1 WHERE id_item_tabela_pcp = 200101"));
    EXPECT_EQ(l.count(), 3) << mostrados(l);
    EXPECT_EQ(flag(numero), QStringLiteral("0"));
}

// The reprint takes the newest production label of this terminal, company, origin and
// current order (any order when there is none); its history names the box, no motive.
TEST_F(SegundaViaTest, ReprintTakesTheNewestLabelOfThisTerminalAndOrder) {
    testsupport::VirtualPrinter impressora;
    const QString velha = criaCaixa(991000010, 50);
    const QString nova = criaCaixa(991000011, 40);
    criaCaixa(991000012, 5, 2001, 200101, 1001, QStringLiteral("OUTRA-ESTACAO"));   // another terminal
    const QString outraOrdem = criaCaixa(991000013, 20, 2002, 200201, 2001, QStringLiteral("ESTACAO-SERIAL"), 2);
    criaCaixa(991000014, 3);                                                          // reversed: no production
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.lote_entrada SET producao = 0, estorno = 1 WHERE id_lote_entrada = 991000014"));
    criaCaixa(991000015, 2, 2003, 200301, 3001, QStringLiteral("ESTACAO-SERIAL"), 3);  // an offal order
    Q_UNUSED(velha);

    auto* s = abre(impressora.portName());
    s->Edit2->setText(QStringLiteral("1001"));
    ASSERT_TRUE(ui::guarded(s, [&] { s->Edit2Exit(); }));
    ASSERT_EQ(s->ordemAtual(), 2001);
    labels::waitForAllWorkers();
    const int antes = impressora.jobCount();
    s->modo.iniciaSegundaVia();

    ui::ScriptedDialogs d;
    QString usuarioMostrado;
    d.accept([&](QDialog* w) {
        if (auto* v = qobject_cast<TF_VerificaSenha*>(w))
            usuarioMostrado = v->Usuario->text();
        senha(QStringLiteral("OPERADOR"), senhaDemo)(w);
    });
    ui::guarded(s, [&] { s->B_UltimaEtiquetaClick(); });
    EXPECT_EQ(d.unexpected(), 0) << mostrados(d);
    EXPECT_EQ(usuarioMostrado, QStringLiteral("SUPERVISOR"));
    ASSERT_EQ(trabalhos(impressora, antes + 1), antes + 1) << mostrados(d);
    EXPECT_TRUE(job(impressora, antes + 1).contains(nova.right(9)));
    EXPECT_EQ(historico(nova), QStringLiteral("-@ESTACAO-SERIAL@SUPERVISOR@2024-03-10 12:00"));
    EXPECT_EQ(flag(nova), QStringLiteral("1"));
    EXPECT_TRUE(s->ctx.ultima_etiqueta);
    EXPECT_FALSE(s->modo.producao());
    EXPECT_FALSE(s->modo.segundaVia());
    EXPECT_FALSE(s->modo.estorno());
    EXPECT_TRUE(separadorLigado(s));
    EXPECT_TRUE(s->modo.pesagemAtiva());

    // A station without an order picked: any order of its origin.
    labels::waitForAllWorkers();
    screen.reset();
    login.reset();
    s = abre(impressora.portName());
    ASSERT_EQ(s->ordemAtual(), 0);
    ui::ScriptedDialogs q;
    q.accept(senha(QStringLiteral("SUPERVISOR"), senhaDemo));
    ui::guarded(s, [&] { s->B_UltimaEtiquetaClick(); });
    EXPECT_EQ(q.unexpected(), 0) << mostrados(q);
    ASSERT_EQ(trabalhos(impressora, antes + 2), antes + 2);
    EXPECT_TRUE(job(impressora, antes + 2).contains(outraOrdem.right(9)));
    EXPECT_EQ(historico(outraOrdem).count(QLatin1Char('@')), 3);
}

TEST_F(SegundaViaTest, ReprintRefusalsPrintNothing) {
    testsupport::VirtualPrinter impressora;
    auto* s = abre(impressora.portName());

    // CONSULTA may not reprint: the standard message, the command ends.
    ui::ScriptedDialogs sem;
    sem.accept(senha(QStringLiteral("CONSULTA"), senhaDemo));
    sem.accept();
    ui::guarded(s, [&] { s->B_UltimaEtiquetaClick(); });
    EXPECT_TRUE(sem.anyContains(QString::fromUtf8(kSemDireitoReimpressao))) << mostrados(sem);
    EXPECT_TRUE(separadorLigado(s));

    // Wrong password: nothing but the password window.
    ui::ScriptedDialogs errada;
    errada.reject(senha(QStringLiteral("SUPERVISOR"), QStringLiteral("errada0")));
    errada.answer(QMessageBox::Ok);
    ui::guarded(s, [&] { s->B_UltimaEtiquetaClick(); });
    EXPECT_EQ(errada.count(), 2) << mostrados(errada);
    EXPECT_EQ(errada.unexpected(), 0);

    // No label of this terminal: the message, production can be started again.
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.lote_entrada SET producao = 0 WHERE nome_terminal = 'ESTACAO-SERIAL'"));
    // The box of an earlier command is not this station's last label.
    s->ctx.numero_caixa = criaCaixa(991000020, 60, 2001, 200101, 1001, QStringLiteral("OUTRA-ESTACAO"));
    ui::ScriptedDialogs nenhuma;
    nenhuma.accept(senha(QStringLiteral("SUPERVISOR"), senhaDemo));
    nenhuma.accept();
    ui::guarded(s, [&] { s->B_UltimaEtiquetaClick(); });
    EXPECT_TRUE(nenhuma.anyContains(QStringLiteral("Etiqueta Inexistente!"))) << mostrados(nenhuma);
    EXPECT_TRUE(s->B_Producao->isEnabled());
    EXPECT_TRUE(separadorLigado(s));
    EXPECT_TRUE(s->ctx.ultima_etiqueta);
    EXPECT_FALSE(s->modo.producao());

    // A second copy of a number that does not exist.
    ui::ScriptedDialogs inexistente;
    inexistente.accept(senha(QStringLiteral("SUPERVISOR"), senhaDemo));
    inexistente.accept([&](QDialog* w) {
        auto* j = qobject_cast<TF_ImpressaoEtiquetasDetalhe*>(w);
        ASSERT_NE(j, nullptr);
        j->Edit1->setText(QStringLiteral("123456789012"));
        j->Edit3->setText(QStringLiteral("1"));
        j->accept();  // as OK would with a number the window did not check
    });
    inexistente.accept();
    ui::guarded(s, [&] { s->B_SegundaViaClick(); });
    EXPECT_TRUE(inexistente.anyContains(QStringLiteral("Número de Etiqueta inexistente!"))) << mostrados(inexistente);
    EXPECT_EQ(trabalhos(impressora, 0), 0);
    EXPECT_TRUE(separadorLigado(s));
    EXPECT_TRUE(s->modo.producao());
}

}  // namespace

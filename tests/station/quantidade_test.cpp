// Multiple labels of one weighing on the demo plant, as the demo operator: "&Múltiplas
// Etiquetas" ticked, a confirmed weighing opens the quantity window, and its runs go
// to real label workers that record the boxes and print them on the virtual printer.
// The demo supervisor works, as multiple labels go with standard weights.
// Clock pinned to 10/03/2024.
#include "access/TF_ImpressaoEtiquetasLogin.h"
#include "corrections/TF_ImpressaoEtiquetaQuantidade.h"
#include "db/DataModule.h"
#include "labels/EtiquetaZPL.h"
#include "labels/LabelRenderer.h"
#include "labels/ScreenCalls.h"
#include "labels/TGeraEtiquetaTesteira.h"
#include "station/Lamp.h"
#include "station/TF_ImpressaoEtiquetas.h"
#include "support/TestDatabase.h"
#include "support/VirtualPrinter.h"
#include "ui/common/Guard.h"
#include "ui/common/ScriptedDialogs.h"
#include "ui/common/TNumEdit.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include <atomic>
#include <functional>
#include <memory>

namespace {

using Janela = TF_ImpressaoEtiquetaQuantidade;

// The station's own renderer, with a hook before each label's primary layout (the
// worker's thread): a test may show a worker message there or turn the printer off.
class RenderizadorComGancho : public labels::LabelRenderer {
public:
    std::function<void(labels::TGeraEtiquetaTesteira&)> antes;
    bool ImprimirLayout(labels::TGeraEtiquetaTesteira& w, bool secundario) override {
        if (!secundario && antes)
            antes(w);
        return real.ImprimirLayout(w, secundario);
    }
    labels::EtiquetaZPL real;
};

class QuantidadeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        tdb = std::make_unique<testsupport::TestDatabase>();
        module = std::make_unique<db::TDataModule_Library>();
        qputenv("ClientName", "ESTACAO-SERIAL");
        // The supervisor may use standard weights, which multiple labels go with.
        host = tdb->connect(QStringLiteral("SUPERVISOR"), testsupport::setting(QStringLiteral("KALDO_DEMO_PASSWORD")));
        module->Database1.adopt(host);
        // The weighing products' order asks for no slaughter lots: the lot workflow has its own tests.
        tdb->exec(QStringLiteral("UPDATE kaldo_pcp.tabela_pcp SET lote_abate_etiqueta = 0 WHERE id_tabela_pcp = 2001"));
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
        maximo(10);
    }
    void TearDown() override {
        labels::waitForAllWorkers();
        screen.reset();
        login.reset();
        tdb->pinClock(QString());
        maximo(10);
    }
    void maximo(int n) {
        tdb->exec(QStringLiteral("UPDATE kaldo_pcp.parametros SET quantidade_max_etiq_multipla = %1 "
                                 "WHERE codigo_empresa = 1").arg(n));
    }

    // The operator on line 1 with production started and product 1441 entered; the
    // labels go to the virtual printer.
    TF_ImpressaoEtiquetas* abre() {
        login = std::make_unique<TF_ImpressaoEtiquetasLogin>();
        login->FormShow();
        EXPECT_TRUE(login->SelecionaLinha(1));
        login->v_origem = login->linha(QStringLiteral("TIPO_PROCESSO")).toString();
        login->ComboBox1->setEditText(impressora.portName());
        screen = std::make_unique<TF_ImpressaoEtiquetas>(login.get());
        renderizador = std::make_shared<RenderizadorComGancho>();
        screen->renderizadorEtiqueta = renderizador;
        login->F_ImpressaoEtiquetas = screen.get();
        login->AdaptaTelaEstacao();
        screen->resize(1600, 900);
        screen->show();
        EXPECT_TRUE(ui::guarded(screen.get(), [this] { screen->B_ProducaoClick(); }));
        // A product of fixed standard weight (10.000 kg net): the weighing that
        // "&Múltiplas Etiquetas" multiplies.
        screen->Edit2->setText(QStringLiteral("1441"));
        EXPECT_TRUE(ui::guarded(screen.get(), [this] {
            screen->Edit2Exit();
            screen->produtoEmProducao.codigo_produto_new = QStringLiteral("1441");
            screen->ordemSelecionada.id_item_tabela_pcp_new = screen->itemAtual();
            screen->produtoEmProducao.AbreDetalhesProduto(screen->ordemAtual(), screen->itemAtual(), QStringLiteral("1441"), screen->ctx.Origem);
        }));
        EXPECT_TRUE(screen->produtoEmProducao.consultaDetalhes().active() && !screen->produtoEmProducao.consultaDetalhes().isEmpty());
        screen->AdrockDateTimeEdit1->setDate(QDate(2024, 3, 10));
        screen->CheckBox5->setChecked(true);
        EXPECT_TRUE(ui::guarded(screen.get(), [this] { screen->ndtPesoPadraoExit(); }));
        EXPECT_EQ(screen->lblPesoLiq->text(), QStringLiteral("10.000"));
        EXPECT_TRUE(screen->CheckBox1->isEnabled());
        screen->AdrockSpinEdit1->setValue(20);  // the box's pieces
        return screen.get();
    }
    // F5 / the print button; the labels the station itself asked for (-1 when none).
    int confirma() {
        QSignalSpy pedidos(screen.get(), &TF_ImpressaoEtiquetas::etiquetaSolicitada);
        ui::guarded(screen.get(), [&] { screen->BitBtn3Click(screen->BitBtn3); });
        if (!pedidos.isEmpty() && screen->v_gera_etiqueta)
            EXPECT_TRUE(screen->v_gera_etiqueta->WaitFor(std::chrono::seconds(60)));
        return pedidos.isEmpty() ? -1 : pedidos.takeFirst().at(0).toInt();
    }
    // Inside the window: serve the worker's screen calls until the run has ended.
    static bool fimDaCorrida(Janela* j) {
        return labels::screencalls::waitUntil(
            [j] {
                auto w = j->trabalho();
                return !w || w->processoTerminado();
            },
            std::chrono::seconds(60));
    }
    // The operator types the quantity into the field (which keeps the keyboard).
    static void digita(Janela* j, const QString& quantidade) {
        QApplication::setActiveWindow(j);
        EXPECT_TRUE(QTest::qWaitForWindowActive(j));
        j->nedQtdEtq->setFocus();
        j->nedQtdEtq->selectAll();
        QTest::keyClick(j->nedQtdEtq, Qt::Key_Backspace);
        QTest::keyClicks(j->nedQtdEtq, quantidade);
    }
    static void imprime(Janela* j, const QString& quantidade) {
        digita(j, quantidade);
        j->SpeedButton2->click();
    }
    // Boxes of the standard weight recorded by this station.
    int caixas() {
        return tdb->scalar(QStringLiteral("SELECT count(*) FROM kaldo_pcp.lote_entrada WHERE peso = 10 "
                                          "AND nome_terminal = '%1'").arg(screen->ctx.nomeTerminal)).toInt();
    }
    int naoImpressas(const QString& motivo) {
        return tdb->scalar(QStringLiteral("SELECT count(*) FROM kaldo_pcp.lote_entrada_nao_impressa "
                                          "WHERE motivo LIKE '%1%'").arg(motivo)).toInt();
    }

    static inline std::unique_ptr<testsupport::TestDatabase> tdb;
    static inline std::unique_ptr<db::TDataModule_Library> module;
    static inline PGconn* host = nullptr;
    testsupport::VirtualPrinter impressora;
    std::shared_ptr<RenderizadorComGancho> renderizador;
    std::unique_ptr<TF_ImpressaoEtiquetasLogin> login;
    std::unique_ptr<TF_ImpressaoEtiquetas> screen;
};

TEST_F(QuantidadeTest, ARunOfFiveLabelsTheOneWeighingAndTheStationIsBackToNormal) {
    ui::ScriptedDialogs dialogs;
    auto* s = abre();
    s->CheckBox1->click();
    ASSERT_EQ(s->ctx.replicar, 1);
    const int antes = caixas();
    const int jobs = impressora.jobCount();

    bool abertaDuranteARodada = false;
    dialogs.run([&](QDialog* d) {
        auto* j = qobject_cast<Janela*>(d);
        ASSERT_TRUE(j);
        abertaDuranteARodada = s->modo.multiplasEtiquetas();
        // The company's maximum is offered, the gauge starts empty, nothing to cancel.
        EXPECT_EQ(j->nedQtdEtq->Value(), 10);
        // Read from a metre away, also inside the station, whose style sizes its own text.
        EXPECT_EQ(j->nedQtdEtq->font().pointSize(), 40);
        EXPECT_EQ(j->Gauge1->font().pointSize(), 16);
        EXPECT_EQ(j->BarEtiquetas->font().pointSize(), 16);
        EXPECT_EQ(j->Gauge1->value(), 0);
        EXPECT_FALSE(j->SpeedButton1->isEnabled());
        EXPECT_TRUE(j->B_Sair->isEnabled());
        digita(j, QStringLiteral("5"));
        QTest::keyClick(j->nedQtdEtq, Qt::Key_Return);
        EXPECT_EQ(j->Label2->text(), QStringLiteral("Processando Impressão de Etiquetas..."));
        EXPECT_EQ(j->qtde_etiquetas, 5);
        EXPECT_TRUE(j->SpeedButton1->isEnabled());
        ASSERT_TRUE(fimDaCorrida(j));
        EXPECT_EQ(j->Gauge1->maximum(), 5);
        EXPECT_EQ(j->Gauge1->value(), 5);
        EXPECT_EQ(j->BarEtiquetas->currentMessage(), QStringLiteral("Etiquetas Impressas: 5 de 5"));
        j->B_Sair->click();
    });
    EXPECT_EQ(confirma(), -1) << "the station itself asks for no label";
    EXPECT_TRUE(abertaDuranteARodada);
    EXPECT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.unexpected(), 0);

    // Five boxes of the one weighing, five labels.
    EXPECT_EQ(caixas() - antes, 5);
    EXPECT_EQ(impressora.jobCount() - jobs, 5);
    // Multiple-label mode is over: the window forgot its worker.
    EXPECT_FALSE(s->modo.multiplasEtiquetas());
    EXPECT_EQ(s->ctx.replicar, 0);
    EXPECT_FALSE(s->CheckBox1->isChecked());
    EXPECT_TRUE(s->ctx.clausula_in.isEmpty());
    EXPECT_EQ(s->ctx.peso_liq_repl, 0);
    EXPECT_FALSE(s->v_gera_etiqueta);
    EXPECT_FALSE(s->F_ImpressaoEtiquetaQuantidade->isVisible());

    // The next weighing is a normal one: one label, no window.
    EXPECT_TRUE(s->BitBtn3->isEnabled());
    const int antesNormal = caixas();
    EXPECT_EQ(confirma(), 1);
    EXPECT_EQ(caixas() - antesNormal, 1);
    EXPECT_EQ(dialogs.count(), 1);
}

TEST_F(QuantidadeTest, TheCompanysMaximumOnLeavingTheFieldAndOnPrinting) {
    ui::ScriptedDialogs dialogs;
    auto* s = abre();
    Janela* j = s->F_ImpressaoEtiquetaQuantidade;
    const QString excede = QStringLiteral("A quantidade máxima de etiquetas múltiplas não pode exceder o valor de 10!");

    // Maximum 10: 11 is refused when the field is left, 10 passes.
    j->show();
    EXPECT_EQ(j->quantidadeMaxima(), 10);
    digita(j, QStringLiteral("11"));
    dialogs.accept();
    QTest::keyClick(j->nedQtdEtq, Qt::Key_Tab);
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_TRUE(dialogs.last().contains(excede));
    EXPECT_TRUE(dialogs.last().contains(QStringLiteral("Este parâmetro está definido na guia Etiquetas.")));
    EXPECT_EQ(j->focusWidget(), j->nedQtdEtq) << "the field keeps the keyboard";
    digita(j, QStringLiteral("10"));
    QTest::keyClick(j->nedQtdEtq, Qt::Key_Tab);
    EXPECT_EQ(dialogs.count(), 1);
    // Printing checks it first: nothing is requested.
    digita(j, QStringLiteral("11"));
    dialogs.accept();
    EXPECT_FALSE(ui::guarded(j, [j] { j->SpeedButton2Click(); }));
    EXPECT_TRUE(dialogs.last().contains(excede));
    EXPECT_FALSE(s->v_gera_etiqueta);
    EXPECT_TRUE(j->isVisible());
    j->close();
    EXPECT_FALSE(s->modo.multiplasEtiquetas());

    // Maximum 0: no limit, and the field keeps the operator's last value.
    maximo(0);
    j->nedQtdEtq->setValue(37);
    j->show();
    EXPECT_EQ(j->quantidadeMaxima(), 0);
    EXPECT_EQ(j->nedQtdEtq->Value(), 37);
    const int mostradas = dialogs.count();
    digita(j, QStringLiteral("250"));
    QTest::keyClick(j->nedQtdEtq, Qt::Key_Tab);
    EXPECT_EQ(dialogs.count(), mostradas);
    j->close();
}

TEST_F(QuantidadeTest, BadQuantitiesPrintNothingAndTheWindowStays) {
    ui::ScriptedDialogs dialogs;
    auto* s = abre();
    Janela* j = s->F_ImpressaoEtiquetaQuantidade;
    j->show();
    const int jobs = impressora.jobCount();
    for (const char* texto : {"0", "-3", "", "abc"}) {
        SCOPED_TRACE(texto);
        digita(j, QString::fromUtf8(texto));
        dialogs.accept();
        EXPECT_FALSE(ui::guarded(j, [j] { j->SpeedButton2Click(); }));
        EXPECT_TRUE(dialogs.last().contains(QStringLiteral("Informe a quantidade de Etiquetas!")));
        EXPECT_FALSE(s->v_gera_etiqueta);
        EXPECT_TRUE(j->isVisible());
        EXPECT_FALSE(j->SpeedButton1->isEnabled());
    }
    // Cancel with no run: only the buttons change.
    j->Label2->setText(QStringLiteral("antes"));
    j->SpeedButton1->setEnabled(true);
    j->B_Sair->setEnabled(false);
    EXPECT_TRUE(ui::guarded(j, [j] { j->SpeedButton1Click(); }));
    EXPECT_FALSE(j->SpeedButton1->isEnabled());
    EXPECT_TRUE(j->B_Sair->isEnabled());
    EXPECT_EQ(j->Label2->text(), QStringLiteral("antes"));
    // Esc is the hidden "Cancela": it cancels, the window stays.
    j->SpeedButton1->setEnabled(true);
    digita(j, QStringLiteral("3"));
    QTest::keyClick(j->nedQtdEtq, Qt::Key_Escape);
    EXPECT_TRUE(j->isVisible());
    EXPECT_FALSE(j->SpeedButton1->isEnabled());
    EXPECT_EQ(impressora.jobCount(), jobs);
    EXPECT_EQ(dialogs.unexpected(), 0);
    j->close();
}

TEST_F(QuantidadeTest, PrintDuringARunIsRefusedAndCancelStopsAfterTheLabelInProgress) {
    ui::ScriptedDialogs dialogs;
    auto* s = abre();
    s->CheckBox1->click();
    const int antes = caixas();
    const int jobs = impressora.jobCount();
    int feitas = -1;
    dialogs.run([&](QDialog* d) {
        auto* j = qobject_cast<Janela*>(d);
        ASSERT_TRUE(j);
        imprime(j, QStringLiteral("5"));
        auto primeiro = j->trabalho();
        ASSERT_TRUE(primeiro);
        // The worker waits for the screen: this run has certainly not ended.
        ASSERT_FALSE(primeiro->processoTerminado());
        dialogs.accept();
        EXPECT_FALSE(ui::guarded(j, [j] { j->SpeedButton2Click(); }));
        EXPECT_TRUE(dialogs.last().contains(QStringLiteral("Processo em andamento !!!")));
        EXPECT_TRUE(dialogs.last().contains(QStringLiteral("Aguarde o encerramento")));
        EXPECT_EQ(j->trabalho(), primeiro) << "no second worker";

        // Once the second label is under way, cancel: it completes, no third one starts.
        ASSERT_TRUE(labels::screencalls::waitUntil([j] { return j->Gauge1->value() >= 1; }, std::chrono::seconds(60)));
        j->SpeedButton1->click();
        EXPECT_EQ(j->Label2->text(), QStringLiteral("Processo Cancelado"));
        EXPECT_FALSE(j->SpeedButton1->isEnabled());
        EXPECT_TRUE(j->B_Sair->isEnabled());
        ASSERT_TRUE(fimDaCorrida(j));
        feitas = j->Gauge1->value();

        // The window stays usable: a further run of two follows.
        imprime(j, QStringLiteral("2"));
        EXPECT_NE(j->trabalho(), primeiro);
        ASSERT_TRUE(fimDaCorrida(j));
        EXPECT_EQ(j->BarEtiquetas->currentMessage(), QStringLiteral("Etiquetas Impressas: 2 de 2"));
        j->B_Sair->click();
    });
    confirma();
    EXPECT_GE(feitas, 1);
    EXPECT_LE(feitas, 2);
    EXPECT_EQ(caixas() - antes, feitas + 2);
    EXPECT_EQ(impressora.jobCount() - jobs, feitas + 2);
    EXPECT_EQ(dialogs.unexpected(), 0);
}

TEST_F(QuantidadeTest, ClosingWhileTheWorkerShowsAMessageNeitherHangsNorLosesTheLabel) {
    ui::ScriptedDialogs dialogs;
    auto* s = abre();
    s->CheckBox1->click();
    const int antes = caixas();
    const int jobs = impressora.jobCount();
    // The worker asks the operator something before its second label is printed.
    renderizador->antes = [](labels::TGeraEtiquetaTesteira& w) {
        if (w.etiqueta().iteracaoEtiquetas == 2)
            w.MostraMensagem(QStringLiteral("Verifique a impressora"), 15, false);
    };
    bool fechouDuranteAMensagem = false;
    Janela* janela = nullptr;
    dialogs.run([&](QDialog* d) {
        janela = qobject_cast<Janela*>(d);
        ASSERT_TRUE(janela);
        imprime(janela, QStringLiteral("4"));
        // The operator leaves while the worker's message is open and waits for the screen.
        dialogs.run([&](QDialog* mensagem) {
            janela->B_Sair->click();
            fechouDuranteAMensagem = janela->fechamentoPendente() && janela->isVisible();
            mensagem->accept();
        });
        // The window's own event loop goes on meanwhile: the run ends, then the window.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !janela->isVisible(); }, 60000));
    });
    confirma();
    EXPECT_TRUE(fechouDuranteAMensagem);
    EXPECT_EQ(dialogs.count(), 2);
    EXPECT_TRUE(dialogs.at(1).contains(QStringLiteral("Verifique a impressora")));
    // The second label completed, the third never started.
    EXPECT_EQ(caixas() - antes, 2);
    EXPECT_EQ(impressora.jobCount() - jobs, 2);
    EXPECT_FALSE(s->modo.multiplasEtiquetas());
    EXPECT_FALSE(s->v_gera_etiqueta);
    EXPECT_EQ(s->ctx.replicar, 0);
    EXPECT_EQ(dialogs.unexpected(), 0);
}

TEST_F(QuantidadeTest, APrinterThatFailsMidRunUndoesThatLabelAndTheWindowStaysUsable) {
    ui::ScriptedDialogs dialogs;
    auto* s = abre();
    s->CheckBox1->click();
    const int antes = caixas();
    const int falhas = naoImpressas(QStringLiteral("04-"));
    QTemporaryDir pasta;
    const QString desligada = pasta.filePath(QStringLiteral("não/existe/etiqueta.zpl"));
    // The printer is unreachable for the second label only.
    QString ligada;
    renderizador->antes = [&](labels::TGeraEtiquetaTesteira& w) {
        if (w.etiqueta().iteracaoEtiquetas == 2) {
            ligada = w.etiqueta().portaImpressora;
            w.etiqueta().portaImpressora = desligada;
        } else if (w.etiqueta().iteracaoEtiquetas == 3) {
            w.etiqueta().portaImpressora = ligada;
        }
    };
    const int jobs = impressora.jobCount();
    int mensagens = 0;
    dialogs.run([&](QDialog* d) {
        auto* j = qobject_cast<Janela*>(d);
        ASSERT_TRUE(j);
        dialogs.accept();  // the printer failure
        imprime(j, QStringLiteral("3"));
        ASSERT_TRUE(fimDaCorrida(j));
        mensagens = dialogs.count() - 1;
        // Usable again: the printer back, one more label.
        renderizador->antes = {};
        imprime(j, QStringLiteral("1"));
        ASSERT_TRUE(fimDaCorrida(j));
        j->B_Sair->click();
    });
    confirma();
    // One message for the failed label, which was undone; the next label was tried.
    EXPECT_EQ(mensagens, 1);
    EXPECT_TRUE(dialogs.at(1).contains(QStringLiteral("Problemas ao abrir conexão com a porta")));
    EXPECT_EQ(naoImpressas(QStringLiteral("04-")) - falhas, 1);
    // Labels 1 and 3 of the first run and the one of the second: recorded and printed.
    EXPECT_EQ(caixas() - antes, 3);
    EXPECT_EQ(impressora.jobCount() - jobs, 3);
    EXPECT_FALSE(s->modo.multiplasEtiquetas());
    EXPECT_EQ(dialogs.unexpected(), 0);
}

}  // namespace

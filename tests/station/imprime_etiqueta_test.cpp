// The label request of the station on the demo plant, as the demo operator: the box on
// the screen goes to a real label worker (real checks, the product's demo layout rendered
// by the layout renderer and printed into a file), which records it under its number.
// Clock pinned to 10/03/2024.
#include "access/TF_ImpressaoEtiquetasLogin.h"
#include "db/DataModule.h"
#include "devices/Balanca.h"
#include "labels/LabelRenderer.h"
#include "labels/PrintLock.h"
#include "labels/ValidacaoEtiquetaSql.h"
#include "labels/ScreenCalls.h"
#include "labels/TGeraEtiquetaTesteira.h"
#include "station/AcessoTela.h"
#include "station/PedidoEtiqueta.h"
#include "station/StationContext.h"
#include "corrections/TF_ImpressaoEtiquetaQuantidade.h"
#include "station/TF_ImpressaoEtiquetas.h"
#include "station/TelaEtiquetas.h"
#include "support/TestDatabase.h"
#include "ui/common/Guard.h"
#include "ui/common/ScriptedDialogs.h"
#include "ui/common/TF_ImpressaoEtiquetasMensagem.h"
#include "ui/common/TF_MensagemPadrao.h"
#include "ui/common/TNumEdit.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QDialog>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <atomic>
#include <memory>

namespace {

// Records which labels were asked for and prints nothing.
class RenderizadorRegistrado : public labels::LabelRenderer {
public:
    std::atomic<int> chamadas{0};
    bool ImprimirLayout(labels::TGeraEtiquetaTesteira&, bool) override {
        ++chamadas;
        return true;
    }
};

class ImprimeEtiquetaTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        tdb = std::make_unique<testsupport::TestDatabase>();
        module = std::make_unique<db::TDataModule_Library>();
        qputenv("ClientName", "ESTACAO-SERIAL");
        host = tdb->connect(QStringLiteral("OPERADOR"), testsupport::setting(QStringLiteral("KALDO_DEMO_PASSWORD")));
        module->Database1.adopt(host);
    }
    static void TearDownTestSuite() {
        labels::waitForAllWorkers();
        module.reset();
        if (host)
            PQfinish(host);
        tdb.reset();
    }
    void SetUp() override { tdb->pinClock(QStringLiteral("2024-03-10 12:00:00")); }
    void TearDown() override {
        labels::waitForAllWorkers();
        screen.reset();
        login.reset();
        tdb->pinClock(QString());
    }

    // The operator on line 1 with production started, product 1002 entered, the
    // labels printed into a file of the test.
    TF_ImpressaoEtiquetas* abre() {
        login = std::make_unique<TF_ImpressaoEtiquetasLogin>();
        login->FormShow();
        EXPECT_TRUE(login->SelecionaLinha(1));
        login->v_origem = login->linha(QStringLiteral("TIPO_PROCESSO")).toString();
        login->ComboBox1->setEditText(arquivo());
        screen = std::make_unique<TF_ImpressaoEtiquetas>(login.get());
        login->F_ImpressaoEtiquetas = screen.get();
        login->AdaptaTelaEstacao();
        screen->resize(1600, 900);
        screen->show();
        EXPECT_TRUE(ui::guarded(screen.get(), [this] { screen->B_ProducaoClick(); }));
        screen->Edit2->setText(QStringLiteral("1002"));
        EXPECT_TRUE(ui::guarded(screen.get(), [this] {
            screen->Edit2Exit();
            screen->produtoEmProducao.AbreDetalhesProduto(screen->ordemAtual(), screen->itemAtual(), QStringLiteral("1002"), screen->ctx.Origem);
        }));
        EXPECT_TRUE(screen->produtoEmProducao.consultaDetalhes().active() && !screen->produtoEmProducao.consultaDetalhes().isEmpty());
        // The production lot of the item, as the lot workflow shows it.
        AcessoTela(screen).mostraLote(screen->produtoEmProducao.consultaDetalhes().fieldByName(QStringLiteral("numero_lote")).asString());
        screen->loteDaCaixa.defineParametro(
            screen->produtoEmProducao.consultaDetalhes().fieldByName(QStringLiteral("id_parametro_lote")).asFloat());
        return screen.get();
    }
    // The weighing of a box as the weighing cycle leaves it.
    void pesa(double liquido, double pecas) {
        StationContext& c = screen->ctx;
        c.Peso_Gravar = liquido;
        c.p_quantidade = pecas;
        station::TaraDaCaixa t;
        t.tara = 1.2346;
        t.pesoCarretilha = 0.1;
        t.pesoGancheira = 0;
        t.pesoEmbalagemAgregado = 0.0004;
        t.taraAgregada = 0.5;
        t.taraEmbalagem = 0.3;
        t.pesoEmbalagemExterna = 0.5;
        screen->pesagem.defineTara(t);
    }
    // The request as the confirmation makes it; the screen thread waits for its worker.
    QString imprime(int qtd = 1, const QString& numeroCaixa = QString()) {
        QString numero;
        try {
            AcessoTela(screen).ImprimeEtiqueta(qtd, numeroCaixa, numero);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
        if (screen->v_gera_etiqueta) {
            EXPECT_TRUE(screen->v_gera_etiqueta->WaitFor(std::chrono::seconds(60)));
        }
        return numero;
    }
    QString arquivo() const { return dir.filePath(QStringLiteral("etiquetas.zpl")); }
    QString impresso() const {
        QFile f(arquivo());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QString caixa(const QString& numero, const QString& colunas) {
        return tdb->scalar(QStringLiteral("SELECT %1 FROM kaldo_pcp.lote_entrada WHERE numero_caixa = '%2'")
                               .arg(colunas, numero));
    }
    QString ultimaSequencia() { return tdb->scalar(QStringLiteral("SELECT last_value FROM kaldo_pcp.sq_numero_caixa")); }

    static inline std::unique_ptr<testsupport::TestDatabase> tdb;
    static inline std::unique_ptr<db::TDataModule_Library> module;
    static inline PGconn* host = nullptr;
    QTemporaryDir dir;
    std::unique_ptr<TF_ImpressaoEtiquetasLogin> login;
    std::unique_ptr<TF_ImpressaoEtiquetas> screen;
};

TEST_F(ImprimeEtiquetaTest, ConfirmedBoxIsRecordedAndPrintedUnderItsNumber) {
    ui::ScriptedDialogs dialogs;
    auto* s = abre();
    pesa(12.345, 3.7);
    const QString numero = imprime();

    // Sequence value, nine digits, then the plant code of the line written "000".
    const QString n = ultimaSequencia();
    EXPECT_EQ(numero, QStringLiteral("%1").arg(n.toLongLong(), 9, 10, QLatin1Char('0')) + QStringLiteral("4567"));
    EXPECT_EQ(numero.size(), 13);
    ASSERT_TRUE(s->v_gera_etiqueta);
    EXPECT_TRUE(s->v_gera_etiqueta->processoTerminado());
    // Tare: 1.235 - 0.100 - 0 - 0.000 + 0.500, each term to three decimals first.
    EXPECT_EQ(caixa(numero, QStringLiteral("peso || '|' || tara_total || '|' || quantidade || '|' || tara_embalagem || "
                                           "'|' || tara_caixa || '|' || id_linha_producao || '|' || nome_terminal")),
              QStringLiteral("12.345|1.635|3|0.3|0.5|1|") + s->ctx.nomeTerminal);
    EXPECT_EQ(caixa(numero, QStringLiteral("id_tabela_pcp")),
              QString::number(s->produtoEmProducao.consultaDetalhes().fieldByName(QStringLiteral("id_tabela_pcp")).asFloat()));
    EXPECT_EQ(caixa(numero, QStringLiteral("codigo_sif")), QStringLiteral("4567"));
    // The product's box label (demo layout 1 at 203 dpi): the box number as its barcode,
    // the weights with a decimal comma, gross = net + tare.
    const QString zpl = impresso();
    EXPECT_TRUE(zpl.startsWith(QStringLiteral("^XA"))) << zpl.toStdString();
    EXPECT_TRUE(zpl.contains(QStringLiteral("^BCN,200,Y,N,N^FD") + numero + QStringLiteral("^FS"))) << zpl.toStdString();
    const QString campos[] = {QStringLiteral("^FD1002^FS"), QStringLiteral("^FDContrafilé Bovino Resfriado^FS"),
                              QStringLiteral("^FD12,345 kg^FS"), QStringLiteral("^FD13,980 kg^FS"),
                              QStringLiteral("^FD1,635 kg^FS"), QStringLiteral("^FD10/03/2024^FS"),
                              QStringLiteral("^FD4567^FS")};
    for (const QString& campo : campos)
        EXPECT_TRUE(zpl.contains(campo)) << campo.toStdString();
    EXPECT_EQ(zpl.count(QStringLiteral("^XZ")), 1);
    // Ready for the next box.
    EXPECT_FALSE(s->ctx.validou);
    EXPECT_TRUE(s->ctx.numero_caixa.isEmpty());
    EXPECT_EQ(s->ctx.vPreEtiquetasID, 0);
    EXPECT_EQ(dialogs.unexpected(), 0);
}

// The demo's recorded boxes do not outrank a box made now: "the last box" (whose
// slaughter lots are proposed for the next one) is the station's.
TEST_F(ImprimeEtiquetaTest, TheBoxJustRecordedIsTheNewest) {
    ui::ScriptedDialogs dialogs;
    abre();
    pesa(12.345, 3.7);
    const QString numero = imprime();
    ASSERT_FALSE(numero.isEmpty());
    EXPECT_EQ(caixa(numero, QStringLiteral("id_lote_entrada")),
              tdb->scalar(QStringLiteral("SELECT max(id_lote_entrada) FROM kaldo_pcp.lote_entrada")));
    EXPECT_EQ(dialogs.unexpected(), 0);
}

// A portioned label of a product with a fixed standard weight (1441, 10 kg): the label
// weighed the box, so its net weight 19,750 and its 12 pieces are what is recorded and
// printed, not the product's 10 kg.
TEST_F(ImprimeEtiquetaTest, PortionedLabelIsRecordedAndPrintedWithItsOwnWeight) {
    // Standard weights are for operators allowed to use them; the order's slaughter lots
    // have their own tests.
    const QString lotes =
        tdb->scalar(QStringLiteral("SELECT lote_abate_etiqueta FROM kaldo_pcp.tabela_pcp WHERE id_tabela_pcp = 2001"));
    tdb->exec(QStringLiteral("UPDATE kaldo_rh.funcionario SET utiliza_peso_padrao = 1 WHERE upper(username) = 'OPERADOR'"));
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.tabela_pcp SET lote_abate_etiqueta = 0 WHERE id_tabela_pcp = 2001"));
    struct Desfaz {
        QString lotes;
        ~Desfaz() {
            tdb->exec(QStringLiteral(
                "UPDATE kaldo_rh.funcionario SET utiliza_peso_padrao = 0 WHERE upper(username) = 'OPERADOR'"));
            tdb->exec(QStringLiteral("UPDATE kaldo_pcp.tabela_pcp SET lote_abate_etiqueta = %1 WHERE id_tabela_pcp = 2001")
                          .arg(lotes.isEmpty() ? QStringLiteral("NULL") : lotes));
        }
    } desfaz{lotes};
    ui::ScriptedDialogs dialogs;
    auto* s = abre();
    s->Edit2->setText(QStringLiteral("F0000144102050001975001209032024"));
    ASSERT_TRUE(ui::guarded(s, [&] { s->Edit2Exit(); }));
    ASSERT_TRUE(s->produtoEmProducao.leituraEtiquetaPorcionado);
    ASSERT_TRUE(s->CheckBox5->isChecked());
    EXPECT_FALSE(s->ndtPesoPadrao->isVisible());
    EXPECT_EQ(s->lblPesoLiq->text(), QStringLiteral("19.750"));
    EXPECT_EQ(s->AdrockSpinEdit1->value(), 12);
    // Leaving the pieces shows the label's weights again, not the product's.
    ASSERT_TRUE(ui::guarded(s, [&] { s->AdrockSpinEdit1Exit(); }));
    EXPECT_EQ(s->lblPesoLiq->text(), QStringLiteral("19.750"));
    const double tara = s->pesagem.tara().tara;
    EXPECT_EQ(s->lblPesoBruto->text(), devices::FormataPeso(19.75 + tara));

    QSignalSpy pedidos(s, &TF_ImpressaoEtiquetas::etiquetaSolicitada);
    if (s->BitBtn3->isEnabled())
        ASSERT_TRUE(ui::guarded(s, [&] { s->BitBtn3Click(s->BitBtn3); }));
    ASSERT_EQ(pedidos.count(), 1);
    ASSERT_TRUE(s->v_gera_etiqueta);
    EXPECT_TRUE(s->v_gera_etiqueta->WaitFor(std::chrono::seconds(60)));
    EXPECT_EQ(tdb->scalar(QStringLiteral("SELECT peso || '|' || quantidade FROM kaldo_pcp.lote_entrada "
                                         "WHERE sequencial_produto = 1441 ORDER BY id_lote_entrada DESC LIMIT 1")),
              QStringLiteral("19.75|12"));
    const QString zpl = impresso();
    EXPECT_TRUE(zpl.contains(QStringLiteral("^FD19,750 kg^FS"))) << zpl.toStdString();
    EXPECT_FALSE(zpl.contains(QStringLiteral("^FD10,000 kg^FS"))) << zpl.toStdString();
    EXPECT_EQ(dialogs.unexpected(), 0);
}

// The lot of the box is the lot workflow's, whatever a label on the screen says.
TEST_F(ImprimeEtiquetaTest, TheBoxTakesItsLotFromTheLotOfTheBoxNotFromTheLabelShowingIt) {
    ui::ScriptedDialogs dialogs;
    auto* s = abre();
    ASSERT_EQ(s->loteDaCaixa.lote().numero, QStringLiteral("1"));
    s->Label22->setText(QStringLiteral("999"));  // names no lot: a request reading it would be refused
    pesa(10.0, 2);
    const QString numero = imprime();
    EXPECT_EQ(caixa(numero, QStringLiteral("id_parametro_lote")), QStringLiteral("1"));
    EXPECT_EQ(dialogs.unexpected(), 0);
}

TEST_F(ImprimeEtiquetaTest, SuppliedNumberDrawsNoSequenceValueAndMultipleRunsCollectTheirNumbers) {
    ui::ScriptedDialogs dialogs;
    auto* s = abre();
    pesa(10, 2);
    const QString antes = ultimaSequencia();
    EXPECT_EQ(imprime(1, QStringLiteral("880000001")), QStringLiteral("880000001"));
    EXPECT_EQ(ultimaSequencia(), antes);
    EXPECT_EQ(caixa(QStringLiteral("880000001"), QStringLiteral("peso")), QStringLiteral("10"));

    // Multiple labels: the quantity window's gauge and status bar follow the run, and
    // the box numbers gather for the run's clause.
    s->ctx.replicar = 1;
    s->F_ImpressaoEtiquetaQuantidade = new TF_ImpressaoEtiquetaQuantidade(s);
    s->ctx.clausula_in.clear();
    imprime(1, QStringLiteral("880000002"));
    imprime(1, QStringLiteral("880000003"));
    EXPECT_EQ(s->ctx.clausula_in, QStringList({QStringLiteral("880000002"), QStringLiteral("880000003")}));
    EXPECT_EQ(s->F_ImpressaoEtiquetaQuantidade->Gauge1->maximum(), 1);
    EXPECT_EQ(s->F_ImpressaoEtiquetaQuantidade->Gauge1->value(), 1);
    EXPECT_EQ(s->F_ImpressaoEtiquetaQuantidade->BarEtiquetas->currentMessage(),
              QStringLiteral("Etiquetas Impressas: 1 de 1"));
    EXPECT_EQ(dialogs.unexpected(), 0);
}

TEST_F(ImprimeEtiquetaTest, ProductAndProcessSwitchesDecidePrinting) {
    ui::ScriptedDialogs dialogs;
    auto* s = abre();
    auto renderizador = std::make_shared<RenderizadorRegistrado>();
    s->renderizadorEtiqueta = renderizador;
    pesa(8, 1);
    struct Caso { const char* produto; bool imprime; };
    for (const Caso& c : {Caso{"NULL", false}, Caso{"0", false}, Caso{"1", true}}) {
        tdb->exec(QStringLiteral("UPDATE kaldo_ven.produto SET imprimir_etiqueta_producao = %1 WHERE codigo_produto = '1002'")
                      .arg(QLatin1String(c.produto)));
        EXPECT_EQ(s->ImprimirEtiqueta(QStringLiteral("1002")), c.imprime) << c.produto;
    }
    EXPECT_FALSE(s->ImprimirEtiqueta(QStringLiteral("não existe")));

    // A product that prints no label: the box is recorded all the same.
    tdb->exec(QStringLiteral("UPDATE kaldo_ven.produto SET imprimir_etiqueta_producao = 0 WHERE codigo_produto = '1002'"));
    const QString numero = imprime();
    EXPECT_EQ(caixa(numero, QStringLiteral("peso")), QStringLiteral("8"));
    EXPECT_EQ(renderizador->chamadas, 0);
    tdb->exec(QStringLiteral("UPDATE kaldo_ven.produto SET imprimir_etiqueta_producao = 1 WHERE codigo_produto = '1002'"));
    EXPECT_EQ(dialogs.unexpected(), 0);
}

TEST_F(ImprimeEtiquetaTest, LayoutsOfTheItemAndOfTheMaterial) {
    ui::ScriptedDialogs dialogs;
    auto* s = abre();
    const QString item = s->produtoEmProducao.consultaDetalhes().fieldByName(QStringLiteral("id_item_tabela_pcp")).asString();
    const QString layoutItem = tdb->scalar(QStringLiteral(
        "SELECT coalesce(CAST(id_layout_exp AS text), 'NULL') FROM kaldo_pcp.item_tabela_pcp WHERE id_item_tabela_pcp = %1").arg(item));
    tdb->exec(QStringLiteral("INSERT INTO kaldo_ven.layout_exp (id_layout_exp, descricao, ativo) VALUES "
                             "(901, 'Secundária', 0), (902, 'Material inativo', 0) ON CONFLICT DO NOTHING"));
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.item_tabela_pcp SET id_layout_exp = 1, id_layout_exp_secundario = 901 "
                             "WHERE id_item_tabela_pcp = %1").arg(item));
    // The order item's layout; an inactive secondary layout counts as none.
    EXPECT_EQ(AcessoTela(s).buscaLayoutImpressao(), 1);
    EXPECT_EQ(AcessoTela(s).buscaLayoutImpressaoSecundario(), 0);
    tdb->exec(QStringLiteral("UPDATE kaldo_ven.layout_exp SET ativo = 1 WHERE id_layout_exp = 901"));
    EXPECT_EQ(AcessoTela(s).buscaLayoutImpressaoSecundario(), 901);
    EXPECT_EQ(dialogs.count(), 0);

    // Without an order item the material's layout is used, with a warning when inactive.
    const QString material = tdb->scalar(QStringLiteral("SELECT codigo_material FROM kaldo_ven.produto WHERE codigo_produto = '1002'"));
    const QString antigo = tdb->scalar(QStringLiteral("SELECT id_layout_exp FROM kaldo_mat.material WHERE codigo_material = %1").arg(material));
    tdb->exec(QStringLiteral("UPDATE kaldo_mat.material SET id_layout_exp = 902 WHERE codigo_material = %1").arg(material));
    dialogs.accept();
    ASSERT_TRUE(ui::guarded(s, [&] { s->produtoEmProducao.AbreDetalhesProduto(0, QString(), QStringLiteral("1002"), s->ctx.Origem); }));
    EXPECT_EQ(AcessoTela(s).buscaLayoutImpressao(), 902);
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.last().className, QStringLiteral("TF_ImpressaoEtiquetasMensagem"));
    EXPECT_TRUE(dialogs.last().contains(
        QStringLiteral("Layout (902) encontra-se Inativo! Alterar o layout no Produto Origem para prosseguir com a copia!")));
    EXPECT_EQ(AcessoTela(s).buscaLayoutImpressaoSecundario(), 0);
    tdb->exec(QStringLiteral("UPDATE kaldo_mat.material SET id_layout_exp = %1 WHERE codigo_material = %2").arg(antigo, material));
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.item_tabela_pcp SET id_layout_exp = %1, id_layout_exp_secundario = NULL "
                             "WHERE id_item_tabela_pcp = %2").arg(layoutItem, item));
}

TEST_F(ImprimeEtiquetaTest, MissingSequenceOrPlantCodeAbandonsTheRequestBeforeAWorker) {
    ui::ScriptedDialogs dialogs;
    auto* s = abre();
    pesa(9, 1);
    const QString caixasAntes =
        tdb->scalar(QStringLiteral("SELECT count(*) FROM kaldo_pcp.lote_entrada WHERE peso = 9"));
    s->ctx.vEmpresaEtiqueta = QStringLiteral("A7");
    QString numero;
    dialogs.accept();
    EXPECT_FALSE(ui::guarded(s, [&] { AcessoTela(s).ImprimeEtiqueta(1, QString(), numero); }));
    EXPECT_FALSE(s->v_gera_etiqueta);
    EXPECT_EQ(dialogs.count(), 1);  // the error dialog
    EXPECT_EQ(tdb->scalar(QStringLiteral("SELECT count(*) FROM kaldo_pcp.lote_entrada WHERE peso = 9")), caixasAntes);
}

TEST_F(ImprimeEtiquetaTest, ClosedScreenLetsTheRunFinishAndItsStepsDoNothing) {
    ui::ScriptedDialogs dialogs;
    auto* s = abre();
    pesa(7.5, 1);
    QString numero;
    ASSERT_TRUE(ui::guarded(s, [&] { AcessoTela(s).ImprimeEtiqueta(1, QString(), numero); }));
    auto worker = s->v_gera_etiqueta;
    auto tela = s->telaEtiquetas();
    screen.reset();  // the operator leaves while the worker runs
    EXPECT_TRUE(tela->fechada());
    EXPECT_TRUE(worker->WaitFor(std::chrono::seconds(60)));
    EXPECT_EQ(caixa(numero, QStringLiteral("peso")), QStringLiteral("7.5"));
    EXPECT_TRUE(impresso().contains(numero));
    // A step after the close touches nothing, even with references of the old screen.
    labels::TEtiqueta e;
    tela->MostraMensagem(QStringLiteral("não aparece"), 12, true);
    tela->MostraConfirmacao(e);
    EXPECT_FALSE(tela->LeEtiquetasInternas(e).has_value());
    EXPECT_EQ(dialogs.count(), 0);
}

TEST_F(ImprimeEtiquetaTest, WorkerMessagesWaitForTheOperatorOnTheScreenThread) {
    // A printer that cannot be reached: the worker's message opens on the screen thread
    // while the screen waits for the worker, and the box is undone.
    ui::ScriptedDialogs dialogs;
    abre();
    login->ComboBox1->setEditText(dir.filePath(QStringLiteral("não/existe/etiqueta.zpl")));
    pesa(6.25, 1);
    dialogs.accept();
    const QString numero = imprime();
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.last().className, QStringLiteral("TF_MensagemPadrao"));
    EXPECT_TRUE(dialogs.last().contains(QStringLiteral("Problemas ao abrir conexão com a porta")));
    EXPECT_EQ(caixa(numero, QStringLiteral("count(*)")), QStringLiteral("0"));
    EXPECT_EQ(tdb->scalar(QStringLiteral("SELECT motivo FROM kaldo_pcp.lote_entrada_nao_impressa WHERE numero_caixa = '%1'")
                              .arg(numero)),
              QStringLiteral("04-Falha na impressão"));
}

// Three-decimal rounding works on the decimal value: a tare of 0.5005 kg is 0.501.
TEST_F(ImprimeEtiquetaTest, TareHalvesRoundAwayFromZeroOnTheirDecimalValue) {
    ui::ScriptedDialogs dialogs;
    auto* s = abre();
    pesa(12.5, 3);
    station::TaraDaCaixa t = s->pesagem.tara();
    t.tara = 0.5005;
    t.pesoCarretilha = 0;
    t.pesoEmbalagemAgregado = 0;
    t.taraAgregada = 1.0015;
    s->pesagem.defineTara(t);
    const QString numero = imprime();
    // 0.501 + 1.002 (the sum itself is not rounded again).
    EXPECT_EQ(caixa(numero, QStringLiteral("to_char(tara_total, 'FM0.000000')")), QStringLiteral("1.503000"));
    EXPECT_EQ(dialogs.unexpected(), 0);
}

// The internal labels of a box are those read when it was asked for: the next box's,
// read while this one waits for its worker, stay with the next box; after the request
// the list starts empty, and the print date is adjusted again for the next box.
TEST_F(ImprimeEtiquetaTest, InternalLabelsGoWithTheBoxTheyWereReadFor) {
    tdb->exec(QStringLiteral("UPDATE kaldo_ven.produto SET exige_etiqueta_interna = 1 WHERE codigo_produto = '1002';"
                             "INSERT INTO kaldo_pcp.etiqueta_interna (id_etiqueta_interna, codigo_barra) "
                             "VALUES (8801, '1002000000000000008801'), (8802, '1002000000000000008802')"));
    ui::ScriptedDialogs dialogs;
    auto* s = abre();
    ASSERT_EQ(s->produtoEmProducao.consultaDetalhes().fieldByName(QStringLiteral("EXIGE_ETIQUETA_INTERNA")).asFloat(), 1);
    auto le = [s](double id) {
        if (!s->produtoEmProducao.etiquetasLidas().active())
            s->produtoEmProducao.etiquetasLidas().open();
        s->produtoEmProducao.etiquetasLidas().append();
        s->produtoEmProducao.etiquetasLidas().fieldByName(QStringLiteral("CODBAR_ETIQUETA")).setAsString(QStringLiteral("10020000000000000%1").arg(qint64(id)));
        s->produtoEmProducao.etiquetasLidas().fieldByName(QStringLiteral("CODIGO_PRODUTO")).setAsFloat(1002);
        s->produtoEmProducao.etiquetasLidas().fieldByName(QStringLiteral("ID")).setAsFloat(id);
        s->produtoEmProducao.etiquetasLidas().post();
        TEtiquetaInterna e;
        e.ID = id;
        e.CODIGO_PRODUTO = 1002;
        s->produtoEmProducao.etiquetaInterna.append(e);
    };
    le(8801);
    // The print date permission changes meanwhile; the station reads it again after the box.
    const bool permitia = s->produtoEmProducao.permite_alterar_data_impressa;
    tdb->exec(QStringLiteral("UPDATE kaldo_rh.funcionario SET permite_alterar_data_impressa = %1 "
                             "WHERE upper(username) = 'OPERADOR'")
                  .arg(permitia ? 0 : 1));

    // The printer is busy: the worker waits while the operator reads the next box's label.
    labels::PrintLock& trava = labels::printLock();
    const auto vez = trava.takeTicket();
    trava.acquire(vez);
    pesa(10, 1);
    QString numero;
    ASSERT_TRUE(ui::guarded(s, [&] { AcessoTela(s).ImprimeEtiqueta(1, QString(), numero); }));
    EXPECT_TRUE(s->produtoEmProducao.etiquetaInterna.isEmpty());
    EXPECT_TRUE(!s->produtoEmProducao.etiquetasLidas().active() || s->produtoEmProducao.etiquetasLidas().isEmpty());
    EXPECT_EQ(s->produtoEmProducao.permite_alterar_data_impressa, !permitia);
    le(8802);
    trava.release(vez);
    ASSERT_TRUE(s->v_gera_etiqueta->WaitFor(std::chrono::seconds(60)));

    const QString id = caixa(numero, QStringLiteral("id_lote_entrada"));
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(tdb->scalar(QStringLiteral("SELECT string_agg(CAST(id_etiqueta_interna AS text), ',') "
                                         "FROM kaldo_pcp.etiqueta_interna WHERE id_lote_entrada = %1")
                              .arg(id)),
              QStringLiteral("8801"));
    // The label read for the next box is still there for it.
    EXPECT_EQ(s->produtoEmProducao.etiquetaInterna.size(), 1);
    ASSERT_TRUE(s->produtoEmProducao.etiquetasLidas().active());
    EXPECT_EQ(s->produtoEmProducao.etiquetasLidas().recordCount(), 1);
    tdb->exec(QStringLiteral("UPDATE kaldo_ven.produto SET exige_etiqueta_interna = 0 WHERE codigo_produto = '1002';"
                             "UPDATE kaldo_rh.funcionario SET permite_alterar_data_impressa = %1 "
                             "WHERE upper(username) = 'OPERADOR'")
                  .arg(permitia ? 1 : 0));
}

// Every statement of the label request names its program, so the plant's database
// administrators can tell where it came from; the lot parameter is the lot workflow's.
TEST_F(ImprimeEtiquetaTest, StatementsOfTheRequestCarryTheirProgramTag) {
    ui::ScriptedDialogs dialogs;
    auto* s = abre();
    QList<QStringList> comandos = station::PedidoEtiqueta::comandosDeLayout();
    comandos << s->Q_Processo.sql() << s->loteDaCaixa.consultaParametro().sql();
    for (const QStringList& sql : comandos)
        EXPECT_TRUE(sql.join(QLatin1Char('\n')).contains(QStringLiteral("/*PRG# 4902*/")))
            << sql.join(QLatin1Char('\n')).toStdString();
    // The lot parameter reads what the lot workflow shows, the request's columns with it.
    const QString lote = s->loteDaCaixa.consultaParametro().sql().join(QLatin1Char('\n'));
    for (const char* coluna : {"valida_peso", "retorno_materia_prima", "amostra"})
        EXPECT_TRUE(lote.contains(QLatin1String(coluna))) << coluna;
    EXPECT_TRUE(labels::sql::descricaoIdioma().join(QLatin1Char('\n')).contains(QStringLiteral("/*PRG #8214*/")));
}

TEST_F(ImprimeEtiquetaTest, MessageWindowsBreakLinesAtCrLfAndCrLf) {
    // Texts of the worker's messages break lines with CR; other texts with LF or CR LF.
    ui::ScriptedDialogs dialogs;
    dialogs.accept().accept();
    ExibeMensagemPadrao(QStringLiteral("Problemas ao gerar Etiqueta Testeira! \rum\r\ndois\ntrês"), 12, false);
    TF_ImpressaoEtiquetasMensagem janela;
    janela.Mostra(QStringLiteral("a\rb\r\nc\nd"), true, 12, false);
    ASSERT_EQ(dialogs.count(), 2);
    EXPECT_TRUE(dialogs.at(0).texts.contains(QStringLiteral("Problemas ao gerar Etiqueta Testeira! \num\ndois\ntrês")))
        << dialogs.at(0).texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(dialogs.at(1).texts.contains(QStringLiteral("a\nb\nc\nd")))
        << dialogs.at(1).texts.join(QLatin1Char('|')).toStdString();
}

}  // namespace

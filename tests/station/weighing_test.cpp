// The weighing cycle on the demo plant: the box's tare, standard weights, the piece
// range and the print confirmation up to the label request, with the server clock
// pinned to 10/03/2024. Weights and texts are the plant's own, written out.
#include "access/TF_ImpressaoEtiquetasLogin.h"
#include "core/SilentStop.h"
#include "db/DataModule.h"
#include "devices/DataPacket.h"
#include "devices/RotinaBalanca.h"
#include "labels/LabelRenderer.h"
#include "labels/LabelValidator.h"
#include "labels/TGeraEtiquetaTesteira.h"
#include "station/Lamp.h"
#include "station/ScaleConnections.h"
#include "station/TF_ImpressaoEtiquetas.h"
#include "support/Pty.h"
#include "support/TestDatabase.h"
#include "ui/common/Guard.h"
#include "ui/common/ScriptedDialogs.h"
#include "ui/common/TNumEdit.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

class TelaContada : public TF_ImpressaoEtiquetas {
public:
    using TF_ImpressaoEtiquetas::TF_ImpressaoEtiquetas;
    void VerificaQuantidadeProduzida() override { ++verificacoes; }
    int verificacoes = 0;
};

const QDate kHoje(2024, 3, 10);

// The label's own checks and layouts have their tests; here every confirmed weighing
// is recorded and counted as printed.
class ValidaTudo : public labels::LabelValidator {
public:
    void ValidaEtiqueta(labels::TGeraEtiquetaTesteira&) override {}
};
class ImprimeNada : public labels::LabelRenderer {
public:
    bool ImprimirLayout(labels::TGeraEtiquetaTesteira&, bool) override { return true; }
};

class WeighingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        tdb = std::make_unique<testsupport::TestDatabase>();
        module = std::make_unique<db::TDataModule_Library>();
        qputenv("ClientName", "ESTACAO-SERIAL");
        host = tdb->connect(QStringLiteral("OPERADOR"), testsupport::setting(QStringLiteral("KALDO_DEMO_PASSWORD")));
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
    void SetUp() override { tdb->pinClock(QStringLiteral("2024-03-10 12:00:00")); }
    void TearDown() override {
        labels::waitForAllWorkers();
        screen.reset();
        login.reset();
        tdb->pinClock(QString());
        tdb->exec(QStringLiteral("UPDATE kaldo_pcp.parametros SET dias_limite_producao = 3, "
                                 "confirmar_produto_saida_prod = 0, tara_carretilha = 0, tara_gancheira = 0 "
                                 "WHERE codigo_empresa = 1"));
    }

    TelaContada* abre(int idLinha = 1) {
        login = std::make_unique<TF_ImpressaoEtiquetasLogin>();
        login->FormShow();
        EXPECT_TRUE(login->SelecionaLinha(idLinha));
        login->v_origem = login->linha(QStringLiteral("TIPO_PROCESSO")).toString();
        login->ComboBox1->setEditText(dir.filePath(QStringLiteral("etiquetas.zpl")));  // the printer
        screen = std::make_unique<TelaContada>(login.get());
        screen->validadorEtiqueta = std::make_shared<ValidaTudo>();
        screen->renderizadorEtiqueta = std::make_shared<ImprimeNada>();
        login->F_ImpressaoEtiquetas = screen.get();
        login->AdaptaTelaEstacao();
        screen->resize(1600, 900);
        screen->show();
        EXPECT_TRUE(ui::guarded(screen.get(), [this] { screen->B_ProducaoClick(); }));
        return screen.get();
    }
    // The product typed and its order looked up; its details as the entry loads them.
    void carrega(const QString& codigo, int pecas = 0) {
        TelaContada* s = screen.get();
        s->Edit2->setText(codigo);
        ASSERT_TRUE(ui::guarded(s, [&] {
            s->Edit2Exit();
            s->produtoEmProducao.codigo_produto_new = codigo;
            s->ordemSelecionada.id_item_tabela_pcp_new = s->itemAtual();
            s->produtoEmProducao.AbreDetalhesProduto(s->ordemAtual(), s->itemAtual(), codigo, s->ctx.Origem);
        }));
        ASSERT_FALSE(s->produtoEmProducao.consultaDetalhes().isEmpty()) << codigo.toStdString();
        s->AdrockSpinEdit1->setValue(pecas);
        s->AdrockDateTimeEdit1->setDate(kHoje);
    }
    double tara() {
        EXPECT_TRUE(ui::guarded(screen.get(), [&] { screen->Atualiza_Tara(); }));
        return screen->pesagem.tara().tara;
    }
    // A reading on screen as the scale routines show it.
    void pesagem(const char* bruto, const char* liquido) {
        screen->lblPesoBruto->setText(QLatin1String(bruto));
        screen->lblPesoLiq->setText(QLatin1String(liquido));
        screen->BitBtn3->setEnabled(true);
        screen->LedConfirma->setOn(true);
    }
    // F5 / the button; the labels asked for, -1 when none.
    int confirma() {
        QSignalSpy pedidos(screen.get(), &TF_ImpressaoEtiquetas::etiquetaSolicitada);
        ui::guarded(screen.get(), [&] { screen->BitBtn3Click(screen->BitBtn3); });
        EXPECT_TRUE(screen->ctx.vContinuar);
        // The labels are printed before the next weighing, their messages counted with the test's.
        if (!pedidos.isEmpty() && screen->v_gera_etiqueta)
            EXPECT_TRUE(screen->v_gera_etiqueta->WaitFor(std::chrono::seconds(60)));
        return pedidos.isEmpty() ? -1 : pedidos.takeFirst().at(0).toInt();
    }

    static inline std::unique_ptr<testsupport::TestDatabase> tdb;
    static inline std::unique_ptr<db::TDataModule_Library> module;
    static inline PGconn* host = nullptr;
    std::unique_ptr<TF_ImpressaoEtiquetasLogin> login;
    std::unique_ptr<TelaContada> screen;
    QTemporaryDir dir;
};

TEST_F(WeighingTest, GrossWeightFunctionIsPackagingForThePiecesPlusTare) {
    struct Caso { const char* args; const char* esperado; };
    const Caso casos[] = {
        {"'1441', 0, 0, 1, 0", "0.800"},       // cardboard box alone
        {"'1441', 0, 20, 1, 0", "1.000"},      // 20 wraps of 10 g
        {"'1441', 10, 20, 1, 0.2", "11.200"},  // net weight and tare on top
        {"'1441', 0, 0, 2, 0", "1.600"},       // two boxes
        {"'1444', 0, 4, 1, 0", "0.440"},       // plastic crate
        {"'9999', 5, 3, 1, 0.1", "5.100"},     // unknown product: no packaging
        {"'1441', NULL, NULL, 1, NULL", "0.800"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(tdb->scalar(QStringLiteral("SELECT to_char(kaldo_ven.peso_bruto_produto(%1), 'FM990.000')")
                                  .arg(QLatin1String(c.args))),
                  QLatin1String(c.esperado))
            << c.args;
}

TEST_F(WeighingTest, TareOfTheBoxByPackagingItemRailAndContainer) {
    ui::ScriptedDialogs dialogs;
    auto* s = abre(1);
    carrega(QStringLiteral("1441"));
    EXPECT_NEAR(tara(), 0.800, 1e-9);  // no item tares: TARA_TOTAL
    EXPECT_EQ(s->lblTara->text(), QStringLiteral("0.800"));
    EXPECT_EQ(s->lblPesoEmbalagem->text(), QStringLiteral("0.800"));
    EXPECT_EQ(s->lblEmbalagemIndividual->text(), QStringLiteral("0.010"));
    s->AdrockSpinEdit1->setValue(20);
    EXPECT_NEAR(tara(), 1.000, 1e-9);
    s->pesagem.defineRecipiente(1.2, 0);  // industrial container
    EXPECT_NEAR(tara(), 2.200, 1e-9);
    s->pesagem.defineRecipiente(0, 0);

    carrega(QStringLiteral("1445"), 6);  // the order's own tares 0.600 + 0.200
    EXPECT_NEAR(tara(), 0.800, 1e-9);

    carrega(QStringLiteral("1444"), 4);  // crate 0.400 of which film 0.050 stays
    EXPECT_NEAR(tara(), 0.440 - 0.350, 1e-9);
    EXPECT_EQ(s->pesagem.utilizaEmbalagemPlastica(), 1);
    EXPECT_NEAR(s->pesagem.tara().taraAgregada, 0.400, 1e-9);
    EXPECT_NEAR(s->pesagem.tara().pesoEmbalagemAgregado, 0.050, 1e-9);
    EXPECT_EQ(dialogs.count(), 0);

    // A misconfigured container makes the total negative: its warning and a stop.
    s->pesagem.defineRecipiente(-1, 0);
    EXPECT_THROW(s->Atualiza_Tara(), core::SilentStop);
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_TRUE(dialogs.last().contains(QStringLiteral("O valor da tara não pode ser menor que zero!")));
}

// The net weight on the screen follows the tare: more pieces, more wraps, less net.
TEST_F(WeighingTest, NetWeightShownFollowsTheTare) {
    ui::ScriptedDialogs dialogs;
    auto* s = abre(1);
    carrega(QStringLiteral("1441"));
    EXPECT_NEAR(tara(), 0.800, 1e-9);
    pesagem("12.345", "11.545");
    s->AdrockSpinEdit1->setValue(20);  // 20 wraps of 10 g
    EXPECT_NEAR(tara(), 1.000, 1e-9);
    EXPECT_EQ(s->lblPesoBruto->text(), QStringLiteral("12.345"));
    EXPECT_EQ(s->lblPesoLiq->text(), QStringLiteral("11.345"));
    // No reading yet: nothing to show net.
    pesagem("0.000", "0.000");
    s->AdrockSpinEdit1->setValue(10);
    tara();
    EXPECT_EQ(s->lblPesoLiq->text(), QStringLiteral("0.000"));
    EXPECT_EQ(dialogs.count(), 0);
}

TEST_F(WeighingTest, RailTrolleyAndHangerTares) {
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.parametros SET tara_carretilha = 2.5, tara_gancheira = 1.0 "
                             "WHERE codigo_empresa = 1"));
    ui::ScriptedDialogs dialogs;
    auto* s = abre(1);
    s->ctx.Origem = QStringLiteral("T");
    struct Caso { const char* produto; const char* item; double carretilha, gancheira; };
    const Caso casos[] = {
        {"4441", "200441", 2.5, 3.0},  // company trolley, its own hanger
        {"4442", "200442", 1.5, 0.0},  // its own trolley, no hanger
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.produto);
        ASSERT_TRUE(ui::guarded(s, [&] {
            s->produtoEmProducao.AbreDetalhesProduto(2004, QLatin1String(c.item), QLatin1String(c.produto), s->ctx.Origem);
            s->Atualiza_Tara();
        }));
        EXPECT_NEAR(s->pesagem.tara().pesoCarretilha, c.carretilha, 1e-9);
        EXPECT_NEAR(s->pesagem.tara().pesoGancheira, c.gancheira, 1e-9);
        EXPECT_NEAR(s->pesagem.tara().tara, c.carretilha + c.gancheira, 1e-9);
    }
    EXPECT_EQ(dialogs.count(), 0);
}

TEST_F(WeighingTest, FixedStandardWeightIsConfirmedWithoutTheScale) {
    ui::ScriptedDialogs dialogs;
    auto* s = abre(1);
    carrega(QStringLiteral("1441"));
    s->CheckBox5->setChecked(true);  // ticks as the operator would
    EXPECT_EQ(s->ndtPesoPadrao->text(), QStringLiteral("10.800"));
    EXPECT_EQ(s->lblPesoLiq->text(), QStringLiteral("10.000"));
    EXPECT_FALSE(s->BitBtn3->isEnabled());
    ASSERT_TRUE(ui::guarded(s, [&] { s->ndtPesoPadraoExit(); }));
    EXPECT_TRUE(s->BitBtn3->isEnabled());
    EXPECT_TRUE(s->LedConfirma->isOn());
    EXPECT_EQ(confirma(), 1);
    EXPECT_NEAR(s->ctx.Peso_Gravar, 10.0, 1e-9);
    EXPECT_NEAR(s->pesagem.tara().tara, 0.8, 1e-9);
    EXPECT_EQ(s->ctx.p_data, kHoje);
    // Its checks passed: the box was recorded (the request leaves validou for the next box).
    EXPECT_EQ(tdb->scalar(QStringLiteral("SELECT count(*) FROM kaldo_pcp.lote_entrada WHERE id_item_tabela_pcp = %1 "
                                         "AND peso = 10")
                              .arg(s->itemAtual())),
              QStringLiteral("1"));
    EXPECT_FALSE(s->ctx.validou);
    EXPECT_EQ(dialogs.count(), 0);

    // A text that is no number weighs nothing: nothing to confirm.
    s->ndtPesoPadrao->setText(QStringLiteral("abc"));
    ASSERT_TRUE(ui::guarded(s, [&] { s->ndtPesoPadraoExit(); }));
    EXPECT_FALSE(s->BitBtn3->isEnabled());
    EXPECT_FALSE(s->LedConfirma->isOn());
}

TEST_F(WeighingTest, VariableStandardWeightBand) {
    ui::ScriptedDialogs dialogs;
    auto* s = abre(1);
    struct Caso { const char* liquido; bool aceita; };
    const Caso casos[] = {{"11.500", true}, {"12.800", true}, {"11.499", false}, {"12.801", false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.liquido);
        // A printed box leaves the screen ready for the next product: each box is entered.
        s->Edit2->clear();
        carrega(QStringLiteral("1442"));  // 12 kg, band -0.500 / +0.800
        s->cbPesoPadraoVariavel->setChecked(true);
        dialogs.clear();
        pesagem("13.000", c.liquido);
        s->lblTara->setText(QStringLiteral("0.800"));
        const int etiquetas = confirma();
        if (c.aceita) {
            EXPECT_EQ(etiquetas, 1);
            EXPECT_NEAR(s->ctx.Peso_Gravar, 12.0, 1e-9);
            EXPECT_NEAR(s->ctx.vPesoPadraoReal, QString::fromLatin1(c.liquido).toDouble(), 1e-9);
            EXPECT_EQ(dialogs.count(), 0);
        } else {
            EXPECT_EQ(etiquetas, -1);
            EXPECT_FALSE(s->ctx.validou);
            ASSERT_EQ(dialogs.count(), 1);
            EXPECT_TRUE(dialogs.last().contains(
                QStringLiteral("Peso Líquido Inválido\nDeve estar entre 11.500 Kg e 12.800 Kg !")));
        }
    }
}

TEST_F(WeighingTest, ProductionDaysWindowOfThePrintDate) {
    ui::ScriptedDialogs dialogs;
    auto* s = abre(1);
    struct Caso { int limite; int dias; int etiquetas; const char* aviso; };
    const Caso casos[] = {
        {3, 3, 1, nullptr},
        {3, -3, 1, nullptr},
        {3, 4, -1, "São válidas apenas datas entre 07/03/2024 e 13/03/2024 conforme limite de 3 dias"},
        {0, 0, -1, "É necessário parametrizar \"Dias Limite de Produção\""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << c.limite << " " << c.dias);
        tdb->exec(QStringLiteral("UPDATE kaldo_pcp.parametros SET dias_limite_producao = %1, "
                                 "confirmar_produto_saida_prod = 1 WHERE codigo_empresa = 1")
                      .arg(c.limite));
        carrega(QStringLiteral("1441"));
        s->AdrockDateTimeEdit1->setDate(kHoje.addDays(c.dias));
        dialogs.clear();
        pesagem("11.000", "10.200");
        EXPECT_EQ(confirma(), c.etiquetas);
        if (c.aviso) {
            ASSERT_EQ(dialogs.count(), 1);
            EXPECT_TRUE(dialogs.last().contains(QString::fromUtf8(c.aviso)));
        } else {
            EXPECT_EQ(dialogs.count(), 0);
        }
        // Steps 6 and 7 ran (the product field emptied) except after the missing limit.
        EXPECT_EQ(s->Edit2->text().isEmpty(), c.limite != 0);
        // Weighing is on again at step 6; emptying the product field stops it until the
        // next product is entered.
        EXPECT_EQ(s->modo.pesagemAtiva(), c.limite == 0);
    }
}

TEST_F(WeighingTest, PiecesRangePerPieceReturnAndNegativeWeight) {
    ui::ScriptedDialogs dialogs;
    auto* s = abre(1);
    // Costela: 1 to 5 pieces, one label a piece.
    struct Caso { int pecas; double valida; int etiquetas; bool mensagem; };
    const Caso casos[] = {
        {0, 1, 1, false},   // no count always passes
        {3, 1, 3, false},   // per-piece return: 3 labels
        {1, 1, 1, false},
        {7, 0, 7, false},   // outside, lot does not check counts
        {7, 1, -1, true},   // outside and checked: message, no label
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << c.pecas << " " << c.valida);
        carrega(QStringLiteral("1443"), c.pecas);
        s->loteDaCaixa.defineValidaQtdePeca(c.valida);
        dialogs.clear();
        pesagem("16.000", "15.000");
        EXPECT_EQ(confirma(), c.etiquetas);
        EXPECT_EQ(dialogs.count(), c.mensagem ? 1 : 0);
        if (c.mensagem)
            EXPECT_TRUE(dialogs.last().contains(
                QStringLiteral("A quantidade de peças informada está fora do intervalo configurado em Programação "
                               "de Produção - Detalhes Programação de Produção - Aba - Produtos a Produzir (1 a 5) !")));
    }
    s->loteDaCaixa.defineValidaQtdePeca(0);

    carrega(QStringLiteral("1441"));
    dialogs.clear();
    pesagem("0.700", "-0.100");
    EXPECT_EQ(confirma(), -1);
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_TRUE(dialogs.last().contains(QStringLiteral("Peso Líquido inválido!\nVerifique o peso para não ser negativo")));

    // "Aguardando pesagem..." and a disabled button: nothing requested.
    dialogs.clear();
    pesagem("Aguardando pesagem...", "0.000");
    s->BitBtn3->setEnabled(false);
    EXPECT_EQ(confirma(), -1);
    EXPECT_EQ(dialogs.count(), 0);
}

TEST_F(WeighingTest, ConfirmationKeepsTheOperatorsOrder) {
    // Contrafile is scheduled on several orders of line 1; the operator picks the last.
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.linha_producao SET permite_selecionar_op = 1 WHERE id_linha_producao = 1"));
    ui::ScriptedDialogs dialogs;
    auto* s = abre(1);
    carrega(QStringLiteral("1002"));
    const int linhas = s->ordemSelecionada.linhas();
    ASSERT_GE(linhas, 2);
    s->ordemSelecionada.seleciona(linhas - 1);
    const double ordem = s->ordemAtual();
    const QString item = s->itemAtual();
    s->ordemSelecionada.seleciona(0);
    const double primeira = s->ordemAtual();
    s->ordemSelecionada.seleciona(linhas - 1);
    ASSERT_NE(ordem, primeira);
    pesagem("11.000", "10.200");
    confirma();
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.linha_producao SET permite_selecionar_op = 0 WHERE id_linha_producao = 1"));
    EXPECT_EQ(s->ordemAtual(), ordem);
    EXPECT_EQ(s->ordemSelecionada.id_item_tabela_pcp_new, item);
    EXPECT_EQ(s->cmbPrioridadeOP->currentIndex(), linhas - 1);
}

TEST_F(WeighingTest, ConfirmationInsideItsOwnDialogIsSkipped) {
    ui::ScriptedDialogs dialogs;
    auto* s = abre(1);
    carrega(QStringLiteral("1441"));
    int aninhadas = 0;
    // While the negative-weight message is open a packet confirms again: skipped.
    dialogs.run([&](QDialog*) {
        QSignalSpy pedidos(s, &TF_ImpressaoEtiquetas::etiquetaSolicitada);
        pesagem("11.000", "10.200");
        s->BitBtn3Click(s->BitBtn3);
        aninhadas += int(pedidos.size());
    });
    pesagem("0.700", "-0.100");
    EXPECT_EQ(confirma(), -1);
    EXPECT_EQ(aninhadas, 0);
    EXPECT_EQ(dialogs.count(), 1);
}

TEST_F(WeighingTest, RequestDrivenScaleSendsItsCharacterAndConfirmsTheAnswer) {
    testsupport::Pty pty;
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.parametro_balanca_item SET porta = '%1', "
                             "padrao = CASE WHEN id_parametro_balanca_item = 1011 THEN 1 ELSE 0 END "
                             "WHERE id_parametro_balanca_item BETWEEN 1011 AND 1015")
                  .arg(pty.slavePath()));
    ui::ScriptedDialogs dialogs;
    auto* s = abre(1);
    ASSERT_TRUE(s->devices()->balancaAberta());
    s->parametroPeriferico.protocoloBalancaPrix = 1;
    s->parametroPeriferico.ComandoLeituraPrix = 5;
    s->rotinaBalanca->configurar([&] {
        auto cfg = s->rotinaBalanca->configuracao();
        cfg.protocoloBalancaPrix = 1;
        return cfg;
    }());
    s->CheckBox2->setChecked(false);
    carrega(QStringLiteral("1441"));
    // Leaving the print date set above lets readings count again, as the operator's Tab does.
    ASSERT_TRUE(ui::guarded(s, [&] { s->AdrockDateTimeEdit1Exit(); }));
    EXPECT_NEAR(tara(), 0.8, 1e-9);  // as the product entry computes it
    pesagem("Aguardando pesagem...", "0.000");
    QSignalSpy pedidos(s, &TF_ImpressaoEtiquetas::etiquetaSolicitada);
    ui::guarded(s, [&] { s->BitBtn3Click(s->BitBtn3); });
    EXPECT_TRUE(pedidos.isEmpty());  // only asked
    EXPECT_TRUE(QTest::qWaitFor([&] { return pty.read().contains('\x05'); }, 3000));
    EXPECT_EQ(s->Edit2->text(), QStringLiteral("1441"));

    // The answer: the generic frame of 12.345 kg.
    s->devices()->ComDataPacketBalanca->feed(QString::fromLatin1("\x02" "E012345\r"));
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_NEAR(s->ctx.Peso_Gravar, 12.345 - 0.8, 1e-9);
    // Ready for the next request once the pause is over.
    EXPECT_FALSE(s->BitBtn3->isEnabled());
    ASSERT_TRUE(s->TimerRearmePedido->isActive());
    s->TimerRearmePedido->stop();
    ASSERT_TRUE(ui::guarded(s, [&] { s->TimerRearmePedidoTimer(); }));
    EXPECT_TRUE(s->BitBtn3->isEnabled());
    EXPECT_EQ(s->lblPesoBruto->text(), QStringLiteral("Aguardando pesagem..."));
    EXPECT_EQ(dialogs.count(), 0);
}

}  // namespace

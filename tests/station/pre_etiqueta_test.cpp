// Pre-labels on the demo plant, as the demo operator on line 1: F9 opens the
// pre-label window, the code loads product, pieces and (by the line's switch) the
// order, and the next box label books the pre-label. Internal labels read into a
// box are linked to it. Clock pinned to 10/03/2024.
#include "access/TF_ImpressaoEtiquetasLogin.h"
#include "corrections/TF_ImpressaoEtiquetaConferencia.h"
#include "corrections/TF_LeituraPreEtiqueta.h"
#include "db/DataModule.h"
#include "labels/TGeraEtiquetaTesteira.h"
#include "station/AcessoTela.h"
#include "station/StationContext.h"
#include "station/TF_ImpressaoEtiquetas.h"
#include "support/TestDatabase.h"
#include "ui/common/Guard.h"
#include "ui/common/ScriptedDialogs.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// The database, the library connection and the changes tests make to demo rows last for the whole
// suite, so a pre-label booked by one test stays booked for the next. Login, screen, scripted
// dialogs and recorded font sizes start afresh in each test. The usual order is abre, then the
// queued window answers, then f9, then pesa and imprime, because a scripted answer must be waiting
// before the action that opens its window.
class PreEtiquetaTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        tdb = std::make_unique<testsupport::TestDatabase>();
        module = std::make_unique<db::TDataModule_Library>();
        qputenv("ClientName", "ESTACAO-SERIAL");
        // The connection is opened as the demo operator and lent to the data module; the fixture
        // keeps the handle and closes it itself.
        host = tdb->connect(QStringLiteral("OPERADOR"), testsupport::setting(QStringLiteral("KALDO_DEMO_PASSWORD")));
        module->Database1.adopt(host);
    }
    static void TearDownTestSuite() {
        // Label workers run in the background, so they are waited for before the module and the
        // connection go away. The connection is closed after the module that adopted it.
        labels::waitForAllWorkers();
        module.reset();
        if (host)
            PQfinish(host);
        tdb.reset();
    }
    void SetUp() override { tdb->pinClock(QStringLiteral("2024-03-10 12:00:00")); }
    // On failure the windows shown are printed, since a message nobody expected often explains it.
    // The screen is destroyed before the login it was built on.
    void TearDown() override {
        if (HasFailure())
            for (const auto& d : dialogs.shown())
                std::cerr << d.className.toStdString() << ": " << d.texts.join('|').toStdString() << "\n";
        labels::waitForAllWorkers();
        screen.reset();
        login.reset();
        tdb->pinClock(QString());
    }

    // The line's switches set, the operator logged in, production started, the scale weighing.
    TF_ImpressaoEtiquetas* abre(int idLinha, int quantidade = 0, int alfa = 0, int ordem = 0) {
        // The switches are written before the login is created, so the line is chosen with them in
        // place. Each call writes the whole set, which keeps one test's switches from leaking into
        // the next.
        tdb->exec(QStringLiteral("UPDATE kaldo_pcp.linha_producao SET utiliza_pre_etq_quantidade = %1, "
                                 "pre_etiqueta_idalfanumerico = %2, pre_etiqueta_id_tabela_pcp = %3, "
                                 "pre_etiqueta_saida_producao = 0 WHERE id_linha_producao = %4")
                      .arg(quantidade)
                      .arg(alfa)
                      .arg(ordem)
                      .arg(idLinha));
        // A test may call abre twice. The old screen has to go first, because it was built with a
        // pointer to the login replaced just below.
        screen.reset();
        login = std::make_unique<TF_ImpressaoEtiquetasLogin>();
        login->FormShow();
        EXPECT_TRUE(login->SelecionaLinha(idLinha));
        login->v_origem = login->linha(QStringLiteral("TIPO_PROCESSO")).toString();
        // The label output is directed to a file in the test's temporary directory.
        login->ComboBox1->setEditText(dir.filePath(QStringLiteral("etiquetas.zpl")));
        screen = std::make_unique<TF_ImpressaoEtiquetas>(login.get());
        login->F_ImpressaoEtiquetas = screen.get();
        login->AdaptaTelaEstacao();
        screen->resize(1600, 900);
        screen->show();
        EXPECT_TRUE(ui::guarded(screen.get(), [this] { screen->B_ProducaoClick(); }));
        // Without this F9 is refused with "Pesagem não esta ativa!", as the end of the refusals
        // test shows.
        screen->modo.sincronizaComBalanca(true);
        return screen.get();
    }
    // F9 with the window answered by `naJanela`.
    void leComF9(const std::function<void(TF_LeituraPreEtiqueta*)>& naJanela) {
        dialogs.run([naJanela](QDialog* d) {
            auto* j = qobject_cast<TF_LeituraPreEtiqueta*>(d);
            ASSERT_TRUE(j);
            naJanela(j);
        });
    }
    // Real key events are sent so that the field's own Return handling runs. Text already in the
    // field is not cleared here; a caller that wants to replace it clears it first.
    static void digita(QLineEdit* e, const QString& texto) {
        e->setFocus();
        QTest::keyClicks(e, texto);
        QTest::keyClick(e, Qt::Key_Return);
    }
    void f9() { EXPECT_TRUE(ui::guarded(screen.get(), [this] { screen->btnLerPreEtiquetaClick(); })); }
    // An exception is recorded as a failure instead of ending the test here, and the number may
    // then come back empty, so callers assert on it. The worker is given up to 60 seconds to
    // finish before the database is looked at.
    QString imprime() {
        QString numero;
        try {
            AcessoTela(screen).ImprimeEtiqueta(1, QString(), numero);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
        if (screen->v_gera_etiqueta) {
            EXPECT_TRUE(screen->v_gera_etiqueta->WaitFor(std::chrono::seconds(60)));
        }
        return numero;
    }
    // Stands in for the scale: net weight, piece count, a tare of 0.5 and the product's lot go
    // straight to the station. Call it after the product is loaded, because the count comes from
    // the spin box and the lot from the product's open detail query.
    void pesa(double liquido) {
        screen->ctx.Peso_Gravar = liquido;
        screen->ctx.p_quantidade = screen->AdrockSpinEdit1->value();
        station::TaraDaCaixa t;
        t.tara = 0.5;
        screen->pesagem.defineTara(t);
        AcessoTela(screen).mostraLote(screen->produtoEmProducao.consultaDetalhes().fieldByName(QStringLiteral("numero_lote")).asString());
        screen->loteDaCaixa.defineParametro(
            screen->produtoEmProducao.consultaDetalhes().fieldByName(QStringLiteral("id_parametro_lote")).asFloat());
    }
    // Message windows keep their text in one of two labels, and the first one that has text
    // decides. A window with neither gives 0, which matches none of the expected sizes.
    static int tamanho(QDialog* d) {
        for (const char* nome : {"lblMsg", "Panel1"})
            if (auto* l = d->findChild<QLabel*>(QLatin1String(nome)); l && !l->text().isEmpty())
                return l->font().pointSize();
        return 0;
    }
    // The size is taken when the window opens, not when the answer is queued, so tamanhos gets one
    // entry for each window answered this way.
    ui::ScriptedDialogs::Action aceita() {
        return [this](QDialog* d) {
            tamanhos << tamanho(d);
            d->accept();
        };
    }

    static inline std::unique_ptr<testsupport::TestDatabase> tdb;
    static inline std::unique_ptr<db::TDataModule_Library> module;
    static inline PGconn* host = nullptr;
    QTemporaryDir dir;
    std::unique_ptr<TF_ImpressaoEtiquetasLogin> login;
    std::unique_ptr<TF_ImpressaoEtiquetas> screen;
    ui::ScriptedDialogs dialogs;
    QList<int> tamanhos;
};

// Read by the tests below as product 1001, pre-label id 900001 and 10 pieces, each padded with
// zeros on the left.
const QString kPicanha = QStringLiteral("000001001000090000100010");

// With the quantity switch off the pieces come from the code, so Return in the code field is
// enough to accept the window.
TEST_F(PreEtiquetaTest, WithoutTypedCountTheCodeClosesTheWindowAndTheBoxBooksIt) {
    auto* s = abre(1);
    bool fechouSozinha = false;
    leComF9([&](TF_LeituraPreEtiqueta* j) {
        EXPECT_FALSE(j->btnConfirmar->isEnabled());
        EXPECT_FALSE(j->edtQtdePecas->isEnabled());
        digita(j->edtEtiqueta, kPicanha);
        // Noted while the window is still at hand; the test checks it after f9 has returned.
        fechouSozinha = !j->isVisible() && j->result() == QDialog::Accepted;
    });
    f9();
    EXPECT_TRUE(fechouSozinha);
    EXPECT_EQ(s->ctx.vPreEtiquetasID, 900001);
    EXPECT_EQ(s->ctx.vPreEtiquetasEtiqueta, kPicanha);
    EXPECT_EQ(s->ctx.vPreEtiquetasQtdePecas, 10);
    EXPECT_EQ(s->Edit2->text(), QStringLiteral("1001"));
    EXPECT_EQ(s->AdrockSpinEdit1->value(), 10);
    EXPECT_TRUE(s->Edit2->isReadOnly());
    EXPECT_TRUE(s->AdrockSpinEdit1->isReadOnly());

    // The box label books the pre-label and the station forgets it.
    pesa(20.5);
    const QString numero = imprime();
    ASSERT_FALSE(numero.isEmpty());
    // The pre-label must be tied to the very box just printed, hence the join on the box number.
    EXPECT_EQ(tdb->scalar(QStringLiteral("SELECT count(*) FROM kaldo_pcp.producao_automatica pa "
                                         "JOIN kaldo_pcp.lote_entrada le ON le.id_lote_entrada = pa.id_lote_entrada "
                                         "WHERE pa.id_pre_etiqueta = 900001 AND le.numero_caixa = '%1'")
                              .arg(numero)),
              QStringLiteral("1"));
    EXPECT_EQ(s->ctx.vPreEtiquetasID, 0);

    // Read again: that box was made.
    tamanhos.clear();
    // F9 needs active weighing, so it is switched on again before the second reading.
    s->modo.sincronizaComBalanca(true);
    leComF9([&](TF_LeituraPreEtiqueta* j) {
        digita(j->edtEtiqueta, kPicanha);
        EXPECT_TRUE(j->isVisible());
        j->btnCancelar->click();
    });
    // Answers are used in the order the windows open: first the reading window, then the message
    // raised from inside it while its own answer is still running.
    dialogs.run(aceita());
    f9();
    EXPECT_TRUE(dialogs.last().contains(QStringLiteral("ERROR_0005: Código com etiqueta de caixa gerada (Caixa já utilizada)")));
    EXPECT_EQ(tamanhos, QList<int>{15});
    EXPECT_EQ(s->ctx.vPreEtiquetasID, 0);
    EXPECT_EQ(dialogs.unexpected(), 0);
}

TEST_F(PreEtiquetaTest, RefusalsKeepTheWindowOpen) {
    // Turned on for the third case, whose sample has not been recorded; it is set back to 0
    // further down.
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.parametros SET utiliza_coleta_amostra_lote = 1"));
    auto* s = abre(1);
    struct Caso {
        QString codigo, mensagem;
    };
    // The order counts: positions 3 and 4 are checked again below for the product left in Edit2.
    // The second code pairs product 1002 with id 900001, which belongs to Picanha.
    const QList<Caso> casos = {
        {QStringLiteral("000001001000099999900010"),
         QStringLiteral("ERROR_0004: Código não gerado no encaixotamento (Caixa não existe)")},
        {QStringLiteral("000001002000090000100010"),  // the id of another product's pre-label
         QStringLiteral("ERROR_0004: Código não gerado no encaixotamento (Caixa não existe)")},
        {QStringLiteral("000001001000090000300008"),
         QStringLiteral("Operação não permitida! Essa etiqueta ainda não foi apontada no Controle de Coleta de Amostra!")},
        {QStringLiteral("000001002000090000500006"), QStringLiteral("Operação não permitida! Pré Etiqueta pertente a OP 2012")},
        {QStringLiteral("000001001000090000400010"),
         QStringLiteral("ERROR_0005: Código com etiqueta de caixa gerada (Caixa já utilizada)")},
    };
    QStringList produtos;
    bool aberta = true, confirmaDesabilitado = true;
    leComF9([&](TF_LeituraPreEtiqueta* j) {
        // Confirming before anything was read must give a message and leave the window open.
        ui::guarded(j, [j] { j->btnConfirmarClick(); });
        for (const Caso& c : casos) {
            j->edtEtiqueta->setText(c.codigo);
            ui::guarded(j, [j] { j->edtEtiquetaExit(); });
            produtos << s->Edit2->text();
            aberta = aberta && j->isVisible();
            confirmaDesabilitado = confirmaDesabilitado && !j->btnConfirmar->isEnabled();
        }
        // The last code read was the used pre-label, so confirming now must be refused as well.
        ui::guarded(j, [j] { j->btnConfirmarClick(); });
        aberta = aberta && j->isVisible();
        QTest::keyClick(j->edtEtiqueta, Qt::Key_Escape);
    });
    dialogs.run(aceita());
    // One answer for each code, between those for the two attempts to confirm.
    for (int i = 0; i < casos.size(); ++i)
        dialogs.run(aceita());
    dialogs.run(aceita());
    f9();
    // The reading window, five refused codes and two refused confirmations make 8. Index 0 is the
    // window itself, so the messages start at 1.
    ASSERT_EQ(dialogs.count(), casos.size() + 3);
    EXPECT_TRUE(dialogs.at(1).contains(QStringLiteral("A leitura da Pré-Etiqueta não foi realizada.")));
    for (int i = 0; i < casos.size(); ++i)
        EXPECT_TRUE(dialogs.at(i + 2).contains(casos.at(i).mensagem)) << casos.at(i).mensagem.toStdString();
    // A refused used pre-label must not be confirmed under an earlier reading.
    EXPECT_TRUE(dialogs.last().contains(QStringLiteral("A leitura da Pré-Etiqueta não foi realizada.")));
    EXPECT_EQ(tamanhos, QList<int>(casos.size() + 2, 15));
    EXPECT_TRUE(aberta);
    EXPECT_TRUE(confirmaDesabilitado);
    // The product was entered before the order and the used box were refused.
    EXPECT_EQ(produtos.at(3), QStringLiteral("1002"));
    EXPECT_EQ(produtos.at(4), QStringLiteral("1001"));
    // Leaving with Escape must not keep an id from the refused codes, and the station has to be
    // able to go on.
    EXPECT_EQ(s->ctx.vPreEtiquetasID, 0);
    EXPECT_FALSE(s->ctx.vAumomatizarLeituraPreEtiquetaSaidaProducao);
    EXPECT_TRUE(s->ctx.vContinuar);
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.parametros SET utiliza_coleta_amostra_lote = 0"));

    // Weighing not active.
    s->modo.sincronizaComBalanca(false);
    tamanhos.clear();
    dialogs.run(aceita());
    f9();
    EXPECT_TRUE(dialogs.last().contains(QStringLiteral("Atenção! Pesagem não esta ativa!")));
    EXPECT_EQ(tamanhos, QList<int>{15});
    EXPECT_EQ(dialogs.unexpected(), 0);
}

TEST_F(PreEtiquetaTest, TypedCountOrThePreWeighedPiecesOfThePreLabel) {
    auto* s = abre(1, 1);
    leComF9([&](TF_LeituraPreEtiqueta* j) {
        EXPECT_TRUE(j->edtQtdePecas->isEnabled());
        // A collected sample box of Picanha (the first test books 900001).
        digita(j->edtEtiqueta, QStringLiteral("000001001000090000700009"));
        EXPECT_TRUE(j->isVisible());
        EXPECT_TRUE(j->edtQtdePecas->hasFocus());
        // Zero is refused with a message and the window stays open. The field is then emptied,
        // because digita types after what is there.
        digita(j->edtQtdePecas, QStringLiteral("0"));
        j->edtQtdePecas->clear();
        digita(j->edtQtdePecas, QStringLiteral("7"));
        EXPECT_TRUE(j->btnConfirmar->isEnabled());
        j->btnConfirmar->click();
    });
    dialogs.run(aceita());
    f9();
    EXPECT_TRUE(dialogs.at(1).contains(QStringLiteral("A quantidade de peças não pode ser zero.")));
    EXPECT_EQ(s->ctx.vPreEtiquetasID, 900007);
    // The code itself ends in 9 pieces; on this line the 7 typed by the operator wins.
    EXPECT_EQ(s->AdrockSpinEdit1->value(), 7);

    // Cupim is pre-weighed: its pre-label's pieces, nothing typed.
    dialogs.clear();
    QString pecasNaJanela;
    leComF9([&](TF_LeituraPreEtiqueta* j) {
        // The code carries 99 pieces, yet 12 is expected: for a pre-weighed product the count is
        // that of the stored pre-label, and the field is read-only.
        digita(j->edtEtiqueta, QStringLiteral("000001006000090000600099"));
        EXPECT_TRUE(j->edtQtdePecas->isReadOnly());
        pecasNaJanela = j->edtQtdePecas->text();
        QTest::keyClick(j->edtQtdePecas, Qt::Key_Return);
    });
    f9();
    EXPECT_EQ(dialogs.count(), 1);
    EXPECT_EQ(pecasNaJanela, QStringLiteral("12"));
    EXPECT_EQ(s->Edit2->text(), QStringLiteral("1006"));
    EXPECT_EQ(s->ctx.vPreEtiquetasID, 900006);
    EXPECT_TRUE(s->produtoEmProducao.vUtilizaPrePesagem);
    EXPECT_EQ(s->AdrockSpinEdit1->value(), 12);
    EXPECT_EQ(dialogs.unexpected(), 0);
}

TEST_F(PreEtiquetaTest, AlphanumericIdAndTheOrderListReducedToThePreLabelsOrder) {
    auto* s = abre(1, 0, 1);
    // The id part holds letters here and must still lead to the numeric id 900002, while product
    // 1002 and 6 pieces are read as usual.
    leComF9([&](TF_LeituraPreEtiqueta* j) { digita(j->edtEtiqueta, QStringLiteral("00000100200A7K2M9Q000006")); });
    f9();
    EXPECT_EQ(s->ctx.vPreEtiquetasID, 900002);
    EXPECT_EQ(s->Edit2->text(), QStringLiteral("1002"));
    EXPECT_EQ(s->AdrockSpinEdit1->value(), 6);
    EXPECT_EQ(dialogs.count(), 1);

    // Line bound to the pre-label's order: Contrafilé of order 2012 only, the selector fixed.
    abre(1, 0, 0, 1);
    dialogs.clear();
    leComF9([&](TF_LeituraPreEtiqueta* j) { digita(j->edtEtiqueta, QStringLiteral("000001002000090000500006")); });
    f9();
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(screen->ctx.vPreEtiquetasID, 900005);
    // The order list must shrink to the one order the pre-label was made for, with its item 201201
    // selected.
    EXPECT_EQ(screen->ordemSelecionada.linhas(), 1);
    EXPECT_EQ(screen->ordemAtual(), 2012);
    EXPECT_EQ(screen->cmbPrioridadeOP->count(), 1);
    EXPECT_FALSE(screen->cmbPrioridadeOP->isEnabled());
    EXPECT_EQ(screen->ordemSelecionada.id_item_tabela_pcp_new, QStringLiteral("201201"));
    EXPECT_EQ(dialogs.unexpected(), 0);
}

TEST_F(PreEtiquetaTest, InternalLabelsReadIntoABoxPointAtIt) {
    auto* s = abre(3);
    // Leaving the product field opens this window, so the answer is queued before the code is
    // entered. Three labels are read and F5 ends the reading.
    dialogs.run([](QDialog* d) {
        auto* j = qobject_cast<TF_ImpressaoEtiquetaConferencia*>(d);
        ASSERT_TRUE(j);
        for (const char* c : {"0000200303000041010020", "0000200303000041010021", "0000200303000041010022"}) {
            j->edtCodBarManual->setText(QLatin1String(c));
            ui::guarded(j, [j] { j->edtCodBarManualExit(); });
        }
        QTest::keyClick(j, Qt::Key_F5);
    });
    s->Edit2->setText(QStringLiteral("4101"));
    EXPECT_TRUE(ui::guarded(s, [s] { s->Edit2Exit(); }));
    // The piece count follows the number of labels read.
    EXPECT_EQ(s->AdrockSpinEdit1->value(), 3);
    pesa(9.0);
    const QString numero = imprime();
    ASSERT_FALSE(numero.isEmpty());
    // The codes are sorted in the query so that the comparison does not depend on row order; a
    // label left unlinked would be absent from the list.
    EXPECT_EQ(tdb->scalar(QStringLiteral("SELECT string_agg(ei.codigo_barra, ',' ORDER BY ei.codigo_barra) "
                                         "FROM kaldo_pcp.etiqueta_interna ei JOIN kaldo_pcp.lote_entrada le "
                                         "ON le.id_lote_entrada = ei.id_lote_entrada WHERE le.numero_caixa = '%1'")
                              .arg(numero)),
              QStringLiteral("0000200303000041010020,0000200303000041010021,0000200303000041010022"));
    EXPECT_EQ(dialogs.unexpected(), 0);
}

}  // namespace

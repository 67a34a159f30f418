// Production balance on the demo plant: the label list of the terminal, the balance
// window, the closing of items and orders, and the shelf decision, with the server
// clock pinned to 10/03/2024 12:00.
#include "access/TF_ImpressaoEtiquetasLogin.h"
#include "db/DataModule.h"
#include "station/AcessoTela.h"
#include "station/StationContext.h"
#include "station/TF_ImpressaoEtiquetaSaldoProducao.h"
#include "station/TF_ImpressaoEtiquetas.h"
#include "support/TestDatabase.h"
#include "ui/common/Guard.h"
#include "ui/common/QueryTableModel.h"
#include "ui/common/ScriptedDialogs.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace {

// Boxes the tests record carry ids of their own, far from the demo's.
const char* kLimpa =
    "DELETE FROM kaldo_pcp.lote_entrada WHERE id_lote_entrada BETWEEN 942000000 AND 942999999;"
    "UPDATE kaldo_pcp.item_tabela_pcp SET situacao = 'A', quantidade_produzir = 600 WHERE id_item_tabela_pcp = 200301;"
    "UPDATE kaldo_pcp.item_tabela_pcp SET situacao = 'A', quantidade_produzir = 100 WHERE id_item_tabela_pcp = 200302;"
    "UPDATE kaldo_pcp.item_tabela_pcp SET situacao = 'A', quantidade_produzir = 300 WHERE id_item_tabela_pcp = 201203;"
    "UPDATE kaldo_pcp.item_tabela_pcp SET situacao = 'A' WHERE id_tabela_pcp = 2003 AND id_item_tabela_pcp NOT IN (200301, 200302);"
    "UPDATE kaldo_pcp.tabela_pcp SET situacao = 'A', data_encerramento = NULL WHERE id_tabela_pcp IN (2001, 2003, 2012);"
    "UPDATE kaldo_pcp.parametros SET utiliza_estocagem_producao = 0, utiliza_estocagem_miudos = 0 WHERE codigo_empresa = 1;"
    "UPDATE kaldo_pcp.item_prateleira SET id_lote_entrada = NULL "
    " WHERE id_prateleira IN (421, 422) AND id_item_prateleira NOT IN (42101, 42102, 42103);";

class SaldoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        tdb = std::make_unique<testsupport::TestDatabase>();
        module = std::make_unique<db::TDataModule_Library>();
        qputenv("ClientName", "ESTACAO-SERIAL");
        host = tdb->connect(QStringLiteral("SUPERVISOR"), testsupport::setting(QStringLiteral("KALDO_DEMO_PASSWORD")));
        module->Database1.adopt(host);
    }
    static void TearDownTestSuite() {
        module.reset();
        if (host)
            PQfinish(host);
        tdb.reset();
    }
    void SetUp() override {
        tdb->pinClock(QStringLiteral("2024-03-10 12:00:00"));
        // Order 2003 is Fígado and Coração here: its other demo items (the product entry's) are done.
        tdb->exec(QStringLiteral("UPDATE kaldo_pcp.item_tabela_pcp SET situacao = 'C' "
                                 "WHERE id_tabela_pcp = 2003 AND id_item_tabela_pcp NOT IN (200301, 200302)"));
    }
    void TearDown() override {
        screen.reset();
        login.reset();
        tdb->exec(QString::fromLatin1(kLimpa));
        tdb->pinClock(QString());
    }

    // The supervisor logged in on a line, the screen shown over it and production started.
    TF_ImpressaoEtiquetas* abre(int idLinha) {
        screen.reset();
        login = std::make_unique<TF_ImpressaoEtiquetasLogin>();
        login->FormShow();
        EXPECT_TRUE(login->SelecionaLinha(idLinha));
        login->v_origem = login->linha(QStringLiteral("TIPO_PROCESSO")).toString();
        login->ReabreDireitosUsuarioEstorno();
        screen = std::make_unique<TF_ImpressaoEtiquetas>(login.get());
        login->F_ImpressaoEtiquetas = screen.get();
        login->AdaptaTelaEstacao();
        screen->resize(1600, 900);
        screen->show();
        EXPECT_TRUE(ui::guarded(screen.get(), [this] { screen->B_ProducaoClick(); }));
        return screen.get();
    }
    // The product entered and its item loaded, as the product entry leaves the screen.
    void produto(const QString& codigo, double ordem, const QString& item) {
        // The operator enters the field before typing the code.
        ASSERT_TRUE(ui::guarded(screen.get(), [&] { screen->Edit2Enter(); }));
        screen->Edit2->setText(codigo);
        ASSERT_TRUE(ui::guarded(screen.get(), [&] { screen->Edit2Exit(); }));
        ASSERT_EQ(screen->ordemAtual(), ordem) << codigo.toStdString();
        screen->produtoEmProducao.codigo_produto_new = codigo;
        ASSERT_TRUE(ui::guarded(screen.get(), [&] { screen->produtoEmProducao.AbreDetalhesProduto(ordem, item, codigo, screen->ctx.Origem); }));
        ASSERT_FALSE(screen->produtoEmProducao.consultaDetalhes().isEmpty());
        ASSERT_TRUE(screen->B_SaldoProducao->isEnabled()) << codigo.toStdString();
    }
    // n production records of an item (producao 1 unless told), each of `peso` kg.
    static void caixas(int ordem, int item, int produto, int n, double peso,
                       const QString& terminal = QStringLiteral("ESTACAO-SERIAL"), int producao = 1,
                       const QString& processo = QStringLiteral("NULL")) {
        tdb->exec(QStringLiteral(
            "INSERT INTO kaldo_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, id_item_tabela_pcp, sequencial_produto, "
            "id_processo, numero_caixa, peso, data_etiqueta, nome_terminal, producao) "
            "SELECT b.base + g, %1, %2, %3, %8, 'T' || (b.base + g), %5, "
            "       CAST('2024-03-10 10:00:00' AS timestamp(0)) + (b.base + g - 942000000) * interval '1 minute', '%6', %7 "
            "  FROM generate_series(1, %4) g, "
            "       (SELECT coalesce(max(id_lote_entrada), 942000000) base FROM kaldo_pcp.lote_entrada "
            "         WHERE id_lote_entrada BETWEEN 942000000 AND 942999999) b")
                      .arg(ordem).arg(item).arg(produto).arg(n).arg(peso, 0, 'f', 3).arg(terminal).arg(producao)
                      .arg(processo));
    }
    static QString situacaoItem(int item) {
        return tdb->scalar(QStringLiteral("SELECT situacao FROM kaldo_pcp.item_tabela_pcp WHERE id_item_tabela_pcp = %1").arg(item));
    }
    static QString situacaoOrdem(int ordem) {
        return tdb->scalar(QStringLiteral("SELECT situacao || ' ' || coalesce(to_char(data_encerramento, 'DD/MM/YYYY HH24:MI'), '-') "
                                          "FROM kaldo_pcp.tabela_pcp WHERE id_tabela_pcp = %1").arg(ordem));
    }
    bool verifica() {
        return ui::guarded(screen.get(), [this] { AcessoTela(screen).VerificaQuantidadeProduzida(); });
    }

    static inline std::unique_ptr<testsupport::TestDatabase> tdb;
    static inline std::unique_ptr<db::TDataModule_Library> module;
    static inline PGconn* host = nullptr;
    std::unique_ptr<TF_ImpressaoEtiquetasLogin> login;
    std::unique_ptr<TF_ImpressaoEtiquetas> screen;
};

// ---------------------------------------------------------------------------- closing items and orders

TEST_F(SaldoTest, ItemOfBoxesClosesAtTheCheckThatFindsItsQuantityAndTheOrderWithTheLastItem) {
    ui::ScriptedDialogs dialogs;
    abre(3);  // Miúdos: order 2003, Coração counted in boxes (100)
    produto(QStringLiteral("3002"), 2003, QStringLiteral("200302"));
    // Fígado, the order's other item, is already done.
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.item_tabela_pcp SET situacao = 'C' WHERE id_item_tabela_pcp = 200301"));

    // 99 recorded: the check made while the 100th box is weighed leaves the item open.
    // Records of other terminals count; non-production records and other items do not.
    caixas(2003, 200302, 3002, 90, 10);
    caixas(2003, 200302, 3002, 9, 10, QStringLiteral("ESTACAO-REDE"));
    caixas(2003, 200302, 3002, 4, 10, QStringLiteral("ESTACAO-SERIAL"), 0);
    caixas(2003, 200301, 3001, 3, 10);
    ASSERT_TRUE(verifica());
    EXPECT_EQ(situacaoItem(200302), QStringLiteral("A"));
    EXPECT_EQ(situacaoOrdem(2003), QStringLiteral("A -"));

    // 100 recorded: the next check closes the item, and the order has nothing left.
    caixas(2003, 200302, 3002, 1, 10);
    ASSERT_TRUE(verifica());
    EXPECT_EQ(situacaoItem(200302), QStringLiteral("C"));
    EXPECT_EQ(situacaoOrdem(2003), QStringLiteral("E 10/03/2024 12:00"));
    EXPECT_EQ(dialogs.count(), 0);
}

TEST_F(SaldoTest, ItemInKilogramsClosesWhenTheSummedWeightReachesItsQuantity) {
    ui::ScriptedDialogs dialogs;
    abre(3);
    produto(QStringLiteral("3001"), 2003, QStringLiteral("200301"));
    // The demo holds 61.05 kg of Fígado; the item asks for 100 kg.
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.item_tabela_pcp SET quantidade_produzir = 100 WHERE id_item_tabela_pcp = 200301"));
    caixas(2003, 200301, 3001, 3, 12.983);  // 99.999 kg
    ASSERT_TRUE(verifica());
    EXPECT_EQ(situacaoItem(200301), QStringLiteral("A"));

    caixas(2003, 200301, 3001, 1, 0.001);  // 100.000 kg
    ASSERT_TRUE(verifica());
    EXPECT_EQ(situacaoItem(200301), QStringLiteral("C"));
    // Coração is still open: the order goes on.
    EXPECT_EQ(situacaoOrdem(2003), QStringLiteral("A -"));

    // An item without a quantity counts 0 and is closed at its first check.
    tdb->exec(QString::fromLatin1(kLimpa));
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.item_tabela_pcp SET quantidade_produzir = NULL WHERE id_item_tabela_pcp = 200302"));
    produto(QStringLiteral("3002"), 2003, QStringLiteral("200302"));
    ASSERT_TRUE(verifica());
    EXPECT_EQ(situacaoItem(200302), QStringLiteral("C"));
    EXPECT_EQ(dialogs.count(), 0);
}

TEST_F(SaldoTest, GenericOrderAndEmptyProductFieldCloseNothing) {
    ui::ScriptedDialogs dialogs;
    abre(1);
    // Order 2012 has no programming date; its Fraldinha item is long reached.
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.item_tabela_pcp SET quantidade_produzir = 0 WHERE id_item_tabela_pcp = 201203"));
    produto(QStringLiteral("1005"), 2012, QStringLiteral("201203"));
    ASSERT_TRUE(verifica());
    EXPECT_EQ(situacaoItem(201203), QStringLiteral("A"));
    EXPECT_EQ(situacaoOrdem(2012), QStringLiteral("A -"));

    // Nothing is checked without a product in the field.
    abre(3);
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.item_tabela_pcp SET quantidade_produzir = 0 WHERE id_item_tabela_pcp = 200302"));
    produto(QStringLiteral("3002"), 2003, QStringLiteral("200302"));
    screen->Edit2->clear();
    ASSERT_TRUE(verifica());
    EXPECT_EQ(situacaoItem(200302), QStringLiteral("A"));
    EXPECT_EQ(dialogs.count(), 0);
}

TEST_F(SaldoTest, ADatabaseErrorReachesTheOperatorAndLeavesTheItemOpen) {
    ui::ScriptedDialogs dialogs;
    dialogs.answer(QMessageBox::Ok);
    abre(3);
    produto(QStringLiteral("3002"), 2003, QStringLiteral("200302"));
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.item_tabela_pcp SET quantidade_produzir = 2 WHERE id_item_tabela_pcp = 200302"));
    caixas(2003, 200302, 3002, 2, 10);
    // The order cannot be looked at (the package fails): the item is not closed either.
    const QString pacote = tdb->scalar(QStringLiteral(
        "SELECT pg_get_functiondef('pkg_tabela_pcp.encerra_ordem_producao(numeric)'::regprocedure)"));
    ASSERT_FALSE(pacote.isEmpty());
    tdb->exec(QStringLiteral("CREATE OR REPLACE FUNCTION pkg_tabela_pcp.encerra_ordem_producao(p_id_tabela_pcp numeric) RETURNS void "
                             "LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'ordem bloqueada para encerramento'; END $$"));
    const bool terminou = verifica();
    tdb->exec(pacote);
    EXPECT_FALSE(terminou);
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_TRUE(dialogs.last().contains(QStringLiteral("ordem bloqueada para encerramento")));
    EXPECT_EQ(situacaoItem(200302), QStringLiteral("A"));
    EXPECT_EQ(PQtransactionStatus(host), PQTRANS_IDLE);

    // The next check, with the database working again, closes both.
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.item_tabela_pcp SET situacao = 'C' WHERE id_item_tabela_pcp = 200301"));
    ASSERT_TRUE(verifica());
    EXPECT_EQ(situacaoItem(200302), QStringLiteral("C"));
    EXPECT_EQ(situacaoOrdem(2003), QStringLiteral("E 10/03/2024 12:00"));
}

// ---------------------------------------------------------------------------- label list

TEST_F(SaldoTest, LabelListShowsThisTerminalsBoxesOfTheOrderNewestFirst) {
    ui::ScriptedDialogs dialogs;
    auto* s = abre(1);
    caixas(2001, 200101, 1001, 2, 20, QStringLiteral("ESTACAO-REDE"));
    caixas(2001, 200101, 1001, 1, 20, QStringLiteral("ESTACAO-SERIAL"), 0);
    caixas(2002, 200201, 2001, 1, 20);
    s->Edit2->setText(QStringLiteral("1001"));
    ASSERT_TRUE(ui::guarded(s, [&] { s->Edit2Exit(); }));  // the order lookup lists the boxes
    ASSERT_EQ(s->ordemAtual(), 2001);

    // The demo's six boxes of order 2001 on this terminal, the newest (08:12) first.
    ASSERT_TRUE(s->producaoTerminal.resumo().active());
    ASSERT_EQ(s->producaoTerminal.resumo().recordCount(), 6);
    auto* modelo = qobject_cast<QueryTableModel*>(s->DBCtrlGrid1->model());
    ASSERT_TRUE(modelo);
    ASSERT_EQ(modelo->rowCount(), 6);
    QStringList titulos;
    for (int c = 0; c < modelo->columnCount(); ++c)
        titulos << modelo->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titulos, (QStringList{QStringLiteral("Etiqueta"), QStringLiteral("Peso"), QStringLiteral("Hora"),
                                    QStringLiteral("Produto")}));
    auto linha = [&](int r) {
        QStringList t;
        for (int c = 0; c < modelo->columnCount(); ++c)
            t << modelo->data(modelo->index(r, c)).toString();
        return t;
    };
    EXPECT_EQ(linha(0), (QStringList{QStringLiteral("000900000006"), QStringLiteral("20.250"), QStringLiteral("08:12"),
                                     QStringLiteral("1001")}));
    EXPECT_EQ(linha(5), (QStringList{QStringLiteral("000900000001"), QStringLiteral("20.250"), QStringLiteral("08:02"),
                                     QStringLiteral("1001")}));

    // The grid and the list's current box follow each other.
    EXPECT_EQ(s->DBCtrlGrid1->currentIndex().row(), 0);
    s->DBCtrlGrid1->setCurrentIndex(modelo->index(3, 0));
    EXPECT_EQ(s->producaoTerminal.resumo().recNo(), 3);
    s->producaoTerminal.resumo().moveTo(1);
    ASSERT_EQ(s->DBCtrlGrid1->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(s->DBCtrlGrid1->selectionModel()->selectedRows().first().row(), 1);

    // A box shown before it is recorded stays in the list and out of the database.
    s->producaoTerminal.resumo().append();
    s->producaoTerminal.resumo().fieldByName(QStringLiteral("numero_caixa")).setAsString(QStringLiteral("000000000777"));
    s->producaoTerminal.resumo().fieldByName(QStringLiteral("peso")).setAsFloat(1234.5);
    s->producaoTerminal.resumo().post();
    ASSERT_EQ(modelo->rowCount(), 7);
    EXPECT_EQ(linha(6).mid(0, 2), (QStringList{QStringLiteral("000000000777"), QStringLiteral("1,234.500")}));
    EXPECT_EQ(tdb->scalar(QStringLiteral("SELECT count(*) FROM kaldo_pcp.lote_entrada WHERE numero_caixa = '000000000777'")),
              QStringLiteral("0"));

    // Another order of the terminal: its own boxes only.
    ASSERT_TRUE(ui::guarded(s, [&] { s->BuscaResumoProducao(QStringLiteral("SUPERVISOR"), 2011); }));
    EXPECT_EQ(s->producaoTerminal.resumo().recordCount(), 0);
    EXPECT_EQ(modelo->rowCount(), 0);
    EXPECT_EQ(dialogs.count(), 0);
}

TEST_F(SaldoTest, LabelListOfAStageLineShowsTheProcessChosen) {
    ui::ScriptedDialogs dialogs;
    auto* s = abre(2);  // in stages: Corte (1) and Embalagem (3)
    ASSERT_FALSE(s->pnlProcesso->isHidden());
    caixas(2002, 200206, 2001, 2, 15, QStringLiteral("ESTACAO-SERIAL"), 1, QStringLiteral("3"));
    struct Caso { int processo; int caixas; };
    // Corte: Pernil 12 and Lombo 5 of this terminal (Costela was cut on another one);
    // Embalagem: Paleta 3 and the two Pernil boxes just packed.
    const Caso casos[] = {{1, 17}, {3, 5}};
    for (const auto& c : casos) {
        ASSERT_TRUE(login->SelecionaProcesso(c.processo));
        ASSERT_TRUE(ui::guarded(s, [&] { s->BuscaResumoProducao(QStringLiteral("SUPERVISOR"), 2002); }));
        EXPECT_EQ(s->producaoTerminal.resumo().recordCount(), c.caixas) << c.processo;
    }
    EXPECT_EQ(dialogs.count(), 0);
}

// ---------------------------------------------------------------------------- balance window

TEST_F(SaldoTest, BalanceWindowShowsTheProductsBalanceAndRefreshesOnlyWhileShown) {
    ui::ScriptedDialogs dialogs;
    auto* s = abre(1);
    auto* janela = s->F_ImpressaoEtiquetaSaldoProducao.data();
    ASSERT_TRUE(janela);
    EXPECT_EQ(janela->windowTitle(), QStringLiteral("Saldo Produção"));

    // No product entered: the window does not open.
    s->B_SaldoProducao->setEnabled(true);
    s->B_SaldoProducao->click();
    EXPECT_FALSE(janela->isVisible());

    // The product entry enables the button, except on lines of origin "T"; a code not in
    // an emptied field disables it again.
    // (A rail line has no order item of Picanha: the station offers to change the order.)
    const QString origem = login->v_origem;
    const QString origemTela = s->ctx.Origem;
    login->v_origem = QStringLiteral("T");
    s->ctx.Origem = QStringLiteral("T");
    ASSERT_TRUE(ui::guarded(s, [&] { s->Edit2Enter(); }));
    s->Edit2->setText(QStringLiteral("1001"));
    dialogs.reject();
    ASSERT_TRUE(ui::guarded(s, [&] { s->Edit2Exit(); }));
    EXPECT_FALSE(s->B_SaldoProducao->isEnabled());
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_TRUE(dialogs.last().contains(QStringLiteral("Produto Inexistente nesta Ordem de Produção! Deseja substituí-la?")));
    login->v_origem = origem;
    s->ctx.Origem = origemTela;
    s->Edit2->clear();
    ASSERT_TRUE(ui::guarded(s, [&] { s->Edit2Exit(); }));
    EXPECT_FALSE(s->B_SaldoProducao->isEnabled());

    // Picanha of order 2001 (contract 31 of customer 501): 2000 kg planned, the demo's
    // six boxes weigh 122.75 kg.
    produto(QStringLiteral("1001"), 2001, QStringLiteral("200101"));
    // Each figure is whole, with its unit, already when the window shows (a window
    // resized in the middle of its show can keep its first size on a real display).
    auto inteiros = [&] {
        QStringList cortados;
        for (QLabel* l : {janela->dbtQuantidadeEstimada, janela->dbtProduzida, janela->dbtFaltaProduzir})
            if (l->width() < QFontMetrics(l->font()).horizontalAdvance(l->text()))
                cortados << l->text() + QStringLiteral(" in ") + QString::number(l->width());
        return cortados;
    };
    struct AoMostrar : QObject {
        std::function<void()> f;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Show)
                f();
            return false;
        }
    } aoMostrar;
    QStringList cortadosAoMostrar{QStringLiteral("(not shown)")};
    aoMostrar.f = [&] { cortadosAoMostrar = inteiros(); };
    janela->installEventFilter(&aoMostrar);
    s->B_SaldoProducao->click();
    janela->removeEventFilter(&aoMostrar);
    ASSERT_TRUE(janela->isVisible());
    EXPECT_EQ(cortadosAoMostrar, QStringList());
    EXPECT_EQ(inteiros(), QStringList());
    EXPECT_TRUE(janela->TimerSaldo->isActive());
    EXPECT_EQ(janela->TimerSaldo->interval(), 2000);
    auto textos = [&] {
        return QStringList{janela->dbtOrdemProducao->text(), janela->dbtContrato->text(), janela->dbtCliente->text(),
                           janela->dbtQuantidadeEstimada->text(), janela->dbtProduzida->text(),
                           janela->dbtFaltaProduzir->text()};
    };
    EXPECT_EQ(textos(), (QStringList{QStringLiteral("2001"), QStringLiteral("31 - Cortes Resfriados 1º Trimestre"),
                                     QStringLiteral("501 - Frigorífico Exportador Atlântico Ltda"),
                                     QStringLiteral("2.000,000 kg"), QStringLiteral("122,750 kg"),
                                     QStringLiteral("1.877,250 kg")}));

    // A box recorded by any station shows at the next tick.
    caixas(2001, 200101, 1001, 1, 12.345, QStringLiteral("ESTACAO-REDE"));
    QMetaObject::invokeMethod(janela->TimerSaldo, "timeout");
    EXPECT_EQ(janela->dbtProduzida->text(), QStringLiteral("135,095 kg"));
    EXPECT_EQ(janela->dbtFaltaProduzir->text(), QStringLiteral("1.864,905 kg"));
    EXPECT_TRUE(janela->TimerSaldo->isActive());

    // A second click while it shows opens nothing more.
    s->B_SaldoProducao->click();
    EXPECT_TRUE(janela->isVisible());

    // Closed: the timer stops and a late tick reads nothing.
    janela->close();
    EXPECT_FALSE(janela->isVisible());
    EXPECT_FALSE(janela->TimerSaldo->isActive());
    caixas(2001, 200101, 1001, 1, 10);
    QMetaObject::invokeMethod(janela->TimerSaldo, "timeout");
    EXPECT_EQ(janela->dbtProduzida->text(), QStringLiteral("135,095 kg"));
    EXPECT_FALSE(janela->TimerSaldo->isActive());
    EXPECT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.unexpected(), 0);
}

TEST_F(SaldoTest, BalanceOfAnItemInBoxesCountsItsBoxes) {
    ui::ScriptedDialogs dialogs;
    auto* s = abre(3);
    produto(QStringLiteral("3002"), 2003, QStringLiteral("200302"));
    caixas(2003, 200302, 3002, 3, 9.5);
    caixas(2003, 200302, 3002, 2, 9.5, QStringLiteral("ESTACAO-SERIAL"), 0);
    s->B_SaldoProducao->click();
    auto* janela = s->F_ImpressaoEtiquetaSaldoProducao.data();
    ASSERT_TRUE(janela->isVisible());
    EXPECT_EQ(janela->dbtContrato->text(), QStringLiteral("32 - Miúdos Congelados Anual"));
    EXPECT_EQ(janela->dbtQuantidadeEstimada->text(), QStringLiteral("100,000 cx"));
    EXPECT_EQ(janela->dbtProduzida->text(), QStringLiteral("3,000 cx"));
    EXPECT_EQ(janela->dbtFaltaProduzir->text(), QStringLiteral("97,000 cx"));
    janela->close();
    EXPECT_EQ(dialogs.count(), 0);
}

TEST_F(SaldoTest, ABalanceThatFailsShowsOneErrorAndTheTimerWaitsForIt) {
    ui::ScriptedDialogs dialogs;
    auto* s = abre(1);
    produto(QStringLiteral("1001"), 2001, QStringLiteral("200101"));
    s->B_SaldoProducao->click();
    auto* janela = s->F_ImpressaoEtiquetaSaldoProducao.data();
    ASSERT_TRUE(janela->isVisible());
    ASSERT_EQ(janela->dbtProduzida->text(), QStringLiteral("122,750 kg"));

    tdb->exec(QStringLiteral("ALTER TABLE kaldo_pcp.contrato RENAME TO contrato_fora"));
    bool timerDuranteErro = true;
    QString produzidaDuranteErro;
    dialogs.answer(QMessageBox::Ok, [&](QDialog*) {
        timerDuranteErro = janela->TimerSaldo->isActive();
        produzidaDuranteErro = janela->dbtProduzida->text();
    });
    QMetaObject::invokeMethod(janela->TimerSaldo, "timeout");
    tdb->exec(QStringLiteral("ALTER TABLE kaldo_pcp.contrato_fora RENAME TO contrato"));
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_TRUE(dialogs.last().contains(QStringLiteral("contrato")));
    EXPECT_FALSE(timerDuranteErro);        // no second refresh behind the error
    EXPECT_TRUE(produzidaDuranteErro.isEmpty());  // no stale figure under it
    EXPECT_TRUE(janela->TimerSaldo->isActive());  // and it goes on afterwards

    QMetaObject::invokeMethod(janela->TimerSaldo, "timeout");
    EXPECT_EQ(janela->dbtProduzida->text(), QStringLiteral("122,750 kg"));
    EXPECT_EQ(dialogs.count(), 1);
    janela->close();
}

TEST_F(SaldoTest, TheBalanceWindowLivesAndDiesWithTheScreen) {
    ui::ScriptedDialogs dialogs;
    auto* s = abre(1);
    QPointer<TF_ImpressaoEtiquetaSaldoProducao> janela = s->F_ImpressaoEtiquetaSaldoProducao.data();
    ASSERT_TRUE(janela);
    EXPECT_EQ(s->findChildren<TF_ImpressaoEtiquetaSaldoProducao*>().size(), 1);
    screen.reset();
    EXPECT_TRUE(janela.isNull());
}

// ---------------------------------------------------------------------------- shelves

TEST_F(SaldoTest, ShelfDecisionByOriginParametersAndFreePositions) {
    ui::ScriptedDialogs dialogs;
    auto* s = abre(3);
    // Fígado (3001) has two shelves of six positions, three taken; Coração (3002) none.
    struct Caso {
        const char* origem;
        int producao, miudos;  // utiliza_estocagem_producao, utiliza_estocagem_miudos
        const char* produto;
        bool todasOcupadas;
        bool controla;
        const char* tipo;
    };
    const Caso casos[] = {
        {"E", 0, 1, "3001", false, false, ""},   // sausages with production storage off
        {"M", 1, 0, "3001", false, false, ""},   // offal with offal storage off
        {"T", 1, 1, "3001", false, false, ""},   // the carcass rail never stores
        {"M", 0, 1, "3002", false, false, ""},   // no shelf of its own
        {"M", 0, 1, "3001", false, true, "P"},   // a free position
        {"D", 1, 0, "3001", false, true, "P"},
        {"E", 1, 0, "3001", true, true, "A"},    // all taken: a loose shelf
    };
    for (const auto& c : casos) {
        tdb->exec(QStringLiteral("UPDATE kaldo_pcp.parametros SET utiliza_estocagem_producao = %1, "
                                 "utiliza_estocagem_miudos = %2 WHERE codigo_empresa = 1")
                      .arg(c.producao).arg(c.miudos));
        if (c.todasOcupadas) {
            caixas(2003, 200301, 3001, 9, 12);
            tdb->exec(QStringLiteral(
                "UPDATE kaldo_pcp.item_prateleira ip SET id_lote_entrada = x.id_lote_entrada"
                "  FROM (SELECT row_number() OVER (ORDER BY id_item_prateleira) n, id_item_prateleira"
                "          FROM kaldo_pcp.item_prateleira WHERE id_lote_entrada IS NULL AND id_prateleira IN (421, 422)) p"
                "  JOIN (SELECT row_number() OVER (ORDER BY id_lote_entrada) n, id_lote_entrada"
                "          FROM kaldo_pcp.lote_entrada WHERE id_lote_entrada BETWEEN 942000000 AND 942999999) x ON x.n = p.n"
                " WHERE ip.id_item_prateleira = p.id_item_prateleira"));
        }
        ASSERT_TRUE(ui::guarded(s, [&] { AcessoTela(s).AbreParametros(1); }));
        login->v_origem = QString::fromLatin1(c.origem);
        s->produtoEmProducao.codigo_produto_new = QString::fromLatin1(c.produto);
        s->producaoTerminal.defineDestino(!c.controla, QString());
        ASSERT_TRUE(ui::guarded(s, [&] { AcessoTela(s).VerificaPrateleira(); }));
        EXPECT_EQ(s->producaoTerminal.controlaPrateleira(), c.controla) << c.origem << c.produto << c.todasOcupadas;
        if (c.controla) {
            EXPECT_EQ(s->producaoTerminal.tipoPrateleira(), QLatin1String(c.tipo)) << c.origem << c.produto << c.todasOcupadas;
        }
    }
    EXPECT_EQ(dialogs.count(), 0);
}

}  // namespace

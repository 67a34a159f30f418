// Pallet assembly on the demo plant, as the demo operator: boxes confirmed on the station
// screen go through real label workers (real checks and layouts) to the virtual printer on
// a local TCP port; pallets open, fill, close, get addressed, reopen and are labelled.
// Clock pinned to 10/03/2024.
#include "access/TF_ImpressaoEtiquetasLogin.h"
#include "db/DataModule.h"
#include "labels/PrintLock.h"
#include "labels/TGeraEtiquetaTesteira.h"
#include "station/AcessoTela.h"
#include "station/Campos.h"
#include "station/Lamp.h"
#include "station/TF_ImpressaoEtiquetas.h"
#include "support/TestDatabase.h"
#include "support/VirtualPrinter.h"
#include "ui/common/Guard.h"
#include "ui/common/ScriptedDialogs.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>

#include <memory>

namespace {

const QDate kHoje(2024, 3, 10);

class PalletTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        tdb = std::make_unique<testsupport::TestDatabase>();
        module = std::make_unique<db::TDataModule_Library>();
        qputenv("ClientName", "ESTACAO-SERIAL");
        host = tdb->connect(QStringLiteral("OPERADOR"), testsupport::setting(QStringLiteral("KALDO_DEMO_PASSWORD")));
        module->Database1.adopt(host);
        // Slaughter lots have their own tests.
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
        // Each test starts without open pallets.
        tdb->exec(QStringLiteral("UPDATE kaldo_pcp.pallet SET situacao = 'E' WHERE situacao = 'I'"));
        lidos = 0;
        impressora = std::make_unique<testsupport::VirtualPrinter>();
    }
    void TearDown() override {
        esperaEtiquetas();
        for (auto& e : estacoes) {
            e.screen.reset();
            e.login.reset();
        }
        estacoes.clear();
        tdb->pinClock(QString());
        qputenv("ClientName", "ESTACAO-SERIAL");
    }

    struct Estacao {
        std::unique_ptr<TF_ImpressaoEtiquetasLogin> login;
        std::unique_ptr<TF_ImpressaoEtiquetas> screen;
    };

    // A station on the line with production started, printing to the virtual printer.
    TF_ImpressaoEtiquetas* abre(int idLinha = 1, const char* terminal = "ESTACAO-SERIAL",
                                std::shared_ptr<labels::LabelRenderer> renderizador = {}) {
        qputenv("ClientName", terminal);
        Estacao e;
        e.login = std::make_unique<TF_ImpressaoEtiquetasLogin>();
        e.login->FormShow();
        EXPECT_TRUE(e.login->SelecionaLinha(idLinha));
        e.login->v_origem = e.login->linha(QStringLiteral("TIPO_PROCESSO")).toString();
        e.login->ComboBox1->setEditText(impressora->portName());
        e.screen = std::make_unique<TF_ImpressaoEtiquetas>(e.login.get());
        if (renderizador)
            e.screen->renderizadorEtiqueta = renderizador;
        e.login->F_ImpressaoEtiquetas = e.screen.get();
        e.login->AdaptaTelaEstacao();
        e.screen->resize(1600, 900);
        e.screen->show();
        TF_ImpressaoEtiquetas* s = e.screen.get();
        EXPECT_TRUE(ui::guarded(s, [s] { s->B_ProducaoClick(); }));
        EXPECT_EQ(s->ctx.nomeTerminal, QLatin1String(terminal));
        estacoes.push_back(std::move(e));
        return s;
    }
    // The product typed and left, as the operator does; its lot as the lot workflow shows it.
    void carrega(TF_ImpressaoEtiquetas* s, const QString& codigo) {
        s->Edit2->setText(codigo);
        ASSERT_TRUE(ui::guarded(s, [&] {
            s->Edit2Exit();
            s->produtoEmProducao.AbreDetalhesProduto(s->ordemAtual(), s->itemAtual(), codigo, s->ctx.Origem);
        }));
        ASSERT_FALSE(s->produtoEmProducao.consultaDetalhes().isEmpty()) << codigo.toStdString();
        AcessoTela(s).mostraLote(s->produtoEmProducao.consultaDetalhes().fieldByName(QStringLiteral("numero_lote")).asString());
        s->loteDaCaixa.defineParametro(s->produtoEmProducao.consultaDetalhes().fieldByName(QStringLiteral("id_parametro_lote")).asFloat());
        s->AdrockSpinEdit1->setValue(8);
        s->AdrockDateTimeEdit1->setDate(kHoje);
    }
    // A weighing on screen confirmed with F5; waits for the labels when asked to.
    void confirma(TF_ImpressaoEtiquetas* s, const char* liquido = "20.000", bool espera = true) {
        const double bruto = QByteArray(liquido).toDouble() + 0.81;
        s->lblPesoBruto->setText(QString::number(bruto, 'f', 3));
        s->lblPesoLiq->setText(QLatin1String(liquido));
        s->BitBtn3->setEnabled(true);
        s->LedConfirma->setOn(true);
        QSignalSpy pedidos(s, &TF_ImpressaoEtiquetas::etiquetaSolicitada);
        ui::guarded(s, [&] { s->BitBtn3Click(s->BitBtn3); });
        EXPECT_EQ(pedidos.count(), 1) << "no label requested";
        if (espera)
            esperaEtiquetas();
    }
    // Every label worker ended, also those started while others ran (a pallet label
    // requested by a box worker's refresh).
    static void esperaEtiquetas() {
        while (labels::runningWorkers() > 0)
            labels::waitForAllWorkers();
    }
    // The printer keeps every job in a file of its own, numbered in order of arrival.
    QString job(int n) const {
        QFile f(impressora->folder() + QStringLiteral("/job-%1.zpl").arg(n, 6, 10, QLatin1Char('0')));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // The next n jobs, in order.
    QStringList trabalhos(int n) {
        esperaEtiquetas();
        QElapsedTimer t;
        t.start();
        while (impressora->jobCount() < lidos + n && t.elapsed() < 10000)
            QThread::msleep(20);
        QStringList out;
        const int ate = std::min(impressora->jobCount(), lidos + n);
        for (int k = lidos + 1; k <= ate; ++k)
            out << job(k);
        lidos = ate;
        EXPECT_EQ(out.size(), n) << "jobs missing";
        return out;
    }
    // Every job not read yet; the workers have ended, their last job may still be on its way.
    QStringList drena() {
        QThread::msleep(300);
        return trabalhos(impressora->jobCount() - lidos);
    }
    int palletsEm(const QStringList& jobs) {
        int n = 0;
        for (const QString& j : jobs)
            n += etiquetaPallet(j) ? 1 : 0;
        return n;
    }
    bool nadaMaisImpresso() { return drena().isEmpty(); }
    static bool etiquetaPallet(const QString& zpl) { return zpl.contains(QStringLiteral("^FDPALLET ")); }

    QString pallet(double id, const QString& colunas = QStringLiteral("situacao")) {
        return tdb->scalar(QStringLiteral("SELECT %1 FROM kaldo_pcp.pallet WHERE id_pallet = %2")
                               .arg(colunas)
                               .arg(qint64(id)));
    }
    QString caixasNoPallet(double id) {
        return tdb->scalar(
            QStringLiteral("SELECT count(*) FROM kaldo_pcp.lote_entrada WHERE id_pallet = %1 AND producao = 1").arg(qint64(id)));
    }
    // Copies of a recorded box booked to a pallet, as other labels of it would be.
    void copiaCaixas(double idPallet, int n, const QString& modelo) {
        tdb->exec(QStringLiteral("CREATE TEMPORARY TABLE copia AS SELECT c.* FROM kaldo_pcp.lote_entrada c "
                                 "CROSS JOIN generate_series(1, %1) WHERE c.numero_caixa = '%2';"
                                 "UPDATE copia SET id_lote_entrada = nextval('kaldo_pcp.sq_lote_entrada'), id_pallet = %3;"
                                 "UPDATE copia SET numero_caixa = '99' || lpad(CAST(id_lote_entrada AS text), 11, '0');"
                                 "INSERT INTO kaldo_pcp.lote_entrada SELECT * FROM copia;"
                                 "DROP TABLE copia;")
                      .arg(n)
                      .arg(modelo)
                      .arg(qint64(idPallet)));
    }
    void item(const QString& sets, int idItem) {
        tdb->exec(QStringLiteral("UPDATE kaldo_pcp.item_tabela_pcp SET %1 WHERE id_item_tabela_pcp = %2").arg(sets).arg(idItem));
    }
    // The box the last label worker recorded.
    QString ultimaCaixa() {
        return tdb->scalar(QStringLiteral("SELECT numero_caixa FROM kaldo_pcp.lote_entrada WHERE id_lote_entrada = "
                                          "(SELECT last_value FROM kaldo_pcp.sq_lote_entrada)"));
    }
    QString palletDaCaixa(const QString& numero) {
        return tdb->scalar(QStringLiteral("SELECT id_pallet FROM kaldo_pcp.lote_entrada WHERE numero_caixa = '%1'").arg(numero));
    }
    static inline std::unique_ptr<testsupport::TestDatabase> tdb;
    static inline std::unique_ptr<db::TDataModule_Library> module;
    static inline PGconn* host = nullptr;
    std::unique_ptr<testsupport::VirtualPrinter> impressora;
    std::vector<Estacao> estacoes;
    int lidos = 0;  // printer jobs read so far
};

}  // namespace

// 40 boxes a pallet (Contrafilé, homogeneous pallet label): the worker's refresh after the
// 40th box closes the pallet, prints its one label and opens the next, which the 41st box
// carries; the confirmation of the 41st box then finds the new pallet and does nothing.
TEST_F(PalletTest, FortiethBoxClosesThePalletWhichIsLabelledOnceAndTheNextBoxStartsANewOne) {
    ui::ScriptedDialogs dialogs;
    auto* s = abre();
    carrega(s, QStringLiteral("1002"));
    ASSERT_FALSE(s->PnlPallet->isHidden());
    const double p1 = s->palletDoItem.idPallet();
    ASSERT_GT(p1, 0);
    EXPECT_EQ(pallet(p1, QStringLiteral("situacao || '|' || id_item_tabela_pcp || '|' || sequencial_produto || '|' || "
                                        "origem || '|' || tipo || '|' || nome_terminal || '|' || usuario_abertura || '|' || "
                                        "codigo_almoxarifado || '|' || to_char(data_abertura, 'dd/mm/yyyy')")),
              QStringLiteral("I|200102|1002|P|N|ESTACAO-SERIAL|OPERADOR|10|10/03/2024"));
    EXPECT_EQ(s->lb_Pallet->text(), QString::number(qint64(p1)));
    EXPECT_EQ(s->lb_Programado->text(), QStringLiteral("40"));
    EXPECT_EQ(s->lb_Saldo->text(), QStringLiteral("40"));
    EXPECT_EQ(s->lb_UndSaldo->text(), QStringLiteral("Cx"));
    EXPECT_EQ(s->b_pallet->text(), QStringLiteral("<F4>Encerrar"));

    confirma(s);
    const QString primeira = ultimaCaixa();
    EXPECT_EQ(tdb->scalar(QStringLiteral("SELECT id_pallet FROM kaldo_pcp.lote_entrada WHERE numero_caixa = '%1'").arg(primeira)),
              QString::number(qint64(p1)));
    EXPECT_EQ(s->lb_Produzido->text(), QStringLiteral("1"));
    EXPECT_EQ(s->lb_Saldo->text(), QStringLiteral("39"));
    copiaCaixas(p1, 38, primeira);  // 39 boxes on the pallet
    confirma(s);                    // the 40th
    EXPECT_EQ(caixasNoPallet(p1), QStringLiteral("40"));
    EXPECT_EQ(pallet(p1), QStringLiteral("C"));
    const double p2 = s->palletDoItem.idPallet();
    EXPECT_GT(p2, p1);
    EXPECT_EQ(pallet(p2), QStringLiteral("I"));
    EXPECT_EQ(s->lb_Pallet->text(), QString::number(qint64(p2)));
    EXPECT_EQ(s->lb_Saldo->text(), QStringLiteral("40"));
    // The closed pallet is offered for reopening while the new one is empty.
    EXPECT_FALSE(s->b_reabrirpallet->isHidden());
    EXPECT_EQ(s->b_reabrirpallet->text(), QStringLiteral("<F6> Reabrir ") + QString::number(qint64(p1)));

    confirma(s);  // the 41st
    const QString quadragesimaPrimeira = ultimaCaixa();
    EXPECT_EQ(tdb->scalar(QStringLiteral("SELECT id_pallet FROM kaldo_pcp.lote_entrada WHERE numero_caixa = '%1'")
                              .arg(quadragesimaPrimeira)),
              QString::number(qint64(p2)));
    EXPECT_EQ(pallet(p2), QStringLiteral("I"));
    EXPECT_EQ(s->lb_Produzido->text(), QStringLiteral("1"));
    EXPECT_TRUE(s->b_reabrirpallet->isHidden());

    // Box 1, box 40, the pallet label (40 boxes, 800 kg, its id as barcode), box 41.
    const QStringList jobs = trabalhos(4);
    ASSERT_EQ(jobs.size(), 4);
    EXPECT_FALSE(etiquetaPallet(jobs[0]));
    EXPECT_FALSE(etiquetaPallet(jobs[1]));
    EXPECT_TRUE(jobs[2].contains(QStringLiteral("^FDPALLET HOMOGÊNEO^FS"))) << jobs[2].toStdString();
    EXPECT_TRUE(jobs[2].contains(QStringLiteral("^FD40^FS")));
    EXPECT_TRUE(jobs[2].contains(QStringLiteral("^FD800,000 kg^FS")));
    EXPECT_TRUE(jobs[2].contains(QStringLiteral("^FDContrafilé Bovino Resfriado^FS")));
    EXPECT_TRUE(jobs[2].contains(QStringLiteral("^BCN,200,Y,N,N^FD") + QStringLiteral("%1").arg(qint64(p1), 10, 10, QLatin1Char('0'))));
    EXPECT_TRUE(jobs[3].contains(quadragesimaPrimeira));
    EXPECT_TRUE(nadaMaisImpresso());
    // The pallet label recorded no box.
    EXPECT_EQ(tdb->scalar(QStringLiteral("SELECT count(*) FROM kaldo_pcp.lote_entrada WHERE numero_caixa = 'ISENTO'")),
              QStringLiteral("0"));
    EXPECT_EQ(dialogs.count(), 0);
}

// A weight pallet shows three decimals, closes when the summed weight reaches the
// programmed weight and, addressed automatically, lands at its address and chamber.
TEST_F(PalletTest, WeightPalletShowsThreeDecimalsClosesOnWeightAndIsAllocatedToItsAddress) {
    item(QStringLiteral("quantidade_produzida_pallet = 1230.5"), 205102);
    ui::ScriptedDialogs dialogs;
    auto* s = abre();
    carrega(s, QStringLiteral("1452"));
    const double p1 = s->palletDoItem.idPallet();
    ASSERT_GT(p1, 0);
    EXPECT_EQ(s->lb_Programado->text(), QStringLiteral("1,230.500"));
    for (QLabel* l : {s->lb_UndProgramado, s->lb_UndProduzido, s->lb_UndSaldo})
        EXPECT_EQ(l->text(), QStringLiteral("Kg"));
    EXPECT_EQ(s->lb_Produzido->text(), QStringLiteral("0.000"));

    confirma(s, "30.250");
    const QString primeira = ultimaCaixa();
    EXPECT_EQ(s->lb_Produzido->text(), QStringLiteral("30.250"));
    EXPECT_EQ(s->lb_Saldo->text(), QStringLiteral("1,200.250"));
    EXPECT_EQ(pallet(p1), QStringLiteral("I"));
    copiaCaixas(p1, 39, primeira);  // 40 boxes of 30.250 kg: 1210 kg, 20.5 kg short
    confirma(s, "20.000");
    EXPECT_EQ(pallet(p1), QStringLiteral("I"));
    EXPECT_EQ(s->lb_Saldo->text(), QStringLiteral("0.500"));
    confirma(s, "0.500");  // the weight is reached
    EXPECT_EQ(pallet(p1, QStringLiteral("situacao || '|' || id_endereco_almoxarifado || '|' || id_camara || '|' || "
                                        "to_char(data_alocacao, 'dd/mm/yyyy')")),
              QStringLiteral("C|4501|45|10/03/2024"));
    EXPECT_GT(s->palletDoItem.idPallet(), p1);
    const QStringList jobs = trabalhos(4);
    ASSERT_EQ(jobs.size(), 4);
    EXPECT_TRUE(jobs[3].contains(QStringLiteral("^FDPALLET HOMOGÊNEO^FS"))) << jobs[3].toStdString();
    EXPECT_TRUE(jobs[3].contains(QStringLiteral("^FD42^FS")));
    EXPECT_TRUE(jobs[3].contains(QStringLiteral("^FD1230,500 kg^FS")));
    EXPECT_TRUE(nadaMaisImpresso());
    EXPECT_EQ(dialogs.count(), 0);
    item(QStringLiteral("quantidade_produzida_pallet = 500"), 205102);
}

// F6 onto a full previous pallet closes it again at once and labels it again; it keeps
// the storage address and the time it was first allocated.
TEST_F(PalletTest, ReopenedFullPalletIsClosedAgainButKeepsItsAllocation) {
    tdb->exec(QStringLiteral("INSERT INTO kaldo_mat.endereco_almoxarifado (id_endereco_almoxarifado, id_camara, "
                             "descricao, codigo_almoxarifado) VALUES (4502, 45, 'Câmara 45 - Rua A - Posição 02', 10) "
                             "ON CONFLICT DO NOTHING"));
    item(QStringLiteral("quantidade_produzida_pallet = 30.25"), 205102);
    struct Desfaz {
        ~Desfaz() {
            tdb->exec(QStringLiteral("UPDATE kaldo_pcp.item_tabela_pcp SET quantidade_produzida_pallet = 500, "
                                     "id_endereco_almoxarifado = 4501 WHERE id_item_tabela_pcp = 205102"));
        }
    } desfaz;
    ui::ScriptedDialogs dialogs;
    auto* s = abre();
    carrega(s, QStringLiteral("1452"));
    const double p1 = s->palletDoItem.idPallet();
    ASSERT_GT(p1, 0);
    confirma(s, "30.250");  // the weight is reached: closed, allocated, labelled
    const QString alocado = QStringLiteral("C|4501|45|10/03/2024 12:00");
    const QString colunas =
        QStringLiteral("situacao || '|' || id_endereco_almoxarifado || '|' || id_camara || '|' || "
                       "to_char(data_alocacao, 'dd/mm/yyyy hh24:mi')");
    EXPECT_EQ(pallet(p1, colunas), alocado);
    ASSERT_EQ(trabalhos(2).size(), 2);
    ASSERT_FALSE(s->b_reabrirpallet->isHidden());

    // The item's address changes meanwhile; an hour later the operator reopens the pallet.
    item(QStringLiteral("id_endereco_almoxarifado = 4502"), 205102);
    tdb->pinClock(QStringLiteral("2024-03-10 13:00:00"));
    dialogs.clear();
    dialogs.answer(QMessageBox::Yes);
    ASSERT_TRUE(ui::guarded(s, [&] { s->b_reabrirpalletClick(); }));
    esperaEtiquetas();
    EXPECT_TRUE(dialogs.last().contains(QStringLiteral("Deseja reabrir o Pallet: ") + QString::number(qint64(p1))));
    EXPECT_EQ(pallet(p1, colunas), alocado);
    const QStringList jobs = trabalhos(1);
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_TRUE(etiquetaPallet(jobs[0])) << jobs[0].toStdString();
    EXPECT_TRUE(nadaMaisImpresso());
    EXPECT_EQ(dialogs.unexpected(), 0);
}

// F4 refuses an empty pallet and closes a started one; F6 discards the empty new pallet
// and goes on with the previous one, but only while the new one is still empty.
TEST_F(PalletTest, CloseByHandAndReopenThePreviousPallet) {
    ui::ScriptedDialogs dialogs;
    auto* s = abre();
    carrega(s, QStringLiteral("1451"));
    const double p1 = s->palletDoItem.idPallet();
    const QString id1 = QString::number(qint64(p1));
    EXPECT_EQ(s->lb_Programado->text(), QStringLiteral("3"));

    // F4 on the empty pallet.
    dialogs.accept();
    ASSERT_TRUE(ui::guarded(s, [&] { s->b_palletClick(); }));
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_TRUE(dialogs.last().contains(
        QStringLiteral("Atenção! Não é possível encerrar um pallet que ainda não começou a ser produzido!")));
    EXPECT_EQ(pallet(p1), QStringLiteral("I"));

    // One box, then F4: the question, the pallet closed with its own label, the next one.
    confirma(s);
    dialogs.clear();
    dialogs.answer(QMessageBox::Yes);
    ASSERT_TRUE(ui::guarded(s, [&] { s->b_palletClick(); }));
    esperaEtiquetas();
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_TRUE(dialogs.last().contains(QStringLiteral("Deseja encerrar o Pallet: ") + id1 +
                                        QStringLiteral(" e emitir a etiqueta do mesmo?")));
    EXPECT_EQ(pallet(p1), QStringLiteral("C"));
    const double p2 = s->palletDoItem.idPallet();
    EXPECT_GT(p2, p1);
    EXPECT_FALSE(s->b_reabrirpallet->isHidden());
    EXPECT_EQ(s->b_reabrirpallet->text(), QStringLiteral("<F6> Reabrir ") + id1);
    QStringList jobs = trabalhos(2);
    ASSERT_EQ(jobs.size(), 2);
    EXPECT_TRUE(jobs[1].contains(QStringLiteral("^FDPALLET FRALDINHA^FS"))) << jobs[1].toStdString();
    EXPECT_TRUE(jobs[1].contains(QStringLiteral("^FD1^FS")));

    // F6: the empty new pallet is discarded, the previous one goes on.
    dialogs.clear();
    dialogs.answer(QMessageBox::Yes);
    ASSERT_TRUE(ui::guarded(s, [&] { s->b_reabrirpalletClick(); }));
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_TRUE(dialogs.last().contains(QStringLiteral("Deseja reabrir o Pallet: ") + id1 + QStringLiteral(" ?")));
    EXPECT_EQ(pallet(p2), QStringLiteral("E"));
    EXPECT_EQ(pallet(p1), QStringLiteral("I"));
    EXPECT_EQ(s->palletDoItem.idPallet(), p1);
    EXPECT_EQ(s->lb_Pallet->text(), id1);
    EXPECT_EQ(s->lb_Produzido->text(), QStringLiteral("1"));
    EXPECT_TRUE(s->b_reabrirpallet->isHidden());

    // Two more boxes fill it: closed and labelled with its three boxes; the discarded
    // pallet is never taken again.
    confirma(s);
    confirma(s);
    EXPECT_EQ(pallet(p1), QStringLiteral("C"));
    const double p3 = s->palletDoItem.idPallet();
    EXPECT_GT(p3, p2);
    jobs = trabalhos(3);
    ASSERT_EQ(jobs.size(), 3);
    EXPECT_TRUE(etiquetaPallet(jobs[2]));
    EXPECT_TRUE(jobs[2].contains(QStringLiteral("^FD3^FS")));

    // Another station books a box onto the new pallet before F6 is answered: refused,
    // nothing changes, the panel shows the pallet as it is.
    EXPECT_FALSE(s->b_reabrirpallet->isHidden());
    copiaCaixas(p3, 1, ultimaCaixa());
    dialogs.clear();
    dialogs.answer(QMessageBox::Yes).accept();
    ASSERT_TRUE(ui::guarded(s, [&] { s->b_reabrirpalletClick(); }));
    ASSERT_EQ(dialogs.count(), 2);
    EXPECT_TRUE(dialogs.last().contains(QStringLiteral("Não é possível reabrir o Pallet: ") + id1));
    EXPECT_EQ(pallet(p1), QStringLiteral("C"));
    EXPECT_EQ(pallet(p3), QStringLiteral("I"));
    EXPECT_EQ(s->palletDoItem.idPallet(), p3);
    EXPECT_EQ(s->lb_Produzido->text(), QStringLiteral("1"));
    EXPECT_TRUE(s->b_reabrirpallet->isHidden());
    EXPECT_TRUE(nadaMaisImpresso());
    EXPECT_EQ(dialogs.unexpected(), 0);
}

// What must never close, label or half-close a pallet.
TEST_F(PalletTest, BadInputNeverClosesLabelsOrHalfClosesAPallet) {
    ui::ScriptedDialogs dialogs;
    auto* s = abre();
    carrega(s, QStringLiteral("1451"));
    auto recomeca = [&] {
        // A fresh pallet of Fraldinha with the item's columns read again.
        tdb->exec(QStringLiteral("UPDATE kaldo_pcp.pallet SET situacao = 'E' WHERE id_item_tabela_pcp = 205101 "
                                 "AND situacao = 'I'"));
        // The list read again and the item picked again: its pallet columns are new.
        EXPECT_TRUE(ui::guarded(s, [&] {
            AcessoTela(s).ReabreOrdemProducao(QStringLiteral("1451"));
            s->cmbPrioridadeOPCloseUp();
        }));
        dialogs.clear();
        return s->palletDoItem.idPallet();
    };
    auto fechaComF4 = [&] {
        dialogs.answer(QMessageBox::Yes).accept();
        ui::guarded(s, [&] { s->b_palletClick(); });
        esperaEtiquetas();
    };

    {
        SCOPED_TRACE("no programmed quantity: the pallet fills without end");
        item(QStringLiteral("quantidade_produzida_pallet = NULL"), 205101);
        const double p = recomeca();
        ASSERT_GT(p, 0);
        confirma(s);
        confirma(s);
        EXPECT_EQ(pallet(p), QStringLiteral("I"));
        EXPECT_EQ(caixasNoPallet(p), QStringLiteral("2"));
        EXPECT_EQ(s->palletDoItem.idPallet(), p);
        item(QStringLiteral("quantidade_produzida_pallet = 3"), 205101);
        const QStringList jobs = drena();
        EXPECT_EQ(jobs.size(), 2);
        EXPECT_EQ(palletsEm(jobs), 0);
    }
    {
        SCOPED_TRACE("inactive pallet layout: the error, no label, the pallet stays closed");
        tdb->exec(QStringLiteral("UPDATE kaldo_ven.layout_exp SET ativo = 0 WHERE id_layout_exp = 451"));
        const double p = recomeca();
        confirma(s);
        fechaComF4();
        EXPECT_EQ(pallet(p), QStringLiteral("C"));
        EXPECT_TRUE(dialogs.anyContains(QStringLiteral("O Layout (451) encontra-se inativo! Por favor, verifique! ")));
        EXPECT_GT(s->palletDoItem.idPallet(), p);
        tdb->exec(QStringLiteral("UPDATE kaldo_ven.layout_exp SET ativo = 1 WHERE id_layout_exp = 451"));
        const QStringList jobs = drena();
        EXPECT_EQ(jobs.size(), 1);
        EXPECT_EQ(palletsEm(jobs), 0);
    }
    {
        SCOPED_TRACE("unknown address: the error and the pallet still open, nothing allocated");
        item(QStringLiteral("enderecar_automaticamente = 1, id_endereco_almoxarifado = 9999"), 205101);
        const double p = recomeca();
        confirma(s);
        const QString caixa = ultimaCaixa();
        fechaComF4();
        EXPECT_TRUE(dialogs.anyContains(QStringLiteral("Endereço de almoxarifado 9999 não cadastrado")));
        EXPECT_EQ(pallet(p, QStringLiteral("situacao || '|' || coalesce(id_camara::text, '-')")), QStringLiteral("I|-"));
        EXPECT_EQ(s->palletDoItem.idPallet(), p);
        // The box label and nothing else.
        const QStringList jobs = drena();
        EXPECT_EQ(jobs.size(), 1);
        EXPECT_EQ(palletsEm(jobs), 0);
        // A known address of the other chamber is refused by the package as well.
        EXPECT_NE(tdb->scalar(QStringLiteral("DO $$ BEGIN PERFORM pkg_pallet.alocar_pallet(%1, 4601, 45); "
                                             "EXCEPTION WHEN OTHERS THEN RAISE NOTICE 'x'; END $$; SELECT 'ok'")
                                  .arg(qint64(p))),
                  QString());
        EXPECT_EQ(pallet(p, QStringLiteral("coalesce(id_endereco_almoxarifado::text, '-')")), QStringLiteral("-"));
        EXPECT_EQ(palletDaCaixa(caixa), QString::number(qint64(p)));
        item(QStringLiteral("enderecar_automaticamente = 0, id_endereco_almoxarifado = NULL"), 205101);
    }
    {
        SCOPED_TRACE("the printer refuses the pallet label: the worker's message, the pallet stays closed");
        const double p = recomeca();
        confirma(s);
        const QString caixa = ultimaCaixa();
        EXPECT_EQ(drena().size(), 1);
        testsupport::VirtualPrinter recusa({QStringLiteral("--refuse")});
        estacoes.front().login->ComboBox1->setEditText(recusa.portName());
        fechaComF4();
        estacoes.front().login->ComboBox1->setEditText(impressora->portName());
        EXPECT_EQ(pallet(p), QStringLiteral("C"));
        EXPECT_GE(dialogs.count(), 2);  // the question and the worker's message
        EXPECT_EQ(palletDaCaixa(caixa), QString::number(qint64(p)));
        EXPECT_EQ(tdb->scalar(QStringLiteral("SELECT producao FROM kaldo_pcp.lote_entrada WHERE numero_caixa = '%1'")
                                  .arg(caixa)),
                  QStringLiteral("1"));
        EXPECT_EQ(drena().size(), 0);
    }
    {
        SCOPED_TRACE("a box the printer refuses is undone and does not fill its pallet");
        const double p = recomeca();
        confirma(s);
        confirma(s);
        EXPECT_EQ(drena().size(), 2);
        testsupport::VirtualPrinter recusa({QStringLiteral("--refuse")});
        estacoes.front().login->ComboBox1->setEditText(recusa.portName());
        dialogs.accept();
        confirma(s);
        estacoes.front().login->ComboBox1->setEditText(impressora->portName());
        EXPECT_EQ(pallet(p), QStringLiteral("I"));
        EXPECT_EQ(caixasNoPallet(p), QStringLiteral("2"));
        EXPECT_EQ(s->palletDoItem.idPallet(), p);
        EXPECT_EQ(drena().size(), 0);
        // The next box fills it: closed, labelled, the next one opened.
        confirma(s);
        esperaEtiquetas();
        EXPECT_EQ(pallet(p), QStringLiteral("C"));
        EXPECT_EQ(caixasNoPallet(p), QStringLiteral("3"));
        EXPECT_EQ(palletsEm(drena()), 1);
        EXPECT_GT(s->palletDoItem.idPallet(), p);
    }
    {
        SCOPED_TRACE("a palletised item without any active pallet layout");
        item(QStringLiteral("id_layout_etiqueta_pallet = NULL"), 205101);
        tdb->exec(QStringLiteral("UPDATE kaldo_ven.layout_exp SET ativo = 0 WHERE id_layout_exp = 452"));
        tdb->exec(QStringLiteral("UPDATE kaldo_pcp.pallet SET situacao = 'E' WHERE id_item_tabela_pcp = 205101 "
                                 "AND situacao = 'I'"));
        dialogs.clear();
        dialogs.accept();
        EXPECT_FALSE(ui::guarded(s, [&] {
            AcessoTela(s).ReabreOrdemProducao(QStringLiteral("1451"));
            s->cmbPrioridadeOPCloseUp();
        }));
        EXPECT_TRUE(dialogs.anyContains(QStringLiteral(
            "Não existe Layout Pallet Homogêneo configurado nos parametros de produção ou o mesmo encontra-se Inativo!")));
        EXPECT_TRUE(s->PnlPallet->isHidden());
        EXPECT_EQ(s->palletDoItem.idPallet(), 0);
        EXPECT_FALSE(s->BitBtn3->isEnabled());
        EXPECT_EQ(tdb->scalar(QStringLiteral("SELECT count(*) FROM kaldo_pcp.pallet WHERE id_item_tabela_pcp = 205101 "
                                             "AND situacao = 'I'")),
                  QStringLiteral("0"));
        tdb->exec(QStringLiteral("UPDATE kaldo_ven.layout_exp SET ativo = 1 WHERE id_layout_exp = 452"));
        item(QStringLiteral("id_layout_etiqueta_pallet = 451"), 205101);
    }
}

// Reading the order list again (as the confirmation does before each box) under the same
// pick leaves the pallets alone: it opens, closes or refuses none.
TEST_F(PalletTest, AListRefreshOpensClosesOrRefusesNoPallet) {
    ui::ScriptedDialogs dialogs;
    auto* s = abre();
    carrega(s, QStringLiteral("1451"));
    const double p = s->palletDoItem.idPallet();
    ASSERT_GT(p, 0);
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.pallet SET situacao = 'E' WHERE id_item_tabela_pcp = 205101 "
                             "AND situacao = 'I'"));
    item(QStringLiteral("id_layout_etiqueta_pallet = NULL"), 205101);
    tdb->exec(QStringLiteral("UPDATE kaldo_ven.layout_exp SET ativo = 0 WHERE id_layout_exp = 452"));
    dialogs.clear();
    EXPECT_TRUE(ui::guarded(s, [&] { AcessoTela(s).ReabreOrdemProducao(QStringLiteral("1451")); }));
    EXPECT_EQ(dialogs.count(), 0);
    EXPECT_FALSE(s->PnlPallet->isHidden());
    EXPECT_EQ(s->palletDoItem.idPallet(), p);
    EXPECT_EQ(tdb->scalar(QStringLiteral("SELECT count(*) FROM kaldo_pcp.pallet WHERE id_item_tabela_pcp = 205101 "
                                         "AND situacao = 'I'")),
              QStringLiteral("0"));
    tdb->exec(QStringLiteral("UPDATE kaldo_ven.layout_exp SET ativo = 1 WHERE id_layout_exp = 452"));
    item(QStringLiteral("id_layout_etiqueta_pallet = 451"), 205101);
    EXPECT_EQ(dialogs.unexpected(), 0);
}

// Two stations on one item: with pallet_distinto 1 each assembles its own pallet; with 0
// they share one, which closes once with one label however many of them see it full,
// and both go on with the one next pallet.
TEST_F(PalletTest, TwoStationsShareOrSeparateTheirPallets) {
    ui::ScriptedDialogs dialogs;
    auto* a = abre(1, "ESTACAO-SERIAL");
    auto* b = abre(1, "ESTACAO-B");
    dialogs.clear();  // ESTACAO-B has no scales
    // The line's "dismantle on reading a shipped label" switch, as the station opens pallets with it.
    const auto desmontar = [](TF_ImpressaoEtiquetas* t) {
        return station::coluna(t->Q_Parametros, QStringLiteral("desmontar_pallet_ler_etq_exp"));
    };

    carrega(a, QStringLiteral("1453"));  // pallet_distinto 1
    carrega(b, QStringLiteral("1453"));
    ASSERT_GT(a->palletDoItem.idPallet(), 0);
    ASSERT_GT(b->palletDoItem.idPallet(), 0);
    EXPECT_NE(a->palletDoItem.idPallet(), b->palletDoItem.idPallet());
    EXPECT_EQ(pallet(a->palletDoItem.idPallet(), QStringLiteral("nome_terminal")), QStringLiteral("ESTACAO-SERIAL"));
    EXPECT_EQ(pallet(b->palletDoItem.idPallet(), QStringLiteral("nome_terminal")), QStringLiteral("ESTACAO-B"));

    // Shared (pallet_distinto 0): two open pallets of the item (as two stations racing
    // before the item lock would have left them): both stations take the first one.
    const QString novo = QStringLiteral(
        "INSERT INTO kaldo_pcp.pallet (id_pallet, sequencial_produto, situacao, origem, id_item_tabela_pcp, nome_terminal, tipo) "
        "VALUES (nextval('kaldo_pcp.sq_pallet'), 1451, 'I', 'P', 205101, '%1', 'N') RETURNING id_pallet");
    const double primeiro = tdb->scalar(novo.arg(QStringLiteral("OUTRA"))).toDouble();
    tdb->scalar(novo.arg(QStringLiteral("OUTRA")));
    a->Edit2->clear();
    b->Edit2->clear();
    carrega(a, QStringLiteral("1451"));
    carrega(b, QStringLiteral("1451"));
    EXPECT_EQ(a->palletDoItem.idPallet(), primeiro);
    EXPECT_EQ(b->palletDoItem.idPallet(), primeiro);
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.pallet SET situacao = 'E' WHERE id_item_tabela_pcp = 205101"));
    // With none open, the station that opens second finds the first one's pallet.
    double ida = 0, idb = 0;
    ASSERT_TRUE(ui::guarded(a, [&] { ida = a->palletDoItem.AbrePallet(QStringLiteral("1451"), 10, 205101, desmontar(a)); }));
    ASSERT_TRUE(ui::guarded(b, [&] { idb = b->palletDoItem.AbrePallet(QStringLiteral("1451"), 10, 205101, desmontar(b)); }));
    EXPECT_EQ(ida, idb);
    EXPECT_EQ(tdb->scalar(QStringLiteral("SELECT count(*) FROM kaldo_pcp.pallet WHERE id_item_tabela_pcp = 205101 "
                                         "AND situacao = 'I'")),
              QStringLiteral("1"));
    ASSERT_TRUE(ui::guarded(a, [&] { AcessoTela(a).habilitarPallet(1); }));
    ASSERT_TRUE(ui::guarded(b, [&] { AcessoTela(b).habilitarPallet(1); }));
    const double p = a->palletDoItem.idPallet();
    ASSERT_EQ(b->palletDoItem.idPallet(), p);

    // Three boxes: two of A, the third of B, whose worker closes and labels the pallet.
    confirma(a);
    confirma(a);
    confirma(b);
    EXPECT_EQ(pallet(p), QStringLiteral("C"));
    EXPECT_EQ(caixasNoPallet(p), QStringLiteral("3"));
    const double p2 = b->palletDoItem.idPallet();
    EXPECT_GT(p2, p);
    // A still shows the closed pallet as full: closing it again changes nothing and
    // prints nothing; its next box goes onto the pallet B opened.
    EXPECT_EQ(a->palletDoItem.idPallet(), p);
    bool fechou = true;
    ASSERT_TRUE(ui::guarded(a, [&] { fechou = a->palletDoItem.ConcluirPallet(p); }));
    EXPECT_FALSE(fechou);
    confirma(a);
    EXPECT_EQ(palletDaCaixa(ultimaCaixa()), QString::number(qint64(p2)));
    EXPECT_EQ(a->palletDoItem.idPallet(), p2);
    const QStringList jobs = drena();
    EXPECT_EQ(jobs.size(), 5);
    EXPECT_EQ(palletsEm(jobs), 1);
    EXPECT_EQ(dialogs.count(), 0);
}

// Boxes handed to label workers count on the pallet before they are recorded, so quick
// weighing never puts a fourth box onto a pallet of three.
TEST_F(PalletTest, QuickRequestsCountBeforeTheirWorkersRecordThem) {
    ui::ScriptedDialogs dialogs;
    auto* s = abre();
    carrega(s, QStringLiteral("1451"));
    const double p1 = s->palletDoItem.idPallet();
    // The printer is busy: the workers wait for their turn.
    labels::PrintLock& trava = labels::printLock();
    const auto vez = trava.takeTicket();
    trava.acquire(vez);
    for (int i = 0; i < 4; ++i)
        confirma(s, "20.000", false);
    EXPECT_EQ(tdb->scalar(QStringLiteral("SELECT count(*) FROM kaldo_pcp.lote_entrada WHERE id_pallet = %1").arg(qint64(p1))),
              QStringLiteral("0"));
    EXPECT_EQ(pallet(p1), QStringLiteral("C"));
    const double p2 = s->palletDoItem.idPallet();
    EXPECT_GT(p2, p1);
    trava.release(vez);
    esperaEtiquetas();
    EXPECT_EQ(caixasNoPallet(p1), QStringLiteral("3"));
    EXPECT_EQ(caixasNoPallet(p2), QStringLiteral("1"));
    // Boxes 1-3, the pallet label with its three boxes, box 4.
    const QStringList jobs = trabalhos(5);
    ASSERT_EQ(jobs.size(), 5);
    EXPECT_TRUE(etiquetaPallet(jobs[3]));
    EXPECT_TRUE(jobs[3].contains(QStringLiteral("^FD3^FS")));
    EXPECT_EQ(pallet(p2), QStringLiteral("I"));
    EXPECT_EQ(dialogs.count(), 0);
}

// A new pallet's stock location: the process's, else the line's production stock, else
// the item's.
TEST_F(PalletTest, NewPalletStockLocationFollowsProcessLineAndItem) {
    tdb->exec(QStringLiteral("UPDATE kaldo_mat.material SET codigo_almoxarifado = 88 WHERE codigo_material = 1451"));
    struct Caso { const char* linhaEstoque; int linha; int processo; const char* produto; const char* esperado; };
    const Caso casos[] = {
        {"77", 1, 0, "1451", "77"},    // the line's production stock
        {"NULL", 1, 0, "1451", "88"},  // the item's (its material's)
        {"10", 2, 3, "2004", "21"},    // the process's on a line in stages
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.esperado);
        ui::ScriptedDialogs dialogs;
        tdb->exec(QStringLiteral("UPDATE kaldo_pcp.linha_producao SET codigo_almoxarifado_producao = %1 "
                                 "WHERE id_linha_producao = %2")
                      .arg(QLatin1String(c.linhaEstoque))
                      .arg(c.linha));
        tdb->exec(QStringLiteral("UPDATE kaldo_pcp.pallet SET situacao = 'E' WHERE situacao = 'I'"));
        auto* s = abre(c.linha);
        if (c.processo)
            ASSERT_TRUE(estacoes.back().login->SelecionaProcesso(c.processo));
        carrega(s, QLatin1String(c.produto));
        ASSERT_GT(s->palletDoItem.idPallet(), 0);
        EXPECT_EQ(pallet(s->palletDoItem.idPallet(), QStringLiteral("codigo_almoxarifado")), QLatin1String(c.esperado));
        tdb->exec(QStringLiteral("UPDATE kaldo_pcp.linha_producao SET codigo_almoxarifado_producao = 10 "
                                 "WHERE id_linha_producao = %1")
                      .arg(c.linha));
    }
    tdb->exec(QStringLiteral("UPDATE kaldo_mat.material SET codigo_almoxarifado = 10 WHERE codigo_material = 1451"));
}

// After a reversal empties the current pallet, the previous one, not full, is taken back;
// outside a reversal it is only offered for reopening.
TEST_F(PalletTest, ReversalTakesBackThePreviousPalletThatIsNotFull) {
    ui::ScriptedDialogs dialogs;
    auto* s = abre();
    carrega(s, QStringLiteral("1451"));
    const double p1 = s->palletDoItem.idPallet();
    confirma(s);
    confirma(s);
    dialogs.answer(QMessageBox::Yes);
    ASSERT_TRUE(ui::guarded(s, [&] { s->b_palletClick(); }));  // closed with 2 of 3 boxes
    const double p2 = s->palletDoItem.idPallet();
    confirma(s);
    esperaEtiquetas();
    const QString caixa = ultimaCaixa();
    ASSERT_EQ(palletDaCaixa(caixa), QString::number(qint64(p2)));
    // The reversal of that box (its record leaves production).
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.lote_entrada SET producao = 0 WHERE numero_caixa = '%1'").arg(caixa));

    struct Caso { bool estorno; double pallet; const char* anterior; bool oferece; };
    const Caso casos[] = {{false, p2, "C", true}, {true, p1, "I", false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.estorno);
        if (c.estorno)
            s->modo.iniciaEstorno();
        else
            s->modo.encerraEstorno();
        ASSERT_TRUE(ui::guarded(s, [&] { AcessoTela(s).habilitarPallet(1); }));
        EXPECT_EQ(s->palletDoItem.idPallet(), c.pallet);
        EXPECT_EQ(pallet(p1), QLatin1String(c.anterior));
        EXPECT_EQ(s->b_reabrirpallet->isHidden(), !c.oferece);
    }
    s->modo.encerraEstorno();
    EXPECT_EQ(s->lb_Pallet->text(), QString::number(qint64(p1)));
    EXPECT_EQ(s->lb_Produzido->text(), QStringLiteral("2"));
    EXPECT_EQ(s->lb_Saldo->text(), QStringLiteral("1"));
    // Its next box completes it.
    confirma(s);
    EXPECT_EQ(pallet(p1), QStringLiteral("C"));
    EXPECT_EQ(caixasNoPallet(p1), QStringLiteral("3"));
}

// What a box closes or fills is decided where it is recorded: an order item is closed
// only by a box that is recorded (and reopened when that box is undone), a pallet never
// takes more boxes than programmed, and two stations on their own connections racing
// for the last box or the last place on a shared pallet never overshoot.
#include "labels/ValidacaoEtiqueta.h"
#include "worker_fixture.h"

#include <condition_variable>

using namespace labeltest;

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

// Holds every worker that reaches it until `total` have, so that their recordings race.
class Barreira {
public:
    explicit Barreira(int total) : m_total(total) {}
    void espera() {
        std::unique_lock<std::mutex> l(m_mutex);
        ++m_chegaram;
        m_cv.notify_all();
        m_cv.wait_for(l, std::chrono::seconds(20), [this] { return m_chegaram >= m_total; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    int m_total;
    int m_chegaram = 0;
};

class ValidadorComBarreira : public labels::LabelValidator {
public:
    ValidadorComBarreira(std::shared_ptr<labels::LabelValidator> real, std::shared_ptr<Barreira> b)
        : m_real(std::move(real)), m_barreira(std::move(b)) {}
    void ValidaEtiqueta(TGeraEtiquetaTesteira& w) override {
        if (m_real)
            m_real->ValidaEtiqueta(w);
        m_barreira->espera();
    }

private:
    std::shared_ptr<labels::LabelValidator> m_real;
    std::shared_ptr<Barreira> m_barreira;
};

class WorkerLimites : public WorkerTest {
protected:
    static void SetUpTestSuite() {
        WorkerTest::SetUpTestSuite();
        // The second station: its own session of the demo operator.
        estacaoB = std::make_unique<db::Database>(QStringLiteral("Estacao_B"));
        PGconn* c = tdb->connect(QStringLiteral("OPERADOR"), testsupport::setting(QStringLiteral("KALDO_DEMO_PASSWORD")));
        conns.push_back(c);
        estacaoB->adopt(c);
        // Generic order 2905: item 290501 of 10 boxes without tolerance.
        tdb->exec(u("INSERT INTO kaldo_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao, situacao, prioridade) "
                    "VALUES (2905, 1, 1, 'A', 9);"
                    "INSERT INTO kaldo_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao, "
                    "quantidade_produzir, tolerancia, tipo_unidade_medida) VALUES (290501, 2905, 1001, 'A', 10, 0, 'U')"));
    }
    static void TearDownTestSuite() {
        labels::waitForAllWorkers();
        estacaoB.reset();
        WorkerTest::TearDownTestSuite();
    }
    void SetUp() override {
        WorkerTest::SetUp();
        tdb->pinClock(QStringLiteral("2024-03-10 12:00:00"));
    }

    // Ten boxes recorded for item 290501, which is open.
    void itemComDezCaixas() {
        tdb->exec(u("DELETE FROM kaldo_pcp.lote_entrada WHERE id_item_tabela_pcp = 290501;"
                    "UPDATE kaldo_pcp.item_tabela_pcp SET situacao = 'A' WHERE id_item_tabela_pcp = 290501;"
                    "INSERT INTO kaldo_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, id_item_tabela_pcp, "
                    "sequencial_produto, numero_caixa, quantidade, peso, producao) "
                    "SELECT 929500000 + g, 2905, 290501, 1001, 'L' || g, 10, 20, 1 FROM generate_series(1, 10) g"));
    }
    static QString situacaoItem() {
        return scalar(u("SELECT situacao FROM kaldo_pcp.item_tabela_pcp WHERE id_item_tabela_pcp = 290501"));
    }
    static int caixasDoItem() {
        return count(u("SELECT count(*) FROM kaldo_pcp.lote_entrada WHERE id_item_tabela_pcp = 290501"));
    }
    static QString motivo(const QString& caixa) {
        return scalar(u("SELECT motivo FROM kaldo_pcp.lote_entrada_nao_impressa WHERE numero_caixa = '%1'").arg(caixa));
    }

    // A checked box of Picanha (1001) for item 290501 under lot 3 (10 to 30 kg).
    static TEtiqueta caixaDoItem(const QString& numero) {
        TEtiqueta e = boxRequest();
        e.numeroCaixa = numero;
        e.origemProcessoLinha = QStringLiteral("D");
        e.OrdemProducaoGenerica = true;
        e.idTabelaPcp = 2905;
        e.idItemTabelaPcp = 290501;
        e.codigoProduto = QStringLiteral("1001");
        e.sequencialProduto = 1001;
        e.unidadeMedidaProduto = QStringLiteral("U");
        e.numeroLote = 3;
        e.idParametroLote = 3;
        e.qtdPC = 10;
        e.validaTara = true;
        e.validaPeso = true;
        e.validaPesoMinimoMaximo = true;
        e.pesoMinimo = 10;
        e.pesoMaximo = 30;
        e.pesoLiquido = 20;
        e.dataProducao = QDateTime(QDate(2024, 3, 10), QTime(0, 0));
        e.dataImpressa = e.dataProducao;
        e.dataValidade = QDateTime(QDate(2024, 4, 9), QTime(0, 0));
        return e;
    }

    labels::LabelWorkerParts partes(std::shared_ptr<labels::LabelValidator> validador) {
        labels::LabelWorkerParts p = parts();
        p.validator = std::move(validador);
        return p;
    }

    // Two requests, the second on the second station's session, started together and
    // held after their checks until both passed them; neither takes the print lock,
    // as two stations' workers would not share one.
    void corrida(TEtiqueta a, TEtiqueta b, std::shared_ptr<labels::LabelValidator> real) {
        auto barreira = std::make_shared<Barreira>(2);
        auto validador = std::make_shared<ValidadorComBarreira>(std::move(real), barreira);
        a.usaSpoolImpressora = true;
        b.usaSpoolImpressora = true;
        b.dataBaseName = QStringLiteral("Estacao_B");
        auto wa = TGeraEtiquetaTesteira::CriarEtq(std::move(a), false, partes(validador));
        auto wb = TGeraEtiquetaTesteira::CriarEtq(std::move(b), false, partes(validador));
        EXPECT_TRUE(wa->WaitFor(std::chrono::seconds(60)));
        EXPECT_TRUE(wb->WaitFor(std::chrono::seconds(60)));
    }

    // A pallet of Fraldinha's shared item 205101 (3 boxes a pallet) holding `caixas` boxes.
    double palletCom(int caixas, const char* situacao = "I") {
        const double id = scalar(u("INSERT INTO kaldo_pcp.pallet (id_pallet, sequencial_produto, situacao, origem, "
                                   "id_item_tabela_pcp, nome_terminal, tipo) VALUES (nextval('kaldo_pcp.sq_pallet'), 1451, "
                                   "'%1', 'P', 205101, 'OUTRA', 'N') RETURNING id_pallet")
                                     .arg(QLatin1String(situacao)))
                              .toDouble();
        tdb->exec(u("INSERT INTO kaldo_pcp.lote_entrada (id_lote_entrada, id_item_tabela_pcp, sequencial_produto, "
                    "numero_caixa, quantidade, peso, producao, id_pallet) "
                    "SELECT nextval('kaldo_pcp.sq_lote_entrada'), 205101, 1451, 'P%1-' || g, 8, 20, 1, %1 "
                    "FROM generate_series(1, %2) g")
                      .arg(qint64(id))
                      .arg(caixas));
        return id;
    }
    static int caixasNoPallet(double id) {
        return count(u("SELECT count(*) FROM kaldo_pcp.lote_entrada WHERE id_pallet = %1 AND producao = 1").arg(qint64(id)));
    }
    static QString situacaoPallet(double id) {
        return scalar(u("SELECT situacao FROM kaldo_pcp.pallet WHERE id_pallet = %1").arg(qint64(id)));
    }
    static TEtiqueta caixaDoPallet(const QString& numero, double pallet) {
        TEtiqueta e = boxRequest();
        e.numeroCaixa = numero;
        e.sequencialProduto = 1451;
        e.codigoProduto = QStringLiteral("1451");
        e.idItemTabelaPcp = 205101;
        e.idPallet = pallet;
        return e;
    }
    static QString palletDaCaixa(const QString& numero) {
        return scalar(u("SELECT id_pallet FROM kaldo_pcp.lote_entrada WHERE numero_caixa = '%1'").arg(numero));
    }

    static inline std::unique_ptr<db::Database> estacaoB;
};

// The box that passes the programmed quantity closes the item only when it is recorded
// and stays recorded: refused by a later check, or undone after a failed print, it
// closes nothing, and the next box still fits.
TEST_F(WorkerLimites, ItemIsClosedOnlyByTheBoxThatStaysRecorded) {
    itemComDezCaixas();
    auto real = std::make_shared<labels::ValidacaoEtiqueta>();

    // Refused on its weight range, a check after the programmed quantity.
    TEtiqueta pesada = caixaDoItem(QStringLiteral("I-PESO"));
    pesada.pesoLiquido = 31.2;
    TGeraEtiquetaTesteira::CriarEtq(pesada, false, partes(real))->WaitFor();
    EXPECT_EQ(screen->messages(), std::vector<QString>{u("23|1|Peso inválido!\rDeve estar entre 10.000 Kg e 30.000 Kg")});
    EXPECT_EQ(situacaoItem(), u("A"));
    EXPECT_EQ(caixasDoItem(), 10);

    // Recorded, then its label is not printed: undone, and the item is open again.
    renderer->answer = [](TGeraEtiquetaTesteira& w, bool) {
        w.DesfazGeracao(QStringLiteral("04-Falha na impressão"));
        return false;
    };
    TGeraEtiquetaTesteira::CriarEtq(caixaDoItem(QStringLiteral("I-IMPRESSORA")), false, partes(real))->WaitFor();
    EXPECT_EQ(motivo(QStringLiteral("I-IMPRESSORA")), u("04-Falha na impressão"));
    EXPECT_EQ(situacaoItem(), u("A"));
    EXPECT_EQ(caixasDoItem(), 10);

    // Printed: it is the box that closes the item; the next one is refused.
    renderer->answer = nullptr;
    TGeraEtiquetaTesteira::CriarEtq(caixaDoItem(QStringLiteral("I-OK")), false, partes(real))->WaitFor();
    EXPECT_EQ(situacaoItem(), u("C"));
    EXPECT_EQ(caixasDoItem(), 11);
    TGeraEtiquetaTesteira::CriarEtq(caixaDoItem(QStringLiteral("I-DEPOIS")), false, partes(real))->WaitFor();
    EXPECT_EQ(screen->messages().back(), u("35|1|Item já concluído!"));
    EXPECT_EQ(caixasDoItem(), 11);
    EXPECT_EQ(renderer->printedBoxes(), (std::vector<QString>{u("I-IMPRESSORA"), u("I-OK")}));
}

// Two stations, each on its own session, both pass the checks for the box that closes
// the item: the one that records first closes it, the other is refused with the
// rule's text and its box leaves its motive row.
TEST_F(WorkerLimites, TwoStationsRacingForTheLastBoxOfAnItem) {
    itemComDezCaixas();
    corrida(caixaDoItem(QStringLiteral("R-A")), caixaDoItem(QStringLiteral("R-B")),
            std::make_shared<labels::ValidacaoEtiqueta>());
    EXPECT_EQ(caixasDoItem(), 11);
    EXPECT_EQ(situacaoItem(), u("C"));
    EXPECT_EQ(screen->messages(), std::vector<QString>{u("35|1|Item já concluído!")});
    const int gravadas = count(u("SELECT count(*) FROM kaldo_pcp.lote_entrada WHERE numero_caixa IN ('R-A', 'R-B')"));
    EXPECT_EQ(gravadas, 1);
    const QString recusada =
        count(u("SELECT count(*) FROM kaldo_pcp.lote_entrada WHERE numero_caixa = 'R-A'")) == 0 ? u("R-A") : u("R-B");
    EXPECT_EQ(motivo(recusada), u("05-Item já concluído!"));
    EXPECT_EQ(renderer->printedBoxes().size(), 1u);
    EXPECT_TRUE(screen->errors().empty());
}

// Two stations on one shared pallet with one place left both send a box: the pallet
// takes one; the other goes onto the item's next open pallet, or, with none, is refused
// naming the pallet. No pallet ever holds more than its programmed quantity.
TEST_F(WorkerLimites, TwoStationsOnOneSharedPalletNeverOverfillIt) {
    tdb->exec(u("UPDATE kaldo_pcp.pallet SET situacao = 'E' WHERE id_item_tabela_pcp = 205101"));
    const double p1 = palletCom(2);
    corrida(caixaDoPallet(QStringLiteral("PA-1"), p1), caixaDoPallet(QStringLiteral("PB-1"), p1), validator);
    EXPECT_EQ(caixasNoPallet(p1), 3);
    EXPECT_EQ(count(u("SELECT count(*) FROM kaldo_pcp.lote_entrada WHERE numero_caixa IN ('PA-1', 'PB-1')")), 1);
    const QString texto = u("O Pallet %1 já está completo ou encerrado e não há outro pallet aberto do item com "
                            "espaço para esta caixa! A caixa não foi gravada: pese-a novamente.")
                              .arg(qint64(p1));
    EXPECT_EQ(screen->messages(), std::vector<QString>{u("20|1|") + texto});
    const QString recusada =
        count(u("SELECT count(*) FROM kaldo_pcp.lote_entrada WHERE numero_caixa = 'PA-1'")) == 0 ? u("PA-1") : u("PB-1");
    EXPECT_EQ(motivo(recusada), u("05-") + texto);
    EXPECT_EQ(screen->count(QStringLiteral("RecarregaPallet")), 1);

    // The full pallet closed and the next one opened: late boxes for the full one go
    // onto the open one, and the station reloads its panel for each.
    tdb->exec(u("UPDATE kaldo_pcp.pallet SET situacao = 'C' WHERE id_pallet = %1").arg(qint64(p1)));
    const double p2 = palletCom(0);
    corrida(caixaDoPallet(QStringLiteral("PA-2"), p1), caixaDoPallet(QStringLiteral("PB-2"), p1), validator);
    EXPECT_EQ(caixasNoPallet(p1), 3);
    EXPECT_EQ(caixasNoPallet(p2), 2);
    EXPECT_EQ(palletDaCaixa(QStringLiteral("PA-2")), QString::number(qint64(p2)));
    EXPECT_EQ(palletDaCaixa(QStringLiteral("PB-2")), QString::number(qint64(p2)));
    EXPECT_EQ(screen->count(QStringLiteral("RecarregaPallet|") + QString::number(qint64(p2))), 2);

    // One place left on p2 and two boxes at once: one more on it, the other refused.
    corrida(caixaDoPallet(QStringLiteral("PA-3"), p2), caixaDoPallet(QStringLiteral("PB-3"), p2), validator);
    EXPECT_EQ(caixasNoPallet(p2), 3);
    for (double p : {p1, p2})
        EXPECT_LE(caixasNoPallet(p), 3);
    EXPECT_TRUE(screen->errors().empty());
}

// A pallet closed by its station while a box counted for it was still on its way keeps
// that place for it; when that box then fails, the pallet is open again (its empty
// successor given up) and its label, asked for at the closing, is not printed.
TEST_F(WorkerLimites, PalletClosedOnABoxThatFailsIsReopened) {
    tdb->exec(u("UPDATE kaldo_pcp.pallet SET situacao = 'E' WHERE id_item_tabela_pcp = 205101"));
    const double p1 = palletCom(2, "C");
    const double p2 = palletCom(0);

    // The box on its way is recorded on the closed pallet it was counted for.
    run(caixaDoPallet(QStringLiteral("V-1"), p1));
    EXPECT_EQ(palletDaCaixa(QStringLiteral("V-1")), QString::number(qint64(p1)));
    EXPECT_EQ(caixasNoPallet(p1), 3);

    // Another one fails to print: the pallet it was counted for is open again.
    tdb->exec(u("DELETE FROM kaldo_pcp.lote_entrada WHERE numero_caixa = 'V-1'"));
    renderer->answer = [](TGeraEtiquetaTesteira& w, bool) {
        w.DesfazGeracao(QStringLiteral("04-Falha na impressão"));
        return false;
    };
    run(caixaDoPallet(QStringLiteral("V-2"), p1));
    EXPECT_EQ(caixasNoPallet(p1), 2);
    EXPECT_EQ(situacaoPallet(p1), u("I"));
    EXPECT_EQ(situacaoPallet(p2), u("E"));

    // The pallet label asked for when it closed prints nothing now.
    renderer->answer = nullptr;
    TEtiqueta etiquetaPallet;
    etiquetaPallet.imprimeTesteira = true;
    etiquetaPallet.qtdEtiquetas = 1;
    etiquetaPallet.idLinhaProducao = 1;
    etiquetaPallet.idLayoutImpressao = 451;
    etiquetaPallet.idPallet = p1;
    etiquetaPallet.numeroCaixa = QStringLiteral("ISENTO");
    const size_t antes = renderer->calls().size();
    run(etiquetaPallet);
    EXPECT_EQ(renderer->calls().size(), antes);

    // With boxes on the successor already, the short pallet stays closed.
    tdb->exec(u("UPDATE kaldo_pcp.pallet SET situacao = 'C' WHERE id_pallet = %1").arg(qint64(p1)));
    const double p3 = palletCom(1);
    renderer->answer = [](TGeraEtiquetaTesteira& w, bool) {
        w.DesfazGeracao(QStringLiteral("04-Falha na impressão"));
        return false;
    };
    run(caixaDoPallet(QStringLiteral("V-3"), p1));
    EXPECT_EQ(situacaoPallet(p1), u("C"));
    EXPECT_EQ(situacaoPallet(p3), u("I"));
    EXPECT_EQ(caixasNoPallet(p1), 2);

    // A pallet closed by hand with one box of three, its successor empty: a box for it
    // that fails leaves it closed.
    tdb->exec(u("UPDATE kaldo_pcp.pallet SET situacao = 'E' WHERE id_item_tabela_pcp = 205101"));
    const double curto = palletCom(1, "C");
    const double seguinte = palletCom(0);
    run(caixaDoPallet(QStringLiteral("V-4"), curto));
    EXPECT_EQ(situacaoPallet(curto), u("C"));
    EXPECT_EQ(situacaoPallet(seguinte), u("I"));
}

}  // namespace

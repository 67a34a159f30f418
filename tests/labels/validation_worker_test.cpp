// The label checks inside the label worker: a refused box shows its message and
// leaves no production row and no print; the box that reaches an item's programmed
// quantity closes the item and is still recorded, the next one is refused.
#include "labels/ValidacaoEtiqueta.h"
#include "worker_fixture.h"

using namespace labeltest;

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

class ValidationWorkerTest : public WorkerTest {
protected:
    // The fixture's own validator is dropped because realParts() supplies the real one. The clock
    // is pinned so that the expiry of 9 April in cupim() lies ahead whenever the tests run.
    void SetUp() override {
        WorkerTest::SetUp();
        validator.reset();
        tdb->pinClock(QStringLiteral("2024-03-10 12:00:00"));
    }

    // Takes the fixture's parts and replaces just the validator, so screen and renderer can still
    // be inspected after a run.
    labels::LabelWorkerParts realParts() {
        labels::LabelWorkerParts p = parts();
        p.validator = std::make_shared<labels::ValidacaoEtiqueta>();
        return p;
    }

    // The request is taken by value, so a caller can change its own copy and send it again.
    // Waiting for the worker before returning lets the tests read rows, messages and prints that
    // are final.
    TGeraEtiquetaTesteira::Handle runChecked(TEtiqueta e) {
        auto w = TGeraEtiquetaTesteira::CriarEtq(std::move(e), false, realParts());
        w->WaitFor();
        return w;
    }

    // A box of Cupim for the demo's traced order 2019 under lot 3 (weights 10 to 30 kg).
    static TEtiqueta cupim() {
        TEtiqueta e = boxRequest();
        e.origemProcessoLinha = QStringLiteral("D");
        e.idTabelaPcp = 2019;
        e.idItemTabelaPcp = 201901;
        e.codigoProduto = QStringLiteral("1006");
        e.sequencialProduto = 1006;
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

    // The id is placed in the SQL text as it stands, so callers pass plain digits.
    static int boxesOf(const char* item) {
        return count(u("SELECT count(*) FROM kaldo_pcp.lote_entrada WHERE id_item_tabela_pcp = %1").arg(QLatin1String(item)));
    }
};

TEST_F(ValidationWorkerTest, RefusedBoxLeavesNoRow) {
    // The item may already have boxes, so the test compares against this count and not against
    // zero.
    const int antes = boxesOf("201901");
    nextBoxNumber(700001);
    TEtiqueta e = cupim();
    e.pesoLiquido = 31.2;
    auto w = runChecked(e);
    EXPECT_TRUE(w->processoTerminado());
    // The screen records a message as font size, sound and text joined by bars: 23, sound on, then
    // the range text.
    EXPECT_EQ(screen->messages(), std::vector<QString>{u("23|1|Peso inválido!\rDeve estar entre 10.000 Kg e 30.000 Kg")});
    EXPECT_EQ(boxesOf("201901"), antes);
    EXPECT_TRUE(renderer->printedBoxes().empty());
    EXPECT_EQ(screen->count(QStringLiteral("MostraConfirmacao")), 0);
    EXPECT_TRUE(screen->errors().empty());

    // The same box within the range is recorded and printed.
    e.pesoLiquido = 29.9;
    w = runChecked(e);
    // The list still holds the first refusal, so a size of 1 means the second run added no
    // message.
    EXPECT_EQ(screen->messages().size(), 1u);
    EXPECT_EQ(boxesOf("201901"), antes + 1);
    EXPECT_EQ(renderer->printedBoxes().size(), 1u);
}

// 100 boxes plus 10 % make 110, and that many exist before the first run. Box 111 is still
// accepted and leaves the item at 'C'; the next request is refused because of that state.
TEST_F(ValidationWorkerTest, ItemClosedByTheBoxThatReachesItsQuantity) {
    // Generic order 2904: 100 boxes with 10 % tolerance, 110 recorded.
    tdb->exec(u("INSERT INTO kaldo_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao, situacao, prioridade) "
                "VALUES (2904, 1, 1, 'A', 9);"
                "INSERT INTO kaldo_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao, "
                "quantidade_produzir, tolerancia, tipo_unidade_medida) VALUES (290401, 2904, 1001, 'A', 100, 10, 'U');"
                "INSERT INTO kaldo_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, id_item_tabela_pcp, "
                "sequencial_produto, numero_caixa, quantidade, peso) "
                "SELECT 929400000 + g, 2904, 290401, 1001, 'T' || g, 10, 20 FROM generate_series(1, 110) g"));
    TEtiqueta e = cupim();
    e.OrdemProducaoGenerica = true;
    e.idTabelaPcp = 2904;
    e.idItemTabelaPcp = 290401;
    e.codigoProduto = QStringLiteral("1001");
    e.sequencialProduto = 1001;
    nextBoxNumber(700101);
    runChecked(e);
    EXPECT_TRUE(screen->messages().empty());
    EXPECT_EQ(boxesOf("290401"), 111);
    EXPECT_EQ(scalar(u("SELECT situacao FROM kaldo_pcp.item_tabela_pcp WHERE id_item_tabela_pcp = 290401")), u("C"));

    // The request is the same as before; what has changed is the item's situacao in the database.
    runChecked(e);
    EXPECT_EQ(screen->messages(), std::vector<QString>{u("35|1|Item já concluído!")});
    EXPECT_EQ(boxesOf("290401"), 111);
    // One print for two runs: the accepted box was printed and the refused one was not.
    EXPECT_EQ(renderer->printedBoxes().size(), 1u);
}

}  // namespace

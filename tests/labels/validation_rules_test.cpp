// Each label check with the input that makes it refuse: its exact text, font size and
// error sound, one message per label, the checks that run for a raw-material return
// whatever happened before, the carcass-rail origin, dates against the pinned server
// clock, and the traced receipt balance.
#include "labels/RastreioOrigem.h"
#include "validation_fixture.h"

#include <functional>

using labels::TEtiqueta;
using namespace validationtest;

namespace {

// Turns a UTF-8 literal into a QString. The messages carry accents, as in Peças or É, and reading
// those bytes in another encoding would make the exact comparisons fail.
QString u(const char* s) { return QString::fromUtf8(s); }

// Adds some starting states to the fixture's database. The rows are inserted once for the whole
// suite and are not removed here, so a test that changes shared data has to put it back itself.
class ValidationRulesTest : public ValidationTest {
protected:
    static void SetUpTestSuite() {
        // The base class has to run first: tdb is used right after it, and the new rows refer to
        // order 2019 and receipt 1, which they take as existing.
        ValidationTest::SetUpTestSuite();
        // Order 2901 was never started; item 201902 has production booked by hand;
        // receipt item 2 was received in units.
        tdb->exec(u("INSERT INTO kaldo_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao, situacao, "
                    "data_programacao, prioridade) VALUES (2901, 1, 1, 'A', '2024-03-10', 9);"
                    "INSERT INTO kaldo_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, "
                    "situacao, quantidade_produzir, tipo_unidade_medida) VALUES (290101, 2901, 1001, 'A', 100, 'P');"
                    "INSERT INTO kaldo_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, "
                    "situacao, quantidade_produzir, tipo_unidade_medida, quantidade_produzida) "
                    "VALUES (201902, 2019, 1001, 'A', 100, 'P', 3);"
                    "INSERT INTO kaldo_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_unidade_medida) "
                    "VALUES (8007, '8007', 'Tripa Natural Salgada', 'un');"
                    "INSERT INTO kaldo_ven.recepcao_produto (id_recepcao_produto, codigo_empresa, data_recepcao) "
                    "VALUES (2, 1, '2024-03-06 10:00');"
                    "INSERT INTO kaldo_pcp.recepcao_item_rastreado (id_recepcao_item_rastreado, id_recepcao_produto, "
                    "sequencial_produto) VALUES (2, 2, 8007);"
                    "INSERT INTO kaldo_pcp.recepcao_item_rastreado (id_recepcao_item_rastreado, id_recepcao_produto, "
                    "sequencial_produto, ignorar_recepcao) VALUES (3, 1, 4002, 1);"));
    }
};

// One row of the table below: a change to the base label and the single message it should cause.
// Rows that pass sit beside rows that refuse to mark the edge of a rule.
struct Caso {
    const char* nome;
    // Changes a fresh base label in place, so a row states just what differs from a label that
    // passes.
    std::function<void(TEtiqueta&)> muda;
    const char* texto;  // empty: the label passes
    // Font size expected for the message. It is compared only when a text is expected, so passing
    // rows carry 0.
    int tamanho;
};

TEST_F(ValidationRulesTest, EachRuleRefusesWithItsTextAndSize) {
    const Caso casos[] = {
        {"the base label", [](TEtiqueta&) {}, "", 0},
        {"traced pieces", [](TEtiqueta& e) { e.validaPcPrdRastreabilidade = true; e.qtdPC = 12; },
         "Rastreabilidade Ativada para esta OP!\r\rQuantidade de Peças informada (12) ultrapassou a quantidade "
         "restante possível(10) em Relação a Matéria Prima que Entrou na Produção!", 18},
        {"traced pieces, all that remain", [](TEtiqueta& e) { e.validaPcPrdRastreabilidade = true; }, "", 0},
        {"return: more labels than pieces",
         [](TEtiqueta& e) { e.validaPcPrdRastreabilidade = true; e.etiquetaRetornoMateriaPrima = true;
                            // A return is tested on its number of labels too. 11 labels exceed the
                            // 10 pieces remaining although qtdPC is 1, and the message quotes the
                            // label count.
                            e.qtdEtiquetas = 11; e.qtdPC = 1; },
         "Rastreabilidade Ativada para esta OP!\r\rQuantidade de Peças informada (11) ultrapassou a quantidade "
         "restante possível(10) em Relação a Matéria Prima que Entrou na Produção!", 18},
        {"return: labels fit, pieces do not",
         [](TEtiqueta& e) { e.validaPcPrdRastreabilidade = true; e.etiquetaRetornoMateriaPrima = true;
                            // The 3 labels fit within 10, so the refusal comes from the pieces and
                            // quotes 14. The two values are compared separately; multiplied they
                            // would give 42.
                            e.qtdEtiquetas = 3; e.qtdPC = 14; },
         "Rastreabilidade Ativada para esta OP!\r\rQuantidade de Peças informada (14) ultrapassou a quantidade "
         "restante possível(10) em Relação a Matéria Prima que Entrou na Produção!", 18},
        {"plant code on the carcass rail",
         [](TEtiqueta& e) { e.origemProcessoLinha = QStringLiteral("T"); e.idLinhaProducao = 4;
                            // The 4 at the end of the message comes from idLinhaProducao, so the
                            // text tells the user which line to set up.
                            e.imprimeCodigoFabricaCodBar = true; },
         "É necessário parametrizar o Código de Fábrica no Cadastro de Linhas de Produção! Linha código => 4", 20},
        {"no order", [](TEtiqueta& e) { e.idTabelaPcp.reset(); },
         "Ordem de Produção não informada!\rÉ necessário Informar!", 24},
        {"unknown order and no lot", [](TEtiqueta& e) { e.idTabelaPcp = 999999; e.numeroLote = 0; },
         "Ordem de Produção não informada!\rÉ necessário Informar!", 24},
        {"unknown lot", [](TEtiqueta& e) { e.numeroLote = 77; }, "Informe o Lote!", 35},
        {"no product", [](TEtiqueta& e) { e.codigoProduto = QStringLiteral("  "); }, "Informe o Produto!", 35},
        {"no pieces", [](TEtiqueta& e) { e.qtdPC = 0; }, "Informe a Quantidade de Peças!", 35},
        {"negative tare", [](TEtiqueta& e) { e.tara = -0.1; }, "Tara inválida, não pode ser negativa!", 30},
        {"negative tare unchecked", [](TEtiqueta& e) { e.tara = -0.1; e.validaTara = false; }, "", 0},
        {"weight zero", [](TEtiqueta& e) { e.pesoLiquido = 0; }, "Peso inválido!\rPeso 0(zerado)!", 30},
        {"negative weight is not zero", [](TEtiqueta& e) { e.pesoLiquido = -0.5; }, "", 0},
        {"negative weight out of range",
         [](TEtiqueta& e) { e.pesoLiquido = -0.5; e.validaPesoMinimoMaximo = true; e.pesoMinimo = 10;
                            // The same -0.5 passes in the row above, where the range is not
                            // checked. Here it lies below 10 and the range check refuses it,
                            // printing both limits with three decimals.
                            e.pesoMaximo = 30; },
         "Peso inválido!\rDeve estar entre 10.000 Kg e 30.000 Kg", 23},
        {"below the minimum pieces",
         [](TEtiqueta& e) { e.validaQtdMinima = true; e.qtdPcMinima = 5; e.qtdPC = 4; },
         "Quantidade inferior à quantidade mínima exigida para cada caixa!\r( Mínimo: 5 )", 20},
        {"above the maximum pieces",
         [](TEtiqueta& e) { e.validaQtdMaxima = true; e.qtdPcMaxima = 8; },
         "Quantidade superior à quantidade máxima permitida para cada caixa! ( Máximo: 8 )", 20},
        {"item paused",
         [](TEtiqueta& e) { e.idTabelaPcp = 2001; e.idItemTabelaPcp = 200104; e.codigoProduto = QStringLiteral("1005");
                            // Item 200104 belongs to another order, so order, item, product code
                            // and sequence are changed together to keep the label consistent. The
                            // pause is then the one reason left to refuse.
                            e.sequencialProduto = 1005; },
         "Item em Pausa!", 35},
        {"item closed",
         [](TEtiqueta& e) { e.idTabelaPcp = 2001; e.idItemTabelaPcp = 200103; e.codigoProduto = QStringLiteral("1004");
                            e.sequencialProduto = 1004; },
         "Item já concluído!", 35},
        {"production booked by hand",
         [](TEtiqueta& e) { e.idItemTabelaPcp = 201902; e.codigoProduto = QStringLiteral("1001");
                            // Item 201902 was inserted with quantidade_produzida 3 and no box of
                            // its own, which is what the check takes as production booked by hand.
                            // The order number 2019 in the text comes from the base label.
                            e.sequencialProduto = 1001; },
         "Operação não permitida! Já existe lançamento de produção manual para este produto 1001 e OP 2019 !", 18},
        {"no description in the language",
         [](TEtiqueta& e) { e.validaIdiomaProduto = true; e.idIdioma = 2; },
         "Idioma não cadastrado para o produto selecionado!", 20},
        {"no language at all",
         [](TEtiqueta& e) { e.validaIdiomaProduto = true; e.idIdioma.reset(); },
         "Idioma não cadastrado para o produto selecionado!", 20},
        {"description in English", [](TEtiqueta& e) { e.validaIdiomaProduto = true; e.idIdioma = 3; }, "", 0},
        {"above the weight range",
         [](TEtiqueta& e) { e.validaPesoMinimoMaximo = true; e.pesoMinimo = 10; e.pesoMaximo = 30;
                            // Half a gram over the limit is enough to refuse, although the message
                            // prints the maximum as 30.000. The comparison allows no tolerance.
                            e.pesoLiquido = 30.0005; },
         "Peso inválido!\rDeve estar entre 10.000 Kg e 30.000 Kg", 23},
        {"production date beyond the future-stock days",
         [](TEtiqueta& e) { e.validarDataValidade = true; e.dataProducao = QDateTime(QDate(2024, 3, 13), QTime(0, 0)); },
         "Data de Produção(13/03/2024) inválida!!\rA maior data possível setada nos parâmetros de Materiais "
         "(parâmetro \"Dias Futuro Estoque\") é 12/03/2024.\rAltere o parâmetro ou modifique a data de produção "
         "na Ordem de Produção.", 20},
        {"production date on the last possible day",
         [](TEtiqueta& e) { e.validarDataValidade = true; e.dataProducao = QDateTime(QDate(2024, 3, 12), QTime(23, 0)); },
         "", 0},
        {"expiry today", [](TEtiqueta& e) { e.dataValidade = QDateTime(QDate(2024, 3, 10), QTime(0, 0)); },
         "Data de Validade(10/03/2024) inválida!!", 20},
        {"expiry tomorrow", [](TEtiqueta& e) { e.dataValidade = QDateTime(QDate(2024, 3, 11), QTime(0, 0)); }, "", 0},
        {"no expiry date", [](TEtiqueta& e) { e.dataValidade = QDateTime(); }, "Data de Validade() inválida!!", 20},
        {"yield: order not started",
         [](TEtiqueta& e) { e.utilizaRendimento = true; e.idTabelaPcp = 2901; e.idItemTabelaPcp = 290101;
                            // Order 2901 was inserted with situacao 'A'. With yield control on,
                            // the order must have been started, so the label is refused on the
                            // order itself.
                            e.codigoProduto = QStringLiteral("1001"); e.sequencialProduto = 1001; },
         "Ordem de Produção não Iniciada pelo Controle de Produção!", 25},
        {"yield: not on a deboning line",
         [](TEtiqueta& e) { e.utilizaRendimento = true; e.origemProcessoLinha = QStringLiteral("M");
                            // Order, item and product are those of the row above and only the line
                            // origin differs. Origin M takes the label out of the yield checks, so
                            // the order that was not started is accepted.
                            e.idTabelaPcp = 2901; e.idItemTabelaPcp = 290101; e.codigoProduto = QStringLiteral("1001");
                            e.sequencialProduto = 1001; },
         "", 0},
        {"yield: no yield parameter",
         [](TEtiqueta& e) { e.utilizaRendimento = true; e.codigoProduto = QStringLiteral(" 1002 ");
                            // The code is given with spaces around it, yet the message shows 1002
                            // without them: it is trimmed before it goes into the text.
                            e.sequencialProduto = 1002; },
         "Rendimento ativado!!!\rProduto 1002 não possui \"parâmetro de rendimento\" cadastrado.\rProcesso abortado!", 25},
        {"yield: parameter checked for production only",
         [](TEtiqueta& e) { e.utilizaRendimento = true; e.codigoProduto = QStringLiteral("1002");
                            // The product still has no yield parameter, but producao at 0 turns
                            // that check off. The row above leaves producao as the base label has
                            // it and is refused.
                            e.sequencialProduto = 1002; e.producao = 0; },
         "", 0},
        {"yield parameter present", [](TEtiqueta& e) { e.utilizaRendimento = true; }, "", 0},
        {"traced receipt without balance", [](TEtiqueta& e) { e.idRastreioOrigem = 1; },
         "Atenção! Saldo a produzir insuficiente! Quantidade recepcionada: 100.00 Kg, Quantidade Produzida 98.00 Kg. "
         "Ordem de Recebimento 1 de 05/03/2024 ID. Rastreio: 1", 18},
        {"traced receipt, box within the balance", [](TEtiqueta& e) { e.idRastreioOrigem = 1; e.pesoLiquido = 2; }, "", 0},
        {"traced receipt in units", [](TEtiqueta& e) { e.idRastreioOrigem = 2; e.pesoLiquido = 500; }, "", 0},
        {"traced receipt left out of the balance", [](TEtiqueta& e) { e.idRastreioOrigem = 3; }, "", 0},
        {"unknown traced receipt", [](TEtiqueta& e) { e.idRastreioOrigem = 424242; }, "", 0},
        {"return on an order not started",
         [](TEtiqueta& e) { e.etiquetaRetornoMateriaPrima = true; e.idTabelaPcp = 2901; e.idItemTabelaPcp = 290101;
                            // This row does not set utilizaRendimento, unlike the earlier ones for
                            // order 2901. Being a raw-material return is enough to demand a
                            // started order.
                            e.codigoProduto = QStringLiteral("1001"); e.sequencialProduto = 1001; },
         "Ordem de Produção não Iniciada pelo Controle de Produção!", 25},
        {"return beyond the returned balance",
         [](TEtiqueta& e) { e.etiquetaRetornoMateriaPrima = true; e.idTabelaPcp = 2001; e.idItemTabelaPcp.reset();
                            e.codigoProduto = QStringLiteral("4001"); e.sequencialProduto = 4001;
                            // The order has 100 kg that can be returned, so asking for 1150 leaves
                            // 1150 - 100 = 1050 uncovered. That shortfall is the figure in the
                            // message, with a comma for thousands and a point for decimals.
                            e.pesoRetornoMateriaPrima = 1150; e.pesoLiquido = 1150; },
         "Atenção! Não há saldo para realizar o Retorno de Estoque. Para esta operação é necessário que exista ao "
         "menos 1,050.000Kg lançados na Entrada da Produção !", 25},
        {"return within the returned balance",
         [](TEtiqueta& e) { e.etiquetaRetornoMateriaPrima = true; e.idTabelaPcp = 2001; e.idItemTabelaPcp.reset();
                            e.codigoProduto = QStringLiteral("4001"); e.sequencialProduto = 4001;
                            // This is exactly the amount that can be returned, so the limit itself
                            // is still accepted.
                            e.pesoRetornoMateriaPrima = 100; e.pesoLiquido = 100; },
         "", 0},
    };
    for (const Caso& c : casos) {
        // Adds the row's name to any failure below; without it a failed expectation would not tell
        // which row it belongs to.
        SCOPED_TRACE(c.nome);
        // A new label for every row, so a change made by one row cannot reach the next.
        TEtiqueta e = rotuloBase();
        c.muda(e);
        auto alvo = valida(e);
        // The pointer is dereferenced, so a passing row must give an empty string and not a null
        // pointer.
        if (*c.texto == '\0') {
            EXPECT_TRUE(alvo->ok);
            // The part after << is evaluated only when the expectation fails, that is when the
            // list has an entry, so front() is not called on an empty list.
            EXPECT_TRUE(alvo->mensagens.empty()) << alvo->mensagens.front().texto.toStdString();
            continue;
        }
        EXPECT_FALSE(alvo->ok);
        // ASSERT leaves the test when the count is wrong, which keeps the index 0 below valid. The
        // rows after the failing one are then not run.
        ASSERT_EQ(alvo->mensagens.size(), 1u);
        EXPECT_EQ(alvo->mensagens[0].texto, u(c.texto));
        EXPECT_EQ(alvo->mensagens[0].tamanho, c.tamanho);
        // Every refusal in the table is expected to sound, which is why Caso has no column for it.
        EXPECT_TRUE(alvo->mensagens[0].som);
    }
    // Nothing of this was written: the items keep their situation.
    EXPECT_EQ(tdb->scalar(u("SELECT string_agg(situacao, '' ORDER BY id_item_tabela_pcp) FROM kaldo_pcp.item_tabela_pcp "
                            "WHERE id_item_tabela_pcp IN (201901, 201902, 290101)")),
              u("AAA"));
}

// The first label has several faults at once, so the test also fixes the order of the checks: the
// product is tested before pieces, tare and expiry. The second shows that the balance check still
// runs after the product check has refused.
TEST_F(ValidationRulesTest, OneMessagePerLabelExceptTheReturnBalance) {
    // Missing product, no pieces, negative tare, a past expiry: only the first is told.
    TEtiqueta e = rotuloBase();
    e.codigoProduto.clear();
    e.qtdPC = 0;
    e.tara = -1;
    e.dataValidade = QDateTime(QDate(2024, 3, 1), QTime(0, 0));
    auto alvo = valida(e);
    EXPECT_FALSE(alvo->ok);
    ASSERT_EQ(alvo->mensagens.size(), 1u);
    EXPECT_EQ(alvo->mensagens[0].texto, u("Informe o Produto!"));

    // A raw-material return is refused on its balance as well.
    e = rotuloBase();
    e.etiquetaRetornoMateriaPrima = true;
    e.idTabelaPcp = 2001;
    e.idItemTabelaPcp.reset();
    // A code made of a blank counts as missing, which causes the first message. The sequence 4001
    // stays filled in, and the balance message still comes with its proper figure.
    e.codigoProduto = QStringLiteral(" ");
    e.sequencialProduto = 4001;
    // 150 kg asked for against the 100 kg that can be returned leaves a shortfall of 50, printed
    // as 50.000Kg in the second message.
    e.pesoRetornoMateriaPrima = 150;
    alvo = valida(e);
    EXPECT_FALSE(alvo->ok);
    ASSERT_EQ(alvo->mensagens.size(), 2u);
    EXPECT_EQ(alvo->mensagens[0].texto, u("Informe o Produto!"));
    EXPECT_EQ(alvo->mensagens[1].texto,
              u("Atenção! Não há saldo para realizar o Retorno de Estoque. Para esta operação é necessário que exista "
                "ao menos 50.000Kg lançados na Entrada da Produção !"));
    EXPECT_EQ(alvo->mensagens[1].tamanho, 25);
}

// Several of the values cleared here, such as zero pieces or a negative tare, refuse an ordinary
// label in the table above. With origin T they are passed over, while the plant code and the dates
// are still checked.
TEST_F(ValidationRulesTest, CarcassRailSkipsOrderLotAndBoxChecks) {
    TEtiqueta e = rotuloBase();
    e.origemProcessoLinha = QStringLiteral("T");
    e.idLinhaProducao = 4;
    e.idTabelaPcp.reset();
    e.idItemTabelaPcp.reset();
    e.numeroLote = 0;
    e.codigoProduto.clear();
    e.qtdPC = 0;
    e.pesoLiquido = 0;
    e.tara = -1;
    // Without the plant code in the barcode the label passes without order or lot.
    auto alvo = valida(e);
    EXPECT_TRUE(alvo->ok);
    EXPECT_TRUE(alvo->mensagens.empty());
    // With it, a line that has a plant code passes; one without is refused.
    e.imprimeCodigoFabricaCodBar = true;
    e.codigoFabricaCodBar = QStringLiteral("4567");
    EXPECT_TRUE(valida(e)->ok);
    e.codigoFabricaCodBar.clear();
    alvo = valida(e);
    EXPECT_FALSE(alvo->ok);
    ASSERT_EQ(alvo->mensagens.size(), 1u);
    EXPECT_EQ(alvo->mensagens[0].tamanho, 20);
    // The dates are checked on the rail too.
    e.imprimeCodigoFabricaCodBar = false;
    // The plant code check has just been switched off, so the date is the reason left to refuse.
    // The message prints the day without the time.
    e.dataValidade = QDateTime(QDate(2024, 3, 10), QTime(11, 59, 59));
    alvo = valida(e);
    ASSERT_EQ(alvo->mensagens.size(), 1u);
    EXPECT_EQ(alvo->mensagens[0].texto, u("Data de Validade(10/03/2024) inválida!!"));
}

// Moves the pinned clock under an unchanged label, so a different result can come from the server
// time alone.
TEST_F(ValidationRulesTest, ExpiryAgainstTheServerTimeOfEachLabel) {
    TEtiqueta e = rotuloBase();
    e.dataValidade = QDateTime(QDate(2024, 3, 11), QTime(0, 0));
    EXPECT_TRUE(valida(e)->ok);
    // The clock is read anew for every label: after midnight tomorrow's expiry is past.
    tdb->pinClock(QStringLiteral("2024-03-11 00:00:00"));
    // Expiry and clock are equal here and the label passes; one second later it is refused. The
    // comparison therefore includes the time of day, and an expiry is refused when it is earlier
    // than the clock.
    EXPECT_TRUE(valida(e)->ok);
    tdb->pinClock(QStringLiteral("2024-03-11 00:00:01"));
    auto alvo = valida(e);
    EXPECT_FALSE(alvo->ok);
    ASSERT_EQ(alvo->mensagens.size(), 1u);
    EXPECT_EQ(alvo->mensagens[0].texto, u("Data de Validade(11/03/2024) inválida!!"));
    // The latest production date moves with the clock as well (2 future-stock days).
    e = rotuloBase();
    e.validarDataValidade = true;
    // An expiry well ahead keeps that check from refusing, so the calls below depend on the
    // production date.
    e.dataValidade = QDateTime(QDate(2024, 4, 30), QTime(0, 0));
    // The clock is now on 11 March, and 2 days more make 13 March the last possible day. In the
    // table above this same date is refused, because there the limit is 12 March.
    e.dataProducao = QDateTime(QDate(2024, 3, 13), QTime(0, 0));
    EXPECT_TRUE(valida(e)->ok);
    // Without the parameter row nothing limits the date.
    tdb->exec(u("DELETE FROM kaldo_mat.parametro_materiais"));
    e.dataProducao = QDateTime(QDate(2025, 1, 1), QTime(0, 0));
    EXPECT_TRUE(valida(e)->ok);
    // The suite shares the database, so the row is restored for the other tests. The check just
    // before is an EXPECT, which carries on after a failure; an ASSERT there could leave the row
    // deleted.
    tdb->exec(u("INSERT INTO kaldo_mat.parametro_materiais (codigo_empresa, dias_futuros_estoque) VALUES (1, 2)"));
}

// Tests the lookup on its own first, then its effect on a label, where the balance may or may not
// apply depending on the unit.
TEST_F(ValidationRulesTest, TracedReceiptRecord) {
    labels::TRastreioOrigem r = labels::BuscaRastreioOrigem(1);
    EXPECT_EQ(r.idRastreioOrigem, 1);
    EXPECT_EQ(r.idOrdemRecebimento, 1);
    EXPECT_EQ(r.dataRecebimento, QDateTime(QDate(2024, 3, 5), QTime(9, 30)));
    EXPECT_DOUBLE_EQ(r.pesoRecepcionado, 100);
    EXPECT_DOUBLE_EQ(r.pesoProduzido, 98);
    // The balance is the received weight less the produced weight: 100 - 98 = 2 kg.
    EXPECT_DOUBLE_EQ(r.saldoProduzir, 2);
    EXPECT_EQ(r.unidadeMedida, u("KG"));
    // Boxes returned to stock or booked as receipts do not count as produced.
    tdb->exec(u("INSERT INTO kaldo_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, sequencial_produto, peso, "
                "id_rastreio_origem, id_item_lote_devolucao) VALUES (929000001, 2019, 1006, 7, 1, 55);"
                "INSERT INTO kaldo_pcp.lote_entrada (id_lote_entrada, sequencial_produto, peso, id_rastreio_origem) "
                "VALUES (929000002, 1006, 9, 1)"));
    // Both new boxes name receipt item 1, but one carries id_item_lote_devolucao and the other has
    // no order. If they counted, their 7 and 9 kg would take the balance from 2 to -14.
    r = labels::BuscaRastreioOrigem(1);
    EXPECT_DOUBLE_EQ(r.saldoProduzir, 2);
    // The boxes are removed again so that other tests find the receipt as it was.
    tdb->exec(u("DELETE FROM kaldo_pcp.lote_entrada WHERE id_lote_entrada IN (929000001, 929000002)"));
    // Unknown and ignored items give a record of zeros.
    for (double id : {424242.0, 3.0}) {
        // 424242 has no row, and 3 was inserted with ignorar_recepcao 1. The id 0 is what tells
        // such a record from a real receipt whose balance happens to be zero.
        r = labels::BuscaRastreioOrigem(id);
        EXPECT_EQ(r.idRastreioOrigem, 0);
        EXPECT_EQ(r.saldoProduzir, 0);
        EXPECT_TRUE(r.unidadeMedida.isEmpty());
        EXPECT_FALSE(r.dataRecebimento.isValid());
    }
    // A receipt in units is never refused, whatever its balance; a return is held to it in kilograms.
    TEtiqueta e = rotuloBase();
    e.idRastreioOrigem = 2;
    // A weight far beyond what any balance here could cover still passes, because receipt item 2
    // holds a product measured in 'un'.
    e.pesoLiquido = 1e6;
    EXPECT_TRUE(valida(e)->ok);
    // (order 2001 has 100 kg of returnable forequarter left, so only the receipt refuses)
    e = rotuloBase();
    e.idTabelaPcp = 2001;
    e.idItemTabelaPcp.reset();
    e.codigoProduto = QStringLiteral("4001");
    e.sequencialProduto = 4001;
    e.idRastreioOrigem = 1;
    e.etiquetaRetornoMateriaPrima = true;
    // For a return it is this weight that is held against the receipt: 2.5 exceeds the 2 kg left,
    // whereas the 0.5 in pesoLiquido would fit.
    e.pesoRetornoMateriaPrima = 2.5;
    e.pesoLiquido = 0.5;
    auto alvo = valida(e);
    EXPECT_FALSE(alvo->ok);
    ASSERT_EQ(alvo->mensagens.size(), 1u);
    // Comparing the start is enough to tell this message from the one about the return balance;
    // the table above holds its full text with the figures.
    EXPECT_TRUE(alvo->mensagens[0].texto.startsWith(u("Atenção! Saldo a produzir insuficiente!")));
    // A return equal to the balance passes. Nothing else changes, which confirms that the receipt
    // was the sole reason for the refusal.
    e.pesoRetornoMateriaPrima = 2;
    EXPECT_TRUE(valida(e)->ok);
}

}  // namespace

// The product entry on the demo plant: portioned labels, refusals that leave nothing
// loaded, piece proposals, weight limits, description size, print-date switches of
// the destination, industrial-container tare.
#include "produto_fixture.h"
#include "ui/common/TF_ImpressaoEtiquetasMensagem.h"

#include "devices/CodigosLidos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QFrame>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

namespace {

// Opening the station, entering codes and answering messages come from the shared fixture. The
// tests change rows of the same demo plant and put them back, most often straight after the entry
// and before the first ASSERT, so that a failed check does not leave altered data for the next
// test.
class ProdutoEntradaTest : public ProdutoFixture {};

// "F", product 00001001, gross 020.500 kg, net 019.750 kg, 12 pieces, 09/03/2024.
const QString kPorcionado = QStringLiteral("F0000100102050001975001209032024");

// Pure decoding, so neither station nor database is needed.
TEST(CodigosLidosTest, PortionedLabelLayout) {
    // 1 letter, 8 digits of product, 6 of gross and 6 of net weight in grams, 3 of pieces and 8 of
    // date add up to 32. So 020500 becomes 20.5 kg.
    ASSERT_EQ(kPorcionado.size(), 32);
    const auto e = devices::DecodificaEtiquetaPorcionado(kPorcionado);
    // Asserted because the value is dereferenced below.
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->codigoProduto, 1001);
    EXPECT_DOUBLE_EQ(e->pesoBruto, 20.5);
    EXPECT_DOUBLE_EQ(e->pesoLiquido, 19.75);
    EXPECT_EQ(e->quantidadePeca, 12);
    // The date is written day, month, year: 09032024 is 9 March 2024.
    EXPECT_EQ(e->dataProducao.date(), QDate(2024, 3, 9));
    // Short, not digits, a day that does not exist, a blank in a field.
    for (const QString& ruim :
         {kPorcionado.left(31), QStringLiteral("F00001001020A0001975001209032024"),
          QStringLiteral("F0000100102050001975001231022024"), QStringLiteral("F0000100102050001975001209 32024"),
          QStringLiteral("F000010010205000197500-209032024")})
        EXPECT_FALSE(devices::DecodificaEtiquetaPorcionado(ruim).has_value()) << ruim.toStdString();

    // Item 200303 and product 4101 are taken from the front of the label; the digits after them
    // tell single labels apart. With one character missing, as in the last check of this group,
    // nothing is decoded.
    const auto i = devices::DecodificaEtiquetaInterna(QStringLiteral("0000200303000041010007"));
    ASSERT_TRUE(i.has_value());
    EXPECT_EQ(i->idItemTabelaPcp, 200303);
    EXPECT_EQ(i->codigoProduto, 4101);
    EXPECT_FALSE(devices::DecodificaEtiquetaInterna(QStringLiteral("000020030300004101000")).has_value());

    // "OP0000020055001" splits into the type OP, nine digits of order and the product 5001. A text
    // without OP is taken whole as the order, although tipo still holds its first two characters:
    // "2005" gives "20" and "2005".
    struct Caso { const char* texto; const char* tipo; const char* ordem; const char* produto; };
    const Caso casos[] = {
        {"OP0000020055001", "OP", "000002005", "5001"},
        {"OP000002005", "OP", "000002005", ""},
        {"2005", "20", "2005", ""},
    };
    for (const auto& c : casos) {
        const auto e2 = devices::DivideEtiquetaOrdem(QLatin1String(c.texto));
        EXPECT_EQ(e2.tipo, QLatin1String(c.tipo));
        EXPECT_EQ(e2.ordem, QLatin1String(c.ordem));
        EXPECT_EQ(e2.codigoProduto, QLatin1String(c.produto));
    }
    // A letter or a missing text gives no number at all, while leading zeros are dropped.
    EXPECT_FALSE(devices::NumeroOrdem(QStringLiteral("20X5")).has_value());
    EXPECT_FALSE(devices::NumeroOrdem(QString()).has_value());
    EXPECT_EQ(*devices::NumeroOrdem(QStringLiteral("000002005")), 2005);
}

TEST_F(ProdutoEntradaTest, PortionedLabelLoadsItsProductWeightsAndDate) {
    ui::ScriptedDialogs dialogs;
    auto* s = abre(1);
    // The label's product typed by hand first: the label is a new entry all the same.
    entra(QStringLiteral("1001"));
    // This is the proposal for a typed product; the 12 expected further down shows that the
    // label's own count replaced it.
    EXPECT_EQ(s->AdrockSpinEdit1->value(), 10);
    // Coming back to the field is a separate step, as it is for the operator.
    ui::guarded(s, [&] { s->Edit2Enter(); });
    entra(kPorcionado);
    EXPECT_EQ(dialogs.count(), 0);
    EXPECT_TRUE(s->produtoEmProducao.leituraEtiquetaPorcionado);
    // The field keeps the whole label text, while the product code in use is the short one cut out
    // of it.
    EXPECT_EQ(s->produtoEmProducao.codigo_produto_new, QStringLiteral("1001"));
    EXPECT_EQ(s->Edit2->text(), kPorcionado);
    EXPECT_EQ(s->ordemAtual(), 2001);
    EXPECT_EQ(s->Label5->text(), QStringLiteral("Picanha Bovina Resfriada"));
    EXPECT_DOUBLE_EQ(s->produtoEmProducao.etiquetaPorcionado.pesoBruto, 20.5);
    EXPECT_DOUBLE_EQ(s->produtoEmProducao.etiquetaPorcionado.pesoLiquido, 19.75);
    EXPECT_EQ(s->AdrockSpinEdit1->value(), 12);
    // Pieces and date come from the label, so both are locked and the date is marked as held.
    EXPECT_TRUE(s->AdrockSpinEdit1->isReadOnly());
    EXPECT_EQ(s->AdrockDateTimeEdit1->date(), QDate(2024, 3, 9));
    EXPECT_FALSE(s->AdrockDateTimeEdit1->isEnabled());
    EXPECT_TRUE(s->cbDataFixa->isChecked());

    // One character short: refused, the selector cleared, nothing of it loaded.
    QList<int> tamanhos;
    // The message opens inside the entry, so its answer has to be queued beforehand.
    dialogs.run(aceita(tamanhos));
    // Even at 31 characters the text must be refused as a portioned label, not looked up as an
    // ordinary product code.
    entra(kPorcionado.left(31));
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_TRUE(dialogs.last().contains(QStringLiteral("Código de Barras de Porcionados inválido!")));
    EXPECT_EQ(tamanhos, QList<int>{15});
    // Index -1 means no order is selected; the checks after it make sure that nothing survives
    // from the valid label read before.
    EXPECT_EQ(s->cmbPrioridadeOP->currentIndex(), -1);
    EXPECT_TRUE(s->Label5->text().isEmpty());
    EXPECT_EQ(s->AdrockSpinEdit1->value(), 0);
    EXPECT_FALSE(s->produtoEmProducao.consultaDetalhes().active());
    EXPECT_FALSE(s->produtoEmProducao.leituraEtiquetaPorcionado);

    // A label whose date does not exist is no product 0.
    dialogs.accept();
    // The length is right and only the date, 31/02/2024, is impossible. The dialog count includes
    // the message before it, hence 2.
    entra(QStringLiteral("F0000100102050001975001231022024"));
    ASSERT_EQ(dialogs.count(), 2);
    EXPECT_TRUE(dialogs.last().contains(QStringLiteral("Código de Barras de Porcionados inválido!")));
    EXPECT_EQ(dialogs.unexpected(), 0);
}

TEST_F(ProdutoEntradaTest, RefusalsLeaveNothingLoadedAndAreCheckedAgain) {
    // Each case gives the line, a product it accepts, the code to be refused, the message and its
    // font size.
    struct Caso { int linha; const char* bom; const char* codigo; const char* texto; int tamanho; };
    const Caso casos[] = {
        {1, "1001", "1003", "O Produto informado está bloqueado. Verifique!", 15},
        {3, "3001", "4103", "É necessário configurar o código EAN no Cadastro de Produto!", 15},
        {6, "6001", "6002", "Parametro Lote Inválido!\nVerifique se a Descrição esta informada no Lote: 41", 18},
        {4, "4001", "1002", "Este Produto não pertence à Linha de Produto Carne com Osso!", 11},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo);
        // Created anew for each case so that the window count starts at zero.
        ui::ScriptedDialogs dialogs;
        auto* s = abre(c.linha);
        // A valid product is loaded first; otherwise the empty fields checked below would prove
        // nothing about clearing.
        entra(QLatin1String(c.bom));
        ASSERT_EQ(dialogs.count(), 0);
        ASSERT_FALSE(s->Label5->text().isEmpty());
        // Entering the same product again normally keeps what is loaded. A refused code must not
        // count as already entered, so the second try has to bring the message again.
        for (int vez = 1; vez <= 2; ++vez) {
            QList<int> tamanhos;
            dialogs.run(aceita(tamanhos));
            // The refusal has to switch this off and stop the timer, or weighing would go on
            // without a product.
            s->b_Liga->setChecked(true);  // a weighing cycle under way
            entra(QLatin1String(c.codigo));
            ASSERT_EQ(dialogs.count(), vez);  // the second try is checked again
            EXPECT_FALSE(s->b_Liga->isChecked());
            EXPECT_FALSE(s->Timer2->isActive());
            EXPECT_TRUE(dialogs.last().contains(QString::fromUtf8(c.texto)));
            EXPECT_EQ(tamanhos, QList<int>{c.tamanho});
            EXPECT_TRUE(s->Label5->text().isEmpty());
            EXPECT_EQ(s->AdrockSpinEdit1->value(), 0);
            EXPECT_FALSE(s->produtoEmProducao.consultaDetalhes().active());
            EXPECT_TRUE(s->Label22->text().isEmpty());
            EXPECT_TRUE(s->Label16->text().isEmpty());
            EXPECT_FALSE(s->BitBtn3->isEnabled());
        }
        // The next case opens its own screen, perhaps on another line, so this one is closed
        // first.
        screen.reset();
    }
}

// Unlike the refusals above, this message is a warning: once it is accepted the product stays
// loaded.
TEST_F(ProdutoEntradaTest, ProductWithoutPackagingIsToldAndLoaded) {
    ui::ScriptedDialogs dialogs;
    QList<int> tamanhos;
    dialogs.run(aceita(tamanhos));
    auto* s = abre(3);
    entra(QStringLiteral("4102"));
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_TRUE(dialogs.last().contains(QStringLiteral("Este produto não possui embalagem! Favor rever o cadastro!")));
    EXPECT_EQ(tamanhos, QList<int>{13});
    EXPECT_EQ(s->Label5->text(), QStringLiteral("Rabo Bovino Congelado"));
    // The line has the piece count fixed at one.
    EXPECT_EQ(s->AdrockSpinEdit1->value(), 1);
    EXPECT_TRUE(s->AdrockSpinEdit1->isReadOnly());
}

TEST_F(ProdutoEntradaTest, ProductOutsideTheOrderAsksToReplaceIt) {
    // With origin 'E' on item 200101, product 1001 no longer counts as part of the order, which
    // brings up the question. The origin is put back right after the entry.
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.item_tabela_pcp SET origem = 'E' WHERE id_item_tabela_pcp = 200101"));
    ui::ScriptedDialogs dialogs;
    QList<int> tamanhos;
    auto* s = abre(1);
    // The font size is read before the window closes, and rejecting stands for "No".
    dialogs.answer(QDialog::Rejected, [&](QDialog* d) {
        tamanhos << tamanho(d);
        d->reject();
    });
    entra(QStringLiteral("1001"));
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.item_tabela_pcp SET origem = 'P' WHERE id_item_tabela_pcp = 200101"));
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_TRUE(dialogs.last().contains(QStringLiteral("Produto Inexistente nesta Ordem de Produção! Deseja substituí-la?")));
    EXPECT_EQ(tamanhos, QList<int>{13});
    // Answering "No" must leave neither product nor pieces, and the order query has to be closed
    // too.
    EXPECT_TRUE(s->Label5->text().isEmpty());
    EXPECT_EQ(s->AdrockSpinEdit1->value(), 0);
    EXPECT_FALSE(s->CheckBox5->isEnabled());
    EXPECT_FALSE(s->ordemSelecionada.consultaPrioridade().active());
}

// Yes to replacing the order, but the product's items were closed meanwhile (another
// station reached their quantities): no other order, and the operator is told so.
TEST_F(ProdutoEntradaTest, ReplacingTheOrderFindsNoOtherOneAndSaysSo) {
    // The same change as in the test before brings up the question; this time it is answered with
    // "Yes".
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.item_tabela_pcp SET origem = 'E' WHERE id_item_tabela_pcp = 200101"));
    const QString itens = QStringLiteral("SELECT id_item_tabela_pcp FROM kaldo_pcp.item_tabela_pcp WHERE "
                                         "sequencial_produto = 1001 AND situacao = 'A'");
    // The ids are saved while the items are still open, because the query filters on that state
    // and would no longer find them once they are closed. The same list later reopens exactly
    // these items.
    const QString abertos = tdb->scalar(QStringLiteral("SELECT string_agg(id_item_tabela_pcp::text, ',') FROM (%1) x")
                                            .arg(itens));
    ui::ScriptedDialogs dialogs;
    QList<int> tamanhos;
    auto* s = abre(1);
    // The items are closed while the question is on screen: the entry still found them open, but
    // the search after "Yes" does not.
    dialogs.run([&](QDialog* d) {
        tdb->exec(QStringLiteral("UPDATE kaldo_pcp.item_tabela_pcp SET situacao = 'C' WHERE id_item_tabela_pcp IN (%1)")
                      .arg(abertos));
        auto* m = qobject_cast<TF_ImpressaoEtiquetasMensagem*>(d);
        ASSERT_NE(m, nullptr);
        // The window's own button is used, so the answer takes the operator's path and not a bare
        // accept.
        m->SpeedButton2Click();  // "Sim"
    });
    // Only the second window records its size, hence a single 13 below.
    dialogs.run(aceita(tamanhos));
    entra(QStringLiteral("1001"));
    // Both changes are undone before the first ASSERT that could leave the test.
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.item_tabela_pcp SET situacao = 'A' WHERE id_item_tabela_pcp IN (%1)")
                  .arg(abertos));
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.item_tabela_pcp SET origem = 'P' WHERE id_item_tabela_pcp = 200101"));
    ASSERT_EQ(dialogs.count(), 2);
    EXPECT_TRUE(dialogs.last().contains(QStringLiteral("Produto não Encontrado para esta Opção!")));
    EXPECT_EQ(tamanhos, QList<int>{13});
    EXPECT_TRUE(s->Label5->text().isEmpty());
    EXPECT_EQ(dialogs.unexpected(), 0);
}

TEST_F(ProdutoEntradaTest, PiecesProposalKeptOnReentryOfTheSameProduct) {
    // Contrafilé's item of the order worked on asks for exactly 6 pieces.
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.item_tabela_pcp SET qtd_minima_pecas = 6, qtd_maxima_pecas = 6 "
                             "WHERE id_item_tabela_pcp = 200102"));
    ui::ScriptedDialogs dialogs;
    auto* s = abre(1);
    // Picanha: 8 to 12 pieces, so the packing quantity.
    entra(QStringLiteral("1001"));
    // With a range of 8 to 12 there is no single right count, so the packing quantity of 10 is
    // proposed and may be changed.
    EXPECT_EQ(s->AdrockSpinEdit1->value(), 10);
    EXPECT_FALSE(s->AdrockSpinEdit1->isReadOnly());
    entra(QStringLiteral("1002"));
    EXPECT_EQ(s->itemAtual(), QStringLiteral("200102"));  // the order picked for Picanha makes it too
    // Minimum and maximum are both 6, so that number is proposed instead of the packing quantity.
    EXPECT_EQ(s->AdrockSpinEdit1->value(), 6);

    // The operator types 7, comes back to the field and enters the same product.
    s->AdrockSpinEdit1->setValue(7);
    ASSERT_TRUE(ui::guarded(s, [&] { s->Edit2Enter(); }));
    entra(QStringLiteral("1002"));
    EXPECT_EQ(s->AdrockSpinEdit1->value(), 7);
    // Another product gets its own proposal.
    ASSERT_TRUE(ui::guarded(s, [&] { s->Edit2Enter(); }));
    // A different product drops the typed 7 and gets the packing quantity again.
    entra(QStringLiteral("1001"));
    EXPECT_EQ(s->AdrockSpinEdit1->value(), 10);
    EXPECT_EQ(dialogs.count(), 0);
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.item_tabela_pcp SET qtd_minima_pecas = 0, qtd_maxima_pecas = 0 "
                             "WHERE id_item_tabela_pcp = 200102"));
}

TEST_F(ProdutoEntradaTest, WeightLimitsByOrigin) {
    struct Caso { int linha; const char* produto; const char* limites; double maximo; double minimo; };
    const Caso casos[] = {
        {1, "1001", nullptr, 20 * 1.7, 20 * 0.7},    // gross 20 kg, no item limits
        {1, "1001", "24, 16", 24, 16},               // the item's limits
        {4, "4001", nullptr, 90 * 1.9, 90 * 0.9},    // carcass rail: gross 90 kg
        {4, "4001", "100, 85", 90 * 1.9, 90 * 0.9},  // item limits do not count there
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.produto);
        // The item belonging to the product's order on each line, so that the limits are written
        // where the entry would look for them.
        const char* item = c.linha == 1 ? "200101" : "200401";
        // The text holds the maximum first and goes into the statement as it is. A null leaves the
        // item without limits.
        if (c.limites)
            tdb->exec(QStringLiteral("UPDATE kaldo_pcp.item_tabela_pcp SET (limite_maximo_peso, limite_minimo_peso) "
                                     "= (%1) WHERE id_item_tabela_pcp = %2").arg(QLatin1String(c.limites), QLatin1String(item)));
        ui::ScriptedDialogs dialogs;
        auto* s = abre(c.linha);
        entra(QLatin1String(c.produto));
        // The limits are cleared as soon as the entry has worked out its values, since the next
        // case may expect an item without any.
        tdb->exec(QStringLiteral("UPDATE kaldo_pcp.item_tabela_pcp SET limite_maximo_peso = NULL, limite_minimo_peso = NULL "
                                 "WHERE id_item_tabela_pcp = %1").arg(QLatin1String(item)));
        EXPECT_EQ(dialogs.count(), 0);
        EXPECT_DOUBLE_EQ(s->produtoEmProducao.peso_maximo, c.maximo);
        EXPECT_DOUBLE_EQ(s->produtoEmProducao.peso_minimo, c.minimo);
        screen.reset();
    }
}

TEST_F(ProdutoEntradaTest, DescriptionSizeFollowsItsLength) {
    struct Caso { const char* descricao; int pontos; };
    // Longer descriptions get a smaller font so that they fit: 24 characters give 24 points, 37
    // give 21 and 49 give 18.
    const Caso casos[] = {
        {"Picanha Bovina Resfriada", 24},                              // 24 characters
        {"Picanha Bovina Resfriada Maturada 21d", 21},                  // 37
        {"Picanha Bovina Resfriada Maturada 21 dias Premium", 18},      // 49
    };
    ui::ScriptedDialogs dialogs;
    auto* s = abre(1);
    for (const auto& c : casos) {
        tdb->exec(QStringLiteral("UPDATE kaldo_ven.produto SET descricao = '%1' WHERE sequencial_produto = 1001")
                      .arg(QLatin1String(c.descricao)));
        // Entering another product in between makes 1001 a new entry, so the changed description
        // is loaded from the database.
        entra(QStringLiteral("1002"));
        entra(QStringLiteral("1001"));
        EXPECT_EQ(s->Label5->text(), QLatin1String(c.descricao));
        // Qt applies style sheet fonts when a widget is polished; without this the font read next
        // could still be the old one.
        s->Label5->ensurePolished();
        EXPECT_EQ(s->Label5->font().pointSize(), c.pontos) << c.descricao;
    }
    tdb->exec(QStringLiteral("UPDATE kaldo_ven.produto SET descricao = 'Picanha Bovina Resfriada' WHERE sequencial_produto = 1001"));
    EXPECT_EQ(dialogs.count(), 0);
}

TEST_F(ProdutoEntradaTest, LotAndDestinationOfTheItem) {
    ui::ScriptedDialogs dialogs;
    auto* s = abre(1);
    // Domestic: lot 1 of the item, no piece control, the date of the day.
    entra(QStringLiteral("1001"));
    EXPECT_EQ(s->Label22->text(), QStringLiteral("1"));
    EXPECT_EQ(s->Label16->text(), QStringLiteral("Lote Produção Desossa"));
    // Label texts and the lot kept for the box are checked separately, because the box is booked
    // from the latter.
    EXPECT_EQ(s->loteDaCaixa.lote().idParametroLote, 1);
    EXPECT_EQ(s->loteDaCaixa.lote().operacao, QStringLiteral("PR"));
    EXPECT_FALSE(s->produtoEmProducao.utilizaControlePC);
    EXPECT_FALSE(s->produtoEmProducao.DataProducaoDataAbate);
    EXPECT_TRUE(s->gbRastreabilidadePc->isHidden());
    EXPECT_EQ(s->AdrockDateTimeEdit1->date(), QDate(2024, 3, 10));
    EXPECT_FALSE(s->Checkbox_Data->isEnabled());  // the line does not let the date change
    screen.reset();

    // The export order first: its destination controls pieces and prints the
    // slaughter date; its boxes need internal labels (window cancelled here).
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.tabela_pcp SET prioridade = 0 WHERE id_tabela_pcp = 2011"));
    // A new screen is opened after the priority change so that order 2011 comes first in its list.
    s = abre(1);
    // This answers the reading window for the internal labels that the export order asks for.
    dialogs.reject();
    entra(QStringLiteral("1001"));
    // Set back straight after the entry; the order already picked on the screen stays 2011.
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.tabela_pcp SET prioridade = 2 WHERE id_tabela_pcp = 2011"));
    EXPECT_EQ(s->ordemAtual(), 2011);
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.last().objectName, QStringLiteral("F_ImpressaoEtiquetaConferencia"));
    EXPECT_TRUE(s->produtoEmProducao.vProdutoExigeLeituraEtiqueta);
    EXPECT_TRUE(s->produtoEmProducao.utilizaControlePC);
    EXPECT_TRUE(s->produtoEmProducao.DataProducaoDataAbate);
    EXPECT_FALSE(s->gbRastreabilidadePc->isHidden());
    // The slaughter date, two days before the working day, must reach both the date field and the
    // station's own data.
    EXPECT_EQ(s->AdrockDateTimeEdit1->date(), QDate(2024, 3, 8));
    EXPECT_EQ(s->ctx.p_data, QDate(2024, 3, 8));
}

TEST_F(ProdutoEntradaTest, IndustrialContainerTare) {
    ui::ScriptedDialogs dialogs;
    auto* s = abre(5, 5);  // Embutidos em Etapas, stuffing
    entra(QStringLiteral("5003"));
    ASSERT_EQ(dialogs.count(), 0);
    EXPECT_FALSE(s->pnlTaraRecipienteIndustrial->isHidden());
    EXPECT_TRUE(s->B_Tara->isEnabled());
    // The group box is 30 pixels taller with the tare panel than without it; compare the 144
    // below.
    EXPECT_EQ(s->GroupBox2->maximumHeight(), 174);
    ASSERT_EQ(s->cmbRecipienteIndustrial->count(), 3);
    EXPECT_EQ(s->cmbRecipienteIndustrial->currentIndex(), 0);
    EXPECT_DOUBLE_EQ(s->produtoEmProducao.vtaraVara, 0.35);

    // The total is the container's weight plus rods times 0.35 kg: 10 rods on the 38.5 kg cart
    // give 38.5 + 3.5 = 42.0. Text that is not a whole number counts as no rods, so 2.5 on the
    // 45.2 kg cart leaves 45.2.
    struct Passo { const char* varas; int recipiente; double total; double varasKg; const char* lblRecipiente; const char* lblVara; };
    const Passo passos[] = {
        {"10", 0, 42.0, 3.5, "38.500", "3.500"},   // 10 rods on the 38.5 kg cart
        {"10", 1, 48.7, 3.5, "45.200", "3.500"},   // the 45.2 kg cart
        {"2.5", 1, 45.2, 0, "45.200", "0.000"},    // not a whole number: no rods
        {"abc", 2, 52.0, 0, "52.000", "0.000"},
    };
    for (const auto& p : passos) {
        SCOPED_TRACE(p.varas);
        s->edtVaras->setText(QLatin1String(p.varas));
        s->cmbRecipienteIndustrial->setCurrentIndex(p.recipiente);
        // Qt emits activated for a choice made by the user, not for setCurrentIndex, so the signal
        // is sent by hand.
        emit s->cmbRecipienteIndustrial->activated(p.recipiente);
        ASSERT_TRUE(ui::guarded(s, [&] { s->edtVarasExit(); }));
        // Sums of decimal fractions are not exact in binary, hence the small tolerance.
        EXPECT_NEAR(s->pesagem.taraTotalRecipiente(), p.total, 1e-9);
        EXPECT_NEAR(s->pesagem.tara().taraTotalVara, p.varasKg, 1e-9);
        EXPECT_EQ(s->lblTaraRecipiente->text(), QLatin1String(p.lblRecipiente));
        EXPECT_EQ(s->lblTaraVara->text(), QLatin1String(p.lblVara));
    }

    // The container and rods of the line's latest box of today are proposed.
    tdb->exec(QStringLiteral(
        "INSERT INTO kaldo_pcp.lote_entrada (id_lote_entrada, id_linha_producao, sequencial_produto, data_producao, "
        "qtde_vara, id_recipiente_industrial) VALUES "
        "(990000001, 5, 5003, '2024-03-10', 4, 1), (990000002, 5, 5003, '2024-03-10', 12, 3), "
        "(990000003, 5, 5003, '2024-03-09', 8, 2), (990000004, 3, 5003, '2024-03-10', 9, 2)"));
    // A product without an industrial container comes first: it must hide the panel and reset tare
    // and rods, and it makes the next 5003 a new entry.
    entra(QStringLiteral("5002"));
    EXPECT_TRUE(s->pnlTaraRecipienteIndustrial->isHidden());
    EXPECT_FALSE(s->B_Tara->isEnabled());
    EXPECT_EQ(s->GroupBox2->maximumHeight(), 144);
    EXPECT_EQ(s->pesagem.taraTotalRecipiente(), 0);
    EXPECT_EQ(s->edtVaras->text(), QStringLiteral("0"));
    entra(QStringLiteral("5003"));
    // The inserted boxes have done their work once 5003 is entered, so they are removed before the
    // checks.
    tdb->exec(QStringLiteral("DELETE FROM kaldo_pcp.lote_entrada WHERE id_lote_entrada BETWEEN 990000001 AND 990000004"));
    EXPECT_EQ(s->edtVaras->text(), QStringLiteral("12"));
    EXPECT_EQ(s->cmbRecipienteIndustrial->currentText(), QStringLiteral("G01 - Gaiola de Defumação"));
    // The proposal must also enter the tare: 52.0 + 4.2 = 56.2 kg, without the operator touching
    // the fields.
    EXPECT_NEAR(s->pesagem.taraTotalRecipiente(), 52.0 + 12 * 0.35, 1e-9);
    EXPECT_EQ(dialogs.count(), 0);
}

}  // namespace

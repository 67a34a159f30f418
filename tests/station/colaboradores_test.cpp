// The station screen's collaborators on a copy of the demo plant, without a screen:
// each built alone and given values: its main path and a refusal.
#include "db/DataModule.h"
#include "station/LoteDaCaixa.h"
#include "station/LotesAbateDaCaixa.h"
#include "station/ModoEstacao.h"
#include "station/OrdemSelecionada.h"
#include "station/PalletDoItem.h"
#include "station/Pesagem.h"
#include "station/PedidoEtiqueta.h"
#include "station/ProducaoDoTerminal.h"
#include "station/ProdutoEmProducao.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace {

class ColaboradoresTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        tdb = std::make_unique<testsupport::TestDatabase>();
        module = std::make_unique<db::TDataModule_Library>();
        conn = tdb->connect(QStringLiteral("OPERADOR"), testsupport::setting(QStringLiteral("KALDO_DEMO_PASSWORD")));
        module->Database1.adopt(conn);
    }
    static void TearDownTestSuite() {
        module.reset();
        tdb.reset();
    }
    static inline std::unique_ptr<testsupport::TestDatabase> tdb;
    static inline std::unique_ptr<db::TDataModule_Library> module;
    static inline PGconn* conn = nullptr;

    // A box of 10 kg in 4 pieces, as the weighing cycle hands it over.
    static station::DadosPedido caixa() {
        station::DadosPedido d;
        d.codigoEmpresa = 1;
        d.produto.presente = true;
        d.produto.codigoProduto = QStringLiteral("1002");
        d.produto.diasValidade = 30;
        d.dataImpressa = QDate(2024, 3, 10);
        d.dataProducao = QDate(2024, 3, 10);
        d.pesagem.pesoLiquido = 10;
        d.pesagem.quantidade = 4;
        d.pesagem.pecasCampo = 4;
        d.tara.tara = 1.0;
        d.tara.pesoEmbalagemAgregado = 0.2;
        d.tara.taraAgregada = 0.2;
        d.especieMovimento = QStringLiteral("PRD");
        d.especieReprocessamento = QStringLiteral("REP");
        d.especieReclassificacao = QStringLiteral("RCL");
        d.tipoMovimento = 5;
        d.tipoReprocessamento = 7;
        return d;
    }
};

// ---------------------------------------------------------------------------- LoteDaCaixa

TEST_F(ColaboradoresTest, LoteDaCaixaReadsTheParameterOfItsNumber) {
    station::LoteDaCaixa lote;
    lote.defineNumero(QStringLiteral(" 31 "));
    ASSERT_EQ(lote.carregaParametro(1), station::LoteDaCaixa::Carga::Carregado);
    EXPECT_EQ(lote.lote().numero, QStringLiteral("31"));
    EXPECT_EQ(lote.lote().idParametroLote, 31);
    EXPECT_TRUE(lote.lote().validaPeso);
    EXPECT_EQ(lote.lote().validaQtdePeca, 1);
    EXPECT_EQ(lote.lote().sobra, 1);
    EXPECT_EQ(lote.lote().descricao, QStringLiteral("Lote Sobra Desossa"));

    // A reprocessing lot: the request reads its weight check afresh.
    lote.defineDoItem(11, QStringLiteral("RP"), QStringLiteral("11"));
    const station::LoteCaixa& pedido = lote.releParaPedido(1);
    EXPECT_FALSE(pedido.validaPeso);
    EXPECT_EQ(pedido.idParametroLote, 11);
    EXPECT_EQ(pedido.operacao, QStringLiteral("RP"));
}

TEST_F(ColaboradoresTest, LoteDaCaixaRefusesANumberWithoutParameterAndKeepsTheLot) {
    station::LoteDaCaixa lote;
    lote.defineNumero(QStringLiteral("31"));
    ASSERT_EQ(lote.carregaParametro(1), station::LoteDaCaixa::Carga::Carregado);
    lote.defineNumero(QStringLiteral("999"));
    EXPECT_EQ(lote.carregaParametro(1), station::LoteDaCaixa::Carga::Invalido);
    EXPECT_EQ(lote.lote().idParametroLote, 31);  // the parameter read last stays
    for (const char* semNumero : {"", "abc", "0"}) {
        lote.defineNumero(QLatin1String(semNumero));
        EXPECT_EQ(lote.carregaParametro(1), station::LoteDaCaixa::Carga::SemNumero) << semNumero;
    }
    // The lot of another company is none of this line's.
    lote.defineNumero(QStringLiteral("31"));
    EXPECT_EQ(lote.carregaParametro(2), station::LoteDaCaixa::Carga::Invalido);
}

// ---------------------------------------------------------------------------- PedidoEtiqueta

TEST_F(ColaboradoresTest, PedidoEtiquetaBuildsTheBoxFromItsValues) {
    station::DadosPedido d = caixa();
    d.lote.numero = QStringLiteral("1");
    d.lote.idParametroLote = 1;
    d.lote.validaPeso = true;
    d.numeroCaixa = QStringLiteral("000123456");
    labels::TEtiqueta e = station::PedidoEtiqueta::monta(d);
    EXPECT_EQ(e.numeroCaixa, QStringLiteral("000123456"));
    EXPECT_EQ(e.numeroLote, 1);
    EXPECT_EQ(e.idParametroLote, 1);
    EXPECT_TRUE(e.validaPesoMinimoMaximo);
    EXPECT_DOUBLE_EQ(e.pesoLiquido, 10);
    EXPECT_DOUBLE_EQ(e.pesoBruto, 10.2);
    EXPECT_DOUBLE_EQ(e.tara, 1.0);  // 1.0 less the plastic packaging 0.2, plus it back as outer tare
    EXPECT_EQ(e.qtdPC, 4);
    EXPECT_EQ(e.especieMovimento, QStringLiteral("PRD"));
    EXPECT_EQ(e.tipoMovimento, 5);
    EXPECT_EQ(e.dataValidade.date(), QDate(2024, 4, 9));
    EXPECT_FALSE(e.idPallet.has_value());

    // Without a number the sequence gives a new one each time.
    d.numeroCaixa.clear();
    const QString primeiro = station::PedidoEtiqueta::monta(d).numeroCaixa;
    const QString segundo = station::PedidoEtiqueta::monta(d).numeroCaixa;
    EXPECT_FALSE(primeiro.isEmpty());
    EXPECT_NE(primeiro, segundo);

    // A reprocessing lot moves the box as reprocessing; a lot returning raw material
    // per piece labels each piece of a product that asks for it.
    d.lote.operacao = QStringLiteral("RP");
    d.lote.retornoMateriaPrima = true;
    d.produto.retornoPorPeca = true;
    d.idPallet = 77;
    e = station::PedidoEtiqueta::monta(d);
    EXPECT_EQ(e.especieMovimento, QStringLiteral("REP"));
    EXPECT_EQ(e.tipoMovimento, 7);
    EXPECT_DOUBLE_EQ(e.pesoLiquido, 2.5);
    EXPECT_DOUBLE_EQ(e.pesoBruto, 2.55);
    EXPECT_DOUBLE_EQ(e.tara, 0.25);
    EXPECT_EQ(e.qtdPC, 1);
    EXPECT_TRUE(e.etiquetaRetornoMateriaPrima);
    EXPECT_DOUBLE_EQ(e.pesoRetornoMateriaPrima, 10);
    ASSERT_TRUE(e.idPallet.has_value());
    EXPECT_EQ(*e.idPallet, 77);
}

TEST_F(ColaboradoresTest, PedidoEtiquetaRefusesAProductWithoutValidityDays) {
    tdb->exec(QStringLiteral("UPDATE kaldo_ven.produto SET dias_validade = NULL WHERE codigo_produto = '1002'"));
    station::DadosPedido d = caixa();
    d.produto.diasValidade = 0;
    d.numeroCaixa = QStringLiteral("000000001");
    try {
        station::PedidoEtiqueta::monta(d);
        ADD_FAILURE() << "a box without a validity date was built";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QStringLiteral("O produto 1002 não tem dias de validade")), -1);
    }
    tdb->exec(QStringLiteral("UPDATE kaldo_ven.produto SET dias_validade = 30 WHERE codigo_produto = '1002'"));
    // The tendal's labels date by the item's days alone.
    d.origemTela = QStringLiteral("T");
    d.produto.diasValidade = 5;
    EXPECT_EQ(station::PedidoEtiqueta::monta(d).dataValidade.date(), QDate(2024, 3, 15));
}

}  // namespace

// ---------------------------------------------------------------------------- PalletDoItem

namespace {
station::ItemOrdem fraldinha() {
    station::ItemOrdem i;
    i.idTabelaPcp = 2051;
    i.idItemTabelaPcp = 205101;
    i.codigoProduto = QStringLiteral("1451");
    i.imprimeEtiquetaPallet = true;
    i.idLayoutEtiquetaPallet = 451;
    i.quantidadeProduzidaPallet = 3;
    i.unidadeProduzidaPallet = QStringLiteral("Cx");
    return i;
}
}  // namespace

TEST_F(ColaboradoresTest, PalletDoItemOpensClosesAndReopensThePalletsOfItsItem) {
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.pallet SET situacao = 'E' WHERE id_item_tabela_pcp = 205101"));
    station::PalletDoItem pallets;
    pallets.defineTerminal(QStringLiteral("ESTACAO-A"));
    pallets.defineItem(fraldinha());
    pallets.ativa(true);
    EXPECT_TRUE(pallets.temLayout(1));
    EXPECT_EQ(pallets.unidade(), QStringLiteral("Cx"));
    EXPECT_FALSE(pallets.AbreBuscaPallet());  // nothing open yet

    const double p1 = pallets.AbrePallet(QStringLiteral("1451"), 10, 205101);
    ASSERT_GT(p1, 0);
    // A second opening finds the open one instead of opening another.
    EXPECT_EQ(pallets.AbrePallet(QStringLiteral("1451"), 10, 205101), p1);
    ASSERT_TRUE(pallets.AbreBuscaPallet());
    EXPECT_EQ(pallets.idPallet(), p1);
    EXPECT_EQ(pallets.produzido(), 0);
    EXPECT_EQ(pallets.saldo(), 3);
    EXPECT_FALSE(pallets.palletCheio());  // an empty pallet is never full

    ASSERT_TRUE(pallets.ConcluirPallet(p1));
    EXPECT_EQ(tdb->scalar(QStringLiteral("SELECT situacao FROM kaldo_pcp.pallet WHERE id_pallet = %1").arg(p1)),
              QStringLiteral("C"));
    const double p2 = pallets.AbrePallet(QStringLiteral("1451"), 10, 205101);
    ASSERT_TRUE(pallets.AbreBuscaPallet());
    EXPECT_EQ(pallets.idPallet(), p2);
    double anterior = 0, produzido = -1;
    ASSERT_TRUE(pallets.buscaPalletAnterior(p2, anterior, produzido));
    EXPECT_EQ(anterior, p1);
    EXPECT_EQ(produzido, 0);

    // F6: the empty new pallet is dropped and the previous one is open again.
    pallets.defineAnterior(p1);
    ASSERT_TRUE(pallets.reabreAnterior());
    EXPECT_EQ(pallets.idPallet(), p1);
    EXPECT_EQ(tdb->scalar(QStringLiteral("SELECT string_agg(situacao, '' ORDER BY id_pallet) FROM kaldo_pcp.pallet "
                                         "WHERE id_pallet IN (%1, %2)")
                              .arg(p1)
                              .arg(p2)),
              QStringLiteral("IE"));
}

TEST_F(ColaboradoresTest, PalletDoItemRefusesToCloseTwiceOrReopenOverAnOpenPallet) {
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.pallet SET situacao = 'E' WHERE id_item_tabela_pcp = 205101"));
    station::PalletDoItem a, b;
    for (station::PalletDoItem* p : {&a, &b}) {
        p->defineTerminal(QStringLiteral("ESTACAO-A"));
        p->defineItem(fraldinha());
        p->ativa(true);
    }
    const double p1 = a.AbrePallet(QStringLiteral("1451"), 10, 205101);
    ASSERT_TRUE(a.AbreBuscaPallet());
    ASSERT_TRUE(b.AbreBuscaPallet());
    EXPECT_EQ(b.idPallet(), p1);
    EXPECT_TRUE(a.ConcluirPallet(p1));
    EXPECT_FALSE(b.ConcluirPallet(p1));  // closed by the other one: nothing changes
    // The previous pallet is not closed (none is): F6 changes nothing.
    const double p2 = a.AbrePallet(QStringLiteral("1451"), 10, 205101);
    ASSERT_TRUE(a.AbreBuscaPallet());
    a.defineAnterior(p2 + 1000);
    EXPECT_FALSE(a.reabreAnterior());
    EXPECT_EQ(a.idPallet(), p2);
    // An item that does not palletise leaves nothing open.
    station::ItemOrdem sem = fraldinha();
    sem.imprimeEtiquetaPallet = false;
    a.defineItem(sem);
    EXPECT_FALSE(a.ativo());
    EXPECT_EQ(a.idPallet(), 0);
    EXPECT_FALSE(a.AbreBuscaPallet());
}

// ---------------------------------------------------------------------------- Pesagem

TEST_F(ColaboradoresTest, PesagemGivesTheTareOfTheBoxFromItsItemItsCrateAndItsRail) {
    station::Pesagem pesagem;
    station::Pesagem::EntradaTara e;
    e.comProduto = true;
    e.pecas = 0;
    e.codigoProduto = QStringLiteral("1441");
    e.idItemTabelaPcp = 200141;
    ASSERT_TRUE(pesagem.Atualiza_Tara(e));
    EXPECT_NEAR(pesagem.tara().tara, 0.800, 1e-9);  // no item tares: TARA_TOTAL
    EXPECT_TRUE(pesagem.figuras().presente);
    EXPECT_NEAR(pesagem.figuras().pesoEmbalagem, 0.800, 1e-9);
    e.pecas = 20;  // piece wraps of 10 g
    ASSERT_TRUE(pesagem.Atualiza_Tara(e));
    EXPECT_NEAR(pesagem.tara().tara, 1.000, 1e-9);
    pesagem.defineRecipiente(1.2, 0.2);  // industrial container with its rods
    ASSERT_TRUE(pesagem.Atualiza_Tara(e));
    EXPECT_NEAR(pesagem.tara().tara, 2.200, 1e-9);
    EXPECT_NEAR(pesagem.tara().taraTotalVara, 0.2, 1e-9);
    pesagem.defineRecipiente(0, 0);

    // The plastic crate: only its film stays in the tare; the label tare adds it back.
    e.codigoProduto = QStringLiteral("1444");
    e.idItemTabelaPcp = 200144;
    e.pecas = 4;
    ASSERT_TRUE(pesagem.Atualiza_Tara(e));
    EXPECT_EQ(pesagem.utilizaEmbalagemPlastica(), 1);
    EXPECT_NEAR(pesagem.tara().tara, 0.440 - 0.350, 1e-9);
    EXPECT_NEAR(pesagem.tara().taraAgregada, 0.400, 1e-9);
    EXPECT_NEAR(pesagem.tara().taraEtiqueta(), 0.090 - 0.050 + 0.400, 1e-9);
    EXPECT_NEAR(pesagem.brutoPesoPadrao(14.09), 14.09 - 0.050 + 0.400, 1e-9);

    // Bone-in meat: the product's trolley before the company's, the hanger when used.
    e.codigoProduto = QStringLiteral("4441");
    e.idItemTabelaPcp = 200441;
    e.pecas = 1;
    e.carcaca = true;
    e.carretilhaParametros = 2.5;
    e.usaGancheira = true;
    e.gancheiraParametros = 1.0;
    e.gancheiraProduto = 3.0;
    ASSERT_TRUE(pesagem.Atualiza_Tara(e));
    EXPECT_NEAR(pesagem.tara().pesoCarretilha, 2.5, 1e-9);
    EXPECT_NEAR(pesagem.tara().pesoGancheira, 3.0, 1e-9);

    // Nothing open: no tare at all.
    ASSERT_TRUE(pesagem.Atualiza_Tara(station::Pesagem::EntradaTara{}));
    EXPECT_EQ(pesagem.tara().tara, 0);
    EXPECT_FALSE(pesagem.figuras().presente);
}

TEST_F(ColaboradoresTest, PesagemRefusesANegativeTareANegativeWeightAndAWeightOutsideTheBand) {
    station::Pesagem pesagem;
    station::Pesagem::EntradaTara e;
    e.comProduto = true;
    e.pecas = 0;
    e.codigoProduto = QStringLiteral("1441");
    e.idItemTabelaPcp = 200141;
    pesagem.defineRecipiente(-1, 0);  // a misconfigured container
    QString recusa;
    EXPECT_FALSE(pesagem.Atualiza_Tara(e, &recusa));
    EXPECT_TRUE(recusa.startsWith(QStringLiteral("O valor da tara não pode ser menor que zero!")));

    station::Pesagem::Leitura l;
    l.liquido = -0.1;
    auto r = station::Pesagem::confere(l);
    EXPECT_FALSE(r.aceita);
    EXPECT_EQ(r.recusa, QStringLiteral("Peso Líquido inválido!\nVerifique o peso para não ser negativo"));

    // 1442: variable standard weight 12 kg, -0.5 / +0.8; limits are inside.
    l.pesoPadraoVariavel = true;
    l.padrao = 12;
    l.variacaoMinima = 0.5;
    l.variacaoMaxima = 0.8;
    l.pesoPadraoProduto = 12;
    struct Caso { double liquido; bool aceita; };
    for (const Caso c : {Caso{11.499, false}, Caso{11.5, true}, Caso{12.8, true}, Caso{12.801, false}}) {
        l.liquido = c.liquido;
        r = station::Pesagem::confere(l);
        EXPECT_EQ(r.aceita, c.aceita) << c.liquido;
        EXPECT_EQ(r.foraDaFaixa, !c.aceita) << c.liquido;
        if (c.aceita) {
            EXPECT_EQ(r.pesagem.pesoLiquido, 12);  // the standard weight is recorded
            EXPECT_EQ(r.pesagem.pesoPadraoReal, c.liquido);
        } else {
            EXPECT_EQ(r.recusa, QStringLiteral("Peso Líquido Inválido\nDeve estar entre 11.500 Kg e 12.800 Kg !"));
        }
    }
}

// ---------------------------------------------------------------------------- ModoEstacao

TEST(ModoEstacaoTest, WeighingStopsAndGoesOnThroughNamedSteps) {
    using Motivo = station::ModoEstacao::Motivo;
    station::ModoEstacao modo;
    EXPECT_FALSE(modo.producao());
    EXPECT_FALSE(modo.pesagemAtiva());
    modo.iniciaProducao();
    EXPECT_TRUE(modo.producao());
    EXPECT_FALSE(modo.pesagemAtiva());  // until the scale is connected
    modo.retomaPesagem(Motivo::Inicio);
    EXPECT_TRUE(modo.pesagemAtiva());
    modo.suspendePesagem(Motivo::Lote);
    EXPECT_FALSE(modo.pesagemAtiva());
    EXPECT_EQ(modo.ultimoMotivo(), Motivo::Lote);
    modo.retomaPesagem(Motivo::Lote);
    EXPECT_TRUE(modo.pesagemAtiva());
    modo.sincronizaComBalanca(false);
    EXPECT_FALSE(modo.pesagemAtiva());

    // A reversal and a second copy end with production; weighing state is not theirs.
    modo.iniciaEstorno();
    modo.iniciaSegundaVia();
    modo.encerraProducao();
    EXPECT_FALSE(modo.producao());
    EXPECT_FALSE(modo.estorno());
    EXPECT_TRUE(modo.segundaVia());  // a second copy ends with its label, not with production
    modo.encerraSegundaVia();
    EXPECT_FALSE(modo.segundaVia());
}

// ---------------------------------------------------------------------------- OrdemSelecionada

TEST_F(ColaboradoresTest, OrdemSelecionadaListsTheOrdersOfAProductAndKeepsThePickWhenReadAgain) {
    station::OrdemSelecionada ordem;
    QList<station::ItemOrdem> anunciados;
    ordem.aoMudarItem = [&](const station::ItemOrdem& i, bool) { anunciados.append(i); };

    ASSERT_TRUE(ordem.prioridade(QStringLiteral("1002"), 1, 0));
    EXPECT_GT(ordem.idTabelaPcp(), 0);
    ordem.preencheCandidatos(station::OrdemSelecionada::Fonte::Prioridade);
    ordem.reabre(QStringLiteral("1002"), 1);
    ASSERT_GE(ordem.linhas(), 2);
    EXPECT_EQ(ordem.atual(), 0);
    const QList<station::ItemOrdem> itens = ordem.itens();
    ASSERT_EQ(itens.size(), ordem.linhas());
    for (const station::ItemOrdem& i : itens)
        EXPECT_EQ(i.codigoProduto, QStringLiteral("1002"));
    EXPECT_EQ(ordem.atual(), 0);  // listing moved nothing

    // The operator picks the last row; the list read again keeps it, and nobody hears
    // of a first row on the way.
    ASSERT_TRUE(ordem.seleciona(ordem.linhas() - 1));
    const station::ItemOrdem escolhido = ordem.item();
    EXPECT_EQ(escolhido.idTabelaPcp, itens.last().idTabelaPcp);
    ordem.refaz(QStringLiteral("1002"), 1);
    EXPECT_EQ(ordem.item(), escolhido);
    EXPECT_TRUE(anunciados.isEmpty());
    ordem.anunciaItem();
    ASSERT_EQ(anunciados.size(), 1);
    EXPECT_EQ(anunciados.first(), escolhido);
    EXPECT_EQ(ordem.ordemAtual(), escolhido.idTabelaPcp);
}

TEST_F(ColaboradoresTest, OrdemSelecionadaFindsNothingForAProductWithoutOrders) {
    station::OrdemSelecionada ordem;
    EXPECT_EQ(ordem.produtoDoCodigo(QStringLiteral("7891000014417")), QStringLiteral("1441"));  // a GTIN-13
    EXPECT_EQ(ordem.produtoDoCodigo(QStringLiteral("9999")), QStringLiteral("9999"));
    EXPECT_FALSE(ordem.prioridade(QStringLiteral("9999"), 1, 0));
    ordem.preencheCandidatos(station::OrdemSelecionada::Fonte::Nenhuma);
    ordem.reabre(QStringLiteral("9999"), 1);
    EXPECT_TRUE(ordem.vazia());
    EXPECT_TRUE(ordem.nadaEncontrado());
    EXPECT_FALSE(ordem.seleciona(0));
    EXPECT_FALSE(ordem.item().valido());
    EXPECT_EQ(ordem.ordemAtual(), 0);
    EXPECT_TRUE(ordem.itemAtual().isEmpty());
}

// ---------------------------------------------------------------------------- ProducaoDoTerminal

// The label list is read again exactly when what it shows changed, whoever changed it
// (here a second connection): a weight, a box gone, a box added, a product's code, other
// parameters, a row of our own; otherwise the rows stay and the list is on its newest row.
TEST_F(ColaboradoresTest, LabelListIsReadAgainOnlyWhenWhatItShowsChanged) {
    station::ProducaoDoTerminal producao;
    db::Query& lista = producao.resumo();
    auto busca = [&producao] { producao.BuscaResumoProducao(2001, QStringLiteral("ESTACAO-SERIAL"), false, 0); };
    busca();
    ASSERT_GT(lista.recordCount(), 1);
    const int caixas = lista.recordCount();
    const QString id = lista.fieldByName(QStringLiteral("id_lote_entrada")).asString();
    const QString peso = lista.fieldByName(QStringLiteral("peso")).asString();
    const QString produto = lista.fieldByName(QStringLiteral("codigo_produto")).asString();
    quint64 leituras = producao.leiturasResumo();

    lista.moveTo(1);
    busca();
    EXPECT_EQ(producao.leiturasResumo(), leituras);
    EXPECT_EQ(lista.recNo(), 0);
    EXPECT_EQ(lista.recordCount(), caixas);

    struct Mudanca {
        const char* nome;
        QString sql;
        QString desfaz;
        std::function<void()> confere;
    };
    const QString sequencial = tdb->scalar(
        QStringLiteral("SELECT sequencial_produto FROM kaldo_pcp.lote_entrada WHERE id_lote_entrada = %1").arg(id));
    const Mudanca mudancas[] = {
        {"weight", QStringLiteral("UPDATE kaldo_pcp.lote_entrada SET peso = peso + 1 WHERE id_lote_entrada = %1").arg(id),
         QStringLiteral("UPDATE kaldo_pcp.lote_entrada SET peso = peso - 1 WHERE id_lote_entrada = %1").arg(id),
         [&] { EXPECT_DOUBLE_EQ(lista.fieldByName(QStringLiteral("peso")).asFloat(), peso.toDouble() + 1); }},
        {"box gone", QStringLiteral("UPDATE kaldo_pcp.lote_entrada SET producao = 0 WHERE id_lote_entrada = %1").arg(id),
         QStringLiteral("UPDATE kaldo_pcp.lote_entrada SET producao = 1 WHERE id_lote_entrada = %1").arg(id),
         [&] { EXPECT_EQ(lista.recordCount(), caixas - 1); }},
        {"product code", QStringLiteral("UPDATE kaldo_ven.produto SET codigo_produto = 'X' || codigo_produto WHERE sequencial_produto = %1").arg(sequencial),
         QStringLiteral("UPDATE kaldo_ven.produto SET codigo_produto = substr(codigo_produto, 2) WHERE sequencial_produto = %1").arg(sequencial),
         [&] { EXPECT_EQ(lista.fieldByName(QStringLiteral("codigo_produto")).asString(), QStringLiteral("X") + produto); }},
    };
    for (const Mudanca& m : mudancas) {
        SCOPED_TRACE(m.nome);
        tdb->exec(m.sql);
        busca();
        EXPECT_EQ(producao.leiturasResumo(), ++leituras);
        m.confere();
        tdb->exec(m.desfaz);
        busca();
        EXPECT_EQ(producao.leiturasResumo(), ++leituras);
        EXPECT_EQ(lista.recordCount(), caixas);
        EXPECT_EQ(lista.fieldByName(QStringLiteral("peso")).asString(), peso);
        busca();
        EXPECT_EQ(producao.leiturasResumo(), leituras);
    }

    // other parameters, then back
    producao.BuscaResumoProducao(2001, QStringLiteral("ESTACAO-SERIAL"), true, 1);
    EXPECT_EQ(producao.leiturasResumo(), ++leituras);
    busca();
    EXPECT_EQ(producao.leiturasResumo(), ++leituras);
    EXPECT_EQ(lista.recordCount(), caixas);

    // a box of our own ahead of its row: the next refresh reads the list without it
    producao.antecipaCaixa(QStringLiteral("000000000778"), 3);
    EXPECT_EQ(lista.recordCount(), caixas + 1);
    busca();
    EXPECT_EQ(producao.leiturasResumo(), ++leituras);
    EXPECT_EQ(lista.recordCount(), caixas);
    EXPECT_EQ(lista.fieldByName(QStringLiteral("id_lote_entrada")).asString(), id);
}

TEST_F(ColaboradoresTest, ProducaoDoTerminalListsItsBoxesClosesAReachedItemAndChoosesTheShelf) {
    station::ProducaoDoTerminal producao;
    producao.BuscaResumoProducao(2001, QStringLiteral("ESTACAO-SERIAL"), false, 0);
    ASSERT_TRUE(producao.resumo().active());
    const int caixas = producao.resumo().recordCount();
    ASSERT_GT(caixas, 0);
    producao.antecipaCaixa(QStringLiteral("000000000777"), 12.5);
    EXPECT_EQ(producao.resumo().recordCount(), caixas + 1);
    producao.resumo().first();
    EXPECT_EQ(producao.resumo().fieldByName(QStringLiteral("numero_caixa")).asString(), QStringLiteral("000000000777"));

    // Coração (3002) of order 2003 is planned in boxes: once its recorded boxes reach the
    // quantity the item closes.
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.item_tabela_pcp SET quantidade_produzir = 0, situacao = 'A' "
                             "WHERE id_item_tabela_pcp = 200302"));
    EXPECT_TRUE(producao.VerificaQuantidadeProduzida(200302, QStringLiteral("3002"), 0));
    EXPECT_EQ(tdb->scalar(QStringLiteral("SELECT situacao FROM kaldo_pcp.item_tabela_pcp WHERE id_item_tabela_pcp = 200302")),
              QStringLiteral("C"));

    // Fígado (3001) has shelves of its own; a line the company does not store never uses one.
    producao.VerificaPrateleira(true, QStringLiteral("3001"));
    EXPECT_TRUE(producao.controlaPrateleira());
    EXPECT_FALSE(producao.tipoPrateleira().isEmpty());
    producao.VerificaPrateleira(false, QStringLiteral("3001"));
    EXPECT_FALSE(producao.controlaPrateleira());
    producao.VerificaPrateleira(true, QStringLiteral("1001"));  // no shelf of its own
    EXPECT_FALSE(producao.controlaPrateleira());
}

TEST_F(ColaboradoresTest, ProducaoDoTerminalLeavesAnItemShortOfItsQuantityOpen) {
    station::ProducaoDoTerminal producao;
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.item_tabela_pcp SET quantidade_produzir = 100000, situacao = 'A' "
                             "WHERE id_item_tabela_pcp = 200301"));
    EXPECT_FALSE(producao.VerificaQuantidadeProduzida(200301, QStringLiteral("3001"), 0));
    EXPECT_EQ(tdb->scalar(QStringLiteral("SELECT situacao FROM kaldo_pcp.item_tabela_pcp WHERE id_item_tabela_pcp = 200301")),
              QStringLiteral("A"));
    // Another terminal's list holds none of this one's boxes.
    producao.BuscaResumoProducao(2001, QStringLiteral("NINGUEM"), false, 0);
    EXPECT_EQ(producao.resumo().recordCount(), 0);
}

// ---------------------------------------------------------------------------- ProdutoEmProducao

TEST_F(ColaboradoresTest, ProdutoEmProducaoAcceptsAProductOfTheItemWithItsDetailsLotAndLimits) {
    station::ProdutoEmProducao produto;
    // Picanha has its barcode rows and no block; Cupim is weighed before it is labelled.
    EXPECT_TRUE(produto.confereCadastro(QStringLiteral("1001")).aceita);
    EXPECT_FALSE(produto.vUtilizaPrePesagem);
    EXPECT_TRUE(produto.confereCadastro(QStringLiteral("1006")).aceita);
    EXPECT_TRUE(produto.vUtilizaPrePesagem);

    // Order 2001 makes Picanha in item 200101 under lot 1, with its slaughter lots on the label.
    EXPECT_FALSE(produto.aberto());
    EXPECT_FALSE(produto.detalhes().presente);
    produto.AbreDetalhesProduto(2001, QStringLiteral("200101"), QStringLiteral("1001"), QStringLiteral("P"));
    ASSERT_TRUE(produto.presente());
    const station::DetalhesProduto d = produto.detalhes();
    EXPECT_EQ(d.codigoProduto, QStringLiteral("1001"));
    EXPECT_EQ(d.idTabelaPcp, std::optional<double>(2001));
    EXPECT_EQ(d.idItemTabelaPcp, std::optional<double>(200101));
    EXPECT_TRUE(d.loteAbateEtiqueta);
    EXPECT_FALSE(d.exigeEtiquetaInterna);
    EXPECT_EQ(produto.ordemDosDetalhes(), 2001);
    EXPECT_EQ(produto.texto(QStringLiteral("numero_lote")), QStringLiteral("1"));

    QString descricao;
    const auto lote = produto.confereLoteDoItem(QStringLiteral("1"), 1, &descricao);
    EXPECT_TRUE(lote.aceita);
    EXPECT_EQ(lote.detalhes.codigoProduto, QStringLiteral("1001"));
    EXPECT_EQ(descricao, QStringLiteral("Lote Produção Desossa"));

    // Gross 20 kg and no item limits: 0.7 to 1.7 times, 0.9 to 1.9 on the rail.
    produto.defineLimites(false);
    EXPECT_DOUBLE_EQ(produto.peso_minimo, 20 * 0.7);
    EXPECT_DOUBLE_EQ(produto.peso_maximo, 20 * 1.7);
    produto.defineLimites(true);
    EXPECT_DOUBLE_EQ(produto.peso_minimo, 20 * 0.9);
    EXPECT_DOUBLE_EQ(produto.peso_maximo, 20 * 1.9);

    // The domestic destination counts no pieces and keeps the production date.
    produto.utilizaControlePC = produto.DataProducaoDataAbate = true;
    produto.leDestinoAbate(false);
    EXPECT_FALSE(produto.utilizaControlePC);
    EXPECT_FALSE(produto.DataProducaoDataAbate);

    // The export order's destination counts pieces, unless the line switched that off.
    produto.AbreDetalhesProduto(2011, QStringLiteral("201101"), QStringLiteral("1001"), QStringLiteral("P"));
    ASSERT_TRUE(produto.presente());
    EXPECT_TRUE(produto.detalhes().exigeEtiquetaInterna);
    produto.leDestinoAbate(false);
    EXPECT_TRUE(produto.utilizaControlePC);
    EXPECT_TRUE(produto.DataProducaoDataAbate);
    produto.leDestinoAbate(true);
    EXPECT_FALSE(produto.utilizaControlePC);

    // Another origin finds no details of the item.
    produto.AbreDetalhesProduto(2001, QStringLiteral("200101"), QStringLiteral("1001"), QStringLiteral("E"));
    EXPECT_TRUE(produto.aberto());
    EXPECT_FALSE(produto.presente());
    EXPECT_FALSE(produto.detalhes().presente);
}

// A standard weight of type "A" is taken by itself only for a box of a leftover lot.
TEST_F(ColaboradoresTest, ProdutoEmProducaoTakesTheAutomaticStandardWeightOnlyForALeftoverLot) {
    station::ProdutoEmProducao produto;
    station::LoteCaixa sobra;
    sobra.sobra = 1;
    const station::LoteCaixa normal;
    EXPECT_FALSE(produto.PesoPadraoAutomaticoSobra(sobra));  // no product read yet

    // Hamburger 1441 (item 200141 of order 2001) allows a standard weight of type "A".
    produto.AbreDetalhesProduto(2001, QStringLiteral("200141"), QStringLiteral("1441"), QStringLiteral("P"));
    ASSERT_TRUE(produto.presente());
    EXPECT_TRUE(produto.PesoPadraoAutomaticoSobra(sobra));
    EXPECT_FALSE(produto.PesoPadraoAutomaticoSobra(normal));

    // Picanha has no standard weight at all.
    produto.AbreDetalhesProduto(2001, QStringLiteral("200101"), QStringLiteral("1001"), QStringLiteral("P"));
    ASSERT_TRUE(produto.presente());
    EXPECT_FALSE(produto.PesoPadraoAutomaticoSobra(sobra));
}

TEST_F(ColaboradoresTest, ProdutoEmProducaoRefusesABlockedProductOneWithoutBarcodeAndALotWithoutDescription) {
    using Foco = station::ProdutoEmProducao::ResultadoEntrada::Foco;
    station::ProdutoEmProducao produto;
    struct Caso {
        const char* codigo;
        const char* texto;
        bool limpaSeletor;
    };
    const Caso casos[] = {
        {"1003", "O Produto informado está bloqueado. Verifique!", false},
        {"4103", "É necessário configurar o código EAN no Cadastro de Produto!", true},
    };
    for (const auto& c : casos) {
        const auto r = produto.confereCadastro(QLatin1String(c.codigo));
        EXPECT_FALSE(r.aceita) << c.codigo;
        EXPECT_EQ(r.recusa, QString::fromUtf8(c.texto));
        EXPECT_EQ(r.fonte, 15);
        EXPECT_FALSE(r.mensagemPadrao);
        EXPECT_EQ(r.limpaSeletor, c.limpaSeletor) << c.codigo;
        EXPECT_EQ(r.foco, Foco::Produto);
    }

    QString descricao = QStringLiteral("antes");
    const auto lote = produto.confereLoteDoItem(QStringLiteral("999"), 1, &descricao);
    EXPECT_FALSE(lote.aceita);
    EXPECT_EQ(lote.recusa,
              QStringLiteral("Parametro Lote Inválido!\nVerifique se a Descrição esta informada no Lote: 999"));
    EXPECT_EQ(lote.fonte, 18);
    EXPECT_TRUE(lote.mensagemPadrao);  // the standard message with its sound
    EXPECT_TRUE(descricao.isEmpty());
    // The lot of another company has no description for this line.
    EXPECT_FALSE(produto.confereLoteDoItem(QStringLiteral("1"), 2, &descricao).aceita);

    // A bone-in line takes only bone-in products.
    produto.AbreDetalhesProduto(2001, QStringLiteral("200101"), QStringLiteral("1001"), QStringLiteral("P"));
    const auto tendal = produto.confereOrigemTendal();
    EXPECT_FALSE(tendal.aceita);
    EXPECT_EQ(tendal.recusa, QStringLiteral("Este Produto não pertence à Linha de Produto Carne com Osso!"));
    EXPECT_EQ(tendal.fonte, 11);
    produto.AbreDetalhesProduto(2004, QStringLiteral("200401"), QStringLiteral("4001"), QStringLiteral("T"));
    EXPECT_TRUE(produto.confereOrigemTendal().aceita);
}

// ---------------------------------------------------------------------------- LotesAbateDaCaixa

TEST_F(ColaboradoresTest, LotesAbateDaCaixaChecksTheOrdersRawMaterialAndGivesTheRowsWithPieces) {
    station::LotesAbateDaCaixa lotes;
    EXPECT_TRUE(lotes.vazia());
    EXPECT_TRUE(lotes.lotes().isEmpty());
    lotes.carregaDaOrdem(2001);
    ASSERT_TRUE(lotes.linhas().active());
    EXPECT_TRUE(lotes.vazia());

    // Sequence 102 is raw material of order 2001: slaughter lot 2, number 240802.
    const auto lote = lotes.daOrdem(2001, 102);
    ASSERT_TRUE(lote.has_value());
    EXPECT_EQ(lote->idLoteAbate.toInt(), 2);
    EXPECT_EQ(lote->numeroLote.toInt(), 240802);

    // The newest box of Picanha in the order came from 101 (4 pieces), 102 (3) and 103 (3).
    QStringList vistos;
    for (const auto& u : lotes.ultimos(2001, 1001))
        vistos << QString::number(u.sequencia.toInt()) + QLatin1Char('/') + QString::number(u.quantidadePeca.toInt());
    EXPECT_EQ(vistos, (QStringList{QStringLiteral("101/4"), QStringLiteral("102/3"), QStringLiteral("103/3")}));

    // Rows of the box: the one without pieces stays off the label and goes before it.
    db::Query& q = lotes.linhas();
    struct Linha {
        double sequencia, pecas;
        QVariant id;
    };
    const Linha linhas[] = {{101, 4, 1.0}, {102, 0, 2.0}, {103, 6, QVariant()}};
    for (const auto& l : linhas) {
        q.append();
        q.fieldByName(QStringLiteral("SEQUENCIA")).setValue(l.sequencia);
        q.fieldByName(QStringLiteral("QUANTIDADE_PECA")).setValue(l.pecas);
        q.fieldByName(QStringLiteral("ID_LOTE_ABATE")).setValue(l.id);
        q.post();
    }
    EXPECT_EQ(lotes.somaPecas(), 10);
    const auto comPecas = lotes.lotes();
    ASSERT_EQ(comPecas.size(), 2);
    EXPECT_EQ(comPecas[0].idLoteAbate, std::optional<double>(1));
    EXPECT_DOUBLE_EQ(comPecas[0].quantidadePeca, 4);
    EXPECT_FALSE(comPecas[1].idLoteAbate.has_value());
    EXPECT_DOUBLE_EQ(comPecas[1].quantidadePeca, 6);
    lotes.removeSemPecas();
    EXPECT_EQ(q.recordCount(), 2);

    // A new order empties the rows of the box.
    lotes.carregaDaOrdem(2001);
    EXPECT_TRUE(lotes.vazia());
}

TEST_F(ColaboradoresTest, LotesAbateDaCaixaRefusesASequenceOutsideTheOrdersRawMaterial) {
    station::LotesAbateDaCaixa lotes;
    EXPECT_FALSE(lotes.daOrdem(2001, 999).has_value());
    // 101 is raw material of 2001, not of 2002.
    EXPECT_TRUE(lotes.daOrdem(2001, 101).has_value());
    EXPECT_FALSE(lotes.daOrdem(2002, 101).has_value());
    // A product without boxes in the order proposes nothing.
    EXPECT_TRUE(lotes.ultimos(2001, 4103).isEmpty());
    EXPECT_TRUE(lotes.ultimos(2001, std::nullopt).isEmpty());
}

// Order selection on the demo plant: the order lookup for a product, the selector,
// line and process changes, the product-progress grid, the product lookup and the
// order-state packages, with the server clock pinned to 10/03/2024.
#include "access/TF_ImpressaoEtiquetasLogin.h"
#include "db/DataModule.h"
#include "db/Services.h"
#include "station/AcessoTela.h"
#include "station/StationContext.h"
#include "station/TF_ImpressaoEtiquetas.h"
#include "support/TestDatabase.h"
#include "ui/common/Guard.h"
#include "ui/common/QueryTableModel.h"
#include "ui/common/ScriptedDialogs.h"
#include "ui/common/TF_PesquisaGlobal5.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <set>

namespace {

class OrdemTest : public ::testing::Test {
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
    void SetUp() override { tdb->pinClock(QStringLiteral("2024-03-10 12:00:00")); }
    void TearDown() override {
        screen.reset();
        login.reset();
        tdb->pinClock(QString());
    }

    // The supervisor logged in on a line, the screen shown over it and production started.
    TF_ImpressaoEtiquetas* abre(int idLinha) {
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
        EXPECT_TRUE(screen->Edit2->isEnabled());
        return screen.get();
    }
    // The operator types a code into the product field and leaves it.
    void entra(const QString& codigo) {
        screen->Edit2->setText(codigo);
        try {
            screen->Edit2Exit();
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
    QStringList ordensNoSeletor() const {
        QStringList ids;
        for (int i = 0; i < screen->cmbPrioridadeOP->count(); ++i)
            ids << QString::number(screen->cmbPrioridadeOP->itemData(i).toDouble());
        return ids;
    }
    double ordemSelecionada() const { return screen->cmbPrioridadeOP->currentData().toDouble(); }

    static inline std::unique_ptr<testsupport::TestDatabase> tdb;
    static inline std::unique_ptr<db::TDataModule_Library> module;
    static inline PGconn* host = nullptr;
    std::unique_ptr<TF_ImpressaoEtiquetasLogin> login;
    std::unique_ptr<TF_ImpressaoEtiquetas> screen;
};

TEST_F(OrdemTest, OrderStateAndShiftPackages) {
    // Started: hour history exists; closed orders and unknown ones are told apart.
    tdb->exec(QStringLiteral("INSERT INTO kaldo_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao, "
                             "situacao, prioridade) VALUES (9901, 1, 1, 'A', 1)"));
    tdb->exec(QStringLiteral("INSERT INTO kaldo_pcp.historico_horas_tabela_pcp (id_tabela_pcp, situacao, data_inicio, "
                             "data_fim) VALUES (2003, 'P', '2024-01-01 05:00', '2024-01-01 05:30')"));
    struct Caso { const char* ordem; const char* situacao; const char* historico; };
    const Caso casos[] = {
        {"2001", "Iniciada", "A"}, {"2004", "Iniciada", "S"},
        {"2003", "Iniciada", "A"},  // the open period counts, not a later closed one
        {"2007", "Encerrada", "A"}, {"9901", "Não Iniciada", ""}, {"123456", "", ""},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(tdb->scalar(QStringLiteral("SELECT pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(%1)")
                                  .arg(QLatin1String(c.ordem))),
                  QString::fromUtf8(c.situacao)) << c.ordem;
        EXPECT_EQ(tdb->scalar(QStringLiteral("SELECT pkg_historico_horas_tabela_pcp.situacao_historico(%1)")
                                  .arg(QLatin1String(c.ordem))),
                  QLatin1String(c.historico)) << c.ordem;
    }
    // Order 2018 belongs to the night shift (22:00 to 06:00).
    struct Turno { const char* agora; const char* visivel; };
    const Turno turnos[] = {{"2024-03-10 12:00:00", "0"}, {"2024-03-10 23:30:00", "1"},
                            {"2024-03-10 05:59:00", "1"}, {"2024-03-10 06:00:00", "0"}};
    for (const auto& t : turnos) {
        tdb->pinClock(QString::fromLatin1(t.agora));
        EXPECT_EQ(tdb->scalar(QStringLiteral("SELECT pkg_linha_producao.visualizaopturno(2018, 1, 'I')")),
                  QLatin1String(t.visivel)) << t.agora;
    }
    EXPECT_EQ(tdb->scalar(QStringLiteral("SELECT pkg_linha_producao.visualizaopturno(2001, 1, 'I')")), QStringLiteral("1"));
    EXPECT_EQ(tdb->scalar(QStringLiteral("SELECT pkg_linha_producao.visualizaopturno(2001, 3, 'I')")), QStringLiteral("0"));
    EXPECT_EQ(tdb->scalar(QStringLiteral("SELECT pkg_linha_producao.visualizaopturno(123456, 1, 'I')")), QString());
    tdb->exec(QStringLiteral("DELETE FROM kaldo_pcp.tabela_pcp WHERE id_tabela_pcp = 9901"));
    tdb->exec(QStringLiteral("DELETE FROM kaldo_pcp.historico_horas_tabela_pcp WHERE id_tabela_pcp = 2003 AND situacao = 'P'"));
}

TEST_F(OrdemTest, DayStartChoosesTheProgrammingDay) {
    // Contrafilé is programmed on 09/03 (order 2015) and 10/03 (order 2014); the day starts at 05:00.
    struct Caso { const char* agora; double ordem; };
    const Caso casos[] = {{"2024-03-10 04:59:00", 2015}, {"2024-03-10 05:00:00", 2014}};
    for (const auto& c : casos) {
        tdb->pinClock(QString::fromLatin1(c.agora));
        ui::ScriptedDialogs dialogs;
        auto* s = abre(1);
        entra(QStringLiteral("1002"));
        EXPECT_EQ(s->ordemSelecionada.idTabelaPcp(), c.ordem) << c.agora;
        EXPECT_EQ(s->ordemSelecionada.generica(), 0);
        EXPECT_EQ(s->ordemSelecionada.consultaProgramacao().fieldByName(QStringLiteral("ordem")).asInteger(), 1);
        EXPECT_EQ(dialogs.count(), 0);
        screen.reset();
    }
}

TEST_F(OrdemTest, SelectorFollowsTheLineAndKeepsThePick) {
    ui::ScriptedDialogs dialogs;
    // Line 1 lets the operator pick: every candidate, by priority; the night order and
    // the order of a later day stay out.
    auto* s = abre(1);
    entra(QStringLiteral("1001"));
    EXPECT_EQ(ordensNoSeletor(), (QStringList{QStringLiteral("2001"), QStringLiteral("2011")}));
    EXPECT_TRUE(s->cmbPrioridadeOP->isEnabled());
    EXPECT_EQ(ordemSelecionada(), 2001);
    EXPECT_EQ(s->ordemSelecionada.id_item_tabela_pcp_new, QStringLiteral("200101"));
    // Candidates of the scheduling query, the night order among them.
    EXPECT_EQ(tdb->scalar(QStringLiteral("SELECT string_agg(CAST(numero AS text), ',' ORDER BY numero) "
                                         "FROM kaldo.clausula_in_sessao WHERE chave = 9")),
              QStringLiteral("2001,2011,2018"));

    // The operator picks 2011; the same product again keeps it.
    s->cmbPrioridadeOP->setCurrentIndex(1);
    emit s->cmbPrioridadeOP->activated(1);
    EXPECT_EQ(s->ordemSelecionada.consultaLista().fieldByName(QStringLiteral("id_tabela_pcp")).asFloat(), 2011);
    EXPECT_EQ(s->produtoEmProducao.consultaDetalhes().fieldByName(QStringLiteral("id_item_tabela_pcp")).asFloat(), 201101);
    entra(QStringLiteral("1001"));
    EXPECT_EQ(ordemSelecionada(), 2011);
    EXPECT_EQ(s->ordemAtual(), 2011);

    // Re-choosing the same line keeps the list; another line empties it.
    station::ultimaLinhaSelecionada() = QStringLiteral("Desossa Bovina");
    ASSERT_TRUE(ui::guarded(s, [&] { s->DBLookupComboBox2CloseUp(); }));
    EXPECT_EQ(s->ordemSelecionada.linhas(), 2);
    EXPECT_FALSE(s->Edit2->isEnabled());  // waits for production start again
    ASSERT_TRUE(login->SelecionaLinha(3));
    ASSERT_TRUE(ui::guarded(s, [&] { s->DBLookupComboBox2CloseUp(); }));
    EXPECT_TRUE(s->ordemSelecionada.consultaLista().isEmpty());
    EXPECT_EQ(s->cmbPrioridadeOP->currentIndex(), -1);
    EXPECT_FALSE(s->cmbPrioridadeOP->isEnabled());
    EXPECT_EQ(station::ultimaLinhaSelecionada(), QStringLiteral("Miúdos"));
    EXPECT_EQ(s->ctx.Origem, QStringLiteral("M"));
    EXPECT_EQ(s->Label15->text(), QStringLiteral("Miúdos"));

    // Line 3 shows only the first candidate (orders 2003 and 2016 make Fígado).
    ASSERT_TRUE(ui::guarded(s, [&] { s->B_ProducaoClick(); }));
    entra(QStringLiteral("3001"));
    EXPECT_EQ(ordensNoSeletor(), QStringList{QStringLiteral("2003")});
    EXPECT_FALSE(s->cmbPrioridadeOP->isEnabled());
    EXPECT_EQ(dialogs.count(), 0);
}

TEST_F(OrdemTest, LookupSourcesAndFallback) {
    ui::ScriptedDialogs dialogs;
    auto* s = abre(1);
    // An empty product field makes the scheduling query consider every product.
    s->Edit2->clear();
    ASSERT_TRUE(ui::guarded(s, [&] { s->LocalizaOrdemProducao(QStringLiteral("1001")); }));
    std::set<QString> itens;
    for (s->ordemSelecionada.consultaProgramacao().first(); !s->ordemSelecionada.consultaProgramacao().eof(); s->ordemSelecionada.consultaProgramacao().next())
        itens.insert(s->ordemSelecionada.consultaProgramacao().fieldByName(QStringLiteral("id_item_tabela_pcp")).asString());
    EXPECT_TRUE(itens.count(QStringLiteral("200102")) && itens.count(QStringLiteral("201401")) &&
                itens.count(QStringLiteral("201201")));
    EXPECT_FALSE(itens.count(QStringLiteral("200103")) || itens.count(QStringLiteral("200104")));  // closed, left out
    EXPECT_FALSE(itens.count(QStringLiteral("201301")));  // programmed for a later day

    // A generic order (no programming date) is found and marked generic.
    entra(QStringLiteral("1005"));
    EXPECT_EQ(s->ordemSelecionada.idTabelaPcp(), 2012);
    EXPECT_EQ(s->ordemSelecionada.generica(), 1);
    EXPECT_EQ(ordensNoSeletor(), QStringList{QStringLiteral("2012")});

    // A GTIN typed into the field is translated and the entry restarts with the product.
    entra(QStringLiteral("7891000010013"));
    EXPECT_EQ(s->Edit2->text(), QStringLiteral("1001"));
    EXPECT_EQ(s->produtoEmProducao.codigo_produto_new, QStringLiteral("1001"));
    EXPECT_EQ(ordemSelecionada(), 2001);
    EXPECT_EQ(dialogs.count(), 0);
    screen.reset();

    // A line of processed goods never takes the scheduling query: the order of 10/03
    // (2017, priority 9) loses to the order with priority 1 there, while on a deboning
    // line the order of the day comes first.
    s = abre(6);
    entra(QStringLiteral("6001"));
    EXPECT_EQ(s->ordemSelecionada.idTabelaPcp(), 2006);
    screen.reset();
    s = abre(1);
    entra(QStringLiteral("1002"));
    EXPECT_EQ(s->ordemSelecionada.idTabelaPcp(), 2014);
}

// A line whose operators may not pick an order works the first due order: an order
// programmed for a later day with a better priority is not due and takes no place.
TEST_F(OrdemTest, LockedSelectorRanksOnlyDueOrders) {
    // Industrializados takes every order of the product as a candidate; 2017 is made
    // the best-ranked one but programmed for a later day.
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.linha_producao SET permite_selecionar_op = 0 WHERE id_linha_producao = 6"));
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.tabela_pcp SET prioridade = 0, data_programacao = DATE '2099-01-02' "
                             "WHERE id_tabela_pcp = 2017"));
    struct Desfaz {
        ~Desfaz() {
            tdb->exec(QStringLiteral("UPDATE kaldo_pcp.tabela_pcp SET prioridade = 9, data_programacao = DATE "
                                     "'2024-03-10' WHERE id_tabela_pcp = 2017"));
            tdb->exec(
                QStringLiteral("UPDATE kaldo_pcp.linha_producao SET permite_selecionar_op = 1 WHERE id_linha_producao = 6"));
        }
    } desfaz;
    ui::ScriptedDialogs dialogs;
    dialogs.accept();
    auto* s = abre(6);
    entra(QStringLiteral("6001"));
    EXPECT_EQ(dialogs.count(), 0) << (dialogs.count() ? dialogs.last().texts.join(QLatin1Char('/')).toStdString() : "");
    EXPECT_FALSE(s->ctx.AbortaProcesso);
    EXPECT_EQ(s->ordemAtual(), 2006);
    // Only the first due order is offered.
    EXPECT_EQ(ordensNoSeletor(), QStringList{QStringLiteral("2006")});
}

TEST_F(OrdemTest, NoOrderAnywhereIsToldAndButtonsGoIdle) {
    // Quotes and "%" are values, never statement text; a product with closed or
    // excluded items only has no order either.
    for (const char* codigo : {"9'9%", "1004", "1003' OR '1'='1"}) {
        ui::ScriptedDialogs dialogs;
        dialogs.accept();
        auto* s = abre(1);
        entra(QString::fromUtf8(codigo));
        ASSERT_EQ(dialogs.count(), 1) << codigo;
        EXPECT_TRUE(dialogs.last().contains(QStringLiteral("Não existe Ordem de Produção ativa para o Produto ") +
                                            QString::fromUtf8(codigo) + QStringLiteral("!")));
        EXPECT_TRUE(s->ctx.AbortaProcesso);
        EXPECT_FALSE(s->Edit2->isEnabled());
        EXPECT_EQ(s->ordemAtual(), 0);
        screen.reset();
    }
}

TEST_F(OrdemTest, InactiveChosenOrderIsToldOnReentry) {
    ui::ScriptedDialogs dialogs;
    auto* s = abre(1);
    // The list is kept from the third entry on: product and item are then both known.
    entra(QStringLiteral("1001"));
    entra(QStringLiteral("1001"));
    ASSERT_EQ(ordemSelecionada(), 2001);
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.tabela_pcp SET situacao = 'I' WHERE id_tabela_pcp = 2001"));
    dialogs.accept();
    entra(QStringLiteral("1001"));
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.tabela_pcp SET situacao = 'A' WHERE id_tabela_pcp = 2001"));
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_TRUE(dialogs.last().contains(
        QStringLiteral("A Ordem de Produção escolhida como padrão (2001 - Desossa Bovina Semanal) está Inativa! ")));
    EXPECT_FALSE(s->Edit2->isEnabled());
    EXPECT_FALSE(s->B_SegundaVia->isEnabled());
    EXPECT_FALSE(s->b_EstornaUltimaEtiqueta->isEnabled());
}

TEST_F(OrdemTest, ReprocessingSlaughterDateFollowsItemAndConfiguration) {
    // The date is printed only when the item asks for it and the plant allows it; an
    // item that asks while the plant does not leaves the panel as it was.
    struct Caso { const char* permite; const char* imprimir; bool imprime; bool painel; };
    const Caso casos[] = {{"1", "1", true, true}, {"0", "1", false, true}, {"1", "0", false, false}};
    for (const auto& c : casos) {
        tdb->exec(QStringLiteral("UPDATE kaldo.config_kaldo SET permite_data_abate_impres_etq = '%1'")
                      .arg(QLatin1String(c.permite)));
        tdb->exec(QStringLiteral("UPDATE kaldo_pcp.item_tabela_pcp SET imprimir_data_abate_reprocesso = %1 "
                                 "WHERE id_item_tabela_pcp = 200101").arg(QLatin1String(c.imprimir)));
        ui::ScriptedDialogs dialogs;
        auto* s = abre(1);
        s->pnlDataAbate->setVisible(true);
        entra(QStringLiteral("1001"));
        EXPECT_EQ(s->ctx.v_imprime_data_abate_reprocesso, c.imprime) << c.permite << c.imprimir;
        EXPECT_EQ(!s->pnlDataAbate->isHidden(), c.painel) << c.permite << c.imprimir;
        screen.reset();
    }
    tdb->exec(QStringLiteral("UPDATE kaldo.config_kaldo SET permite_data_abate_impres_etq = 'N'"));
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.item_tabela_pcp SET imprimir_data_abate_reprocesso = 0 "
                             "WHERE id_item_tabela_pcp = 200101"));
}

TEST_F(OrdemTest, TwoStationsNeverSeeEachOthersCandidates) {
    ui::ScriptedDialogs dialogs;
    auto* s = abre(1);
    entra(QStringLiteral("1001"));
    // Another station fills its own list at the same time.
    PGconn* outra = tdb->connect(QStringLiteral("OPERADOR"), testsupport::setting(QStringLiteral("KALDO_DEMO_PASSWORD")));
    auto exec = [&](const char* sql) {
        PGresult* r = PQexec(outra, sql);
        const QString v = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) ? QString::fromUtf8(PQgetvalue(r, 0, 0))
                                                                                : QString();
        PQclear(r);
        return v;
    };
    exec("DELETE FROM kaldo.clausula_in WHERE chave = 9");
    exec("INSERT INTO kaldo.clausula_in (chave, numero) VALUES (9, 2012)");
    EXPECT_EQ(exec("SELECT string_agg(CAST(numero AS text), ',') FROM kaldo.clausula_in WHERE chave = 9"),
              QStringLiteral("2012"));
    AcessoTela(s).ReabreOrdemProducao(QStringLiteral("1001"));
    EXPECT_EQ(ordensNoSeletor(), (QStringList{QStringLiteral("2001"), QStringLiteral("2011")}));
    PQfinish(outra);
}

TEST_F(OrdemTest, ProductDetailsOfTheItem) {
    ui::ScriptedDialogs dialogs;
    auto* s = abre(1);
    struct Caso {
        double ordem; const char* item; const char* produto; const char* origem;
        bool linha; int exige; double limite; const char* validade;
    };
    const Caso casos[] = {
        // export order: the destination requires internal labels; no minimum: gross weight
        {2011, "201101", "1001", "P", true, 1, 20, ""},
        // no item: 30 % of the gross weight
        {0, "", "1001", "P", true, 0, 6, ""},
        // another origin finds nothing
        {2001, "200101", "1001", "E", false, 0, 0, ""},
        // carcass rail: 10 % of the gross weight
        {2004, "200401", "4001", "T", true, 0, 9, ""},
    };
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.item_tabela_pcp SET data_etiqueta = '2024-03-09', dias_validade = 20 "
                             "WHERE id_item_tabela_pcp = 200401"));
    for (const auto& c : casos) {
        ASSERT_TRUE(ui::guarded(s, [&] {
            s->ctx.Origem = QLatin1String(c.origem);
            s->produtoEmProducao.AbreDetalhesProduto(c.ordem, QLatin1String(c.item), QLatin1String(c.produto), s->ctx.Origem);
        }));
        ASSERT_EQ(!s->produtoEmProducao.consultaDetalhes().isEmpty(), c.linha) << c.produto << c.origem;
        if (!c.linha)
            continue;
        EXPECT_EQ(s->produtoEmProducao.consultaDetalhes().fieldByName(QStringLiteral("EXIGE_ETIQUETA_INTERNA")).asInteger(), c.exige);
        EXPECT_DOUBLE_EQ(s->produtoEmProducao.consultaDetalhes().fieldByName(QStringLiteral("limite_peso")).asFloat(), c.limite);
    }
    // Validity from the label date; raw-material return of the company's parameters.
    EXPECT_EQ(s->produtoEmProducao.consultaDetalhes().fieldByName(QStringLiteral("data_validade")).asDate(), QDate(2024, 3, 29));
    EXPECT_EQ(s->produtoEmProducao.consultaDetalhes().fieldByName(QStringLiteral("retorno_mp_etiqueta_por_peca")).asInteger(), 1);
    EXPECT_EQ(s->produtoEmProducao.consultaDetalhes().fieldByName(QStringLiteral("tipo_unidade_medida")).asString(), QStringLiteral("U"));
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.item_tabela_pcp SET data_etiqueta = NULL, dias_validade = NULL "
                             "WHERE id_item_tabela_pcp = 200401"));
}

TEST_F(OrdemTest, ProgressGridOfAStageLine) {
    ui::ScriptedDialogs dialogs;
    auto* s = abre(2);  // Desossa Suína em Etapas, process Corte
    ASSERT_FALSE(s->pnlProcesso->isHidden());
    ASSERT_EQ(login->processo(QStringLiteral("ID_PROCESSO")).toDouble(), 1);
    entra(QStringLiteral("2001"));
    ASSERT_EQ(s->ordemAtual(), 2002);

    struct Linha { const char* codigo; int caixas; double percentual; const char* legenda; };
    auto linhas = [&] {
        std::vector<std::tuple<QString, int, double, QString>> v;
        auto& q = s->Q_SaldoProducao;
        if (!q.active())
            return v;
        const int atual = q.recNo();
        for (q.first(); !q.eof(); q.next())
            v.emplace_back(q.fieldByName(QStringLiteral("CODIGO_PRODUTO")).asString(),
                           int(q.fieldByName(QStringLiteral("CAIXAS")).asInteger()),
                           q.fieldByName(QStringLiteral("PERCENTUAL_PRODUZIDO")).asFloat(),
                           q.fieldByName(QStringLiteral("DESCRICAO_PERCENTUAL")).asString());
        q.moveTo(atual);
        return v;
    };
    // Pernil 12 boxes of 245.75 kg against 1000 kg; Lombo 200 units of 10 kg, 52.5 kg;
    // Costela closed; Barriga without boxes. Sorted by description.
    const Linha esperado[] = {
        {"2005", 0, 0, "0.0 / 400.0 KG"},
        {"2003", 20, 100, "310.0 / 300.0 KG"},
        {"2002", 5, 2.63, "52.5 / 2,000.0 KG"},
        {"2001", 12, 24.58, "245.8 / 1,000.0 KG"},
    };
    ASSERT_TRUE(ui::guarded(s, [&] {
        s->atualizarGridProdutosProcessos(2002, 1, 0, QStringLiteral("ESTACAO-SERIAL"), TOrdemProdutosProcesso::DESCRICAO);
    }));
    auto v = linhas();
    ASSERT_EQ(v.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(std::get<0>(v[i]), QLatin1String(esperado[i].codigo)) << i;
        EXPECT_EQ(std::get<1>(v[i]), esperado[i].caixas) << i;
        EXPECT_DOUBLE_EQ(std::get<2>(v[i]), esperado[i].percentual) << i;
        EXPECT_EQ(std::get<3>(v[i]), QLatin1String(esperado[i].legenda)) << i;
    }
    ASSERT_EQ(s->ctrlProdutos->rowCount(), 4);
    auto* painel = s->ctrlProdutos->cellWidget(1, 0);
    ASSERT_TRUE(painel);
    EXPECT_EQ(painel->findChild<QLabel*>(QStringLiteral("txtQuantidade"))->text(), QStringLiteral("20 CX"));
    EXPECT_EQ(painel->findChild<QProgressBar*>(QStringLiteral("pbPercentual"))->value(), 100);

    // "Minha Estação": only the products assigned to this terminal's output.
    ASSERT_TRUE(ui::guarded(s, [&] {
        s->atualizarGridProdutosProcessos(2002, 1, 1, QStringLiteral("ESTACAO-SERIAL"), TOrdemProdutosProcesso::DESCRICAO);
    }));
    v = linhas();
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(std::get<0>(v[0]), QStringLiteral("2002"));
    EXPECT_EQ(std::get<0>(v[1]), QStringLiteral("2001"));

    // Another sort keeps the current product; more than planned fills the bar only.
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.item_tabela_pcp SET quantidade_produzir = 2 WHERE id_item_tabela_pcp = 200202"));
    s->Q_SaldoProducao.moveTo(0);  // Lombo
    ASSERT_TRUE(ui::guarded(s, [&] {
        s->atualizarGridProdutosProcessos(2002, 1, 0, QStringLiteral("ESTACAO-SERIAL"),
                                          TOrdemProdutosProcesso::MAIS_PRODUZIDO);
    }));
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.item_tabela_pcp SET quantidade_produzir = 200 WHERE id_item_tabela_pcp = 200202"));
    v = linhas();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(std::get<0>(v[0]), QStringLiteral("2003"));
    EXPECT_EQ(std::get<0>(v[3]), QStringLiteral("2005"));
    EXPECT_EQ(s->Q_SaldoProducao.fieldByName(QStringLiteral("CODIGO_PRODUTO")).asString(), QStringLiteral("2002"));
    EXPECT_EQ(s->Q_SaldoProducao.fieldByName(QStringLiteral("DESCRICAO_PERCENTUAL")).asString(),
              QStringLiteral("52.5 / 20.0 KG"));
    const int linhaLombo = s->Q_SaldoProducao.recNo();
    auto* lombo = s->ctrlProdutos->cellWidget(linhaLombo, 0);
    EXPECT_EQ(lombo->findChild<QProgressBar*>(QStringLiteral("pbPercentual"))->value(), 100);
    EXPECT_EQ(lombo->findChild<QLabel*>(QStringLiteral("txtPercentual"))->text(), QStringLiteral("52.5 / 20.0 KG"));

    // A click on a product panel enters that product.
    QTest::mouseClick(lombo->findChild<QLabel*>(QStringLiteral("txtProduto")), Qt::LeftButton);
    QTest::qWait(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(s->Edit2->text(), QStringLiteral("2002"));
    EXPECT_EQ(s->produtoEmProducao.codigo_produto_new, QStringLiteral("2002"));
    EXPECT_EQ(dialogs.count(), 0);
}

TEST_F(OrdemTest, ProductLookupOffersOnlyWhatMayBeProduced) {
    ui::ScriptedDialogs dialogs;
    auto* s = abre(1);
    auto codigos = [](QDialog* d) {
        auto* p = qobject_cast<TF_PesquisaGlobal5*>(d);
        std::set<QString> c;
        for (int r = 0; p && r < p->Model->rowCount(); ++r)
            c.insert(p->Model->value(r, 0).toString());
        return c;
    };
    std::set<QString> vistos;
    // Alcatra is blocked, Maminha closed (Cupim belongs to the traced order); the operator picks Contrafilé.
    dialogs.run([&](QDialog* d) {
        vistos = codigos(d);
        auto* p = qobject_cast<TF_PesquisaGlobal5*>(d);
        for (int r = 0; r < p->Model->rowCount(); ++r)
            if (p->Model->value(r, 0).toString() == QLatin1String("1002"))
                p->DBGrid1->setCurrentIndex(p->Model->index(r, 0));
        d->accept();
    });
    ASSERT_TRUE(ui::guarded(s, [&] { s->SpeedButton1Click(); }));
    // The weighing, pallet, graphics and item-closing demo products are scheduled on the line too.
    EXPECT_EQ(vistos, (std::set<QString>{QStringLiteral("1001"), QStringLiteral("1002"), QStringLiteral("1005"),
                                         QStringLiteral("1441"), QStringLiteral("1442"), QStringLiteral("1443"),
                                         QStringLiteral("1444"), QStringLiteral("1445"), QStringLiteral("1006"),
                                         QStringLiteral("1451"), QStringLiteral("1452"), QStringLiteral("1453"),
                                         QStringLiteral("1461"), QStringLiteral("1471")}));
    EXPECT_EQ(s->Edit2->text(), QStringLiteral("1002"));
    EXPECT_EQ(s->produtoEmProducao.codigo_produto_new, QStringLiteral("1002"));
    EXPECT_GT(s->ordemAtual(), 0);

    // Items left out of scheduling are not offered either.
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.item_tabela_pcp SET situacao = 'P' WHERE id_item_tabela_pcp = 201203"));
    dialogs.run([&](QDialog* d) { vistos = codigos(d); d->reject(); });
    ASSERT_TRUE(ui::guarded(s, [&] { s->SpeedButton1Click(); }));
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.item_tabela_pcp SET situacao = 'A' WHERE id_item_tabela_pcp = 201203"));
    EXPECT_EQ(vistos, (std::set<QString>{QStringLiteral("1001"), QStringLiteral("1002"), QStringLiteral("1441"), QStringLiteral("1442"), QStringLiteral("1443"),
                                         QStringLiteral("1444"), QStringLiteral("1445"), QStringLiteral("1006"),
                                         QStringLiteral("1451"), QStringLiteral("1452"), QStringLiteral("1453"),
                                         QStringLiteral("1461"), QStringLiteral("1471")}));

    // A pre-label names the product: no lookup.
    s->ctx.vPreEtiquetasID = 7;
    dialogs.clear();
    dialogs.accept();
    ASSERT_TRUE(ui::guarded(s, [&] { s->SpeedButton1Click(); }));
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_TRUE(dialogs.last().contains(QStringLiteral("Produto informado pelo processo de Pré-Etiqueta")));
}

TEST_F(OrdemTest, LineWithoutParametersLocksTheScreen) {
    ui::ScriptedDialogs dialogs;
    auto* s = abre(1);
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.parametros SET producao = NULL WHERE codigo_empresa = 1"));
    dialogs.accept();
    const bool ok = ui::guarded(s, [&] { s->DBLookupComboBox2CloseUp(); });
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.parametros SET producao = 101 WHERE codigo_empresa = 1"));
    EXPECT_FALSE(ok);
    ASSERT_EQ(dialogs.count(), 1);  // shown once
    EXPECT_TRUE(dialogs.last().contains(
        QStringLiteral("É necessário configurar a especie de movimentação da produção nos Parâmetros de Produção!")));
    EXPECT_FALSE(s->DBLookupComboBox2->isEnabled());
    EXPECT_FALSE(s->B_Producao->isEnabled());
    EXPECT_FALSE(s->SpeedButton1->isEnabled());
    EXPECT_TRUE(s->B_Sair->isEnabled());
}

}  // namespace

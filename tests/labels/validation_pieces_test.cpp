// The pieces an order item may still put out against the heads that entered its
// order, on a small fixture worked out by hand; the item whose programmed boxes and
// tolerance are reached; and what each check does when the database fails.
#include "validation_fixture.h"

#include "db/Database.h"

using labels::TEtiqueta;
using namespace validationtest;

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

class ValidationPiecesTest : public ValidationTest {
protected:
    static void SetUpTestSuite() {
        ValidationTest::SetUpTestSuite();
        // Deboning order 2902 (line 1) makes 8001 (group 20, factor 2) next to 8002
        // (group 20, own item factor 3), 8003 (group 20, factor 0); 8001 is composed
        // of group 21 (8004, 8005) and 8006 is composed under group 20.
        tdb->exec(u(R"SQL(
INSERT INTO kaldo_pcp.grupo (id_grupo, descricao) VALUES (20, 'Teste P'), (21, 'Teste composição'), (22, 'Teste avulso');
INSERT INTO kaldo_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_unidade_medida, id_grupo) VALUES
  (8001, '8001', 'P', 'KG', 20), (8002, '8002', 'Irmão', 'KG', 20), (8003, '8003', 'Irmão sem fator', 'KG', 20),
  (8004, '8004', 'Composição A', 'KG', 21), (8005, '8005', 'Composição B', 'KG', 21),
  (8006, '8006', 'Composto do grupo', 'KG', 22);
INSERT INTO kaldo_pcp.familia_composicao_produto (id_familia_composicao_produto, sequencial_produto, id_grupo) VALUES
  (20, 8001, 21), (21, 8006, 20);
-- 4002 is raw material of group 20 twice over; 4001 is not.
INSERT INTO kaldo_pcp.grupo_materia_prima (id_grupo_materia_prima, id_grupo, sequencial_produto) VALUES
  (20, 20, 4002), (21, 20, 4002);

INSERT INTO kaldo_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao, situacao, data_programacao, prioridade)
VALUES (2902, 1, 1, 'A', '2024-03-10', 9), (2903, 1, 3, 'A', '2024-03-10', 9);
INSERT INTO kaldo_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao,
       fator_rastreabilidade_desossa, id_ordem_venda) VALUES
  (290201, 2902, 8001, 'A', 2, NULL), (290202, 2902, 8002, 'A', 3, NULL), (290203, 2902, 8003, 'A', 0, NULL),
  (290204, 2902, 8004, 'A', NULL, NULL), (290205, 2902, 8005, 'A', NULL, NULL), (290206, 2902, 8006, 'A', NULL, NULL),
  (290301, 2903, 8001, 'A', 1, NULL), (290302, 2903, 8001, 'A', 1, 1), (290303, 2903, 8001, 'A', 1, 2);

-- Heads: 10 hindquarters (each counted twice) and 3 forequarters at one production
-- order, 1 hindquarter at another: 25; another order's weighing does not count.
INSERT INTO kaldo_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp) VALUES (290201, 2902), (290202, 2902), (290301, 2901);
INSERT INTO kaldo_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao, sequencial_produto, peso)
SELECT 29000 + g, 290201, 4002, 100 FROM generate_series(1, 10) g;
INSERT INTO kaldo_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao, sequencial_produto, peso)
SELECT 29100 + g, 290201, 4001, 90 FROM generate_series(1, 3) g;
INSERT INTO kaldo_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao, sequencial_produto, peso) VALUES
  (29201, 290202, 4002, 100), (29202, 290301, 4002, 100);

-- Boxes of order 2902: own 3 x 5; group 2 x 8 (/3) and 6 (undivided); a box of 8002
-- booked on 8001's item does not match its item; composition 7 (8004) against 4 + 5
-- (8005), and 3 of 8006; another order's box of 8001 does not count.
INSERT INTO kaldo_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, id_item_tabela_pcp, sequencial_produto, quantidade, peso) VALUES
  (929100001, 2902, 290201, 8001, 5, 10), (929100002, 2902, 290201, 8001, 5, 10), (929100003, 2902, 290201, 8001, 5, 10),
  (929100004, 2902, 290202, 8002, 8, 10), (929100005, 2902, 290202, 8002, 8, 10),
  (929100006, 2902, 290203, 8003, 6, 10),
  (929100007, 2902, 290201, 8002, 100, 10),
  (929100008, 2902, 290204, 8004, 7, 10),
  (929100009, 2902, 290205, 8005, 4, 10), (929100010, 2902, 290205, 8005, 5, 10),
  (929100011, 2902, 290206, 8006, 3, 10),
  (929100012, 2019, 201901, 8001, 50, 10);

-- Offal order 2903 (line 3), programmed 10/03/2024: cattle purchase 1 slaughtered that
-- day gives carcasses EX, NR, EX and CO; purchase 2 (another day) and purchase 3
-- (another company) do not count. Two home-market destinations.
INSERT INTO kaldo_pec.destino_abate (id_destino_abate, descricao, mercado_interno, tipo_destino, modelo_rastreabilidade)
VALUES (3, 'Mercado Interno Sul', 1, 'D', 'B');
INSERT INTO kaldo_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa, data_abate) VALUES
  (1, 1, '2024-03-10 07:00'), (2, 1, '2024-03-09'), (3, 2, '2024-03-10');
INSERT INTO kaldo_pec.registro_abate (id_registro_abate, id_ordem_compra_gado) VALUES (1, 1), (2, 1), (3, 2), (4, 3);
INSERT INTO kaldo_pec.carcaca_pesagem (id_carcaca_pesagem, id_registro_abate, resultado_classificacao) VALUES
  (1, 1, 'EX'), (2, 1, 'NR'), (3, 2, 'EX'), (4, 2, 'CO'), (5, 3, 'EX'), (6, 4, 'EX');
)SQL"));
    }

    static QString pecas(const char* item, const char* produto) {
        return tdb->scalar(u("SELECT concat_ws(' ', quantidade_cabeca_entrada, quantidade_pc_entrada, "
                             "quantidade_pc_saida_produto, quantidade_pc_saida_grupo, quantidade_pc_composicao, "
                             "quantidade_pc_restante) FROM pkg_rastreabilidade_peca.pecas_item(%1, '%2')")
                               .arg(QLatin1String(item), QLatin1String(produto)));
    }
};

TEST_F(ValidationPiecesTest, RemainingPiecesFromHeadsAndOutput) {
    // heads 10x2 + 3 + 1x2 = 25, entered 25 x 2 = 50; own 15; group (16/3 + 6) x 2 = 22.67;
    // composition max(7, 9) + 3 = 12; remaining 50 - 49.67 = 0.33.
    EXPECT_EQ(pecas("290201", "8001"), u("25 50 15 22.67 12 0.33"));
    // Offal line: without a sales order 4 carcasses x 2 home destinations; export
    // destination ("S") only EX; home destination ("N") EX and NR.
    EXPECT_EQ(pecas("290301", "8001"), u("8 8 0 0.00 0 8.00"));
    EXPECT_EQ(pecas("290302", "8001"), u("2 2 0 0.00 0 2.00"));
    EXPECT_EQ(pecas("290303", "8001"), u("3 3 0 0.00 0 3.00"));
    EXPECT_EQ(pecas("999999", "8001"), u("0 0 0 0 0 0"));

    TEtiqueta e = rotuloBase();
    e.validaPcPrdRastreabilidade = true;
    e.idTabelaPcp = 2902;
    e.idItemTabelaPcp = 290201;
    e.codigoProduto = QStringLiteral("8001");
    e.sequencialProduto = 8001;
    e.qtdPC = 1;
    auto alvo = valida(e);
    EXPECT_FALSE(alvo->ok);
    ASSERT_EQ(alvo->mensagens.size(), 1u);
    EXPECT_EQ(alvo->mensagens[0].texto,
              u("Rastreabilidade Ativada para esta OP!\r\rQuantidade de Peças informada (1) ultrapassou a quantidade "
                "restante possível(0.33) em Relação a Matéria Prima que Entrou na Produção!"));
    // An unknown item leaves nothing to produce.
    e.idItemTabelaPcp.reset();
    alvo = valida(e);
    ASSERT_EQ(alvo->mensagens.size(), 1u);
    EXPECT_TRUE(alvo->mensagens[0].texto.contains(u("possível(0)")));
}

TEST_F(ValidationPiecesTest, ProgrammedBoxesWithToleranceCloseTheItem) {
    // Generic order 2904 (started): 100 boxes with 10 % tolerance, 109 recorded.
    tdb->exec(u("INSERT INTO kaldo_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao, situacao, prioridade) "
                "VALUES (2904, 1, 1, 'A', 9);"
                "INSERT INTO kaldo_pcp.historico_horas_tabela_pcp (id_tabela_pcp, situacao, data_inicio) "
                "VALUES (2904, 'A', '2024-03-10 06:00');"
                "INSERT INTO kaldo_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao, "
                "quantidade_produzir, tolerancia, tipo_unidade_medida) VALUES (290401, 2904, 1001, 'A', 100, 10, 'U');"
                "INSERT INTO kaldo_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, id_item_tabela_pcp, "
                "sequencial_produto, quantidade, peso) SELECT 929200000 + g, 2904, 290401, 1001, 10, 20 "
                "FROM generate_series(1, 109) g"));
    TEtiqueta e = rotuloBase();
    e.OrdemProducaoGenerica = true;
    e.idTabelaPcp = 2904;
    e.idItemTabelaPcp = 290401;
    e.codigoProduto = QStringLiteral("1001");
    e.sequencialProduto = 1001;
    auto situacao = [] {
        return tdb->scalar(u("SELECT situacao FROM kaldo_pcp.item_tabela_pcp WHERE id_item_tabela_pcp = 290401"));
    };
    // The checks close nothing: the box that passes the quantity closes the item when
    // it is recorded, under the item's lock (worker_limites_test).
    EXPECT_TRUE(valida(e)->ok);
    EXPECT_EQ(situacao(), u("A"));
    tdb->exec(u("INSERT INTO kaldo_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, id_item_tabela_pcp, "
                "sequencial_produto, quantidade, peso) VALUES (929200110, 2904, 290401, 1001, 10, 20)"));
    auto alvo = valida(e);
    EXPECT_TRUE(alvo->ok);
    EXPECT_TRUE(alvo->mensagens.empty());
    EXPECT_EQ(situacao(), u("A"));
    // A closed item refuses the next label.
    tdb->exec(u("UPDATE kaldo_pcp.item_tabela_pcp SET situacao = 'C' WHERE id_item_tabela_pcp = 290401"));
    alvo = valida(e);
    EXPECT_FALSE(alvo->ok);
    ASSERT_EQ(alvo->mensagens.size(), 1u);
    EXPECT_EQ(alvo->mensagens[0].texto, u("Item já concluído!"));
    EXPECT_EQ(alvo->mensagens[0].tamanho, 35);

    // Weighed items count kilograms; a raw-material return that passes them is refused
    // and, refused, closes nothing.
    tdb->exec(u("UPDATE kaldo_pcp.item_tabela_pcp SET situacao = 'A', tipo_unidade_medida = 'P', "
                "quantidade_produzir = 2000, tolerancia = 10 WHERE id_item_tabela_pcp = 290401"));
    e.unidadeMedidaProduto = QStringLiteral("P");
    e.pesoLiquido = 20;  // 110 x 20 = 2200 recorded: 2220 passes 2200, decided when recorded
    EXPECT_TRUE(valida(e)->ok);
    EXPECT_EQ(situacao(), u("A"));
    tdb->exec(u("UPDATE kaldo_pcp.item_tabela_pcp SET quantidade_produzir = 2100 WHERE id_item_tabela_pcp = 290401"));
    e.etiquetaRetornoMateriaPrima = true;
    e.pesoRetornoMateriaPrima = 100;  // 2300 does not pass 2310
    EXPECT_TRUE(valida(e)->ok);
    EXPECT_EQ(situacao(), u("A"));
    e.pesoRetornoMateriaPrima = 111;
    alvo = valida(e);
    EXPECT_FALSE(alvo->ok);
    ASSERT_EQ(alvo->mensagens.size(), 1u);
    EXPECT_EQ(alvo->mensagens[0].texto, u("Peso do retorno Matéria-Prima, ultrapassou o item programado na OP!"));
    EXPECT_EQ(alvo->mensagens[0].tamanho, 35);
    EXPECT_EQ(situacao(), u("A"));
    // Orders that are not generic are closed by the station, not here.
    tdb->exec(u("UPDATE kaldo_pcp.item_tabela_pcp SET situacao = 'A' WHERE id_item_tabela_pcp = 290401"));
    e.OrdemProducaoGenerica = false;
    EXPECT_TRUE(valida(e)->ok);
    EXPECT_EQ(situacao(), u("A"));
}

TEST_F(ValidationPiecesTest, DatabaseErrorsRuleByRule) {
    // The operator loses the right to read what a check needs.
    auto revoga = [](const char* objeto) { tdb->exec(u("REVOKE ALL ON %1 FROM \"KALDO_USER\"").arg(QLatin1String(objeto))); };
    auto devolve = [](const char* objeto) {
        tdb->exec(u("GRANT SELECT, INSERT, UPDATE, DELETE ON %1 TO \"KALDO_USER\"").arg(QLatin1String(objeto)));
    };

    // A database that cannot answer is no refusal: remaining pieces, order and lot
    // lookups and the language lookup let the database's error reach the operator
    // (it ends the worker's run) instead of a check's message or a silent refusal.
    auto recusaPeloBanco = [](TEtiqueta e, const char* trecho) {
        Alvo alvo(std::move(e));
        try {
            labels::ValidacaoEtiqueta().ValidaEtiqueta(alvo);
            ADD_FAILURE() << "no error for " << trecho;
        } catch (const db::DbError& erro) {
            EXPECT_TRUE(erro.message().contains(QLatin1String(trecho))) << erro.message().toStdString();
        }
        EXPECT_FALSE(alvo.ok);
        EXPECT_TRUE(alvo.mensagens.empty()) << alvo.mensagens.front().texto.toStdString();
    };
    TEtiqueta e = rotuloBase();
    e.validaPcPrdRastreabilidade = true;
    tdb->exec(u("REVOKE EXECUTE ON FUNCTION pkg_rastreabilidade_peca.quantidade_pc_restante(numeric, varchar) "
                "FROM \"KALDO_USER\", PUBLIC"));
    recusaPeloBanco(e, "quantidade_pc_restante");
    tdb->exec(u("GRANT EXECUTE ON FUNCTION pkg_rastreabilidade_peca.quantidade_pc_restante(numeric, varchar) "
                "TO \"KALDO_USER\""));

    revoga("kaldo_pcp.parametro_lote");
    recusaPeloBanco(rotuloBase(), "parametro_lote");
    devolve("kaldo_pcp.parametro_lote");
    std::unique_ptr<Alvo> alvo;

    // Item situation: the database's own message, size 12.
    tdb->exec(u("ALTER TABLE kaldo_pcp.item_tabela_pcp RENAME COLUMN quantidade_produzida TO quantidade_produzida_x"));
    alvo = valida(rotuloBase());
    tdb->exec(u("ALTER TABLE kaldo_pcp.item_tabela_pcp RENAME COLUMN quantidade_produzida_x TO quantidade_produzida"));
    EXPECT_FALSE(alvo->ok);
    ASSERT_EQ(alvo->mensagens.size(), 1u);
    EXPECT_TRUE(alvo->mensagens[0].texto.contains(u("quantidade_produzida"))) << alvo->mensagens[0].texto.toStdString();
    EXPECT_EQ(alvo->mensagens[0].tamanho, 12);
    EXPECT_TRUE(alvo->mensagens[0].som);

    revoga("kaldo_ven.produto_pcp");
    e = rotuloBase();
    e.validaIdiomaProduto = true;
    recusaPeloBanco(e, "produto_pcp");
    devolve("kaldo_ven.produto_pcp");

    // Programmed quantity, future-stock days, order started, yield parameter and return
    // balance: each would refuse this label, and each lets it pass when it cannot ask.
    tdb->exec(u("INSERT INTO kaldo_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, id_item_tabela_pcp, "
                "sequencial_produto, quantidade, peso) VALUES (929300001, 2001, 200102, 1002, 10, 1400)"));
    e = rotuloBase();
    e.OrdemProducaoGenerica = true;
    e.validarDataValidade = true;
    e.dataProducao = QDateTime(QDate(2024, 3, 20), QTime(0, 0));
    e.utilizaRendimento = true;
    e.codigoProduto = QStringLiteral("1002");  // no yield parameter
    e.sequencialProduto = 1002;
    e.etiquetaRetornoMateriaPrima = true;
    e.idTabelaPcp = 2001;
    e.idItemTabelaPcp = 200102;
    e.pesoRetornoMateriaPrima = 500;
    const char* objetos[] = {"kaldo_pcp.lote_entrada", "kaldo_mat.parametro_materiais", "kaldo_pcp.familia",
                             "kaldo_pcp.historico_horas_tabela_pcp", "kaldo_pec.entrada_desossa_retorno"};
    for (const char* o : objetos)
        revoga(o);
    alvo = valida(e);
    for (const char* o : objetos)
        devolve(o);
    EXPECT_TRUE(alvo->ok);
    EXPECT_TRUE(alvo->mensagens.empty()) << alvo->mensagens.front().texto.toStdString();
    alvo = valida(e);  // with the rights back the same label is refused
    EXPECT_FALSE(alvo->ok);
    EXPECT_EQ(alvo->mensagens.size(), 2u);  // the programmed quantity, then the return balance
    tdb->exec(u("UPDATE kaldo_pcp.item_tabela_pcp SET situacao = 'A' WHERE id_item_tabela_pcp = 200102;"
                "DELETE FROM kaldo_pcp.lote_entrada WHERE id_lote_entrada = 929300001"));

    // Traced receipt: the error ends the worker's run.
    revoga("kaldo_pcp.recepcao_item_rastreado");
    e = rotuloBase();
    e.idRastreioOrigem = 1;
    EXPECT_THROW(valida(e), db::DbError);
    devolve("kaldo_pcp.recepcao_item_rastreado");
}


// The session dies under the lot lookup (the server ends it): the operator is told
// the connection was lost, never "Informe o Lote!", and the next label on the reset
// session passes.
TEST_F(ValidationPiecesTest, ALostConnectionDuringTheChecksIsNoRefusal) {
    // A sequence, not a row: what the dying transaction wrote is rolled back.
    tdb->exec(u("CREATE SEQUENCE kaldo.derruba_sessao;"
                "CREATE FUNCTION kaldo.derruba_sessao() RETURNS boolean LANGUAGE plpgsql SECURITY DEFINER AS $$"
                "BEGIN IF nextval('kaldo.derruba_sessao') = 1 THEN"
                "  PERFORM pg_terminate_backend(pg_backend_pid()); PERFORM pg_sleep(5); END IF;"
                "  RETURN true; END $$;"
                // Restrictive: the table's own policies stay, and this one is asked too.
                "CREATE POLICY derruba ON kaldo_pcp.parametro_lote AS RESTRICTIVE TO \"KALDO_USER\""
                "  USING (kaldo.derruba_sessao())"));
    Alvo alvo(rotuloBase());
    try {
        labels::ValidacaoEtiqueta().ValidaEtiqueta(alvo);
        ADD_FAILURE() << "the check answered";
    } catch (const db::ConnectionLost& erro) {
        EXPECT_EQ(erro.message(), db::ConnectionLost::operatorText());
    }
    EXPECT_FALSE(alvo.ok);
    EXPECT_TRUE(alvo.mensagens.empty()) << alvo.mensagens.front().texto.toStdString();

    const auto depois = valida(rotuloBase());
    tdb->exec(u("DROP POLICY derruba ON kaldo_pcp.parametro_lote;"
                "DROP FUNCTION kaldo.derruba_sessao(); DROP SEQUENCE kaldo.derruba_sessao"));
    EXPECT_TRUE(depois->ok);
    EXPECT_TRUE(depois->mensagens.empty());
}

}  // namespace

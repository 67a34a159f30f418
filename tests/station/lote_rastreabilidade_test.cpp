// Piece traceability: the four figures against small orders whose sums, factors and
// heads are known, their display on the screen, and the plans of the lot statements.
#include "lote_fixture.h"

#include "station/AcessoTela.h"
#include "station/LoteSql.h"

#include <QGroupBox>
#include <QLabel>

namespace {

// The suite loads small orders with known sums into the demo database and checks the traceability
// statement twice: directly through figuras, and through the screen that abre opens, whose
// AtualizaRastreabilidade fills the labels. A last test asks the database for the plans of the lot
// statements. The tests share one database and one connection, so a change that another test
// depends on, such as the factor 2 of item 700101 or a renamed table, has to be put back before
// the test ends.
class RastreabilidadeTest : public LoteFixture {
protected:
    // This hides the base function of the same name, and GoogleTest calls only this one. The rows
    // are chosen so that a lost filter shows in a figure: counting the 100-piece box with producao
    // 0 would raise Picanha from 13 pieces to 113. Of the 42 weighings, 1 to 30 are hindquarters
    // on production order 70011, 31 to 35 are forequarters there, and 36 to 42 are hindquarters on
    // 70012.
    static void SetUpTestSuite() {
        // Has to come first: it creates tdb and connects the module, and the inserts below go
        // through tdb.
        LoteFixture::SetUpTestSuite();
        // Order 7001 (deboning line 1): Picanha (1001) is traced with Contrafilé (1002)
        // and Alcatra (1003) in group 91; Picanha is composed of group 92 (2001, 2002);
        // 2003 is composed of group 91. The order's deboning production order weighed
        // 30 hindquarters (raw material of group 91) and 5 forequarters; its offal
        // production order 7 hindquarters, which do not count.
        tdb->exec(QStringLiteral(R"SQL(
UPDATE kaldo_ven.produto SET id_grupo = 91 WHERE sequencial_produto IN (1001, 1002, 1003);
UPDATE kaldo_ven.produto SET id_grupo = 92 WHERE sequencial_produto IN (2001, 2002);
UPDATE kaldo_ven.produto SET id_grupo = 95 WHERE sequencial_produto = 2003;
UPDATE kaldo_ven.produto SET id_grupo = 93 WHERE sequencial_produto = 3001;
INSERT INTO kaldo_pcp.familia_composicao_produto (id_familia_composicao_produto, sequencial_produto, id_grupo)
VALUES (901, 1001, 92), (902, 2003, 91);
INSERT INTO kaldo_pcp.grupo_materia_prima (id_grupo_materia_prima, id_grupo, sequencial_produto) VALUES (901, 91, 4002);
INSERT INTO kaldo_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao, situacao, data_programacao, operacao)
VALUES (7001, 1, 1, 'A', '2024-03-08', 'P'), (7002, 1, 3, 'A', '2024-03-08', 'P');
INSERT INTO kaldo_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, origem,
       fator_rastreabilidade_desossa)
VALUES (700101, 7001, 1001, 'P', 2), (700102, 7001, 1002, 'P', 0), (700103, 7001, 1003, 'P', 3),
       (700104, 7001, 2001, 'P', NULL), (700105, 7001, 2002, 'P', NULL), (700106, 7001, 2003, 'P', NULL),
       (700201, 7002, 3001, 'M', 1);
INSERT INTO kaldo_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, id_item_tabela_pcp, sequencial_produto,
       quantidade, producao)
SELECT 70010000 + row_number() OVER (), 7001, b.item, b.produto, b.pecas, b.producao
  FROM (VALUES (700101, 1001, 5, 1), (700101, 1001, 5, 1), (700101, 1001, 3, 1), (700101, 1001, 100, 0),
               (700102, 1002, 4, 1), (700102, 1002, 4, 1), (700103, 1003, 7, 1),
               (700104, 2001, 6, 1), (700104, 2001, 6, 1), (700105, 2002, 9, 1), (700106, 2003, 4, 1))
       AS b(item, produto, pecas, producao);
INSERT INTO kaldo_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, id_linha_producao)
VALUES (70011, 7001, 1), (70012, 7001, 3);
INSERT INTO kaldo_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao, sequencial_produto)
SELECT 700000 + g, CASE WHEN g <= 35 THEN 70011 ELSE 70012 END, CASE WHEN g BETWEEN 31 AND 35 THEN 4001 ELSE 4002 END
  FROM generate_series(1, 42) g;
)SQL"));
        // Order 7002 (offal line 3, 08/03): carcasses of the company's purchased lots
        // slaughtered that day: lot 701 has three animals (EX, NR, XX) of two weighings
        // each; lot 702 was slaughtered the day before, lot 703 bought by another company.
        tdb->exec(QStringLiteral(R"SQL(
INSERT INTO kaldo_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa) VALUES (71, 1), (72, 2);
INSERT INTO kaldo_pec.lote_abate (id_lote_abate, numero_lote, sequencia, id_ordem_compra_gado, data_abate)
VALUES (701, 701, 701, 71, '2024-03-08 07:00'), (702, 702, 702, 71, '2024-03-07 07:00'),
       (703, 703, 703, 72, '2024-03-08 07:00');
INSERT INTO kaldo_pec.registro_abate (id_registro_abate, id_lote_abate, resultado_classificacao)
VALUES (7011, 701, 'EX'), (7012, 701, 'NR'), (7013, 701, 'XX'), (7021, 702, 'EX'), (7031, 703, 'EX');
INSERT INTO kaldo_pec.carcaca_pesagem (id_carcaca_pesagem, id_registro_abate)
SELECT r.id_registro_abate * 10 + g, r.id_registro_abate FROM kaldo_pec.registro_abate r, generate_series(1, 2) g
 WHERE r.id_registro_abate > 7000;
INSERT INTO kaldo_pec.destino_abate (id_destino_abate, descricao, mercado_interno, tipo_destino)
VALUES (9, 'Mercado Interno Sul', 1, 'D');
INSERT INTO kaldo_ven.ordem_venda (id_ordem_venda, codigo_empresa, id_destino_abate) VALUES (71, 1, 9);
)SQL"));
    }

    // The figures stay text as the query returns them, so a test also notices a change of format
    // or an empty value where "0" is expected.
    struct Figuras {
        QString produto, grupo, totais, restante;
    };
    // Runs the statement for one order item and its product. The item id is bound as a number and
    // the product code as text. The checks inside are EXPECT because ASSERT needs a function that
    // returns void, so a wrong row count is reported and the figures are still returned.
    static Figuras figuras(double item, const QString& produto) {
        db::Query q;
        q.setSql(station::sql::rastreabilidade());
        q.paramByName(QStringLiteral("ID_ITEM_TABELA_PCP")).setAsFloat(item);
        q.paramByName(QStringLiteral("CODIGO_PRODUTO")).setAsString(produto);
        q.open();
        EXPECT_EQ(q.recordCount(), 1);
        // In these orders the heads and the converted pieces must agree, so a test that checks
        // totais covers both columns.
        EXPECT_EQ(q.fieldByName(QStringLiteral("QUANTIDADE_CABECA_ENTRADA")).asString(),
                  q.fieldByName(QStringLiteral("QUANTIDADE_PC_ENTRADA_CONV")).asString());
        // The order must follow the members of Figuras. They are all strings, so two swapped
        // columns would still compile.
        return {q.fieldByName(QStringLiteral("QUANTIDADE_PC_SAIDA_PRODUTO")).asString(),
                q.fieldByName(QStringLiteral("QUANTIDADE_PC_SAIDA_GRUPO")).asString(),
                q.fieldByName(QStringLiteral("QUANTIDADE_PC_ENTRADA_CONV")).asString(),
                q.fieldByName(QStringLiteral("QUANTIDADE_PC_RESTANTE")).asString()};
    }
};

// The remainder is the heads less the product and its group: with factor 2, 30 - 7 - 19 = 4. It
// may go below zero, as 30 - 13 - 27 = -10 shows, and is not cut off at 0.
TEST_F(RastreabilidadeTest, FiguresOfTheDeboningOrder) {
    // Picanha 5 + 5 + 3 = 13 pieces (a box out of production does not count).
    // Group: Contrafilé 8 (factor 0: not divided) + Alcatra 7 / 3 -> 10.33 -> 11.
    // Composition: the largest of 2001 (12) and 2002 (9), plus 2003 (4) -> 16, / F.
    // Heads: 30 hindquarters weighed into deboning.
    struct Caso {
        // Placed in the UPDATE as it stands, without quotes, so "NULL" becomes a real SQL null.
        const char* fator;
        const char* produzidas;
        const char* grupo;
        const char* restante;
    };
    const Caso casos[] = {
        {"2", "7", "19", "4"},       // 13 / 2 + 0.49999 -> 7; 11 + 16 / 2 -> 11 + 8
        {"3", "5", "17", "8"},       // 4.33 -> 5; 16 / 3 = 5.33 -> 6
        {"NULL", "13", "27", "-10"},  // an empty factor divides by 1
        {"0", "13", "27", "-10"},     // and so does 0
    };
    for (const auto& c : casos) {
        tdb->exec(QStringLiteral("UPDATE kaldo_pcp.item_tabela_pcp SET fator_rastreabilidade_desossa = %1 "
                                 "WHERE id_item_tabela_pcp = 700101").arg(QLatin1String(c.fator)));
        // Only Picanha's own factor changes between cases. The 11 pieces from Contrafilé and
        // Alcatra stay fixed, while the 16 composition pieces become 8, 6, 16 and 16.
        const Figuras f = figuras(700101, QStringLiteral("1001"));
        EXPECT_EQ(f.produto, QLatin1String(c.produzidas)) << c.fator;
        EXPECT_EQ(f.grupo, QLatin1String(c.grupo)) << c.fator;
        // The heads do not depend on the factor, so they stay at 30 in each case.
        EXPECT_EQ(f.totais, QStringLiteral("30")) << c.fator;
        EXPECT_EQ(f.restante, QLatin1String(c.restante)) << c.fator;
    }
    // The last case left the factor at 0. The Contrafilé figures below divide Picanha's 13 pieces
    // by this 2, and the screen test starts from it too.
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.item_tabela_pcp SET fator_rastreabilidade_desossa = 2 "
                             "WHERE id_item_tabela_pcp = 700101"));

    // Seen from Contrafilé (factor 0): Picanha 13 / its item's 2 + Alcatra 7 / 3 = 8.83 -> 9
    // in the group, plus 2003's 4 pieces composed of the group.
    const Figuras contrafile = figuras(700102, QStringLiteral("1002"));
    EXPECT_EQ(contrafile.produto, QStringLiteral("8"));
    // 9 + 4 = 13. The pieces of 2001 and 2002 are left out here, because their group 92 composes
    // Picanha and not Contrafilé.
    EXPECT_EQ(contrafile.grupo, QStringLiteral("13"));
    EXPECT_EQ(contrafile.restante, QStringLiteral("9"));
}

// What is counted is carcass weighings, not animals: lot 701 gives 3 animals x 2 = 6, and twice
// that without a sales order. Lots 702 and 703 each hold an EX animal, so losing the date or the
// company filter would add weighings to the cases that accept EX.
TEST_F(RastreabilidadeTest, HeadsOfTheOffalOrderFollowTheDestination) {
    struct Caso {
        const char* ordemVenda;
        // "NULL" is a marker for an SQL null; the other values are put between quotes when the
        // UPDATE is built.
        const char* modelo;
        const char* cabecas;
    };
    const Caso casos[] = {
        {"NULL", "N", "12"},  // no sales order: every carcass once for each home-market destination (2)
        {"71", "N", "4"},     // EX and NR
        {"71", "S", "2"},     // EX only
        {"71", "B", "2"},
        {"71", "NULL", "0"},
    };
    for (const auto& c : casos) {
        tdb->exec(QStringLiteral("UPDATE kaldo_pcp.tabela_pcp SET id_ordem_venda = %1 WHERE id_tabela_pcp = 7002;"
                                 "UPDATE kaldo_pec.destino_abate SET modelo_rastreabilidade = %2 WHERE id_destino_abate = 9")
                      .arg(QLatin1String(c.ordemVenda), c.modelo == QLatin1String("NULL")
                                                            ? QStringLiteral("NULL")
                                                            : QStringLiteral("'%1'").arg(QLatin1String(c.modelo))));
        const Figuras f = figuras(700201, QStringLiteral("3001"));
        EXPECT_EQ(f.totais, QLatin1String(c.cabecas)) << c.ordemVenda << " " << c.modelo;
        // Order 7002 has no boxes, so nothing is subtracted and the remainder equals the heads.
        EXPECT_EQ(f.restante, QLatin1String(c.cabecas)) << c.ordemVenda << " " << c.modelo;
        EXPECT_EQ(f.produto, QStringLiteral("0"));
    }
    // The same carcasses do not count for an item of a deboning line.
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.item_tabela_pcp SET origem = 'P' WHERE id_item_tabela_pcp = 700201"));
    EXPECT_EQ(figuras(700201, QStringLiteral("3001")).totais, QStringLiteral("0"));
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.item_tabela_pcp SET origem = 'M' WHERE id_item_tabela_pcp = 700201"));
}

TEST_F(RastreabilidadeTest, ScreenShowsTheFiguresAndKeepsThemOnFailure) {
    ui::ScriptedDialogs dialogs;
    auto* s = abre(1);
    EXPECT_TRUE(s->gbRastreabilidadePc->isHidden());
    EXPECT_EQ(s->gbRastreabilidadePc->title(), QStringLiteral("Rastreabilidade Peças"));
    // No product is entered in this test, so the flag that lets the group box appear is set by
    // hand.
    s->produtoEmProducao.utilizaControlePC = true;
    // The item id is passed as text here and as a number further down; both forms must find the
    // same item.
    AcessoTela(s).AtualizaRastreabilidade(QStringLiteral("1001"), QStringLiteral("700101"));
    EXPECT_FALSE(s->gbRastreabilidadePc->isHidden());
    EXPECT_EQ(s->lblProduzidas->text(), QStringLiteral("7"));
    EXPECT_EQ(s->lblProduzidasGrupo->text(), QStringLiteral("19"));
    EXPECT_EQ(s->lblPecasTotais->text(), QStringLiteral("30"));
    EXPECT_EQ(s->lblRestante->text(), QStringLiteral("4"));

    // A failing statement changes nothing on the screen and says nothing.
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.item_tabela_pcp SET fator_rastreabilidade_desossa = 3 "
                             "WHERE id_item_tabela_pcp = 700101;"
                             "ALTER TABLE kaldo_pec.pesagem_desossa RENAME TO pesagem_desossa_fora"));
    // The factor is already 3 in the database, so a statement that succeeded would show 5. Labels
    // still at 7 and 4 prove that the old figures were kept.
    AcessoTela(s).AtualizaRastreabilidade(QStringLiteral("1001"), 700101.0);
    // The name is put back before the checks, since the next call and the later plan test both
    // read this table.
    tdb->exec(QStringLiteral("ALTER TABLE kaldo_pec.pesagem_desossa_fora RENAME TO pesagem_desossa"));
    EXPECT_EQ(s->lblProduzidas->text(), QStringLiteral("7"));
    EXPECT_EQ(s->lblRestante->text(), QStringLiteral("4"));
    // The same call now succeeds and picks up factor 3, so one failure does not stop later
    // updates: 30 - 5 - 17 = 8.
    AcessoTela(s).AtualizaRastreabilidade(QStringLiteral("1001"), 700101.0);
    EXPECT_EQ(s->lblProduzidas->text(), QStringLiteral("5"));
    EXPECT_EQ(s->lblProduzidasGrupo->text(), QStringLiteral("17"));
    EXPECT_EQ(s->lblRestante->text(), QStringLiteral("8"));
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.item_tabela_pcp SET fator_rastreabilidade_desossa = 2 "
                             "WHERE id_item_tabela_pcp = 700101"));
    // Without piece traceability the group is not shown.
    s->produtoEmProducao.utilizaControlePC = false;
    AcessoTela(s).AtualizaRastreabilidade(QStringLiteral("1001"), 700101.0);
    EXPECT_TRUE(s->gbRastreabilidadePc->isHidden());
    // Covers the whole test, including the failed statement.
    EXPECT_EQ(dialogs.count(), 0);
}

TEST_F(RastreabilidadeTest, LotStatementsReachGrowingTablesThroughIndexes) {
    // With sequential scans made the last resort, a table read from end to end means no
    // index serves the lookup.
    const QStringList grandes{
        QStringLiteral("lote_entrada"),    QStringLiteral("pesagem_desossa"), QStringLiteral("carcaca_pesagem"),
        QStringLiteral("registro_abate"),  QStringLiteral("lote_abate"),      QStringLiteral("lote_entrada_lote_abate"),
        QStringLiteral("item_tabela_pcp"), QStringLiteral("tabela_pcp"),      QStringLiteral("ordem_producao"),
        QStringLiteral("ordem_producao_lote")};
    struct Comando {
        const char* nome;
        QStringList texto;
        // The type of each value decides how it is bound: a double such as 2001.0 goes as a
        // number, anything else as text. An id written without the decimal point would be bound as
        // text.
        QVariantMap valores;
    };
    const Comando comandos[] = {
        {"rastreabilidade", station::sql::rastreabilidade(),
         {{QStringLiteral("ID_ITEM_TABELA_PCP"), 700201.0}, {QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("3001")}}},
        {"ultimoLoteInformado", station::sql::ultimoLoteInformado(),
         {{QStringLiteral("id_tabela_pcp"), 2001.0}, {QStringLiteral("sequencial_produto"), 1001.0}}},
        {"resumoLote", station::sql::resumoLote(), {{QStringLiteral("id_lote_entrada"), 900000006.0}}},
        {"loteAbateOrdemProducao", station::sql::loteAbateOrdemProducao(),
         {{QStringLiteral("id_tabela_pcp"), 2001.0}, {QStringLiteral("sequencia"), 101.0}}},
    };
    db::Query ajuste;
    // The setting does not forbid sequential scans but makes them very costly to the planner, so
    // one still appears when no other path exists. Without it, the small demo tables would often
    // be scanned even where an index fits.
    ajuste.setSql(QStringLiteral("SET enable_seqscan = off"));
    ajuste.execSql();
    for (const auto& c : comandos) {
        db::Query q;
        // EXPLAIN plans the statement without running it and returns one row for each line of the
        // plan. The parameters still have to be bound.
        q.setSql(QStringList{QStringLiteral("EXPLAIN")} + c.texto);
        for (auto it = c.valores.cbegin(); it != c.valores.cend(); ++it) {
            if (it.value().typeId() == QMetaType::Double)
                q.paramByName(it.key()).setAsFloat(it.value().toDouble());
            else
                q.paramByName(it.key()).setAsString(it.value().toString());
        }
        q.open();
        QStringList plano;
        for (q.first(); !q.eof(); q.next())
            plano << q.field(0).asString();
        for (const QString& linha : std::as_const(plano)) {
            // The space after the name keeps similar names apart: without it, a scan of
            // lote_entrada_lote_abate would also be reported as one of lote_entrada.
            for (const QString& tabela : grandes)
                EXPECT_FALSE(linha.contains(QStringLiteral("Seq Scan on ") + tabela + QLatin1Char(' ')))
                    << c.nome << ": " << linha.toStdString() << "\n" << plano.join(QLatin1Char('\n')).toStdString();
        }
    }
    // The setting lasts as long as the session, so it is undone for whatever uses the connection
    // next.
    ajuste.setSql(QStringLiteral("RESET enable_seqscan"));
    ajuste.execSql();
}

}  // namespace

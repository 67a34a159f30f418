// The reversal of a box against the demo plant, as the demo operator: every row the
// box touched, the approval workflow, a failure half-way, and two stations at once.
#include "corrections/EstornoCaixa.h"
#include "corrections/TF_ImpressaoEtiquetasDetalhe.h"
#include "db/Database.h"
#include "db/Query.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

using correcoes::ResultadoEstorno;

// The fixture runs the reversal against real PostgreSQL rows. One database handle, tdb, is shared
// by the suite and plants and reads rows, while banco is a separate connection, opened anew for
// each test, on which the code under test runs. A test typically plants a box with criaCaixa,
// calls estornaCaixa with the request built by pedido, and compares the text of estado before and
// after. Rows stay behind from test to test, so each test takes box ids of its own.
class EstornoCaixaTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { tdb = std::make_unique<testsupport::TestDatabase>(); }
    static void TearDownTestSuite() { tdb.reset(); }

    // The workflow setting is a row in the shared database and some tests switch it on, so each
    // test starts by switching it off. 'N' counts as off, as WorkflowValueReadAsANumber checks.
    void SetUp() override {
        banco = abreBanco(QStringLiteral("Data_Base"));
        tdb->exec(QStringLiteral("UPDATE kaldo.config_kaldo SET utiliza_wf_producao = 'N'"));
    }
    // banco goes first because DROP TRIGGER needs an exclusive lock on lote_entrada, and a
    // transaction still open there would hold it up. The drop covers a test that ended before
    // removing its own trigger. With IF EXISTS a missing trigger gives just a notice, which the
    // warning level silences.
    void TearDown() override {
        banco.reset();
        tdb->exec(QStringLiteral("SET client_min_messages = warning; DROP TRIGGER IF EXISTS falha_estorno ON kaldo_pcp.lote_entrada"));
    }

    // Each call makes a connection of its own, which lets a test act as a second station. The
    // login OPERADOR matters: it is the user name the tests expect in usuario_estorno and
    // usuario_criacao.
    static std::unique_ptr<db::Database> abreBanco(const QString& nome) {
        auto b = std::make_unique<db::Database>(nome);
        b->adopt(tdb->connect(QStringLiteral("OPERADOR"), testsupport::setting(QStringLiteral("KALDO_DEMO_PASSWORD"))));
        return b;
    }

    // A box of order 2001 on a shelf position, made from a pre-label, with two internal
    // labels, a slaughter lot and a fabrication process.
    static void criaCaixa(int id) {
        // Every key is derived from the box id, so distinct ids never collide. For 960001 the box
        // number is 000000960001, the pre-label 960008, and the internal labels 9600011 and
        // 9600012 with barcodes A960001 and B960001.
        const QString n = QString::number(id);
        // The box takes the free shelf position with the lowest id. If none were free, min would
        // give NULL, the UPDATE would match no row, and the shelf count in estado would be 0
        // instead of 1.
        tdb->exec(QStringLiteral(
                      "INSERT INTO kaldo_pcp.lote_entrada (id_lote_entrada, numero_caixa, nome_terminal, id_tabela_pcp,"
                      " id_item_tabela_pcp, sequencial_produto, producao, peso, tara_total, quantidade, data_etiqueta)"
                      " VALUES (%1, lpad('%1', 12, '0'), 'ESTACAO-SERIAL', 2001, 200101, 1001, 1, 20, 0.8, 8, sysdate());"
                      "UPDATE kaldo_pcp.item_prateleira SET id_lote_entrada = %1 WHERE id_item_prateleira ="
                      " (SELECT min(id_item_prateleira) FROM kaldo_pcp.item_prateleira WHERE id_lote_entrada IS NULL);"
                      "INSERT INTO kaldo_pcp.producao_automatica (id_producao_automatica, id_pre_etiqueta, id_lote_entrada)"
                      " VALUES (%1, %1 + 7, %1);"
                      "INSERT INTO kaldo_pcp.etiqueta_interna (id_etiqueta_interna, codigo_barra, id_lote_entrada)"
                      " VALUES (%1 * 10 + 1, 'A%1', %1), (%1 * 10 + 2, 'B%1', %1);"
                      "INSERT INTO kaldo_pcp.lote_entrada_lote_abate (id_lote_entrada_lote_abate, id_lote_entrada, id_lote_abate,"
                      " quantidade_peca) VALUES (%1, %1, 1, 8);"
                      "INSERT INTO kaldo_pcp.lote_entrada_processo_fabricacao (id_lote_entrada, id_processo) VALUES (%1, 1);")
                      .arg(n));
    }
    static QString le(const QString& sql) { return tdb->scalar(sql); }
    // Everything the reversal may touch for a box, in one text.
    static QString estado(int id) {
        // concat_ws skips NULLs, so the number of fields varies: motive and user are absent until
        // they are filled in. A planted box reads 0|1|1|2|1|1|1|0, which is estorno, producao and
        // six counts, while a reversed one has ten fields. Compare the whole text, not a field by
        // its position.
        return le(QStringLiteral(
                      "SELECT concat_ws('|', l.estorno, l.producao, l.id_motivo_estorno, l.usuario_estorno,"
                      " (SELECT count(*) FROM kaldo_pcp.item_prateleira WHERE id_lote_entrada = %1),"
                      " (SELECT count(*) FROM kaldo_pcp.etiqueta_interna WHERE id_lote_entrada = %1),"
                      " (SELECT count(*) FROM kaldo_pcp.lote_entrada_lote_abate WHERE id_lote_entrada = %1),"
                      " (SELECT count(*) FROM kaldo_pcp.lote_entrada_processo_fabricacao WHERE id_lote_entrada = %1),"
                      " (SELECT count(*) FROM kaldo_pcp.producao_automatica WHERE id_lote_entrada = %1),"
                      " (SELECT count(*) FROM kaldo_pcp.solicitacao_estorno_producao WHERE id_lote_entrada = %1))"
                      " FROM kaldo_pcp.lote_entrada l WHERE l.id_lote_entrada = %1")
                      .arg(id));
    }
    // Motive 2 and its description are fixed because the tests expect them back, the number in
    // id_motivo_estorno and the text inside the pre-label's message. Pass false for a box whose
    // pre-label must be left alone or that has none.
    static correcoes::PedidoEstorno pedido(int id, bool preEtiqueta = true) {
        correcoes::PedidoEstorno p;
        p.idLoteEntrada = id;
        p.idMotivo = 2;
        p.liberaPreEtiqueta = preEtiqueta;
        p.descricaoMotivo = QStringLiteral("PRODUTO ERRADO");
        return p;
    }

    static std::unique_ptr<testsupport::TestDatabase> tdb;
    // Held per test, so a connection left in a bad state by one test does not reach the next.
    std::unique_ptr<db::Database> banco;
};
std::unique_ptr<testsupport::TestDatabase> EstornoCaixaTest::tdb;

TEST_F(EstornoCaixaTest, ReversalReleasesEveryRowAndKeepsTheRecordWithItsMotive) {
    criaCaixa(960001);
    // Checks the starting point first: without it, the zeros expected after the reversal could
    // come from rows that were never planted.
    ASSERT_EQ(estado(960001), QStringLiteral("0|1|1|2|1|1|1|0"));
    // Boxes from other tests share this order and terminal, so the list is checked by difference.
    // The count is taken after criaCaixa and therefore includes the new box.
    const QString listaAntes = le(QStringLiteral(
        "SELECT count(*) FROM kaldo_pcp.lote_entrada WHERE id_tabela_pcp = 2001 AND nome_terminal = 'ESTACAO-SERIAL' AND producao = 1"));

    EXPECT_EQ(correcoes::estornaCaixa(*banco, pedido(960001)), ResultadoEstorno::Estornado);

    // Reversed by the operator with motive 2; shelf, internal labels, lots and
    // processes released; the pre-label free again with its message.
    EXPECT_EQ(estado(960001), QStringLiteral("1|0|2|OPERADOR|0|0|0|0|0|0"));
    // In SQL, joining a NULL with || makes the whole result NULL, so coalesce turns the released
    // link into the word livre. The blank before # belongs to the stored message.
    EXPECT_EQ(le(QStringLiteral("SELECT mensagem_erro || '#' || coalesce(id_lote_entrada::text, 'livre')"
                                "  FROM kaldo_pcp.producao_automatica WHERE id_producao_automatica = 960001")),
              QStringLiteral("REGISTRO ESTORNADO - < PRODUTO ERRADO > #livre"));
    // estado counts labels by box id and shows 0 once they are released. Searching by barcode
    // tells a cleared link from a deleted row: both labels must still exist.
    EXPECT_EQ(le(QStringLiteral("SELECT count(*) FROM kaldo_pcp.etiqueta_interna WHERE codigo_barra IN ('A960001', 'B960001')")),
              QStringLiteral("2"));
    EXPECT_FALSE(le(QStringLiteral("SELECT data_estorno FROM kaldo_pcp.lote_entrada WHERE id_lote_entrada = 960001")).isEmpty());
    // It left the terminal's label list.
    EXPECT_EQ(le(QStringLiteral("SELECT count(*) FROM kaldo_pcp.lote_entrada WHERE id_tabela_pcp = 2001"
                                " AND nome_terminal = 'ESTACAO-SERIAL' AND producao = 1")),
              QString::number(listaAntes.toInt() - 1));

    // Read again: already reversed, nothing written twice.
    EXPECT_EQ(correcoes::estornaCaixa(*banco, pedido(960001)), ResultadoEstorno::JaEstornado);
    EXPECT_EQ(estado(960001), QStringLiteral("1|0|2|OPERADOR|0|0|0|0|0|0"));
}

TEST_F(EstornoCaixaTest, WithoutPreLabelStepsThePreLabelRowStays) {
    criaCaixa(960002);
    EXPECT_EQ(correcoes::estornaCaixa(*banco, pedido(960002, false)), ResultadoEstorno::Estornado);
    // A dash stands for a NULL message, so -#960002 shows both that no message was written and
    // that the row still points at its box.
    EXPECT_EQ(le(QStringLiteral("SELECT coalesce(mensagem_erro, '-') || '#' || id_lote_entrada"
                                "  FROM kaldo_pcp.producao_automatica WHERE id_producao_automatica = 960002")),
              QStringLiteral("-#960002"));
}

TEST_F(EstornoCaixaTest, WorkflowValueReadAsANumber) {
    // The values are kept as SQL literals, quotes included, so that NULL and the empty string stay
    // distinct both in the UPDATE and in the failure message. Note that 'S' counts as off: a
    // letter is not a number, and of the numbers tried, 0 is off while 1 and 2 are on.
    const struct {
        const char* valor;  // SQL literal
        bool ligado;
    } casos[] = {{"NULL", false}, {"''", false}, {"'N'", false}, {"'S'", false}, {"'0'", false},
                 {"'1'", true},   {"'2'", true}};
    for (const auto& c : casos) {
        tdb->exec(QStringLiteral("UPDATE kaldo.config_kaldo SET utiliza_wf_producao = %1").arg(QLatin1String(c.valor)));
        EXPECT_EQ(correcoes::utilizaWorkflowProducao(*banco), c.ligado) << c.valor;
    }
}

TEST_F(EstornoCaixaTest, WorkflowOnRecordsOnePendingRequestAndRefusesASecond) {
    criaCaixa(960003);
    tdb->exec(QStringLiteral("UPDATE kaldo.config_kaldo SET utiliza_wf_producao = '1'"));
    EXPECT_EQ(correcoes::estornaCaixa(*banco, pedido(960003)), ResultadoEstorno::Solicitado);
    // With the workflow on, the call records a request and leaves the box itself in production and
    // not reversed.
    EXPECT_EQ(le(QStringLiteral("SELECT estorno || '|' || producao FROM kaldo_pcp.lote_entrada WHERE id_lote_entrada = 960003")),
              QStringLiteral("0|1"));
    EXPECT_EQ(le(QStringLiteral("SELECT situacao || '|' || id_motivo_estorno || '|' || usuario_criacao"
                                "  FROM kaldo_pcp.solicitacao_estorno_producao WHERE id_lote_entrada = 960003")),
              QStringLiteral("P|2|OPERADOR"));
    // Taken after the first request, so the text already counts it. A second request row would
    // change the last field.
    const QString antes = estado(960003);
    // The station is told, nothing is written.
    EXPECT_EQ(correcoes::estornaCaixa(*banco, pedido(960003)), ResultadoEstorno::JaSolicitado);
    EXPECT_EQ(estado(960003), antes);
    // The package refuses a second request of its own too.
    try {
        // Calls the database function directly, going round the check in estornaCaixa that answers
        // JaSolicitado. This proves that the database enforces the rule for callers that do not go
        // through estornaCaixa.
        db::Query q(*banco);
        q.setSql(QStringLiteral("SELECT pkg_lote_entrada.estorna_lote_entrada(960003, 2) FROM dual"));
        q.open();
        FAIL() << "a second request went through";
    } catch (const db::DbError& e) {
        // Looks for part of the message because the server's error text may carry more around it.
        // A DbError with another cause still fails here.
        EXPECT_TRUE(e.message().contains(QStringLiteral("já possui uma solicitação de estorno aguardando aprovação")))
            << e.message().toStdString();
    }
    EXPECT_EQ(estado(960003), antes);
}

TEST_F(EstornoCaixaTest, FailureInTheLastStatementLeavesEveryRowAsBefore) {
    criaCaixa(960004);
    const QString antes = estado(960004);
    // The pre-label's message is not part of estado, so it is saved separately, together with the
    // link to the box.
    const QString preAntes = le(QStringLiteral(
        "SELECT coalesce(mensagem_erro, '-') || id_lote_entrada FROM kaldo_pcp.producao_automatica WHERE id_producao_automatica = 960004"));
    // The trigger raises only when the new row has estorno = 1, so it stops the statement that
    // marks the box as reversed and lets other updates of the table through. Work done earlier in
    // the reversal must then be rolled back. CREATE OR REPLACE is needed because dropping the
    // trigger leaves the function in place.
    tdb->exec(QStringLiteral(
        "CREATE OR REPLACE FUNCTION public.falha_estorno() RETURNS trigger LANGUAGE plpgsql AS $$"
        " BEGIN IF NEW.estorno = 1 THEN RAISE EXCEPTION 'disco cheio'; END IF; RETURN NEW; END $$;"
        "CREATE TRIGGER falha_estorno BEFORE UPDATE ON kaldo_pcp.lote_entrada FOR EACH ROW EXECUTE FUNCTION public.falha_estorno();"));
    EXPECT_THROW(correcoes::estornaCaixa(*banco, pedido(960004)), db::DbError);
    EXPECT_EQ(estado(960004), antes);
    EXPECT_EQ(le(QStringLiteral("SELECT coalesce(mensagem_erro, '-') || id_lote_entrada FROM kaldo_pcp.producao_automatica"
                                " WHERE id_producao_automatica = 960004")),
              preAntes);
    // The connection is usable again.
    tdb->exec(QStringLiteral("DROP TRIGGER falha_estorno ON kaldo_pcp.lote_entrada"));
    // Uses the same banco on purpose. PostgreSQL rejects commands on a connection whose
    // transaction has failed until it is rolled back, so success here shows that the failed call
    // ended its transaction.
    EXPECT_EQ(correcoes::estornaCaixa(*banco, pedido(960004)), ResultadoEstorno::Estornado);
}

TEST_F(EstornoCaixaTest, TwoStationsReversingOneBoxReverseItOnce) {
    // The outcome of a race depends on timing, so it is run five times, each with a fresh box from
    // 960100 to 960104.
    for (int rodada = 0; rodada < 5; ++rodada) {
        const int id = 960100 + rodada;
        criaCaixa(id);
        // The second station needs its own connection: a libpq connection must not be used by two
        // threads at the same time, and two sessions are what make the database arbitrate between
        // them.
        auto outro = abreBanco(QStringLiteral("Segunda_Estacao"));
        std::atomic<int> estornados{0}, recusados{0}, erros{0};
        auto estacao = [&](db::Database* b) {
            // An exception leaving a std::thread function ends the whole process through
            // std::terminate, so each one is caught and counted. Any result other than Estornado
            // or JaEstornado also counts as an error.
            try {
                const auto r = correcoes::estornaCaixa(*b, pedido(id));
                (r == ResultadoEstorno::Estornado ? estornados : r == ResultadoEstorno::JaEstornado ? recusados : erros)++;
            } catch (...) {
                erros++;
            }
        };
        std::thread a(estacao, banco.get()), b(estacao, outro.get());
        // Both threads must be joined before the counters are read, and before outro and the
        // captured locals go out of scope.
        a.join();
        b.join();
        // One station wins and the other is told the box is already reversed. Two wins would mean
        // a double reversal, and an error would mean that the loser met a database failure instead
        // of a clear answer.
        EXPECT_EQ(estornados.load(), 1);
        EXPECT_EQ(recusados.load(), 1);
        EXPECT_EQ(erros.load(), 0);
        EXPECT_EQ(estado(id), QStringLiteral("1|0|2|OPERADOR|0|0|0|0|0|0"));
    }
}

TEST_F(EstornoCaixaTest, ShippedMeanwhileWritesNothing) {
    criaCaixa(960005);
    // Marks the box as shipped behind the caller's back, after which the request must be refused
    // from the current row without touching anything.
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.lote_entrada SET expedido = 1 WHERE id_lote_entrada = 960005"));
    const QString antes = estado(960005);
    EXPECT_EQ(correcoes::estornaCaixa(*banco, pedido(960005)), ResultadoEstorno::Expedido);
    EXPECT_EQ(estado(960005), antes);
}

TEST_F(EstornoCaixaTest, BoxQueryAndPalletOfTheBox) {
    criaCaixa(960006);
    // The search takes the printed number, padded with zeros to twelve digits, and not the numeric
    // id.
    const auto c = correcoes::buscaCaixa(*banco, QStringLiteral("000000960006"));
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->idLoteEntrada, 960006);
    EXPECT_EQ(c->origem, QStringLiteral("P"));
    EXPECT_EQ(c->possuiPreEtiqueta, 1);
    EXPECT_EQ(c->ativo, 1);
    EXPECT_EQ(c->estorno, 0);
    // An unknown number and a null string both give an empty optional rather than an exception.
    EXPECT_FALSE(correcoes::buscaCaixa(*banco, QStringLiteral("999999999999")).has_value());
    EXPECT_FALSE(correcoes::buscaCaixa(*banco, QString()).has_value());

    tdb->exec(QStringLiteral(
        "INSERT INTO kaldo_pcp.pallet (id_pallet, situacao) VALUES (96000, 'C');"
        "UPDATE kaldo_pcp.lote_entrada SET id_pallet = 96000 WHERE id_lote_entrada = 960006"));
    // The pallet is looked up through one of its boxes, but qtde counts the boxes on the pallet.
    // finalizado() needs more than situacao 'C': it is false with one box and true with two.
    auto p = correcoes::buscaPalletDaCaixa(*banco, QStringLiteral("000000960006"));
    EXPECT_EQ(p.qtde, 1);
    EXPECT_FALSE(p.finalizado()) << "a closed pallet of this box alone asks nothing";
    criaCaixa(960007);
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.lote_entrada SET id_pallet = 96000 WHERE id_lote_entrada = 960007"));
    p = correcoes::buscaPalletDaCaixa(*banco, QStringLiteral("000000960006"));
    EXPECT_EQ(p.qtde, 2);
    EXPECT_TRUE(p.finalizado());
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.pallet SET situacao = 'I' WHERE id_pallet = 96000"));
    // The pallet still holds two boxes, so the changed situacao alone turns the answer to false.
    EXPECT_FALSE(correcoes::buscaPalletDaCaixa(*banco, QStringLiteral("000000960006")).finalizado());
    // A reversed box leaves its pallet's count.
    EXPECT_EQ(correcoes::estornaCaixa(*banco, pedido(960007)), ResultadoEstorno::Estornado);
    // Box 960007 was reversed and 960006 is asked about, so the count falls from 2 to 1 through
    // the other box.
    EXPECT_EQ(correcoes::buscaPalletDaCaixa(*banco, QStringLiteral("000000960006")).qtde, 1);
}

// The origin table: which station must reverse a box of another origin.
TEST(EstornoOrigem, TableOfOrigins) {
    // Each row holds a box origin, the four other stations, and the text expected at all four. The
    // text depends on the box's origin, not on the station asking. A new origin needs a row of its
    // own and its letter added to the other rows.
    const struct {
        const char* caixa;
        const char* estacoes;
        const char* texto;
    } tabela[] = {
        {"M", "PEIT", " deverá ser estornada pelo Miúdos!"},
        {"P", "MEIT", " deverá ser estornada pela Desossa!"},
        {"E", "MPIT", " deverá ser estornada pelo Embutidos!"},
        {"I", "MPET", " deverá ser estornada pelo Industrializados!"},
        {"T", "MPEI", " deverá ser estornada pelo Tendal!"},
    };
    for (const auto& linha : tabela) {
        const QString caixa = QString::fromUtf8(linha.caixa);
        for (QChar estacao : QString::fromUtf8(linha.estacoes))
            EXPECT_EQ(correcoes::textoOrigem(caixa, QString(estacao)), QString::fromUtf8(linha.texto))
                << linha.caixa << " at " << QString(estacao).toStdString();
        // At its own station the box may be reversed, which is expressed as an empty text.
        EXPECT_TRUE(correcoes::textoOrigem(caixa, caixa).isEmpty());
    }
    // A box without an origin gives no text either, so it is not sent to another station.
    EXPECT_TRUE(correcoes::textoOrigem(QString(), QStringLiteral("P")).isEmpty());
}

TEST(EstornoLeitura, BoxNumberCutFromTheReading) {
    // The arguments after the reading are a start position counted from 1 and a length, so 1 and
    // 12 return the whole twelve digits. Start 10 with length 3 takes digits 10 to 12, which are
    // 007.
    EXPECT_EQ(correcoes::recortaLeitura(QStringLiteral("000004512007"), 1, 12), QStringLiteral("000004512007"));
    EXPECT_EQ(correcoes::recortaLeitura(QStringLiteral("000004512007"), 1, 9), QStringLiteral("000004512"));
    EXPECT_EQ(correcoes::recortaLeitura(QStringLiteral("000004512007"), 10, 3), QStringLiteral("007"));
    // Nine characters from position 5 would end at 13, past the twelve available. The result is
    // empty, not a shortened number that could match a different box.
    EXPECT_TRUE(correcoes::recortaLeitura(QStringLiteral("000004512007"), 5, 9).isEmpty());
    // Positions start at 1, so a start of 0 is out of range and also gives an empty text.
    EXPECT_TRUE(correcoes::recortaLeitura(QStringLiteral("0000"), 0, 2).isEmpty());
}

}  // namespace

namespace {

// The box that closed its order item: the reversal takes the item's running totals
// back and opens the item again, in the same transaction.
class EstornoItemTest : public EstornoCaixaTest {
protected:
    // Order `ordem` with one item of `unidade` ("U" boxes, "P" kilograms), `produzir`
    // to make, closed ("C"), and `caixas` boxes of 20 kg on it; returns the last box.
    static int itemComCaixas(int ordem, const char* unidade, int produzir, int caixas, const char* situacaoOrdem = "A") {
        // Ids are nested by multiplication: order 9601 has item 960101, and its boxes are
        // 96010101, 96010102 and so on. This leaves room for 99 boxes per item before ids run into
        // those of the next item number.
        const int item = ordem * 100 + 1;
        // The item is planted already closed and with zero tolerance, so the quantity to make is
        // the exact threshold in the tests.
        tdb->exec(QStringLiteral("INSERT INTO kaldo_pcp.tabela_pcp (id_tabela_pcp, situacao) VALUES (%1, '%4');"
                                 "INSERT INTO kaldo_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto,"
                                 " situacao, quantidade_produzir, tolerancia, tipo_unidade_medida)"
                                 " VALUES (%2, %1, 1001, 'C', %3, 0, '%5')")
                      .arg(ordem)
                      .arg(item)
                      .arg(produzir)
                      .arg(QLatin1String(situacaoOrdem), QLatin1String(unidade)));
        // The boxes carry the order number as id_rastreio_origem too, which lets totais find the
        // traced origin by order. No totals are inserted here: the database keeps them up to date
        // as box rows are written.
        for (int i = 1; i <= caixas; ++i)
            tdb->exec(QStringLiteral("INSERT INTO kaldo_pcp.lote_entrada (id_lote_entrada, numero_caixa, id_tabela_pcp,"
                                     " id_item_tabela_pcp, sequencial_produto, producao, peso, quantidade, id_rastreio_origem)"
                                     " VALUES (%1, lpad('%1', 12, '0'), %2, %3, 1001, 1, 20, 8, %2)")
                          .arg(item * 100 + i)
                          .arg(ordem)
                          .arg(item));
        // The last box is the one that brought the item to its final count. With caixas at 0 this
        // id would belong to no box.
        return item * 100 + caixas;
    }
    static QString item(int ordem) {
        return le(QStringLiteral("SELECT situacao FROM kaldo_pcp.item_tabela_pcp WHERE id_item_tabela_pcp = %1").arg(ordem * 100 + 1));
    }
    // Boxes|pieces|weight of the item's running totals, and the traced origin's weight.
    static QString totais(int ordem) {
        // If either totals row is missing, its subquery gives NULL and so does the whole text, so
        // a comparison with expected figures fails.
        return le(QStringLiteral("SELECT (SELECT caixas || '|' || quantidade || '|' || peso FROM kaldo_pcp.lote_entrada_total"
                                 "          WHERE id_item_tabela_pcp = %2) || '|' ||"
                                 "       (SELECT produzido FROM kaldo_pcp.lote_entrada_total_rastreio WHERE id_rastreio_origem = %1)")
                      .arg(ordem)
                      .arg(ordem * 100 + 1));
    }
};

TEST_F(EstornoItemTest, ReversedBoxLeavesTheTotalsAndReopensTheItemItHadClosed) {
    // The item reopens when the box made the difference and the order is still open. In 9601,
    // three boxes of three drop to 2, below 3; in 9602, 60 kg drop to 40. 9603 was already short
    // with 2 of 3, 9604 still has 4 against 3, and 9605 has a closed order, so these three stay
    // closed.
    const struct {
        int ordem;
        const char* unidade;
        int produzir, caixas;
        const char* situacaoOrdem;
        const char* itemDepois;
        const char* porque;
    } casos[] = {
        {9601, "U", 3, 3, "A", "A", "the third of three boxes closed it"},
        {9602, "P", 60, 3, "A", "A", "60 kg reached by three boxes of 20 kg"},
        {9603, "U", 3, 2, "A", "C", "closed by hand short of its quantity"},
        {9604, "U", 3, 5, "A", "C", "still over its quantity without the box"},
        {9605, "U", 3, 3, "E", "C", "its order is closed"},
    };
    for (const auto& c : casos) {
        const int caixa = itemComCaixas(c.ordem, c.unidade, c.produzir, c.caixas, c.situacaoOrdem);
        // Weight is used twice, for the item and for the traced origin, as all boxes share one
        // origin. Three boxes give 3|24|60|60. The check before the reversal makes sure the later
        // drop starts from correct totals.
        ASSERT_EQ(totais(c.ordem), QStringLiteral("%1|%2|%3|%3").arg(c.caixas).arg(8 * c.caixas).arg(20 * c.caixas));
        EXPECT_EQ(correcoes::estornaCaixa(*banco, pedido(caixa, false)), ResultadoEstorno::Estornado) << c.porque;
        EXPECT_EQ(item(c.ordem), QLatin1String(c.itemDepois)) << c.porque;
        const int ficam = c.caixas - 1;
        // The totals drop by one box in every case, including those where the item stays closed:
        // 3|24|60|60 becomes 2|16|40|40.
        EXPECT_EQ(totais(c.ordem), QStringLiteral("%1|%2|%3|%3").arg(ficam).arg(8 * ficam).arg(20 * ficam)) << c.porque;
    }
}

TEST_F(EstornoItemTest, WithTheWorkflowOnTheBoxStillCountsUntilApproved) {
    const int caixa = itemComCaixas(9606, "U", 2, 2);
    tdb->exec(QStringLiteral("UPDATE kaldo.config_kaldo SET utiliza_wf_producao = '1'"));
    EXPECT_EQ(correcoes::estornaCaixa(*banco, pedido(caixa, false)), ResultadoEstorno::Solicitado);
    EXPECT_EQ(item(9606), QStringLiteral("C"));
    // A pending request changes neither the item nor its totals, so both boxes still count.
    EXPECT_EQ(totais(9606), QStringLiteral("2|16|40|40"));
    // The approval reverses the record; the totals follow it.
    tdb->exec(QStringLiteral("UPDATE kaldo_pcp.lote_entrada SET estorno = 1, producao = 0 WHERE id_lote_entrada = %1").arg(caixa));
    // The record was changed by a plain UPDATE, without estornaCaixa, and the totals still dropped
    // by one box. They follow the box row itself, whoever changes it.
    EXPECT_EQ(totais(9606), QStringLiteral("1|8|20|20"));
}

TEST_F(EstornoItemTest, FailureWhileReopeningTheItemUndoesTheWholeReversal) {
    // Two boxes for a quantity of two, so reversing one has to reopen the item. That update is
    // what sets off the trigger below.
    const int caixa = itemComCaixas(9607, "U", 2, 2);
    // The WHEN clause limits the failure to item 960701, which is order 9607 times 100 plus 1, so
    // other items can still be updated.
    tdb->exec(QStringLiteral(
        "CREATE OR REPLACE FUNCTION public.falha_item() RETURNS trigger LANGUAGE plpgsql AS $$"
        " BEGIN RAISE EXCEPTION 'item bloqueado'; END $$;"
        "CREATE TRIGGER falha_item BEFORE UPDATE ON kaldo_pcp.item_tabela_pcp FOR EACH ROW"
        " WHEN (NEW.id_item_tabela_pcp = 960701) EXECUTE FUNCTION public.falha_item();"));
    EXPECT_THROW(correcoes::estornaCaixa(*banco, pedido(caixa, false)), db::DbError);
    // EXPECT_THROW does not leave the test when it fails, so the trigger is dropped in that case
    // too.
    tdb->exec(QStringLiteral("DROP TRIGGER falha_item ON kaldo_pcp.item_tabela_pcp"));
    // Item, totals and box are read separately because the reversal changes all three. Finding
    // each as it was shows that they share one transaction.
    EXPECT_EQ(item(9607), QStringLiteral("C"));
    EXPECT_EQ(totais(9607), QStringLiteral("2|16|40|40"));
    EXPECT_EQ(le(QStringLiteral("SELECT estorno || '|' || producao FROM kaldo_pcp.lote_entrada WHERE id_lote_entrada = %1")
                     .arg(caixa)),
              QStringLiteral("0|1"));
}

}  // namespace

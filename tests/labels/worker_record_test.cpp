// What the worker leaves in the database: the production row as stored, its
// follow-up rows, the box numbers it cannot make, and every undo motive with its row
// of the boxes not printed and no orphan left behind.
#include "worker_fixture.h"

#include "core/SilentStop.h"
#include "labels/PrintLock.h"

using namespace labeltest;

namespace {

using Strings = std::vector<QString>;

// Expected texts are built from this prefix, trailing space included. Motives 05 and 06 carry it
// after their code, while motive 01 holds just the cause and the prefix appears in the screen
// message alone, so the tests for them are put together differently.
const QString kProblemas = QStringLiteral("Problemas ao gerar Etiqueta Testeira! \r");

// Runs statements now and undoes them when the test ends.
class Scoped {
public:
    // When `make` throws, the object was never constructed, so the destructor does not run and
    // `drop` is not executed.
    Scoped(testsupport::TestDatabase& db, const QString& make, QString drop) : m_db(db), m_drop(std::move(drop)) {
        m_db.exec(make);
    }
    ~Scoped() {
        // A destructor is noexcept by default, so an exception leaving it would end the whole test
        // program. A cleanup that fails is therefore swallowed here.
        try {
            m_db.exec(m_drop);
        } catch (...) {
        }
    }

private:
    // Held by reference: the database must outlive this object. The tests keep their Scoped
    // objects as locals, which are gone before TearDownTestSuite resets `tdb`.
    testsupport::TestDatabase& m_db;
    QString m_drop;
};

// A trigger that raises `message` on `event` of a table, the first time only when asked.
std::unique_ptr<Scoped> failing(testsupport::TestDatabase& db, const QString& table, const QString& event,
                                const QString& message, bool onceOnly = false) {
    // The dot must go because the name is used as an unquoted identifier, where it would read as a
    // schema separator: kaldo_pcp.item_prateleira gives falha_kaldo_pcp_item_prateleira. The copy
    // is needed since replace() changes the string in place and `table` is const.
    const QString name = QStringLiteral("falha_") + QString(table).replace('.', '_');
    // A sequence serves as the memory of "already failed" because nextval is not rolled back. The
    // first firing gets 1 and raises, which undoes its transaction; the next firing gets 2 and
    // passes. A flag kept in a table row would be undone along with the failed transaction, and
    // the trigger would raise again.
    const QString condition = onceOnly ? QStringLiteral("nextval('kaldo_pcp.sq_falha_teste') = 1") : QStringLiteral("true");
    // The sequence is not in the drop script, so the next call drops and recreates it, which
    // starts it at 1 again. The grant is there because the trigger function runs with the rights
    // of the session that fires it. `message` lands inside a quoted RAISE format, so it must hold
    // no apostrophe and no percent sign. `event` must be INSERT or UPDATE: on DELETE, NEW is null,
    // and returning null from a BEFORE trigger silently skips the row.
    return std::make_unique<Scoped>(
        db,
        QStringLiteral("DROP SEQUENCE IF EXISTS kaldo_pcp.sq_falha_teste; CREATE SEQUENCE kaldo_pcp.sq_falha_teste; "
                       "GRANT USAGE ON SEQUENCE kaldo_pcp.sq_falha_teste TO \"KALDO_USER\"; "
                       "CREATE FUNCTION public.%1() RETURNS trigger LANGUAGE plpgsql AS $f$ BEGIN "
                       "IF %4 THEN RAISE EXCEPTION '%3'; END IF; RETURN NEW; END $f$; "
                       "CREATE TRIGGER %1 BEFORE %2 ON %5 FOR EACH ROW EXECUTE FUNCTION public.%1();")
            .arg(name, event, message, condition, table),
        QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2; DROP FUNCTION IF EXISTS public.%1();").arg(name, table));
}

}  // namespace

using WorkerRecord = WorkerTest;

// Fields get values that mostly differ from each other, so that a value stored in the wrong column
// shows up. The whole row is then compared as one string, which means a column added to the query
// needs its value at the same position in the expected text.
TEST_F(WorkerRecord, ProductionRowHoldsEveryValueOfTheRequest) {
    TEtiqueta e = boxRequest();
    e.numeroCaixa = QStringLiteral("REC-42");
    e.sequencialProduto = 1;
    e.pesoLiquido = 12.345;
    e.tipoMovimento = 101;
    e.especieMovimento = QStringLiteral("PRD");
    e.idParametroLote = 7;
    e.qtdPC = 4;
    e.tipoEmbalagem.reset();  // stored as 0
    e.tara = 1.635;
    e.reimpressao = 0;
    e.producao = 0;  // a recorded box is production
    e.reprocessamento = 1;
    e.taraEmbalagem = 0.4;
    e.taraCaixa = 0.7;
    e.idTabelaPcp = 501;
    e.idIdioma = 2;
    e.idItemTabelaPcp = 5011;
    // The time of 08:00 is there to be lost: the row holds 2026-03-11 00:00:00. The production and
    // expiry dates of boxRequest, both at 14:25:36, are cut to midnight in the same way.
    e.dataImpressa = QDateTime(QDate(2026, 3, 11), QTime(8, 0, 0));
    e.dataAbate = QDate(2026, 3, 8);
    e.dataCongelamento = QDate(2026, 3, 12);
    e.sexo = QStringLiteral("M");
    e.codigoSif = QStringLiteral("4567");
    e.idLocalProducao = 3;
    e.idOrdemVenda = 88;
    e.sequencialPedido = 2;
    e.idPallet = 77;
    // Zero here is stored as null and read back as '-', as it is for idRecipienteIndustrial and
    // idRecepcaoOrigem below. That does not hold for every field: reimpressao is also 0 and stays
    // 0.
    e.pesoPadraoReal = 0;
    e.idProcesso = 5;
    e.agruparProcesso = QStringLiteral("EMB");
    e.utilizaProcessoProducao = true;
    e.qtdeVara = 2;
    e.idRecipienteIndustrial = 0;
    e.taraTotalVara = 0.25;
    e.pesoRecipiente = 1.5;
    e.idRecepcaoOrigem = 0;
    e.idRastreioOrigem = 31;
    run(e);

    // concat_ws leaves out null arguments together with their separator, so a null column would
    // shift the rest of the string. The columns expected to be null are therefore turned into '-',
    // which keeps their place visible.
    const QString row = scalar(QStringLiteral(
        "SELECT concat_ws('|', numero_caixa, data_producao, sequencial_produto, peso, tipo_movimento, "
        "       especie_movimento, id_parametro_lote, data_validade, quantidade, tipo_embalagem, tara_total, "
        "       reimpressao, producao, reprocessamento, tara_embalagem, tara_caixa, id_tabela_pcp, id_idioma, "
        "       id_item_tabela_pcp, data_impressa, data_abate, coalesce(id_lote_anterior::text, '-'), "
        "       data_congelamento, sexo, codigo_sif, id_local_producao, id_linha_producao, id_ordem_venda, "
        "       sequencial_pedido, id_pallet, nome_terminal, coalesce(peso_padrao_real::text, '-'), id_processo, "
        "       agruparprocesso, utiliza_processo_producao, qtde_vara, "
        "       coalesce(id_recipiente_industrial::text, '-'), tara_total_vara, peso_recipiente, "
        "       coalesce(id_recepcao_origem::text, '-'), id_rastreio_origem, "
        "       segunda_via, data_etiqueta, usuario_criacao) "
        "  FROM kaldo_pcp.lote_entrada WHERE numero_caixa = 'REC-42'"));
    // The last three values are not set by the test: segunda_via is 0, data_etiqueta keeps its
    // time of day, equal to the pinned clock, and usuario_criacao is the user the connection was
    // opened with.
    EXPECT_EQ(row,
              QStringLiteral("REC-42|2026-03-10 00:00:00|1|12.345|101|PRD|7|2026-04-09 00:00:00|4|0|1.635|"
                             "0|1|1|0.4|0.7|501|2|5011|2026-03-11 00:00:00|2026-03-08 00:00:00|-|"
                             "2026-03-12 00:00:00|M|4567|3|1|88|2|77|ESTACAO-SERIAL|-|5|EMB|1|2|-|0.25|1.5|-|31|"
                             "0|2026-03-10 14:25:36|OPERADOR"));
}

TEST_F(WorkerRecord, InternalLabelsAndPreLabelRowGoWithTheBox) {
    // Label 9003 is the control: it exists but is not in the request's list, so it must not show
    // up among the labels linked to the box.
    tdb->exec(QStringLiteral("INSERT INTO kaldo_pcp.etiqueta_interna (id_etiqueta_interna, codigo_barra) "
                             "VALUES (9001, '1234567890123456789012'), (9002, '1234567890123456789013'), (9003, 'x')"));
    nextBoxNumber(2000);
    TEtiqueta e = boxRequest();
    std::vector<double> internas{9001, 9002};
    // The request takes a pointer, so the vector has to live until the worker has ended, which
    // run() waits for. The pointed-to type must be exactly std::vector<double>, or
    // RecordingScreen::LeEtiquetasInternas finds no list and answers nullopt.
    e.Q_EtiquetaInterna = &internas;
    e.geraProducaoAutomatica = true;
    e.PreEtiquetaID = 555;
    e.PreEtiquetasLeitura = QStringLiteral("PRE0001");
    e.PreEtiquetaQtdePecas = 5;
    e.pesoLiquido = 12.345;
    e.idTabelaPcp = 501;
    run(e);

    // Box numbers are the sequence value padded to nine digits followed by the factory code: 2000
    // gives 000002000 and then 4567.
    const QString id = scalar(QStringLiteral("SELECT id_lote_entrada FROM kaldo_pcp.lote_entrada WHERE numero_caixa = '0000020004567'"));
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT string_agg(id_etiqueta_interna::text, ',' ORDER BY 1) "
                                    "  FROM kaldo_pcp.etiqueta_interna WHERE id_lote_entrada = %1").arg(id)),
              QStringLiteral("9001,9002"));
    // The string_plc value joins the reading, the pieces in at least two digits and the weight in
    // grams: 5 pieces become 05, and 12.345 kg becomes 12345g.
    EXPECT_EQ(scalar(QStringLiteral("SELECT concat_ws('|', id_linha_producao, id_pre_etiqueta, data_producao, "
                                    "       data_criacao, usuario_criacao, string_plc, mensagem_erro, id_tabela_pcp, "
                                    "       origem_automatica) "
                                    "  FROM kaldo_pcp.producao_automatica WHERE id_lote_entrada = %1").arg(id)),
              QStringLiteral("1|555|2026-03-10 00:00:00|2026-03-10 14:25:36|OPERADOR|PRE0001%05%12345g|"
                             "Gerado Lote Entrada (Saída de Produção)|501|0"));
    // The ids are read before the recording and the list reopened after it.
    const Strings events = screen->events();
    // Compares whole event texts, so it finds only steps recorded without a payload. A step that
    // was not recorded gets the position past the last event, which makes the comparisons fail
    // when either of the internal-label steps is missing.
    auto at = [&](const QString& step) { return std::find(events.begin(), events.end(), step) - events.begin(); };
    EXPECT_LT(at(QStringLiteral("LeEtiquetasInternas")), at(QStringLiteral("ReabreEtiquetasInternas")));
    EXPECT_LT(at(QStringLiteral("ReabreEtiquetasInternas")), at(QStringLiteral("Avanca")));

    // run() took its own copy of the request, so changing `e` now touches no worker. stringPlc is
    // called directly with a count that needs no padding and a weight of 1.5 kg, which must give
    // 1500g.
    e.PreEtiquetasLeitura = QStringLiteral("P2");
    e.PreEtiquetaQtdePecas = 12;
    e.pesoLiquido = 1.5;
    EXPECT_EQ(labels::stringPlc(e), QStringLiteral("P2%12%1500g"));
}

// Every box of a request of two labels (one weighing) is linked to the box's lots.
TEST_F(WorkerRecord, SlaughterLotsAddUpAndEveryRecordedLabelTakesThem) {
    nextBoxNumber(2100);
    TEtiqueta e = boxRequest();
    e.qtdEtiquetas = 2;
    e.atualizaLoteAbate = 1;
    // Lot 12 is listed twice on purpose: its pieces are summed to 5 + 1 = 6 in one link row,
    // beside 2 for lot 13. The boxes numbered from 2100 and 2101 each get the full quantities;
    // they are not shared out between the labels. Both lots exist because SetUpTestSuite inserted
    // them.
    e.listaLoteAbate = std::vector<labels::TLoteAbate>{{12, 5}, {13, 2}, {12, 1}};
    run(e);
    EXPECT_EQ(scalar(QStringLiteral(
                  "SELECT string_agg(l.numero_caixa || ':' || a.id_lote_abate || '=' || a.quantidade_peca, ',' "
                  "                  ORDER BY l.numero_caixa, a.id_lote_abate) "
                  "  FROM kaldo_pcp.lote_entrada_lote_abate a JOIN kaldo_pcp.lote_entrada l USING (id_lote_entrada) "
                  " WHERE l.numero_caixa LIKE '00000210_4567'")),
              QStringLiteral("0000021004567:12=6,0000021004567:13=2,0000021014567:12=6,0000021014567:13=2"));
}

TEST_F(WorkerRecord, BoxNumberThatCannotBeMadeFailsOnlyItsLabel) {
    // The line has no factory code, and the request's own codigoFabricaCodBar of 4567 does not
    // make up for it: the message quotes an empty code.
    tdb->exec(QStringLiteral("INSERT INTO kaldo_pcp.linha_producao (id_linha_producao, descricao, codigo_empresa, codigo_fabrica) "
                             "VALUES (60, 'Linha sem código de fábrica', 1, NULL)"));
    nextBoxNumber(2200);
    TEtiqueta e = boxRequest();
    e.idLinhaProducao = 60;
    // The supplied number serves the first label only. Labels two and three have to make their own
    // and fail, giving one box, two messages and three progress steps.
    e.numeroCaixa = QStringLiteral("SUP-60");
    e.qtdEtiquetas = 3;
    run(e);
    EXPECT_EQ(renderer->printedBoxes(), Strings{QStringLiteral("SUP-60")});
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kaldo_pcp.lote_entrada WHERE id_linha_producao = 60")), 1);
    const Strings expected(2, QStringLiteral("12|1|") + kProblemas +
                                  QStringLiteral("'' não é um código de fábrica válido para o número da caixa."));
    EXPECT_EQ(screen->messages(), expected);
    EXPECT_EQ(screen->count(QStringLiteral("Avanca")), 3) << "each label was tried";

    // Without the sequence no label gets a number.
    SetUp();
    // Renaming keeps the sequence's current value and its grants, so the tests that follow find it
    // as it was. While this object lives, nextBoxNumber cannot be used either, as it addresses the
    // sequence by its usual name.
    Scoped gone(*tdb, QStringLiteral("ALTER SEQUENCE kaldo_pcp.sq_numero_caixa RENAME TO sq_numero_caixa_fora"),
                QStringLiteral("ALTER SEQUENCE kaldo_pcp.sq_numero_caixa_fora RENAME TO sq_numero_caixa"));
    e.idLinhaProducao = 1;
    e.numeroCaixa.clear();
    e.qtdEtiquetas = 1;
    run(e);
    EXPECT_TRUE(renderer->calls().empty());
    EXPECT_EQ(screen->messages(),
              Strings{QStringLiteral("12|1|") + kProblemas + QStringLiteral("Sequence KALDO_PCP.SQ_NUMERO_CAIXA não existe!")});
}

// Shelf, lots, internal labels and a pre-label row: what an undo must clean.
class WorkerUndo : public WorkerTest {
protected:
    // Tests here call SetUp again between runs, so it must be repeatable: shelf 8000 is deleted,
    // positions first, and rebuilt with free positions 8001 to 8005. Each call also moves on to a
    // new internal label, so no run depends on a label an earlier box has used.
    void SetUp() override {
        WorkerTest::SetUp();
        tdb->exec(QStringLiteral(
            "DELETE FROM kaldo_pcp.item_prateleira WHERE id_prateleira = 8000; "
            "DELETE FROM kaldo_pcp.prateleira WHERE id_prateleira = 8000; "
            "INSERT INTO kaldo_pcp.prateleira (id_prateleira, numero_prateleira, corredor, sequencial_produto) "
            "VALUES (8000, 1, 'A', 8000); "
            "INSERT INTO kaldo_pcp.item_prateleira (id_item_prateleira, id_prateleira, ordem) "
            "SELECT 8000 + o, 8000, o FROM generate_series(1, 5) o; "
            "INSERT INTO kaldo_pcp.etiqueta_interna (id_etiqueta_interna, codigo_barra) VALUES (%1, 'u') "
            "ON CONFLICT DO NOTHING").arg(++internalLabel));
    }
    // Needs a preceding SetUp, which creates the shelf for product 8000 and the current internal
    // label. `box` is the number of the first label; a request changed to two labels takes box + 1
    // for the second.
    TEtiqueta undoRequest(qint64 box) {
        nextBoxNumber(box);
        TEtiqueta e = boxRequest();
        e.atualizaPrateleira = true;
        e.tipoPrateleira = QStringLiteral("P");
        e.sequencialProduto = 8000;
        e.atualizaLoteAbate = 1;
        e.listaLoteAbate = std::vector<labels::TLoteAbate>{{12, 5}};
        // The list is a member because the request keeps only a pointer to it. Assigning new
        // contents afterwards is still seen by a request already built.
        internas = {double(internalLabel)};
        e.Q_EtiquetaInterna = &internas;
        e.geraProducaoAutomatica = true;
        e.PreEtiquetaID = 600;
        return e;
    }
    // The motive row of a box, and that nothing of the box is left.
    QString motiveOf(const QString& numero) {
        // These are EXPECT checks, so a failure is reported and the motive is still returned for
        // the caller to compare.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kaldo_pcp.lote_entrada WHERE numero_caixa = '%1'").arg(numero)), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kaldo_pcp.lote_entrada_nao_impressa WHERE numero_caixa = '%1'")
                            .arg(numero)), 1) << "every undo leaves one row";
        // The box's own row is gone, so its id can be had only from the motive row. That id is
        // what reveals rows still pointing at the deleted box.
        const QString id = scalar(QStringLiteral("SELECT id_lote_entrada FROM kaldo_pcp.lote_entrada_nao_impressa "
                                                 " WHERE numero_caixa = '%1'").arg(numero));
        EXPECT_FALSE(id.isEmpty());
        for (const char* follower : {"item_prateleira", "lote_entrada_lote_abate", "etiqueta_interna",
                                     "producao_automatica", "segunda_via"})
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kaldo_pcp.%1 WHERE id_lote_entrada = %2")
                                .arg(QString::fromLatin1(follower), id)), 0) << follower;
        EXPECT_EQ(scalar(QStringLiteral("SELECT usuario || '|' || nome_terminal || '|' || data_criacao "
                                        "  FROM kaldo_pcp.lote_entrada_nao_impressa WHERE numero_caixa = '%1'").arg(numero)),
                  QStringLiteral("OPERADOR|ESTACAO-SERIAL|2026-03-10 14:25:36"));
        // The worker's session is out of the undo again.
        db::Query q(QStringLiteral("Data_Base"));
        // Asked through Data_Base and not through `tdb`, because the flag belongs to a session and
        // must be read on the one that did the undo.
        q.setSql(QStringLiteral("SELECT pkg_lote_entrada.v_cancelando_impressao() v"));
        q.open();
        EXPECT_EQ(q.fieldByName(QStringLiteral("v")).asInteger(), 0);
        return scalar(QStringLiteral("SELECT motivo FROM kaldo_pcp.lote_entrada_nao_impressa WHERE numero_caixa = '%1'")
                          .arg(numero));
    }
    std::vector<double> internas;
    static inline int internalLabel = 9100;
};

TEST_F(WorkerUndo, RendererMotivesDeleteTheBoxOnceWithTheirRow) {
    const QString motives[] = {QStringLiteral("02-Etiqueta não impressa, faça a pesagem novamente."),
                               QStringLiteral("03-Erro ao Imprimir Etiqueta."), QStringLiteral("04-Falha na impressão")};
    qint64 box = 3000;
    for (const QString& motive : motives) {
        // Comes before the answer is set, since it replaces the renderer and the screen. Each
        // motive thus starts with empty recordings.
        SetUp();
        renderer->answer = [&](TGeraEtiquetaTesteira& w, bool) {
            EXPECT_TRUE(w.DesfazGeracao(motive));
            EXPECT_FALSE(w.DesfazGeracao(motive)) << "a second undo of the same box does nothing";
            return false;
        };
        // Has to be worked out before run(), whose argument increments `box`: 3000 gives
        // 0000030004567 on the first pass.
        const QString numero = QStringLiteral("%1").arg(box, 9, 10, QLatin1Char('0')) + QStringLiteral("4567");
        // The pre-label row keeps the motive; its link to the box is gone.
        run(undoRequest(box++));
        EXPECT_EQ(motiveOf(numero), motive);
        // Every undoRequest uses pre-label 600, so only the newest row belongs to this pass. The
        // coalesce is needed because joining a null with || would make the whole text null.
        EXPECT_EQ(scalar(QStringLiteral("SELECT mensagem_erro || '|' || coalesce(id_lote_entrada::text, '-') "
                                        "  FROM kaldo_pcp.producao_automatica WHERE id_pre_etiqueta = 600 "
                                        " ORDER BY id_producao_automatica DESC LIMIT 1")),
                  motive + QStringLiteral("|-"));
        EXPECT_EQ(screen->count(QStringLiteral("MostraConfirmacao")), 0);
        EXPECT_TRUE(screen->errors().empty());
    }
}

TEST_F(WorkerUndo, RendererErrorUndoesWithMotive03BeforeTheErrorIsShown) {
    // The return type is spelled out because a body that only throws would be deduced as void,
    // which does not fit the renderer's bool answer.
    renderer->answer = [](TGeraEtiquetaTesteira&, bool) -> bool { throw db::DbError(QStringLiteral("Layout 1 com defeito")); };
    // Starts at -1 so that a callback that never ran is told apart from one that ran and found no
    // row.
    int rowsWhenShown = -1;
    screen->onError = [&](const QString&) {
        rowsWhenShown = count(QStringLiteral("SELECT count(*) FROM kaldo_pcp.lote_entrada_nao_impressa "
                                             " WHERE numero_caixa = '0000031004567'"));
    };
    TEtiqueta e = undoRequest(3100);
    // The second label shows that a renderer error stops the request: only one rendering call may
    // be recorded. A shelf error, in contrast, lets the next label go on.
    e.qtdEtiquetas = 2;
    run(e);
    EXPECT_EQ(motiveOf(QStringLiteral("0000031004567")), QStringLiteral("03-Layout 1 com defeito"));
    EXPECT_EQ(screen->errors(), Strings{QStringLiteral("Layout 1 com defeito")});
    EXPECT_EQ(rowsWhenShown, 1) << "the undo comes before the message";
    EXPECT_EQ(renderer->calls().size(), 1u) << "the run ends";

    // A silent stop after the renderer's own message: undone, nothing more shown.
    SetUp();
    renderer->answer = [](TGeraEtiquetaTesteira& w, bool) -> bool {
        w.MostraMensagem(QStringLiteral("Verifique a existência do Layout Informado(1)!"), 20, true);
        core::silentStop();
    };
    run(undoRequest(3150));
    // The motive takes the text of the stop itself, not the message the renderer had put on the
    // screen before it.
    EXPECT_EQ(motiveOf(QStringLiteral("0000031504567")), QStringLiteral("03-Operation aborted"));
    EXPECT_TRUE(screen->errors().empty());
    EXPECT_EQ(screen->messages(), Strings{QStringLiteral("20|1|Verifique a existência do Layout Informado(1)!")});
}

TEST_F(WorkerUndo, ShelfErrorUndoesWithMotive01PrintsNothingAndTriesTheNextLabel) {
    // Taking a shelf position is an UPDATE of its row. Raising once fails the first label and lets
    // the second one, as well as any later update of the shelf, go through.
    auto trigger = failing(*tdb, QStringLiteral("kaldo_pcp.item_prateleira"), QStringLiteral("UPDATE"),
                           QStringLiteral("prateleira bloqueada"), true);
    TEtiqueta e = undoRequest(3200);
    e.qtdEtiquetas = 2;
    run(e);
    const QString motive = motiveOf(QStringLiteral("0000032004567"));
    EXPECT_TRUE(motive.startsWith(QStringLiteral("01-"))) << motive.toStdString();
    EXPECT_TRUE(motive.contains(QStringLiteral("prateleira bloqueada"))) << motive.toStdString();
    ASSERT_EQ(screen->messages().size(), 1u);
    // mid(3) drops the "01-" code. The cause after it is what the operator sees, behind the common
    // prefix.
    EXPECT_EQ(screen->messages()[0], QStringLiteral("12|1|") + kProblemas + motive.mid(3));
    // The second label went on and took the first position.
    EXPECT_EQ(renderer->printedBoxes(), Strings{QStringLiteral("0000032014567")});
    // Position 8001 going to the second box proves that the failed one did not keep it.
    EXPECT_EQ(scalar(QStringLiteral("SELECT l.numero_caixa FROM kaldo_pcp.item_prateleira i "
                                    "  JOIN kaldo_pcp.lote_entrada l USING (id_lote_entrada) WHERE i.id_item_prateleira = 8001")),
              QStringLiteral("0000032014567"));
    EXPECT_EQ(screen->count(QStringLiteral("MostraConfirmacao")), 1);
}

TEST_F(WorkerUndo, RecordingErrorLeavesNothingButItsMotive05Row) {
    // This trigger raises every time, yet a single message is expected for two labels: a recording
    // error ends the request instead of moving on to the next label.
    auto trigger = failing(*tdb, QStringLiteral("kaldo_pcp.producao_automatica"), QStringLiteral("INSERT"),
                           QStringLiteral("linha do controlador parada"));
    TEtiqueta e = undoRequest(3300);
    e.qtdEtiquetas = 2;
    run(e);
    const QString motive = motiveOf(QStringLiteral("0000033004567"));
    EXPECT_TRUE(motive.startsWith(QStringLiteral("05-") + kProblemas)) << motive.toStdString();
    EXPECT_TRUE(motive.contains(QStringLiteral("linha do controlador parada")));
    EXPECT_EQ(screen->messages(), Strings{QStringLiteral("12|1|") + motive.mid(3)});
    // Looks at every motive row, not just this box's: none may share its id with a box that still
    // exists.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kaldo_pcp.lote_entrada_nao_impressa n "
                                   "  JOIN kaldo_pcp.lote_entrada l USING (id_lote_entrada)")), 0);
    EXPECT_TRUE(renderer->calls().empty()) << "the run ends";
    // The list is reopened only after a successful recording, so here the step must be absent.
    EXPECT_EQ(screen->count(QStringLiteral("ReabreEtiquetasInternas")), 0);
}

TEST_F(WorkerUndo, SlaughterLotErrorUndoesWithMotive06) {
    // The lot links are written in the same transaction as the box, but their failure has its own
    // code, 06 instead of 05. The prefix is part of the motive in both cases.
    auto trigger = failing(*tdb, QStringLiteral("kaldo_pcp.lote_entrada_lote_abate"), QStringLiteral("INSERT"),
                           QStringLiteral("lote de abate inexistente"));
    TEtiqueta e = undoRequest(3400);
    e.qtdEtiquetas = 2;
    run(e);
    const QString motive = motiveOf(QStringLiteral("0000034004567"));
    EXPECT_TRUE(motive.startsWith(QStringLiteral("06-") + kProblemas)) << motive.toStdString();
    EXPECT_TRUE(motive.contains(QStringLiteral("lote de abate inexistente")));
    EXPECT_EQ(screen->messages(), Strings{QStringLiteral("12|1|") + motive.mid(3)});
    EXPECT_TRUE(renderer->calls().empty());
}

// The box, its internal labels, its pre-label row, its slaughter-lot links and its
// shelf position are written by one transaction: one commit for the disk to wait for,
// and a box that fails at any step leaves none of it behind.
TEST_F(WorkerUndo, TheBoxAndEverythingItTakesAreOneTransaction) {
    tdb->exec(QStringLiteral("INSERT INTO kaldo_pcp.etiqueta_interna (id_etiqueta_interna, codigo_barra) "
                             "VALUES (9500, 'uma transacao') ON CONFLICT DO NOTHING"));
    // txid_current gives the same value for all statements of one transaction, so each touched
    // table leaves the id of the transaction that wrote it. The grant lets the worker's session
    // write the log from inside the trigger, and the DELETE removes what an earlier run logged.
    tdb->exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS public.xact_caixa (tabela text, xact bigint);"
        "GRANT INSERT ON public.xact_caixa TO \"KALDO_USER\";"
        "DELETE FROM public.xact_caixa;"
        "CREATE OR REPLACE FUNCTION public.anota_xact() RETURNS trigger LANGUAGE plpgsql AS $$"
        " BEGIN INSERT INTO public.xact_caixa VALUES (TG_TABLE_NAME, txid_current()); RETURN NEW; END $$;"));
    const char* tabelas[] = {"lote_entrada", "etiqueta_interna", "producao_automatica", "lote_entrada_lote_abate",
                             "item_prateleira"};
    // Both events are needed: the box is inserted, while the internal label and the shelf position
    // are existing rows that get updated. The same trigger name can be used throughout because
    // trigger names are unique only per table.
    for (const char* t : tabelas)
        tdb->exec(QStringLiteral("CREATE TRIGGER anota_xact AFTER INSERT OR UPDATE ON kaldo_pcp.%1 "
                                 "FOR EACH ROW EXECUTE FUNCTION public.anota_xact()").arg(QLatin1String(t)));
    TEtiqueta e = undoRequest(3500);
    // Replaces the label chosen by undoRequest. The request points at this member, so it sees 9500
    // without being changed itself.
    internas = {9500};
    run(e);
    for (const char* t : tabelas)
        tdb->exec(QStringLiteral("DROP TRIGGER anota_xact ON kaldo_pcp.%1").arg(QLatin1String(t)));

    EXPECT_EQ(renderer->printedBoxes(), Strings{QStringLiteral("0000035004567")});
    // Checked before the count of transactions, because a single id would also be found if only
    // one of the tables had been written.
    EXPECT_EQ(scalar(QStringLiteral("SELECT string_agg(DISTINCT tabela, ',' ORDER BY tabela) FROM public.xact_caixa")),
              QStringLiteral("etiqueta_interna,item_prateleira,lote_entrada,lote_entrada_lote_abate,producao_automatica"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(DISTINCT xact) FROM public.xact_caixa")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT l.numero_caixa FROM kaldo_pcp.item_prateleira i "
                                    "  JOIN kaldo_pcp.lote_entrada l USING (id_lote_entrada) WHERE i.id_item_prateleira = 8001")),
              QStringLiteral("0000035004567"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kaldo_pcp.lote_entrada_lote_abate a JOIN kaldo_pcp.lote_entrada l "
                                   "USING (id_lote_entrada) WHERE l.numero_caixa = '0000035004567'")), 1);
}

TEST_F(WorkerUndo, DeletingOutsideAnUndoLeavesNoRow) {
    // The negative id keeps clear of the ids drawn from the sequence. A motive row comes from an
    // undo, not from the mere deletion of a box.
    tdb->exec(QStringLiteral("INSERT INTO kaldo_pcp.lote_entrada (id_lote_entrada, numero_caixa) VALUES (-5, 'FORA-1'); "
                             "DELETE FROM kaldo_pcp.lote_entrada WHERE id_lote_entrada = -5"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kaldo_pcp.lote_entrada_nao_impressa WHERE numero_caixa = 'FORA-1'")), 0);
}

TEST_F(WorkerRecord, ConnectionLostBetweenNumberingAndRecording) {
    // The signal from pg_terminate_backend is handled when the backend next checks for interrupts;
    // the sleep gives it that moment, before the insert can go on. The condition on the number
    // limits the cut to one box, so the trigger can stay in place while the next one is recorded.
    Scoped killer(*tdb,
                  QStringLiteral("CREATE FUNCTION public.derruba_conexao() RETURNS trigger LANGUAGE plpgsql "
                                 "SECURITY DEFINER AS $f$ BEGIN "
                                 "IF NEW.numero_caixa = '0000040004567' THEN PERFORM pg_terminate_backend(pg_backend_pid()); "
                                 "PERFORM pg_sleep(5); END IF; RETURN NEW; END $f$; "
                                 "CREATE TRIGGER derruba_conexao BEFORE INSERT ON kaldo_pcp.lote_entrada "
                                 "FOR EACH ROW EXECUTE FUNCTION public.derruba_conexao();"),
                  QStringLiteral("DROP TRIGGER IF EXISTS derruba_conexao ON kaldo_pcp.lote_entrada; "
                                 "DROP FUNCTION IF EXISTS public.derruba_conexao();"));
    nextBoxNumber(4000);
    TEtiqueta e = boxRequest();
    e.qtdEtiquetas = 2;
    auto w = run(e);

    EXPECT_TRUE(w->processoTerminado());
    // The lock must be free even after the connection broke, or later workers that need it would
    // be held up.
    EXPECT_FALSE(labels::printLock().held());
    EXPECT_TRUE(renderer->calls().empty());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kaldo_pcp.lote_entrada WHERE numero_caixa = '0000040004567'")), 0);
    ASSERT_EQ(screen->messages().size(), 1u);
    EXPECT_EQ(screen->messages()[0], QStringLiteral("12|1|") + kProblemas + db::ConnectionLost::operatorText());
    // The undo runs on the reset session: the box leaves its motive row, and the
    // operator has nothing to reverse.
    EXPECT_TRUE(screen->errors().empty()) << screen->errors().front().toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT motivo FROM kaldo_pcp.lote_entrada_nao_impressa WHERE numero_caixa = '0000040004567'")),
              QStringLiteral("05-") + kProblemas + db::ConnectionLost::operatorText());

    // The same connection goes on: the next box takes a new number and prints.
    SetUp();
    run(boxRequest());
    // The drawn number is not given back when its box fails, so 4001 follows 4000. It also shows
    // that the broken request, although for two labels, never drew a second number.
    EXPECT_EQ(renderer->printedBoxes(), Strings{QStringLiteral("0000040014567")});
    EXPECT_TRUE(screen->messages().empty());
}

// One box through the label worker: request -> worker -> production row with its
// slaughter-lot links and shelf position, screen steps answered by this thread, a
// renderer that prints at once, no confirmation pause.
//
// Runs on production records of two sizes, each in a database of its own that later
// runs reuse (built once with set-based SQL): 10,000 rows, and KALDO_BENCH_ROWS rows
// (5,000,000 unless set). In both the bench order holds 1,000 boxes, 500 of them on
// this terminal; the large one also holds an order of 20,000 boxes. Each benchmark
// adds at most 100 boxes to its order (10 %) and removes them again on the next run.
// KALDO_BENCH_REBUILD=1 builds the databases again.
#include "db/Database.h"
#include "labels/LabelRenderer.h"
#include "labels/ScreenSteps.h"
#include "labels/TGeraEtiquetaTesteira.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {

// Builds two benchmark databases when they are absent or out of date, then times single boxes sent
// through the label worker against them. main calls ensureDatabase before any benchmark starts;
// each benchmark then goes through runBoxes, which opens its own connection, removes earlier timed
// rows and starts one worker per iteration. The fixture and the timed runs share the table
// kaldo.bench_fixture: its versao decides whether a database is reused, and its ultimo_id
// separates fixture rows from timed ones. Changing the fixture's SQL therefore calls for a new
// kVersion, or the old databases stay in use.
const char* const kVersion = "label-worker-2";
// Goes into the fixture rows and into each timed label, so the boxes timed join the half of the
// order already on this terminal.
const QString kTerminal = QStringLiteral("BENCH");

// The three-argument arg fills the markers in one pass, so a percent sign inside a value is not
// taken for a marker. The single quotes let a value hold blanks.
QByteArray conninfo(const QString& dbname) {
    const testsupport::ClusterInfo c = testsupport::cluster();
    return QStringLiteral("host='%1' port='%2' dbname='%3' user='postgres' connect_timeout=10")
        .arg(c.host, c.port, dbname)
        .toUtf8();
}

// The caller owns the connection returned and closes it with PQfinish.
PGconn* connect(const QString& dbname) {
    PGconn* c = PQconnectdb(conninfo(dbname).constData());
    if (PQstatus(c) != CONNECTION_OK) {
        // The message belongs to the connection, so it is copied before PQfinish frees it.
        std::string msg = PQerrorMessage(c);
        PQfinish(c);
        throw std::runtime_error("cannot connect (run scripts/db.sh start): " + msg);
    }
    return c;
}

// Returns the first column of the first row as text; no row, a NULL and an empty text all come
// back as an empty string. Several statements in one call run as a single transaction unless they
// hold their own transaction commands, and the result is that of the last one. A failed statement
// throws.
QString exec(PGconn* c, const QString& sql) {
    PGresult* r = PQexec(c, sql.toUtf8().constData());
    const auto st = PQresultStatus(r);
    QString out;
    if (st == PGRES_TUPLES_OK && PQntuples(r) > 0 && !PQgetisnull(r, 0, 0))
        out = QString::fromUtf8(PQgetvalue(r, 0, 0));
    // Copied before PQclear, which frees the text along with the result.
    const std::string err = PQresultErrorMessage(r);
    PQclear(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
        throw std::runtime_error(err);
    return out;
}

// The production records of one size, built when missing.
void ensureDatabase(const QString& name, qint64 rows, bool bigOrder) {
    // A database cannot be dropped from a session connected to it, so the check, the drop and the
    // creation run from the postgres database.
    PGconn* admin = connect(QStringLiteral("postgres"));
    // Asked first because connect throws for a database that does not exist.
    const bool exists = !exec(admin, QStringLiteral("SELECT 1 FROM pg_database WHERE datname = '%1'").arg(name)).isEmpty();
    bool ready = false;
    if (exists && qEnvironmentVariable("KALDO_BENCH_REBUILD") != QLatin1String("1")) {
        PGconn* c = connect(name);
        // A database without a readable bench_fixture, such as one whose build stopped halfway,
        // makes the query throw; ready then stays false and the database is built again.
        try {
            ready = exec(c, QStringLiteral("SELECT versao FROM kaldo.bench_fixture")) ==
                    QStringLiteral("%1/%2").arg(QLatin1String(kVersion)).arg(rows);
        } catch (...) {
        }
        PQfinish(c);
    }
    if (ready) {
        PQfinish(admin);
        return;
    }
    std::fprintf(stderr, "building %s with %lld production records...\n", qPrintable(name), rows);
    // DROP DATABASE and CREATE DATABASE refuse to run inside a transaction block, hence one exec
    // call for each. The name is not quoted, so PostgreSQL folds it to lower case: a name with
    // capitals would never match the datname lookup above.
    exec(admin, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
    exec(admin, QStringLiteral("CREATE DATABASE %1 TEMPLATE kaldo_demo_tpl").arg(name));
    PQfinish(admin);

    PGconn* c = connect(name);
    const qint64 bench = 1000, big = bigOrder ? 20000 : 0;
    // The ids run without gaps from 1 to rows: other orders, then order 9001, then order 9002.
    // With 5,000,000 rows the others take 4,979,000, order 9001 ends at 4,980,000 and order 9002
    // at 5,000,000. With 10,000 rows and no big order, the others take 9,000.
    const qint64 others = rows - bench - big;
    // Other orders first, a thousand boxes each, order by order; then the bench
    // orders, half of each on this terminal.
    exec(c, QStringLiteral(
                "INSERT INTO kaldo_pcp.lote_entrada (id_lote_entrada, numero_caixa, id_tabela_pcp, id_item_tabela_pcp, "
                "       sequencial_produto, peso, quantidade, nome_terminal, id_linha_producao, data_producao, "
                "       data_etiqueta, producao, tipo_movimento, especie_movimento) "
                "SELECT g, 'X' || g, 100000 + (g - 1) / 1000, 1000000 + (g - 1) / 500, 1 + g % 50, 10 + g % 7, 4, "
                "       'ESTACAO-' || (g % 20), 1, DATE '2025-01-01' + ((g - 1) / 20000)::int, "
                "       TIMESTAMP '2025-01-01' + (g || ' seconds')::interval, 1, 101, 'PRD' "
                "  FROM generate_series(1, %1) g ORDER BY g").arg(others));
    // Adds n boxes with ids first + 1 to first + n. Even values of g get kTerminal, so 1,000 boxes
    // put 500 on it. The item id is the order id times 10, which runBoxes repeats.
    auto order = [&](qint64 idOrder, qint64 first, qint64 n) {
        // The modulo sign is followed by a blank so that arg does not read it as a marker; "g %2"
        // would be replaced by the value of first.
        exec(c, QStringLiteral(
                    "INSERT INTO kaldo_pcp.lote_entrada (id_lote_entrada, numero_caixa, id_tabela_pcp, id_item_tabela_pcp, "
                    "       sequencial_produto, peso, quantidade, nome_terminal, id_linha_producao, data_producao, "
                    "       data_etiqueta, producao, tipo_movimento, especie_movimento) "
                    "SELECT %2 + g, 'B%1-' || g, %1, %1 * 10, 9001, 12.5, 4, "
                    "       CASE WHEN g % 2 = 0 THEN '%4' ELSE 'ESTACAO-1' END, 1, DATE '2026-03-10', "
                    "       TIMESTAMP '2026-03-10 06:00:00' + (g || ' seconds')::interval, 1, 101, 'PRD' "
                    "  FROM generate_series(1, %3) g ORDER BY g")
                    .arg(idOrder)
                    .arg(first)
                    .arg(n)
                    .arg(kTerminal));
    };
    order(9001, others, bench);
    if (big)
        order(9002, others + bench, big);
    // The slaughter lots of the boxes.
    exec(c, QStringLiteral(
                "INSERT INTO kaldo_pec.lote_abate (id_lote_abate, numero_lote, sequencia, codigo_empresa, data_abate, "
                "       quantidade_cabeca) "
                "VALUES (501, 250501, 501, 1, TIMESTAMP '2026-03-09 00:00:00', 40), "
                "       (502, 250502, 502, 1, TIMESTAMP '2026-03-09 00:00:00', 40)"));
    // Shelves of the bench product: ten shelves of 100 positions.
    exec(c, QStringLiteral(
                "INSERT INTO kaldo_pcp.prateleira (id_prateleira, numero_prateleira, corredor, sequencial_produto) "
                "SELECT 90000 + s, s, 'C' || (s / 5), 9001 FROM generate_series(1, 10) s; "
                "INSERT INTO kaldo_pcp.item_prateleira (id_item_prateleira, id_prateleira, ordem) "
                "SELECT 9000000 + s * 1000 + o, 90000 + s, o FROM generate_series(1, 10) s, generate_series(1, 100) o"));
    // setval marks the value as used, so the next number drawn from sq_lote_entrada lies above
    // rows, the ultimo_id stored below. That is what lets runBoxes find and delete timed boxes by
    // id.
    exec(c, QStringLiteral("SELECT setval('kaldo_pcp.sq_lote_entrada', %1); "
                           "SELECT setval('kaldo_pcp.sq_numero_caixa', %1)").arg(rows + 1));
    // Written after the rows are in, so its presence tells a later run that the inserts went
    // through.
    exec(c, QStringLiteral("CREATE TABLE kaldo.bench_fixture (versao text, ultimo_id numeric); "
                           "INSERT INTO kaldo.bench_fixture VALUES ('%1/%2', %3)")
                .arg(QLatin1String(kVersion))
                .arg(rows)
                .arg(rows));
    // Needs a call of its own, since VACUUM cannot run in a transaction. It gives the planner
    // fresh statistics before anything is timed.
    exec(c, QStringLiteral("VACUUM ANALYZE"));
    PQfinish(c);
}

// Leaves the display steps empty so they add no work to the timing; messages and errors go to
// stderr, where they show without stopping the run.
class NoScreen : public labels::ScreenSteps {
public:
    void MostraTotalEtiquetas(const labels::TEtiqueta&) override {}
    void IniciaBarraProgresso(const labels::TEtiqueta&) override {}
    void AvancaBarraProgresso(const labels::TEtiqueta&) override {}
    void MostraContagem(const labels::TEtiqueta&) override {}
    void MostraMensagem(const QString& m, int, bool) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(m));
    }
    void ReabreRastreabilidade(const labels::TEtiqueta&) override {}
    void ReabreResumo(const labels::TEtiqueta&) override {}
    void ReabreBuscaPallet(const labels::TEtiqueta&) override {}
    void ReabreSaldoProducao(const labels::TEtiqueta&) override {}
    void MostraConfirmacao(const labels::TEtiqueta&) override {}
    void OcultaConfirmacao(const labels::TEtiqueta&) override {}
    // The empty braces give an optional without a value, not one holding an empty list.
    std::optional<std::vector<double>> LeEtiquetasInternas(const labels::TEtiqueta&) override { return {}; }
    void ReabreEtiquetasInternas(const labels::TEtiqueta&) override {}
    void MostraErro(const std::exception& e) override { std::fprintf(stderr, "error: %s\n", e.what()); }
};

// Prints at once; counts the labels it was asked for (each is asked for twice: for
// the label, then for the printer's own pass).
class Printer : public labels::LabelRenderer {
public:
    // Atomic, so the count can be raised on another thread than the one comparing it in runBoxes.
    std::atomic<int> labels{0};
    bool ImprimirLayout(labels::TGeraEtiquetaTesteira&, bool segundaPassada) override {
        // Counting the first pass alone keeps the total at one per box, which the check in
        // runBoxes relies on.
        if (!segundaPassada)
            ++labels;
        return true;
    }
};

// Deletes by id and not by order, so the boxes that BoxOnLargeRows leaves behind are gone before
// the 20,000-box order is timed in the same database.
void runBoxes(benchmark::State& state, const QString& dbname, double idOrder) {
    PGconn* c = connect(dbname);
    // The boxes of earlier runs go: the order is back at its fixture size.
    exec(c, QStringLiteral("DELETE FROM kaldo_pcp.lote_entrada WHERE id_lote_entrada > "
                           "(SELECT ultimo_id FROM kaldo.bench_fixture); "
                           "DELETE FROM kaldo_pcp.lote_entrada_nao_impressa"));
    db::Database database(QStringLiteral("Data_Base"));
    database.adopt(c);
    const QString recorded = QStringLiteral("SELECT count(*) FROM kaldo_pcp.lote_entrada WHERE id_lote_entrada > "
                                            "(SELECT ultimo_id FROM kaldo.bench_fixture)");

    labels::LabelWorkerParts parts;
    auto printer = std::make_shared<Printer>();
    parts.renderer = printer;
    int boxes = 0;
    parts.screen = std::make_shared<NoScreen>();
    parts.pause = [](std::chrono::milliseconds) {};
    for (auto _ : state) {
        // Built anew for each box because CriarEtq receives it through std::move.
        labels::TEtiqueta e;
        e.geraLoteEntrada = true;
        e.imprimeTesteira = true;
        e.qtdEtiquetas = 1;
        e.idLinhaProducao = 1;
        e.idTabelaPcp = idOrder;
        // Matches the fixture's item: order 9001 has item 90010, order 9002 has 90020.
        e.idItemTabelaPcp = idOrder * 10;
        // This 9001 is the product, not the order; it stays the same for order 9002, as in the
        // fixture rows and shelves.
        e.sequencialProduto = 9001;
        e.nomeTerminal = kTerminal;
        e.pesoLiquido = 12.5;
        e.qtdPC = 4;
        e.dataProducao = QDateTime(QDate(2026, 3, 10), QTime(6, 0));
        e.dataImpressa = e.dataProducao;
        e.dataValidade = e.dataProducao.addDays(30);
        e.idLayoutImpressao = 1;
        e.atualizaPrateleira = true;
        e.tipoPrateleira = QStringLiteral("P");
        e.atualizaLoteAbate = 1;
        // Lots 501 and 502 are the two that ensureDatabase inserts; their values of 2 add up to
        // the 4 in qtdPC.
        e.listaLoteAbate = std::vector<labels::TLoteAbate>{{501, 2}, {502, 2}};
        auto worker = labels::TGeraEtiquetaTesteira::CriarEtq(std::move(e), false, parts);
        // Waits for the worker before the label count is read and before the next box starts.
        worker->WaitFor();
        ++boxes;
        // Both counts run over the whole loop: after the third box the printer must have counted
        // 3.
        if (printer->labels != boxes) {
            state.SkipWithError("label not printed");
            break;
        }
    }
    // Every box timed is recorded and printed, or the run is not what it claims.
    const int kept = exec(c, recorded).toInt();
    // qMax avoids a division by zero when no box was run. A good run reports 1 here; 99 rows for
    // 100 boxes would give 0.99.
    state.counters["recorded"] = benchmark::Counter(double(kept) / qMax(boxes, 1));
    state.counters["printed"] = benchmark::Counter(double(printer->labels) / qMax(boxes, 1));
    if (kept != boxes)
        state.SkipWithError("a box was not recorded");
    // Detached first, because this function opened the connection and closes it itself.
    database.detach();
    PQfinish(c);
}

// An unset, unreadable, zero or negative value gives the default, since the Qt call returns 0 when
// it cannot read an int.
qint64 largeRows() {
    const int n = qEnvironmentVariableIntValue("KALDO_BENCH_ROWS");
    return n > 0 ? n : 5000000;
}
// The size is part of the name, so a changed KALDO_BENCH_ROWS selects another database and leaves
// the earlier one in place.
QString largeName() { return QStringLiteral("kaldo_bench_lw_%1").arg(largeRows()); }

void BoxOn10kRows(benchmark::State& state) { runBoxes(state, QStringLiteral("kaldo_bench_lw_10000"), 9001); }
void BoxOnLargeRows(benchmark::State& state) { runBoxes(state, largeName(), 9001); }
void BoxOnLargeRowsOrderOf20k(benchmark::State& state) { runBoxes(state, largeName(), 9002); }

// The fixed count stops the library from choosing its own number of iterations, which would let
// the order grow by an unknown amount. Real time is used because this thread spends the run
// waiting for the worker.
BENCHMARK(BoxOn10kRows)->Iterations(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BoxOnLargeRows)->Iterations(100)->Unit(benchmark::kMillisecond)->UseRealTime();
// Same table as BoxOnLargeRows but an order 20 times as large, so the difference between the two
// shows the cost of order size; the first two benchmarks differ in table size instead.
BENCHMARK(BoxOnLargeRowsOrderOf20k)->Iterations(100)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    try {
        // Both databases are prepared whatever benchmark filter is given, and a failure here ends
        // the program before anything is timed. The small one is built without the 20,000-box
        // order, which would not fit in 10,000 rows.
        ensureDatabase(QStringLiteral("kaldo_bench_lw_10000"), 10000, false);
        ensureDatabase(largeName(), largeRows(), true);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

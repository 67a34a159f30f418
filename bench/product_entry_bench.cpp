// A full product entry (Edit2Exit of a product other than the one loaded: order
// lookup, barcode and block checks, item details, lot, piece count, destination,
// dates and the industrial-container proposal read from today's boxes of the line)
// against 10 thousand and 5 million rows of lote_entrada. Every statement of the
// entry reaches growing tables through an index, so both sizes take about the same.
//
//   build/bench/product_entry_bench --benchmark_filter='/10000'     small size only
//   build/bench/product_entry_bench                                 both (builds the 5 M fixture once)
#include "support/BenchFixture.h"
#include "support/BenchStation.h"

#include "station/TF_ImpressaoEtiquetas.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>

#include <benchmark/benchmark.h>

namespace {

// One station on the station database of the fixture of one size (built once, used in
// place), logged in on line 1, production started.
benchsupport::BenchStation::Options opcoes(qint64 boxes) {
    benchsupport::BenchStation::Options o;
    o.templateName = benchsupport::productionTemplate(boxes);
    o.user = QStringLiteral("SUPERVISOR");
    o.clock = QStringLiteral("2024-03-10 12:00:00");
    o.reversalRights = o.adaptScreen = true;
    o.name = QStringLiteral("entrada");
    o.prepare = [](PGconn* c) {
        // Both products are weighed in industrial containers: every entry reads the
        // line's latest box of the product today; some of today's boxes exist.
        benchsupport::exec(c, QStringLiteral(
            "UPDATE kaldo_ven.produto SET utiliza_recipiente_industrial = 1, tara_vara = 0.35 "
            "WHERE sequencial_produto IN (1001, 1002);"
            "INSERT INTO kaldo_pcp.lote_entrada (id_lote_entrada, id_linha_producao, sequencial_produto, data_producao, "
            "qtde_vara, id_recipiente_industrial) "
            "SELECT 700000000 + g, 1, 1001 + g % 2, CAST('2024-03-10 00:00:00' AS timestamp(0)), g % 20, 1 + g % 3 "
            "FROM generate_series(1, 200) AS g;"
            "ANALYZE kaldo_pcp.lote_entrada"));
    };
    return o;
}

TF_ImpressaoEtiquetas& station(qint64 boxes) { return *benchsupport::station(opcoes(boxes)).screen; }

// One entry after another; with mudaLista another connection changes a box of the
// terminal's list before each (untimed), as a line recording boxes between entries does.
void entradas(benchmark::State& state, bool mudaLista) {
    TF_ImpressaoEtiquetas& s = station(state.range(0));
    const benchsupport::InPlace& base = *benchsupport::station(opcoes(state.range(0))).base;
    // Two products in turn: every entry is a new one.
    const QString produtos[] = {QStringLiteral("1001"), QStringLiteral("1002")};
    int i = 0;
    const quint64 leituras = s.producaoTerminal.leiturasResumo();
    qint64 linhas = 0;
    int mudancas = 0;
    QString id;
    for (auto _ : state) {
        if (mudaLista) {
            state.PauseTiming();
            // A gram on and off the box at the top of the list (a list not read yet is read
            // by the entry anyway); the database ends as it began.
            const db::Query& lista = s.producaoTerminal.resumo();
            if (lista.active() && !lista.isEmpty()) {
                id = lista.fieldByName(QStringLiteral("id_lote_entrada")).asString();
                base.exec(QStringLiteral("UPDATE kaldo_pcp.lote_entrada SET peso = peso + %1 WHERE id_lote_entrada = %2")
                              .arg(mudancas++ % 2 ? QStringLiteral("-0.001") : QStringLiteral("0.001"), id));
            }
            state.ResumeTiming();
        }
        s.Edit2->setText(produtos[i++ % 2]);
        s.Edit2Exit();
        if (s.Label5->text().isEmpty() || s.pnlTaraRecipienteIndustrial->isHidden())
            state.SkipWithError("the product was not loaded");
        const db::Query& lista = s.producaoTerminal.resumo();
        if (!lista.active() || lista.isEmpty())
            state.SkipWithError("the label list is not shown");
        linhas += lista.recordCount();
    }
    // The list's rows shown after each entry, and how often they were read from the
    // server (the rest were found unchanged): a changed list is read once an entry.
    if (mudancas % 2)
        base.exec(QStringLiteral("UPDATE kaldo_pcp.lote_entrada SET peso = peso - 0.001 WHERE id_lote_entrada = %1").arg(id));
    const quint64 lidas = s.producaoTerminal.leiturasResumo() - leituras;
    state.counters["list_rows"] = benchmark::Counter(double(linhas), benchmark::Counter::kAvgIterations);
    state.counters["list_reads"] = benchmark::Counter(double(lidas), benchmark::Counter::kAvgIterations);
    if (mudaLista && lidas != quint64(state.iterations()))
        state.SkipWithError("the changed list was not read once per entry");
    if (benchsupport::station(opcoes(state.range(0))).dialogs->count() != 0)
        state.SkipWithError("a message was shown");
}

void EntradaProduto(benchmark::State& state) { entradas(state, false); }
void EntradaProdutoListaMudou(benchmark::State& state) { entradas(state, true); }

BENCHMARK(EntradaProduto)->Arg(10000)->Arg(5000000)->Repetitions(30)->ReportAggregatesOnly(true)
    ->MinTime(0.2)->Unit(benchmark::kMillisecond);
BENCHMARK(EntradaProdutoListaMudou)->Arg(10000)->Arg(5000000)->Repetitions(30)->ReportAggregatesOnly(true)
    ->MinTime(0.2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return benchsupport::runStationBenchmarks(argc, argv); }

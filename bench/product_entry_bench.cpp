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

void EntradaProduto(benchmark::State& state) {
    TF_ImpressaoEtiquetas& s = station(state.range(0));
    // Two products in turn: every entry is a new one.
    const QString produtos[] = {QStringLiteral("1001"), QStringLiteral("1002")};
    int i = 0;
    for (auto _ : state) {
        s.Edit2->setText(produtos[i++ % 2]);
        s.Edit2Exit();
        if (s.Label5->text().isEmpty() || s.pnlTaraRecipienteIndustrial->isHidden())
            state.SkipWithError("the product was not loaded");
    }
    if (benchsupport::station(opcoes(state.range(0))).dialogs->count() != 0)
        state.SkipWithError("a message was shown");
}

BENCHMARK(EntradaProduto)->Arg(10000)->Arg(5000000)->Repetitions(30)->ReportAggregatesOnly(true)
    ->MinTime(0.2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return benchsupport::runStationBenchmarks(argc, argv); }

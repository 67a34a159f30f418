// Order selection against growing production records: the order lookup for a
// product (LocalizaOrdemProducao, candidates rebuilt every time) and the refresh of the
// product-progress grid, at 10 thousand and at 5 million rows of lote_entrada.
// Every lookup on a growing table goes through an index, so both sizes take about
// the same time.
//
//   build/bench/order_selection_bench --benchmark_filter='/10000'     small size only
//   build/bench/order_selection_bench                                 both (builds the 5 M fixture once)
#include "support/BenchFixture.h"
#include "support/BenchStation.h"

#include "station/TF_ImpressaoEtiquetas.h"

#include <QLineEdit>

#include <benchmark/benchmark.h>

namespace {

// One station on the station database of the fixture of one size (built once, used in
// place), logged in on line 1, production started.
benchsupport::BenchStation::Options opcoes(qint64 boxes) {
    benchsupport::BenchStation::Options o;
    o.templateName = benchsupport::productionTemplate(boxes);
    o.name = QStringLiteral("ordens");
    o.user = QStringLiteral("SUPERVISOR");
    o.clock = QStringLiteral("2024-03-10 12:00:00");
    o.reversalRights = o.adaptScreen = true;
    return o;
}

TF_ImpressaoEtiquetas& station(qint64 boxes) { return *benchsupport::station(opcoes(boxes)).screen; }

void LocalizaOrdemProducao(benchmark::State& state) {
    TF_ImpressaoEtiquetas& s = station(state.range(0));
    // Two products in turn: the candidate list is rebuilt on every lookup.
    const QString produtos[] = {QStringLiteral("1001"), QStringLiteral("1002")};
    int i = 0;
    const quint64 leituras = s.producaoTerminal.leiturasResumo();
    qint64 linhas = 0;
    for (auto _ : state) {
        const QString& p = produtos[i++ % 2];
        s.Edit2->setText(p);
        s.produtoEmProducao.codigo_produto_new = p;
        s.LocalizaOrdemProducao(p);
        if (s.ordemAtual() == 0)
            state.SkipWithError("no order found");
        const db::Query& lista = s.producaoTerminal.resumo();
        if (!lista.active() || lista.isEmpty())
            state.SkipWithError("the label list is not shown");
        linhas += lista.recordCount();
    }
    // The list's rows shown after each entry, and how often they were read from the
    // server (the rest were found unchanged).
    state.counters["list_rows"] = benchmark::Counter(double(linhas), benchmark::Counter::kAvgIterations);
    state.counters["list_reads"] =
        benchmark::Counter(double(s.producaoTerminal.leiturasResumo() - leituras), benchmark::Counter::kAvgIterations);
    if (benchsupport::station(opcoes(state.range(0))).dialogs->count() != 0)
        state.SkipWithError("a message was shown");
}

void AtualizarGridProdutosProcessos(benchmark::State& state) {
    TF_ImpressaoEtiquetas& s = station(state.range(0));
    for (auto _ : state) {
        s.atualizarGridProdutosProcessos(2002, 1, 0, QStringLiteral("ESTACAO-SERIAL"),
                                         TOrdemProdutosProcesso::MAIS_PRODUZIDO);
        if (s.Q_SaldoProducao.recordCount() != 4)
            state.SkipWithError("unexpected grid");
    }
}

BENCHMARK(LocalizaOrdemProducao)->Arg(10000)->Arg(5000000)->Repetitions(30)->ReportAggregatesOnly(true)
    ->MinTime(0.2)->Unit(benchmark::kMillisecond);
BENCHMARK(AtualizarGridProdutosProcessos)->Arg(10000)->Arg(5000000)->Repetitions(30)->ReportAggregatesOnly(true)
    ->MinTime(0.2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return benchsupport::runStationBenchmarks(argc, argv); }

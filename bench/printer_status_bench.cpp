// What the printer's host status costs a label: the status query alone (a connection
// of its own, ~HS and its answer), and a 3 KB label to a network printer that is ready
// and empties its buffer at once, as the label worker sends it (the query before the
// label, the label, the wait until it left the buffer) against the same label to a
// printer without status (sent and acknowledged only). Each run checks that every
// label came out of the virtual printer, and fails when one did not.
#include "labels/ImpressoraSaida.h"
#include "labels/PrinterReadiness.h"
#include "labels/PrinterStatusBoard.h"
#include "support/VirtualPrinter.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

std::unique_ptr<testsupport::VirtualPrinter> g_status;    // answers ~HS, instant drain
std::unique_ptr<testsupport::VirtualPrinter> g_noStatus;  // never answers

QString label() {
    QString zpl = QStringLiteral(
        "^XA^CI28^PW800^LL600^LH0,0"
        "^FO40,30^A0N,50,50^FDCoxão mole resfriado^FS"
        "^FO40,100^A0N,30,30^FDPeso líquido: 12,345 kg  Tara: 0,450 kg^FS"
        "^FO40,230^BY3^BCN,150,Y,N,N^FD7891234567895^FS"
        "^FO560,30^GFA,1390,1390,10,");
    for (int i = 0; i < 2780; ++i)
        zpl += QLatin1Char("0123456789ABCDEF"[(i * 7) % 16]);
    zpl += QStringLiteral("^FS^PQ1^XZ");
    return zpl;
}

void StatusQuery(benchmark::State& state) {
    const labels::PrinterTimeouts t = labels::PrinterTimeouts::fromSettings();
    qint64 ready = 0;
    for (auto _ : state) {
        const auto r = labels::PrinterReadiness::check(g_status->portName(), t);
        ready += r.kind == labels::PrinterReadiness::Kind::Ready;
    }
    if (ready != state.iterations())
        state.SkipWithError("the printer did not answer every status query");
}

// One label as the worker sends it: asked before, then sent, then waited for.
void LabelWithStatus(benchmark::State& state) {
    const QString zpl = label();
    const labels::PrinterTimeouts t = labels::PrinterTimeouts::fromSettings();
    const qsizetype before = g_status->printed().size();
    qint64 ready = 0;
    for (auto _ : state) {
        ready += labels::PrinterReadiness::check(g_status->portName(), t).kind == labels::PrinterReadiness::Kind::Ready;
        labels::EnviaTextoImpressora(zpl, g_status->portName());
        state.PauseTiming();
        g_status->discardOutput();
        state.ResumeTiming();
    }
    if (ready != state.iterations() || g_status->printed().size() - before != state.iterations())
        state.SkipWithError("not every label was asked for and came out");
}

void LabelWithoutStatus(benchmark::State& state) {
    const QString zpl = label();
    const labels::PrinterTimeouts t = labels::PrinterTimeouts::fromSettings();
    const int before = g_noStatus->jobCount();
    for (auto _ : state) {
        labels::PrinterReadiness::check(g_noStatus->portName(), t);
        labels::EnviaTextoImpressora(zpl, g_noStatus->portName());
        state.PauseTiming();
        g_noStatus->discardOutput();
        state.ResumeTiming();
    }
    // Jobs are stored as their connections end: give the last one a moment.
    for (int i = 0; i < 100 && g_noStatus->jobCount() - before < state.iterations(); ++i)
        g_noStatus->waitLine(QStringLiteral("job "), 20);
    if (g_noStatus->jobCount() - before != state.iterations())
        state.SkipWithError("not every label reached the printer");
}

// The printers work in another process: wall time is what counts. At least 200
// labels a run.
BENCHMARK(StatusQuery)->UseRealTime()->Unit(benchmark::kMicrosecond)->Iterations(1000)->Repetitions(3);
BENCHMARK(LabelWithoutStatus)->UseRealTime()->Unit(benchmark::kMicrosecond)->Iterations(300)->Repetitions(3);
BENCHMARK(LabelWithStatus)->UseRealTime()->Unit(benchmark::kMicrosecond)->Iterations(300)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    try {
        g_status = std::make_unique<testsupport::VirtualPrinter>();
        g_noStatus = std::make_unique<testsupport::VirtualPrinter>(QStringList{QStringLiteral("--no-status")});
        // Known as a printer without status before the timing starts.
        labels::PrinterReadiness::check(g_noStatus->portName(), labels::PrinterTimeouts::fromSettings());
        if (labels::printerStatusBoard().support(g_noStatus->portName()) != labels::PrinterStatusBoard::Support::Silent)
            throw std::runtime_error("the printer without status answered");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "printer_status_bench: %s\n", e.what());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_noStatus.reset();
    g_status.reset();
    return 0;
}

// Time to hand a 3 KB ZPL label to its printer through EnviaTextoImpressora: a
// network printer (the virtual printer over tcp://, until it has stored the job and
// closed), a file, and a raw job of the private spooler (until the spooler has the
// whole document and answered with the job id).
#include "labels/ImpressoraSaida.h"
#include "support/PrivateCups.h"
#include "support/VirtualPrinter.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

std::unique_ptr<testsupport::VirtualPrinter> g_printer;
std::unique_ptr<testsupport::PrivateCups> g_cups;
std::unique_ptr<QTemporaryDir> g_dir;

// A box label with a small logo: text fields, a barcode and a graphic, about 3 KB.
QString label() {
    QString zpl = QStringLiteral(
        "^XA^CI28^PW800^LL600^LH0,0"
        "^FO40,30^A0N,50,50^FDCoxão mole resfriado^FS"
        "^FO40,100^A0N,30,30^FDPeso líquido: 12,345 kg  Tara: 0,450 kg^FS"
        "^FO40,150^A0N,30,30^FDLote 4711  Fab. 15/12/2026  Val. 31/12/2026^FS"
        "^FO40,230^BY3^BCN,150,Y,N,N^FD7891234567895^FS"
        "^FO560,30^GFA,1390,1390,10,");
    for (int i = 0; i < 2780; ++i)
        zpl += QLatin1Char("0123456789ABCDEF"[(i * 7) % 16]);
    zpl += QStringLiteral("^FS^PQ1^XZ");
    return zpl;
}

void send(benchmark::State& state, const QString& port) {
    const QString zpl = label();
    state.SetLabel(QStringLiteral("%1 bytes").arg(zpl.toUtf8().size() + 2).toStdString());
    for (auto _ : state) {
        labels::EnviaTextoImpressora(zpl, port);
        state.PauseTiming();
        g_printer->discardOutput();
        state.ResumeTiming();
    }
}

void NetworkPrinter(benchmark::State& state) { send(state, g_printer->portName()); }
void File(benchmark::State& state) { send(state, g_dir->filePath(QStringLiteral("label.prn"))); }
void SpoolerRawJob(benchmark::State& state) { send(state, QStringLiteral("GENERIC")); }

// The work happens in other processes (printer, spooler): wall time is what counts.
BENCHMARK(NetworkPrinter)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0)->Repetitions(3);
BENCHMARK(File)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0)->Repetitions(3);
BENCHMARK(SpoolerRawJob)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    try {
        g_dir = std::make_unique<QTemporaryDir>();
        g_printer = std::make_unique<testsupport::VirtualPrinter>();
        // No history: a long run must not reach the spooler's job limit.
        g_cups = std::make_unique<testsupport::PrivateCups>(
            QStringList{QStringLiteral("MaxJobs 0"), QStringLiteral("PreserveJobHistory No"), QStringLiteral("LogLevel warn")});
        g_cups->addRawQueue(QStringLiteral("ZEBRA-GENERIC-1"), QStringLiteral("socket://127.0.0.1:%1").arg(g_printer->port()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "printer_output_bench: %s\n", e.what());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_cups.reset();
    g_printer.reset();
    g_dir.reset();
    return 0;
}

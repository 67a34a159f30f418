// Scale frames through the station screen's packet handler and through the bare
// reading engine, 10,000 frames a run, for a steady and for a changing reading, with
// no wait time between generic readings. The screen's cost per frame is the engine's
// plus showing the weights and the confirmation state; no statement runs per frame.
//
//   build/bench/weighing_bench
#include "support/BenchStation.h"

#include "devices/RotinaBalanca.h"
#include "station/TF_ImpressaoEtiquetas.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include <benchmark/benchmark.h>

namespace {

constexpr int kFrames = 10000;

// The demo station on line 1 with the generic scale, a product on screen, manual confirmation.
TF_ImpressaoEtiquetas& station() {
    static bool pronta = false;
    benchsupport::BenchStation::Options o;
    // Weighing waits for slaughter lots on order 2001; the readings are the point here.
    o.name = QStringLiteral("pesagem");
    o.prepare = [](PGconn* c) {
        benchsupport::exec(c, QStringLiteral("UPDATE kaldo_pcp.tabela_pcp SET lote_abate_etiqueta = 0 WHERE id_tabela_pcp = 2001"));
    };
    TF_ImpressaoEtiquetas& s = *benchsupport::station(o).screen;
    if (!pronta) {
        pronta = true;
        s.CheckBox2->setChecked(false);
        s.Edit2->setText(QStringLiteral("1441"));
        s.Edit2Exit();
        auto cfg = s.rotinaBalanca->configuracao();
        cfg.TempoEspera = 0;
        s.rotinaBalanca->configurar(cfg);
    }
    return s;
}

QStringList quadros(bool muda) {
    QStringList q;
    for (int i = 0; i < kFrames; ++i) {
        const int gramas = muda ? 10000 + (i % 500) * 7 : 12345;
        q << QStringLiteral("\x02%1%2\r").arg(muda && i % 3 == 0 ? QLatin1Char('O') : QLatin1Char('E'))
                 .arg(gramas, 6, 10, QLatin1Char('0'));
    }
    return q;
}

void Tela(benchmark::State& state) {
    TF_ImpressaoEtiquetas& s = station();
    const QStringList q = quadros(state.range(0) == 1);
    for (auto _ : state)
        for (const QString& f : q)
            s.ComDataPacketBalancaPacket(f);
    // Frames the screen dropped would measure nothing.
    if (s.lblPesoBruto->text() != (state.range(0) == 1 ? QStringLiteral("13.493") : QStringLiteral("12.345")))
        state.SkipWithError(qPrintable(QStringLiteral("the screen shows ") + s.lblPesoBruto->text()));
    state.SetItemsProcessed(state.iterations() * kFrames);
    state.counters["us_por_quadro"] =
        benchmark::Counter(double(state.iterations()) * kFrames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                           benchmark::Counter::kIs1000);
}

void Motor(benchmark::State& state) {
    TF_ImpressaoEtiquetas& s = station();
    devices::RotinaBalanca motor;
    motor.configurar(s.rotinaBalanca->configuracao());
    devices::ContextoPesagem c;
    c.produtoExibido = c.produtoInformado = c.produtoAberto = true;
    c.tara.p_tara = 0.8;
    const QStringList q = quadros(state.range(0) == 1);
    for (auto _ : state)
        for (const QString& f : q) {
            motor.estado().pesagemAtiva = true;  // as the screen hands its flag on each frame
            benchmark::DoNotOptimize(motor.ComDataPacketBalancaPacket(f, c));
        }
    state.SetItemsProcessed(state.iterations() * kFrames);
    state.counters["us_por_quadro"] =
        benchmark::Counter(double(state.iterations()) * kFrames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                           benchmark::Counter::kIs1000);
}

// Arg 0: steady reading; 1: changing reading.
BENCHMARK(Tela)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Motor)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return benchsupport::runStationBenchmarks(argc, argv); }

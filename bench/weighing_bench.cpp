// Scale frames through the station screen's packet handler and through the bare
// reading engine, 10,000 frames a run, for a steady and for a changing reading, with
// no wait time between generic readings. The screen's cost per frame is the engine's
// plus showing the weights and the confirmation state; no statement runs per frame.
//
//   build/bench/weighing_bench
#include "access/TF_ImpressaoEtiquetasLogin.h"
#include "db/DataModule.h"
#include "devices/RotinaBalanca.h"
#include "station/TF_ImpressaoEtiquetas.h"
#include "support/TestDatabase.h"
#include "ui/common/ScriptedDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <memory>

namespace {

constexpr int kFrames = 10000;

std::unique_ptr<db::TDataModule_Library> g_module;

struct Station {
    std::unique_ptr<testsupport::TestDatabase> copy;
    PGconn* conn = nullptr;
    std::unique_ptr<ui::ScriptedDialogs> dialogs;
    std::unique_ptr<TF_ImpressaoEtiquetasLogin> login;
    std::unique_ptr<TF_ImpressaoEtiquetas> screen;
    ~Station() {
        screen.reset();
        login.reset();
        dialogs.reset();
        g_module->Database1.adopt(nullptr);
        if (conn)
            PQfinish(conn);
    }
};
std::unique_ptr<Station> g_station;

// The demo station on line 1 with the generic scale, a product on screen, manual confirmation.
TF_ImpressaoEtiquetas& station() {
    if (g_station)
        return *g_station->screen;
    auto s = std::make_unique<Station>();
    s->copy = std::make_unique<testsupport::TestDatabase>();
    s->conn = s->copy->connect(QStringLiteral("OPERADOR"), testsupport::setting(QStringLiteral("KALDO_DEMO_PASSWORD")));
    g_module->Database1.adopt(s->conn);
    s->dialogs = std::make_unique<ui::ScriptedDialogs>();
    s->login = std::make_unique<TF_ImpressaoEtiquetasLogin>();
    s->login->FormShow();
    s->login->SelecionaLinha(1);
    s->login->v_origem = QStringLiteral("D");
    s->screen = std::make_unique<TF_ImpressaoEtiquetas>(s->login.get());
    s->login->F_ImpressaoEtiquetas = s->screen.get();
    s->screen->show();
    s->screen->B_ProducaoClick();
    s->screen->CheckBox2->setChecked(false);
    s->screen->Edit2->setText(QStringLiteral("1441"));
    s->screen->Label5->setText(QStringLiteral("Hambúrguer Bovino Caixa 10 kg"));
    s->screen->ctx.p_tara = 0.8;
    auto cfg = s->screen->rotinaBalanca->configuracao();
    cfg.TempoEspera = 0;
    s->screen->rotinaBalanca->configurar(cfg);
    g_station = std::move(s);
    return *g_station->screen;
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

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qputenv("ClientName", "ESTACAO-SERIAL");
    g_module = std::make_unique<db::TDataModule_Library>();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_station.reset();
    g_module.reset();
    return 0;
}

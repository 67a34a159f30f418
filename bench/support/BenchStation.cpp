/*
 * Prepares a station database from a template, connects the shared data module to it and drives
 * login and screen until production is started. The benchmark runner creates the application and
 * the data module first; a benchmark then asks for the station, which is built on the first
 * request and reused while the template name stays the same. On exit the station goes before the
 * module it refers to, and both go while the application still exists.
 */
#include "support/BenchStation.h"

#include "access/TF_ImpressaoEtiquetasLogin.h"
#include "db/DataModule.h"
#include "station/TF_ImpressaoEtiquetas.h"
#include "ui/common/ScriptedDialogs.h"

#include <QApplication>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

namespace benchsupport {

BenchStation::BenchStation(db::TDataModule_Library& module, const Options& o) : m_module(module) {
    Fixture f;
    f.base = o.templateName;
    f.name = o.templateName + QLatin1Char('_') + o.name;
    f.version = o.version;
    const auto prepare = o.prepare;
    f.build = [prepare](PGconn* superuser) {
        // A long run has no keys: the demo's idle time must not stop the station mid-measure.
        exec(superuser, QStringLiteral("UPDATE kaldo_pcp.parametros SET utiliza_controle_paradas = 0"));
        if (prepare)
            prepare(superuser);
    };
    base = std::make_unique<InPlace>(ensureTemplate(f));
    if (!o.clock.isEmpty())
        base->pinClock(o.clock);
    m_conn = base->connect(o.user);
    m_module.Database1.adopt(m_conn);
    dialogs = std::make_unique<ui::ScriptedDialogs>();
    login = std::make_unique<TF_ImpressaoEtiquetasLogin>();
    login->FormShow();
    login->SelecionaLinha(1);
    login->v_origem = QStringLiteral("D");
    if (o.reversalRights)
        login->ReabreDireitosUsuarioEstorno();
    screen = std::make_unique<TF_ImpressaoEtiquetas>(login.get());
    login->F_ImpressaoEtiquetas = screen.get();
    if (o.adaptScreen)
        login->AdaptaTelaEstacao();
    screen->show();
    screen->B_ProducaoClick();
}

// The screen was built on the login's pointer, so it goes first; the module lets go of the
// connection before it is closed.
BenchStation::~BenchStation() {
    screen.reset();
    login.reset();
    dialogs.reset();
    m_module.Database1.adopt(nullptr);
    if (m_conn)
        PQfinish(m_conn);
}

namespace {
std::unique_ptr<db::TDataModule_Library> g_module;
std::unique_ptr<BenchStation> g_station;
QString g_template;
}  // namespace

BenchStation& station(const BenchStation::Options& options) {
    if (g_station && g_template == options.templateName)
        return *g_station;
    // Must go before the new station is built, because its destructor detaches the module's
    // connection and would undo the new adoption.
    g_station.reset();
    g_station = std::make_unique<BenchStation>(*g_module, options);
    g_template = options.templateName;
    return *g_station;
}

int runStationBenchmarks(int argc, char** argv) {
    // Qt reads the platform when the application is constructed; a value already set wins.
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

}  // namespace benchsupport

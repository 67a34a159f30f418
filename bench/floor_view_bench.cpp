// Server time of the floor view's answers (in-process, the routes the HTTP server
// calls) on the shared production fixture at 10 k and 5 M production records: every
// JSON endpoint and the page's full refresh (/painel). The clock is pinned inside the
// demo orders' working day (2024-03-09 14:30), so the shift holds the same 6000 boxes
// at every size; each run proves it read them.
#include "support/BenchFixture.h"
#include "support/TestDatabase.h"

#include "FloorDb.h"
#include "FloorRoutes.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <map>
#include <memory>

namespace {

// Times requests handed straight to the route object, with no socket between, against a private
// copy of the production fixture for each size. Each benchmark gives runPath a path and a check;
// runPath takes the database copy and routes from plant(), which builds them on first use and
// keeps them for later benchmarks of that size. A check returns an empty string when the answer
// holds the expected rows and otherwise the reason, which stops that benchmark with an error.
struct Plant {
    std::unique_ptr<testsupport::TestDatabase> copy;
    std::unique_ptr<floorview::FloorDb> db;
    // Declared last so that it is destroyed first: the routes are built on *db, and db connects to
    // the database in copy.
    std::unique_ptr<floorview::FloorRoutes> routes;
};

Plant& plant(qint64 boxes) {
    static std::map<qint64, Plant> plants;
    // Creates an empty entry for a new size. References into a std::map survive later insertions,
    // so both sizes can stay in use.
    Plant& p = plants[boxes];
    // routes is set last, so an entry whose setup threw halfway is built again on the next call.
    if (!p.routes) {
        p.copy = std::make_unique<testsupport::TestDatabase>(benchsupport::productionTemplate(boxes));
        p.copy->pinClock(QStringLiteral("2024-03-09 14:30:00"));
        // Boxes taken out again: 200 in the shift, 5000 before it.
        p.copy->exec(QStringLiteral(
            "INSERT INTO kaldo_pcp.lote_entrada_nao_impressa (numero_caixa, motivo, usuario, nome_terminal, data_criacao) "
            "SELECT 'R' || g, '04-Falha na impressão', 'OPERADOR', 'ESTACAO-SERIAL', "
            "       CAST('2024-03-09 14:29:00' AS timestamp(0)) - g * interval '2 minutes' FROM generate_series(1, 5200) g;"
            "ANALYZE kaldo_pcp.lote_entrada_nao_impressa"));
        const testsupport::ClusterInfo c = testsupport::cluster();
        p.db = std::make_unique<floorview::FloorDb>(
            QStringLiteral("host='%1' port='%2' dbname='%3'").arg(c.host, c.port, p.copy->name()).toUtf8() +
            " password='" + testsupport::setting(QStringLiteral("KALDO_DEMO_PASSWORD")).toUtf8() + "'");
        p.routes = std::make_unique<floorview::FloorRoutes>(*p.db, 1);
    }
    return p;
}

// Runs one path; fails the benchmark unless it answered 200 and `check` agrees.
template <typename Check>
void runPath(benchmark::State& state, const char* path, Check check) {
    // Fetched before the loop, so building the fixture stays out of the measured time.
    Plant& p = plant(state.range(0));
    const QUrl url(QString::fromLatin1(path));
    for (auto _ : state) {
        const floorview::Reply r = p.routes->answer("GET", url);
        if (r.status != 200) {
            state.SkipWithError(("status " + std::to_string(r.status) + ": " + r.body.left(200).toStdString()).c_str());
            return;
        }
        // Parsing and checking the body is the benchmark's own work, not the server's.
        state.PauseTiming();
        const QString why = check(r.body);
        state.ResumeTiming();
        if (!why.isEmpty()) {
            state.SkipWithError(why.toStdString().c_str());
            return;
        }
    }
}

// A body that is not a JSON object gives an empty one; the lookups then yield empty arrays and
// zeros, and the checks fail instead of crashing.
QJsonObject json(const QByteArray& b) { return QJsonDocument::fromJson(b).object(); }

void ApiLines(benchmark::State& state) {
    runPath(state, "/api/lines", [](const QByteArray& b) {
        qint64 boxes = 0;
        for (const QJsonValue& v : json(b).value(QStringLiteral("linhas")).toArray())
            boxes += v.toObject().value(QStringLiteral("caixas_turno")).toInteger();
        // A lower bound on the sum over all lines, not an exact count.
        return boxes >= 6000 ? QString() : QStringLiteral("the shift's 6000 boxes were not counted: %1").arg(boxes);
    });
}

void ApiLineStations(benchmark::State& state) {
    runPath(state, "/api/lines/1/stations", [](const QByteArray& b) {
        for (const QJsonValue& v : json(b).value(QStringLiteral("estacoes")).toArray())
            if (v.toObject().value(QStringLiteral("estacao")).toString() == QLatin1String("ESTACAO-SERIAL"))
                return QString();
        return QStringLiteral("ESTACAO-SERIAL's last box was not found");
    });
}

void ApiOrderItems(benchmark::State& state) {
    runPath(state, "/api/orders/2001/items", [](const QByteArray& b) {
        // Both conditions must hold for the same item.
        for (const QJsonValue& v : json(b).value(QStringLiteral("itens")).toArray())
            if (v.toObject().value(QStringLiteral("id")).toInteger() == 200101 &&
                v.toObject().value(QStringLiteral("caixas")).toInteger() >= 3000)
                return QString();
        return QStringLiteral("item 200101 without its 3000 boxes");
    });
}

void ApiRefusals(benchmark::State& state) {
    runPath(state, "/api/refusals?since=2024-03-09T08:00:00", [](const QByteArray& b) {
        const qsizetype n = json(b).value(QStringLiteral("recusas")).toArray().size();
        // Refusal g is stamped 14:29 minus 2g minutes: number 194 falls at 08:01 and number 195 at
        // 07:59, before the requested start.
        return n == 194 ? QString() : QStringLiteral("%1 refusals instead of 194").arg(n);
    });
}

void PageRefresh(benchmark::State& state) {
    runPath(state, "/painel", [](const QByteArray& b) {
        // The page is searched as raw UTF-8 bytes. The refusal reason is the one plant() inserts,
        // so finding it shows that those rows reached the page.
        return b.contains("Desossa Bovina") && b.contains("04-Falha na impressão") && b.contains("<svg class=\"grafico\"")
                   ? QString()
                   : QStringLiteral("the page lacks its lines or refusals");
    });
}

// The sizes alternate from one benchmark to the next, which is why plant() keeps both instead of
// only the latest.
#define FLOOR_BENCH(f) \
    BENCHMARK(f)->Arg(10000)->Arg(5000000)->Repetitions(10)->ReportAggregatesOnly(true)->MinTime(0.2) \
        ->Unit(benchmark::kMillisecond)
FLOOR_BENCH(ApiLines);
FLOOR_BENCH(ApiLineStations);
FLOOR_BENCH(ApiOrderItems);
FLOOR_BENCH(ApiRefusals);
FLOOR_BENCH(PageRefresh);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Takes the benchmark flags out of argv. Fixtures are built only when a selected benchmark
    // runs, so a filter for the small size avoids the large one.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

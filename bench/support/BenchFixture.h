#pragma once

// Shared data of the benchmarks: template databases built once with set-based SQL
// and reused by every later run, and copies of them for one run.
//
// How to use it in a benchmark program (bench/<name>.cpp, linked with
// kaldo_bench_support):
//
//   const QString tpl = benchsupport::productionTemplate(5'000'000);   // built on first use
//   testsupport::TestDatabase copy(tpl);                                // this run's own copy
//   PGconn* c = copy.connect("SUPERVISOR", testsupport::setting("KALDO_DEMO_PASSWORD"));
//   module.Database1.adopt(c);                                          // the library's "Data_Base"
//
// Build a fixture only inside the benchmark that needs it (not at program start), so
// that a run filtered to the small size never builds the large one.
//
// The production fixture (productionTemplate) is the demo plant plus:
//   - 3000 boxes of the demo order 2001 (item 200101, product 1001, line 1) and 1500
//     boxes on each of the stage order's items 200201 and 200202 (order 2002, line 2,
//     process 1), the same at every size;
//   - further orders, one for every 500 further boxes, five items each, either closed
//     (situacao "E", on lines 1 and 2) or active on other lines (3, 4, 6), so that the
//     active started orders of lines 1 and 2 are those of the demo at every size;
//   - the further boxes inserted order by order, as a plant produces them, until
//     kaldo_pcp.lote_entrada holds `boxes` rows; then VACUUM ANALYZE.
// Names: kaldo_bench_10k, kaldo_bench_5m (kaldo_bench_<n> for other sizes).
//
// Extending it: a benchmark that needs more (lots, pallets, label layouts) describes
// its own Fixture on top of productionTemplate(n) as `base` and gives it a name and a
// version of its own; a fixture is rebuilt whenever its version, its base's version or
// the plant database files (plantdb/) change. Bump kProductionVersion in
// BenchFixture.cpp when the production fixture's SQL changes.

#include <QString>
#include <QStringList>

#include <functional>

typedef struct pg_conn PGconn;

namespace benchsupport {

struct Fixture {
    QString name;                                   // template database to build
    QString base = QStringLiteral("kaldo_demo_tpl");  // copied first
    QString version;                                // changes force a rebuild
    std::function<void(PGconn* superuser)> build;   // fills the copy
};

// The template database of the fixture, built when missing or outdated. Returns its name.
QString ensureTemplate(const Fixture& fixture);

// The production fixture with `boxes` production records.
QString productionTemplate(qint64 boxes);

// Runs statements on a connection; throws std::runtime_error with the server's text.
void exec(PGconn* c, const QString& sql);
QString scalar(PGconn* c, const QString& sql);

}  // namespace benchsupport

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

// A fixture database used in place, the way benchmarks at millions of rows run: no
// copy per run (that would copy gigabytes); a benchmark that writes removes its own
// rows, before it starts, by what it knows of them.
class InPlace {
public:
    explicit InPlace(QString database) : m_name(std::move(database)) {}
    QString name() const { return m_name; }
    void exec(const QString& sql) const;      // as the cluster's superuser
    QString scalar(const QString& sql) const;
    // A connection as a demo user (the password of the installation's settings);
    // the caller owns it.
    PGconn* connect(const QString& user) const;
    // Pins the server clock of the database ("yyyy-MM-dd hh:mm:ss").
    void pinClock(const QString& timestamp) const;

private:
    QString m_name;
};

// What the server did for a database between reset() and read(): statements it ran
// for users other than the superuser (each one a round trip: BEGIN and COMMIT count,
// a statement prepared before is one), and commits that waited for the disk (WAL
// flushes of the whole cluster: run on the benchmarks' own cluster). Counts come
// from pg_stat_statements; without it (a cluster that does not preload it) counts
// are negative and reported as such.
class ServerCounts {
public:
    explicit ServerCounts(QString database) : m_db(std::move(database)) {}
    // Zeroes the counts; `session` is the connection whose statistics must be
    // flushed first (the one the benchmark times).
    void reset(PGconn* session);
    struct Counts {
        double statements = -1;
        double walFlushes = -1;
        double transactions = -1;     // server transactions that committed, read-only ones too
        QStringList top;              // the costliest statements, "ms per call  calls  text"
    };
    Counts read(PGconn* session, int topCount = 0) const;

private:
    QString m_db;
    double m_wal = 0;
    double m_xacts = 0;
};

// The machine's load average over the last minute (every figure is reported with it).
double loadAverage();

}  // namespace benchsupport

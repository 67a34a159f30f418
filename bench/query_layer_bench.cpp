// Overhead of the query layer against raw libpq on the same connection: a bound
// single-row select and a bound insert. The layer prepares a text on its first run,
// so its figure is set against libpq with the same statement prepared (Prepared*);
// Raw* sends the text each time, as the layer did before it prepared.
#include "db/Query.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <memory>

namespace {

// main creates these three before the benchmarks and releases them in a fixed order: the Database
// that adopted the connection, then the connection, then the test database.
std::unique_ptr<testsupport::TestDatabase> g_tdb;
std::unique_ptr<db::Database> g_db;
PGconn* g_conn = nullptr;

// The Raw* and Prepared* functions send these texts. The Layer* functions repeat the same
// statements with named parameters, so a change here has to be made there too, or the figures no
// longer compare.
const char* kSelect = "select id, nome, peso, criado from kaldo.b_item where id = $1";
const char* kInsert = "insert into kaldo.b_log (id, nome, peso) values ($1, $2, $3)";

void RawSelect(benchmark::State& state) {
    double id = 1;
    for (auto _ : state) {
        // values holds only a pointer into v, so v must live until the call has returned.
        QByteArray v = QByteArray::number(int(id));
        const char* values[] = {v.constData()};
        const Oid types[] = {1700};
        PGresult* r = PQexecParams(g_conn, kSelect, 1, types, values, nullptr, nullptr, 0);
        QString nome = QString::fromUtf8(PQgetvalue(r, 0, 1));
        double peso = QByteArray(PQgetvalue(r, 0, 2)).toDouble();
        benchmark::DoNotOptimize(nome);
        benchmark::DoNotOptimize(peso);
        PQclear(r);
        // The ids run 1, 2, ... 1000 and then 1 again, matching the 1000 rows main inserts. Every
        // select therefore finds its row, and PQgetvalue(r, 0, ...) has a row 0 to read.
        id = id >= 1000 ? 1 : id + 1;
    }
}

void PreparedSelect(benchmark::State& state) {
    const Oid types[] = {1700};
    // Prepared ahead of the loop, so the timing covers execution only. The server keeps the
    // statement under its name for the whole session.
    PQclear(PQprepare(g_conn, "bench_select", kSelect, 1, types));
    double id = 1;
    for (auto _ : state) {
        QByteArray v = QByteArray::number(int(id));
        const char* values[] = {v.constData()};
        PGresult* r = PQexecPrepared(g_conn, "bench_select", 1, values, nullptr, nullptr, 0);
        QString nome = QString::fromUtf8(PQgetvalue(r, 0, 1));
        double peso = QByteArray(PQgetvalue(r, 0, 2)).toDouble();
        benchmark::DoNotOptimize(nome);
        benchmark::DoNotOptimize(peso);
        PQclear(r);
        id = id >= 1000 ? 1 : id + 1;
    }
    // The library may call this function several times while it settles the iteration count,
    // always on the same session. Without this, the next PQprepare would fail because the name is
    // already taken.
    PQclear(PQexec(g_conn, "DEALLOCATE bench_select"));
}

void LayerSelect(benchmark::State& state) {
    double id = 1;
    db::Query q;
    // The text is set once and only the parameter changes inside the loop, so a text prepared on
    // the first run can serve the later ones.
    q.setSql(QStringLiteral("select id, nome, peso, criado from kaldo.b_item where id = :id"));
    for (auto _ : state) {
        q.paramByName(QStringLiteral("id")).setAsFloat(id);
        q.open();
        QString nome = q.fieldByName(QStringLiteral("nome")).asString();
        double peso = q.fieldByName(QStringLiteral("peso")).asFloat();
        benchmark::DoNotOptimize(nome);
        benchmark::DoNotOptimize(peso);
        id = id >= 1000 ? 1 : id + 1;
    }
}

void RawInsert(benchmark::State& state) {
    int id = 0;
    for (auto _ : state) {
        // Ids start at 1 again in each run. That works because main creates b_log without a key,
        // so repeated ids are accepted and the table simply grows.
        QByteArray a = QByteArray::number(++id), b = "caixa", c = "12.5";
        const char* values[] = {a.constData(), b.constData(), c.constData()};
        // A type of 0 leaves it to the server to infer the parameter's type from the column.
        const Oid types[] = {1700, 0, 1700};
        PGresult* r = PQexecParams(g_conn, kInsert, 3, types, values, nullptr, nullptr, 0);
        PQclear(r);
    }
}

void PreparedInsert(benchmark::State& state) {
    const Oid types[] = {1700, 0, 1700};
    PQclear(PQprepare(g_conn, "bench_insert", kInsert, 3, types));
    int id = 0;
    for (auto _ : state) {
        QByteArray a = QByteArray::number(++id), b = "caixa", c = "12.5";
        const char* values[] = {a.constData(), b.constData(), c.constData()};
        PGresult* r = PQexecPrepared(g_conn, "bench_insert", 3, values, nullptr, nullptr, 0);
        PQclear(r);
    }
    PQclear(PQexec(g_conn, "DEALLOCATE bench_insert"));
}

void LayerInsert(benchmark::State& state) {
    int id = 0;
    db::Query q;
    q.setSql(QStringLiteral("insert into kaldo.b_log (id, nome, peso) values (:id, :nome, :peso)"));
    for (auto _ : state) {
        q.paramByName(QStringLiteral("id")).setAsFloat(++id);
        q.paramByName(QStringLiteral("nome")).setAsString(QStringLiteral("caixa"));
        q.paramByName(QStringLiteral("peso")).setAsFloat(12.5);
        q.execSql();
    }
}

// Interleaved so that both sides see the same server state.
BENCHMARK(RawSelect)->MinTime(2.0);
BENCHMARK(PreparedSelect)->MinTime(2.0);
BENCHMARK(LayerSelect)->MinTime(2.0);
BENCHMARK(RawInsert)->MinTime(2.0);
BENCHMARK(PreparedInsert)->MinTime(2.0);
BENCHMARK(LayerInsert)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    g_tdb = std::make_unique<testsupport::TestDatabase>(QStringLiteral("kaldo_tpl"));
    // b_item needs its primary key for the lookup by id and exactly the ids 1 to 1000 that the
    // selects cycle through; row 4, for instance, is 'Produto 4' with a peso of 1.
    g_tdb->exec(QStringLiteral(
        "CREATE TABLE kaldo.b_item (id numeric PRIMARY KEY, nome varchar(40), peso numeric(12,3), criado timestamp(0));"
        "INSERT INTO kaldo.b_item SELECT g, 'Produto ' || g, g * 0.25, localtimestamp(0) FROM generate_series(1, 1000) g;"
        "CREATE TABLE kaldo.b_log (id numeric, nome varchar(40), peso numeric(12,3));"));
    g_conn = g_tdb->connect();
    g_db = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
    // From here the layer and the raw calls share one session, so both are measured on the same
    // connection.
    g_db->adopt(g_conn);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_db.reset();
    PQfinish(g_conn);
    g_tdb.reset();
    return 0;
}

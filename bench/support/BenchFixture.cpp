/*
 * Builds PostgreSQL template databases once, reuses them in later runs, and reads server counters
 * around benchmarked work. productionTemplate describes a data set as a Fixture, and
 * ensureTemplate compares the version kept in the database's comment with the wanted one before it
 * runs the build callback. The free exec and scalar turn failed SQL into exceptions, while number
 * turns it into -1 for measurements. ServerCounts::reset takes the baseline that read subtracts,
 * so reset comes first and both get the session under measurement. Administrative work goes
 * through short-lived postgres connections, which the statement count leaves out.
 */
#include "BenchFixture.h"

#include "support/TestDatabase.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <libpq-fe.h>

#include <cstdio>
#include <stdexcept>

namespace benchsupport {

namespace {

// Bump when the production fixture's statements change.
const char* kProductionVersion = "producao-1";

// Quotes a value for a libpq connection string, not for SQL. The quotes keep spaces and empty
// values intact.
QByteArray quote(const QString& v) {
    QByteArray b = v.toUtf8();
    // Backslashes are doubled first; the other way round, the backslash put before a quote would
    // be doubled too. For example a'b becomes 'a\'b'.
    b.replace("\\", "\\\\").replace("'", "\\'");
    return "'" + b + "'";
}

PGconn* superuser(const QString& database) {
    const testsupport::ClusterInfo c = testsupport::cluster();
    const QByteArray info = "host=" + quote(c.host) + " port=" + quote(c.port) + " dbname=" + quote(database) +
                            " user=postgres connect_timeout=10";
    PGconn* conn = PQconnectdb(info.constData());
    if (PQstatus(conn) != CONNECTION_OK) {
        // The message belongs to the connection, so it is copied before PQfinish frees it.
        // PQfinish is needed even after a failed connect.
        const std::string msg = PQerrorMessage(conn);
        PQfinish(conn);
        throw std::runtime_error("cannot connect to the cluster (run scripts/db.sh start): " + msg);
    }
    return conn;
}

// Closes the connection at the end of the scope, also when a statement throws. If superuser
// throws, it has already released the handle and this destructor does not run.
struct Conn {
    PGconn* c;
    explicit Conn(const QString& db) : c(superuser(db)) {}
    ~Conn() { PQfinish(c); }
};

// What the plant databases were loaded from (scripts/db.sh keeps it beside the settings).
QString plantdbVersion() {
    QFile f(QFileInfo(testsupport::cluster().settingsFile).absolutePath() + QStringLiteral("/plantdb.sha"));
    // An unreadable file gives a constant, so templates built in that state still match as long as
    // the file stays unreadable.
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).trimmed();
}

// The version is the database's comment. A missing database and one without a comment both give an
// empty string.
QString versionOf(PGconn* postgres, const QString& database) {
    return scalar(postgres, QStringLiteral("SELECT shobj_description(oid, 'pg_database') FROM pg_database "
                                           "WHERE datname = '%1'").arg(database));
}

// The name is compared as text here but used as a bare identifier in CREATE, ALTER and DROP, where
// PostgreSQL folds it to lower case. Database names therefore have to be plain lower-case
// identifiers.
bool exists(PGconn* postgres, const QString& database) {
    return !scalar(postgres, QStringLiteral("SELECT 1 FROM pg_database WHERE datname = '%1'").arg(database)).isEmpty();
}

// PostgreSQL refuses to drop a template database, so the flag is cleared first. DROP DATABASE
// cannot run inside a transaction block, hence the separate exec calls. FORCE ends other sessions
// on the database, and a missing database passes through both statements without error.
void drop(PGconn* postgres, const QString& database) {
    exec(postgres, QStringLiteral("UPDATE pg_database SET datistemplate = false WHERE datname = '%1'").arg(database));
    exec(postgres, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database));
}

// The largest exact unit wins: 2000000 gives 2m, 1500000 gives 1500k and 1234 stays 1234. Nothing
// is rounded, so different sizes do not share a database.
QString sizeName(qint64 boxes) {
    if (boxes % 1000000 == 0)
        return QStringLiteral("kaldo_bench_%1m").arg(boxes / 1000000);
    if (boxes % 1000 == 0)
        return QStringLiteral("kaldo_bench_%1k").arg(boxes / 1000);
    return QStringLiteral("kaldo_bench_%1").arg(boxes);
}

}  // namespace

// Accepts statements with or without rows. Several statements in one string run as a single
// implicit transaction, so an error in one undoes them all unless the string controls transactions
// itself.
void exec(PGconn* c, const QString& sql) {
    PGresult* r = PQexec(c, sql.toUtf8().constData());
    const auto st = PQresultStatus(r);
    // Copied before PQclear, which frees the result and its message.
    const std::string err = PQresultErrorMessage(r);
    PQclear(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
        throw std::runtime_error(err);
}

// Gives the first column of the first row. No rows, NULL and an empty text all come back as an
// empty string; a failed query throws instead.
QString scalar(PGconn* c, const QString& sql) {
    PGresult* r = PQexec(c, sql.toUtf8().constData());
    const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
    const std::string err = PQresultErrorMessage(r);
    QString out;
    if (ok && PQntuples(r) > 0 && !PQgetisnull(r, 0, 0))
        out = QString::fromUtf8(PQgetvalue(r, 0, 0));
    PQclear(r);
    if (!ok)
        throw std::runtime_error(err);
    return out;
}

QString ensureTemplate(const Fixture& fixture) {
    Conn postgres(QStringLiteral("postgres"));
    // The base's version is part of the wanted version, so reloading the base makes the fixture
    // out of date. The two plant databases take theirs from the load's file, other bases from
    // their own comment, which lets fixtures be stacked on one another.
    const QString baseVersion = fixture.base == QLatin1String("kaldo_demo_tpl") ||
                                        fixture.base == QLatin1String("kaldo_tpl")
                                    ? plantdbVersion()
                                    : versionOf(postgres.c, fixture.base);
    const QString version = fixture.version + QStringLiteral(" on ") + fixture.base + QStringLiteral(" ") + baseVersion;
    if (exists(postgres.c, fixture.name) && versionOf(postgres.c, fixture.name) == version)
        return fixture.name;

    // Built under another name and renamed at the end: a broken build leaves no template.
    std::fprintf(stderr, "[bench] building %s from %s (once; later runs reuse it)\n",
                 qPrintable(fixture.name), qPrintable(fixture.base));
    QElapsedTimer t;
    t.start();
    const QString building = fixture.name + QStringLiteral("_building");
    // Removes what an interrupted build may have left under this name.
    drop(postgres.c, building);
    exec(postgres.c, QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(building, fixture.base));
    // Benchmarks also work in the fixture itself: it has the settings of a test copy.
    exec(postgres.c, QStringLiteral("ALTER DATABASE %1 SET search_path = \"$user\", public, oracle, pg_catalog").arg(building));
    // CREATE DATABASE does not copy database-level settings from its template, and they reach only
    // sessions opened afterwards. They are therefore set before the build connects.
    exec(postgres.c, QStringLiteral("ALTER DATABASE %1 SET datestyle = 'iso, dmy'").arg(building));
    {
        // The inner block closes this connection before the rename, which PostgreSQL refuses while
        // another session uses the database.
        Conn db(building);
        fixture.build(db.c);
        // VACUUM cannot run in a transaction block, so it is sent alone. Copies made from the
        // template inherit its planner statistics.
        exec(db.c, QStringLiteral("VACUUM ANALYZE"));
    }
    // The previous template goes only after the build has succeeded; until then a failure leaves
    // it in place.
    drop(postgres.c, fixture.name);
    exec(postgres.c, QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(building, fixture.name));
    // Written after the rename: if the run stops in between, the database has no matching version
    // and the next run rebuilds it.
    exec(postgres.c, QStringLiteral("COMMENT ON DATABASE %1 IS '%2'").arg(fixture.name, QString(version).replace('\'', ' ')));
    exec(postgres.c, QStringLiteral("UPDATE pg_database SET datistemplate = true WHERE datname = '%1'").arg(fixture.name));
    std::fprintf(stderr, "[bench] %s ready in %.1f s\n", qPrintable(fixture.name), t.elapsed() / 1000.0);
    return fixture.name;
}

// Opens and closes a superuser connection per call, so SET, temporary tables and open transactions
// do not carry over to the next one.
void InPlace::exec(const QString& sql) const {
    Conn c(m_name);
    // The qualification is needed because the member of the same name hides the free function.
    benchsupport::exec(c.c, sql);
}

QString InPlace::scalar(const QString& sql) const {
    Conn c(m_name);
    return benchsupport::scalar(c.c, sql);
}

// Logs in as the given user, so its statements count in ServerCounts unless that user is postgres.
// The caller owns the connection and must close it with PQfinish.
PGconn* InPlace::connect(const QString& user) const {
    const testsupport::ClusterInfo c = testsupport::cluster();
    const QByteArray info = "host=" + quote(c.host) + " port=" + quote(c.port) + " dbname=" + quote(m_name) +
                            " user=" + quote(user) +
                            " password=" + quote(testsupport::setting(QStringLiteral("KALDO_DEMO_PASSWORD"))) +
                            " connect_timeout=10";
    PGconn* conn = PQconnectdb(info.constData());
    if (PQstatus(conn) != CONNECTION_OK) {
        const std::string msg = PQerrorMessage(conn);
        PQfinish(conn);
        throw std::runtime_error("cannot connect as " + user.toStdString() + ": " + msg);
    }
    return conn;
}

void InPlace::pinClock(const QString& timestamp) const {
    // This calls the member exec. Both statements travel in one string and commit together, so
    // other sessions never see the table emptied between them.
    exec(QStringLiteral("DELETE FROM kaldo.relogio_fixo; INSERT INTO kaldo.relogio_fixo VALUES ('%1')").arg(timestamp));
}

namespace {

// The session's statistics reach the shared counters when it is idle, at most once
// a second: ask for them now and let one more statement carry them.
void flushStats(PGconn* session) {
    if (!session)
        return;
    // Results and errors are dropped: a failed flush does not stop the benchmark.
    PQclear(PQexec(session, "SELECT pg_stat_force_next_flush()"));
    PQclear(PQexec(session, "SELECT 1"));
}

// A failed query, such as one on an extension view that is not installed, gives -1, which a
// counter cannot reach. NULL or no row counts as 0.
double number(PGconn* c, const QString& sql) {
    try {
        const QString v = scalar(c, sql);
        return v.isEmpty() ? 0 : v.toDouble();
    } catch (const std::exception&) {
        return -1;
    }
}

// Shared tail of the statement queries, with the database name as %1. The view covers the whole
// cluster, hence the filter on the database; leaving out postgres keeps the fixture's own work out
// of the figures. The trailing space lets ORDER BY follow.
const char* const kOwnStatements = "FROM pg_stat_statements s JOIN pg_database d ON d.oid = s.dbid "
                                   "WHERE d.datname = '%1' AND s.userid <> (SELECT oid FROM pg_roles WHERE rolname = 'postgres') ";

}  // namespace

void ServerCounts::reset(PGconn* session) {
    // Flushed before the baseline is read, so that earlier transactions of the session fall into
    // it and not into the measurement.
    flushStats(session);
    Conn c(QStringLiteral("postgres"));
    // Without the extension the other counters still work; read then reports -1 statements.
    try {
        exec(c.c, QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_stat_statements"));
        exec(c.c, QStringLiteral("SELECT pg_stat_statements_reset()"));
    } catch (const std::exception&) {
    }
    // WAL syncs are counted for the whole cluster, so other activity on it shows up in the
    // difference. Commits are counted for the one database.
    m_wal = number(c.c, QStringLiteral("SELECT wal_sync FROM pg_stat_wal"));
    m_xacts = number(c.c, QStringLiteral("SELECT xact_commit FROM pg_stat_database WHERE datname = '%1'").arg(m_db));
}

ServerCounts::Counts ServerCounts::read(PGconn* session, int topCount) const {
    Counts out;
    Conn c(QStringLiteral("postgres"));
    // Statements first: the flush below is a statement of the session too.
    out.statements = number(c.c, QStringLiteral("SELECT coalesce(sum(calls), 0) ") + QString::fromLatin1(kOwnStatements).arg(m_db));
    if (topCount > 0 && out.statements >= 0) {
        // Lists statements by total time, so a cheap one called often can come first. The time
        // shown is the mean: 50 ms over 20 calls reads "2.500 ms x 20". The cast is there because
        // PostgreSQL's two-argument round takes numeric only.
        PGresult* r = PQexec(c.c, (QStringLiteral("SELECT round(CAST((total_exec_time + total_plan_time) / calls AS numeric), 3) "
                                                  "|| ' ms x ' || calls || '  ' || left(regexp_replace(query, '[[:space:]]+', ' ', 'g'), 110) ") +
                                   QString::fromLatin1(kOwnStatements).arg(m_db) +
                                   QStringLiteral("ORDER BY total_exec_time + total_plan_time DESC LIMIT %1").arg(topCount))
                                      .toUtf8()
                                      .constData());
        // On failure the list stays empty and the other counts are still returned.
        if (PQresultStatus(r) == PGRES_TUPLES_OK)
            for (int i = 0; i < PQntuples(r); ++i)
                out.top << QString::fromUtf8(PQgetvalue(r, i, 0));
        PQclear(r);
    }
    flushStats(session);
    const double wal = number(c.c, QStringLiteral("SELECT wal_sync FROM pg_stat_wal"));
    const double xacts = number(c.c, QStringLiteral("SELECT xact_commit FROM pg_stat_database WHERE datname = '%1'").arg(m_db));
    // The two statements of the flush commit too, without writing.
    out.walFlushes = wal < 0 || m_wal < 0 ? -1 : wal - m_wal;
    // With a baseline of 100 commits and 112 now, the result is 10. If either reading failed, the
    // result is -1 rather than a false difference.
    out.transactions = xacts < 0 || m_xacts < 0 ? -1 : xacts - m_xacts - 2;
    return out;
}

// The first field is the one-minute average. Returns -1 where the file cannot be opened, as on
// systems without /proc.
double loadAverage() {
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 0).toDouble();
}

QString productionTemplate(qint64 boxes) {
    Fixture f;
    f.name = sizeName(boxes);
    // The size is part of the version as well as of the name. The base is left as Fixture sets it.
    f.version = QString::fromLatin1(kProductionVersion) + QStringLiteral(" boxes=") + QString::number(boxes);
    // Runs inside ensureTemplate, and only when the stored version differs. The first insert adds
    // 3000 + 1500 + 1500 = 6000 boxes.
    f.build = [boxes](PGconn* c) {
        // Working boxes of the demo orders: the same at every size.
        exec(c, QStringLiteral(R"SQL(
INSERT INTO kaldo_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, id_item_tabela_pcp, sequencial_produto,
       id_linha_producao, id_processo, numero_caixa, peso, quantidade, data_producao, data_etiqueta,
       nome_terminal, producao)
SELECT 800000000 + row_number() OVER (ORDER BY d.item, g.n), d.ordem, d.item, d.produto, d.linha, d.processo,
       'D' || lpad(CAST(row_number() OVER (ORDER BY d.item, g.n) AS varchar), 11, '0'),
       d.peso + (g.n % 7) * 0.1, d.pecas,
       CAST('2024-03-09 00:00:00' AS timestamp(0)),
       CAST('2024-03-09 06:00:00' AS timestamp(0)) + g.n * interval '10 seconds',
       'ESTACAO-SERIAL', 1
  FROM (VALUES (2001, 200101, 1001, 1, NULL, 20.0, 10, 3000),
               (2002, 200201, 2001, 2, 1, 20.0, 4, 1500),
               (2002, 200202, 2002, 2, 1, 10.0, 6, 1500)) AS d(ordem, item, produto, linha, processo, peso, pecas, caixas)
 CROSS JOIN LATERAL generate_series(1, d.caixas) AS g(n)
)SQL"));
        // Counts the base's own boxes along with those just added, so the total comes out at the
        // requested size. Nothing is deleted: a request at or below the present count keeps what
        // is there.
        const qint64 extra = boxes - scalar(c, QStringLiteral("SELECT count(*) FROM kaldo_pcp.lote_entrada")).toLongLong();
        if (extra <= 0)
            return;
        // About 500 boxes go to an order, and at least one order exists, which also keeps the next
        // division valid. From 994000 extra boxes come 1988 orders, numbered from 100001, with
        // five items each.
        const qint64 orders = qMax<qint64>(1, extra / 500);
        // Rounded up so that the last box still falls in an existing order. With 1999 boxes and 3
        // orders this is 667; at 666 box 1999 would point to a fourth order and the join would
        // lose it. Within an order the boxes rotate over its items: at 500 per order, box 1 goes
        // to item 1000011 and box 501 to 1000021.
        const qint64 perOrder = (extra + orders - 1) / orders;
        // Further orders: even ones closed on lines 1 and 2, odd ones active on lines 3, 4 and 6.
        exec(c, QStringLiteral(R"SQL(
INSERT INTO kaldo_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao, situacao, data_programacao,
       data_encerramento, prioridade, descricao, operacao)
SELECT 100000 + o, 1,
       CASE WHEN o % 2 = 0 THEN 1 + (o / 2) % 2 ELSE (ARRAY[3, 4, 6])[1 + (o / 2) % 3] END,
       CASE WHEN o % 2 = 0 THEN 'E' ELSE 'A' END,
       CAST('2023-01-01 00:00:00' AS timestamp(0)) + (o % 400) * interval '1 day',
       CASE WHEN o % 2 = 0 THEN CAST('2023-01-02 18:00:00' AS timestamp(0)) + (o % 400) * interval '1 day' END,
       10 + o % 50, 'Ordem ' || o, 'P'
  FROM generate_series(1, %1) AS o;
INSERT INTO kaldo_pcp.historico_horas_tabela_pcp (id_tabela_pcp, situacao, data_inicio, data_fim)
SELECT t.id_tabela_pcp, 'A', t.data_programacao + interval '6 hours',
       CASE WHEN t.situacao = 'E' THEN t.data_encerramento END
  FROM kaldo_pcp.tabela_pcp t WHERE t.id_tabela_pcp > 100000;
INSERT INTO kaldo_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao,
       prioridade_producao, id_processo, origem, quantidade_produzir, tipo_unidade_medida)
SELECT t.id_tabela_pcp * 10 + k, t.id_tabela_pcp, p.sequencial_produto,
       CASE WHEN t.situacao = 'E' THEN 'C' ELSE 'A' END, k,
       CASE WHEN t.id_linha_producao = 2 THEN 1 END, l.origem, 1000, 'P'
  FROM kaldo_pcp.tabela_pcp t
 CROSS JOIN generate_series(1, 5) AS k
  JOIN LATERAL (SELECT pr.sequencial_produto, pr.sequencial_linha FROM kaldo_ven.produto pr
                 ORDER BY pr.sequencial_produto OFFSET (t.id_tabela_pcp * 5 + k) % 19 LIMIT 1) p ON true
  JOIN kaldo_ven.linha l ON l.sequencial_linha = p.sequencial_linha
 WHERE t.id_tabela_pcp > 100000;
)SQL").arg(orders));
        // Their boxes, order by order.
        exec(c, QStringLiteral(R"SQL(
INSERT INTO kaldo_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, id_item_tabela_pcp, sequencial_produto,
       id_linha_producao, id_processo, numero_caixa, peso, quantidade, data_producao, data_etiqueta,
       nome_terminal, producao)
SELECT 1000000000 + g, i.id_tabela_pcp, i.id_item_tabela_pcp, i.sequencial_produto, t.id_linha_producao,
       i.id_processo, 'X' || lpad(CAST(g AS varchar), 11, '0'), 15 + (g % 13) * 0.5, 8,
       trunc(t.data_programacao), t.data_programacao + interval '6 hours' + (g % %2) * interval '10 seconds',
       'ESTACAO-' || (t.id_tabela_pcp % 20), 1
  FROM generate_series(1, %1) AS g
  JOIN kaldo_pcp.item_tabela_pcp i
    ON i.id_item_tabela_pcp = (100001 + (g - 1) / %2) * 10 + 1 + (g - 1) % 5
  JOIN kaldo_pcp.tabela_pcp t ON t.id_tabela_pcp = i.id_tabela_pcp
 ORDER BY g
)SQL").arg(extra).arg(perOrder));
    };
    return ensureTemplate(f);
}

}  // namespace benchsupport

/*
 * Gives a test its own PostgreSQL database, cloned from a template and dropped by the destructor.
 * The server's address comes from environment variables or the cluster's env file, and baseInfo()
 * turns it into the connection string used throughout. Creating, dropping and locking the clone go
 * through the "postgres" database, since a database cannot be dropped from a session inside it.
 * connect() and connectPlain() hand over a connection the caller must PQfinish, while exec() and
 * scalar() open and close one per call, so session state does not carry over between them.
 */
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>
#include <QUuid>

#include <libpq-fe.h>

#include <stdexcept>

namespace testsupport {

namespace {

QHash<QString, QString> readEnvFile(const QString& path) {
    QHash<QString, QString> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return out;
    // Accepts lines such as export PGPORT='5433', giving PGPORT and 5433. Other lines, including
    // values with a quote inside, are skipped, and a repeated name keeps its last value.
    static const QRegularExpression line(QStringLiteral("^(?:export\\s+)?([A-Z_0-9]+)='?([^']*)'?$"));
    while (!f.atEnd()) {
        auto m = line.match(QString::fromUtf8(f.readLine()).trimmed());
        if (m.hasMatch())
            out.insert(m.captured(1), m.captured(2));
    }
    return out;
}

// Without KALDO_PG_DIR the folder is named after the first 10 hex digits of the source path's
// SHA-1, so checkouts at different paths get separate clusters.
QString clusterDir() {
    QString dir = qEnvironmentVariable("KALDO_PG_DIR");
    if (!dir.isEmpty())
        return dir;
    QString src = qEnvironmentVariable("KALDO_SOURCE_DIR", QStringLiteral(KALDO_SOURCE_DIR_DEFAULT));
    QByteArray id = QCryptographicHash::hash(src.toUtf8(), QCryptographicHash::Sha1).toHex().left(10);
    return QStringLiteral("/var/tmp/kaldo-station/") + QString::fromLatin1(id);
}

PGconn* connectOrThrow(const QByteArray& info) {
    PGconn* c = PQconnectdb(info.constData());
    if (PQstatus(c) != CONNECTION_OK) {
        // The message belongs to the connection, so it is copied before PQfinish frees it.
        QString msg = QString::fromUtf8(PQerrorMessage(c));
        PQfinish(c);
        throw std::runtime_error(("cannot connect to the test cluster (run scripts/db.sh start): " + msg).toStdString());
    }
    return c;
}

void execOn(PGconn* c, const QString& sql) {
    PGresult* r = PQexec(c, sql.toUtf8().constData());
    auto st = PQresultStatus(r);
    QString err = QString::fromUtf8(PQresultErrorMessage(r));
    PQclear(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
        throw std::runtime_error(err.toStdString());
}

QByteArray quoteConnValue(const QString& v) {
    QByteArray b = v.toUtf8();
    // Backslashes go first; the other way round, those added before quotes would be doubled too.
    // The value it's becomes 'it\'s'.
    b.replace("\\", "\\\\").replace("'", "\\'");
    return "'" + b + "'";
}

}  // namespace

ClusterInfo cluster() {
    ClusterInfo info;
    auto env = readEnvFile(clusterDir() + QStringLiteral("/env"));
    // The env file's value is used just when the variable is unset; one that is set but empty
    // stays empty.
    info.host = qEnvironmentVariable("PGHOST", env.value(QStringLiteral("PGHOST")));
    info.port = qEnvironmentVariable("PGPORT", env.value(QStringLiteral("PGPORT")));
    info.settingsFile = qEnvironmentVariable("KALDO_SETTINGS", env.value(QStringLiteral("KALDO_SETTINGS")));
    if (info.settingsFile.isEmpty())
        info.settingsFile = clusterDir() + QStringLiteral("/settings.env");
    return info;
}

QString setting(const QString& name) {
    return readEnvFile(cluster().settingsFile).value(name);
}

static QByteArray baseInfo(const QString& db, const QString& user, const QString& password) {
    ClusterInfo c = cluster();
    QByteArray info = "host=" + quoteConnValue(c.host) + " port=" + quoteConnValue(c.port) +
                      " dbname=" + quoteConnValue(db) + " connect_timeout=10";
    info += " user=" + quoteConnValue(user.isEmpty() ? QStringLiteral("postgres") : user);
    // A null password leaves the keyword out, and libpq then turns to its own sources, such as
    // PGPASSWORD or the password file.
    if (!password.isNull())
        info += " password=" + quoteConnValue(password);
    return info;
}

TestDatabase::TestDatabase(const QString& templateName) {
    m_name = QStringLiteral("t_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
    PGconn* c = connectOrThrow(baseInfo(QStringLiteral("postgres"), {}, QString()));
    try {
        // Sent as a statement of its own because CREATE DATABASE cannot run inside a transaction
        // block. PostgreSQL also refuses it while other sessions are connected to the template.
        execOn(c, QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(m_name, templateName));
        // Database settings reach new sessions only, so they are made before the test connects.
        // Naming pg_catalog last lets the schemas before it override built-in names; left out, it
        // would be searched first.
        execOn(c, QStringLiteral("ALTER DATABASE %1 SET search_path = \"$user\", public, oracle, pg_catalog").arg(m_name));
        // Ambiguous dates are read day first: 03/04/2024 is 3 April.
        execOn(c, QStringLiteral("ALTER DATABASE %1 SET datestyle = 'iso, dmy'").arg(m_name));
    } catch (...) {
        PQfinish(c);
        throw;
    }
    PQfinish(c);
}

TestDatabase::~TestDatabase() {
    try {
        PGconn* c = connectOrThrow(baseInfo(QStringLiteral("postgres"), {}, QString()));
        // FORCE ends sessions the test left open, which would otherwise make the drop fail.
        execOn(c, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
        PQfinish(c);
    } catch (...) {
    }
}

QByteArray TestDatabase::conninfo(const QString& user, const QString& password) const {
    return baseInfo(m_name, user, password);
}

PGconn* TestDatabase::connect(const QString& user, const QString& password) const {
    PGconn* c = connectOrThrow(conninfo(user, password));
    // An empty user means baseInfo() logged in as postgres, which skips the role step below.
    if (user.isEmpty())
        return c;
    // A station's session: it proves the installation's role password, as the query
    // layer does on every session it uses.
    const QByteArray senha = setting(QStringLiteral("KALDO_USER_ROLE_PASSWORD")).toUtf8();
    const char* values[] = {senha.constData()};
    // Roles outside the station's (the read-only tools') have nothing to prove.
    PGresult* membro = PQexec(c, "SELECT pg_has_role('KALDO_USER', 'MEMBER')");
    // The status is tested first, so the value is read only from a real row. A failed query counts
    // as not being a member.
    const bool daEstacao = PQresultStatus(membro) == PGRES_TUPLES_OK && PQgetvalue(membro, 0, 0)[0] == 't';
    PQclear(membro);
    if (!daEstacao)
        return c;
    PGresult* r = PQexecParams(c, "SELECT kaldo.habilita_estacao('KALDO_USER', $1)", 1, nullptr, values, nullptr, nullptr, 0);
    // A NULL result reads as an empty string, so it fails the 't' test like false does; in both
    // cases the error text is empty.
    const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 && PQgetvalue(r, 0, 0)[0] == 't';
    const QString why = QString::fromUtf8(PQresultErrorMessage(r));
    PQclear(r);
    if (!ok) {
        PQfinish(c);
        throw std::runtime_error(("the station session of " + user + " was not enabled: " + why).toStdString());
    }
    return c;
}

PGconn* TestDatabase::connectPlain(const QString& user, const QString& password) const {
    return connectOrThrow(conninfo(user, password));
}

void TestDatabase::exec(const QString& sql) const {
    PGconn* c = connect();
    try {
        execOn(c, sql);
    } catch (...) {
        PQfinish(c);
        throw;
    }
    PQfinish(c);
}

QString TestDatabase::scalar(const QString& sql) const {
    PGconn* c = connect();
    PGresult* r = PQexec(c, sql.toUtf8().constData());
    QString out;
    bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
    QString err = QString::fromUtf8(PQresultErrorMessage(r));
    // No rows and a NULL value both leave the result a null QString.
    if (ok && PQntuples(r) > 0 && !PQgetisnull(r, 0, 0))
        out = QString::fromUtf8(PQgetvalue(r, 0, 0));
    PQclear(r);
    PQfinish(c);
    if (!ok)
        throw std::runtime_error(err.toStdString());
    return out;
}

// An empty timestamp just removes the pin. The text goes into the SQL literal as it is, so it must
// not contain a quote.
void TestDatabase::pinClock(const QString& timestamp) const {
    exec(QStringLiteral("DELETE FROM kaldo.relogio_fixo"));
    if (!timestamp.isEmpty())
        exec(QStringLiteral("INSERT INTO kaldo.relogio_fixo VALUES ('%1')").arg(timestamp));
}

// Runs from a second session and waits up to 5000 ms for the backend to exit. The caller still
// owns c and must PQfinish it.
void TestDatabase::terminateBackendOf(PGconn* c) const {
    const QString pid = QString::number(PQbackendPID(c));
    exec(QStringLiteral("SELECT pg_terminate_backend(%1, 5000)").arg(pid));
}

// Goes through the "postgres" database because, once connections are refused, exec() could not get
// into the clone to allow them again. Sessions already open stay connected.
void TestDatabase::acceptConnections(bool accept) const {
    PGconn* c = connectOrThrow(baseInfo(QStringLiteral("postgres"), {}, QString()));
    try {
        execOn(c, QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS %2").arg(m_name, accept ? "true" : "false"));
    } catch (...) {
        PQfinish(c);
        throw;
    }
    PQfinish(c);
}

}  // namespace testsupport

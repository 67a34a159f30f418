#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

typedef struct pg_conn PGconn;

namespace testsupport {

// Where the project's cluster is: PGHOST/PGPORT from the environment, or the env
// file scripts/db.sh writes for this work tree.
struct ClusterInfo {
    QString host;
    QString port;
    QString settingsFile;
};
ClusterInfo cluster();
// A value of the installation settings file (KALDO_DEMO_PASSWORD, ...).
QString setting(const QString& name);

// A database of its own for one test suite, copied from a template of the cluster
// ("kaldo_tpl": schema only; "kaldo_demo_tpl": schema and demo plant), dropped at the end.
class TestDatabase {
public:
    explicit TestDatabase(const QString& templateName = QStringLiteral("kaldo_demo_tpl"));
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    QString name() const { return m_name; }
    // libpq connection string for this database; superuser when user is empty.
    QByteArray conninfo(const QString& user = {}, const QString& password = {}) const;
    // A new connection; the caller owns it (PQfinish). Throws on failure. A user's
    // connection is a station's session: it has proved the installation's role
    // password, so the station's tables admit it.
    PGconn* connect(const QString& user = {}, const QString& password = {}) const;
    // The same login as a plain client (psql) would make it: no role password proved.
    PGconn* connectPlain(const QString& user, const QString& password) const;
    // Runs statements as the superuser; throws with the server's text on failure.
    void exec(const QString& sql) const;
    // First column of the first row, as text (empty for null / no row).
    QString scalar(const QString& sql) const;

    // Pins the server clock for every session of this database ("yyyy-MM-dd hh:mm:ss"),
    // empty text releases it.
    void pinClock(const QString& timestamp) const;

    // The server drops the connection's session, the way a restart or an
    // administrator would; returns once the backend is gone.
    void terminateBackendOf(PGconn* c) const;
    // Refuses (false) or accepts new connections to this database, like a database
    // that is down and comes back. Existing sessions are not touched.
    void acceptConnections(bool accept) const;

private:
    QString m_name;
};

}  // namespace testsupport

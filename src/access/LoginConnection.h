#pragma once

#include "db/Database.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

typedef struct pg_conn PGconn;

namespace acesso {

// A separate connection that proves a user's database password: it is opened with the
// typed user name and password against the server of the host's connection. The
// password is used once and wiped; only libpq keeps it inside the open connection,
// and libpq wipes it when the connection is closed.
class LoginConnection {
public:
    explicit LoginConnection(const QString& databaseName);
    ~LoginConnection();  // disconnects
    LoginConnection(const LoginConnection&) = delete;
    LoginConnection& operator=(const LoginConnection&) = delete;

    // Takes the server parameters of the host connection: every libpq option it was
    // opened with except its user and password, its actual host, port and database,
    // and the "SERVER NAME" of its parameter list when that is set.
    void setServerFrom(const db::Database& host);

    // Opens the connection. The password text is wiped before returning, whatever the
    // outcome. Refuses an empty password and a server that did not ask for one (a
    // trusted connection proves nothing). Never throws: false means not proven.
    bool connect(const QString& user, QString& password);
    void disconnect();
    bool connected() const;

    db::Database& database() { return m_db; }
    // Wipes a text in place (for the callers' own copies of a password).
    static void wipe(QString& text);

private:
    db::Database m_db;
    PGconn* m_conn = nullptr;
    QList<QPair<QByteArray, QByteArray>> m_server;  // libpq keyword, value; never user/password
};

}  // namespace acesso

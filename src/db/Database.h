#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>

typedef struct pg_conn PGconn;

namespace db {

// A failing statement or connection. Carries the server's text unchanged so that
// the error dialog can have the database translate it.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message, QString sqlState = {})
        : std::runtime_error(message.toStdString()), m_message(message), m_sqlState(std::move(sqlState)) {}
    QString message() const { return m_message; }
    QString sqlState() const { return m_sqlState; }

private:
    QString m_message;
    QString m_sqlState;
};

class Database;

// Locks a database's connection for the holder; statements of other threads wait.
// Nested locks on the same thread are allowed.
using DatabaseLock = std::unique_lock<std::recursive_mutex>;

// A named database connection. It either adopts a libpq connection opened by a host
// (and then never closes it) or opens its own from its parameter list.
// Statements of all threads are serialised on the one connection.
class Database {
public:
    explicit Database(QString aliasName);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    QString aliasName() const { return m_alias; }

    // Adopted connections stay the host's: close() and the destructor only detach.
    void adopt(PGconn* handle);
    void detach();
    // Opens an own connection from the parameter list (libpq keywords, plus
    // "USER NAME", "PASSWORD", "SERVER NAME", "DATABASE NAME" in the suite's style).
    void open();
    void close();
    bool connected() const;
    bool adopted() const { return m_adopted; }
    PGconn* handle() const { return m_conn; }

    // Parameter list as "NAME=value" lines.
    QStringList params() const;
    void setParams(const QStringList& lines);
    // Value of the first line named `name` (case-insensitive), empty when missing.
    QString paramValue(const QString& name) const;
    bool hasParam(const QString& name) const;

    // Runs after open() has connected by itself; not after adopt().
    std::function<void(Database&)> afterConnect;

    // Held while one statement runs; callers that need several statements back to
    // back on the same session (package variables) may hold it themselves.
    DatabaseLock lock() const { return DatabaseLock(m_mutex); }

    // Registry of named databases, the way queries reach them by alias.
    // Names are not case-sensitive; of two databases with one name the newer answers.
    static Database* find(const QString& aliasName);
    static Database& byName(const QString& aliasName);  // throws DbError when unknown

    // Builds a libpq connection string from "NAME=value" lines. Suite-style names map
    // to libpq keywords; unknown names are ignored.
    static QByteArray connectionString(const QStringList& lines);

private:
    QString m_alias;
    PGconn* m_conn = nullptr;
    bool m_adopted = false;
    QStringList m_params;
    mutable std::recursive_mutex m_mutex;
};

}  // namespace db

#pragma once

// The floor view's one connection to the plant database, opened with the libpq
// conventions (PG* variables, service file, .pgpass, or the connection string given).
// Statements run with bound text parameters. A connection that is gone is opened
// again by the next statement, at most once a second (less often when attempts
// themselves take long), so that a database that is down costs each request one quick
// refusal, never a wait per client.

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>
#include <stdexcept>
#include <vector>

typedef struct pg_conn PGconn;

namespace floorview {

// No connection to the database now.
class Unavailable : public std::runtime_error {
public:
    explicit Unavailable(const QString& why) : std::runtime_error(why.toStdString()) {}
};

// A statement the server refused.
class QueryError : public std::runtime_error {
public:
    explicit QueryError(const QString& why) : std::runtime_error(why.toStdString()) {}
};

// The rows of one statement, as text, looked up by column name.
class Rows {
public:
    int size() const { return int(m_rows.size()); }
    bool empty() const { return m_rows.empty(); }
    bool isNull(int row, const char* column) const;
    QString text(int row, const char* column) const;
    double number(int row, const char* column) const;  // 0 for null
    qint64 integer(int row, const char* column) const;  // 0 for null
    // Null as a JSON null, otherwise a number or a text.
    QVariant numberOrNull(int row, const char* column) const;

private:
    friend class FloorDb;
    int column(const char* name) const;
    std::vector<QByteArray> m_names;
    std::vector<std::vector<std::optional<QString>>> m_rows;
};

class FloorDb {
public:
    // extraConninfo: libpq keywords laid over the program's defaults (the
    // KALDO_VIEWER role); empty keeps the defaults and the PG* variables.
    explicit FloorDb(QByteArray extraConninfo);
    ~FloorDb();
    FloorDb(const FloorDb&) = delete;
    FloorDb& operator=(const FloorDb&) = delete;

    // Runs one statement; parameters are $1, $2, ... as text (null QVariant = NULL).
    // Throws Unavailable when there is no connection, QueryError when refused.
    Rows query(const char* sql, const std::vector<QVariant>& params = {});
    bool connected() const;
    QString lastConnectError() const { return m_lastError; }

private:
    void ensureConnected();
    void drop();

    QByteArray m_conninfo;
    PGconn* m_conn = nullptr;
    qint64 m_lastAttemptMs = -1;
    qint64 m_retryMs = 1000;
    QString m_lastError;
};

}  // namespace floorview

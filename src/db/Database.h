#pragma once

#include <QList>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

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

// The connection to the server is gone and could not be brought back for this
// statement. message() is the operator's text; driverText() what libpq said.
class ConnectionLost : public DbError {
public:
    explicit ConnectionLost(const QString& driverText);
    QString driverText() const { return m_driver; }
    static QString operatorText();

private:
    QString m_driver;
};

class Database;

// Locks a database's connection for the holder; statements of other threads wait.
// Nested locks on the same thread are allowed.
using DatabaseLock = std::unique_lock<std::recursive_mutex>;

// A named database connection. It either adopts a libpq connection opened by a host
// (and then never closes it) or opens its own from its parameter list.
// Statements of all threads are serialised on the one connection.
//
// A lost connection: the statement that meets the loss fails with ConnectionLost and
// is never sent again (its outcome is unknown). The next statement finds the
// connection bad, resets it on the same handle (PQreset: the host's handle stays
// valid and usable), prepares it as every session of the layer (the role-password
// gate first: the station's rows are invisible to a session without it), runs
// afterReset, writes the key lists of the session again, tells the session
// listeners, and only then runs. A connection the server has
// already closed (a terminated backend, a restart) is noticed before a statement is
// sent, so the statement runs on the reset session instead of failing. A BEGIN that
// meets the loss is sent once more on the reset session: it had changed nothing.
// A transaction open at the loss stays failed until its owner ends it: until a
// ROLLBACK (or COMMIT, which fails) every statement fails with ConnectionLost, so
// nothing of it runs in autocommit on the new session. Transactions, savepoints and
// their ends all go through execute(), which is what keeps that state right.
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
    // The session proved the installation's role password (KALDO_USER_ROLE_PASSWORD)
    // and may use the station's tables.
    bool estacaoHabilitada() const { return m_estacaoHabilitada; }

    // Parameter list as "NAME=value" lines.
    QStringList params() const;
    void setParams(const QStringList& lines);
    // Value of the first line named `name` (case-insensitive), empty when missing.
    QString paramValue(const QString& name) const;
    bool hasParam(const QString& name) const;

    // Runs after open() has connected by itself; not after adopt().
    std::function<void(Database&)> afterConnect;
    // Prepares the session again after a lost connection was reset, before the
    // statement that found the loss runs. Statements it runs are not prepared again.
    // When it fails, that statement fails and the next one tries again.
    std::function<void(Database&)> afterReset;

    // Called after a lost session was reset and prepared again, on the thread whose
    // statement found the loss, under the connection's lock, before that statement
    // runs. What a listener runs is not prepared again; a listener that throws fails
    // that statement, and the next statement prepares the session again. Returns an
    // id for removeSessionListener.
    int addSessionListener(std::function<void(Database&)> listener);
    void removeSessionListener(int id);
    // Counts the sessions this connection has had: it changes with every reset.
    quint64 sessionGeneration() const;

    // Key lists the session holds, as the services wrote them: a reset session gets
    // them back before anything else runs on it. An empty value list is a cleared key.
    void rememberKeyList(int key, std::optional<QVariant> value);  // none clears the key
    std::map<int, QVector<QVariant>> keyLists() const;

    // Runs one statement (parameters as libpq takes them) under the lock, bringing a
    // lost connection back first. Returns the result (never null) for the caller to
    // check and clear. Throws DbError when not connected, ConnectionLost on a loss.
    PGresult* execute(const QByteArray& sql, int nParams = 0, const unsigned* types = nullptr,
                      const char* const* values = nullptr);

    // Statements of the kinds that can be prepared (SELECT, INSERT, UPDATE, DELETE,
    // WITH, VALUES) are prepared on the server the first time a text with its
    // parameter types is run on this session and later sent as bound values only.
    // A statement the server no longer knows (the session was discarded) or whose
    // result type a schema change altered is prepared again and, outside a
    // transaction, run again at once; inside one the failure is the statement's.
    // Forgets every statement prepared on this session: the server's session is
    // new (reconnect, reset, another handle adopted) and knows none of them.
    void forgetPreparedStatements();
    int preparedCount() const;
    // What a station reads once per session (a line's plant code and numbering
    // picture): kept until the session changes, like the prepared statements.
    QVariant sessionValue(const QString& key) const;
    void setSessionValue(const QString& key, const QVariant& value);
    // The value, removed in the same step (invalid when there was none).
    QVariant takeSessionValue(const QString& key);
    // Switches preparing off (every statement then goes as text with its values,
    // for comparisons); on by default.
    void setPreparing(bool on);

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
    PGresult* send(const QByteArray& sql, int nParams, const unsigned* types, const char* const* values);
    void restore();
    void prepareSession();
    void habilitaEstacao();
    void rebuildSession();
    void forgetLoss();
    // Notices a connection the server has closed since the last statement.
    void probe();

    QString m_alias;
    PGconn* m_conn = nullptr;
    bool m_adopted = false;
    bool m_estacaoHabilitada = false;
    QStringList m_params;
    mutable std::recursive_mutex m_mutex;
    bool m_unprepared = false;        // reset, afterReset has not run through yet
    bool m_preparing = false;         // afterReset is running
    bool m_transactionLost = false;   // a transaction was open when the connection went
    QString m_lossText;               // libpq's words about that loss
    quint64 m_generation = 0;
    std::map<int, QVector<QVariant>> m_keyLists;
    std::map<int, std::function<void(Database&)>> m_listeners;
    int m_nextListener = 1;
    // Text -> its prepared statements, one per list of parameter types.
    struct Prepared {
        QVector<unsigned> types;
        QByteArray name;
    };
    QHash<QByteArray, QVector<Prepared>> m_prepared;
    int m_preparedTotal = 0;
    QHash<QString, QVariant> m_sessionValues;
    quint64 m_preparedSerial = 0;
    bool m_preparing_on = true;
};

}  // namespace db

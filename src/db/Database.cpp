#include "db/Database.h"

#include "core/Settings.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>

#include <libpq-fe.h>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>

namespace db {

// Services.cpp: writes a key list in the services' own way.
void rewriteKeyList(Database& d, int chave, const QVector<QVariant>& valores);

namespace {

QMutex g_registryMutex;
// Alias -> databases of that name, newest last; the newest answers to the alias and
// the previous one takes over again when it goes.
QHash<QString, QVector<Database*>>& registry() {
    static QHash<QString, QVector<Database*>> r;
    return r;
}

enum class Ending { None, Begin, Commit, Rollback };

// Whether a statement ends a transaction: its first word after blanks and comments.
Ending endingOf(const QByteArray& sql) {
    int i = 0;
    const int n = int(sql.size());
    auto skip = [&] {
        for (;;) {
            while (i < n && std::isspace(static_cast<unsigned char>(sql[i])))
                ++i;
            if (i + 1 < n && sql[i] == '-' && sql[i + 1] == '-') {
                while (i < n && sql[i] != '\n')
                    ++i;
            } else if (i + 1 < n && sql[i] == '/' && sql[i + 1] == '*') {
                const int end = sql.indexOf("*/", i + 2);
                i = end < 0 ? n : end + 2;
            } else {
                return;
            }
        }
    };
    auto word = [&] {
        skip();
        const int start = i;
        while (i < n && std::isalpha(static_cast<unsigned char>(sql[i])))
            ++i;
        return sql.mid(start, i - start).toUpper();
    };
    const QByteArray first = word();
    if (first == "BEGIN" || first == "START")
        return Ending::Begin;
    if (first == "COMMIT" || first == "END")
        return Ending::Commit;
    if (first == "ROLLBACK" || first == "ABORT")
        return word() == "TO" ? Ending::None : Ending::Rollback;  // to a savepoint it goes on
    return Ending::None;
}

// Statements worth preparing: those the server plans. Transaction control, SET and
// the like go as they are.
bool preparable(const QByteArray& sql) {
    int i = 0;
    const int n = int(sql.size());
    for (;;) {
        while (i < n && std::isspace(static_cast<unsigned char>(sql[i])))
            ++i;
        if (i + 1 < n && sql[i] == '-' && sql[i + 1] == '-') {
            while (i < n && sql[i] != '\n')
                ++i;
        } else if (i + 1 < n && sql[i] == '/' && sql[i + 1] == '*') {
            const int end = sql.indexOf("*/", i + 2);
            i = end < 0 ? n : end + 2;
        } else {
            break;
        }
    }
    int j = i;
    while (j < n && std::isalpha(static_cast<unsigned char>(sql[j])))
        ++j;
    const QByteArray w = sql.mid(i, j - i).toUpper();
    return w == "SELECT" || w == "INSERT" || w == "UPDATE" || w == "DELETE" || w == "WITH" || w == "VALUES";
}

// Names of prepared statements, unique in the process: two databases adopting the
// same handle never take each other's names.
std::atomic<quint64> g_preparedSerial{0};

// Past this many texts on one session the server's statements are dropped and
// prepared again as they come back (texts built from changing values).
constexpr int kMaxPrepared = 2000;

bool hasState(PGresult* r, const char* state) {
    if (!r || PQresultStatus(r) != PGRES_FATAL_ERROR)
        return false;
    const char* s = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    return s && std::strcmp(s, state) == 0;
}

QString driverText(PGconn* c, PGresult* r) {
    QString t = r ? QString::fromUtf8(PQresultErrorMessage(r)).trimmed() : QString();
    if (t.isEmpty())
        t = QString::fromUtf8(PQerrorMessage(c)).trimmed();
    return t;
}

QByteArray quoteValue(const QString& v) {
    QByteArray b = v.toUtf8();
    b.replace("\\", "\\\\").replace("'", "\\'");
    return "'" + b + "'";
}

}  // namespace

ConnectionLost::ConnectionLost(const QString& driverText)
    : DbError(operatorText(), QStringLiteral("08006")), m_driver(driverText) {}

QString ConnectionLost::operatorText() {
    return QStringLiteral("Conexão com o banco de dados perdida. Tente novamente; se persistir, chame o suporte.");
}

Database::Database(QString aliasName) : m_alias(std::move(aliasName)) {
    QMutexLocker l(&g_registryMutex);
    registry()[m_alias.toUpper()].append(this);
}

Database::~Database() {
    close();
    QMutexLocker l(&g_registryMutex);
    auto it = registry().find(m_alias.toUpper());
    if (it != registry().end()) {
        it->removeAll(this);
        if (it->isEmpty())
            registry().erase(it);
    }
}

Database* Database::find(const QString& aliasName) {
    QMutexLocker l(&g_registryMutex);
    auto it = registry().constFind(aliasName.toUpper());
    return it == registry().constEnd() || it->isEmpty() ? nullptr : it->last();
}

Database& Database::byName(const QString& aliasName) {
    Database* d = find(aliasName);
    if (!d)
        throw DbError(QStringLiteral("Banco de dados \"%1\" não encontrado.").arg(aliasName));
    return *d;
}

void Database::adopt(PGconn* handle) {
    auto l = lock();
    close();
    m_conn = handle;
    m_adopted = handle != nullptr;
    ++m_generation;
    forgetPreparedStatements();
    if (m_conn)
        prepareSession();
}

// What the layer itself needs of every session: results are read in ISO form
// whatever the host's session uses.
void Database::prepareSession() {
    const char* style = PQparameterStatus(m_conn, "DateStyle");
    if (!style || !QByteArray(style).startsWith("ISO")) {
        PGresult* r = PQexec(m_conn, "SET DateStyle TO ISO, DMY");
        PQclear(r);
    }
    habilitaEstacao();
}

// The station's tables admit only sessions that proved the installation's role
// password; every session of the layer proves it, a new one after a reset too. The
// password goes as a bound value, never in the statement's text.
void Database::habilitaEstacao() {
    m_estacaoHabilitada = false;
    const QByteArray senha = core::setting(QStringLiteral("KALDO_USER_ROLE_PASSWORD")).toUtf8();
    if (senha.isEmpty())
        return;
    const char* values[] = {senha.constData()};
    PGresult* r = PQexecParams(m_conn, "SELECT kaldo.habilita_estacao('KALDO_USER', $1)", 1, nullptr, values,
                               nullptr, nullptr, 0);
    m_estacaoHabilitada = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 && PQgetvalue(r, 0, 0)[0] == 't';
    PQclear(r);
}

int Database::addSessionListener(std::function<void(Database&)> listener) {
    auto l = lock();
    const int id = m_nextListener++;
    m_listeners.emplace(id, std::move(listener));
    return id;
}

void Database::removeSessionListener(int id) {
    auto l = lock();
    m_listeners.erase(id);
}

quint64 Database::sessionGeneration() const {
    auto l = lock();
    return m_generation;
}

void Database::rememberKeyList(int key, std::optional<QVariant> value) {
    auto l = lock();
    QVector<QVariant>& values = m_keyLists[key];
    if (value)
        values.append(*value);
    else
        values.clear();
}

std::map<int, QVector<QVariant>> Database::keyLists() const {
    auto l = lock();
    return m_keyLists;
}

void Database::forgetPreparedStatements() {
    auto l = lock();
    m_prepared.clear();
    m_preparedTotal = 0;
    m_sessionValues.clear();
}

QVariant Database::sessionValue(const QString& key) const {
    auto l = lock();
    return m_sessionValues.value(key);
}

QVariant Database::takeSessionValue(const QString& key) {
    auto l = lock();
    return m_sessionValues.take(key);
}

void Database::setSessionValue(const QString& key, const QVariant& value) {
    auto l = lock();
    m_sessionValues.insert(key, value);
}

int Database::preparedCount() const {
    auto l = lock();
    return m_preparedTotal;
}

void Database::setPreparing(bool on) {
    auto l = lock();
    m_preparing_on = on;
}

PGresult* Database::send(const QByteArray& sql, int nParams, const unsigned* types, const char* const* values) {
    const Oid* oids = reinterpret_cast<const Oid*>(types);
    if (!m_preparing_on || !preparable(sql))
        return PQexecParams(m_conn, sql.constData(), nParams, oids, values, nullptr, nullptr, 0);
    auto sameTypes = [&](const Prepared& p) {
        if (p.types.size() != nParams)
            return false;
        for (int i = 0; i < nParams; ++i)
            if (p.types[i] != (types ? types[i] : 0u))
                return false;
        return true;
    };
    for (int attempt = 0;; ++attempt) {
        const PGTransactionStatusType before = PQtransactionStatus(m_conn);
        QByteArray name;
        auto it = m_prepared.find(sql);
        if (it != m_prepared.end())
            for (const Prepared& p : std::as_const(*it))
                if (sameTypes(p)) {
                    name = p.name;
                    break;
                }
        if (name.isEmpty()) {
            if (m_preparedTotal >= kMaxPrepared) {
                if (before != PQTRANS_IDLE)
                    return PQexecParams(m_conn, sql.constData(), nParams, oids, values, nullptr, nullptr, 0);
                PQclear(PQexec(m_conn, "DEALLOCATE ALL"));
                forgetPreparedStatements();
                if (PQstatus(m_conn) != CONNECTION_OK)
                    return nullptr;
            }
            name = "kaldo_" + QByteArray::number(++g_preparedSerial);
            PGresult* p = PQprepare(m_conn, name.constData(), sql.constData(), nParams, oids);
            // A text the server refuses answers like the statement itself would.
            if (!p || PQresultStatus(p) != PGRES_COMMAND_OK)
                return p;
            PQclear(p);
            Prepared entry;
            entry.name = name;
            entry.types.resize(nParams);
            for (int i = 0; i < nParams; ++i)
                entry.types[i] = types ? types[i] : 0u;
            m_prepared[sql].append(entry);
            ++m_preparedTotal;
        }
        PGresult* r = PQexecPrepared(m_conn, name.constData(), nParams, values, nullptr, nullptr, 0);
        // The session lost its statements (DISCARD ALL, DEALLOCATE by the host) or a
        // schema change altered the result's columns: the statement did not run.
        const bool gone = hasState(r, "26000");
        const bool changed = hasState(r, "0A000");
        if (attempt == 0 && (gone || changed)) {
            if (gone) {
                forgetPreparedStatements();
            } else {
                auto& list = m_prepared[sql];
                list.erase(std::remove_if(list.begin(), list.end(), [&](const Prepared& p) { return p.name == name; }),
                           list.end());
                --m_preparedTotal;
            }
            // Alone it ran in a transaction of its own that is over: send it again.
            if (before == PQTRANS_IDLE) {
                PQclear(r);
                continue;
            }
        }
        return r;
    }
}

void Database::forgetLoss() {
    m_unprepared = false;
    m_transactionLost = false;
    m_lossText.clear();
}

void Database::detach() {
    auto l = lock();
    if (m_adopted) {
        m_conn = nullptr;
        m_adopted = false;
        forgetLoss();
    }
}

void Database::close() {
    auto l = lock();
    if (m_conn && !m_adopted)
        PQfinish(m_conn);
    m_conn = nullptr;
    m_adopted = false;
    forgetLoss();
    m_keyLists.clear();
    forgetPreparedStatements();
}

void Database::restore() {
    // Same handle: the host that owns it finds it working again too.
    PQreset(m_conn);
    // A new server session: none of the old one's prepared statements exist there.
    forgetPreparedStatements();
    if (PQstatus(m_conn) != CONNECTION_OK)
        throw ConnectionLost(driverText(m_conn, nullptr));
    prepareSession();
    ++m_generation;
    m_unprepared = true;
}

// The host's preparation, the key lists and whatever the listeners keep in the
// session, in that order: listeners may read the key lists. restore() has already
// run the gate, so what is written here lands in rows the session may see.
void Database::rebuildSession() {
    if (afterReset)
        afterReset(*this);
    // Written in the services' own way, so a list reads back as it was written.
    for (const auto& [key, values] : m_keyLists) {
        if (values.isEmpty())
            continue;
        rewriteKeyList(*this, key, values);
    }
    const auto listeners = m_listeners;  // a listener may remove itself
    for (const auto& [id, listener] : listeners)
        listener(*this);
}

void Database::probe() {
    // The server says goodbye (a terminated backend, a shutdown) before it closes:
    // reading that now turns the connection bad without sending anything.
    for (int i = 0; i < 2 && PQstatus(m_conn) == CONNECTION_OK; ++i) {
        pollfd p{PQsocket(m_conn), POLLIN, 0};
        if (p.fd < 0 || ::poll(&p, 1, 0) <= 0)
            return;
        if (!PQconsumeInput(m_conn))
            return;
        // Notices and notifications may be all there was.
        while (PGnotify* n = PQnotifies(m_conn))
            PQfreemem(n);
    }
}

PGresult* Database::execute(const QByteArray& sql, int nParams, const unsigned* types, const char* const* values) {
    auto l = lock();
    if (!m_conn)
        throw DbError(QStringLiteral("Banco de dados \"%1\" não está conectado.").arg(m_alias), QStringLiteral("08003"));
    const Ending ending = endingOf(sql);

    if (!m_transactionLost && PQstatus(m_conn) == CONNECTION_OK) {
        const PGTransactionStatusType open = PQtransactionStatus(m_conn);
        probe();
        if (PQstatus(m_conn) != CONNECTION_OK && (open == PQTRANS_INTRANS || open == PQTRANS_INERROR)) {
            // The transaction went with the session: its end is handled below, and
            // anything else of it must not run on the new session.
            m_transactionLost = true;
            m_lossText = driverText(m_conn, nullptr);
        }
    }

    if (m_transactionLost && ending != Ending::None && ending != Ending::Begin) {
        // The server dropped that transaction with the connection: a rollback has
        // nothing left to do, a commit cannot be honoured.
        const QString lost = m_lossText;
        m_transactionLost = false;
        m_lossText.clear();
        if (ending == Ending::Commit)
            throw ConnectionLost(lost);
        if (PQstatus(m_conn) != CONNECTION_OK)
            return PQmakeEmptyPGresult(m_conn, PGRES_COMMAND_OK);
    }
    if (m_transactionLost)
        throw ConnectionLost(m_lossText);

    // A statement that may set the session's company makes the one read before stale.
    if (!m_sessionValues.isEmpty() && sql.toLower().contains("set_empresa"))
        m_sessionValues.remove(QStringLiteral("pkg_kaldo.empresa"));

    for (int attempt = 0;; ++attempt) {
        if (PQstatus(m_conn) != CONNECTION_OK)
            restore();
        if (m_unprepared && !m_preparing) {
            m_preparing = true;
            try {
                rebuildSession();
            } catch (...) {
                m_preparing = false;
                throw;
            }
            m_preparing = false;
            m_unprepared = false;
        }

        const PGTransactionStatusType before = PQtransactionStatus(m_conn);
        PGresult* r = send(sql, nParams, types, values);
        if (PQstatus(m_conn) != CONNECTION_OK) {
            const QString text = driverText(m_conn, r);
            PQclear(r);
            // A BEGIN changed nothing yet: it may go again, once, on the new session.
            if (ending == Ending::Begin && before == PQTRANS_IDLE && attempt == 0 && !m_preparing)
                continue;
            // Whether the server ran anything else is unknown: it is reported, never
            // sent again.
            if ((before == PQTRANS_INTRANS || before == PQTRANS_INERROR) && ending == Ending::None) {
                m_transactionLost = true;
                m_lossText = text;
            }
            throw ConnectionLost(text);
        }
        if (!r)
            throw DbError(driverText(m_conn, nullptr), QStringLiteral("08006"));
        return r;
    }
}

bool Database::connected() const {
    auto l = lock();
    return m_conn && PQstatus(m_conn) == CONNECTION_OK;
}

void Database::open() {
    auto l = lock();
    if (connected())
        return;
    close();
    QByteArray info = connectionString(m_params);
    PGconn* c = PQconnectdb(info.constData());
    // The conninfo may hold a password: wipe our copy at once.
    info.fill('\0');
    if (PQstatus(c) != CONNECTION_OK) {
        QString msg = QString::fromUtf8(PQerrorMessage(c)).trimmed();
        PQfinish(c);
        throw DbError(msg, QStringLiteral("08001"));
    }
    m_conn = c;
    m_adopted = false;
    forgetPreparedStatements();
    prepareSession();
    if (afterConnect) {
        try {
            afterConnect(*this);
        } catch (...) {
            close();
            throw;
        }
    }
}

QStringList Database::params() const {
    auto l = lock();
    return m_params;
}

void Database::setParams(const QStringList& lines) {
    auto l = lock();
    m_params = lines;
}

bool Database::hasParam(const QString& name) const {
    auto l = lock();
    for (const QString& line : m_params) {
        int eq = line.indexOf('=');
        QString key = eq < 0 ? line : line.left(eq);
        if (key.trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString Database::paramValue(const QString& name) const {
    auto l = lock();
    for (const QString& line : m_params) {
        int eq = line.indexOf('=');
        if (eq < 0)
            continue;
        if (line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return {};
}

QByteArray Database::connectionString(const QStringList& lines) {
    static const QStringList passThrough = {
        QStringLiteral("host"), QStringLiteral("hostaddr"), QStringLiteral("port"), QStringLiteral("dbname"),
        QStringLiteral("user"), QStringLiteral("password"), QStringLiteral("passfile"), QStringLiteral("service"),
        QStringLiteral("sslmode"), QStringLiteral("connect_timeout"), QStringLiteral("application_name"),
        QStringLiteral("options"), QStringLiteral("target_session_attrs")};
    QByteArray out;
    auto add = [&out](const char* key, const QString& value) {
        if (value.isEmpty())
            return;
        if (!out.isEmpty())
            out += ' ';
        out += key;
        out += '=';
        out += quoteValue(value);
    };
    bool haveTimeout = false;
    for (const QString& line : lines) {
        int eq = line.indexOf('=');
        if (eq <= 0)
            continue;
        QString key = line.left(eq).trimmed();
        QString value = line.mid(eq + 1);
        QString upper = key.toUpper();
        if (upper == QLatin1String("USER NAME")) {
            add("user", value);
        } else if (upper == QLatin1String("PASSWORD")) {
            add("password", value);
        } else if (upper == QLatin1String("DATABASE NAME")) {
            add("dbname", value);
        } else if (upper == QLatin1String("SERVER NAME")) {
            // host[:port][/dbname], the way plants write a server address
            static const QRegularExpression re(QStringLiteral("^([^:/]+)(?::(\\d+))?(?:/(.+))?$"));
            auto m = re.match(value.trimmed());
            if (m.hasMatch()) {
                add("host", m.captured(1));
                add("port", m.captured(2));
                add("dbname", m.captured(3));
            }
        } else if (passThrough.contains(key.toLower())) {
            if (key.toLower() == QLatin1String("connect_timeout"))
                haveTimeout = true;
            QByteArray k = key.toLower().toUtf8();
            add(k.constData(), value);
        }
    }
    if (!haveTimeout)
        add("connect_timeout", QStringLiteral("10"));
    return out;
}

}  // namespace db

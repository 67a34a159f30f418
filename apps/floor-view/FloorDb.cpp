/*
 * Keeps one libpq connection, opened on demand, and copies each result into a Rows object that no
 * longer depends on it. query() calls ensureConnected() first, which reuses the connection, opens
 * a new one, or throws Unavailable at once while the pause after a failed attempt lasts. Calls
 * block until the server answers or a timeout ends them.
 */
#include "FloorDb.h"

#include <QDateTime>

#include <algorithm>

#include <libpq-fe.h>

namespace floorview {

// Throws on an unknown name, so a column missing from a statement shows up as an error and is not
// mistaken for a null.
int Rows::column(const char* name) const {
    for (size_t i = 0; i < m_names.size(); ++i)
        if (m_names[i] == name)
            return int(i);
    throw QueryError(QStringLiteral("coluna ausente: %1").arg(QString::fromLatin1(name)));
}

bool Rows::isNull(int row, const char* c) const { return !m_rows.at(size_t(row)).at(size_t(column(c))).has_value(); }

QString Rows::text(int row, const char* c) const {
    const auto& v = m_rows.at(size_t(row)).at(size_t(column(c)));
    return v ? *v : QString();
}

double Rows::number(int row, const char* c) const { return text(row, c).toDouble(); }

// A numeric column may arrive with decimals, which toLongLong refuses; the detour through double
// reads "12.00" as 12 and cuts "12.75" to 12. A null is empty text and ends as 0.
qint64 Rows::integer(int row, const char* c) const {
    const QString t = text(row, c);
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    return ok ? v : qint64(t.toDouble());
}

QVariant Rows::numberOrNull(int row, const char* c) const {
    if (isNull(row, c))
        return QVariant::fromValue(nullptr);
    return number(row, c);
}

FloorDb::FloorDb(QByteArray extraConninfo) {
    // The defaults come first: keywords of the given string replace them.
    m_conninfo = "user=KALDO_VIEWER application_name=floor-view connect_timeout=3";
    if (!extraConninfo.trimmed().isEmpty())
        m_conninfo += ' ' + extraConninfo;
}

FloorDb::~FloorDb() { drop(); }

void FloorDb::drop() {
    if (m_conn)
        PQfinish(m_conn);
    m_conn = nullptr;
}

bool FloorDb::connected() const { return m_conn && PQstatus(m_conn) == CONNECTION_OK; }

void FloorDb::ensureConnected() {
    if (connected())
        return;
    drop();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Within the pause the stored message is thrown again without touching the network.
    if (m_lastAttemptMs >= 0 && now - m_lastAttemptMs < m_retryMs)
        throw Unavailable(m_lastError);
    m_lastAttemptMs = now;
    PGconn* c = PQconnectdb(m_conninfo.constData());
    if (PQstatus(c) != CONNECTION_OK) {
        m_lastError = QString::fromUtf8(PQerrorMessage(c)).trimmed();
        PQfinish(c);
        // A server that refuses answers at once; one that does not answer makes the
        // attempt wait, and the next one comes later, so the page's other answers are
        // not held up one attempt after another.
        const qint64 took = QDateTime::currentMSecsSinceEpoch() - now;
        // The pause is four times the attempt's length, held between 1 and 15 seconds and counted
        // from its start: a refusal after 5 ms gives 1 second, a timeout after 3 seconds gives 12.
        m_retryMs = std::clamp<qint64>(took * 4, 1000, 15000);
        throw Unavailable(m_lastError);
    }
    m_retryMs = 1000;
    // Plain PostgreSQL names first (the plant's search path puts orafce's in front),
    // and a session that cannot write whatever the role allows.
    PGresult* r = PQexec(c, "SET search_path = pg_catalog, public; SET default_transaction_read_only = on; "
                            "SET statement_timeout = 10000; SET datestyle = 'ISO, YMD'");
    // PQexec returns the result of the last command, or of the one that failed, so one check
    // covers all four settings. m_conn is set only after it succeeds.
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok)
        m_lastError = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
    PQclear(r);
    if (!ok) {
        PQfinish(c);
        throw Unavailable(m_lastError);
    }
    m_conn = c;
    m_lastError.clear();
}

Rows FloorDb::query(const char* sql, const std::vector<QVariant>& params) {
    ensureConnected();
    // values points into the buffers of texts, so texts must live until PQexecParams returns. An
    // entry left as nullptr is sent as NULL.
    std::vector<QByteArray> texts(params.size());
    std::vector<const char*> values(params.size(), nullptr);
    for (size_t i = 0; i < params.size(); ++i) {
        const QVariant& p = params[i];
        if (p.isNull())
            continue;
        if (p.metaType().id() == QMetaType::QDateTime)
            texts[i] = p.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
        else
            texts[i] = p.toString().toUtf8();
        values[i] = texts[i].constData();
    }
    PGresult* r = PQexecParams(m_conn, sql, int(params.size()), nullptr, values.data(), nullptr, nullptr, 0);
    const ExecStatusType st = PQresultStatus(r);
    if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK) {
        const QString why = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        PQclear(r);
        // Separates a lost connection from a refused statement, after which the connection stays
        // in use. The failed statement is not repeated here; that is left to the caller.
        if (PQstatus(m_conn) != CONNECTION_OK) {
            m_lastError = why;
            drop();
            m_lastAttemptMs = -1;  // the next request tries again at once
            throw Unavailable(why);
        }
        throw QueryError(why);
    }
    Rows out;
    const int nf = PQnfields(r);
    const int nt = PQntuples(r);
    out.m_names.reserve(size_t(nf));
    for (int f = 0; f < nf; ++f)
        out.m_names.emplace_back(PQfname(r, f));
    out.m_rows.resize(size_t(nt));
    for (int t = 0; t < nt; ++t) {
        auto& row = out.m_rows[size_t(t)];
        row.resize(size_t(nf));
        for (int f = 0; f < nf; ++f)
            if (!PQgetisnull(r, t, f))
                row[size_t(f)] = QString::fromUtf8(PQgetvalue(r, t, f), PQgetlength(r, t, f));
    }
    PQclear(r);
    return out;
}

}  // namespace floorview

#include "db/Transaction.h"

#include <libpq-fe.h>

namespace db {

Transaction::Transaction(Database& db) : m_db(db), m_lock(db.lock()) {
    exec("BEGIN");
    m_active = true;
}

Transaction::~Transaction() { rollback(); }

// Through the connection's one way of running statements: it knows when a lost
// session takes the transaction with it and when the end of it has been said.
void Transaction::exec(const char* sql) {
    PGresult* r = m_db.execute(QByteArray(sql));
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    QString msg = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
    const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    QString sqlState = state ? QString::fromLatin1(state) : QString();
    PQclear(r);
    if (!ok) {
        if (msg.isEmpty() && m_db.handle())
            msg = QString::fromUtf8(PQerrorMessage(m_db.handle())).trimmed();
        throw DbError(msg, sqlState);
    }
}

void Transaction::savepoint(const QByteArray& name) { exec(("SAVEPOINT " + name).constData()); }

void Transaction::rollbackTo(const QByteArray& name) { exec(("ROLLBACK TO SAVEPOINT " + name).constData()); }

void Transaction::release(const QByteArray& name) { exec(("RELEASE SAVEPOINT " + name).constData()); }

void Transaction::commit() {
    if (!m_active)
        return;
    m_active = false;
    // A failed statement leaves the transaction aborted, and COMMIT would answer
    // with a quiet rollback: report it instead.
    PGconn* c = m_db.handle();
    if (c && PQstatus(c) == CONNECTION_OK && PQtransactionStatus(c) == PQTRANS_INERROR) {
        try {
            exec("ROLLBACK");
        } catch (...) {
        }
        throw DbError(QStringLiteral("A transação foi desfeita por um erro anterior."), QStringLiteral("25P02"));
    }
    exec("COMMIT");
}

void Transaction::rollback() {
    if (!m_active)
        return;
    m_active = false;
    try {
        exec("ROLLBACK");
    } catch (...) {
        // A lost connection has no transaction left to roll back; saying so ended it
        // for the connection too.
    }
}

}  // namespace db

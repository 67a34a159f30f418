#include "db/Transaction.h"

#include <libpq-fe.h>

namespace db {

Transaction::Transaction(Database& db) : m_db(db), m_lock(db.lock()) {
    exec("BEGIN");
    m_active = true;
}

Transaction::~Transaction() { rollback(); }

void Transaction::exec(const char* sql) {
    PGconn* c = m_db.handle();
    if (!c)
        throw DbError(QStringLiteral("Banco de dados \"%1\" não está conectado.").arg(m_db.aliasName()),
                      QStringLiteral("08003"));
    PGresult* r = PQexec(c, sql);
    if (!r)
        throw DbError(QString::fromUtf8(PQerrorMessage(c)).trimmed(), QStringLiteral("08006"));
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    QString msg = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
    const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    QString sqlState = state ? QString::fromLatin1(state) : QString();
    PQclear(r);
    if (!ok) {
        if (msg.isEmpty())
            msg = QString::fromUtf8(PQerrorMessage(c)).trimmed();
        throw DbError(msg, sqlState);
    }
}

void Transaction::commit() {
    if (!m_active)
        return;
    m_active = false;
    // A failed statement leaves the transaction aborted, and COMMIT would answer
    // with a quiet rollback: report it instead.
    PGconn* c = m_db.handle();
    if (c && PQtransactionStatus(c) == PQTRANS_INERROR) {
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
        // A lost connection has no transaction left to roll back.
    }
}

}  // namespace db

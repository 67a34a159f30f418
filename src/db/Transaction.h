#pragma once

#include "db/Database.h"

namespace db {

// Several statements of one thread as one unit on a shared connection. Holds the
// database's lock from the start to the commit or rollback, so statements of other
// threads wait and never land inside the transaction. Rolls back when left without
// commit(). Hold it only around statements: never wait for another thread inside.
// A session lost inside it fails the statement under way with ConnectionLost; the
// transaction is then over (nothing of it was kept) and the connection's next
// statement runs on a reset session.
class Transaction {
public:
    explicit Transaction(Database& db);  // BEGIN; throws DbError
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Savepoints inside the transaction; names are program constants.
    void savepoint(const QByteArray& name);
    void rollbackTo(const QByteArray& name);
    void release(const QByteArray& name);

    void commit();    // throws DbError; the transaction is over either way
    void rollback();  // never throws
    bool active() const { return m_active; }

private:
    void exec(const char* sql);
    Database& m_db;
    DatabaseLock m_lock;
    bool m_active = false;
};

}  // namespace db

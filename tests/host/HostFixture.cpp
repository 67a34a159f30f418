/*
 * Gives each host test a newly started library and its own connection to a plant database shared
 * by the suite. SetUp must finish, rearm and start the library in that order, then connects and
 * empties the session table. Tests write rows as the host does, through the view, but count them
 * in the table behind it.
 */
#include "HostFixture.h"

#include "db/DataModule.h"
#include "host/Lifecycle.h"
#include "host/LoginEntry.h"

#include <libpq-fe.h>

testsupport::TestDatabase* HostFixture::db = nullptr;

void HostFixture::SetUpTestSuite() { db = new testsupport::TestDatabase(QStringLiteral("kaldo_demo_tpl")); }

void HostFixture::TearDownTestSuite() {
    delete db;
    db = nullptr;
}

void HostFixture::SetUp() {
    // Every test starts from a freshly loaded library.
    host::finish();
    // Once finished, the library refuses to start; rearm lifts that.
    host::testing::rearm();
    ASSERT_TRUE(host::startUp());
    conn = db->connect();
    db->exec(QStringLiteral("DELETE FROM privado.kaldo_session_sessao"));
}

void HostFixture::TearDown() {
    // A test may have run LibExit, which leaves this pointer null.
    if (db::DataModule_Library)
        db::DataModule_Library->Database1.detach();
    host::setLocalClock({});
    db->pinClock({});
    PQfinish(conn);
}

void HostFixture::addRow(const QString& name, const QString& value, int order) { addRowOn(conn, name, value, order); }

void HostFixture::addRowOn(PGconn* c, const QString& name, const QString& value, int order) {
    const QByteArray n = name.toUtf8(), v = value.toUtf8(), o = QByteArray::number(order);
    // A null QString is sent as SQL NULL, an empty one as an empty string.
    const char* values[] = {n.constData(), value.isNull() ? nullptr : v.constData(), o.constData()};
    PGresult* r = PQexecParams(c, "INSERT INTO kaldo.kaldo_session (name, c_value, n_value) VALUES ($1, $2, $3)", 3,
                               nullptr, values, nullptr, nullptr, 0);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    const QString why = QString::fromUtf8(PQresultErrorMessage(r));
    PQclear(r);
    ASSERT_TRUE(ok) << why.toStdString();
}

int HostFixture::rowCount(const QString& likePattern) {
    // Every session's rows, as only the superuser sees them.
    return db->scalar(QStringLiteral("SELECT count(*) FROM privado.kaldo_session_sessao WHERE name LIKE '%1'")
                          .arg(likePattern))
        .toInt();
}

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
    host::testing::rearm();
    ASSERT_TRUE(host::startUp());
    conn = db->connect();
    db->exec(QStringLiteral("DELETE FROM kaldo.kaldo_session"));
}

void HostFixture::TearDown() {
    if (db::DataModule_Library)
        db::DataModule_Library->Database1.detach();
    host::setLocalClock({});
    db->pinClock({});
    PQfinish(conn);
}

void HostFixture::addRow(const QString& name, const QString& value, int order) {
    QString v = value.isNull() ? QStringLiteral("NULL") : QStringLiteral("'%1'").arg(value);
    db->exec(QStringLiteral("INSERT INTO kaldo.kaldo_session (name, c_value, n_value) VALUES ('%1', %2, %3)")
                 .arg(name, v)
                 .arg(order));
}

int HostFixture::rowCount(const QString& likePattern) {
    return db->scalar(QStringLiteral("SELECT count(*) FROM kaldo.kaldo_session WHERE name LIKE '%1'").arg(likePattern))
        .toInt();
}

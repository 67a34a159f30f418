// DBSync: the host's parameter rows, the language, and what a failure leaves behind.
#include "HostFixture.h"

#include "core/Prompt.h"
#include "db/DataModule.h"
#include "db/Database.h"
#include "host/Entries.h"
#include "host/HostSync.h"
#include "ui/common/Dialogs.h"

#include <libpq-fe.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

// Looks the module up at each use, since the fixture finishes and restarts the library before each
// test and a kept reference would point to the old one.
db::TDataModule_Library& dm() { return *db::DataModule_Library; }

}  // namespace

using DBSyncTest = HostFixture;

// The rows are added out of order on purpose: the third argument of addRow decides the place in
// the list, not the order of insertion.
TEST_F(DBSyncTest, RowsComeOutInOrderAreConsumedAndOddNamesAreCarried) {
    addRow(QStringLiteral("*BDE*DEFAULT COMPANY"), QStringLiteral("7"), 3);
    addRow(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3"), 1);
    addRow(QStringLiteral("*BDE*SERVER NAME"), QStringLiteral("plant-db:5432/kaldo"), 2);
    addRow(QStringLiteral("*BDE*"), QString(), 4);                          // no name, no value
    addRow(QStringLiteral("*BDE*A=B"), QStringLiteral("c"), 5);             // equals sign in the name
    addRow(QStringLiteral("*BDE*ODD*BDE*NAME"), QStringLiteral("v"), 6);    // prefix inside the name
    addRow(QStringLiteral("OTHER PROGRAM"), QStringLiteral("x"), 0);        // not the host's

    host::dbSync(conn);

    // Each row becomes NAME=value with the prefix removed wherever it occurs, so *BDE*ODD*BDE*NAME
    // turns into ODDNAME. A row with neither name nor value still yields a lone equals sign, and
    // A=B with value c is carried as A=B=c.
    EXPECT_EQ(dm().Database1.params(),
              (QStringList{QStringLiteral("LANGUAGE=3"), QStringLiteral("SERVER NAME=plant-db:5432/kaldo"),
                           QStringLiteral("DEFAULT COMPANY=7"), QStringLiteral("="), QStringLiteral("A=B=c"),
                           QStringLiteral("ODDNAME=v")}));
    EXPECT_EQ(dm().Database1.paramValue(QStringLiteral("SERVER NAME")), QStringLiteral("plant-db:5432/kaldo"));
    EXPECT_EQ(dm().siLangDispatcher_Main.activeLanguage(), 3);
    EXPECT_EQ(dm().Database1.handle(), conn);
    EXPECT_TRUE(dm().Database1.adopted());
    // The sync takes the rows it has read, but only those with the prefix; the row of the other
    // program must still be there.
    EXPECT_EQ(rowCount(QStringLiteral("*BDE*%")), 0);
    EXPECT_EQ(rowCount(QStringLiteral("OTHER PROGRAM")), 1);
    EXPECT_EQ(PQstatus(conn), CONNECTION_OK);
}

// The language is taken only from a whole number; text, 2.5, an empty value and a missing row each
// fall back to 1.
TEST_F(DBSyncTest, LanguageIsTheIntegerGivenElseOne) {
    struct Case {
        QString value;  // null: no LANGUAGE row
        int expected;
    } cases[] = {
        {QStringLiteral("3"), 3}, {QStringLiteral("2"), 2}, {QStringLiteral("1"), 1},
        {QStringLiteral("English"), 1}, {QStringLiteral("2.5"), 1}, {QStringLiteral(""), 1},
        {QString(), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.isNull() ? QStringLiteral("<missing>").toStdString() : c.value.toStdString());
        // Starts from a language that differs from the expected one: 3 when 2 is expected,
        // otherwise 2. A sync that left the language untouched would therefore fail in each case.
        dm().siLangDispatcher_Main.setActiveLanguage(c.expected == 2 ? 3 : 2);  // something else before
        // A null QString means that no row is written, while the empty string is not null and does
        // write a LANGUAGE row.
        if (!c.value.isNull())
            addRow(QStringLiteral("*BDE*LANGUAGE"), c.value, 1);
        // Gives the sync a row to read even in the case without a LANGUAGE row, so that case
        // differs from a sync with no rows at all.
        addRow(QStringLiteral("*BDE*SERVER NAME"), QStringLiteral("x"), 2);
        host::dbSync(conn);
        EXPECT_EQ(dm().siLangDispatcher_Main.activeLanguage(), c.expected);
    }
}

TEST_F(DBSyncTest, SecondSyncWithoutNewRowsLeavesAnEmptyListAndLanguageOne) {
    addRow(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("2"), 1);
    addRow(QStringLiteral("*BDE*SERVER NAME"), QStringLiteral("x"), 2);
    host::dbSync(conn);
    ASSERT_EQ(dm().siLangDispatcher_Main.activeLanguage(), 2);

    // The first sync consumed its rows, so this one finds none. The list is replaced and not added
    // to, and the language goes back from 2 to 1 instead of staying.
    host::dbSync(conn);
    EXPECT_TRUE(dm().Database1.params().isEmpty());
    EXPECT_EQ(dm().siLangDispatcher_Main.activeLanguage(), 1);
    EXPECT_TRUE(dm().Database1.adopted());
    EXPECT_EQ(dm().Database1.handle(), conn);
}

// A failing sync moves to the new connection but changes neither the list nor the language, and
// the rows it had begun to take are still there afterwards.
TEST_F(DBSyncTest, FailureKeepsThePreviousListAndLanguageOnTheNewHandleAndTakesNoRow) {
    addRow(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("2"), 1);
    host::dbSync(conn);
    const QStringList before = dm().Database1.params();
    ASSERT_EQ(before, QStringList{QStringLiteral("LANGUAGE=2")});

    PGconn* other = db->connect();
    addRowOn(other, QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3"), 1);
    addRowOn(other, QStringLiteral("*BDE*SERVER NAME"), QStringLiteral("x"), 2);
    // The trigger lets the LANGUAGE row go and raises an error only at SERVER NAME. The failure
    // can therefore come after one row was already deleted, and the count of 2 below shows that
    // this deletion was undone as well.
    db->exec(QStringLiteral(
        "CREATE FUNCTION privado.no_delete() RETURNS trigger LANGUAGE plpgsql AS "
        "$$BEGIN IF OLD.name LIKE '%SERVER%' THEN RAISE EXCEPTION 'rows are kept'; END IF; RETURN OLD; END$$; "
        "CREATE TRIGGER no_delete BEFORE DELETE ON privado.kaldo_session_sessao "
        "FOR EACH ROW EXECUTE FUNCTION privado.no_delete()"));
    EXPECT_THROW(host::dbSync(other), std::exception);
    // The database is shared by the whole suite, and SetUp deletes from this table. A trigger left
    // behind would get in the way of the sync below and of later tests.
    db->exec(QStringLiteral("DROP TRIGGER no_delete ON privado.kaldo_session_sessao; DROP FUNCTION privado.no_delete()"));

    EXPECT_EQ(dm().Database1.params(), before);
    EXPECT_EQ(dm().siLangDispatcher_Main.activeLanguage(), 2);
    EXPECT_EQ(dm().Database1.handle(), other);
    EXPECT_EQ(rowCount(QStringLiteral("*BDE*%")), 2) << "a row was taken by a DBSync that failed";

    // Once the database lets it, the same rows serve the next DBSync.
    host::dbSync(other);
    EXPECT_EQ(dm().Database1.params(), (QStringList{QStringLiteral("LANGUAGE=3"), QStringLiteral("SERVER NAME=x")}));
    // The module must let go of the connection before PQfinish frees it, since TearDown only
    // closes the fixture's own one.
    dm().Database1.detach();
    PQfinish(other);
}

// Two stations starting together: each writes its rows on its own connection while
// the other writes and takes its own, over and over.
TEST_F(DBSyncTest, StationsSyncingAtTheSameTimeEachGetExactlyTheirOwnRows) {
    const QString password = testsupport::setting(QStringLiteral("KALDO_DEMO_PASSWORD"));
    // Each thread works on its own Station and nothing else, so the plain fields need no lock; the
    // main thread reads them only after both joins.
    struct Station {
        QString user;
        PGconn* conn = nullptr;
        std::unique_ptr<db::Database> database;
        QStringList problems;
        int rounds = 0;
    } stations[2];
    stations[0].user = QStringLiteral("OPERADOR");
    stations[1].user = QStringLiteral("SUPERVISOR");
    for (Station& s : stations) {
        s.conn = db->connect(s.user, password);
        s.database = std::make_unique<db::Database>(QStringLiteral("Estacao_") + s.user);
        s.database->adopt(s.conn);
    }
    // Both threads count themselves in and spin until the count is 2, so neither has run its
    // rounds before the other has started.
    std::atomic<int> ready{0};
    auto work = [&ready](Station* s) {
        ++ready;
        while (ready < 2) {
        }
        for (int k = 0; k < 40; ++k) {
            // The tag names both the user and the round, so a row from the other station or from
            // an earlier round would show up in the comparison.
            const QString tag = s->user + QLatin1Char('-') + QString::number(k);
            addRowOn(s->conn, QStringLiteral("*BDE*LANGUAGE"), QString::number(k % 3 + 1), 1);
            addRowOn(s->conn, QStringLiteral("*BDE*SERVER NAME"), tag, 2);
            addRowOn(s->conn, QStringLiteral("*BDE*DEFAULT COMPANY"), QString::number(k), 3);
            // Works on the station's own Database instead of the shared module, which holds a
            // single connection. In round 4 of OPERADOR the expected list is LANGUAGE=2 (4 % 3 +
            // 1), SERVER NAME=OPERADOR-4 and DEFAULT COMPANY=4.
            const QStringList got = host::consumeHostParams(*s->database);
            const QStringList want{QStringLiteral("LANGUAGE=%1").arg(k % 3 + 1), QStringLiteral("SERVER NAME=") + tag,
                                   QStringLiteral("DEFAULT COMPANY=%1").arg(k)};
            // A mismatch is only noted, so the rounds go on and the main thread reports all of
            // them together.
            if (got != want)
                s->problems << tag + QStringLiteral(": ") + got.join(QLatin1Char('|'));
            ++s->rounds;
        }
    };
    std::thread a(work, &stations[0]);
    std::thread b(work, &stations[1]);
    a.join();
    b.join();
    for (Station& s : stations) {
        EXPECT_EQ(s.rounds, 40);
        EXPECT_TRUE(s.problems.isEmpty()) << s.problems.join(QLatin1Char('\n')).toStdString();
        s.database->detach();
        PQfinish(s.conn);
    }
    // The pattern matches every name, so this counts the rows of both stations: none was left
    // over.
    EXPECT_EQ(rowCount(QStringLiteral("%")), 0);
}

TEST_F(DBSyncTest, AnOperatorNeitherSeesNorTakesAnotherStationsRows) {
    const QString password = testsupport::setting(QStringLiteral("KALDO_DEMO_PASSWORD"));
    PGconn* operador = db->connect(QStringLiteral("OPERADOR"), password);
    addRow(QStringLiteral("*BDE*SERVER NAME"), QStringLiteral("outra"), 1);  // another station's
    addRowOn(operador, QStringLiteral("*BDE*SERVER NAME"), QStringLiteral("minha"), 1);
    // Returns the first value, or the error text when the statement fails, so a refusal can be
    // compared like any other result.
    auto scalar = [operador](const char* sql) {
        PGresult* r = PQexec(operador, sql);
        QString v = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) ? QString::fromUtf8(PQgetvalue(r, 0, 0))
                                                                          : QStringLiteral("error: ") + QString::fromUtf8(PQresultErrorMessage(r));
        PQclear(r);
        return v;
    };
    EXPECT_EQ(scalar("SELECT string_agg(c_value, ',') FROM kaldo.kaldo_session"), QStringLiteral("minha"));
    // Deletes without any condition, and still only the operator's own row is counted.
    EXPECT_EQ(scalar("WITH d AS (DELETE FROM kaldo.kaldo_session RETURNING c_value) SELECT count(*) FROM d"),
              QStringLiteral("1"));
    // The operator's row is gone by now, so a count of 0 means that the update did not reach the
    // other station's row.
    EXPECT_EQ(scalar("WITH u AS (UPDATE kaldo.kaldo_session SET c_value = 'x' RETURNING 1) SELECT count(*) FROM u"),
              QStringLiteral("0"));
    // The table behind the view holds the rows of all sessions, so an operator must not be able to
    // read it directly.
    EXPECT_TRUE(scalar("SELECT count(*) FROM privado.kaldo_session_sessao").contains(QStringLiteral("permission denied")));
    // The other station's row has survived the delete and the update, and the sync on its own
    // connection still gets it with its value unchanged.
    EXPECT_EQ(rowCount(QStringLiteral("*BDE*%")), 1);
    host::dbSync(conn);
    EXPECT_EQ(dm().Database1.params(), QStringList{QStringLiteral("SERVER NAME=outra")});
    PQfinish(operador);
}

TEST_F(DBSyncTest, RowsOfAHostThatWentAwayAreDroppedByTheNextHost) {
    PGconn* gone = db->connect();
    addRowOn(gone, QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3"), 1);
    // Ends the session from the server side, as when a host dies, and PQfinish then only frees the
    // client's half. The row outlives its session, as the next count shows.
    db->terminateBackendOf(gone);
    PQfinish(gone);
    ASSERT_EQ(rowCount(QStringLiteral("*BDE*%")), 1);
    addRow(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("2"), 1);
    // Two rows have been written by now. A count of 1 means that the new host's insert removed the
    // one left by the dead session, and the language read below is 2 and not 3.
    EXPECT_EQ(rowCount(QStringLiteral("*BDE*%")), 1);
    host::dbSync(conn);
    EXPECT_EQ(dm().siLangDispatcher_Main.activeLanguage(), 2);
}

TEST_F(DBSyncTest, UnhandledErrorsGoToAPlainBoxBeforeAndToTheErrorDialogAfter) {
    ui::ScriptedDialogs dialogs;
    // One answer for each of the two boxes expected: the plain one before the sync and the error
    // dialog after it.
    dialogs.answer(QMessageBox::Ok).reject();

    core::handleError(nullptr, std::runtime_error("before the connection"));
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.at(0).className, QStringLiteral("QMessageBox"));
    EXPECT_TRUE(dialogs.at(0).contains(QStringLiteral("before the connection")));

    // The successful sync shows nothing itself, but it changes where later errors go: the same
    // handleError call now opens TF_Erro instead of a QMessageBox.
    host::callDBSync(conn);
    ASSERT_EQ(dialogs.count(), 1) << "DBSync itself showed something";
    core::handleError(nullptr, std::runtime_error("after the connection"));
    ASSERT_EQ(dialogs.count(), 2);
    EXPECT_EQ(dialogs.at(1).className, QStringLiteral("TF_Erro"));
    // Messages of the UI-free modules now open real (scripted) boxes.
    EXPECT_NE(core::prompter(), nullptr);
}

TEST_F(DBSyncTest, NoHandleIsAnErrorNotACrash) {
    // dbSync throws and leaves the error to its caller; callDBSync turns the same error into one
    // dialog.
    EXPECT_THROW(host::dbSync(nullptr), std::exception);
    ui::ScriptedDialogs dialogs;
    dialogs.answer(QMessageBox::Ok);
    host::callDBSync(nullptr);  // the exported form reports instead of throwing
    EXPECT_EQ(dialogs.count(), 1);
}

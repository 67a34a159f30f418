// DBSync: the host's parameter rows, the language, and what a failure leaves behind.
#include "HostFixture.h"

#include "core/Prompt.h"
#include "db/DataModule.h"
#include "db/Database.h"
#include "host/Entries.h"
#include "host/HostSync.h"
#include "ui/common/Dialogs.h"

#include <libpq-fe.h>

#include <stdexcept>

namespace {

db::TDataModule_Library& dm() { return *db::DataModule_Library; }

}  // namespace

using DBSyncTest = HostFixture;

TEST_F(DBSyncTest, RowsComeOutInOrderAreConsumedAndOddNamesAreCarried) {
    addRow(QStringLiteral("*BDE*DEFAULT COMPANY"), QStringLiteral("7"), 3);
    addRow(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3"), 1);
    addRow(QStringLiteral("*BDE*SERVER NAME"), QStringLiteral("plant-db:5432/kaldo"), 2);
    addRow(QStringLiteral("*BDE*"), QString(), 4);                          // no name, no value
    addRow(QStringLiteral("*BDE*A=B"), QStringLiteral("c"), 5);             // equals sign in the name
    addRow(QStringLiteral("*BDE*ODD*BDE*NAME"), QStringLiteral("v"), 6);    // prefix inside the name
    addRow(QStringLiteral("OTHER PROGRAM"), QStringLiteral("x"), 0);        // not the host's

    host::dbSync(conn);

    EXPECT_EQ(dm().Database1.params(),
              (QStringList{QStringLiteral("LANGUAGE=3"), QStringLiteral("SERVER NAME=plant-db:5432/kaldo"),
                           QStringLiteral("DEFAULT COMPANY=7"), QStringLiteral("="), QStringLiteral("A=B=c"),
                           QStringLiteral("ODDNAME=v")}));
    EXPECT_EQ(dm().Database1.paramValue(QStringLiteral("SERVER NAME")), QStringLiteral("plant-db:5432/kaldo"));
    EXPECT_EQ(dm().siLangDispatcher_Main.activeLanguage(), 3);
    EXPECT_EQ(dm().Database1.handle(), conn);
    EXPECT_TRUE(dm().Database1.adopted());
    EXPECT_EQ(rowCount(QStringLiteral("*BDE*%")), 0);
    EXPECT_EQ(rowCount(QStringLiteral("OTHER PROGRAM")), 1);
    EXPECT_EQ(PQstatus(conn), CONNECTION_OK);
}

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
        dm().siLangDispatcher_Main.setActiveLanguage(c.expected == 2 ? 3 : 2);  // something else before
        if (!c.value.isNull())
            addRow(QStringLiteral("*BDE*LANGUAGE"), c.value, 1);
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

    host::dbSync(conn);
    EXPECT_TRUE(dm().Database1.params().isEmpty());
    EXPECT_EQ(dm().siLangDispatcher_Main.activeLanguage(), 1);
    EXPECT_TRUE(dm().Database1.adopted());
    EXPECT_EQ(dm().Database1.handle(), conn);
}

TEST_F(DBSyncTest, FailureKeepsThePreviousListAndLanguageOnTheNewHandle) {
    struct Case {
        const char* what;
        const char* breakIt;
        const char* repair;
        int rowsLeft;  // host rows still there afterwards
    } cases[] = {
        {"reading fails", "ALTER TABLE kaldo.kaldo_session RENAME TO kaldo_session_gone",
         "ALTER TABLE kaldo.kaldo_session_gone RENAME TO kaldo_session", 1},
        {"deleting fails",
         "CREATE FUNCTION kaldo.no_delete() RETURNS trigger LANGUAGE plpgsql AS "
         "$$BEGIN RAISE EXCEPTION 'rows are kept'; END$$; "
         "CREATE TRIGGER no_delete BEFORE DELETE ON kaldo.kaldo_session FOR EACH ROW EXECUTE FUNCTION kaldo.no_delete()",
         "DROP TRIGGER no_delete ON kaldo.kaldo_session; DROP FUNCTION kaldo.no_delete()", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        addRow(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("2"), 1);
        host::dbSync(conn);
        const QStringList before = dm().Database1.params();
        ASSERT_EQ(before, QStringList{QStringLiteral("LANGUAGE=2")});

        PGconn* other = db->connect();
        addRow(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3"), 1);
        db->exec(QString::fromUtf8(c.breakIt));
        EXPECT_THROW(host::dbSync(other), std::exception);
        db->exec(QString::fromUtf8(c.repair));

        EXPECT_EQ(dm().Database1.params(), before);
        EXPECT_EQ(dm().siLangDispatcher_Main.activeLanguage(), 2);
        EXPECT_EQ(dm().Database1.handle(), other);
        EXPECT_EQ(rowCount(QStringLiteral("*BDE*%")), c.rowsLeft);
        dm().Database1.detach();
        PQfinish(other);
        db->exec(QStringLiteral("DELETE FROM kaldo.kaldo_session"));
    }
}

TEST_F(DBSyncTest, UnhandledErrorsGoToAPlainBoxBeforeAndToTheErrorDialogAfter) {
    ui::ScriptedDialogs dialogs;
    dialogs.answer(QMessageBox::Ok).reject();

    core::handleError(nullptr, std::runtime_error("before the connection"));
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.at(0).className, QStringLiteral("QMessageBox"));
    EXPECT_TRUE(dialogs.at(0).contains(QStringLiteral("before the connection")));

    host::callDBSync(conn);
    ASSERT_EQ(dialogs.count(), 1) << "DBSync itself showed something";
    core::handleError(nullptr, std::runtime_error("after the connection"));
    ASSERT_EQ(dialogs.count(), 2);
    EXPECT_EQ(dialogs.at(1).className, QStringLiteral("TF_Erro"));
    // Messages of the UI-free modules now open real (scripted) boxes.
    EXPECT_NE(core::prompter(), nullptr);
}

TEST_F(DBSyncTest, NoHandleIsAnErrorNotACrash) {
    EXPECT_THROW(host::dbSync(nullptr), std::exception);
    ui::ScriptedDialogs dialogs;
    dialogs.answer(QMessageBox::Ok);
    host::callDBSync(nullptr);  // the exported form reports instead of throwing
    EXPECT_EQ(dialogs.count(), 1);
}

// The login entry point: the clock check of the modal call, the non-modal call and
// what the operator sees when the database has gone.
#include "HostFixture.h"

#include "host/Entries.h"
#include "host/HostSync.h"
#include "host/Lifecycle.h"
#include "host/LoginEntry.h"
#include "ui/common/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>

#include <libpq-fe.h>

namespace {

const QString kLogin = QStringLiteral("TF_ImpressaoEtiquetasLogin");
const QDateTime kServer(QDate(2026, 3, 10), QTime(12, 0, 0));

bool loginShown(const ui::ScriptedDialogs& d) {
    for (const auto& s : d.shown())
        if (s.className == kLogin)
            return true;
    return false;
}

}  // namespace

TEST(ClockCheck, ThreeHoursEitherWayIsStillTheSameClock) {
    const QDateTime local(QDate(2026, 3, 10), QTime(9, 0, 0));
    struct Case {
        QDateTime server;
        bool tooFar;
    } cases[] = {
        {local.addSecs(3 * 3600), false},     {local.addSecs(-3 * 3600), false},
        {local.addSecs(3 * 3600 + 1), true},  {local.addSecs(-3 * 3600 - 1), true},
        {local.addMSecs(3 * 3600 * 1000 + 1), true}, {local, false},
        {local.addDays(1), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server.toString(Qt::ISODateWithMs).toStdString());
        EXPECT_EQ(host::clocksTooFarApart(c.server, local), c.tooFar);
    }
    // Readings compare by what the clocks show, not by their zones.
    EXPECT_FALSE(host::clocksTooFarApart(QDateTime(QDate(2026, 3, 10), QTime(9, 0), Qt::UTC),
                                         QDateTime(QDate(2026, 3, 10), QTime(9, 0), Qt::LocalTime)));
}

using LoginEntryTest = HostFixture;

TEST_F(LoginEntryTest, ModalLoginOpensUpToThreeHoursApartAndWarnsBeyond) {
    host::dbSync(conn);
    db->pinClock(kServer.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    struct Case {
        int localOffsetSecs;  // local clock relative to the server's
        bool opens;
    } cases[] = {{-3 * 3600, true}, {3 * 3600, true}, {-3 * 3600 - 1, false}, {3 * 3600 + 1, false}, {0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.localOffsetSecs);
        host::setLocalClock([&c] { return kServer.addSecs(c.localOffsetSecs); });
        ui::ScriptedDialogs dialogs;
        QPointer<QDialog> seen;
        dialogs.answer(QMessageBox::Ok, [&seen](QDialog* d) { seen = d; });

        host::callLogin(true);

        ASSERT_GE(dialogs.count(), 1);
        if (c.opens) {
            EXPECT_TRUE(loginShown(dialogs));
            EXPECT_FALSE(dialogs.anyContains(QString::fromUtf8(host::kClockWarning)));
            EXPECT_TRUE(seen.isNull()) << "the login outlived the call";
        } else {
            EXPECT_EQ(dialogs.count(), 1);
            EXPECT_EQ(dialogs.at(0).className, QStringLiteral("QMessageBox"));
            EXPECT_TRUE(dialogs.at(0).contains(QString::fromUtf8(host::kClockWarning)));
            EXPECT_FALSE(loginShown(dialogs));
        }
    }
}

TEST_F(LoginEntryTest, NonModalLoginOpensDespiteTheClocksAndLivesUntilLibExit) {
    host::dbSync(conn);
    db->pinClock(kServer.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    host::setLocalClock([] { return kServer.addSecs(10 * 3600); });
    ui::ScriptedDialogs dialogs;  // whatever the login itself asks is answered

    host::callLogin(false);
    host::callLogin(false);  // a further call makes a further login

    EXPECT_EQ(host::openLoginCount(), 2);
    EXPECT_FALSE(dialogs.anyContains(QString::fromUtf8(host::kClockWarning)));
    QWidgetList visibleLogins;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("TF_ImpressaoEtiquetasLogin") && w->isVisible())
            visibleLogins << w;
    EXPECT_EQ(visibleLogins.size(), 2);

    host::callLibExit();
    EXPECT_EQ(host::openLoginCount(), 0);
}

// The database restarted under the host: the call under way shows one clear text,
// the next one opens the login on the same connection, which the host finds working.
TEST_F(LoginEntryTest, DatabaseRestartedShowsOneClearTextAndTheNextCallOpensTheLogin) {
    db->pinClock(kServer.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    host::setLocalClock([] { return kServer; });
    host::callDBSync(conn);
    // Down: the session is gone and a new one is refused for the call under way.
    db->terminateBackendOf(conn);
    db->acceptConnections(false);

    {
        ui::ScriptedDialogs dialogs;
        dialogs.reject();
        host::callLogin(true);
        db->acceptConnections(true);
        ASSERT_EQ(dialogs.count(), 1);
        EXPECT_EQ(dialogs.at(0).className, QStringLiteral("TF_Erro"));
        EXPECT_TRUE(dialogs.at(0).contains(QStringLiteral("Conexão com o banco de dados perdida.")));
        EXPECT_FALSE(dialogs.at(0).contains(QStringLiteral("server closed")));
        EXPECT_FALSE(loginShown(dialogs));
    }
    {
        ui::ScriptedDialogs dialogs;
        dialogs.reject();
        host::callLogin(true);
        EXPECT_TRUE(loginShown(dialogs));
        EXPECT_EQ(dialogs.unexpected(), 0);
    }
    EXPECT_EQ(PQstatus(conn), CONNECTION_OK);
}

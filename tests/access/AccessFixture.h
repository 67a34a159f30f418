#pragma once

// A demo plant database of the suite's own, with the host's connection adopted as
// "Data_Base" under the operator a test chooses, and test roles with passwords of
// their own that are dropped at the end.

#include "db/DataModule.h"
#include "support/TestDatabase.h"
#include "ui/common/ErrorSound.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QCoreApplication>
#include <QStringList>

#include <memory>

class SilentPlayer : public ui::SoundPlayer {
public:
    void play(const QString&) override {}
    void beep() override {}
};

class AccessTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        tdb = std::make_unique<testsupport::TestDatabase>();
        module = std::make_unique<db::TDataModule_Library>();
        demoPassword = testsupport::setting(QStringLiteral("KALDO_DEMO_PASSWORD"));
        // The terminal of the demo plant whose printer port the login saves.
        qputenv("ClientName", "ESTACAO-SERIAL");
    }
    static void TearDownTestSuite() {
        module.reset();
        if (host)
            PQfinish(host);
        host = nullptr;
        for (const QString& role : roles)
            tdb->exec(QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(role));
        roles.clear();
        tdb.reset();
    }
    void SetUp() override { ui::setSoundPlayer(&player); }
    void TearDown() override { ui::setSoundPlayer(nullptr); }

    // The host hands over a connection of this user; empty user: the superuser.
    static void hostAs(const QString& user, const QString& password) {
        PGconn* c = user.isEmpty() ? tdb->connect() : tdb->connect(user, password);
        module->Database1.adopt(c);
        if (host)
            PQfinish(host);
        host = c;
    }
    static void hostAsDemo(const QString& user) { hostAs(user, demoPassword); }

    // A login role of the test, member of the station's role, unique in the cluster.
    static QString makeRole(const QString& stem, const QString& password) {
        const QString role = QStringLiteral("TST_%1_%2").arg(stem).arg(QCoreApplication::applicationPid());
        tdb->exec(QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(role));
        tdb->exec(QStringLiteral("CREATE ROLE \"%1\" LOGIN PASSWORD '%2' IN ROLE \"KALDO_USER\"").arg(role, password));
        roles << role;
        return role;
    }

    SilentPlayer player;
    static inline std::unique_ptr<testsupport::TestDatabase> tdb;
    static inline std::unique_ptr<db::TDataModule_Library> module;
    static inline PGconn* host = nullptr;
    static inline QString demoPassword;
    static inline QStringList roles;
};

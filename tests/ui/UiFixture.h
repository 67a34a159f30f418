#pragma once

// A database of the suite's own, adopted as "Data_Base", and a sound player that
// remembers what it was asked to do.

#include "db/DataModule.h"
#include "support/TestDatabase.h"
#include "ui/common/ErrorSound.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QStringList>

#include <memory>

class RecordingPlayer : public ui::SoundPlayer {
public:
    QStringList calls;  // "played <file>" or "beeped"
    void play(const QString& file) override { calls << QStringLiteral("played ") + file; }
    void beep() override { calls << QStringLiteral("beeped"); }
};

class UiDatabase : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        tdb = std::make_unique<testsupport::TestDatabase>();
        conn = tdb->connect();
        module = std::make_unique<db::TDataModule_Library>();
        module->Database1.adopt(conn);
    }
    static void TearDownTestSuite() {
        module.reset();
        PQfinish(conn);
        conn = nullptr;
        tdb.reset();
    }
    void SetUp() override { ui::setSoundPlayer(&player); }
    void TearDown() override { ui::setSoundPlayer(nullptr); }

    RecordingPlayer player;
    static inline std::unique_ptr<testsupport::TestDatabase> tdb;
    static inline std::unique_ptr<db::TDataModule_Library> module;
    static inline PGconn* conn = nullptr;
};

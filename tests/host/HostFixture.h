#pragma once

#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <QString>

typedef struct pg_conn PGconn;

// One plant database for the suite; per test a fresh host connection and the
// library started (again, when an earlier test finished it).
class HostFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // A parameter row of the host, as the host writes it on its connection.
    void addRow(const QString& name, const QString& value, int order);
    static void addRowOn(PGconn* c, const QString& name, const QString& value, int order);
    // Rows of every session whose name is like the pattern.
    static int rowCount(const QString& likePattern);

    static testsupport::TestDatabase* db;
    PGconn* conn = nullptr;
};

// The kaldo-station program: what a plant sees when something is missing.
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <dlfcn.h>
#include <libpq-fe.h>

namespace {

// Takes the build folder from the environment, else the parent of the folder the test runs from;
// cleanPath then resolves the "..", so build/tests/.. becomes build.
QString binaryDir() {
    QString dir = qEnvironmentVariable("KALDO_BINARY_DIR");
    if (dir.isEmpty())  // run by hand from build/tests
        dir = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(".."));
    return QDir::cleanPath(dir);
}

QString program() { return binaryDir() + QStringLiteral("/apps/host/kaldo-station"); }

// The starting values stand for a failed run: when the program does not finish, they stay, and a
// test that expects a normal exit fails.
struct ProgramRun {
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    QString out;
    QString err;
};

// Runs the program to its end and collects both outputs. The offscreen platform lets it run
// without a display. A program that cannot be started takes the same path as one that hangs for
// 120 seconds, with "did not finish" as its error text.
ProgramRun run(const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(program(), args);
    ProgramRun r;
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("did not finish");
        return r;
    }
    r.exitCode = p.exitCode();
    r.status = p.exitStatus();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// A real shared library that is not the station: libpq itself.
QString libpqPath() {
    // Asks the loader which file holds the address of PQconnectdb. The result is a library that
    // loads properly but has no DBSync, so the program gets past loading and fails at the entry
    // points.
    Dl_info info{};
    dladdr(reinterpret_cast<void*>(&PQconnectdb), &info);
    return QString::fromUtf8(info.dli_fname);
}

}  // namespace

TEST(HostProgram, HelpNamesTheOptions) {
    ASSERT_TRUE(QFileInfo::exists(program())) << program().toStdString();
    ProgramRun r = run({QStringLiteral("--help")});
    EXPECT_EQ(r.status, QProcess::NormalExit);
    EXPECT_EQ(r.exitCode, 0);
    for (const char* opt : {"--db", "--library", "--language", "--server-name", "--company", "PGPASSFILE"})
        EXPECT_TRUE(r.out.contains(QString::fromLatin1(opt))) << opt;
}

// The exit code tells the kind of failure: 1 for a wrong option, 2 for the database and 3 for the
// library.
TEST(HostProgram, FailuresGiveOneLineAndANonZeroExit) {
    ASSERT_TRUE(QFileInfo::exists(program())) << program().toStdString();
    // Port 1 normally has no server, so the connection is refused at once; the timeout limits the
    // wait if it is not.
    const QString unreachable = QStringLiteral("host=127.0.0.1 port=1 dbname=kaldo_demo user=nobody connect_timeout=5");
    struct Case {
        const char* what;
        QStringList args;
        int exitCode;
        QString fragment;
    } cases[] = {
        {"missing library", {QStringLiteral("--library"), QStringLiteral("/nonexistent/libImpressaoEtiquetas.so")}, 3,
         QStringLiteral("not found")},
        {"library without the entry points", {QStringLiteral("--library"), libpqPath()}, 3,
         QStringLiteral("does not export DBSync")},
        {"unreachable database", {QStringLiteral("--db"), unreachable}, 2,
         QStringLiteral("cannot connect to the database")},
        {"unknown option", {QStringLiteral("--no-such-option")}, 1, QStringLiteral("--help")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramRun r = run(c.args);
        EXPECT_EQ(r.status, QProcess::NormalExit) << r.err.toStdString();
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        // Exactly one line of ours (Qt may add notes of its own).
        const QStringList ours = r.err.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^kaldo-station: ")));
        // Must be an ASSERT, because first() below needs a list that is not empty.
        ASSERT_EQ(ours.size(), 1) << r.err.toStdString();
        EXPECT_TRUE(ours.first().contains(c.fragment)) << r.err.toStdString();
    }
}

TEST(HostProgram, ADatabaseThatIsNotAPlantIsRefused) {
    // The cluster's maintenance database has no kaldo schema: the program stops
    // before handing anything over.
    ASSERT_TRUE(QFileInfo::exists(program()));
    // Created only for its connection details: host, port and user of a cluster that is known to
    // be running.
    testsupport::TestDatabase plant(QStringLiteral("kaldo_tpl"));
    QString info = QString::fromUtf8(plant.conninfo());
    // Only the database name changes, so the connection itself works. A failed connection also
    // exits with 2, which is why the message is checked too.
    info.replace(plant.name(), QStringLiteral("postgres"));
    ProgramRun r = run({QStringLiteral("--db"), info});
    EXPECT_EQ(r.status, QProcess::NormalExit);
    EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("not a plant database"))) << r.err.toStdString();
}

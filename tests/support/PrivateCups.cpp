/*
 * Runs a throwaway cupsd for a test. The constructor builds a folder tree, writes two
 * configuration files into it, points CUPS_SERVER at the socket and calls start(), which launches
 * the daemon and polls it until it answers. Queue changes run lpadmin as a child process, which
 * finds this daemon through the inherited CUPS_SERVER. That variable belongs to the whole process,
 * so instances alive together must be destroyed in reverse order of creation, each putting back
 * the value it found.
 */
#include "support/PrivateCups.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <stdexcept>

namespace testsupport {

namespace {

const char* kCupsd = "/usr/sbin/cupsd";

// Tries PATH first, then two fixed folders, because an ordinary user's PATH often lacks /usr/sbin.
// Returns an empty string when neither search finds the program.
QString program(const QString& name) {
    QString p = QStandardPaths::findExecutable(name);
    if (p.isEmpty())
        p = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
    return p;
}

void writeFile(const QString& path, const QString& text) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text.toUtf8()) < 0)
        throw std::runtime_error(("cannot write " + path).toStdString());
}

}  // namespace

bool PrivateCups::available() {
    return QFileInfo(QString::fromLatin1(kCupsd)).isExecutable() && !program(QStringLiteral("lpadmin")).isEmpty();
}

PrivateCups::PrivateCups(const QStringList& extraConfig) : m_dir(QDir::tempPath() + QStringLiteral("/kaldo-cups-XXXXXX")) {
    if (!available())
        throw std::runtime_error("cupsd is not installed (Debian package cups)");
    if (!m_dir.isValid())
        throw std::runtime_error("no temporary folder for cupsd");
    // Backends run as the spooler's own user and must reach the spool below here.
    QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                            | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                            | QFileDevice::ReadOther | QFileDevice::ExeOther);
    const QString d = m_dir.path();
    for (const char* sub : {"conf", "spool", "spool/tmp", "cache", "state", "log"})
        QDir(d).mkpath(QString::fromLatin1(sub));
    writeFile(d + QStringLiteral("/conf/cups-files.conf"),
              QStringLiteral("ServerRoot %1/conf\n"
                             "RequestRoot %1/spool\n"
                             "TempDir %1/spool/tmp\n"
                             "CacheDir %1/cache\n"
                             "StateDir %1/state\n"
                             "Printcap %1/state/printcap\n"
                             "ErrorLog %1/log/error_log\n"
                             "AccessLog %1/log/access_log\n"
                             "PageLog %1/log/page_log\n")
                  .arg(d));
    // Only the socket; every operation allowed to whoever can reach it (the test).
    writeFile(d + QStringLiteral("/conf/cupsd.conf"),
              QStringLiteral("Listen %1\n"
                             "LogLevel info\n"
                             "Browsing Off\n"
                             "WebInterface No\n"
                             "DefaultAuthType None\n"
                             "PreserveJobHistory Yes\n"
                             "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                             "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
                      .arg(socketPath())
                  + extraConfig.join(QLatin1Char('\n')) + QLatin1Char('\n'));

    // qgetenv returns an empty array for an unset variable as well as for an empty one; the flag
    // tells stop() whether to restore or unset.
    m_hadServer = qEnvironmentVariableIsSet("CUPS_SERVER");
    m_oldServer = qgetenv("CUPS_SERVER");
    // Must come before start(), whose lpstat calls inherit this value and would otherwise ask
    // another scheduler.
    qputenv("CUPS_SERVER", socketPath().toLocal8Bit());
    try {
        start();
    } catch (...) {
        // The destructor does not run for an object whose constructor threw, so the process and
        // the environment are cleaned up here.
        stop();
        throw;
    }
}

void PrivateCups::start() {
    const QString d = m_dir.path();
    m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
    m_cupsd.setStandardOutputFile(d + QStringLiteral("/log/cupsd.out"));
    // -f keeps cupsd in the foreground, so m_cupsd follows the daemon itself and state() and
    // terminate() act on it.
    m_cupsd.start(QString::fromLatin1(kCupsd), {QStringLiteral("-f"), QStringLiteral("-c"), d + QStringLiteral("/conf/cupsd.conf"),
                                                 QStringLiteral("-s"), d + QStringLiteral("/conf/cups-files.conf")});
    if (!m_cupsd.waitForStarted(10000))
        throw std::runtime_error("cupsd did not start");
    // Up once it answers on its socket.
    QDeadlineTimer deadline(20000);
    // The deadline is looked at after a failed query, so lpstat is asked at least once, and a
    // query begun just before 20 seconds can still use its own 5.
    for (;;) {
        QProcess stat;
        stat.start(program(QStringLiteral("lpstat")), {QStringLiteral("-r")});
        stat.waitForFinished(5000);
        // A stopped scheduler is reported as "is not running", which does not contain this text.
        if (QString::fromUtf8(stat.readAllStandardOutput()).contains(QLatin1String("is running")))
            break;
        if (deadline.hasExpired() || m_cupsd.state() != QProcess::Running)
            throw std::runtime_error(("cupsd did not come up: " + errorLog()).toStdString());
        QThread::msleep(50);
    }
}

PrivateCups::~PrivateCups() { stop(); }

// Also runs after a failed start(): with no process running the waits return at once, and
// CUPS_SERVER is still restored. In the destructor it finishes before m_dir removes the folder
// cupsd works in.
void PrivateCups::stop() {
    m_cupsd.terminate();
    if (!m_cupsd.waitForFinished(10000)) {
        m_cupsd.kill();
        m_cupsd.waitForFinished(5000);
    }
    if (m_hadServer)
        qputenv("CUPS_SERVER", m_oldServer);
    else
        qunsetenv("CUPS_SERVER");
}

QString PrivateCups::socketPath() const { return m_dir.path() + QStringLiteral("/cups.sock"); }

void PrivateCups::admin(const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program(QStringLiteral("lpadmin")), args);
    // waitForFinished also returns false when lpadmin could not be started.
    if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error(("lpadmin " + args.join(' ') + ": " + QString::fromUtf8(p.readAll())).toStdString());
}

// -E has to follow -p: there it enables the queue and makes it accept jobs, while before -p it
// asks for an encrypted connection.
void PrivateCups::addRawQueue(const QString& name, const QString& deviceUri) {
    admin({QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"), deviceUri});
}

void PrivateCups::removeQueue(const QString& name) { admin({QStringLiteral("-x"), name}); }

void PrivateCups::setDefault(const QString& name) { admin({QStringLiteral("-d"), name}); }

// Reads the file afresh on each call and gives an empty string when it cannot be opened, for
// instance before cupsd has created it.
QString PrivateCups::errorLog() const {
    QFile f(m_dir.path() + QStringLiteral("/log/error_log"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace testsupport

/*
 * Runs a temporary database cluster through the project's shell script and a printer simulator as
 * a child process, whose faults are produced with signals. The cluster's folder reaches the script
 * through the environment, and the env file found there after the start is loaded back into this
 * process, so children started later inherit those settings. The printer keeps one port for its
 * whole life, while each launch writes into a new numbered folder; the list of printed boxes is
 * read from all those folders together.
 */
#include "SoakParts.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/stat.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

extern char** environ;

namespace benchsupport {

namespace {

QString sourceDir() { return qEnvironmentVariable("KALDO_SOURCE_DIR", QStringLiteral(KALDO_SOURCE_DIR_DEFAULT)); }

// Binds with port 0 so that the kernel picks a free one, reads the choice back and closes the
// socket so that the simulator can bind it.
quint16 freePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        if (s >= 0)
            ::close(s);
        throw std::runtime_error("no free port for a printer");
    }
    const quint16 port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

QString printerProgram() {
    QStringList candidates;
    const QString bin = qEnvironmentVariable("KALDO_BINARY_DIR");
    if (!bin.isEmpty())
        candidates << bin + QStringLiteral("/apps/printer-sim/printer-sim");
    candidates << QCoreApplication::applicationDirPath() + QStringLiteral("/../apps/printer-sim/printer-sim");
    for (const QString& c : candidates)
        if (QFile::exists(c))
            return QDir(c).absolutePath();
    throw std::runtime_error("printer-sim is not built");
}

}  // namespace

OwnCluster::OwnCluster() {
    char templ[] = "/var/tmp/kaldo-soak.XXXXXX";
    if (!::mkdtemp(templ))
        throw std::runtime_error("no folder for the soak's cluster");
    m_dir = QString::fromLocal8Bit(templ);
    ::chmod(templ, 0755);
    // Set before start(), since the script is a child process and inherits it.
    qputenv("KALDO_PG_DIR", m_dir.toLocal8Bit());
    start();
    QFile env(m_dir + QStringLiteral("/env"));
    if (!env.open(QIODevice::ReadOnly))
        throw std::runtime_error("the soak's cluster wrote no env file");
    // Takes only whole lines such as export PGPORT='5433', which sets PGPORT to 5433; other lines
    // are skipped.
    static const QRegularExpression line(QStringLiteral("^export ([A-Z_]+)='([^']*)'$"));
    for (const QString& l : QString::fromUtf8(env.readAll()).split(QLatin1Char('\n'))) {
        const auto m = line.match(l.trimmed());
        if (m.hasMatch())
            qputenv(m.captured(1).toLatin1().constData(), m.captured(2).toLocal8Bit());
    }
}

// run() throws when the script fails, and an exception leaving a destructor would end the program;
// the removal of the folder is tried either way.
OwnCluster::~OwnCluster() {
    try {
        stop();
    } catch (...) {
    }
    QDir(m_dir).removeRecursively();
}

void OwnCluster::run(const QString& what) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("bash"), {sourceDir() + QStringLiteral("/scripts/db.sh"), what});
    // Waits up to three minutes; output and errors share one channel, so the exception carries
    // both.
    if (!p.waitForFinished(180000) || p.exitCode() != 0)
        throw std::runtime_error(("scripts/db.sh " + what + " failed: " + QString::fromUtf8(p.readAll())).toStdString());
}

void OwnCluster::stop() { run(QStringLiteral("stop")); }
void OwnCluster::start() { run(QStringLiteral("start")); }

// The port is chosen once, so portName() stays the same across restarts.
SoakPrinter::SoakPrinter(const QString& folder) : m_folder(folder), m_port(freePort()) {
    QDir().mkpath(m_folder);
    launch();
}

SoakPrinter::~SoakPrinter() { kill(); }

QString SoakPrinter::portName() const { return QStringLiteral("tcp://127.0.0.1:%1").arg(m_port); }

void SoakPrinter::launch() {
    const QString dir = m_folder + QStringLiteral("/run-%1").arg(++m_runs);
    QDir().mkpath(dir);
    const QByteArray program = printerProgram().toLocal8Bit();
    const QByteArray port = QByteArray::number(m_port);
    const QByteArray folder = dir.toLocal8Bit();
    // Points into the byte arrays above, which must outlive the spawn call.
    const char* argv[] = {program.constData(), "--port", port.constData(), "--dir", folder.constData(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program.constData(), &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        throw std::runtime_error("printer-sim did not start");
    m_pid = pid;
    // Listening once it accepts a connection.
    for (int i = 0; i < 200; ++i) {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(m_port);
        const bool up = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::close(s);
        if (up)
            return;
        // 200 tries with 25 ms pauses give the simulator about five seconds to start listening.
        QThread::msleep(25);
    }
    throw std::runtime_error("printer-sim does not listen");
}

// The guard matters: signalling pid -1 would reach every process this user may signal. waitpid
// reaps the child, so the old process is gone before restart() launches on the same port.
void SoakPrinter::kill() {
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGCONT);
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

void SoakPrinter::restart() {
    kill();
    launch();
}

void SoakPrinter::freeze() {
    if (m_pid > 0)
        ::kill(m_pid, SIGSTOP);
}

void SoakPrinter::thaw() {
    if (m_pid > 0)
        ::kill(m_pid, SIGCONT);
}

// A box printed twice is listed twice, and the order is that of the directory walk, not of
// printing.
QStringList SoakPrinter::printedBoxes() const {
    // A label is out once its end (^XZ) arrived; the box number is its barcode.
    static const QRegularExpression barcode(QStringLiteral("\\^BC[^\\^]*\\^FD([^\\^]+)\\^FS"));
    QStringList out;
    QDirIterator it(m_folder, {QStringLiteral("job-*.zpl")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QStringList labels = QString::fromUtf8(f.readAll()).split(QStringLiteral("^XZ"));
        // The piece after the last ^XZ is never a finished label, so the loop stops before it: a
        // file with one whole label and half of a second splits into two pieces and yields at most
        // one box number.
        for (int i = 0; i + 1 < labels.size(); ++i) {
            const auto m = barcode.match(labels[i]);
            if (labels[i].contains(QStringLiteral("^XA")) && m.hasMatch())
                out << m.captured(1);
        }
    }
    return out;
}

}  // namespace benchsupport

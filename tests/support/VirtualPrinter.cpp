/*
 * Runs the printer-sim program as a child process and follows it from two sides: the lines it
 * prints and the files it leaves in the temporary folder. Output passes through m_buffer, which
 * linesUntil cuts into lines; waitLine and nextJob build on it, so a line taken or skipped by one
 * of them is gone for the others. jobCount, jobsAtLeast and printed look at the folder and leave
 * the output alone. The constructor consumes the start-up lines first, because the port is learned
 * from them.
 */
#include "support/VirtualPrinter.h"

#include <QElapsedTimer>
#include <QThread>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <stdexcept>

namespace testsupport {

// The build folder named by KALDO_BINARY_DIR is tried before the place relative to the running
// test; the first executable found wins.
QString printerSimProgram() {
    QStringList candidates;
    const QString bin = qEnvironmentVariable("KALDO_BINARY_DIR");
    if (!bin.isEmpty())
        candidates << bin + QStringLiteral("/apps/printer-sim/printer-sim");
    candidates << QCoreApplication::applicationDirPath() + QStringLiteral("/../apps/printer-sim/printer-sim");
    for (const QString& c : candidates)
        if (QFileInfo(c).isExecutable())
            return QFileInfo(c).absoluteFilePath();
    return {};
}

QString printerSimCtlProgram() {
    const QString sim = printerSimProgram();
    if (sim.isEmpty())
        return {};
    const QString ctl = QFileInfo(sim).absolutePath() + QStringLiteral("/printer-sim-ctl");
    return QFileInfo(ctl).isExecutable() ? ctl : QString();
}

VirtualPrinter::VirtualPrinter(const QStringList& options) {
    const QString program = printerSimProgram();
    if (program.isEmpty())
        throw std::runtime_error("printer-sim is not built");
    if (!m_dir.isValid())
        throw std::runtime_error("no temporary folder for the virtual printer");
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Port 0 lets the system pick a free port, so printers running side by side do not collide;
    // the number is read back from the first line.
    QStringList args{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--dir"), m_dir.path(),
                     QStringLiteral("--control"), controlSocket()};
    // A test waits for no drain speed unless it asks for one.
    if (!options.contains(QStringLiteral("--drain-rate")))
        args << QStringLiteral("--instant-drain");
    m_process.start(program, args + options);
    if (!m_process.waitForStarted(10000))
        throw std::runtime_error("printer-sim did not start");
    static const QRegularExpression first(QStringLiteral("^listening on 127\\.0\\.0\\.1:(\\d+)$"));
    // waitLine answers with an empty string on a timeout, which fails the match too, so one check
    // covers both cases.
    const auto m = first.match(waitLine(QStringLiteral("listening on ")));
    if (!m.hasMatch())
        throw std::runtime_error("printer-sim did not say where it listens");
    m_port = quint16(m.captured(1).toUInt());
    // Takes the remaining start-up lines out of the way of later readers.
    waitLine(QStringLiteral("jobs in "));
    waitLine(QStringLiteral("control socket "));
}

VirtualPrinter::~VirtualPrinter() {
    // The program gets 5 seconds to end by itself before it is killed. Waiting here also means it
    // has ended before m_dir removes the folder.
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString VirtualPrinter::portName() const { return QStringLiteral("tcp://127.0.0.1:%1").arg(m_port); }

QString VirtualPrinter::waitLine(const QString& prefix, int timeoutMs) {
    const QStringList lines = linesUntil(prefix, timeoutMs);
    // After a timeout linesUntil still returns the lines it skipped, so the last one has to be
    // tested for the prefix again.
    return !lines.isEmpty() && lines.last().startsWith(prefix) ? lines.last() : QString();
}

QStringList VirtualPrinter::linesUntil(const QString& prefix, int timeoutMs) {
    QStringList lines;
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // What an event loop of the test already read is not announced again.
        m_buffer += m_process.readAllStandardOutput();
        qsizetype end;
        // Only whole lines are cut off. An unfinished one stays in m_buffer until its newline
        // arrives, and lines after a match stay for the next call.
        while ((end = m_buffer.indexOf('\n')) >= 0) {
            lines << QString::fromUtf8(m_buffer.left(end)).trimmed();
            m_buffer.remove(0, end + 1);
            if (lines.last().startsWith(prefix))
                return lines;
        }
        if (deadline.hasExpired() || m_process.state() != QProcess::Running)
            return lines;
        // The floor of 1 ms keeps the argument above zero; a negative one would wait without
        // limit.
        if (m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            m_buffer += m_process.readAllStandardOutput();
    }
}

std::optional<QByteArray> VirtualPrinter::nextJob(int timeoutMs) {
    // For "job 3: 120 bytes from x -> /tmp/a/job-000003.zpl (reset)" the capture is the path
    // alone: the lazy group leaves the optional suffix out.
    static const QRegularExpression job(QStringLiteral("^job \\d+: \\d+ bytes from \\S+ -> (.+?)( \\(reset\\))?$"));
    const auto m = job.match(waitLine(QStringLiteral("job "), timeoutMs));
    if (!m.hasMatch())
        return std::nullopt;
    QFile f(m.captured(1));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

void VirtualPrinter::discardOutput() {
    m_process.waitForReadyRead(0);
    m_process.readAllStandardOutput();
    m_buffer.clear();
}

QStringList VirtualPrinter::printed() const {
    QFile f(m_dir.filePath(QStringLiteral("printed.txt")));
    QStringList out;
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        // Keeps lines of exactly three tab-separated fields and drops the first field. The empty
        // piece after the last newline has one field and falls out here.
        if (fields.size() == 3)
            out << QString::fromUtf8(fields[1] + '\t' + fields[2]);
    }
    return out;
}

QString VirtualPrinter::control(const QString& command) const {
    QProcess ctl;
    ctl.start(printerSimCtlProgram(), {QStringLiteral("--socket"), controlSocket(), command});
    if (!ctl.waitForFinished(10000))
        return QStringLiteral("printer-sim-ctl did not finish");
    return QString::fromUtf8(ctl.readAllStandardOutput() + ctl.readAllStandardError()).trimmed();
}

int VirtualPrinter::jobCount() const {
    return int(QDir(m_dir.path()).entryList({QStringLiteral("job-??????.zpl")}, QDir::Files).size());
}

int VirtualPrinter::jobsAtLeast(int n, int timeoutMs) const {
    // Counts once before any sleep, so jobs already stored return at once; the result can be
    // greater than n.
    QElapsedTimer t;
    t.start();
    int have = jobCount();
    while (have < n && t.elapsed() < timeoutMs) {
        QThread::msleep(1);
        have = jobCount();
    }
    return have;
}

}  // namespace testsupport

#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

namespace testsupport {

// The printer-sim program of the build (empty when it was not built).
QString printerSimProgram();

// printer-sim-ctl of the build (empty when it was not built).
QString printerSimCtlProgram();

// A virtual label printer (printer-sim) on a free port of 127.0.0.1, keeping its jobs
// in a temporary folder of its own, with a control socket there; stopped at the end.
// Its labels come out at once unless the options give a "--drain-rate".
class VirtualPrinter {
public:
    // Extra options: "--preview", "--refuse", "--reset-after", "N", "--stop-reading",
    // "--keep-open", "--no-status", "--drain-rate", "N", "--state", "NAME", ...
    // Throws std::runtime_error when the program is missing or does not start.
    explicit VirtualPrinter(const QStringList& options = {});
    ~VirtualPrinter();
    VirtualPrinter(const VirtualPrinter&) = delete;
    VirtualPrinter& operator=(const VirtualPrinter&) = delete;

    quint16 port() const { return m_port; }
    // The station's port name for this printer: "tcp://127.0.0.1:<port>".
    QString portName() const;
    QString folder() const { return m_dir.path(); }

    // The next line the printer prints that starts with prefix (earlier lines that do
    // not are skipped); empty when none came within the time.
    QString waitLine(const QString& prefix, int timeoutMs = 10000);
    // Every line up to and including the next one that starts with prefix; the lines
    // so far (without such a line) when none came within the time.
    QStringList linesUntil(const QString& prefix, int timeoutMs = 10000);
    // The bytes of the next job the printer stored; nothing when none came in time.
    std::optional<QByteArray> nextJob(int timeoutMs = 10000);
    // Drops what the printer has printed so far without waiting (a long run must keep
    // its output pipe from filling up).
    void discardOutput();
    // Jobs stored so far (job-*.zpl files).
    int jobCount() const;
    // Labels that came out so far ("job-000001.zpl<TAB>1" each, in order).
    QStringList printed() const;
    // Runs printer-sim-ctl with the command ("pause", "ready", ...) on this printer;
    // its answer ("state pause"), or the error it printed.
    QString control(const QString& command) const;
    QString controlSocket() const { return m_dir.filePath(QStringLiteral("control.sock")); }
    // Jobs stored once there are n of them, or what there is after the time: the
    // printer stores a job when the sender has closed its connection.
    int jobsAtLeast(int n, int timeoutMs = 2000) const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    QByteArray m_buffer;
};

}  // namespace testsupport

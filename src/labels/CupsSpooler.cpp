/*
 * Sends jobs to CUPS and works out which queue is current. A JobOutput carries one job: open()
 * creates it and starts its document, write() streams the data, finish() marks it complete and
 * close() submits it, or cancels it when finish() was not called. The selection in g_current is
 * shared by the whole process and guarded by its mutex; while it is empty the spooler's default
 * queue stands in.
 */
#include "labels/CupsSpooler.h"

#include <QMutex>
#include <QMutexLocker>

#include <cups/cups.h>

namespace labels::spooler {

namespace {

// The selection a raw job made; empty while the default queue is current. The print
// lock already serialises its users; the mutex only keeps stray readers well-defined.
QMutex g_currentLock;
QString g_current;

QString lastCupsError() { return QString::fromUtf8(cupsLastErrorString()); }

// Success with ignored or conflicting attributes still counts as success; only codes above those
// are failures.
bool failed(ipp_status_t s) { return s > IPP_STATUS_OK_CONFLICTING; }

// A spooler that stops answering is given up after the write time-out.
int giveUp(http_t*, void*) { return 0; }

// Owns one HTTP connection. It cannot be copied, since two owners would both close the same
// handle.
struct Connection {
    http_t* http = nullptr;
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { reset(); }
    void reset() {
        if (http)
            httpClose(http);
        http = nullptr;
    }
    // On failure http stays null and error says why.
    bool open(const PrinterTimeouts& t, QString& error) {
        // The server is looked up afresh for every job (CUPS_SERVER, client.conf), so a
        // changed setting applies without restarting the station.
        cupsSetServer(nullptr);
        const char* server = cupsServer();
        http = httpConnect2(server, ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, t.connectMs, nullptr);
        if (!http) {
            error = QStringLiteral("print spooler %1: %2").arg(QString::fromLocal8Bit(server), lastCupsError());
            return false;
        }
        // The time-out is given in seconds; dividing by 1000.0 keeps the fraction, so 2500 ms
        // becomes 2.5.
        httpSetTimeout(http, t.writeMs / 1000.0, giveUp, nullptr);
        return true;
    }
};

// Uses a connection of its own, because the job's was dropped with a request possibly half sent.
// The outcome is not reported, so the caller's first error stands.
void cancelJob(const QString& queue, int job, const PrinterTimeouts& t) {
    Connection c;
    QString ignored;
    if (job > 0 && c.open(t, ignored))
        cupsCancelJob2(c.http, queue.toUtf8().constData(), job, 0);
}

// m_conn.http doubles as the mark of a job in progress: it is null before open() and again after
// close() or abandon(). That is why write() then refuses and a repeated close(), the destructor's
// included, does nothing.
class JobOutput final : public PrinterOutput {
public:
    JobOutput(QString queue, JobFormat format, QString title, PrinterTimeouts timeouts)
        : m_queue(std::move(queue)), m_format(format), m_title(std::move(title)), m_timeouts(timeouts) {}
    ~JobOutput() override { close(); }

    bool open() override {
        if (m_queue.isEmpty()) {
            m_error = QStringLiteral("no printer");
            return false;
        }
        if (!m_conn.open(m_timeouts, m_error))
            return false;
        const QByteArray queue = m_queue.toUtf8();
        const QByteArray title = m_title.toUtf8();
        m_job = cupsCreateJob(m_conn.http, queue.constData(), title.constData(), 0, nullptr);
        // From a positive number on, the job exists in the spooler, so later failures must go
        // through abandon() and not just drop the connection.
        if (m_job <= 0) {
            m_error = QStringLiteral("create job on %1: %2").arg(m_queue, lastCupsError());
            m_conn.reset();
            return false;
        }
        const char* format = m_format == JobFormat::Raw ? CUPS_FORMAT_RAW : CUPS_FORMAT_TEXT;
        if (cupsStartDocument(m_conn.http, queue.constData(), m_job, title.constData(), format, 1) != HTTP_STATUS_CONTINUE) {
            // The error text is taken before abandon(), whose own CUPS calls could replace the
            // last error.
            m_error = QStringLiteral("start document on %1: %2").arg(m_queue, lastCupsError());
            abandon();
            return false;
        }
        return true;
    }

    bool write(const QByteArray& data) override {
        if (!m_conn.http)
            return false;
        if (cupsWriteRequestData(m_conn.http, data.constData(), size_t(data.size())) != HTTP_STATUS_CONTINUE) {
            m_error = QStringLiteral("send to %1: %2").arg(m_queue, lastCupsError());
            // The job is left as it is here; close() cancels it as long as finish() has not been
            // called.
            return false;
        }
        return true;
    }

    bool finish() override {
        // Nothing is sent yet: whether the spooler accepts the job is known only from the result
        // of close().
        m_finished = m_conn.http != nullptr;
        return m_finished;
    }

    bool close() override {
        if (!m_conn.http)
            return true;
        if (!m_finished) {
            abandon();
            // Giving up an unfinished job is no failure of its own; an earlier error stays in
            // m_error.
            return true;
        }
        const ipp_status_t s = cupsFinishDocument(m_conn.http, m_queue.toUtf8().constData());
        if (failed(s)) {
            m_error = QStringLiteral("submit job %1 on %2: %3").arg(m_job).arg(m_queue, lastCupsError());
            // A job the spooler turned down would wait there without its document.
            abandon();
            return false;
        }
        m_conn.reset();
        return true;
    }

private:
    // Drops the request in progress and cancels the job, so no half label prints.
    void abandon() {
        // m_job is cleared last because cancelJob() still needs it.
        m_conn.reset();
        cancelJob(m_queue, m_job, m_timeouts);
        m_job = 0;
    }

    QString m_queue;
    JobFormat m_format;
    QString m_title;
    PrinterTimeouts m_timeouts;
    Connection m_conn;
    int m_job = 0;
    bool m_finished = false;
};

}  // namespace

bool queues(QStringList& names, QString& defaultQueue, const PrinterTimeouts& timeouts, QString& error) {
    names.clear();
    defaultQueue.clear();
    Connection c;
    if (!c.open(timeouts, error))
        return false;
    cups_dest_t* dests = nullptr;
    const int n = cupsGetDests2(c.http, &dests);
    const ipp_status_t s = cupsLastError();
    // A count of 0 can mean a failure or a spooler without printers. NOT_FOUND belongs to the
    // second case and gives an empty list with a true result.
    if (n == 0 && failed(s) && s != IPP_STATUS_ERROR_NOT_FOUND) {
        error = QStringLiteral("list printers: %1").arg(lastCupsError());
        cupsFreeDests(n, dests);
        return false;
    }
    for (int i = 0; i < n; ++i) {
        // An instance is a saved set of options for a queue, not a queue of its own, so it would
        // repeat the name.
        if (dests[i].instance)
            continue;
        const QString name = QString::fromUtf8(dests[i].name);
        names << name;
        if (dests[i].is_default)
            defaultQueue = name;
    }
    cupsFreeDests(n, dests);
    return true;
}

QString currentPrinter(const PrinterTimeouts& timeouts, QString& error) {
    {
        // The lock ends with this block, so a slow spooler does not hold up others who need the
        // selection.
        QMutexLocker lock(&g_currentLock);
        if (!g_current.isEmpty())
            return g_current;
    }
    QStringList names;
    QString byDefault;
    if (!queues(names, byDefault, timeouts, error))
        return {};
    if (byDefault.isEmpty())
        error = QStringLiteral("the print spooler has no default printer");
    return byDefault;
}

void setCurrentPrinter(const QString& queue) {
    QMutexLocker lock(&g_currentLock);
    g_current = queue;
}

// The first queue matching the fragment wins and becomes the selection; without a match an earlier
// selection stays, and failing that the default is returned. The default is not stored, so a later
// change of it in the spooler still takes effect.
QString selectPrinter(const QString& fragment, const PrinterTimeouts& timeouts, QString& error) {
    QStringList names;
    QString byDefault;
    if (!queues(names, byDefault, timeouts, error))
        return {};
    QMutexLocker lock(&g_currentLock);
    const QString match = matchQueue(names, fragment);
    if (!match.isEmpty())
        g_current = match;
    if (!g_current.isEmpty())
        return g_current;
    if (byDefault.isEmpty())
        error = QStringLiteral("no printer named like \"%1\" and no default printer").arg(fragment);
    return byDefault;
}

QString matchQueue(const QStringList& names, const QString& fragment) {
    // Every name contains the empty string, so without this check a blank fragment would select
    // the first queue.
    if (fragment.isEmpty())
        return {};
    const QString wanted = fragment.toUpper();
    // The spooler's order decides: "label" picks "LABEL-A" from "Office", "LABEL-A", "LABEL-B".
    for (const QString& n : names)
        if (n.toUpper().contains(wanted))
            return n;
    return {};
}

std::unique_ptr<PrinterOutput> jobOutput(const QString& queue, JobFormat format, const QString& title,
                                         const PrinterTimeouts& timeouts) {
    // The spooler is not contacted here; an empty queue name or a dead server shows up in open().
    return std::make_unique<JobOutput>(queue, format, title, timeouts);
}

}  // namespace labels::spooler

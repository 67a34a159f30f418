#include "labels/PrinterOutput.h"

#include "core/Settings.h"
#include "devices/SerialPort.h"
#include "labels/PrinterStatusBoard.h"
#include "labels/TcpPrinterLink.h"

#include <QRegularExpression>

#include <cerrno>
#include <chrono>
#include <cstring>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace labels {

namespace {

using Clock = std::chrono::steady_clock;

int settingMs(const char* name, int fallback) {
    bool ok = false;
    const int v = core::setting(QString::fromLatin1(name)).toInt(&ok);
    return ok && v > 0 ? v : fallback;
}

int remainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

QString systemError(const char* what, int err = errno) {
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(err)));
}

// Waits for the events on fd; 0 on time-out, -1 on error (errno set), else revents.
int waitFor(int fd, short events, int timeoutMs) {
    pollfd p{fd, events, 0};
    for (;;) {
        const int r = ::poll(&p, 1, timeoutMs);
        if (r < 0 && errno == EINTR)
            continue;
        return r <= 0 ? r : p.revents;
    }
}

// Writes everything to a non-blocking descriptor; a descriptor that takes nothing for
// timeoutMs fails (with *sysErr 0), as does a system error (in *sysErr). Sockets never
// raise SIGPIPE.
bool writeAll(int fd, const QByteArray& data, int timeoutMs, bool socket, QString& error, qsizetype* written = nullptr,
              int* sysErr = nullptr) {
    if (sysErr)
        *sysErr = 0;
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = socket ? ::send(fd, p, size_t(left), MSG_NOSIGNAL) : ::write(fd, p, size_t(left));
        if (n > 0) {
            p += n;
            left -= n;
            if (written)
                *written += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            if (sysErr)
                *sysErr = errno;
            error = systemError("write");
            return false;
        }
        const int r = waitFor(fd, POLLOUT, timeoutMs);
        if (r == 0) {
            error = QStringLiteral("the printer took no data for %1 ms").arg(timeoutMs);
            return false;
        }
        if (r < 0) {
            error = systemError("poll");
            return false;
        }
        if ((r & (POLLERR | POLLHUP | POLLNVAL)) && !(r & POLLOUT)) {
            int err = 0;
            socklen_t len = sizeof err;
            if (socket && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err != 0) {
                if (sysErr)
                    *sysErr = err;
                error = systemError("write", err);
            }
            else
                error = QStringLiteral("write: the device hung up");
            return false;
        }
    }
    return true;
}

// A file or a local device (parallel port, serial port), opened for writing.
class DescriptorOutput final : public PrinterOutput {
public:
    DescriptorOutput(QString path, bool device, int writeMs)
        : m_path(std::move(path)), m_device(device), m_writeMs(writeMs) {}
    ~DescriptorOutput() override { close(); }

    bool open() override {
        // Devices are never created: an absent LPT or COM device must not turn into a
        // plain file under /dev.
        int flags = O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
        if (!m_device)
            flags |= O_CREAT;
        m_fd = ::open(m_path.toLocal8Bit().constData(), flags, 0666);
        if (m_fd < 0) {
            m_error = systemError(qPrintable(m_path));
            return false;
        }
        // A plain file is cut to what was written when it is closed, not emptied here:
        // ext4 flushes a file emptied and written again on close, which costs
        // milliseconds per label.
        struct stat st {};
        m_regular = ::fstat(m_fd, &st) == 0 && S_ISREG(st.st_mode);
        m_written = 0;
        // A serial line would turn LF into CR LF; printer bytes go out as they are.
        termios t{};
        m_tty = ::isatty(m_fd);
        if (m_tty && ::tcgetattr(m_fd, &t) == 0 && (t.c_oflag & OPOST)) {
            t.c_oflag &= ~tcflag_t(OPOST);
            ::tcsetattr(m_fd, TCSANOW, &t);
        }
        m_finished = false;
        return true;
    }

    bool write(const QByteArray& data) override {
        if (m_fd < 0)
            return false;
        qsizetype done = 0;
        const bool ok = writeAll(m_fd, data, m_writeMs, false, m_error, &done);
        m_written += done;
        return ok;
    }

    // A serial line has the label once it left the port's queue; a line held by flow
    // control fails instead of holding the print lock.
    bool finish() override {
        if (m_fd < 0)
            return false;
        const auto deadline = Clock::now() + std::chrono::milliseconds(m_writeMs);
        int pending = 0;
        while (m_tty && ::ioctl(m_fd, TIOCOUTQ, &pending) == 0 && pending > 0) {
            if (Clock::now() >= deadline) {
                m_error = QStringLiteral("the printer took no data for %1 ms").arg(m_writeMs);
                return false;
            }
            ::poll(nullptr, 0, 10);
        }
        m_finished = true;
        return true;
    }

    bool close() override {
        if (m_fd < 0)
            return true;
        const int fd = m_fd;
        m_fd = -1;
        // Closing a serial line waits for its queue to drain: an abandoned job's bytes
        // are dropped so the close cannot hang.
        if (m_tty && !m_finished)
            ::tcflush(fd, TCOFLUSH);
        bool ok = true;
        if (m_regular && ::ftruncate(fd, off_t(m_written)) != 0) {
            m_error = systemError("truncate");
            ok = false;
        }
        if (::close(fd) != 0 && errno != EINTR) {
            m_error = systemError("close");
            ok = false;
        }
        return ok;
    }

private:
    QString m_path;
    bool m_device;
    int m_writeMs;
    int m_fd = -1;
    bool m_regular = false;
    bool m_tty = false;
    bool m_finished = false;
    qint64 m_written = 0;
};

// A raw network printer (the plants' port 9100). The kernel takes a label's bytes
// whether or not the printer reads them, so the end of the job is judged on what the
// printer did with them.
// - A printer that answers the host status query (the status board knows it so) is
//   asked on the job's connection before the label (not ready: nothing is sent) and
//   after it, until the formats it holds are back to what they were before: then the
//   label is out. Turning not ready, or silent, with the label still held cancels what
//   it holds, so the label cannot come out later on another box.
// - Any other printer: every byte acknowledged (the socket's send queue drained) and
//   no reset within the grace time is a printed job, whether the printer then closes
//   its side or keeps the connection open; a refusal, a reset, or a queue that does
//   not drain within the write time-out is a failure.
class TcpOutput final : public PrinterOutput {
public:
    TcpOutput(QString portName, tcplink::Address address, PrinterTimeouts timeouts)
        : m_portName(std::move(portName)), m_address(std::move(address)), m_timeouts(timeouts) {}
    ~TcpOutput() override { close(); }

    bool open() override {
        m_fd = tcplink::connect(m_address, m_timeouts.connectMs, m_error);
        if (m_fd < 0) {
            m_fault = PrinterFault::NotOpened;
            return false;
        }
        m_withStatus = printerStatusBoard().support(m_portName) == PrinterStatusBoard::Support::Answers;
        if (!m_withStatus)
            return true;
        HostStatus status;
        if (!ask(status))
            return false;
        if (!status.ready())
            return notReady(status.notReadyText(), false);
        m_formatsBefore = status.formatsInBuffer;
        return true;
    }

    bool write(const QByteArray& data) override {
        if (m_fd < 0)
            return false;
        int err = 0;
        if (!writeAll(m_fd, data, m_timeouts.writeMs, true, m_error, nullptr, &err)) {
            // A printer that stops taking bytes leaves them unconfirmed.
            m_fault = err == ECONNRESET || err == EPIPE ? PrinterFault::Reset
                      : err == 0                        ? PrinterFault::Unconfirmed
                                                        : PrinterFault::Failed;
            return false;
        }
        m_sent = true;
        return true;
    }

    bool finish() override {
        if (m_fd < 0)
            return false;
        return m_withStatus ? untilOut() : untilAcknowledged();
    }

    bool close() override {
        if (m_fd < 0)
            return true;
        if (!m_finished) {
            // An abandoned job is cut off at once, not left to drain.
            linger l{1, 0};
            ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        }
        ::close(m_fd);
        m_fd = -1;
        return true;
    }

private:
    // Asks the host status on the job's connection; false (with the fault) when the
    // printer did not answer or cut the connection.
    bool ask(HostStatus& status) {
        switch (tcplink::queryStatus(m_fd, m_timeouts.statusMs, status, m_error)) {
        case tcplink::Reply::Answered:
            printerStatusBoard().answered(m_portName, status);
            return true;
        case tcplink::Reply::NoAnswer:
            printerStatusBoard().notReady(m_portName, estadoimpressora::naoResponde());
            // A printer that does not answer may not read the cancel before the label.
            m_labelMayComeOut = m_sent;
            return notReady(estadoimpressora::naoResponde(), m_sent);
        case tcplink::Reply::Broken:
            m_fault = PrinterFault::Reset;
            return false;
        }
        return false;
    }

    // The printer does not print: whatever it holds of ours is cancelled.
    bool notReady(const QString& text, bool cancel) {
        if (cancel) {
            QString ignored;
            tcplink::sendAll(m_fd, HostStatus::kCancelAll, m_timeouts.statusMs, ignored);
        }
        m_fault = PrinterFault::NotReady;
        m_printerState = text;
        // Closed normally, so that the cancel reaches the printer.
        m_finished = cancel;
        if (m_error.isEmpty())
            m_error = text;
        return false;
    }

    // Asks until the label has left the printer's buffer, within the write time-out.
    bool untilOut() {
        const auto deadline = Clock::now() + std::chrono::milliseconds(m_timeouts.writeMs);
        int pauseMs = 1;
        for (;;) {
            HostStatus status;
            if (!ask(status))
                return false;
            if (status.drainedTo(m_formatsBefore)) {
                m_finished = true;
                return true;
            }
            if (!status.ready())
                return notReady(status.notReadyText(), true);
            const int left = remainingMs(deadline);
            if (left == 0) {
                m_error = QStringLiteral("the printer still held the label after %1 ms").arg(m_timeouts.writeMs);
                printerStatusBoard().notReady(m_portName, estadoimpressora::naoResponde());
                return notReady(estadoimpressora::naoResponde(), true);
            }
            ::poll(nullptr, 0, qMin(pauseMs, left));
            pauseMs = qMin(pauseMs * 2, 50);
        }
    }

    bool untilAcknowledged() {
        if (::shutdown(m_fd, SHUT_WR) != 0) {
            const int err = errno;
            m_error = systemError("shutdown", err);
            // A connection the printer already reset is no longer connected at all.
            m_fault = err == ECONNRESET || err == EPIPE || err == ENOTCONN ? PrinterFault::Reset : PrinterFault::Failed;
            return false;
        }
        // Every byte (and our end of job) acknowledged by the printer.
        const auto deadline = Clock::now() + std::chrono::milliseconds(m_timeouts.writeMs);
        for (;;) {
            int pending = 0;
            if (::ioctl(m_fd, TIOCOUTQ, &pending) != 0) {
                m_error = systemError("send queue");
                m_fault = PrinterFault::Failed;
                return false;
            }
            if (pending == 0)
                break;
            const int left = remainingMs(deadline);
            if (left == 0) {
                m_error = QStringLiteral("the printer did not acknowledge %1 bytes within %2 ms").arg(pending).arg(m_timeouts.writeMs);
                m_fault = PrinterFault::Unconfirmed;
                return false;
            }
            if (waitFor(m_fd, POLLIN, qMin(left, 5)) > 0 && !readBack())
                return false;
        }
        // A printer that rejects the job resets the connection at once; one that closes
        // its side has ended the job.
        const auto grace = Clock::now() + std::chrono::milliseconds(m_timeouts.graceMs);
        while (!m_peerClosed) {
            const int r = waitFor(m_fd, POLLIN, remainingMs(grace));
            if (r == 0)
                break;
            if (r < 0) {
                m_error = systemError("poll");
                m_fault = PrinterFault::Failed;
                return false;
            }
            if (!readBack())
                return false;
        }
        m_finished = true;
        return true;
    }

    // Reads what the printer sent; false (with the fault) when the connection was reset.
    // Whatever the printer reports unasked (status text) is not ours to read.
    bool readBack() {
        char sink[512];
        for (;;) {
            const ssize_t n = ::recv(m_fd, sink, sizeof sink, MSG_DONTWAIT);
            if (n > 0)
                continue;
            if (n == 0) {
                m_peerClosed = true;
                return true;
            }
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return true;
            m_error = systemError("read");
            m_fault = errno == ECONNRESET || errno == EPIPE ? PrinterFault::Reset : PrinterFault::Failed;
            return false;
        }
    }

    QString m_portName;
    tcplink::Address m_address;
    PrinterTimeouts m_timeouts;
    int m_fd = -1;
    bool m_withStatus = false;
    int m_formatsBefore = 0;
    bool m_sent = false;
    bool m_finished = false;
    bool m_peerClosed = false;
};

}  // namespace

PrinterTimeouts PrinterTimeouts::fromSettings() {
    PrinterTimeouts t;
    t.connectMs = settingMs("KALDO_PRINTER_CONNECT_MS", t.connectMs);
    t.writeMs = settingMs("KALDO_PRINTER_WRITE_MS", t.writeMs);
    t.graceMs = settingMs("KALDO_PRINTER_GRACE_MS", t.graceMs);
    t.statusMs = settingMs("KALDO_PRINTER_STATUS_MS", t.statusMs);
    return t;
}

QString lptDevicePath(const QString& portName) {
    static const QRegularExpression lpt(QStringLiteral("^LPT([1-9][0-9]*)$"), QRegularExpression::CaseInsensitiveOption);
    const auto m = lpt.match(portName);
    if (!m.hasMatch())
        return {};
    const int n = m.captured(1).toInt();
    const QString own = core::setting(QStringLiteral("KALDO_LPT%1").arg(n));
    return own.isEmpty() ? QStringLiteral("/dev/usb/lp%1").arg(n - 1) : own;
}

std::unique_ptr<PrinterOutput> portOutput(const QString& portName, const PrinterTimeouts& timeouts) {
    static const QRegularExpression com(QStringLiteral("^COM[1-9][0-9]*$"), QRegularExpression::CaseInsensitiveOption);
    if (const auto address = tcplink::address(portName))
        return std::make_unique<TcpOutput>(portName, *address, timeouts);
    const QString lpt = lptDevicePath(portName);
    if (!lpt.isEmpty())
        return std::make_unique<DescriptorOutput>(lpt, true, timeouts.writeMs);
    if (com.match(portName).hasMatch())
        return std::make_unique<DescriptorOutput>(devices::SerialDevicePath(portName), true, timeouts.writeMs);
    return std::make_unique<DescriptorOutput>(portName, false, timeouts.writeMs);
}

}  // namespace labels

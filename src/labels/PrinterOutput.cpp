#include "labels/PrinterOutput.h"

#include "core/Settings.h"
#include "devices/SerialPort.h"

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
// timeoutMs fails. Sockets never raise SIGPIPE.
bool writeAll(int fd, const QByteArray& data, int timeoutMs, bool socket, QString& error, qsizetype* written = nullptr,
              bool* stalled = nullptr) {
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
            error = systemError("write");
            return false;
        }
        const int r = waitFor(fd, POLLOUT, timeoutMs);
        if (r == 0) {
            error = QStringLiteral("the printer took no data for %1 ms").arg(timeoutMs);
            if (stalled)
                *stalled = true;
            return false;
        }
        if (r < 0) {
            error = systemError("poll");
            return false;
        }
        if ((r & (POLLERR | POLLHUP | POLLNVAL)) && !(r & POLLOUT)) {
            int err = 0;
            socklen_t len = sizeof err;
            if (socket && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err != 0)
                error = systemError("write", err);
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
        m_sent = 0;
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
        m_sent += done;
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
// whether or not the printer reads them, so the job counts as delivered only when
// the printer, having read everything, closes its side.
class TcpOutput final : public PrinterOutput {
public:
    TcpOutput(QString host, QString port, PrinterTimeouts timeouts)
        : m_host(std::move(host)), m_port(std::move(port)), m_timeouts(timeouts) {}
    ~TcpOutput() override { close(); }

    bool open() override {
        m_sent = 0;
        m_unconfirmed = false;
        bool ok = false;
        const int port = m_port.toInt(&ok);
        if (m_host.isEmpty() || !ok || port < 1 || port > 65535) {
            m_error = QStringLiteral("no printer address in the port name");
            return false;
        }
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_NUMERICSERV;
        addrinfo* list = nullptr;
        const int gai = ::getaddrinfo(m_host.toLocal8Bit().constData(), m_port.toLatin1().constData(), &hints, &list);
        if (gai != 0) {
            m_error = QStringLiteral("%1: %2").arg(m_host, QString::fromLocal8Bit(::gai_strerror(gai)));
            return false;
        }
        const auto deadline = Clock::now() + std::chrono::milliseconds(m_timeouts.connectMs);
        for (addrinfo* a = list; a && m_fd < 0; a = a->ai_next)
            connectTo(a, deadline);
        ::freeaddrinfo(list);
        return m_fd >= 0;
    }

    bool write(const QByteArray& data) override {
        if (m_fd < 0)
            return false;
        qsizetype done = 0;
        bool stalled = false;
        const bool ok = writeAll(m_fd, data, m_timeouts.writeMs, true, m_error, &done, &stalled);
        m_sent += done;
        if (stalled && m_sent > 0)
            m_unconfirmed = true;
        return ok;
    }

    bool finish() override {
        if (m_fd < 0)
            return false;
        if (::shutdown(m_fd, SHUT_WR) != 0) {
            m_error = systemError("shutdown");
            return false;
        }
        const auto deadline = Clock::now() + std::chrono::milliseconds(m_timeouts.writeMs);
        char sink[512];
        for (;;) {
            const int r = waitFor(m_fd, POLLIN, remainingMs(deadline));
            if (r == 0) {
                m_error = QStringLiteral("the printer did not end the job within %1 ms").arg(m_timeouts.writeMs);
                m_unconfirmed = true;
                return false;
            }
            if (r < 0) {
                m_error = systemError("poll");
                return false;
            }
            const ssize_t n = ::recv(m_fd, sink, sizeof sink, 0);
            if (n == 0) {
                m_finished = true;
                return true;
            }
            if (n < 0 && errno != EINTR && errno != EAGAIN) {
                m_error = systemError("read");
                return false;
            }
            // Whatever the printer reports meanwhile (status text) is not ours to read.
        }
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
    void connectTo(const addrinfo* a, Clock::time_point deadline) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            m_error = systemError("socket");
            return;
        }
        int err = 0;
        if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            err = errno;
            if (err == EINPROGRESS) {
                const int r = waitFor(fd, POLLOUT, remainingMs(deadline));
                socklen_t len = sizeof err;
                if (r == 0)
                    err = ETIMEDOUT;
                else if (r < 0 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0)
                    err = errno;
            }
        }
        if (err != 0) {
            m_error = systemError(qPrintable(QStringLiteral("connect %1:%2").arg(m_host, m_port)), err);
            ::close(fd);
            return;
        }
        m_fd = fd;
    }

    QString m_host;
    QString m_port;
    PrinterTimeouts m_timeouts;
    int m_fd = -1;
    bool m_finished = false;
};

}  // namespace

PrinterTimeouts PrinterTimeouts::fromSettings() {
    PrinterTimeouts t;
    t.connectMs = settingMs("KALDO_PRINTER_CONNECT_MS", t.connectMs);
    t.writeMs = settingMs("KALDO_PRINTER_WRITE_MS", t.writeMs);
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
    static const QRegularExpression tcp(QStringLiteral("^tcp://(\\[[^\\]]*\\]|[^:/]*)(?::([0-9]*))?/?$"),
                                        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression com(QStringLiteral("^COM[1-9][0-9]*$"), QRegularExpression::CaseInsensitiveOption);
    if (portName.startsWith(QLatin1String("tcp://"), Qt::CaseInsensitive)) {
        const auto m = tcp.match(portName);
        QString host = m.captured(1);
        if (host.startsWith('['))
            host = host.mid(1, host.size() - 2);
        return std::make_unique<TcpOutput>(host, m.captured(2), timeouts);
    }
    const QString lpt = lptDevicePath(portName);
    if (!lpt.isEmpty())
        return std::make_unique<DescriptorOutput>(lpt, true, timeouts.writeMs);
    if (com.match(portName).hasMatch())
        return std::make_unique<DescriptorOutput>(devices::SerialDevicePath(portName), true, timeouts.writeMs);
    return std::make_unique<DescriptorOutput>(portName, false, timeouts.writeMs);
}

}  // namespace labels

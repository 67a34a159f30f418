/*
 * Opens a TCP connection to a network printer, pushes label data through it and asks the printer
 * for its status. A port name is first split into host and port, connect() turns that into a
 * non-blocking socket, and sendAll() and queryStatus() then work on that socket, which the caller
 * owns and must close. Socket waits go through poll() with a time limit. Failures come back as a
 * return value together with a text in `error`; nothing is remembered between calls.
 */
#include "labels/TcpPrinterLink.h"

#include <QRegularExpression>

#include <cerrno>
#include <chrono>
#include <cstring>

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace labels::tcplink {

namespace {

using Clock = std::chrono::steady_clock;

// Never below zero, because poll() takes a negative time-out as "wait for ever". Once the deadline
// has passed, 0 makes it look once and return.
int remainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

QString systemError(const QString& what, int err) {
    return QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(err)));
}

// Returns 0 on time-out, a negative value on failure, otherwise the events that came. These can be
// POLLERR or POLLHUP without the event asked for, so after a positive result the next socket call
// has to tell what happened.
int waitFor(int fd, short events, int timeoutMs) {
    pollfd p{fd, events, 0};
    for (;;) {
        const int r = ::poll(&p, 1, timeoutMs);
        if (r < 0 && errno == EINTR)
            continue;
        return r <= 0 ? r : p.revents;
    }
}

int connectOne(const addrinfo* a, const Address& address, Clock::time_point deadline, QString& error) {
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) {
        error = systemError(QStringLiteral("socket"), errno);
        return -1;
    }
    int err = 0;
    if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
        err = errno;
        if (err == EINPROGRESS) {
            const int r = waitFor(fd, POLLOUT, remainingMs(deadline));
            // The end of the wait does not prove a connection: SO_ERROR holds the outcome and
            // replaces EINPROGRESS in `err`, with 0 when the connection stands.
            socklen_t len = sizeof err;
            if (r == 0)
                err = ETIMEDOUT;
            else if (r < 0 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0)
                err = errno;
        }
    }
    if (err != 0) {
        // The text comes from the saved `err`, as errno may have changed since.
        error = systemError(QStringLiteral("connect %1:%2").arg(address.host, address.port), err);
        ::close(fd);
        return -1;
    }
    // A status query right after a label must not wait for the label's acknowledgement.
    const int um = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &um, sizeof um);
    return fd;
}

}  // namespace

std::optional<Address> address(const QString& portName) {
    static const QRegularExpression tcp(QStringLiteral("^tcp://(\\[[^\\]]*\\]|[^:/]*)(?::([0-9]*))?/?$"),
                                        QRegularExpression::CaseInsensitiveOption);
    if (!portName.startsWith(QLatin1String("tcp://"), Qt::CaseInsensitive))
        return std::nullopt;
    const auto m = tcp.match(portName);
    Address a;
    a.host = m.captured(1);
    // "[::1]" has five characters; taking three from index 1 leaves "::1", the form getaddrinfo()
    // reads.
    if (a.host.startsWith('['))
        a.host = a.host.mid(1, a.host.size() - 2);
    a.port = m.captured(2);
    return a;
}

int connect(const Address& address, int connectMs, QString& error) {
    bool ok = false;
    const int port = address.port.toInt(&ok);
    if (address.host.isEmpty() || !ok || port < 1 || port > 65535) {
        error = QStringLiteral("no printer address in the port name");
        return -1;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* list = nullptr;
    const int gai = ::getaddrinfo(address.host.toLocal8Bit().constData(), address.port.toLatin1().constData(), &hints, &list);
    if (gai != 0) {
        error = QStringLiteral("%1: %2").arg(address.host, QString::fromLocal8Bit(::gai_strerror(gai)));
        return -1;
    }
    // One deadline covers all addresses of the host: with 3000 ms, a first address that uses up
    // 1000 leaves 2000 for the next.
    const auto deadline = Clock::now() + std::chrono::milliseconds(connectMs);
    int fd = -1;
    // `error` can keep the reason of an earlier address although a later one connected, so success
    // is told by the descriptor alone.
    for (addrinfo* a = list; a && fd < 0; a = a->ai_next)
        fd = connectOne(a, address, deadline, error);
    ::freeaddrinfo(list);
    return fd;
}

bool sendAll(int fd, const QByteArray& data, int timeoutMs, QString& error, bool* reset) {
    if (reset)
        *reset = false;
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::send(fd, p, size_t(left), MSG_NOSIGNAL);
        // The socket may take just part of the data, so the rest is offered again.
        if (n > 0) {
            p += n;
            left -= n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            if (reset)
                *reset = errno == ECONNRESET || errno == EPIPE;
            error = systemError(QStringLiteral("write"), errno);
            return false;
        }
        // The limit starts anew at each wait: with 5000 ms, a printer that takes some bytes every
        // 4 seconds is not given up, however long the whole transfer lasts.
        if (waitFor(fd, POLLOUT, timeoutMs) <= 0) {
            error = QStringLiteral("the printer took no data for %1 ms").arg(timeoutMs);
            return false;
        }
    }
    return true;
}

Reply queryStatus(int fd, int timeoutMs, HostStatus& status, QString& error) {
    // Set before sending, so a query that took 300 of 2000 ms to send leaves 1700 for the answer.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    bool reset = false;
    if (!sendAll(fd, HostStatus::kQuery, timeoutMs, error, &reset))
        return reset ? Reply::Broken : Reply::NoAnswer;
    QByteArray reply;
    char buf[512];
    while (!HostStatus::complete(reply)) {
        const int r = waitFor(fd, POLLIN, remainingMs(deadline));
        if (r == 0) {
            error = reply.isEmpty() ? QStringLiteral("no status answer within %1 ms").arg(timeoutMs)
                                    : QStringLiteral("status answer cut short");
            return Reply::NoAnswer;
        }
        if (r < 0) {
            error = systemError(QStringLiteral("poll"), errno);
            return Reply::NoAnswer;
        }
        // Also tells a closed connection (0) from a failed one after POLLHUP or POLLERR. When
        // nothing is there after all, it returns at once and the deadline is checked again.
        const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0) {
            reply.append(buf, n);
            continue;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        error = n == 0 ? QStringLiteral("the printer closed the connection") : systemError(QStringLiteral("read"), errno);
        return Reply::Broken;
    }
    const auto parsed = HostStatus::parse(reply);
    if (!parsed) {
        error = QStringLiteral("unreadable status answer");
        return Reply::NoAnswer;
    }
    // Written on this path alone; with any other reply the caller's status is untouched.
    status = *parsed;
    return Reply::Answered;
}

}  // namespace labels::tcplink

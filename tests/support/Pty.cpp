/*
 * Plays a serial device over a pseudo-terminal whose master side is non-blocking, with poll()
 * doing the waiting. read() waits once and drains what is there, and readExactly() repeats it
 * against one time budget. After closeMaster(), write() throws and read() returns nothing.
 */
#include "support/Pty.h"

#include <QElapsedTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace testsupport {

Pty::Pty() {
    int master = -1, slave = -1;
    char name[256] = {0};
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0)
        throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
    termios t{};
    if (tcgetattr(slave, &t) == 0) {
        // Without raw mode the terminal layer would echo bytes, translate line ends and hold input
        // back until a newline.
        cfmakeraw(&t);
        tcsetattr(slave, TCSANOW, &t);
    }
    // read() loops until the master has no more data; on a blocking descriptor that last call
    // would hang.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    m_master = master;
    m_slaveKeep = slave;
    m_slavePath = QString::fromLocal8Bit(name);
    // Without a slave held open the master reads EIO; keeping our own descriptor
    // avoids that but does not block another process's exclusive open.
}

Pty::~Pty() {
    closeMaster();
    if (m_slaveKeep >= 0)
        ::close(m_slaveKeep);
}

void Pty::closeMaster() {
    if (m_master >= 0) {
        ::close(m_master);
        m_master = -1;
    }
    // The device is gone for good: no descriptor of ours keeps the slave alive.
    if (m_slaveKeep >= 0) {
        ::close(m_slaveKeep);
        m_slaveKeep = -1;
    }
}

void Pty::write(const QByteArray& data) {
    if (m_master < 0)
        throw std::runtime_error("pty master is closed");
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        ssize_t n = ::write(m_master, p, size_t(left));
        if (n < 0) {
            // A full buffer is not an error: wait up to 100 ms for room, then retry from the same
            // position.
            if (errno == EAGAIN || errno == EINTR) {
                pollfd pfd{m_master, POLLOUT, 0};
                ::poll(&pfd, 1, 100);
                continue;
            }
            throw std::runtime_error(std::string("pty write: ") + std::strerror(errno));
        }
        p += n;
        left -= n;
    }
}

QByteArray Pty::read(int timeoutMs) {
    QByteArray out;
    if (m_master < 0)
        return out;
    pollfd pfd{m_master, POLLIN, 0};
    if (::poll(&pfd, 1, timeoutMs) <= 0 || !(pfd.revents & POLLIN))
        return out;
    char buf[4096];
    for (;;) {
        ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n <= 0)
            break;
        out.append(buf, n);
    }
    return out;
}

// May return more than count, since read() takes all that is waiting: for count 5, chunks of 3 and
// 4 bytes give 7. On timeout it returns the shorter data.
QByteArray Pty::readExactly(int count, int timeoutMs) {
    QByteArray out;
    QElapsedTimer t;
    t.start();
    while (out.size() < count) {
        const int left = timeoutMs - int(t.elapsed());
        if (left <= 0)
            break;
        out += read(left);
    }
    return out;
}

}  // namespace testsupport

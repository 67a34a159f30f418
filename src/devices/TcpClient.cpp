/*
 * Wraps a QTcpSocket and turns its signals into optional callbacks. Two single-shot timers work
 * together: one delays a connection attempt, the other checks later whether it succeeded. Starting
 * a new attempt drops the connection before it, and close() cancels both timers.
 */
#include "devices/TcpClient.h"

#include "core/Prompt.h"

namespace devices {

TcpClient::TcpClient(QObject* parent) : QObject(parent) {
    connect(&m_socket, &QTcpSocket::readyRead, this, [this] {
        if (onRead)
            onRead(*this);
    });
    connect(&m_socket, &QTcpSocket::connected, this, [this] {
        if (onConnect)
            onConnect(*this);
    });
    connect(&m_socket, &QTcpSocket::disconnected, this, [this] {
        if (onDisconnect)
            onDisconnect(*this);
    });
    connect(&m_socket, &QTcpSocket::errorOccurred, this, &TcpClient::handleError);
    m_openTimer.setSingleShot(true);
    connect(&m_openTimer, &QTimer::timeout, this, [this] {
        // The check starts with the attempt, so the pause is not counted in its time.
        if (m_ifDown)
            m_checkTimer.start(m_checkMs);
        // openAfter returned long ago, so no caller is left to catch this exception, and it must
        // not escape into the Qt event loop.
        try {
            open();
        } catch (const SocketError& e) {
            // The address went away during the pause: the same path as a socket error.
            if (core::hasErrorHandler())
                core::handleError(this, e);
        }
    });
    m_checkTimer.setSingleShot(true);
    connect(&m_checkTimer, &QTimer::timeout, this, [this] {
        // The callback is moved out before it runs, so it can call checkConnectedAfter again
        // without overwriting itself.
        auto ifDown = std::move(m_ifDown);
        m_ifDown = nullptr;
        if (!active() && ifDown)
            ifDown();
    });
}

TcpClient::~TcpClient() {
    // No events into a half-destroyed owner.
    m_openTimer.stop();
    m_checkTimer.stop();
    m_socket.disconnect(this);
    m_socket.abort();
}

void TcpClient::checkAddress() const {
    // The code uses the same offset as handleError: HostNotFoundError is 2, so this gives 3.
    if (m_host.trimmed().isEmpty() || m_port == 0)
        throw SocketError(int(QAbstractSocket::HostNotFoundError) + 1,
                          QStringLiteral("Endereço ou porta TCP não informados."));
}

void TcpClient::open() {
    checkAddress();
    m_openTimer.stop();
    if (m_socket.state() != QAbstractSocket::UnconnectedState)
        m_socket.abort();
    m_socket.connectToHost(m_host.trimmed(), m_port);
}

void TcpClient::openAfter(int ms) {
    checkAddress();
    if (m_socket.state() != QAbstractSocket::UnconnectedState)
        m_socket.abort();
    m_openTimer.start(qMax(0, ms));
}

void TcpClient::checkConnectedAfter(int ms, std::function<void()> ifDown) {
    m_ifDown = std::move(ifDown);
    m_checkMs = qMax(0, ms);
    // With an open still pending the time counts from the attempt.
    if (m_openTimer.isActive())
        m_checkTimer.stop();
    else
        m_checkTimer.start(m_checkMs);
}

void TcpClient::close() {
    m_openTimer.stop();
    m_checkTimer.stop();
    m_ifDown = nullptr;
    if (m_socket.state() == QAbstractSocket::UnconnectedState)
        return;
    m_socket.abort();
}

bool TcpClient::active() const { return m_socket.state() == QAbstractSocket::ConnectedState; }

// A delayed open still in its pause leaves the socket unconnected, so this returns false at once
// instead of waiting.
bool TcpClient::waitConnected(int ms) {
    if (active())
        return true;
    if (m_socket.state() == QAbstractSocket::UnconnectedState)
        return false;
    return m_socket.waitForConnected(ms);
}

QByteArray TcpClient::receiveBuf() { return m_socket.readAll(); }

qint64 TcpClient::sendText(const QString& text) {
    // The result counts the bytes accepted for sending, or is -1 on error; flush starts sending
    // without waiting for the event loop.
    const qint64 n = m_socket.write(text.toLatin1());
    m_socket.flush();
    return n;
}

void TcpClient::handleError(QAbstractSocket::SocketError e) {
    // ConnectionRefusedError is 0 in Qt; adding 1 frees 0 to mean "handled". The message is taken
    // before onError, which may reuse the socket.
    int code = int(e) + 1;
    const QString message = m_socket.errorString();
    if (onError)
        onError(*this, code);
    if (code != 0 && core::hasErrorHandler())
        core::handleError(this, SocketError(code, message));
}

}  // namespace devices

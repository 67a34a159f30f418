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
}

TcpClient::~TcpClient() {
    // No events into a half-destroyed owner.
    m_socket.disconnect(this);
    m_socket.abort();
}

void TcpClient::open() {
    if (m_host.trimmed().isEmpty() || m_port == 0)
        throw SocketError(int(QAbstractSocket::HostNotFoundError) + 1,
                          QStringLiteral("Endereço ou porta TCP não informados."));
    if (m_socket.state() != QAbstractSocket::UnconnectedState)
        m_socket.abort();
    m_socket.connectToHost(m_host.trimmed(), m_port);
}

void TcpClient::close() {
    if (m_socket.state() == QAbstractSocket::UnconnectedState)
        return;
    m_socket.abort();
}

bool TcpClient::active() const { return m_socket.state() == QAbstractSocket::ConnectedState; }

bool TcpClient::waitConnected(int ms) {
    if (active())
        return true;
    if (m_socket.state() == QAbstractSocket::UnconnectedState)
        return false;
    return m_socket.waitForConnected(ms);
}

QByteArray TcpClient::receiveBuf() { return m_socket.readAll(); }

qint64 TcpClient::sendText(const QString& text) {
    const qint64 n = m_socket.write(text.toLatin1());
    m_socket.flush();
    return n;
}

void TcpClient::handleError(QAbstractSocket::SocketError e) {
    int code = int(e) + 1;
    const QString message = m_socket.errorString();
    if (onError)
        onError(*this, code);
    if (code != 0 && core::hasErrorHandler())
        core::handleError(this, SocketError(code, message));
}

}  // namespace devices

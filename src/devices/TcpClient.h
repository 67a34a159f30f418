#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpSocket>

#include <functional>
#include <stdexcept>

namespace devices {

// A socket error nobody handled (the error event left its code set).
class SocketError : public std::runtime_error {
public:
    SocketError(int code, const QString& message)
        : std::runtime_error(message.toStdString()), m_code(code), m_message(message) {}
    int code() const { return m_code; }
    QString message() const { return m_message; }

private:
    int m_code;
    QString m_message;
};

// Non-blocking TCP client of a network scale. Events run on the owning thread:
// onRead when data arrived, onError with an error code the handler may set to 0 to
// swallow the error. An error left set reaches core::handleError as a SocketError.
class TcpClient : public QObject {
    Q_OBJECT
public:
    explicit TcpClient(QObject* parent = nullptr);
    ~TcpClient() override;

    QString host() const { return m_host; }
    void setHost(const QString& h) { m_host = h; }
    quint16 port() const { return m_port; }
    void setPort(quint16 p) { m_port = p; }

    // Starts connecting; the connection becomes active later. Throws SocketError when
    // no address or TCP port is set.
    void open();
    // Drops the connection (and any connection in progress).
    void close();
    // True while connected.
    bool active() const;
    // Waits up to ms for a connection in progress; true when active.
    bool waitConnected(int ms);

    // Everything received and not yet taken.
    QByteArray receiveBuf();
    QString receiveText() { return QString::fromLatin1(receiveBuf()); }
    qint64 sendText(const QString& text);

    QTcpSocket* socket() { return &m_socket; }

    std::function<void(TcpClient&)> onRead;
    std::function<void(TcpClient&)> onConnect;
    std::function<void(TcpClient&)> onDisconnect;
    // Error code: QAbstractSocket::SocketError + 1 (0 = no error).
    std::function<void(TcpClient&, int& errorCode)> onError;

private:
    void handleError(QAbstractSocket::SocketError e);

    QString m_host;
    quint16 m_port = 0;
    QTcpSocket m_socket;
};

}  // namespace devices

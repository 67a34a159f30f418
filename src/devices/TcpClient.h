#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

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
    // Starts connecting after a pause of ms milliseconds, on a timer: the thread goes
    // on meanwhile. The address is checked at once (SocketError as for open()).
    void openAfter(int ms);
    // The pause before a delayed open (inactive when none is pending).
    QTimer* openTimer() { return &m_openTimer; }
    // Calls ifDown when the connection is still not active ms milliseconds after its
    // connection attempt started (after a pending pause). close() cancels it.
    void checkConnectedAfter(int ms, std::function<void()> ifDown);
    // Drops the connection (and any connection in progress or pending).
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

    void checkAddress() const;

    QString m_host;
    quint16 m_port = 0;
    QTcpSocket m_socket;
    QTimer m_openTimer;
    QTimer m_checkTimer;
    int m_checkMs = 0;
    std::function<void()> m_ifDown;
};

}  // namespace devices

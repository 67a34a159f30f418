#pragma once

#include <QObject>
#include <QString>

namespace devices {

class SerialPort;

// Cuts what a port receives into packets between a start and a stop string.
// - start and stop: text before the start is dropped; a packet runs from the start
//   to the first stop after it;
// - start only: a packet runs from one start to the next;
// - stop only: a packet runs up to each stop;
// - neither: every chunk received is a packet.
// With includeStrings (the default) the packet keeps both delimiters.
// The splitter is fed through feed(), by its port or directly in tests.
class DataPacket : public QObject {
    Q_OBJECT
public:
    explicit DataPacket(QObject* parent = nullptr);
    ~DataPacket() override;

    // Attaches to a port (null detaches). The buffer is emptied either way.
    void setComPort(SerialPort* port);
    SerialPort* comPort() const { return m_port; }

    QString startString() const { return m_start; }
    void setStartString(const QString& s);
    QString stopString() const { return m_stop; }
    void setStopString(const QString& s);
    bool includeStrings() const { return m_include; }
    void setIncludeStrings(bool on) { m_include = on; }
    // Longest text kept while waiting for a delimiter; older text is dropped.
    int maxBufferSize() const { return m_maxBuffer; }
    void setMaxBufferSize(int n) { m_maxBuffer = n; }

    void feed(const QString& received);
    void resetBuffer() { m_buffer.clear(); }
    QString buffer() const { return m_buffer; }

    // Called by a port that is being destroyed.
    void portGone(SerialPort* port);

signals:
    void packet(const QString& text);

private:
    void deliver(const QString& body);

    SerialPort* m_port = nullptr;
    QString m_start;
    QString m_stop;
    bool m_include = true;
    int m_maxBuffer = 8192;
    QString m_buffer;
};

}  // namespace devices

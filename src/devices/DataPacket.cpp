#include "devices/DataPacket.h"

#include "devices/SerialPort.h"

namespace devices {

DataPacket::DataPacket(QObject* parent) : QObject(parent) {}

DataPacket::~DataPacket() {
    if (m_port)
        m_port->detach(this);
}

void DataPacket::setComPort(SerialPort* port) {
    if (m_port)
        m_port->detach(this);
    m_port = port;
    m_buffer.clear();
    if (m_port)
        m_port->attach(this);
}

void DataPacket::portGone(SerialPort* port) {
    if (m_port == port) {
        m_port = nullptr;
        m_buffer.clear();
    }
}

void DataPacket::setStartString(const QString& s) {
    m_start = s;
    m_buffer.clear();
}

void DataPacket::setStopString(const QString& s) {
    m_stop = s;
    m_buffer.clear();
}

void DataPacket::deliver(const QString& body) {
    emit packet(body);
}

void DataPacket::feed(const QString& received) {
    if (received.isEmpty())
        return;
    if (m_start.isEmpty() && m_stop.isEmpty()) {
        deliver(received);
        return;
    }
    m_buffer += received;
    for (;;) {
        if (!m_start.isEmpty()) {
            // Drop what comes before the start of a packet.
            const int a = m_buffer.indexOf(m_start);
            if (a < 0) {
                // Keep a tail that may be the beginning of a split start string.
                m_buffer = m_buffer.right(m_start.size() - 1);
                return;
            }
            if (a > 0)
                m_buffer.remove(0, a);
            const QString& end = m_stop.isEmpty() ? m_start : m_stop;
            const int b = m_buffer.indexOf(end, m_start.size());
            if (b < 0)
                break;
            if (m_stop.isEmpty()) {
                // Start only: the packet ends where the next one starts.
                const QString body = m_buffer.left(b);
                m_buffer.remove(0, b);
                deliver(m_include ? body : body.mid(m_start.size()));
            } else {
                const QString body = m_buffer.left(b + m_stop.size());
                m_buffer.remove(0, b + m_stop.size());
                deliver(m_include ? body : body.mid(m_start.size(), b - m_start.size()));
            }
        } else {
            const int b = m_buffer.indexOf(m_stop);
            if (b < 0)
                break;
            const QString body = m_buffer.left(b + m_stop.size());
            m_buffer.remove(0, b + m_stop.size());
            deliver(m_include ? body : body.left(b));
        }
    }
    if (m_maxBuffer > 0 && m_buffer.size() > m_maxBuffer)
        m_buffer = m_buffer.right(m_maxBuffer);
}

}  // namespace devices

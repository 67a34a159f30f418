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
    m_separador.limpa();
    ++m_geracao;
    if (m_port)
        m_port->attach(this);
}

void DataPacket::portGone(SerialPort* port) {
    if (m_port == port) {
        m_port = nullptr;
        m_separador.limpa();
        ++m_geracao;
    }
}

void DataPacket::feed(const QString& received) {
    // A handler that detaches or reconfigures the splitter ends the delivery: the
    // packets still pending belong to the previous set-up.
    const quint64 geracao = m_geracao;
    for (const QString& p : m_separador.alimenta(received)) {
        emit packet(p);
        if (m_geracao != geracao)
            break;
    }
}

}  // namespace devices

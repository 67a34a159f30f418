#pragma once

#include "devices/SeparadorPacotes.h"

#include <QObject>
#include <QString>

namespace devices {

class SerialPort;

// Cuts what a port receives into packets between a start and a stop string (the
// rules of SeparadorPacotes) and raises one packet event per packet.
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

    QString startString() const { return m_separador.inicio(); }
    void setStartString(const QString& s) { m_separador.setInicio(s); ++m_geracao; }
    QString stopString() const { return m_separador.fim(); }
    void setStopString(const QString& s) { m_separador.setFim(s); ++m_geracao; }
    bool includeStrings() const { return m_separador.incluiDelimitadores(); }
    void setIncludeStrings(bool on) { m_separador.setIncluiDelimitadores(on); }
    // Longest text kept while waiting for a delimiter; older text is dropped.
    int maxBufferSize() const { return m_separador.tamanhoMaximo(); }
    void setMaxBufferSize(int n) { m_separador.setTamanhoMaximo(n); }

    void feed(const QString& received);
    void resetBuffer() { m_separador.limpa(); ++m_geracao; }
    QString buffer() const { return m_separador.buffer(); }

    // Called by a port that is being destroyed.
    void portGone(SerialPort* port);

signals:
    void packet(const QString& text);

private:
    SerialPort* m_port = nullptr;
    SeparadorPacotes m_separador;
    quint64 m_geracao = 0;  // changes whenever the buffer is dropped
};

}  // namespace devices

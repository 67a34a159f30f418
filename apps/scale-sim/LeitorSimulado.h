#pragma once

#include <QByteArray>
#include <QString>

// A serial barcode reader on a pseudo-terminal: every code handed to it goes out as
// one packet, the code and the reader's end character (CR), as a scanner sends it.
class LeitorSimulado {
public:
    LeitorSimulado() = default;
    ~LeitorSimulado();
    LeitorSimulado(const LeitorSimulado&) = delete;
    LeitorSimulado& operator=(const LeitorSimulado&) = delete;

    // Opens the pseudo-terminal; `endereco` gets "PTY /dev/pts/N".
    bool iniciar(QString& erro, QString& endereco);
    // One scan; blank lines send nothing. False when the write failed.
    bool envia(const QString& codigo);

private:
    int m_master = -1;
    int m_slave = -1;  // kept open so the station's open and close never hang the master up
};

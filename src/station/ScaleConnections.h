#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

namespace devices {
class DataPacket;
class SerialPort;
class TcpClient;
}

namespace station {

// The station screen's connections: the scale's current serial port and its packet
// splitter, the network scale client, the barcode reader and the list of scale
// connections of the terminal (one per distinct port). The port objects of the list
// belong to the login window, which outlives the screen.
class ScaleConnections : public QObject {
    Q_OBJECT
public:
    explicit ScaleConnections(QObject* parent = nullptr);
    ~ScaleConnections() override;

    static QStringList sqlListaBalancas();  // qryBalanca
    static QStringList sqlPortasBalanca();  // Q_ListaBalanca

    devices::SerialPort* ComPortBalanca = nullptr;      // current scale port
    devices::DataPacket* ComDataPacketBalanca = nullptr;
    devices::TcpClient* ssClientBalanca = nullptr;
    devices::SerialPort* ComPortLeitor = nullptr;
    devices::DataPacket* DataPacketLeitor = nullptr;

    bool temLista() const { return m_temLista; }
    void criaLista() { m_temLista = true; m_lista.clear(); }
    void adiciona(QObject* conexao) { m_lista.append(conexao); }
    int tamanhoLista() const { return int(m_lista.size()); }
    QObject* entrada(int indice) const;  // throws std::out_of_range beyond the list

    bool balancaAberta() const;
    bool leitorAberto() const;
    bool conexaoAtiva() const;          // the status light
    void desligaSeparador();
    void religaSeparador();             // back onto ComPortBalanca
    void limpaBufferBalanca();
    void fechaLeitor();
    void fechaPortasLista();            // every open serial entry, settings not stored
    void encerra();                     // screen destroyed

private:
    bool m_temLista = false;
    QList<QPointer<QObject>> m_lista;
};

}  // namespace station

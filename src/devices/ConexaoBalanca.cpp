/*
 * Switches the station between a serial and a network scale, closing the other kind of connection
 * before opening the chosen one. Any other communication code changes nothing, and neither does
 * the network code while its client is already active.
 */
#include "devices/ConexaoBalanca.h"

#include "devices/DataPacket.h"
#include "devices/ListaBalancas.h"
#include "devices/PortasPeriferico.h"
#include "devices/SerialPort.h"
#include "devices/TcpClient.h"

namespace devices {

QString CaracterDelimitador(int codigo) {
    return codigo == 0 ? QString() : QString(QChar(codigo));
}

void ConectaBalanca(ConexoesBalanca& c, const TParametrizacaoPeriferico& p, int indice, const QVariant& idItem) {
    if (p.balancaComunicacao == QLatin1String("S")) {
        FechaPorta(c.ssClientBalanca);
        if (!c.lista)
            throw ListaIndexError(QStringLiteral("Índice da lista fora dos limites (%1)").arg(indice).toStdString());
        c.ComPortBalanca = c.lista->BalancaDaLista(indice);
        // The splitter is set up before the port opens, so the first text received is already
        // split by this record's characters.
        if (c.ComDataPacketBalanca) {
            c.ComDataPacketBalanca->setComPort(c.ComPortBalanca);
            c.ComDataPacketBalanca->setStartString(CaracterDelimitador(p.CaracterInicio));
            c.ComDataPacketBalanca->setStopString(CaracterDelimitador(p.CaracterFim));
        }
        // An open port is closed first, so that it reopens with this record's parameters.
        if (c.ComPortBalanca->connected())
            c.ComPortBalanca->close();
        AbrePortaBalanca(c.ComPortBalanca, p);
        // The caller's record is const; only the copy carries the item id.
        TParametrizacaoPeriferico copia = p;
        copia.id_parametro_balanca_item = idItem;
        DetectaPortaSerial(copia, c.ComPortBalanca);
    } else if (p.balancaComunicacao == QLatin1String("I") && c.ssClientBalanca && !c.ssClientBalanca->active()) {
        FechaPorta(c.ComPortBalanca);
        AbrePortaBalanca(c.ssClientBalanca, p);
        VerificaConexaoSocket(c.ssClientBalanca);
    }
}

}  // namespace devices

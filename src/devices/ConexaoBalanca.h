#pragma once

#include "devices/ParametrizacaoPeriferico.h"

#include <QVariant>

namespace devices {

class DataPacket;
class ListaBalancas;
class SerialPort;
class TcpClient;

// The station screen's scale connections: the current serial port (one of the
// list's entries), its packet splitter, the screen's own network client and the
// connection list.
struct ConexoesBalanca {
    SerialPort* ComPortBalanca = nullptr;
    DataPacket* ComDataPacketBalanca = nullptr;
    TcpClient* ssClientBalanca = nullptr;
    ListaBalancas* lista = nullptr;
};

// `ConectaBalanca`: connects the chosen scale.
// - serial ("S"): closes the network client, takes the list entry at `indice` (the
//   INDICE of the chosen qryBalanca row) as ComPortBalanca, attaches the splitter with
//   the record's start and end characters, (re)opens the port and runs detection
//   for item `idItem`;
// - network ("I"), when the client is not active: closes the serial port, opens the
//   client and waits briefly for it (warning when it does not come up).
// An index outside the list throws ListaIndexError and leaves the scale closed.
void ConectaBalanca(ConexoesBalanca& c, const TParametrizacaoPeriferico& parametros, int indice,
                    const QVariant& idItem);

// Start / stop string of the scale splitter: the character with the code, empty for 0.
QString CaracterDelimitador(int codigo);

}  // namespace devices

#pragma once

#include "devices/RotinaBalanca.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace devices {

// Frame protocols a scale speaks to the station.
enum class ProtocoloBalanca { Generico, Lider, Toledo, LibraTek, Digitron, Pedido, Arquivo };

// Builds the frames each kind of scale sends, for the scale simulator and the tests:
// what the frame routines read, written from the other side.
class QuadroBalanca {
public:
    // "generic", "lider", "toledo", "libratek", "digitron", "request", "file"
    static std::optional<ProtocoloBalanca> protocoloDoNome(const QString& nome);
    static QString nomeDoProtocolo(ProtocoloBalanca p);

    // Device parameters the station holds for such a scale (start STX, stable "S",
    // oscillating "M", weights with three decimals).
    static ConfiguracaoBalanca configuracaoPadrao(ProtocoloBalanca p);

    // One packet of a serial scale, start and end characters included.
    static QByteArray serial(const ConfiguracaoBalanca& c, ProtocoloBalanca p, double peso, bool estavel);
    // One frame of a network scale, as the scale sends it. A brand scale sends the
    // same packet as on a serial line; a generic scale its start character, the
    // fields at the decoder's positions (counted after the start character) and its
    // end character.
    static QByteArray rede(const ConfiguracaoBalanca& c, ProtocoloBalanca p, double peso, bool estavel);
    // First line of the scale file for the model ("TOLEDO": three blanks and six
    // digits in hundredths, tenths for origin "T"; "LIDER", "DIGITRON": eight characters).
    static QString linhaArquivo(const QString& modelo, double peso, const QString& origem = {});

private:
    static QByteArray corpoGenerico(const ConfiguracaoBalanca& c, double peso, bool estavel, bool comInicio);
};

}  // namespace devices

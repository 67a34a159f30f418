/*
 * Sets up the station's scale and reader connections, supplies the SQL that lists the terminal's
 * scales and ports, and closes the listed ports at the end. Bytes of the scale reach the screen
 * through ComDataPacketBalanca, which can be detached from ComPortBalanca and put back without
 * touching the port. The list holds weak pointers to connections owned elsewhere, so an entry can
 * become null while its position stays. encerra() undoes the wiring and empties the list; the
 * destructor runs it too.
 */
#include "station/ScaleConnections.h"

#include "devices/DataPacket.h"
#include "devices/PortasPeriferico.h"
#include "devices/SerialPort.h"
#include "devices/TcpClient.h"

#include <stdexcept>

namespace station {

// The devices take this object as Qt parent, so QObject deletes them and no delete appears in this
// class.
ScaleConnections::ScaleConnections(QObject* parent) : QObject(parent) {
    ComPortBalanca = new devices::SerialPort(this);
    ComPortBalanca->setObjectName(QStringLiteral("ComPortBalanca"));
    ComDataPacketBalanca = new devices::DataPacket(this);
    ComDataPacketBalanca->setIncludeStrings(true);
    ComDataPacketBalanca->setComPort(ComPortBalanca);
    ssClientBalanca = new devices::TcpClient(this);
    // A network scale that drops out only turns the light off.
    ssClientBalanca->onError = [](devices::TcpClient&, int& codigo) { codigo = 0; };
    ComPortLeitor = new devices::SerialPort(this);
    ComPortLeitor->setObjectName(QStringLiteral("ComPortLeitor"));
    DataPacketLeitor = new devices::DataPacket(this);
}

// Runs while the child devices still exist: QObject deletes them after this body, so encerra() can
// still reach the splitter.
ScaleConnections::~ScaleConnections() { encerra(); }

// INDICE is the zero-based rank of the item's connection among the terminal's distinct addresses,
// so items sharing a port share an index: items on COM1, COM1 and COM2 get 0, 0 and 1. Both
// ENDERECO expressions must stay identical, or the join drops rows. The highest PADRAO comes
// first.
QStringList ScaleConnections::sqlListaBalancas() {
    // A scale's address: its serial port, else "ip:port" of the network scale.
    return {
        QStringLiteral("SELECT /*PRG# 4902*/ PB.DESCRICAO_BALANCA, B.ID_BALANCA, PB.ID_PARAMETRO_BALANCA_ITEM, PB.PORTA,"),
        QStringLiteral("       PB.ID_PARAMETRO_BALANCA, TMP.INDICE, PB.PADRAO, P.CODIGO_EMPRESA, B.NOME_MODELO_BALANCA"),
        QStringLiteral("  FROM KALDO_PCP.PARAMETRO_BALANCA_ITEM PB"),
        QStringLiteral("  JOIN KALDO_PCP.BALANCA B ON PB.ID_BALANCA = B.ID_BALANCA"),
        QStringLiteral("  JOIN KALDO_PCP.PARAMETRO_BALANCA P ON PB.ID_PARAMETRO_BALANCA = P.ID_PARAMETRO_BALANCA"),
        QStringLiteral("  JOIN (SELECT row_number() OVER (ORDER BY X.PORTA, X.IP_PORTA, X.IP) - 1 INDICE, X.ENDERECO"),
        QStringLiteral("          FROM (SELECT PBI.PORTA, PBI.IP_PORTA, PBI.IP,"),
        QStringLiteral("                       coalesce(PBI.PORTA, PBI.IP || CASE WHEN PBI.IP_PORTA IS NULL THEN '' ELSE ':' || PBI.IP_PORTA END) ENDERECO"),
        QStringLiteral("                  FROM KALDO_PCP.PARAMETRO_BALANCA_ITEM PBI"),
        QStringLiteral("                  JOIN KALDO_PCP.PARAMETRO_BALANCA PP ON PP.ID_PARAMETRO_BALANCA = PBI.ID_PARAMETRO_BALANCA"),
        QStringLiteral("                 WHERE PP.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
        QStringLiteral("                   AND PP.ESTACAO = :NOME_ESTACAO"),
        QStringLiteral("                 GROUP BY PBI.PORTA, PBI.IP_PORTA, PBI.IP) X) TMP"),
        QStringLiteral("    ON TMP.ENDERECO = coalesce(PB.PORTA, PB.IP || CASE WHEN PB.IP_PORTA IS NULL THEN '' ELSE ':' || PB.IP_PORTA END)"),
        QStringLiteral(" WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
        QStringLiteral("   AND P.ESTACAO = :NOME_ESTACAO"),
        QStringLiteral(" ORDER BY PB.PADRAO DESC, PB.ID_PARAMETRO_BALANCA_ITEM"),
    };
}

// One row per distinct PORTA, numbered from 0 in the order the rows are returned, with the lowest
// item id standing for the port.
QStringList ScaleConnections::sqlPortasBalanca() {
    return {
        QStringLiteral("SELECT /*PRG# 4902*/ row_number() OVER (ORDER BY PBI.PORTA) - 1 INDICE, PBI.PORTA,"),
        QStringLiteral("       MIN(PBI.ID_PARAMETRO_BALANCA_ITEM) ID_PARAMETRO_BALANCA_ITEM"),
        QStringLiteral("  FROM KALDO_PCP.PARAMETRO_BALANCA_ITEM PBI"),
        QStringLiteral("  JOIN KALDO_PCP.PARAMETRO_BALANCA PB ON PB.ID_PARAMETRO_BALANCA = PBI.ID_PARAMETRO_BALANCA"),
        QStringLiteral(" WHERE PB.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
        QStringLiteral("   AND PB.ESTACAO = :NOME_ESTACAO"),
        QStringLiteral(" GROUP BY PBI.PORTA"),
        QStringLiteral(" ORDER BY PBI.PORTA"),
    };
}

// Valid positions run from 0 to size - 1. A valid position can still give null, when the
// connection object was destroyed after it was added.
QObject* ScaleConnections::entrada(int indice) const {
    if (indice < 0 || indice >= m_lista.size())
        throw std::out_of_range("Índice da lista de balanças fora dos limites (" + std::to_string(indice) + ")");
    return m_lista.at(indice).data();
}

bool ScaleConnections::balancaAberta() const { return ComPortBalanca && ComPortBalanca->connected(); }
bool ScaleConnections::leitorAberto() const { return ComPortLeitor && ComPortLeitor->connected(); }

bool ScaleConnections::conexaoAtiva() const {
    return devices::ConexaoBalancaAtiva(ComPortBalanca, ssClientBalanca);
}

void ScaleConnections::desligaSeparador() { ComDataPacketBalanca->setComPort(nullptr); }
void ScaleConnections::religaSeparador() { ComDataPacketBalanca->setComPort(ComPortBalanca); }

void ScaleConnections::limpaBufferBalanca() {
    if (balancaAberta())
        ComPortBalanca->clearBuffers();
    // The splitter is reset even when the port is closed, so a partial packet received earlier
    // cannot join the next reading.
    ComDataPacketBalanca->resetBuffer();
}

void ScaleConnections::fechaLeitor() { devices::FechaPorta(ComPortLeitor); }

void ScaleConnections::fechaPortasLista() {
    for (const auto& o : m_lista) {
        // The cast gives null for destroyed entries and for connections that are not serial, so
        // both are passed over. The try block sits inside the loop so that one failing port does
        // not keep the others open.
        if (auto* p = qobject_cast<devices::SerialPort*>(o.data()); p && p->connected()) {
            try {
                p->close();
            } catch (...) {
                // closing never stops the screen
            }
        }
    }
}

// The splitter is detached first and the list is cleared last, because fechaPortasLista() needs
// the entries to find the ports. Clearing drops the pointers without deleting the objects. A
// second call finds an empty list and changes nothing more.
void ScaleConnections::encerra() {
    if (ComDataPacketBalanca)
        ComDataPacketBalanca->setComPort(nullptr);
    fechaPortasLista();
    m_lista.clear();
    m_temLista = false;
}

}  // namespace station

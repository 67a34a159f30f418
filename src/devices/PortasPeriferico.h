#pragma once

#include "devices/ParametrizacaoPeriferico.h"
#include "devices/SerialPort.h"

#include <QString>

class QObject;

namespace devices {

class DataPacket;
class TcpClient;

// Title of the station's device warnings.
inline const QString kTituloAdvertencia = QStringLiteral(".:: Advertência ::.");
// Name of the local serial-port settings file.
inline const QString kArquivoPortas = QStringLiteral("PORT.INI");

// Serial settings that correspond to the database encodings.
Parity ParidadeSerial(TParidadePeriferico p);
FlowControl FluxoSerial(TControleFluxo f);
// Stop bits of a parameter: exactly 1 and 1.5 give one and one and a half; any other
// value gives two.
StopBits BitsParadaSerial(double bits);

// The station's local folder (the user's own temporary folder + "QUIVERNA/"),
// created 0700 when missing; always ends with "/". core::PastaInsegura when it is
// another user's or others may write it.
QString PastaTemporaria();

// True when the port's device exists and could be opened exclusively right now.
bool PortaSerialExiste(const QString& porta);

// Pause between closing a network scale's connection and opening it again, and the
// time its connection then has to come up (milliseconds).
constexpr int kPausaAberturaRede = 250;
constexpr int kPrazoConexaoRede = 600;

// Opens the scale connection the record describes: a SerialPort (true when opened)
// or a TcpClient (closed now, connected after kPausaAberturaRede on a timer; the
// result stays false, see VerificaConexaoSocket). Missing or busy ports and a
// network scale without address give the operator a warning.
bool AbrePortaBalanca(QObject* conexao, const TParametrizacaoPeriferico& parametros);

// Opens the serial barcode reader and attaches its packet splitter. For a record
// without a parameter row the port settings (and the reader's port name, written
// back into the record) come from PORT.INI.
bool AbrePortaLeitor(QObject* porta, DataPacket* pacote, TParametrizacaoPeriferico& parametros);

// Closes a serial port (storing its settings in PORT.INI first) or a TCP client.
// Never throws; a null or closed object is left alone.
void FechaPorta(QObject* conexao);

// Stores the port's settings in folder + file under the section named after the
// port object (objectName; run-time scale ports have the empty name). An empty
// folder selects PastaTemporaria().
void GravaConfiguracaoPorta(SerialPort* porta, const QString& pasta = {},
                            const QString& arquivo = kArquivoPortas);

// Listens on `nome`: closes the port, renames it, opens it and returns the first text
// that arrives within 31 short reads (empty when none or the port failed). The port
// stays open under the new name when it opened.
QString TestaPortaSerial(SerialPort* porta, const QString& nome);

// Finds the serial port the scale talks on (only when detectar_porta_serial is 1):
// the current name first, then COM1 .. COM20. A port found on another name than the
// configured one is stored in the database.
void DetectaPortaSerial(const TParametrizacaoPeriferico& parametros, SerialPort* porta);

// Stores the detected port of the record's scale item through the database package.
void GravaPortaDetectada(const TParametrizacaoPeriferico& parametros, const QString& porta,
                         const QString& databaseName = QStringLiteral("Data_Base"));

// True when the network scale's connection is active. Otherwise the operator is
// warned, later, when it is still not active kPrazoConexaoRede after its attempt
// started; nothing waits here.
bool VerificaConexaoSocket(TcpClient* cliente);

// The scale status light: on while the scale's serial port is open or its network
// connection is active. Either may be null.
bool ConexaoBalancaAtiva(const SerialPort* porta, const TcpClient* cliente);

}  // namespace devices

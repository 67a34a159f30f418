/*
 * Opens, closes, probes and detects the ports behind the station's scale and serial barcode
 * reader, working from a TParametrizacaoPeriferico record. Callers hand over a QObject, and
 * qobject_cast decides whether the serial or the TCP path runs. Both opening functions first go
 * through FechaPorta, which also saves an open serial port's settings to PORT.INI, the file they
 * load from when the record has no parameter row. A serial port is then probed with
 * PortaSerialExiste and opened at once, while a TCP scale connects later on a timer, so its
 * outcome is read through VerificaConexaoSocket or ConexaoBalancaAtiva.
 */
#include "devices/PortasPeriferico.h"

#include "core/PastaPrivada.h"

#include "core/Prompt.h"
#include "db/Query.h"
#include "devices/DataPacket.h"
#include "devices/TcpClient.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPort>

namespace devices {

namespace {

void advertencia(const QString& texto) {
    core::showMessage(texto, core::MsgIcon::Warning, core::MsgButtons::Ok, kTituloAdvertencia);
}

void dispositivoDesconhecido() {
    advertencia(QStringLiteral("Dispositivo desconhecido.\nEntre em contato com o suporte técnico!"));
}

bool contem(std::initializer_list<int> valores, int v) {
    for (int x : valores)
        if (x == v)
            return true;
    return false;
}

}  // namespace

Parity ParidadeSerial(TParidadePeriferico p) {
    switch (p) {
    case TParidadePeriferico::ppNenhum: return Parity::None;
    case TParidadePeriferico::ppPar: return Parity::Even;
    case TParidadePeriferico::ppImpar: return Parity::Odd;
    case TParidadePeriferico::ppMarca: return Parity::Mark;
    case TParidadePeriferico::ppEspaco: return Parity::Space;
    }
    return Parity::Space;
}

FlowControl FluxoSerial(TControleFluxo f) {
    switch (f) {
    case TControleFluxo::cfNenhum: return FlowControl::None;
    case TControleFluxo::cfHardware: return FlowControl::Hardware;
    case TControleFluxo::cfSoftware: return FlowControl::Software;
    }
    return FlowControl::None;
}

StopBits BitsParadaSerial(double bits) {
    // Exact comparison works here because 1.0 and 1.5 have exact binary forms. A record that never
    // received a value holds 0 and so ends up with two stop bits.
    if (bits == 1.0)
        return StopBits::One;
    if (bits == 1.5)
        return StopBits::OneAndHalf;
    return StopBits::Two;
}

QString PastaTemporaria() {
    // Private to the user: another account could otherwise plant the port settings
    // the station opens its devices with.
    return core::PastaPrivada(QDir(core::PastaTemporariaDoUsuario()).filePath(QStringLiteral("QUIVERNA"))) + '/';
}

bool PortaSerialExiste(const QString& porta) {
    if (porta.trimmed().isEmpty())
        return false;
    const QString device = SerialDevicePath(porta);
    if (!QFileInfo::exists(device))
        return false;
    // Existence alone is not enough: the device is opened for reading and writing and released
    // again, so a port held by another program counts as missing. A port this program still has
    // open would fail as well, so the opening functions must call FechaPorta before they probe.
    QSerialPort p;
    p.setPortName(device);
    if (!p.open(QIODevice::ReadWrite))
        return false;
    p.close();
    return true;
}

void GravaConfiguracaoPorta(SerialPort* porta, const QString& pasta, const QString& arquivo) {
    if (!porta)
        return;
    QString dir = pasta.isEmpty() ? PastaTemporaria() : pasta;
    if (!dir.endsWith('/'))
        dir += '/';
    porta->storeSettings(dir + arquivo, porta->objectName());
}

void FechaPorta(QObject* conexao) {
    if (auto* serial = qobject_cast<SerialPort*>(conexao)) {
        // Leaves before anything is stored, so only the settings of a port that was really open
        // replace its section in the file.
        if (!serial->connected())
            return;
        try {
            GravaConfiguracaoPorta(serial, PastaTemporaria(), kArquivoPortas);
        } catch (const std::exception&) {
            // The settings file never keeps a port from closing.
        }
        serial->clearBuffers();
        serial->close();
    } else if (auto* tcp = qobject_cast<TcpClient*>(conexao)) {
        tcp->close();
    }
}

bool AbrePortaBalanca(QObject* conexao, const TParametrizacaoPeriferico& p) {
    const QString pasta = PastaTemporaria();
    FechaPorta(conexao);

    if (auto* serial = qobject_cast<SerialPort*>(conexao)) {
        bool aberta = false;
        try {
            if (p.Parametrizado) {
                serial->setPort(p.PortaComunicacao);
                // A rate outside this list, such as the default 0, is not passed on and the port
                // keeps the rate it had. Data bits outside 5 to 8 are treated the same way, while
                // stop bits, parity and flow control have a mapped result for any value.
                if (contem({110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000, 57600, 115200,
                            128000, 256000},
                           p.BitsSegundos))
                    serial->setBaudRate(p.BitsSegundos);
                if (p.BitsDados >= 5 && p.BitsDados <= 8)
                    serial->setDataBits(p.BitsDados);
                serial->setStopBits(BitsParadaSerial(p.BitsParada));
                serial->setParity(ParidadeSerial(p.Paridade));
                serial->setFlowControl(FluxoSerial(p.ControleFluxo));
            } else {
                serial->loadSettings(pasta + kArquivoPortas, serial->objectName());
            }
            if (!p.PortaComunicacao.isEmpty()) {
                // The probe runs before open() so that a missing or busy port gives the operator a
                // warning; an open() that throws after it ends silently in the catch below.
                if (PortaSerialExiste(p.PortaComunicacao)) {
                    serial->open();
                    serial->clearBuffers();
                    aberta = true;
                } else {
                    advertencia(QStringLiteral("Porta de Comunicação parametrizada \"%1\" não existe ou está indisponível.")
                                    .arg(p.PortaComunicacao));
                }
            }
        } catch (const std::exception&) {
            // A port that cannot be opened simply stays closed; standard weights still work.
        }
        return aberta && serial->connected();
    }

    if (auto* tcp = qobject_cast<TcpClient*>(conexao)) {
        try {
            tcp->close();
            tcp->setHost(p.balancaIP);
            // balancaIpPorta is a signed 16-bit field, so a port number above 32767 can only sit
            // in it as a negative value; the cast turns it back, for example -25536 into 40000.
            tcp->setPort(quint16(p.balancaIpPorta));
            // The scale gets a quarter of a second between the old connection and
            // the new one, on a timer: the screen goes on meanwhile.
            tcp->openAfter(kPausaAberturaRede);
        } catch (const std::exception& e) {
            advertencia(QStringLiteral("Não foi possível abrir a porta de comunicação \"%1:%2\n%3")
                            .arg(p.balancaIP)
                            .arg(p.balancaIpPorta)
                            .arg(QString::fromUtf8(e.what())));
        }
        return false;
    }

    dispositivoDesconhecido();
    return false;
}

bool AbrePortaLeitor(QObject* conexao, DataPacket* pacote, TParametrizacaoPeriferico& p) {
    const QString pasta = PastaTemporaria();
    FechaPorta(conexao);
    auto* porta = qobject_cast<SerialPort*>(conexao);
    if (!porta) {
        dispositivoDesconhecido();
        return false;
    }
    try {
        if (!p.Parametrizado) {
            porta->loadSettings(pasta + kArquivoPortas, porta->objectName());
            // The name read from the file goes into the caller's record, because the probe and the
            // warning below work from the record and not from the port object.
            p.PortaComunicacaoLeitor = porta->port();
        }
    } catch (const std::exception&) {
        return false;
    }
    if (!PortaSerialExiste(p.PortaComunicacaoLeitor)) {
        advertencia(QStringLiteral("Leitor Serial parametrizado \"%1\" não existe ou está indisponível.")
                        .arg(p.PortaComunicacaoLeitor));
        return false;
    }
    try {
        if (p.Parametrizado) {
            porta->setPort(p.PortaComunicacaoLeitor);
            // The reader takes a narrower list of rates than the scale, 2400 to 38400; 115200, for
            // example, leaves the port's current rate in place.
            if (contem({2400, 4800, 9600, 14400, 19200, 38400}, p.BitsSegundosLeitor))
                porta->setBaudRate(p.BitsSegundosLeitor);
            if (p.BitsDadosLeitor >= 5 && p.BitsDadosLeitor <= 8)
                porta->setDataBits(p.BitsDadosLeitor);
            porta->setStopBits(BitsParadaSerial(p.BitsParadaLeitor));
            porta->setParity(ParidadeSerial(p.ParidadeLeitor));
            porta->setFlowControl(FluxoSerial(p.ControleFluxoLeitor));
        }
        // The splitter is attached and given its start and stop strings before the port opens, so
        // the first bytes to arrive already meet its configuration. Without a splitter the port is
        // opened alone.
        if (pacote) {
            pacote->setComPort(porta);
            pacote->setStartString(p.StringInicioLeitor);
            pacote->setStopString(p.StringFimLeitor);
        }
        porta->open();
        porta->clearBuffers();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

QString TestaPortaSerial(SerialPort* porta, const QString& nome) {
    if (!porta)
        return {};
    // A connection under the previous name is dropped first; during detection that is the last
    // candidate that opened but stayed silent.
    porta->close();
    porta->setPort(nome);
    try {
        porta->open();
        for (int i = 0; i < 31; ++i) {
            const QString texto = porta->read(1024, 4);
            if (!texto.isEmpty())
                return texto;
        }
    } catch (const SerialPortError&) {
        // A missing, busy or failing port simply did not answer.
    }
    return {};
}

void DetectaPortaSerial(const TParametrizacaoPeriferico& p, SerialPort* porta) {
    if (p.detectar_porta_serial != 1 || !porta)
        return;
    // Only the sweep fills achada, so nothing is stored when the current name answers. A fully
    // silent station costs 21 tries of up to 31 reads, 651 in all, before the warning appears.
    QString texto = TestaPortaSerial(porta, porta->port());
    QString achada;
    if (texto.isEmpty()) {
        for (int n = 1; n <= 20; ++n) {
            const QString nome = QStringLiteral("COM%1").arg(n);
            texto = TestaPortaSerial(porta, nome);
            if (!texto.isEmpty()) {
                achada = nome;
                break;
            }
        }
    }
    if (texto.isEmpty())
        core::showMessage(QStringLiteral("Atenção! Balança não localizada! Verifique se a Balança está ligada e "
                                         "conectada na Estação de Trabalho!!"),
                          core::MsgIcon::Warning, core::MsgButtons::Ok);
    // The sweep may come back to the configured name, for instance when the port object carried
    // another one; the record already holds it then, so no write is needed.
    if (!achada.isEmpty() && achada != p.PortaComunicacao)
        GravaPortaDetectada(p, achada);
}

void GravaPortaDetectada(const TParametrizacaoPeriferico& p, const QString& porta, const QString& databaseName) {
    if (porta.trimmed().isEmpty())
        return;
    db::Query q(databaseName);
    // The package function runs by being selected, and both values travel as bound parameters with
    // casts that fix the types it receives.
    q.setSql(QStringList{
        "SELECT /*ROTINASBALANCA*/ pkg_parametro_balanca_item.setar_porta_serial_balanca(",
        "         CAST(:p_id_parametro_balanca_item AS numeric), CAST(:p_porta AS text))"});
    q.paramByName(QStringLiteral("p_id_parametro_balanca_item")).setType(db::ParamType::Real).setValue(p.id_parametro_balanca_item);
    q.paramByName(QStringLiteral("p_porta")).setAsString(porta);
    q.execSql();
}

bool VerificaConexaoSocket(TcpClient* cliente) {
    if (!cliente)
        return false;
    if (cliente->active())
        return true;
    // No wait here: the client warns when its connection has not come up in time.
    const QString host = cliente->host();
    const quint16 porta = cliente->port();
    // Host and port are captured by value: the callback runs after this function has returned,
    // when references to its locals would dangle.
    cliente->checkConnectedAfter(kPrazoConexaoRede, [host, porta] {
        advertencia(QStringLiteral("Porta de Comunicação parametrizada \"%1:%2\" não existe ou está indisponível.")
                        .arg(host)
                        .arg(porta));
    });
    return false;
}

bool ConexaoBalancaAtiva(const SerialPort* porta, const TcpClient* cliente) {
    return (porta && porta->connected()) || (cliente && cliente->active());
}

}  // namespace devices

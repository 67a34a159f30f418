// The station side of the devices: the terminal's scale list and selector, the
// scale and reader connections and the status light.
#include "station/TF_ImpressaoEtiquetas.h"

#include "access/LoginContext.h"
#include "devices/DataPacket.h"
#include "devices/PortasPeriferico.h"
#include "devices/RotinaBalanca.h"
#include "devices/SerialPort.h"
#include "devices/TcpClient.h"
#include "station/Lamp.h"
#include "station/ScaleConnections.h"
#include "ui/common/Dialogs.h"
#include "ui/common/Guard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>

// Reads the parameters of one scale item for the line's company and this terminal.
// SelecionaPrimeiraBalanca passes item 0 when no scale is listed.
devices::TParametrizacaoPeriferico TF_ImpressaoEtiquetas::CarregaParametros(double idItem) const {
    return devices::CarregaParametrosPeriferico(int(empresaLinha()), ctx.nomeTerminal, qint64(idItem));
}

void TF_ImpressaoEtiquetas::LimpaBufferBalanca() { m_devices->limpaBufferBalanca(); }

// Fills the selector from the query again. Each entry carries its scale item id as data, and
// cmbBalancaClick uses that id to find the row and the parameters again.
void TF_ImpressaoEtiquetas::AbreListaBalancas() {
    qryBalanca.close();
    qryBalanca.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(empresaLinha());
    qryBalanca.paramByName(QStringLiteral("NOME_ESTACAO")).setAsString(ctx.nomeTerminal);
    qryBalanca.open();
    {
        // Clearing and filling change the current entry; with signals blocked, the refill does not
        // count as the operator choosing a scale.
        QSignalBlocker bloqueio(cmbBalanca);
        cmbBalanca->clear();
        qryBalanca.disableControls();
        for (qryBalanca.first(); !qryBalanca.eof(); qryBalanca.next())
            cmbBalanca->addItem(qryBalanca.fieldByName(QStringLiteral("DESCRICAO_BALANCA")).asString(),
                                qryBalanca.fieldByName(QStringLiteral("ID_PARAMETRO_BALANCA_ITEM")).asFloat());
        // Leaves the query on the row of the selector's entry 0, since other methods read the
        // current row as the selected scale.
        qryBalanca.first();
        qryBalanca.enableControls();
    }
    if (qryBalanca.isEmpty()) {
        ui::warning(QStringLiteral("ATENÇÃO! Não existem balanças parametrizadas. Por favor verifique."), QString(),
                    this);
        B_Producao->setEnabled(false);
    } else {
        B_Producao->setEnabled(true);
    }
}

// Needs the list opened by AbreListaBalancas. The parameters are loaded first, because the reading
// engine, the selector and the packet separator are all set from them.
void TF_ImpressaoEtiquetas::SelecionaPrimeiraBalanca() {
    // The default scale comes first.
    double item = 0;
    if (!qryBalanca.isEmpty()) {
        qryBalanca.first();
        item = qryBalanca.fieldByName(QStringLiteral("ID_PARAMETRO_BALANCA_ITEM")).asFloat();
        QSignalBlocker bloqueio(cmbBalanca);
        cmbBalanca->setCurrentIndex(0);
    }
    parametroPeriferico = CarregaParametros(item);
    ConfiguraObjBalanca();
    ExibeSeletorBalanca();
    // A code of 0 means no delimiter and becomes an empty string, not a NUL character; a code of 2
    // becomes the one-character string holding character 2.
    auto caracter = [](int codigo) { return codigo == 0 ? QString() : QString(QChar(codigo)); };
    m_devices->ComDataPacketBalanca->setStartString(caracter(parametroPeriferico.CaracterInicio));
    m_devices->ComDataPacketBalanca->setStopString(caracter(parametroPeriferico.CaracterFim));

    // A terminal without serial port gets neither reader nor port list, and the cleared flag makes
    // the confirmation skip its scale steps.
    if (parametroPeriferico.TerminalSemPortaSerial != 0) {
        b_Liga->setVisible(false);
        ctx.parametrizado = false;
    } else {
        ConectaLeitor();
        b_Liga->setVisible(!arquivoBalanca().isEmpty());
        ctx.parametrizado = true;
        CriaListaBalancas();
    }
}

void TF_ImpressaoEtiquetas::ExibeSeletorBalanca() {
    if (parametroPeriferico.TerminalSemPortaSerial != 0) {
        cmbBalanca->setVisible(false);
        lblBalanca->setVisible(false);
        return;
    }
    cmbBalanca->setVisible(true);
    lblBalanca->setVisible(true);
    // With a single scale the selector stays visible but disabled, as there is nothing to choose.
    const bool varias = qryBalanca.recordCount() > 1;
    cmbBalanca->setEnabled(varias);
    corCampo(cmbBalanca, varias);
}

// Creates one unopened port object for each serial ("S") or TCP ("I") scale, in the order of the
// query, and only once. ConectaBalanca later picks its port from this list and opens it.
void TF_ImpressaoEtiquetas::CriaListaBalancas() {
    if (m_devices->temLista())
        return;
    m_devices->criaLista();
    // The port objects live with the login window, which outlives this screen.
    QObject* dono = m_login ? static_cast<QObject*>(m_login->notificador()) : static_cast<QObject*>(this);
    Q_ListaBalanca.close();
    Q_ListaBalanca.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(qint64(empresaLinha()));
    Q_ListaBalanca.paramByName(QStringLiteral("NOME_ESTACAO")).setAsString(ctx.nomeTerminal);
    Q_ListaBalanca.open();
    for (Q_ListaBalanca.first(); !Q_ListaBalanca.eof(); Q_ListaBalanca.next()) {
        const auto p = CarregaParametros(Q_ListaBalanca.fieldByName(QStringLiteral("ID_PARAMETRO_BALANCA_ITEM")).asFloat());
        if (p.balancaComunicacao == QLatin1String("S")) {
            auto* porta = new devices::SerialPort(dono);
            m_devices->adiciona(porta);
        } else if (p.balancaComunicacao == QLatin1String("I")) {
            m_devices->adiciona(new devices::TcpClient(dono));
        }
    }
}

QObject* TF_ImpressaoEtiquetas::BalancaDaLista(int indice) const { return m_devices->entrada(indice); }

// Brings up the connection of the selected scale and closes the other kind. The query must already
// stand on that scale's row, because the list index and the item id are read from it.
void TF_ImpressaoEtiquetas::ConectaBalanca(const devices::TParametrizacaoPeriferico& parametro) {
    if (parametro.balancaComunicacao == QLatin1String("S")) {
        devices::FechaPorta(m_devices->ssClientBalanca);
        const int indice = int(qryBalanca.fieldByName(QStringLiteral("INDICE")).asInteger());
        // An entry that is missing or is a TCP client casts to null, and the method ends before
        // the current port and the separator are changed.
        auto* porta = qobject_cast<devices::SerialPort*>(BalancaDaLista(indice));
        if (!porta)
            return;
        m_devices->ComPortBalanca = porta;
        auto* separador = m_devices->ComDataPacketBalanca;
        // The separator moves to the new port together with this scale's delimiters, since frames
        // of another scale may be cut differently.
        separador->setComPort(porta);
        auto caracter = [](int codigo) { return codigo == 0 ? QString() : QString(QChar(codigo)); };
        separador->setStartString(caracter(parametro.CaracterInicio));
        separador->setStopString(caracter(parametro.CaracterFim));
        // A port still open from an earlier selection is closed so that it is opened again with
        // this scale's parameters.
        if (porta->connected())
            porta->close();
        devices::AbrePortaBalanca(porta, parametro);
        // The caller's parameters are constant, so the item id from the current row is put into a
        // copy for the port detection.
        auto copia = parametro;
        copia.id_parametro_balanca_item = qryBalanca.fieldByName(QStringLiteral("ID_PARAMETRO_BALANCA_ITEM")).value();
        devices::DetectaPortaSerial(copia, porta);
    } else if (parametro.balancaComunicacao == QLatin1String("I") && !m_devices->ssClientBalanca->active()) {
        // Reached for a TCP scale while the client is not active. The serial port is closed first,
        // mirroring the serial branch.
        devices::FechaPorta(m_devices->ComPortBalanca);
        devices::AbrePortaBalanca(m_devices->ssClientBalanca, parametro);
        devices::VerificaConexaoSocket(m_devices->ssClientBalanca);
    }
}

void TF_ImpressaoEtiquetas::ConectaLeitor() {
    if (parametroPeriferico.TipoLeitor == QLatin1String("S"))
        devices::AbrePortaLeitor(m_devices->ComPortLeitor, m_devices->DataPacketLeitor, parametroPeriferico);
}

// The reading engine takes the selected scale's parameters whatever its routine, so
// nothing of the previous scale's layout reads the new scale's frames.
void TF_ImpressaoEtiquetas::ConfiguraObjBalanca() {
    rotinaBalanca->configurar(devices::ConfiguracaoBalanca::de(parametroPeriferico));
}

// Changes scale in a fixed order: silence the packets, move the query, load the parameters, set
// the engine, connect, and then reset the display for the new scale.
void TF_ImpressaoEtiquetas::cmbBalancaClick() {
    emit operacaoIniciada(QStringLiteral("cmbBalancaClick"));
    // No packet reaches the weighing while the scale changes.
    m_devices->desligaSeparador();
    QObject::disconnect(m_devices->ComDataPacketBalanca, &devices::DataPacket::packet, this, nullptr);
    // Connects the packets again from its destructor, so this also happens on the early return
    // below and when a call throws.
    struct Religa {
        TF_ImpressaoEtiquetas* t;
        ~Religa() {
            ui::connectGuarded(t->m_devices->ComDataPacketBalanca, &devices::DataPacket::packet, t,
                               &TF_ImpressaoEtiquetas::ComDataPacketBalancaPacket);
        }
    } religa{this};

    // Must come before ConectaBalanca, which reads the list index from the current row.
    qryBalanca.locate(QStringLiteral("ID_PARAMETRO_BALANCA_ITEM"), cmbBalanca->currentData());
    parametroPeriferico = CarregaParametros(cmbBalanca->currentData().toDouble());
    if (parametroPeriferico.TerminalSemPortaSerial != 0)
        return;
    ConfiguraObjBalanca();
    ConectaBalanca(parametroPeriferico);

    // A request-driven scale with a product entered and no standard weight is armed at once, as
    // its weight arrives only after the button asks for it. In the other cases the button is
    // turned off here.
    if (parametroPeriferico.protocoloBalancaPrix == 1 && !CheckBox5->isChecked() && !produtoEmProducao.campoVazio()) {
        BitBtn3->setEnabled(true);
        LedConfirma->setOn(true);
        lblPesoBruto->setText(QStringLiteral("Aguardando pesagem..."));
        lblPesoLiq->setText(QStringLiteral("0.000"));
    } else {
        lblPesoBruto->setText(QStringLiteral("0.00"));
        BitBtn3->setEnabled(false);
        LedConfirma->setOn(false);
    }
    ConfiguraPesoPadrao(false);
}

void TF_ImpressaoEtiquetas::Timer1Timer() { StatusBalanca->setOn(m_devices->conexaoAtiva()); }

void TF_ImpressaoEtiquetas::FechaPortasBalanca() { m_devices->fechaPortasLista(); }

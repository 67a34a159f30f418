/*
 * Puts a copy of the serial settings into six combo boxes and reads them back on request. The
 * constructor fills each list and then selects the current value, OK checks the two fields that
 * accept free text, and configuracao turns the fields back into settings. The four fixed lists
 * carry the value as an int beside the shown text, and that int is what is searched and cast back.
 * Settings without a field here travel through unchanged in m_atual.
 */
#include "corrections/TF_ConfiguracaoPorta.h"

#include "ui/common/Dialogs.h"

#include <QComboBox>
#include <QFormLayout>
#include <QSerialPortInfo>
#include <QToolButton>

namespace correcoes {

namespace {

// Made without a parent: addRow hands it to the form's widget, which then owns it.
QComboBox* combo(const QStringList& itens, bool editavel = false) {
    auto* c = new QComboBox;
    c->addItems(itens);
    c->setEditable(editavel);
    c->setMinimumWidth(220);
    return c;
}

// Items are the texts the operator reads; the data is the value itself.
template <typename T>
void seleciona(QComboBox* c, T valor) {
    // The search compares ints, so items must be added with int data. With data bits 5 to 8, a
    // current 7 gives index 2; a value that has no item gives -1 and the first item is selected.
    const int i = c->findData(QVariant::fromValue(int(valor)));
    c->setCurrentIndex(i < 0 ? 0 : i);
}

}  // namespace

TF_ConfiguracaoPorta::TF_ConfiguracaoPorta(const devices::SerialSettings& atual, QWidget* parent)
    : TFilter5(parent), m_atual(atual) {
    setObjectName(QStringLiteral("F_ConfiguracaoPorta"));
    setWindowTitle(QStringLiteral("Configuração da Porta do Leitor"));
    SpeedButton2->setText(QStringLiteral("&OK"));
    SpeedButton1->setText(QStringLiteral("&Cancela"));
    auto* form = new QFormLayout(ClientArea);

    // The names the operator may know the port by: COM names and the devices present.
    QStringList portas;
    for (int n = 1; n <= 8; ++n)
        portas << QStringLiteral("COM%1").arg(n);
    for (const QSerialPortInfo& p : QSerialPortInfo::availablePorts())
        portas << p.systemLocation();
    // A saved port that is neither COM1 to COM8 nor present now, such as an unplugged adapter,
    // still has to appear in the list.
    if (!portas.contains(atual.port))
        portas.prepend(atual.port);
    cmbPorta = combo(portas, true);
    // On an editable box this sets the text, not the index, so later reads must use currentText.
    cmbPorta->setCurrentText(atual.port);
    form->addRow(QStringLiteral("Porta:"), cmbPorta);

    cmbVelocidade = combo({QStringLiteral("110"), QStringLiteral("300"), QStringLiteral("600"), QStringLiteral("1200"),
                           QStringLiteral("2400"), QStringLiteral("4800"), QStringLiteral("9600"), QStringLiteral("14400"),
                           QStringLiteral("19200"), QStringLiteral("38400"), QStringLiteral("56000"), QStringLiteral("57600"),
                           QStringLiteral("115200"), QStringLiteral("128000"), QStringLiteral("256000")},
                          true);
    cmbVelocidade->setCurrentText(QString::number(atual.baudRate));
    form->addRow(QStringLiteral("Velocidade (bps):"), cmbVelocidade);

    cmbBitsDados = new QComboBox;
    for (int b = 5; b <= 8; ++b)
        cmbBitsDados->addItem(QString::number(b), b);
    seleciona(cmbBitsDados, atual.dataBits);
    form->addRow(QStringLiteral("Bits de dados:"), cmbBitsDados);

    cmbBitsParada = new QComboBox;
    cmbBitsParada->addItem(QStringLiteral("1"), int(devices::StopBits::One));
    cmbBitsParada->addItem(QStringLiteral("1.5"), int(devices::StopBits::OneAndHalf));
    cmbBitsParada->addItem(QStringLiteral("2"), int(devices::StopBits::Two));
    seleciona(cmbBitsParada, atual.stopBits);
    form->addRow(QStringLiteral("Bits de parada:"), cmbBitsParada);

    cmbParidade = new QComboBox;
    cmbParidade->addItem(QStringLiteral("Nenhuma"), int(devices::Parity::None));
    cmbParidade->addItem(QStringLiteral("Ímpar"), int(devices::Parity::Odd));
    cmbParidade->addItem(QStringLiteral("Par"), int(devices::Parity::Even));
    cmbParidade->addItem(QStringLiteral("Marca"), int(devices::Parity::Mark));
    cmbParidade->addItem(QStringLiteral("Espaço"), int(devices::Parity::Space));
    seleciona(cmbParidade, atual.parity);
    form->addRow(QStringLiteral("Paridade:"), cmbParidade);

    cmbControleFluxo = new QComboBox;
    cmbControleFluxo->addItem(QStringLiteral("Nenhum"), int(devices::FlowControl::None));
    cmbControleFluxo->addItem(QStringLiteral("Hardware (RTS/CTS)"), int(devices::FlowControl::Hardware));
    cmbControleFluxo->addItem(QStringLiteral("Software (XON/XOFF)"), int(devices::FlowControl::Software));
    // A handshake read from an old file that none of these is stays as it was.
    if (atual.flowControl == devices::FlowControl::Custom)
        cmbControleFluxo->addItem(QStringLiteral("Personalizado"), int(devices::FlowControl::Custom));
    // Selected after the optional item is added: without that item Custom would match nothing and
    // fall back to Nenhum.
    seleciona(cmbControleFluxo, atual.flowControl);
    form->addRow(QStringLiteral("Controle de fluxo:"), cmbControleFluxo);
}

devices::SerialSettings TF_ConfiguracaoPorta::configuracao() const {
    // Starting from the copy keeps whatever the form does not edit.
    devices::SerialSettings s = m_atual;
    s.port = cmbPorta->currentText().trimmed();
    bool ok = false;
    // Can be called while the speed is half typed: 'abc' or 0 leaves the old rate in place.
    const int velocidade = cmbVelocidade->currentText().trimmed().toInt(&ok);
    if (ok && velocidade > 0)
        s.baudRate = velocidade;
    s.dataBits = cmbBitsDados->currentData().toInt();
    s.stopBits = devices::StopBits(cmbBitsParada->currentData().toInt());
    s.parity = devices::Parity(cmbParidade->currentData().toInt());
    s.flowControl = devices::FlowControl(cmbControleFluxo->currentData().toInt());
    return s;
}

void TF_ConfiguracaoPorta::SpeedButton2Click() {
    // The port is checked before the speed, and each refusal returns before the base class is
    // reached, so the window stays open with the focus on the field to correct.
    if (cmbPorta->currentText().trimmed().isEmpty()) {
        ui::warning(QStringLiteral("Informe a porta do leitor!"), QStringLiteral("Atenção"), this);
        cmbPorta->setFocus();
        return;
    }
    bool ok = false;
    // toInt also fails on blank text, on 9600.5 and on numbers beyond the int range, so ok is
    // tested besides the sign.
    const int velocidade = cmbVelocidade->currentText().trimmed().toInt(&ok);
    if (!ok || velocidade <= 0) {
        ui::warning(QStringLiteral("Velocidade inválida: ") + cmbVelocidade->currentText().trimmed() +
                        QStringLiteral(". Informe um número de bits por segundo!"),
                    QStringLiteral("Atenção"), this);
        cmbVelocidade->setFocus();
        return;
    }
    TFilter5::SpeedButton2Click();
}

}  // namespace correcoes

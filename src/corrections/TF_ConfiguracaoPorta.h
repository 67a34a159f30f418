#pragma once
// Settings of a reader's serial port, as the operator sets them at the station: port,
// speed, data bits, stop bits, parity and flow control. The window only edits the
// values; whoever opened it applies them to the port and keeps them in PORT.INI.
#include "devices/SerialPort.h"
#include "ui/common/TFilter5.h"

class QComboBox;

namespace correcoes {

class TF_ConfiguracaoPorta : public TFilter5 {
    Q_OBJECT
public:
    explicit TF_ConfiguracaoPorta(const devices::SerialSettings& atual, QWidget* parent = nullptr);

    QComboBox* cmbPorta = nullptr;          // editable: "COM1", a device path
    QComboBox* cmbVelocidade = nullptr;     // editable: a standard or custom rate
    QComboBox* cmbBitsDados = nullptr;
    QComboBox* cmbBitsParada = nullptr;
    QComboBox* cmbParidade = nullptr;
    QComboBox* cmbControleFluxo = nullptr;

    // The settings as the window shows them now.
    devices::SerialSettings configuracao() const;

    // OK: refuses an empty port or a speed that is not a positive whole number.
    void SpeedButton2Click() override;

private:
    devices::SerialSettings m_atual;
};

}  // namespace correcoes

#pragma once

#include <QDialog>

class QComboBox;
class QGroupBox;
class QPushButton;

// "Porta Impressão": the port the GRF graphics are sent to, kept in the station's
// graphics port file (labels::PortaGrf). The operator picks a port name or types one
// (tcp://host:port, a device or a file path).
class TF_PortaImpressao : public QDialog {
    Q_OBJECT
public:
    explicit TF_PortaImpressao(QWidget* parent = nullptr);

    QGroupBox* GroupBox1 = nullptr;  // "Porta"
    QComboBox* ComboBox1 = nullptr;
    QPushButton* b_OK = nullptr;     // "&OK"

    // The port of the file, when there is one, into the combo box.
    void FormShow();
    // An empty choice is refused; otherwise the file is written and the window closes.
    void b_OKClick();

protected:
    void showEvent(QShowEvent* event) override;
};

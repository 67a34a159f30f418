#pragma once

#include "devices/ParametrizacaoPeriferico.h"
#include "ui/common/TFilter5.h"

#include <functional>

class QLabel;
class QLineEdit;
class QTableView;
class QTimer;
class QueryTableModel;
namespace db {
class Query;
}
namespace devices {
class DataPacket;
class SerialPort;
}

// The read-labels window "Etiquetas Lidas": the internal labels of the pieces packed
// into one box, read against the order item the box is made for. The list is the
// station's qEtq, a local result set the window fills and the station reads back.
class TF_ImpressaoEtiquetaConferencia : public TFilter5 {
    Q_OBJECT
public:
    // What the window needs of the station, as values and two narrow calls.
    struct Estacao {
        int codigoEmpresa = 0;           // company of the login's line
        QString nomeTerminal;            // empty: the terminal's own name
        std::function<void()> esqueceDigitosLidos;  // the station's collected label digits
        std::function<void()> zeraPecas;            // the station's pieces field to 0
    };

    // qEtq stays the station's; the window only works on it.
    TF_ImpressaoEtiquetaConferencia(db::Query& qEtq, Estacao estacao, QWidget* parent = nullptr);
    ~TF_ImpressaoEtiquetaConferencia() override;

    double vIdItemTabelaPCP = 0;  // the order item of the box
    int vConfirmado = 0;          // 1 once the operator confirmed the list
    QString v_QRCODE;             // digits collected while a QR code is read
    bool v_lerQRCODE = false;
    devices::TParametrizacaoPeriferico parametroPeriferico;

    db::Query& qEtq;
    QLineEdit* edtCodBarManual = nullptr;  // "Etiqueta "
    QTableView* DTVEtq = nullptr;          // "Código de Barras"
    QLabel* lblLidas = nullptr;            // labels read, "000"
    devices::SerialPort* ComPortLeitor = nullptr;
    devices::DataPacket* DataPacketLeitor = nullptr;
    QTimer* TimerLeitorUSB = nullptr;      // 1000 ms for a keyboard-wedge reader
    bool PlayerOK1Enabled = false;         // the OK sound file exists
    QString PlayerOK1File;

    void FormShow() override;
    void FormActivate();
    bool FormKeyDown(QKeyEvent* key) override;
    void FormClose();
    void SpeedButton2Click() override;     // "&F5 - OK"
    void SpeedButton1Click() override;     // "&ESC - Cancela"
    // Validation of the code in edtCodBarManual.
    void edtCodBarManualExit();
    // Returns true when the key was consumed.
    bool edtCodBarManualKeyPress(QKeyEvent* key);
    void DataPacketLeitorPacket(const QString& pacote);
    void TimerLeitorUSBTimer();
    void qEtqAfterPost();
    // Count of the labels read and the grid.
    void AtualizaResumoEtiquetas();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int r) override;

private:
    void validaCodigo(const QString& codigo);
    Estacao m_estacao;
    bool m_validando = false;
    bool m_mostrando = false;
    QueryTableModel* m_modelo = nullptr;
    std::function<void(db::Query&)> m_afterPostAnterior;
};

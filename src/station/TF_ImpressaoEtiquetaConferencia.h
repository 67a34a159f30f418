#pragma once

#include "ui/common/TFilter5.h"

class QLabel;
class QLineEdit;
class QTableView;
class QueryTableModel;
namespace db {
class Query;
}

// The read-labels window "Etiquetas Lidas": the internal labels of the pieces packed
// into one box, read against the order item the box is made for. The list is the
// station's qEtq, a local result set the window fills and the station reads back.
class TF_ImpressaoEtiquetaConferencia : public TFilter5 {
    Q_OBJECT
public:
    // qEtq stays the station's; the window only works on it.
    TF_ImpressaoEtiquetaConferencia(db::Query& qEtq, QWidget* parent = nullptr);

    double vIdItemTabelaPCP = 0;  // the order item of the box
    int vConfirmado = 0;          // 1 once the operator confirmed the list

    db::Query& qEtq;
    QLineEdit* edtCodBarManual = nullptr;  // "Etiqueta "
    QTableView* DTVEtq = nullptr;          // "Código de Barras"
    QLabel* lblLidas = nullptr;            // labels read, "000"

    void FormShow() override;
    bool FormKeyDown(QKeyEvent* key) override;
    void SpeedButton2Click() override;     // "&F5 - OK"
    void SpeedButton1Click() override;     // "&ESC - Cancela"
    // Validation of the code in edtCodBarManual; the reading workflow gives it its checks.
    void edtCodBarManualExit();
    // Count of the labels read and the grid.
    void AtualizaResumoEtiquetas();

private:
    QueryTableModel* m_modelo = nullptr;
};

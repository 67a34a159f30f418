#pragma once

#include "db/Query.h"
#include "ui/common/TFilter5.h"

#include <QPointer>
#include <QString>

class QCheckBox;
class TF_ImpressaoEtiquetasMensagem;
class QLabel;
class QLineEdit;
class QToolButton;

// "Informe o Lote": the operator names the production lot of the following boxes.
// A number is accepted when it is a lot of the current company for the station's
// origin and operation that the connected user may produce under. The window keeps
// what it found; the station takes it over only when the window ends with OK.
class TF_ImpressaoEtiquetasAlteraLote : public TFilter5 {
    Q_OBJECT
public:
    TF_ImpressaoEtiquetasAlteraLote(const QString& origem, const QString& operacao, QWidget* parent = nullptr);

    QLabel* lblLote = nullptr;        // "Lote"
    QLineEdit* Edit1 = nullptr;       // lot number
    QToolButton* SpeedButton3 = nullptr;  // lookup (F3)
    QLabel* Label16 = nullptr;        // description of the lot found
    QCheckBox* CheckBox1 = nullptr;   // "Alterar Definitivo"
    db::Query Q_ParametroLote;
    QPointer<TF_ImpressaoEtiquetasMensagem> F_ImpressaoEtiquetasMensagem;  // the station's, when given

    int botaoSaida = 0;               // 1 confirmed, 2 cancelled

    // The lot found by the last successful check.
    double parametro_lote = 0;
    double valida_qtde_peca = 0;
    bool validaPesoMinimoMaximo = false;
    QString numeroLote;               // as the database holds it
    QString descricao;

    // Checks Edit1 (empty counts as "0"); on failure the station message, focus on
    // Edit1 and false.
    bool ValidaLoteInformado();
    void SpeedButton3Click();

    void FormShow() override;
    bool FormKeyDown(QKeyEvent* key) override;
    void SpeedButton2Click() override;  // "&OK"
    void SpeedButton1Click() override;  // "&Cancela"

    void accept() override;             // refused while the number is not valid
    void reject() override;             // any other way out counts as cancel

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_origem, m_operacao;
    bool m_validando = false;
};

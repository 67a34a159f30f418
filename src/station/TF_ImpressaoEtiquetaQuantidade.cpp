#include "station/TF_ImpressaoEtiquetaQuantidade.h"

TF_ImpressaoEtiquetaQuantidade::TF_ImpressaoEtiquetaQuantidade(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_ImpressaoEtiquetaQuantidade"));
    setWindowTitle(QStringLiteral("Informe a Quantidade de Etiquetas....."));
}

// No run exists yet to cancel; leaving closes the window when it is open.
void TF_ImpressaoEtiquetaQuantidade::SpeedButton1Click() {}
void TF_ImpressaoEtiquetaQuantidade::B_SairClick() {
    if (isVisible())
        reject();
}

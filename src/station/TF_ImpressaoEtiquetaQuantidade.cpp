/*
 * Lays out a dialog with a progress bar starting at 0 and a status bar, both pushed to the bottom
 * edge by a stretch above them, and closes it as rejected on request.
 */
#include "station/TF_ImpressaoEtiquetaQuantidade.h"

#include <QProgressBar>
#include <QStatusBar>
#include <QVBoxLayout>

TF_ImpressaoEtiquetaQuantidade::TF_ImpressaoEtiquetaQuantidade(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_ImpressaoEtiquetaQuantidade"));
    setWindowTitle(QStringLiteral("Informe a Quantidade de Etiquetas....."));
    auto* layout = new QVBoxLayout(this);
    Gauge1 = new QProgressBar(this);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->setValue(0);
    BarEtiquetas = new QStatusBar(this);
    BarEtiquetas->setObjectName(QStringLiteral("BarEtiquetas"));
    BarEtiquetas->setSizeGripEnabled(false);
    layout->addStretch();
    layout->addWidget(Gauge1);
    layout->addWidget(BarEtiquetas);
}

// No run exists yet to cancel; leaving closes the window when it is open.
void TF_ImpressaoEtiquetaQuantidade::SpeedButton1Click() {}
void TF_ImpressaoEtiquetaQuantidade::B_SairClick() {
    // On a hidden dialog reject() would still set the result and emit rejected(), so it is called
    // only while the window is visible.
    if (isVisible())
        reject();
}

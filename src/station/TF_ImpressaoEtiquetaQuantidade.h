#pragma once

#include <QDialog>

class QProgressBar;
class QStatusBar;

// The quantity window "Informe a Quantidade de Etiquetas.....", owned by the station
// screen: the number of labels of one weighing in multiple-label mode. The
// multiple-label workflow gives it its contents.
class TF_ImpressaoEtiquetaQuantidade : public QDialog {
    Q_OBJECT
public:
    explicit TF_ImpressaoEtiquetaQuantidade(QWidget* parent = nullptr);

    QProgressBar* Gauge1 = nullptr;      // labels of the run printed so far
    QStatusBar* BarEtiquetas = nullptr;  // "Etiquetas Impressas: n de m"

    void SpeedButton1Click();  // "&Cancela": cancels the run
    void B_SairClick();        // "&Sair": leaves the window
};

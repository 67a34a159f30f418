#pragma once

#include "db/Query.h"
#include "labels/TGeraEtiquetaTesteira.h"
#include "ui/common/TFilter5.h"

#include <QVariant>

#include <functional>

class QAction;
class QLabel;
class QProgressBar;
class QStatusBar;
class QTimer;
class QToolButton;
class TNumEdit;

// The quantity window "Informe a Quantidade de Etiquetas.....": in multiple-label mode
// one weighing gives as many labels as the operator asks for here. The station creates
// it once and shows it modally after a confirmed weighing; several runs may follow one
// another while it is open. The run itself is one label worker, which moves the gauge
// and writes "Etiquetas Impressas: n de m" into the status bar.
class TF_ImpressaoEtiquetaQuantidade : public TFilter5 {
    Q_OBJECT
public:
    // What the window needs of the station: values and calls, never its widgets.
    struct Estacao {
        std::function<QVariant()> codigoEmpresa;    // the company of the station's parameters
        std::function<void(bool)> multiplasEtiquetas;  // the window is open
        std::function<labels::TGeraEtiquetaTesteira::Handle()> trabalho;  // the worker started last
        std::function<void()> esqueceTrabalho;      // the station forgets that worker
        std::function<void(int)> ImprimeEtiqueta;   // requests that many labels of the weighing
    };

    explicit TF_ImpressaoEtiquetaQuantidade(QWidget* parent = nullptr);
    ~TF_ImpressaoEtiquetaQuantidade() override;

    void setEstacao(Estacao estacao) { m_estacao = std::move(estacao); }

    TNumEdit* nedQtdEtq = nullptr;       // "Quantidade"
    QLabel* Label2 = nullptr;            // status of the run
    QProgressBar* Gauge1 = nullptr;      // labels of the run printed so far
    QStatusBar* BarEtiquetas = nullptr;  // "Etiquetas Impressas: n de m"
    QToolButton* B_Sair = nullptr;       // "&Sair"
    QAction* Imprimir1 = nullptr;        // hidden menu item, Enter
    QAction* Cancela1 = nullptr;         // hidden menu item, Esc
    int qtde_etiquetas = 0;              // labels of the current run
    db::Query Q_Parametros;              // the company's maximum

    // The company's maximum of labels a weighing; 0 when there is none.
    double quantidadeMaxima() const { return m_maximo; }
    // The worker of the last run, as the station keeps it (none: no run yet).
    labels::TGeraEtiquetaTesteira::Handle trabalho() const;
    // A close was asked for while the run was still going; it happens once it ends.
    bool fechamentoPendente() const { return m_fechando; }

    void FormShow() override;
    void SpeedButton2Click() override;  // "&Imprimir"
    void SpeedButton1Click() override;  // "&Cancela"
    void B_SairClick();
    void nedQtdEtqExit();
    void Q_ParametrosBeforeOpen();
    void Q_ParametrosAfterOpen();

    // Every way of closing ends here (FormClose). A run still going is asked to stop and
    // the window closes when the worker reports finished: the screen thread never
    // waits for a worker, which may be waiting for the screen thread itself.
    void done(int resultado) override;

protected:
    bool FormKeyDown(QKeyEvent* key) override;

private:
    void verificaMaximo();
    void encerraFechamento();

    Estacao m_estacao;
    double m_maximo = 0;
    bool m_verificando = false;
    bool m_fechando = false;
    int m_resultado = 0;
    QTimer* m_espera = nullptr;
};

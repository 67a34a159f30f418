#pragma once

#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;

// The pre-label window "Leitura de Pré-Etiqueta": the code of a box packed on the
// line's packing step, looked up with its product; the product goes into the
// station's product entry and the piece count comes from the code, the operator or
// the pre-label. Refusals end the handler with a silent stop; the window stays.
class TF_LeituraPreEtiqueta : public QDialog {
    Q_OBJECT
public:
    // What the window needs of the station.
    struct Estacao {
        double utilizaPreEtqQuantidade = 0;     // the line's UTILIZA_PRE_ETQ_QUANTIDADE
        double preEtiquetaIdAlfanumerico = 0;   // PRE_ETIQUETA_IDALFANUMERICO
        double preEtiquetaIdTabelaPcp = 0;      // PRE_ETIQUETA_ID_TABELA_PCP
        bool utilizaColetaAmostraLote = false;  // the company's sample control
        // The product entry with this code (it may pick another order).
        std::function<void(const QString& codigoProduto)> entraProduto;
        // Order of the station's current order row, 0 without.
        std::function<double()> ordemAtual;
        std::function<bool()> utilizaPrePesagem;
        std::function<void(bool)> defineUtilizaPrePesagem;
        // The operator gave up: no automatic reading, the weighing goes on.
        std::function<void()> cancelado;
    };

    explicit TF_LeituraPreEtiqueta(Estacao estacao, QWidget* parent = nullptr);

    QString FProduto, FNumeroCaixa, FQtdePecas;
    double vID_PreEtiqueta = 0;

    QLineEdit* edtEtiqueta = nullptr;   // "Pré-Etiqueta"
    QLineEdit* edtQtdePecas = nullptr;  // "Quantidade Peças"
    QPushButton* btnConfirmar = nullptr;
    QPushButton* btnCancelar = nullptr;

    void habilitaCamposPrePesagem(bool prePesagem);
    void FormShow();
    // Returns true when the key was consumed.
    bool FormKeyPress(QKeyEvent* key);
    void edtEtiquetaExit();
    void edtQtdePecasExit();
    void AtualizaBotaoConfirmar();
    void btnConfirmarClick();
    void btnCancelarClick();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Estacao m_estacao;
    bool m_lendo = false;
};

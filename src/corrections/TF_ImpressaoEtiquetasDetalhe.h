#pragma once
// The label window "Informe o Número da Etiqueta....": reads a box label by barcode
// reader or by hand (or the newest box of a product, or a pre-label), shows the box's
// details and asks for the motive. The reversal uses it in mode "ESTORNO_PRODUCAO", the
// second copy in mode "NORMAL". What it needs of the station comes in as values.
#include "db/Query.h"
#include "devices/ParametrizacaoPeriferico.h"
#include "ui/common/TFilter5.h"

#include <QString>
#include <QVariant>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;
namespace devices {
class DataPacket;
class SerialPort;
}

namespace correcoes {

// What the window reads of the station.
struct ContextoDetalhe {
    QString nomeTerminal;
    double limiteTempoEstorno = 5;     // LIMITE_TEMPO_ESTORNO_ETIQUETA of the parameters
    bool utilizaPrePesagem = false;    // vUtilizaPrePesagem
    bool esteiraAutomatizada = false;  // the line's UTILIZA_ESTEIRA_AUTOMATIZADA = 1
    bool estacaoEmCorrecao = false;    // the station is in second copy or reversal
};

// Box number of a reading by its layout (1-based position); empty when the reading is
// too short for it.
QString recortaLeitura(const QString& leitura, int posicao, int qtdDigitos);

class TF_ImpressaoEtiquetasDetalhe : public TFilter5 {
    Q_OBJECT
public:
    TF_ImpressaoEtiquetasDetalhe(const ContextoDetalhe& contexto, QWidget* parent = nullptr);
    ~TF_ImpressaoEtiquetasDetalhe() override;

    QString origemChamada;      // "NORMAL" / "ESTORNO_PRODUCAO"
    QString v_OrigemEstorno;    // "ESTORNO" / "ULTIMA_ETIQUETA"
    QVariant empresaLinha;
    devices::TParametrizacaoPeriferico parametroPeriferico;
    bool cancelou = false;
    QString DadosEntrada;
    double idioma_padrao = 0;   // language of the label last shown; the station takes it over
    ContextoDetalhe contexto;

    QRadioButton* AdrockRadioButton1 = nullptr;  // "Leitor"
    QRadioButton* AdrockRadioButton2 = nullptr;  // "Manual"
    QCheckBox* CheckBox1 = nullptr;              // "Etiqueta"
    QCheckBox* CheckBox2 = nullptr;              // "Produto"
    QCheckBox* CheckBox3 = nullptr;              // "Pré-Etiqueta"
    QLineEdit* Edit1 = nullptr;                  // label
    QLineEdit* Edit2 = nullptr;                  // product
    QToolButton* SpeedButton5 = nullptr;         // product lookup
    QLabel* lblProduto = nullptr;
    QFrame* pnlPreEtiqueta = nullptr;
    QLineEdit* Edit4 = nullptr;                  // pre-label
    QToolButton* btnPesquisa = nullptr;          // search buttons: Edit1Exit
    QToolButton* btnPesquisaProduto = nullptr;
    QToolButton* btnPesquisaPreEtiqueta = nullptr;
    QGroupBox* gbDetalhes = nullptr;             // "Detalhes da Etiqueta"
    QLabel* lblDetProduto = nullptr;
    QLabel* lblDetDataProducao = nullptr;
    QLabel* lblDetQuantidade = nullptr;
    QLabel* lblDetNumeroSerie = nullptr;
    QLabel* lblDetPesoBruto = nullptr;
    QLabel* lblDetTara = nullptr;
    QLabel* lblDetPesoLiquido = nullptr;
    QLabel* lblDetLote = nullptr;
    QLabel* lblDetUsuario = nullptr;
    QLabel* lblIdPreEtiqueta = nullptr;          // "ID Pré-Etiqueta"
    QFrame* pnlMotivoEstorno = nullptr;
    QLineEdit* edtMotivoEstorno = nullptr;
    QToolButton* btnMotivoEstorno = nullptr;
    QLabel* lblMotivoEstorno = nullptr;
    QFrame* pnlMotivoSegundaVia = nullptr;
    QLineEdit* Edit3 = nullptr;
    QToolButton* SpeedButton6 = nullptr;
    QLabel* lblMotivoSegundaVia = nullptr;
    QToolButton* B_ConfigScanner = nullptr;      // "<F8> Configurar"
    QLabel* StatusLeitor = nullptr;              // green open, red closed
    devices::SerialPort* ComPortLeitor = nullptr;
    devices::DataPacket* DataPacketLeitor = nullptr;
    bool playerHabilitado = false;
    QString arquivoSomOk;

    db::Query Q_Etiqueta;
    db::Query Q_Produto;
    db::Query Q_ParametoCodigoBarras;

    void FormShow() override;
    bool FormKeyDown(QKeyEvent* key) override;
    void SpeedButton2Click() override;  // OK
    void SpeedButton1Click() override;  // Cancel
    void Ok1Click();
    void Cancela1Click();
    void Edit1Exit();
    void Edit2Exit();
    void edtMotivoEstornoExit();
    void Edit3Exit();
    void SpeedButton5Click();           // product lookup (F3 in Edit2)
    void btnMotivoEstornoClick();       // F3 in edtMotivoEstorno
    void SpeedButton6Click();           // F3 in Edit3
    void AdrockRadioButton1Click();     // "Leitor"
    void AdrockRadioButton2Click();     // "Manual"
    void CheckBox1Click();
    void CheckBox2Click();
    void CheckBox3Click();
    void DataPacketLeitorPacket(const QString& pacote);
    void DecodificaLeitura();
    void B_ConfigScannerClick();
    void SomConfirmacao();
    // Items of the barcode layout for a reading length (coluna empty: all of them).
    void LocalizaParametros(const QString& colunaRelacionada, int tamanhoChave);
    void limpaDetalhes();
    bool okHabilitado() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void montaTela();
    void montaQueries();
    void abreEtiqueta(const QString& leitura, bool preEtiqueta);
    void preencheDetalhes(db::Query& q);
    void verificaOrdem();
    void mensagem(const QString& texto);
    void atualizaLuz();
    void fechaLeitor();
    void marcaSomente(QCheckBox* marcada);
};

}  // namespace correcoes

#pragma once

// The station screen "Saída da Produção": where the operator works a whole shift.
// The screen keeps the widgets, the keys, the messages and the wiring (widget, call,
// result, widget); what a workflow knows lives in its collaborator, a plain class that
// owns its queries and state and hands the others values (station/Valores.h):
//   OrdemSelecionada   order lookup, key list 9, the item picked (and the one before);
//                      tells the others when the selection settled on an item
//   ProdutoEmProducao  the product entered and the readers' state, the product details of
//                      the item, barcode and block checks, portioned label, containers,
//                      internal labels read, order labels; gives an entry result
//   LoteDaCaixa        the production lot of the box: automatic lot, lot parameter, the
//                      operator's lot and his right to choose it
//   LotesAbateDaCaixa  the slaughter lots of the box and of a produced box, the piece
//                      traceability of the item
//   Pesagem            the tare of the box (packaging, crate, rail, container), weight checks
//   PalletDoItem       the pallets of the item: open, book, close, F6, take-back
//   ModoEstacao        production, weighing on or off and why, reversal, second copy
//   ProducaoDoTerminal the label list, closing a reached item and its order, the shelf
//   PedidoEtiqueta     the label request of a box from those values (holds nothing)
// The screen's methods are spread over files named after the workflow they serve:
//   TF_ImpressaoEtiquetas.cpp        creation, show, close, destroy, resize
//   ImpressaoEtiquetasTela.cpp       the controls and their layout
//   ImpressaoEtiquetasProducao.cpp   production start, button states, function keys
//   ImpressaoEtiquetasDatas.cpp      production day and print-date controls
//   ImpressaoEtiquetasPesagem.cpp    weighing-mode switches, frame helpers
//   ImpressaoEtiquetasBalancas.cpp   scale list and selector, connections, status light
//   ImpressaoEtiquetasLinha.cpp      line and process chosen, the screen lock
//   ImpressaoEtiquetasOrdem.cpp      order lookup and the order selector (OrdemSelecionada)
//   ImpressaoEtiquetasGrade.cpp      product-progress grid of lines worked in stages
//   ImpressaoEtiquetasPesquisa.cpp   product lookup dialog
//   ImpressaoEtiquetasProduto.cpp    the product entry (Edit2Exit, ProdutoEmProducao) and
//                                    its refusals
//   ImpressaoEtiquetasLeitura.cpp    keyboard-wedge and serial readers, order labels, GTIN
//   ImpressaoEtiquetasRecipiente.cpp industrial containers and rods
//   ImpressaoEtiquetasEtiquetasInternas.cpp  internal labels of the box
//   ImpressaoEtiquetasLotes.cpp      the lot of the box (LoteDaCaixa), the operator's lot,
//                                    the slaughter-lot panels, piece traceability
//   ImpressaoEtiquetasLotesAbate.cpp the slaughter-lot grid of the box (LotesAbateDaCaixa)
//   ImpressaoEtiquetasLeituraBalanca.cpp  scale readings: packets, network frames, the
//                                    scale file, the weights shown, the stable weight
//   ImpressaoEtiquetasTara.cpp       tare of the box (Pesagem), standard weight
//   ImpressaoEtiquetasPecas.cpp      the pieces field
//   ImpressaoEtiquetasConfirmacao.cpp  the print confirmation and the re-arm for the next box
//   ImpressaoEtiquetasImprime.cpp    the label request of a box (PedidoEtiqueta) and the
//                                    screen links of its worker; TelaEtiquetas.cpp the
//                                    screen side of the label workers
//   ImpressaoEtiquetasPallet.cpp     the pallet panel, F4, F6, the pallet label (PalletDoItem)
//   ImpressaoEtiquetasSaldo.cpp      label list, production balance, shelves
//   ImpressaoEtiquetasGRF.cpp        label graphics of the order
//   ImpressaoEtiquetasParada.cpp, ImpressaoEtiquetasCorrecoes.cpp  stoppages; the
//                                    correction buttons (their workflows: src/corrections)
//   ImpressaoEtiquetasMultiplas.cpp  multiple labels of one weighing (the quantity window)
//   ImpressaoEtiquetasPreEtiqueta.cpp  the pre-label button and window
//   ImpressaoEtiquetasSessao.cpp     a product entry cut short by a lost session, redone
// Statement texts: OrdemProducaoSql.cpp, ProdutoSql.cpp, LoteSql.cpp, PesagemSql.cpp,
// SaldoProducaoSql.cpp. The login side of the context is read through
// acesso::LoginContext only. `ctx` (StationContext) keeps what is the screen's own: the
// station's identity and parameters, its mode flags and the weighing it hands on.
// Public are the widgets, the collaborators, the handlers other parts call (the host,
// the tests, the benchmarks) and what the correction workflows' wiring reads; the other
// routines are private. The screen tests run a few of those directly through their
// test-access header (tests/station/AcessoTela.h).

#include "access/LoginContext.h"
#include "access/StationScreenView.h"
#include "db/Query.h"
#include "devices/ParametrizacaoPeriferico.h"
#include "labels/TGeraEtiquetaTesteira.h"
#include "station/LoteDaCaixa.h"
#include "station/LotesAbateDaCaixa.h"
#include "station/ModoEstacao.h"
#include "station/OrdemSelecionada.h"
#include "station/PalletDoItem.h"
#include "station/ProducaoDoTerminal.h"
#include "station/ProdutoEmProducao.h"
#include "station/Pesagem.h"
#include "station/StationContext.h"
#include "station/Valores.h"
#include "ui/common/TF_Single_Form5.h"
#include "ui/common/TF_ImpressaoEtiquetasMensagem.h"

#include <QDate>
#include <QEvent>
#include <QList>
#include <QLocale>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <memory>

class QBoxLayout;
class QCheckBox;
class QColor;
class QComboBox;
class QDateEdit;
class QDialog;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTcpSocket;
class QTimer;
class QToolButton;
class TF_ControleParadaProducao;
class TF_ImpressaoEtiquetaQuantidade;
class TNumEdit;

class TF_ImpressaoEtiquetaSaldoProducao;
class QTableView;
namespace devices {
class TBalanca;
class RotinaBalanca;
struct ResultadoLeitura;
}

namespace station {
class Lamp;
class ScaleConnections;
class TelaEtiquetas;
}
namespace correcoes {
struct EstacaoEstorno;
}
namespace labels {
class LabelRenderer;
class LabelValidator;
class PrinterStatusWatch;
}

class TF_ImpressaoEtiquetas : public TF_Single_Form5, public acesso::StationScreenView {
    Q_OBJECT
public:
    explicit TF_ImpressaoEtiquetas(acesso::LoginContext* login, QWidget* parent = nullptr);
    ~TF_ImpressaoEtiquetas() override;
    acesso::LoginContext* login() const { return m_login; }
    // A product description is on the screen (the scale readings start from it).
    bool produtoExibido() const;
    StationContext ctx;

    // ------------------------------------------------------------------ collaborators
    station::OrdemSelecionada ordemSelecionada;  // the orders of the product, the item picked
    station::ProdutoEmProducao produtoEmProducao;  // the product entered, its details, containers, labels read
    station::LoteDaCaixa loteDaCaixa;     // the production lot of the box
    station::LotesAbateDaCaixa lotesAbate;  // slaughter lots of the box and of a produced box, piece traceability
    station::PalletDoItem palletDoItem;   // the pallets of the item
    station::Pesagem pesagem;             // the tare of the box and the weight checks
    station::ModoEstacao modo;            // production, weighing, reversal, second copy
    station::ProducaoDoTerminal producaoTerminal;  // label list, closing reached items, shelves

    // ------------------------------------------------------------------ queries
    db::Query Q_Parametros;               // production parameters of the line's company
    db::Query Q_ParametroNumeroEtiqueta;  // label numbering flags
    db::Query Q_SaldoProducao;            // product-progress grid
    db::Query qryBalanca;                 // the terminal's scales for the selector
    db::Query Q_ListaBalanca;             // distinct scale addresses, for the connection list

    // ------------------------------------------------------------------ toolbar
    QToolButton* B_Producao = nullptr;
    QToolButton* btnProduto = nullptr;
    QToolButton* B_UltimaEtiqueta = nullptr;
    QToolButton* B_SegundaVia = nullptr;
    QToolButton* B_Estorno = nullptr;
    QToolButton* b_EstornaUltimaEtiqueta = nullptr;
    QToolButton* B_Tara = nullptr;
    QToolButton* B_Lote = nullptr;
    QToolButton* B_Reprocessamento = nullptr;
    QFrame* pnlParar = nullptr;
    QToolButton* b_parar = nullptr;
    QToolButton* btnLerPreEtiqueta = nullptr;
    QToolButton* btnCarregarGRF = nullptr;
    QToolButton* B_SaldoProducao = nullptr;
    QToolButton* btnEtqPallet = nullptr;

    // ------------------------------------------------------------------ line, process, order
    QFrame* Panel3 = nullptr;
    QComboBox* DBLookupComboBox2 = nullptr;  // line: the login's Q_Linha
    QFrame* pnlProcesso = nullptr;
    QComboBox* cmbProcessoDetalhe = nullptr; // process: the login's Q_Processo
    QComboBox* cmbPrioridadeOP = nullptr;    // order: the rows of ordemSelecionada
    QFrame* pnlEtiqueta = nullptr;
    QLineEdit* edtEtiqueta = nullptr;        // order label, "Etiqueta O.P(F7)"

    // ------------------------------------------------------------------ product
    QLineEdit* Edit2 = nullptr;              // product code
    QToolButton* SpeedButton1 = nullptr;     // product lookup
    QLabel* Label5 = nullptr;                // product description
    QSpinBox* AdrockSpinEdit1 = nullptr;     // pieces
    QLabel* Label22 = nullptr;               // lot
    QGroupBox* gbRastreabilidadePc = nullptr;
    QFrame* pnlEtiquetaExpedida = nullptr;
    QFrame* pnlTaraRecipienteIndustrial = nullptr;
    QComboBox* cmbRecipienteIndustrial = nullptr;
    QLabel* lblTaraRecipiente = nullptr;
    QLineEdit* edtVaras = nullptr;
    QLabel* lblTaraVara = nullptr;

    // ------------------------------------------------------------------ dates
    QLabel* lblDataImpressao = nullptr;      // "&Data Impressão"
    QCheckBox* Checkbox_Data = nullptr;
    QDateEdit* AdrockDateTimeEdit1 = nullptr; // print date
    QLabel* lblFixar = nullptr;              // "&Fixar"
    QCheckBox* cbDataFixa = nullptr;
    QFrame* pnlDataAbate = nullptr;
    QDateEdit* cxDataAbateRep = nullptr;     // slaughter date of reprocessing

    // ------------------------------------------------------------------ weighing
    QFrame* PnlPesos = nullptr;
    QLabel* lblPesoBruto = nullptr;
    QLabel* lblTara = nullptr;
    QLabel* lblPesoLiq = nullptr;
    QLabel* lblCarretilha = nullptr;
    QLabel* lblGancheira = nullptr;
    QCheckBox* CheckBox5 = nullptr;          // "Peso Padrão"
    TNumEdit* ndtPesoPadrao = nullptr;       // standard weight
    QCheckBox* cbPesoPadraoVariavel = nullptr;
    QCheckBox* CheckBox2 = nullptr;          // "&Pesagem Automática"
    QCheckBox* CheckBox1 = nullptr;          // "&Múltiplas Etiquetas"
    QPushButton* BitBtn3 = nullptr;          // print confirmation
    station::Lamp* LedConfirma = nullptr;
    QFrame* pnlConfirmaPesagem = nullptr;
    QLabel* lblConfirmaPesagem = nullptr;
    QLabel* lblBalanca = nullptr;
    QComboBox* cmbBalanca = nullptr;         // scale selector: qryBalanca
    station::Lamp* StatusBalanca = nullptr;  // scale connection light
    station::Lamp* StatusImpressora = nullptr;  // the terminal's label printer
    labels::PrinterStatusWatch* m_luzImpressora = nullptr;
    QPushButton* b_Liga = nullptr;           // scale-file reading switch

    // ------------------------------------------------------------------ workflow panels
    QFrame* pnlLoteAbate = nullptr;          // slaughter lots of the box
    QLineEdit* dbeNumeroLote = nullptr;
    QLineEdit* dbeQuantidadePecas = nullptr;
    QPushButton* b_confirmaLote = nullptr;
    QTableWidget* DBCtrlGrid3 = nullptr;
    QFrame* pnlResumoLote = nullptr;
    QFrame* PnlPallet = nullptr;
    QPushButton* b_pallet = nullptr;
    QPushButton* b_reabrirpallet = nullptr;
    QFrame* pnlProdutosProcessos = nullptr;  // product progress of lines with stages
    QComboBox* cmbItens = nullptr;           // "Todos" / "Minha Estação"
    QComboBox* cmbClassificar = nullptr;
    QTableWidget* ctrlProdutos = nullptr;
    QProgressBar* pbPercentual = nullptr;
    QLabel* txtPercentual = nullptr;
    QFrame* pnlResumo = nullptr;             // production summary of the operator
    QLabel* lblResumo = nullptr;

    // ------------------------------------------------------------------ status line
    QLabel* Label15 = nullptr;               // origin
    QLabel* Label14 = nullptr;               // user
    QLabel* lblTerminal = nullptr;
    QTimer* Timer1 = nullptr;                // scale status light, 500 ms
    QTimer* TimerLeitorUSB = nullptr;        // keyboard-wedge reader, 200 ms

    // ------------------------------------------------------------------ satellites
    QPointer<QDialog> F_ImpressaoEtiquetasTara;
    QPointer<TF_ImpressaoEtiquetaSaldoProducao> F_ImpressaoEtiquetaSaldoProducao;
    QPointer<TF_ImpressaoEtiquetaQuantidade> F_ImpressaoEtiquetaQuantidade;
    QPointer<QDialog> F_MensagemPadrao;
    QPointer<TF_ImpressaoEtiquetasMensagem> F_ImpressaoEtiquetasMensagem;  // reused for every message
    QPointer<TF_ControleParadaProducao> F_ControleParadaProducao;
    bool criouMensagem = false;              // this screen made the station message window

    // ------------------------------------------------------------------ devices
    devices::TParametrizacaoPeriferico parametroPeriferico;  // record of the selected scale
    std::unique_ptr<devices::RotinaBalanca> rotinaBalanca;  // reading engine of the scale
    devices::TBalanca* objBalanca = nullptr;                // its frame decoder
    station::ScaleConnections* devices() const { return m_devices; }
    QTimer* Timer2 = nullptr;              // scale file, every 500 ms while b_Liga is on
    QTimer* TimerEsperaBalanca = nullptr;  // reads the generic frame held for the wait time

    // ------------------------------------------------------------------ events
    void FormShow() override;
    void B_ProducaoClick();
    void AdrockDateTimeEdit1Exit();

    // ------------------------------------------------------------------ routines of this screen
    void Habilita_Desabilita_Botoes(bool situacao);
    // A column of the login's current line; null when the line or the column is missing.
    QVariant linha(const QString& coluna) const;
    double empresaLinha() const;

    // ------------------------------------------------------------------ devices
    void cmbBalancaClick();
    void Timer1Timer();
    void ComDataPacketBalancaPacket(const QString& pacote);
    void Timer2Timer();
    QString arquivoBalanca() const;  // the scale file path; empty: none

    // ------------------------------------------------------------------ line, process, order
    void DBLookupComboBox2CloseUp();     // line chosen (after the login's line moved)
    void LocalizaOrdemProducao(const QString& codigoProduto);
    void cmbPrioridadeOPCloseUp();
    double ordemAtual() const;           // order id of the item picked, 0 without
    QString itemAtual() const;           // its item id as text, empty without
    // Product-progress grid
    void atualizarGridProdutosProcessos(double idTabelaPcp, double idProcessoProducao, double filtraMinhaEstacao,
                                        const QString& vNomeTerminal, TOrdemProdutosProcesso ordenacao);
    void atualizarGridProdutosProcessos();  // with the screen's current values
    // Product lookup
    void SpeedButton1Click();

    // ------------------------------------------------------------------ later workflows
    // Balance, pallets, stoppages, corrections, pre-labels, tare
    void BuscaResumoProducao(const QString& NomeUser, double vIdOp);
    void b_pararClick();
    void b_palletClick();
    void b_reabrirpalletClick();
    // Print confirmation. Sender: the button (or F5, automatic weighing: none), or the
    // scale's packet splitter when a request-driven scale answered.
    void BitBtn3Click(QObject* Sender = nullptr);
    void B_TaraClick();
    void B_LoteClick();
    void B_EstornoClick();
    void b_EstornaUltimaEtiquetaClick();
    void B_SegundaViaClick();
    void B_UltimaEtiquetaClick();
    void btnLerPreEtiquetaClick();

    // ------------------------------------------------------------------ product entry
    // (ImpressaoEtiquetasProduto.cpp, ...Leitura.cpp, ...Recipiente.cpp, ...EtiquetasInternas.cpp)
    QLabel* Label16 = nullptr;            // lot description
    QLabel* Label17 = nullptr;            // lot caption
    QGroupBox* GroupBox2 = nullptr;       // tares; holds the industrial-container panel
    QTimer* TimerEtiquetaLida = nullptr;  // hides pnlEtiquetaExpedida, 4000 ms
    void Edit2Exit();                     // the product entry
    void Edit2Enter();
    void TimerLeitorUSBTimer();
    void DataPacketLeitorPacket(const QString& pacote);
    void edtEtiquetaExit();
    void edtVarasExit();

    // ------------------------------------------------------------------ GRF graphics
    db::Query Q_GRF;                      // items of the current order (key list 88) with their layouts
    db::Query Q_CarregaGRF;               // layouts of an order that need graphic packages
    void btnCarregarGRFClick();           // the package window over the order's layouts (key list 99)

    // ------------------------------------------------------------------ lot workflow
    // Production lot, slaughter lots of the box and piece traceability.
    QGroupBox* GroupBox3 = nullptr;       // "Lote Abate (F3)": the lot grid
    QTableWidget* grdResumoLote = nullptr;  // lots of the produced box, in pnlResumoLote
    QLabel* lblProduzidas = nullptr;      // traceability figures in gbRastreabilidadePc
    QLabel* lblRestante = nullptr;
    QLabel* lblPecasTotais = nullptr;
    QLabel* lblProduzidasGrupo = nullptr;

    // ------------------------------------------------------------------ weighing cycle
    // (ImpressaoEtiquetasTara.cpp, ...Pecas.cpp, ...Confirmacao.cpp)
    QGroupBox* gbTaras = nullptr;         // "Taras": packaging figures of the tare
    QLabel* lblPesoEmbalagem = nullptr;
    QLabel* lblPesoEmbalagemPlastica = nullptr;
    QLabel* lblEmbalagemIndividual = nullptr;
    QLabel* lblEmbalagemColetiva = nullptr;
    QTimer* TimerRearmePedido = nullptr;  // request-driven scale: the pause before the next request
    void TimerRearmePedidoTimer();
    void Atualiza_Tara();                 // also from the scale routine's wiring
    void ndtPesoPadraoExit();
    void AdrockSpinEdit1Exit();
    // pallet panel (ImpressaoEtiquetasPallet.cpp)
    QLabel* lb_Pallet = nullptr;
    QLabel* lb_Programado = nullptr;
    QLabel* lb_Produzido = nullptr;
    QLabel* lb_Saldo = nullptr;
    QLabel* lb_UndProgramado = nullptr;
    QLabel* lb_UndProduzido = nullptr;
    QLabel* lb_UndSaldo = nullptr;
    labels::TGeraEtiquetaTesteira::Handle v_gera_etiqueta_pallet;  // the pallet label started last

    // ------------------------------------------------------------------ weighing cycle: calls out
    // Posted to the screen when a confirmation starts while the stoppage panel shows.
    static const QEvent::Type EventoAvisoParada;

    // ------------------------------------------------------------------ production balance and shelves
    QTableView* DBCtrlGrid1 = nullptr; // the label list
    // --- label request (ImpressaoEtiquetasImprime.cpp; the worker's screen side:
    // station/TelaEtiquetas.h). Whether labels are printed for this product at this
    // station (also for the second copy and the reprint).
    bool ImprimirEtiqueta(const QString& codigoProduto);
    labels::TGeraEtiquetaTesteira::Handle v_gera_etiqueta;  // the worker started last
    // What the workers of this screen check and print with (replaceable, e.g. by tests).
    std::shared_ptr<labels::LabelValidator> validadorEtiqueta;
    std::shared_ptr<labels::LabelRenderer> renderizadorEtiqueta;
    std::shared_ptr<station::TelaEtiquetas> telaEtiquetas() const { return m_telaEtiquetas; }
    db::Query Q_Processo;                 // the line's process: label switch, group, siblings

    // ------------------------------------------------------------------ StationScreenView
    void setPnlProcessoVisible(bool visible) override;
    bool pnlProcessoVisible() const override;
    int pnlProcessoHeight() const override;
    void setPnlProdutosProcessosVisible(bool visible) override;
    int pnlProdutosProcessosWidth() const override;
    void setB_SaldoProducaoVisible(bool visible) override;
    void setPnlEtiquetaVisible(bool visible) override;
    bool pnlEtiquetaVisible() const override;
    int pnlEtiquetaHeight() const override;
    void setPanel3Height(int height) override;
    void setScreenWidth(int width) override;
    void selectProcessoDetalhe(const QVariant& idProcesso) override;

signals:
    // An operator action began (button or function key); the name is the handler's.
    // The stoppage control watches it for idle time.
    void operacaoIniciada(const QString& handler);
    // A confirmed weighing asked for labels.
    void etiquetaSolicitada(int qtdEtq);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The routines the screen tests drive (tests/station/AcessoTela.h).
    friend class AcessoTela;

    // ------------------------------------------------------------------ collaborators
    // The values of the box on the screen, as the label request takes them.
    station::TaraDaCaixa taraDaCaixa() const;
    station::PesagemValidada pesagemValidada() const;

    // ------------------------------------------------------------------ events
    void FormCreate() override;
    void FormClose();
    void FormDestroy() override;
    void FormResize();
    bool FormKeyDown(QKeyEvent* key) override;
    bool FormKeyPress(QKeyEvent* key) override { return false; }  // Enter stays where it is
    void Q_ParametrosAfterOpen();
    void btnProdutoClick();
    void CheckBox1Click();
    void Checkbox_DataClick();
    void lblDataImpressaoClick();
    void lblFixarClick();
    void AdrockDateTimeEdit1PropertiesChange();

    // ------------------------------------------------------------------ routines of this screen
    void HabilitaEstornoPorDireito();  // reversal buttons by the operator's rights
    void AplicaDataProducao();
    void ConfiguraPesoPadrao(bool chamadoPelaEntradaProduto);
    bool IdentificaProdutoPorBarra();
    void AtualizaBotaoPreEtiqueta();
    // Reopens Q_Parametros for a company (Q_ParametrosAfterOpen runs).
    void AbreParametros(double codigoEmpresa);
    // The production day by the day-start hour of the parameters.
    QDate diaProducao();

    // ------------------------------------------------------------------ devices
    void CriaListaBalancas();
    void ExibeSeletorBalanca();
    void ConectaBalanca(const devices::TParametrizacaoPeriferico& parametro);
    void ConectaLeitor();
    QObject* BalancaDaLista(int indice) const;
    void ligaLuzImpressora();
    void ConfiguraObjBalanca();
    void AbreListaBalancas();          // qryBalanca + the no-scale warning
    void SelecionaPrimeiraBalanca();   // default scale, record, selector, splitter
    devices::TParametrizacaoPeriferico CarregaParametros(double idItem) const;
    void LimpaBufferBalanca();
    void FechaPortasBalanca();
    void ssClientBalancaRead();
    void MostraLeitura(const devices::ResultadoLeitura& r);
    void TimerEsperaBalancaTimer();
    void Liga();      // b_Liga switched on
    void Desliga();   // b_Liga switched off
    void ConfirmaPesagemEstavel();
    // Closes the order item whose quantity is reached (the balance workflow fills it).
    virtual void VerificaQuantidadeProduzida();

    // ------------------------------------------------------------------ line, process, order
    void DBLookupComboBox2Enter();
    void cmbProcessoDetalheEnter();
    void cmbProcessoDetalheCloseUp();    // process chosen (after the login's process moved)
    // True when the text was a barcode and the entry restarted with its product code.
    bool LocalizaProximaOrdem();
    void AbreOrdemProducao();
    void cmbPrioridadeOPClick();
    void Q_OrdemProducaoAfterScroll();
    // Reopens the order list for a product from key list 9 and refills the selector.
    void ReabreOrdemProducao(const QString& codigoProduto);
    // Message in the station message window with OK alone.
    void MensagemEstacao(const QString& texto, int tamanhoFonte);
    // Whole screen locked but B_Sair: a line the station cannot work with.
    void BloqueiaTela();
    void ctrlProdutosClick();
    void cmbItensCloseUp();
    void cmbClassificarCloseUp();

    // ------------------------------------------------------------------ later workflows
    // Pallets
    void habilitarPallet(int ativa);
    // Slaughter lots and production lot
    void BuscaLote();
    void AjustaPainelLoteAbate();
    void CarregaLotesAbateOP(double idTabelaPcp);
    void SugereUltimosLotes();
    void gerenciarParada();
    void b_confirmaLoteClick();
    correcoes::EstacaoEstorno estacaoEstorno();  // what the reversal commands work through
    void LoteAbateTecla(int key);      // Up/Down inside the lot grid

    // ------------------------------------------------------------------ product entry
    // After the database session was lost and rebuilt (the connection's key lists and
    // preparation come back by themselves): a product entry the loss cut short is run
    // again for the product, order and lot the station held, so the next box needs
    // nothing entered again. Does nothing when no entry was lost.
    void RestauraSessao();
    void Edit2Change();
    bool Edit2KeyDown(QKeyEvent* key);    // true when the key was used up
    bool Edit2KeyPress(QKeyEvent* key);
    void LeBarraGTIN(const QString& codigo);
    void RecebePacoteLeitor();
    bool edtEtiquetaKeyPress(QKeyEvent* key);
    void TimerEtiquetaLidaTimer();
    void AjustaDataImpressao();
    // Reading of the internal labels of the box; returns whether the product requires them.
    bool VerificaEtiquetasInternas(bool forcar);
    void ConfiguraRecipienteIndustrial(const QString& codigoProduto);
    void SugereRecipienteIndustrial();
    void CalculaTaraRecipiente();
    void edtVarasEnter();
    bool edtVarasKeyDown(QKeyEvent* key);
    bool edtVarasKeyPress(QKeyEvent* key);
    void cmbRecipienteIndustrialCloseUp();
    void ReabreGRF();                     // label graphics of the order (ImpressaoEtiquetasGRF.cpp)

    // ------------------------------------------------------------------ GRF graphics
    void Q_GRFBeforeOpen();
    void Q_GRFAfterOpen();
    void Q_CarregaGRFAfterOpen();

    // ------------------------------------------------------------------ lot workflow
    void CarregaParametroLote();
    void mostraLote(const QString& numero);  // the lot of the box, and Label22 showing it
    void SomaPecasLotes();
    // Reopens the piece traceability of the item; a failure leaves the figures as they were.
    void AtualizaRastreabilidade(const QString& codigoProduto, const QVariant& idItemTabelaPcp);
    void ValidaLoteOP();
    void GroupBox3Enter();
    bool DBCtrlGrid3KeyDown(QKeyEvent* key);  // true when the key was used
    void Q_LoteAbateBeforePost();
    void Q_LoteAbateAfterPost();              // also after a delete
    void Q_LoteAbateAfterInsert();
    void Q_LoteAbateAfterScroll();
    void Q_LoteAbateAfterClose();
    // The summary's current box changed: its slaughter lots into Q_ResumoLote.
    void Q_ResumoAfterScroll(db::Query& resumo);

    // ------------------------------------------------------------------ weighing cycle
    void Q_TaraAfterOpen();
    void AtualizaPesoPadrao();
    void CheckBox5Click();                // also for cbPesoPadraoVariavel
    void ndtPesoPadraoEnter();
    bool ndtPesoPadraoKeyPress(QKeyEvent* key);
    void AdrockSpinEdit1Enter();
    void AdrockSpinEdit1Change();
    bool AdrockSpinEdit1KeyDown(QKeyEvent* key);
    bool AdrockSpinEdit1KeyPress(QKeyEvent* key);
    // Frames and shown weights are read with "." as decimal separator (QLocale::c()).
    void AjustaSeparadorDecimal();

    // ------------------------------------------------------------------ pallets of the item
    void ImprimeEtiquetaPallet(double id_pallet);
    // The order selection settled on an item; sempre: reload the panel for it even
    // when it is the item the panel shows.
    void ItemOrdemAlterado(const station::ItemOrdem& item, bool sempre = false);
    void mostraPalletAberto();
    // Reopens the item's open pallets (PalletDoItem::AbreBuscaPallet) and shows them.
    void AbreBuscaPallet();
    // Full-pallet step before a box label; false when the box must not be labelled (a
    // full pallet could not be closed).
    bool PalletAntesDaCaixa();

    // ------------------------------------------------------------------ label request
    // Label request of the box on the screen: qtdEtq labels, the first one numbered
    // numeroCaixa when given; numero gets the first label's box number.
    void ImprimeEtiqueta(int qtdEtq, const QString& numeroCaixa, QString& numero);

    // ------------------------------------------------------------------ production balance and shelves
    void B_SaldoProducaoClick();       // shows the balance window
    // Whether the next box goes to a shelf, and of which kind (ProducaoDoTerminal).
    void VerificaPrateleira();
    double buscaLayoutImpressao();           // primary layout of the product on the screen
    double buscaLayoutImpressaoSecundario(); // secondary layout of the order item, 0 for none

    // ------------------------------------------------------------------ wiring and state
    // The quantity window's side of the station (multiple labels of one weighing).
    void ligaQuantidade();
    // The weighing a multiple-label run labels, kept at its confirmation.
    std::optional<station::PesagemValidada> m_pesagemMultipla;
    std::optional<station::TaraDaCaixa> m_taraMultipla;

    void montaTela();
    void montaBarraFerramentas();
    void montaQueries();
    void ligaEventos();
    void preencheLinhas();
    void preencheProcessos();
    void preencheOrdens();             // selector from the order list
    void preencheGrade();              // grid panels from Q_SaldoProducao
    void montaGrade();
    void montaQueriesOrdem();
    void ligaEventosOrdem();
    void montaSaldo();                 // label list, shelf queries, balance button
    void limpaListaOrdens();           // step shared by line and process change
    void ajustaEntradaAposTroca();     // entry state after a line or process change
    void corCampo(QWidget* w, bool branco);  // white or button-face background
    bool focado(QWidget* w) const;
    // lot workflow
    void montaQueriesLote();
    void ligaEventosLote();
    void montaPainelLoteAbate(QBoxLayout* destino);
    void montaRastreabilidade();
    void mostraLotesAbate();               // grid and fields from the rows of the box
    void gravaCamposLote();                // typed fields into the row being edited
    void mostraResumoLote();
    void mostraRastreabilidade();
    void corLote(const QColor& cor, const QColor& corBotao);
    bool m_mostrandoLote = false;          // the fields are being filled from the grid
    bool m_mostrandoResumo = false;        // the summary's lot grid is being filled

    void montaQueriesGRF();
    // product entry
    void ligaEventosProduto();
    bool carregaProduto();                 // steps of a new entry; false when refused
    void concluiEntrada(bool comProduto);  // what every entry ends with
    void definePecas();
    void pecasSomenteLeitura(bool somenteLeitura);
    void recusaProduto(const station::ProdutoEmProducao::ResultadoEntrada& refusal);
    void limpaCaptionsLote();
    void focaProduto();
    void paraPesagem();                    // stops the weighing cycle
    void selecionaRecipiente(const QVariant& idRecipiente);
    int m_entradaProduto = 0;              // depth of Edit2Exit
    void entradaProduto();                 // the steps of Edit2Exit

    // session (ImpressaoEtiquetasSessao.cpp): what the station held at its last
    // completed product entry, for a session that was lost under a later one
    struct SessaoMantida {
        QString produto;
        double ordem = 0;
        QString item;
        QString lote;
        station::LoteCaixa loteCaixa;
    };
    void ligaSessao();
    void desligaSessao();
    void guardaSessao();
    void entradaPerdida();
    SessaoMantida m_mantida;
    bool m_entradaPerdida = false;
    bool m_restaurando = false;
    int m_ouvinteSessao = 0;
    db::Database* m_bancoSessao = nullptr;
    bool m_saindoEtiqueta = false;         // edtEtiquetaExit running
    bool m_saindoVaras = false;            // edtVarasExit running

    // weighing cycle
    void montaPesagem();
    void ligaEventosPesagem();
    void mostraPesoPadrao();              // standard weight as gross and net
    void mostraPesoPorcionado();          // the portioned label's net weight (and net + tare as gross)
    void rearmePedido();                  // request-driven scale: ready for the next request
    void saidaAntecipada();               // a failed check: buffers, re-arm
    void finalizaConfirmacao();           // steps that end every confirmation that got far
    bool validaConfirmacao();             // checks of the confirmation; false: early exit done
    bool confirmaValidada();              // a validated weighing goes to its labels; false: ended
    void refazOrdemProduto();             // order and product refreshed before the checks
    double numeroExibido(const QLabel* label) const;
    QLocale m_formatoNumero = QLocale::c();
    bool m_confirmando = false;           // BitBtn3Click runs (a dialog may be open in it)
    bool m_lendoArquivo = false;          // Timer2Timer runs
    bool m_quantidadeVerificada = false;  // ConfirmaPesagemEstavel checked the quantity just now

    acesso::LoginContext* m_login = nullptr;
    station::ScaleConnections* m_devices = nullptr;
    bool m_definindoData = false;  // the program sets a date: not an operator edit
    bool m_fechado = false;
    bool m_destruido = false;
    // pallet workflow
    void montaPallet();
    void fechaPalletCheio();
    double almoxarifadoPallet() const;
    int m_cargaPallet = 0;                // panel loads so far (a nested load ends the outer one)
    // label request
    friend class station::TelaEtiquetas;  // refreshes the grid after a label
    void montaQueriesImprime();
    std::shared_ptr<station::TelaEtiquetas> m_telaEtiquetas;
};

#pragma once

#include "db/Query.h"

#include <QDateTime>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class QTimer;

namespace station {
class GradeBlocos;
class IdleHooks;
}

// Which station records the stoppages: the input (deboning weighing) or the output
// (label) station. This library is the output station.
enum class TPrograma { EntradaProducao, SaidaProducao };

// "Controle Parada Produção": records a stoppage when the operator presses the stop
// button or the station has been idle for the company's idle time, and keeps the
// operator here until he names the stoppage's category and motive. A stoppage left
// open comes back at the next start. The station screen only starts it and tells it
// the line and order it works on; the window knows nothing else of the screen.
class TF_ControleParadaProducao : public QDialog {
    Q_OBJECT
public:
    explicit TF_ControleParadaProducao(QWidget* parent = nullptr);
    ~TF_ControleParadaProducao() override;

    // ------------------------------------------------------------------ queries
    db::Query Q_Parametros;                       // idle time of the company
    db::Query Q_ControleParadaProducao;           // the open stoppage of the station (cached)
    db::Query Q_PesquisaOPAtivaSaidaProducao;     // active order of the output station
    db::Query Q_PesquisaOPAtivaEntradaProducao;   // active order of the input station
    db::Query Q_CategoriaParada;
    db::Query Q_CategoriaParadaMotivo;            // motives of the current category

    // ------------------------------------------------------------------ controls
    QLabel* lblTitulo = nullptr;                  // "Estação de Trabalho Parada"
    QLabel* lblOperador = nullptr;
    QLabel* lblEstacaoTrabalho = nullptr;
    QLabel* lblLinhaProducao = nullptr;
    QLabel* lblParadoDesde = nullptr;
    QLabel* lblCronometro = nullptr;
    station::GradeBlocos* DBCtrlGrid1 = nullptr;  // category tiles, 5 rows
    station::GradeBlocos* DBCtrlGrid2 = nullptr;  // motive tiles, 3 x 5
    QPushButton* B_Voltar = nullptr;              // "&Voltar"
    QPushButton* B_Logoff = nullptr;              // "&Logoff"
    QTimer* TimerOcioso = nullptr;
    QTimer* cronoTimer = nullptr;                 // chronometer, 1000 ms
    QTimer* TimerEfeito = nullptr;                // end of a tile's click flash

    static const QColor CorBloco;                 // 13553407, #CECEFF
    static const QColor CorSelecionado;           // yellow
    static const QColor CorEfeito;                // the flash of a click
    static constexpr int DuracaoEfeito = 150;     // ms
    static constexpr int TempoOciosoPadrao = 30000;  // ms, without a positive idle time

    // ------------------------------------------------------------------ state
    TPrograma programaAtivo = TPrograma::SaidaProducao;
    QString nomeTerminal;
    double vIdLinhaProducaoAtiva = 0;
    double vIdTabelaPCP = 0;
    QDateTime dataInicial;                        // start the chronometer counts from
    double vUltimaCategoriaParadaSelecionada = 0;
    double vUltimoMotivoParadaSelecioado = 0;

    // ------------------------------------------------------------------ operations
    // Starts stoppage control: idle time, the application hooks, and an open stoppage
    // of the station shown at once.
    void gerenciarParada(TPrograma programa, double linhaProducaoDefault);
    // Records a stoppage now (the stop button).
    void ativaParadaProducao();
    // gerenciarParada has run: stoppages are recorded for this station.
    bool controleIniciado() const { return m_iniciado; }
    // The station moved to another line.
    void atualizaLinhaProducao(double novaLinha);
    // The station works on another order.
    void setIdTabelaPCP(double idTabelaPCP);
    // Visual confirmation of a click on a tile: a short flash, then yellow.
    void efeitoBotoes(QFrame* bloco);
    // An event type the station posts when work begins; it restarts the idle period.
    void contaComoAtividade(QEvent::Type aviso);
    // "hh:nn:ss" of a duration in seconds (hours past 24 keep counting).
    static QString formataCronometro(qint64 segundos);

    // ------------------------------------------------------------------ handlers
    void FormShow();
    bool FormCloseQuery();                        // false: the window stays open
    void FormDestroy();
    void TimerOciosoTimer();
    void cronoTimerTimer();
    void TimerEfeitoTimer();
    void Q_ParametrosAfterOpen();
    void Q_CategoriaParadaAfterOpen();
    void Q_CategoriaParadaAfterScroll();
    void Q_ControleParadaProducaoAfterInsert();
    void lblDescricaoCategoriaParadaClick(int indice);
    void lblDescricaoMotivoClick(int indice);
    void DBCtrlGrid1PaintPanel();                 // category tiles drawn anew
    void DBCtrlGrid2PaintPanel();                 // motive tiles drawn anew
    void B_VoltarClick();
    void B_LogoffClick();

    // ------------------------------------------------------------------ routines
    void RegistraParadaSaida(bool informaSemOP);
    void RegistraParadaEntrada(bool informaSemOP);
    void AtividadeDetectada();
    void AplicacaoOciosa();
    void EncerraAplicacao();
    station::IdleHooks* ganchos() const { return m_ganchos; }

    void done(int r) override;                    // every way out asks FormCloseQuery

protected:
    void showEvent(QShowEvent* event) override;

private:
    void montaTela();
    void registraParada(db::Query& opAtiva, bool informaSemOP);
    void mostraParada();                          // labels from the current stoppage row
    void preencheCategorias();
    void preencheMotivos();
    void focaPrimeiraCategoria();
    void ordemTabulacao();

    station::IdleHooks* m_ganchos = nullptr;
    QPointer<QFrame> m_blocoEfeito;               // tile whose flash is running
    bool m_iniciado = false;
    bool m_encerrando = false;                    // logoff: leave without closing the stoppage
    bool m_destruido = false;
};

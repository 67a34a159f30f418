#pragma once

#include "db/Query.h"

#include <QDialog>

class QLabel;
class QTimer;

// The balance window "Saldo Produção": what the order has to produce of the product
// being weighed, what is produced and what is missing. One window lives with the
// station screen; the screen shows it beside itself, without taking the operator's
// focus, and it refreshes itself every 2 s while it is shown.
class TF_ImpressaoEtiquetaSaldoProducao : public QDialog {
    Q_OBJECT
public:
    // `detalhes` is the screen's product details (order and product of the balance);
    // it outlives the window.
    explicit TF_ImpressaoEtiquetaSaldoProducao(const db::Query* detalhes, QWidget* parent = nullptr);

    db::Query Q_SaldoProducao;  // one row per order, contract and customer
    QTimer* TimerSaldo = nullptr;  // 2000 ms, runs only while the window is shown

    QLabel* dbtOrdemProducao = nullptr;      // ID_TABELA_PCP
    QLabel* dbtContrato = nullptr;           // CONTRATO
    QLabel* dbtCliente = nullptr;            // CLIENTE
    QLabel* dbtQuantidadeEstimada = nullptr; // QUANTIDADE_PRODUZIR
    QLabel* dbtProduzida = nullptr;          // QUANTIDADE_PRODUZIDA
    QLabel* dbtFaltaProduzir = nullptr;      // FALTA_PRODUZIR

    void FormShow();
    void FormClose();
    // Reopens the balance for the order and product of the product details.
    void TimerSaldoTimer();
    void Q_SaldoProducaoAfterOpen();

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // One tick of TimerSaldo: the timer waits while the refresh runs, an error dialog
    // over it included, so refreshes never stack.
    void tick();

    const db::Query* m_detalhes;
    void ajustaAosValores(bool ajustaTudo);

    bool m_posicionada = false;
    bool m_abrindo = false;  // the figures are read before the window shows
};

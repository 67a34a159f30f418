#pragma once

#include <QDialog>

// The stoppage window "Controle Parada Produção", owned by the station screen. The
// stoppage workflow gives it its contents; the screen tells it the line and the
// order the station works on.
class TF_ControleParadaProducao : public QDialog {
    Q_OBJECT
public:
    explicit TF_ControleParadaProducao(QWidget* parent = nullptr);

    double vIdLinhaProducaoAtiva = 0;
    double vIdTabelaPCP = 0;

    // The station moved to another line.
    void atualizaLinhaProducao(double novaLinha);
    // The station works on another order.
    void setIdTabelaPCP(double idTabelaPCP);
};

#include "station/TF_ControleParadaProducao.h"

TF_ControleParadaProducao::TF_ControleParadaProducao(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_ControleParadaProducao"));
    setWindowTitle(QStringLiteral("Controle Parada Produção"));
}

// The stoppage workflow records stoppages against these; until then they are only kept.
void TF_ControleParadaProducao::atualizaLinhaProducao(double novaLinha) { vIdLinhaProducaoAtiva = novaLinha; }
void TF_ControleParadaProducao::setIdTabelaPCP(double idTabelaPCP) { vIdTabelaPCP = idTabelaPCP; }

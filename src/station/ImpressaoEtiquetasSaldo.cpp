// Production summary, balance, pallets and the weighing confirmation.
// Their workflows fill these in; the screen calls them at its fixed points.
#include "station/TF_ImpressaoEtiquetas.h"

void TF_ImpressaoEtiquetas::BuscaResumoProducao(const QString&, double) {}
void TF_ImpressaoEtiquetas::habilitarPallet(int) {}
void TF_ImpressaoEtiquetas::VerificaQuantidadeProduzida() {}
void TF_ImpressaoEtiquetas::b_palletClick() { emit operacaoIniciada(QStringLiteral("b_palletClick")); }
void TF_ImpressaoEtiquetas::b_reabrirpalletClick() { emit operacaoIniciada(QStringLiteral("b_reabrirpalletClick")); }
void TF_ImpressaoEtiquetas::VerificaPrateleira() {}
void TF_ImpressaoEtiquetas::ConcluirPallet(double) {}
void TF_ImpressaoEtiquetas::ImprimeEtiquetaPallet(double) {}
